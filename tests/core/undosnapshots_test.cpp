// The undo list's snapshots: held as UTF-8, given back unchanged.
#include "UndoSnapshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Snapshots are held in a quarter of the room of wide strings and come back unchanged, whatever
// characters the values hold: accents, symbols beyond 16 bits, lone surrogates, tabs, controls.
TEST(UndoSnapshots, TextsComeBackUnchangedInLittleRoom)
{
    const std::vector<std::wstring> texts = {
        L"",
        L"1\t0 0\t0\t\"Hello\"\n",
        L"Gr\u00fc\u00dfe \u20ac",
        L"\U0001F600 x",
        std::wstring(1, (wchar_t)0xD800) + L"lone",
        std::wstring(1, (wchar_t)0x7FFFFFFF),
        std::wstring(1, L'\0') + L"\x01\x7f\x80\x7ff\x800\xffff",
    };
    UndoSnapshots list;
    for (const std::wstring& t : texts)
        list.Add(wxString(t.data(), t.size()));
    ASSERT_EQ(list.GetCount(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(list[i].ToStdWstring(), texts[i]) << i;
    EXPECT_EQ(list.Encoded(1).size(), texts[1].size()) << "ASCII takes one byte a character";

    list.RemoveAt(1, 2);
    ASSERT_EQ(list.GetCount(), texts.size() - 2);
    EXPECT_EQ(list[1].ToStdWstring(), texts[3]);
    EXPECT_EQ(list.Last().ToStdWstring(), texts.back());
    list.RemoveAt(99);
    EXPECT_EQ(list.GetCount(), texts.size() - 2);
}

// Snapshots taken at positions the undo history can be in: where entries go, what Redo loses,
// what the save mark does when the front is trimmed.
TEST(UndoHistory, SnapshotsAtEachPosition)
{
    struct Case {
        const char* what;
        int entries; // entries "0", "1", ... before the snapshot
        int index;   // undo_index before
        int saved;   // SavedIndex before
        const char* text;
        int count; // entries after
        int indexAfter;
        int savedAfter;
        bool modified;
        const char* last;
    };
    const Case cases[] = {
        {"a new text at the end is added", 1, 1, 1, "x", 2, 2, 1, false, "x"},
        {"a text equal to the entry before the position adds nothing", 2, 2, 1, "1", 2, 2, 1, false,
         "1"},
        {"after Undo the redo entries go and the change is marked", 3, 1, 1, "x", 2, 2, 1, true,
         "x"},
        {"after Undo an equal text still drops the redo entries", 3, 2, 1, "1", 2, 2, 1, true, "1"},
        {"at position 0 every text is added", 2, 0, 1, "0", 1, 1, 1, true, "0"},
        {"a position beyond the list is taken back to its end", 2, 9, 1, "1", 2, 2, 1, false, "1"},
        {"a full list loses its oldest entry and the save mark follows", 101, 101, 1, "x", 101, 101,
         0, false, "x"},
        {"an overfull list is trimmed to 100 before the new entry", 103, 103, 50, "x", 101, 101, 47,
         false, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoHistory h;
        h.undolist.Clear();
        for (int i = 0; i < c.entries; ++i)
            h.undolist.Add(wxString::Format("%d", i));
        h.undo_index = c.index;
        h.SavedIndex = c.saved;
        h.Record(UndoSnapshots::Encode(wxString(c.text)));
        EXPECT_EQ((int)h.undolist.GetCount(), c.count);
        EXPECT_EQ(h.undo_index, c.indexAfter);
        EXPECT_EQ(h.SavedIndex, c.savedAfter);
        EXPECT_EQ(h.Modified, c.modified);
        EXPECT_EQ(h.undolist.Last(), c.last);
        EXPECT_EQ(h.IsChanged(), c.indexAfter != c.savedAfter || c.modified);
    }

    UndoHistory h;
    h.Record(UndoSnapshots::Encode(wxString("x")));
    h.Modified = true;
    h.Start("[t]\n");
    EXPECT_EQ(h.undolist.GetCount(), 1u);
    EXPECT_EQ(h.undolist[0], "[t]\n");
    EXPECT_EQ(h.undo_index, 1);
    EXPECT_EQ(h.SavedIndex, 1);
    EXPECT_FALSE(h.IsChanged());
}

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

namespace
{

// Plays a sequence on a history started with the worksheet "0": a digit records the worksheet
// holding that text, u is Undo, r is Redo, s a save, m a change the snapshots do not hold (the
// notes). Undo and Redo must hand back the entry that becomes current.
std::string Play(UndoHistory& h, const char* ops)
{
    h.Start("0");
    for (const char* op = ops; *op; ++op) {
        const std::string* text = nullptr;
        switch (*op) {
        case 'u':
            text = h.Undo();
            break;
        case 'r':
            text = h.Redo();
            break;
        case 's':
            h.MarkSaved();
            break;
        case 'm':
            h.MarkModified();
            break;
        default:
            h.Record(std::string(1, *op));
        }
        if (text && text != &h.Current())
            return "a step handed back another entry than the current one";
    }
    return h.Current();
}

} // namespace

// What the user sees after a sequence of changes, undos, redos and saves: the worksheet, whether
// Save, Undo and Redo are offered.
TEST(UndoHistory, EveryUndoTakesBackOneChangeAndRedoBringsItBack)
{
    struct Case {
        const char* ops;
        const char* worksheet;
        bool changed, undo, redo;
        int entries;
    };
    const Case cases[] = {
        {"", "0", false, false, false, 1},
        {"0", "0", false, false, false, 1}, // the worksheet as opened: no change
        {"1", "1", true, true, false, 2},
        {"11", "1", true, true, false, 2}, // a focus change that changed nothing
        {"12u", "1", true, true, true, 3}, // the first Undo takes back the newest change
        {"12uu", "0", false, false, true, 3},
        {"12uuu", "0", false, false, true, 3}, // nothing further back: nothing happens
        {"12uur", "1", true, true, true, 3},
        {"12uurr", "2", true, true, false, 3},
        {"12uurrr", "2", true, true, false, 3},
        {"12u1", "1", true, true, true, 3}, // a mere focus change keeps what Redo reaches
        {"12uu0", "0", false, false, true, 3},
        {"12u3", "3", true, true, false, 3}, // a new change drops it
        {"12u3u", "1", true, true, true, 3},
        {"1s", "1", false, true, false, 2},
        {"1s2u", "1", false, true, true, 3}, // back at what was saved
        {"1s2uu", "0", true, false, true, 3},
        {"12su3", "3", true, true, false, 3},
        {"12su3u", "1", true, true, true, 3},
        {"12su3ur", "3", true, true, false, 3}, // the saved entry is gone for good
        {"1su2", "2", true, true, false, 2},
        {"1su2u", "0", true, false, true, 2},
        {"1m", "1", true, true, false, 2},
        {"1ms", "1", false, true, false, 2},
        {"1msu", "0", true, false, true, 2},
        {"1msur", "1", false, true, false, 2},
        {"m", "0", true, false, false, 1},
        {"mu", "0", true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        UndoHistory h;
        EXPECT_EQ(Play(h, c.ops), c.worksheet);
        EXPECT_EQ(h.IsChanged(), c.changed);
        EXPECT_EQ(h.CanUndo(), c.undo);
        EXPECT_EQ(h.CanRedo(), c.redo);
        EXPECT_EQ(h.Entries().GetCount(), (size_t)c.entries);
        EXPECT_EQ(h.Undo() != nullptr, c.undo) << "Undo runs exactly when it is offered";
    }
}

// The history keeps 101 entries; the oldest go first, and the file's entry with them.
TEST(UndoHistory, TheOldestEntriesGoAndTheSavedOneWithThem)
{
    UndoHistory h;
    h.Start("start");
    h.MarkSaved();
    for (int i = 1; i <= 105; ++i) {
        ASSERT_TRUE(h.Record("step" + std::to_string(i)));
        ASSERT_LE(h.Entries().GetCount(), UndoHistory::MaxEntries + 1);
    }
    EXPECT_EQ(h.Entries().GetCount(), 101u);
    EXPECT_EQ(h.Current(), "step105");
    int undone = 0;
    while (h.Undo())
        ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(h.Current(), "step5") << "the oldest entries were dropped";
    EXPECT_TRUE(h.IsChanged()) << "the saved start is gone: no entry is the file's";
    h.MarkSaved();
    EXPECT_FALSE(h.IsChanged());
    ASSERT_NE(h.Redo(), nullptr);
    EXPECT_EQ(h.Current(), "step6");
    EXPECT_TRUE(h.IsChanged());

    // Start forgets everything: one entry, the saved one.
    h.MarkModified();
    h.Start("[t]\n");
    EXPECT_EQ(h.Entries().GetCount(), 1u);
    EXPECT_EQ(h.Current(), "[t]\n");
    EXPECT_FALSE(h.IsChanged());
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
}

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

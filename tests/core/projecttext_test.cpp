// The project text as undo snapshots and script files hold it: the target line, block records and
// playlist lines read back, written again, and the records counted, without a window.
#include "ProjectText.h"
#include "ToolFixture.h"
#include "WorksheetLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Each test adds two tools, say with one text parameter and start, and reads into root, which the
// destructor empties.
class ProjectTextTest : public ::testing::Test
{
protected:
    ProjectTextTest()
    {
        say = tools.Add("action", "say", {{"Text", "text", "", ""}});
        start = tools.Add("event", "start");
    }
    ~ProjectTextTest() override { root.DeleteTree(); }

    // Counts the blocks after head, down through every child list; head only starts the list and
    // is not counted, and a null head gives 0. A record holding two others counts 3.
    int Blocks(const Block* head) const
    {
        int n = 0;
        for (const Block* b = head ? head->m_next : nullptr; b; b = b->m_next)
            n += 1 + Blocks(b->m_childroot);
        return n;
    }

    wxString Rec(const ToolInfo* tool, int children, const char* value = nullptr, int x = 30,
                 int y = 40) const
    {
        // One record line: tool id, tab, x and y, tab, how many following records go inside it,
        // then a tab and the quoted value when given; Rec(say, 0, "hi") ends in 30 40, tab, 0,
        // tab, "hi".
        wxString r = wxString::Format("%d\t%d %d\t%d", tool->id, x, y, children);
        if (value)
            r += wxString::Format("\t\"%s\"", value);
        return r + "\n";
    }

    ToolFixture tools;
    ToolInfo* say;
    ToolInfo* start;
    Block root;
};

} // namespace

TEST_F(ProjectTextTest, ReadsTargetLineRecordsAndPlaylistLines)
{
    const wxString rec = Rec(say, 0, "hi");
    // A record of kind 12345 holding the next record: reading drops both, counting sees both.
    const wxString unknown = "12345\t0 0\t1\n" + Rec(say, 0, "gone");
    struct Row {
        const char* name;
        wxString text;
        bool playlist;
        wxString target; // starts as "T"
        int blocks;
        int records;                 // CountProjectRecords
        bool option;                 // starts true
        std::vector<wxString> files; // starts with "old"
    } rows[] = {
        {"empty", "", true, "T", 0, 0, true, {"old"}},
        {"target line", "[SR-4]\n" + rec, true, "SR-4", 1, 1, true, {"old"}},
        {"empty target", "[]\n" + rec, false, "", 1, 1, true, {"old"}},
        {"no closing bracket", "[SR-4\n" + rec, true, "T", 1, 2, true, {"old"}},
        {"target line alone without line end", "[SR-4]", true, "T", 0, 1, true, {"old"}},
        {"playlist",
         rec + "-1\t0\n-2\t/m/a.wav\n-2\t/m/b c.wav\n",
         true,
         "T",
         1,
         1,
         false,
         {"old", "/m/a.wav", "/m/b c.wav"}},
        {"playlist skipped", rec + "-1\t0\n-2\t/m/a.wav\n", false, "T", 1, 1, true, {"old"}},
        {"option word", "-1\tyes\n" + rec, true, "T", 1, 1, false, {"old"}},
        {"option two", "-1\t2\n", true, "T", 0, 0, true, {"old"}},
        {"no tab", "-2/m/a.wav\n-1\n" + rec, true, "T", 1, 1, true, {"old"}},
        {"leading blanks", "  -2\t/m/x.wav\n" + rec, true, "T", 1, 1, true, {"old", "/m/x.wav"}},
        {"playlist line mid-way", rec + "-2\tx\n" + rec, true, "T", 2, 2, true, {"old", "x"}},
        {"last line without line end",
         rec + "-2\t/m/z.wav",
         true,
         "T",
         1,
         1,
         true,
         {"old", "/m/z.wav"}},
        // A number too long to read is no playlist number: the line is a record (of no kind).
        {"overflowing number", "-99999999999999999999\tx\n" + rec, true, "T", 1, 2, true, {"old"}},
        // An unknown kind goes with its subtree; the count still sees its records.
        {"unknown kind with a child", unknown + rec, true, "T", 1, 3, true, {"old"}},
        {"nested records", Rec(start, 2) + rec + rec, true, "T", 3, 3, true, {"old"}},
        {"empty lines", "\n\n" + rec + "\n", true, "T", 1, 1, true, {"old"}},
    };
    // Traces: without a closing bracket the first line is no target line and is counted as a
    // record (2); a -1 or -2 line without a tab is no record but sets nothing, so "no tab" keeps
    // option true; -1 with 0 or yes turns the option off, -1 with 2 leaves it on.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        root.DeleteTree();
        wxString target = "T";
        bool option = true;
        wxArrayString files;
        files.Add("old");
        // Reading adds playlist files behind what files already holds, so the playlist row keeps
        // "old" first.
        const ProjectPlaylist playlist{&option, &files};
        // A null playlist skips the playlist lines: the "playlist skipped" row keeps option true
        // although its text turns it off.
        ReadProjectText(r.text, &tools.head, &root, &target, r.playlist ? &playlist : nullptr);
        EXPECT_EQ(target, r.target);
        EXPECT_EQ(Blocks(&root), r.blocks);
        // The count comes from the text alone: an unknown kind's records count though they make no
        // block.
        EXPECT_EQ(CountProjectRecords(r.text), r.records);
        EXPECT_EQ(option, r.option);
        EXPECT_EQ(std::vector<wxString>(files.begin(), files.end()), r.files);
    }
}

TEST_F(ProjectTextTest, WritesRecordsThenPlaylistAndReadsItBack)
{
    const wxString text = Rec(start, 1, nullptr, 5, 6) + Rec(say, 0, "a b") +
                          Rec(say, 0, "c", 300, 7) + "-1\t0\n-2\t/m/a.wav\n";
    bool option = true;
    wxArrayString files;
    const ProjectPlaylist playlist{&option, &files};
    ReadProjectText("[X]\n" + text, &tools.head, &root, nullptr, &playlist);
    ASSERT_EQ(Blocks(&root), 3);
    // The records come back in the order read, the start record's child right after it, then the
    // option and file lines.
    EXPECT_EQ(WriteProjectText(&root, SystemNames(), &playlist), text) << "never a target line";
    // text holds no '-' before the option line, so BeforeFirst gives the block records alone.
    EXPECT_EQ(WriteProjectText(&root, SystemNames(), nullptr), text.BeforeFirst('-'));
    files.Clear();
    // The option read was off, yet with no files no option line is written; the snapshot writer
    // below writes it.
    EXPECT_EQ(WriteProjectText(&root, SystemNames(), &playlist), text.BeforeFirst('-'))
        << "no option line without files";

    // Read behind the blocks already there, in text order.
    ReadProjectText(Rec(say, 0, "d"), &tools.head, &root, nullptr, nullptr);
    // New records go behind the blocks already in root, so the last top-level block holds "d".
    Block* last = root.m_next;
    while (last->m_next)
        last = last->m_next;
    EXPECT_EQ(last->GetParameter(0), "d");
    EXPECT_EQ(Blocks(&root), 4);
}

// The undo history's form holds every state of the project's properties, read back with the
// option set on first: the option alone, without files, too.
TEST_F(ProjectTextTest, SnapshotsHoldTheAudioFilesAndThePlaylistOption)
{
    const wxString blocks = Rec(start, 1, nullptr, 5, 6) + Rec(say, 0, "a");
    ReadProjectText(blocks, &tools.head, &root, nullptr, nullptr);
    struct Case {
        const char* what;
        bool option;
        std::vector<wxString> files;
        wxString lines; // after the block records
    } cases[] = {
        {"option on, no files", true, {}, ""},
        {"option off, no files", false, {}, "-1\t0\n"},
        {"option on, files", true, {"/m/a.wav", "b c.mp3"}, "-1\t1\n-2\t/m/a.wav\n-2\tb c.mp3\n"},
        {"option off, a file", false, {"/m/a.wav"}, "-1\t0\n-2\t/m/a.wav\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxArrayString files(c.files.size(), c.files.data());
        std::wstring text;
        // Unlike WriteProjectText, the snapshot writes the option line when it is off even with no
        // files.
        WriteProjectSnapshot(text, &root, SystemNames(), c.option, files);
        EXPECT_EQ(wxString(text), blocks + c.lines);

        Block back;
        bool option = true;
        wxArrayString read;
        const ProjectPlaylist playlist{&option, &read};
        ReadProjectText(wxString(text), &tools.head, &back, nullptr, &playlist);
        EXPECT_EQ(option, c.option);
        EXPECT_EQ(std::vector<wxString>(read.begin(), read.end()), c.files);
        // The block records read back write out as they went in.
        EXPECT_EQ(WriteProjectText(&back, SystemNames(), nullptr), blocks);
        back.DeleteTree();
    }
}

TEST_F(ProjectTextTest, TopLevelPositionsStayWithinTheWorksheet)
{
    // The first is clamped to plus and minus MaxWorksheetCoord; the third is the start record's
    // child, so its large position is kept.
    ReadProjectText(Rec(say, 0, "x", 2147483647, -2147483647) + Rec(start, 1, nullptr, -5, 9) +
                        Rec(say, 0, "y", 99999999, 99999999),
                    &tools.head, &root, nullptr, nullptr);
    ASSERT_EQ(Blocks(&root), 3);
    const Block* a = root.m_next;
    const Block* b = a->m_next;
    EXPECT_EQ(a->m_pos, wxPoint(MaxWorksheetCoord, -MaxWorksheetCoord));
    EXPECT_EQ(b->m_pos, wxPoint(-5, 9));
    EXPECT_EQ(b->m_childroot->m_next->m_pos, wxPoint(99999999, 99999999))
        << "a nested position is its parent's business";
}

TEST(ProjectTextLines, TargetLineAndPlaylistLines)
{
    wxString target = "kept";
    // The result is how many characters the line takes, newline included: "[a b]\n" is 6.
    EXPECT_EQ(ReadTargetLine("[a b]\nrest", &target), 6u);
    EXPECT_EQ(target, "a b");
    // A bracket not closed on its line, or a line not starting with '[', gives 0 and leaves target
    // as it was.
    EXPECT_EQ(ReadTargetLine("[a\nb]\n", &target), 0u);
    EXPECT_EQ(ReadTargetLine("x[a]\n", &target), 0u);
    EXPECT_EQ(target, "a b");

    // pos is where the line starts: leading blanks and tabs are skipped, -1 and -2 count with or
    // without a tab after them, -3 does not, a leading zero is accepted, and a pos past the text's
    // end gives false.
    struct Case {
        const char* text;
        size_t pos;
        bool playlist;
    } cases[] = {
        {"-1\t1", 0, true},  {"-2\tx", 0, true}, {" \t-2", 0, true},  {"x\n-1\t0", 2, true},
        {"-3\tx", 0, false}, {"-1x", 0, true},   {"1\t-1", 0, false}, {"", 0, false},
        {"-1", 5, false},    {"--1", 0, false},  {"-01", 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlaylistLine(c.text, c.pos), c.playlist) << c.text << " at " << c.pos;
}

// The project text of the worksheet and the undo list built from its snapshots.
#include "WorksheetFixture.h"

using namespace guitest;

// ---------------------------------------------------------------------------------------------
// Project text

TEST_F(Worksheet, ProjectTextFramesTargetLineBlockRecordsAndPlaylist)
{
    AddParam(action, "Text", "");
    const wxString rec = wxString::Format("%d\t30 40\t0\t\"hello\"\n", action->id);
    struct Row {
        const char* name;
        wxString text;
        bool playlist;
        wxString target; // TargetName afterwards (starts as "T")
        int blocks;
        bool option;                 // PlaylistOption afterwards (starts true)
        std::vector<wxString> files; // PlaylistFiles afterwards (starts with "old")
    } rows[] = {
        {"empty", "", true, "T", 0, true, {}},
        {"target line", "[SR-4]\n" + rec, true, "SR-4", 1, true, {}},
        {"empty target", "[]\n" + rec, false, "", 1, true, {"old"}},
        {"no closing bracket", "[SR-4\n" + rec, true, "T", 1, true, {}},
        {"playlist",
         rec + "-1\t0\n-2\t/m/a.wav\n-2\t/m/b c.wav\n",
         true,
         "T",
         1,
         false,
         {"/m/a.wav", "/m/b c.wav"}},
        {"playlist ignored", rec + "-1\t0\n-2\t/m/a.wav\n", false, "T", 1, true, {"old"}},
        {"option word", "-1\tyes\n" + rec, true, "T", 1, false, {}},
        {"option two", "-1\t2\n", true, "T", 0, true, {}},
        {"no tab", "-2/m/a.wav\n-1\n" + rec, true, "T", 1, true, {}},
        {"playlist line mid-way", rec + "-2\tx\n" + rec, true, "T", 2, true, {"x"}},
        {"last line without line end", rec + "-2\t/m/z.wav", true, "T", 1, true, {"/m/z.wav"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The project before: target "T", the option on, one audio file.
        frame->UnSerializeAll("[T]\n-1\t1\n-2\told\n", true);
        frame->UnSerializeAll(r.text, r.playlist);
        EXPECT_EQ(frame->GetTargetName(), r.target);
        EXPECT_EQ(CountBlocks(), r.blocks);
        EXPECT_EQ(frame->GetPlaylistOption(), r.option);
        EXPECT_EQ(std::vector<wxString>(frame->GetPlaylistFiles().begin(),
                                        frame->GetPlaylistFiles().end()),
                  r.files);
    }

    // Written back: block records, then the playlist; never a target line.
    frame->UnSerializeAll("[SR-4]\n" + rec + "-1\t0\n-2\t/m/a.wav\n", true);
    Block* first = frame->GetBlockRoot().m_next;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_pos, wxPoint(30, 40));
    EXPECT_EQ(first->GetParameter(0), "hello");
    EXPECT_NE(first->m_bitmap, nullptr) << "pictures are composed";
    EXPECT_EQ(frame->SerializeAll(true), rec + "-1\t0\n-2\t/m/a.wav\n");
    EXPECT_EQ(frame->SerializeAll(false), rec);
    frame->UnSerializeAll(rec, true); // no audio files; the option off as before
    EXPECT_FALSE(frame->GetPlaylistOption());
    EXPECT_EQ(frame->SerializeAll(true), rec) << "no option line without files";
}

TEST_F(Worksheet, DamagedWorksheetShowsWhatCouldBeRead)
{
    AddParam(action, "Text", "");
    const wxString good =
        wxString::Format("%d\t30 40\t1\t\"ok\"\n%d\t0 0\t0\n", event->id, action->id);
    const wxString texts[] = {
        // Unknown kind with children, then a readable script.
        "12345\t0 0\t2\n1\t0 0\t0\n2\t0 0\t0\n" + good,
        // Absurd positions and a child count far beyond the text.
        wxString::Format("%d\t99999999999 -99999999999\t2147483647\n", event->id) + good,
        // Missing values and fields, empty lines, a record of one field.
        wxString::Format("%d\t\t\n\n%d\n%d\t5\t0\n", action->id, action->id, action->id) + good,
        // A nesting far deeper than any worksheet, one child per level.
        [&] {
            wxString s;
            for (int i = 0; i < 300; ++i)
                s += wxString::Format("%d\t0 0\t1\n", loop->id);
            return s + good;
        }(),
    };
    for (const wxString& text : texts) {
        frame->UnSerializeAll(text, true);
        ASSERT_GE(CountBlocks(), 1);
        for (Block* b = frame->GetBlockRoot().m_next; b; b = b->m_next) {
            ASSERT_NE(b->m_bitmap, nullptr);
            EXPECT_LE(std::abs(b->m_pos.x), 1000000);
            EXPECT_LE(std::abs(b->m_pos.y), 1000000);
        }
        frame->LayoutWorksheet();
        frame->CalcWorksheetOutline();
        PaintToBitmap(300, 300, [&](wxDC& dc) {
            frame->DrawBlock(dc, frame->GetBlockRoot().m_next, wxPoint(0, 0));
        });
    }
}

TEST_F(Worksheet, MangledProjectTextsAreReadWithoutFailing)
{
    AddParam(action, "Text", "");
    AddParam(loop, "var", "");
    AddParam(loop, "times", "0~100");
    wxString base = "[T]\n";
    for (int s = 0; s < 4; ++s) {
        base += wxString::Format("%d\t%d %d\t2\n", event->id, 30 + 250 * s, 20);
        base += wxString::Format("%d\t0 0\t1\t\"n%d\"\t5\n%d\t0 0\t0\t\"hi\"\n", loop->id, s,
                                 action->id);
        base += wxString::Format("%d\t0 0\t0\t\"x\"\n", action->id);
    }
    base += "-1\t1\n-2\t/m/a.wav\n";
    const wxString alphabet = "\t\n -0123456789\"[]x";
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 300; ++round) {
        wxString text = base;
        for (int edits = 1 + next() % 6; edits > 0; --edits) {
            const size_t at = next() % (text.length() + 1);
            switch (next() % 3) {
            case 0:
                text.insert(at, 1, alphabet[next() % alphabet.length()]);
                break;
            case 1:
                text.erase(at, 1 + next() % 12);
                break;
            default:
                text.insert(at, wxString::Format("%u", next() * 99991u));
            }
        }
        frame->UnSerializeAll(text, round % 2 == 0);
        frame->LayoutWorksheet();
        frame->CalcWorksheetOutline();
        for (Block* b = frame->GetBlockRoot().m_next; b; b = b->m_next)
            ASSERT_NE(b->m_bitmap, nullptr) << text;
        // What was read is written back and reads the same again.
        const wxString again = frame->SerializeAll(true);
        frame->UnSerializeAll(again, true);
        ASSERT_EQ(frame->SerializeAll(true), again) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Focus and the undo list

namespace
{

struct UndoState {
    int position; // entries up to the current one
    int entries;
    bool changed; // the worksheet differs from its file
    int toolbar;  // Save bit 0, Undo bit 1, Redo bit 2
    int blocks;   // top-level blocks on the worksheet
};

std::ostream& operator<<(std::ostream& os, const UndoState& s)
{
    return os << "position " << s.position << ", entries " << s.entries << ", changed " << s.changed
              << ", toolbar " << s.toolbar << ", blocks " << s.blocks;
}

bool operator==(const UndoState& a, const UndoState& b)
{
    return a.position == b.position && a.entries == b.entries && a.changed == b.changed &&
           a.toolbar == b.toolbar && a.blocks == b.blocks;
}

} // namespace

class UndoList : public Worksheet
{
protected:
    void SetUp() override
    {
        Worksheet::SetUp();
        script = wxFileName::CreateTempFileName("undo") + ".zlk";
    }

    void TearDown() override
    {
        Worksheet::TearDown();
        for (const wxString& path : {script, script.BeforeLast('.')})
            if (wxFileExists(path))
                wxRemoveFile(path);
    }

    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }

    // e: add a block and move the focus (snapshot); f: a focus change with nothing changed;
    // u: Undo; r: Redo; s: Save (a snapshot, then the saved mark); m: notes edited.
    void Step(char op)
    {
        switch (op) {
        case 'e':
            // The worksheet rebuilt with one more block, as Undo or Redo rebuild it.
            frame->UnSerializeAll(
                frame->SerializeAll(false) + Rec(action, 20 + 200 * CountBlocks(), 20), false);
            Focus();
            break;
        case 'f':
            Focus();
            break;
        case 'u':
            Command(wxID_UNDO);
            break;
        case 'r':
            Command(wxID_REDO);
            break;
        case 's': {
            // The first save asks for the script's name.
            ChooserAnswers chooser;
            if (frame->GetActiveScript().empty())
                chooser.Then(script);
            Command(wxID_SAVE);
            ASSERT_EQ(frame->GetActiveScript(), script);
            ASSERT_EQ(frame->m_statusBar->GetStatusText(0), "Saved script");
            break;
        }
        case 'm':
            frame->m_txtNotes->AppendText("x");
            break;
        }
    }

    // Moves the focus on to another block (or to none), which takes a snapshot.
    void Focus()
    {
        Block* to = frame->GetFocusBlock() ? nullptr : frame->GetBlockRoot().m_next;
        if (to == frame->GetFocusBlock())
            to = nullptr;
        if (!frame->SetBlockFocus(to, true) && frame->GetBlockRoot().m_next)
            frame->SetBlockFocus(frame->GetBlockRoot().m_next, true);
    }

    UndoState State()
    {
        wxUpdateUIEvent ui(wxID_SAVE);
        ui.SetEventObject(frame);
        frame->ProcessWindowEvent(ui);
        EXPECT_EQ(frame->m_toolBar->GetToolEnabled(wxID_SAVE), (frame->GetToolbarState() & 1) != 0);
        EXPECT_EQ(frame->m_toolBar->GetToolEnabled(wxID_UNDO), (frame->GetToolbarState() & 2) != 0);
        EXPECT_EQ(frame->m_toolBar->GetToolEnabled(wxID_REDO), (frame->GetToolbarState() & 4) != 0);
        return UndoState{frame->GetHistory().Position(),
                         (int)frame->GetHistory().Entries().GetCount(),
                         frame->GetHistory().IsChanged(), frame->GetToolbarState(), CountBlocks()};
    }

    void StartEmpty() { frame->OpenProject(""); }

    wxString script; // where Save writes the worksheet
};

// Each Undo shows the worksheet one change back, each Redo one change forward; a focus change that
// changed nothing is no step and keeps what Redo can reach.
TEST_F(UndoList, SequencesOfEditsUndoRedoAndSaves)
{
    struct Row {
        const char* ops;
        UndoState after;
    } rows[] = {
        {"", {1, 1, false, 0, 0}},
        {"e", {2, 2, true, 3, 1}},
        {"ee", {3, 3, true, 3, 2}},
        {"eef", {3, 3, true, 3, 2}},    // equal snapshot: nothing added
        {"eeu", {2, 3, true, 7, 1}},    // the first undo takes back the newest block
        {"eeuu", {1, 3, false, 4, 0}},  // back at the saved worksheet
        {"eeuuu", {1, 3, false, 4, 0}}, // nothing further back: nothing happens
        {"eeuur", {2, 3, true, 7, 1}},  // the first redo brings the block back
        {"eeuurr", {3, 3, true, 3, 2}},
        {"eeuurrr", {3, 3, true, 3, 2}},
        {"eeuuf", {1, 3, false, 4, 0}}, // a focus change keeps what Redo reaches
        {"eeuurf", {2, 3, true, 7, 1}},
        {"eeuue", {2, 2, true, 3, 1}}, // a change drops it
        {"ees", {3, 3, false, 2, 2}},
        {"eesu", {2, 3, true, 7, 1}},
        {"eesuu", {1, 3, true, 5, 0}},
        {"eesuur", {2, 3, true, 7, 1}},
        {"eesuurr", {3, 3, false, 2, 2}},
        {"eesm", {3, 3, true, 3, 2}},
        {"eueueu", {1, 2, false, 4, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ops);
        StartEmpty();
        for (const char* op = r.ops; *op; ++op)
            Step(*op);
        EXPECT_EQ(State(), r.after);
        if (r.ops[0] == 0 || strchr("urs", r.ops[strlen(r.ops) - 1])) {
            EXPECT_EQ(frame->GetFocusBlock(), nullptr) << "undo, redo and save leave no focus";
        }
    }
}

TEST_F(UndoList, TheListIsTrimmedFromTheFront)
{
    StartEmpty();
    for (int i = 0; i < 105; ++i) {
        Step('e');
        ASSERT_LE(frame->GetHistory().Entries().GetCount(), 101u);
    }
    EXPECT_EQ(State(), (UndoState{101, 101, true, 3, 105}));
    for (int i = 0; i < 101; ++i)
        Step('u');
    // The oldest entries are gone: the oldest left holds 5 blocks, and none is the saved one.
    EXPECT_EQ(State(), (UndoState{1, 101, true, 5, 5}));
    Step('s');
    EXPECT_EQ(State(), (UndoState{1, 101, false, 4, 5})) << "the redo entries stay";
    Step('r');
    EXPECT_EQ(State(), (UndoState{2, 101, true, 7, 6}));
}

TEST_F(UndoList, UndoAndRedoSayWhatTheyDid)
{
    StartEmpty();
    Step('e');
    Step('u');
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "Recent action undone");
    Step('u');
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "") << "nothing to undo";
    Step('r');
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "Recently \"undone\" action re-done");
    Step('r');
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "") << "nothing to redo";
}

TEST_F(UndoList, FocusChangesRecordOnlyChanges)
{
    AddParam(action, "Text", "");
    frame->OpenProject(Rec(action, 100, 100));
    Block* a = frame->GetBlockRoot().m_next;
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(frame->SetBlockFocus(nullptr, true)) << "none to none";
    EXPECT_TRUE(frame->SetBlockFocus(a, true));
    EXPECT_NE(frame->GetBlockFocusMark(), nullptr);
    EXPECT_EQ(frame->GetHistory().Entries().GetCount(), 1u) << "selecting a block is no change";
    EXPECT_FALSE(frame->SetBlockFocus(a, true)) << "already focused";
    EXPECT_EQ(frame->GetHistory().Entries().GetCount(), 1u);
    // A change that reached the worksheet unseen is recorded by the next gesture, also when the
    // focus stays where it is.
    a->SetParameter(0, "changed");
    EXPECT_FALSE(frame->SetBlockFocus(a, true));
    EXPECT_EQ(frame->GetHistory().Entries().GetCount(), 2u);

    // A dropped block shows its warnings from the first time it is left.
    a->m_showerror = false;
    a->m_error = "stale";
    EXPECT_TRUE(frame->SetBlockFocus(nullptr, false));
    EXPECT_TRUE(a->m_showerror);
    EXPECT_TRUE(a->m_error.empty());
    EXPECT_EQ(frame->GetBlockFocusMark(), nullptr);
}

// The window shell: settings round trip, geometry rules, title, toolbar state, closing.
#include "DesignerFixture.h"
#include "FileBytes.h"
#include "Focus.h"
#include "ScriptFile.h"
#include "UserRoad.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/menu.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace guitest;

namespace
{

// Writes the bytes in binary mode, so no newlines are translated; an existing file at the path is
// replaced.
void WriteFile(const wxString& path, const std::string& text)
{
    wxFFile f(path, "wb");
    f.Write(text.data(), text.size());
}

// A script as the designer writes it: notes, and the data area naming the target.
std::string DesignerScript(const std::string& name, const std::string& notes,
                           const std::string& target = "small")
{
    // With name "demo", no notes and the default target, the text starts "// demo\n//\n\nmain()".
    // A non-empty notes string adds one "// notes" line, and the target ends up in brackets after
    // "//-Begin".
    return "// " + name + "\n//\n" + (notes.empty() ? "" : "// " + notes + "\n") +
           "\nmain() {\n}\n\n// NOTE: The lines below are required for Tessel Designer.\n"
           "//\n//-Begin [" +
           target + "]\n//-End\n";
}

} // namespace

class ShellTest : public DesignerTest
{
protected:
    // Each test registers the target "small", which the settings written by StartWithSettings
    // name.
    void SetUp() override { stage.AddTarget("small", kSmallTarget); }
    BXFrame* StartWithSettings(const std::string& text)
    {
        // The settings section naming the target comes first, so any text passed in follows it and
        // can open a section of its own.
        stage.WriteSettings("[Settings]\nTargetModel=small\n" + text);
        return Start();
    }
    // Editing the notes is the change these tests use to make closing ask about saving.
    static void MakeChanged(BXFrame* frame) { frame->m_txtNotes->SetValue("edited notes"); }
};

TEST_F(ShellTest, SettingsAreWrittenOnCloseAndRestoredOnTheNextStart)
{
    BXFrame* frame = StartWithSettings(
        "[Recent]\nmedia-path=/m/media dir\nsave-path=/s\nexport-path=\"/e;x\"\n");
    ASSERT_NE(frame, nullptr);
    // The paths are checked only once start-up is done.
    ASSERT_TRUE(WaitFor([&] { return frame->StartUpDone(); }));
    EXPECT_EQ(frame->GetMediaPath(), "/m/media dir");
    EXPECT_EQ(frame->GetSavePath(), "/s");
    EXPECT_EQ(frame->GetExportPath(), "/e;x");
    // The file loses them: what closing writes comes from the window.
    stage.WriteSettings("[Settings]\nTargetModel=small\n");
    // The window gets a new place and size that differ from the settings it started with, so the
    // values written on close can only come from the window.
    frame->Move(120, 80);
    frame->SetSize(wxSize(900, 640));
    ASSERT_TRUE(AwaitLayout(frame));
    frame->m_splitterFrame->SetSashPosition(310);
    frame->m_splitterPanel->SetSashPosition(260);
    // The position is read back after the move, so the check compares against where the window
    // really is.
    const wxPoint pos = frame->GetPosition();
    ASSERT_TRUE(Close(frame));

    const std::string ini = stage.ReadSettings();
    EXPECT_EQ(IniValue(ini, "Settings", "TargetModel"), "small");
    // The frame key holds x, y, width and height separated by spaces.
    EXPECT_EQ(IniValue(ini, "Settings", "frame"),
              wxString::Format("%d %d 900 640", pos.x, pos.y).ToStdString());
    EXPECT_EQ(IniValue(ini, "Settings", "splitter"), "310 260");
    EXPECT_EQ(IniValue(ini, "Recent", "active"), "");
    EXPECT_EQ(IniValue(ini, "Recent", "media-path"), "/m/media dir");
    EXPECT_EQ(IniValue(ini, "Recent", "save-path"), "/s");
    // The export path was read at 513 without its quotes and is written back with them.
    EXPECT_EQ(IniValue(ini, "Recent", "export-path"), "\"/e;x\"");
    // Written in this order.
    const char* const order[] = {
        "frame=", "splitter=", "active=", "media-path=", "save-path=", "export-path="};
    // Each key must be found after the previous one. Starting at 0 also requires that "frame=" is
    // not at offset 0, which holds since the section header comes first.
    size_t last = 0;
    for (const char* key : order) {
        const size_t at = ini.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }

    // The second start reads the settings the close just wrote.
    frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPosition(), pos);
    EXPECT_EQ(frame->GetSize(), wxSize(900, 640));
    EXPECT_EQ(frame->GetMediaPath(), "/m/media dir");
    EXPECT_EQ(frame->GetSavePath(), "/s");
    EXPECT_EQ(frame->GetExportPath(), "/e;x");
    EXPECT_EQ(frame->GetSashFrame(), 310);
    EXPECT_EQ(frame->GetSashPanel(), 260);
    // The splitters reach the remembered sashes only once start-up is done, so this waits for
    // both.
    EXPECT_TRUE(WaitFor([&] {
        return frame->StartUpDone() && frame->m_splitterFrame->GetSashPosition() == 310 &&
               frame->m_splitterPanel->GetSashPosition() == 260;
    }));
}

TEST_F(ShellTest, GeometryRules)
{
    struct Case {
        const char* frame;
        bool moved;
        wxPoint pos;
        wxSize size;
    };
    // Position 0 or -20 is centred, and so is x 1550, while x 1549 is kept. A width of 200 or a
    // height of 150 gives the 700 x 500 size with the position kept, while 301 x 151 is kept.
    // Leading blanks, a plus sign and letters after a number are read past, and so are extra
    // words. Text that cannot be read, or numbers too large, gives 700 x 500 centred.
    const Case cases[] = {
        {"0 0 900 600", false, {}, {900, 600}},
        {"-20 40 900 600", false, {}, {900, 600}},
        {"100 100 200 600", true, {100, 100}, {700, 500}},
        {"100 100 900 150", true, {100, 100}, {700, 500}},
        {"100 100 301 151", true, {100, 100}, {301, 151}},
        {"1549 1149 700 500", true, {1549, 1149}, {700, 500}},
        {"1550 100 700 500", false, {}, {700, 500}},
        {"  +130x 150y 640 480 extra", true, {130, 150}, {640, 480}},
        {"abc", false, {}, {700, 500}},
        {"", false, {}, {700, 500}},
        {"99999999999999 5 -99999999999999 7", false, {}, {700, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        BXFrame* frame = StartWithSettings(std::string("frame=") + c.frame + "\n");
        ASSERT_NE(frame, nullptr);
        const wxSize display = wxGetDisplaySize();
        // The centred position is worked out for a 700 x 500 window in every case, also where a
        // size of 900 x 600 is kept. On a 1920 x 1080 display it is (610, 290).
        const wxPoint centred((display.x - 700) / 2, (display.y - 500) / 2);
        const wxPoint pos = frame->GetPosition();
        const wxPoint expected = c.moved ? c.pos : centred;
        // A centred window may land up to 2 px off the computed point.
        EXPECT_NEAR(pos.x, expected.x, 2);
        EXPECT_NEAR(pos.y, expected.y, 2);
        EXPECT_EQ(frame->GetSize(), c.size);
        EXPECT_TRUE(DestroyAndWait(frame));
    }
}

TEST_F(ShellTest, HugeWindowSizeIsHeldToTheScreen)
{
    BXFrame* frame = StartWithSettings("frame=10 10 2147483647 99999999999\n");
    ASSERT_NE(frame, nullptr);
    // A stored size far beyond the display is reduced to the display's size, not refused.
    EXPECT_EQ(frame->GetSize(), wxGetDisplaySize());
    EXPECT_TRUE(Close(frame));
}

TEST_F(ShellTest, SashRules)
{
    struct Case {
        const char* splitter;
        long sashFrame; // -1: half the window's width
        long sashPanel; // -1: half the window's height
        bool frameRestored;
        bool panelRestored;
    };
    // A sash of 40 or 50 for the columns is stored as read but not placed; the layout's centring
    // stays. A column sash of 220 is placed. A palette sash of 400 or 51 is placed, but 51 grows
    // to the palette's smallest height. An empty or zero value, or a value that cannot be read,
    // stands for half the window's width or height, which is then placed.
    const Case cases[] = {
        {"40 400", 40, 400, false, true}, {"", -1, -1, true, true},
        {"0 0", -1, -1, true, true},      {"50 51", 50, 51, false, true},
        {"220 x", 220, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.splitter);
        // A window tall enough for a palette 400 high above the grid.
        BXFrame* frame =
            StartWithSettings(std::string("frame=40 40 700 600\nsplitter=") + c.splitter + "\n");
        ASSERT_NE(frame, nullptr);
        // These halves are the values that are stored when the splitter text is empty or cannot be
        // read.
        const long halfW = frame->GetSize().x / 2, halfH = frame->GetSize().y / 2;
        EXPECT_EQ(frame->GetSashFrame(), c.sashFrame < 0 ? halfW : c.sashFrame);
        EXPECT_EQ(frame->GetSashPanel(), c.sashPanel < 0 ? halfH : c.sashPanel);
        // The wait pumps idle time too: the first idle time's centring has run.
        ASSERT_TRUE(WaitFor([&] { return frame->StartUpDone(); }));
        // Not restored: the sash stays where the layout centred it.
        const int centreFrame = frame->m_splitterFrame->GetClientSize().x / 2;
        const int centrePanel = frame->m_splitterPanel->GetClientSize().y / 2;
        // A placed sash must match exactly. One left to the layout may be up to 4 px from the
        // centre of its splitter.
        EXPECT_NEAR(frame->m_splitterFrame->GetSashPosition(),
                    c.frameRestored ? frame->GetSashFrame() : centreFrame, c.frameRestored ? 0 : 4);
        // A palette pane lower than its smallest height grows to it.
        const long palette =
            std::max<long>(frame->GetSashPanel(), frame->m_panelPalette->GetMinSize().y);
        EXPECT_NEAR(frame->m_splitterPanel->GetSashPosition(),
                    c.panelRestored ? palette : centrePanel, c.panelRestored ? 0 : 4);
        EXPECT_TRUE(DestroyAndWait(frame));
    }
}

TEST_F(ShellTest, RememberedSashesHoldWhenTheFirstIdleTimeComesLate)
{
    // On a busy machine both start-up ticks can come before the first idle time; the centring
    // that the layout does then must not undo the remembered sashes. Here the windows get no idle
    // time until the ticks are over.
    struct IdleHeldBack {
        // While this mode is set, idle events go only to windows that asked for them, so the
        // designer's windows get no idle time.
        IdleHeldBack() { wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED); }
        ~IdleHeldBack() { wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL); }
    };
    // The mode is held by an object so the reset below restores it at the chosen point, and the
    // destructor restores it even when an ASSERT leaves the test early.
    auto held = std::make_unique<IdleHeldBack>();
    stage.WriteSettings("[Settings]\nTargetModel=small\nframe=40 40 1000 700\nsplitter=300 240\n");
    ASSERT_TRUE(app->Start({stage.bin + "/tessel-designer", stage.user}));
    BXFrame* frame = nullptr;
    // The main frame is found among the top-level windows; the last BXFrame in the list is used.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<BXFrame*>(w))
            frame = f;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Await("the start-up ticks over", [&] { return frame->StartUpDone(); }));
    held.reset();
    // This is the first idle time the windows get, after both ticks, when the layout's centring
    // can run.
    Pump(); // the first idle time
    EXPECT_EQ(frame->m_splitterFrame->GetSashPosition(), 300);
    EXPECT_EQ(frame->m_splitterPanel->GetSashPosition(), 240);
    EXPECT_TRUE(Close(frame));
}

TEST_F(ShellTest, TitleShowsTargetAndScriptName)
{
    BXFrame* frame = StartWithSettings("");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* target;
        const char* script;
        const char* title;
    };
    // Scripts of the target opened from these places (under the stage); none: a new script
    // started after one of the target was open.
    const Case cases[] = {
        {"T", "/x/demo.zlk", "Tessel [T] - demo"},       {"T", "/x/demo", "Tessel [T] - "},
        {"T", "", "Tessel [T] - (new script)"},          {"", "", "Tessel [] - (new script)"},
        {"T", "/x/my.demo.zlk", "Tessel [T] - my.demo"}, {"T", "/x.y/demo.", "Tessel [T] - demo"},
        {"T", "/demo.zlk", "Tessel [T] - demo"},         {"a%sb", "/x/d.zlk", "Tessel [a%sb] - d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A case with no script opens "/opened.zlk" first, so a target is known before the new
        // script starts.
        const wxString path = stage.root + (*c.script ? c.script : "/opened.zlk");
        wxFileName::Mkdir(wxPathOnly(path), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Every script is written with the notes name "demo". The title checks below show the name
        // taken from the path, not from the notes: "/x/demo" without an extension gives an empty
        // name, an inner dot is kept, and a trailing dot is dropped.
        WriteFile(path, DesignerScript("demo", "", c.target));
        frame->OpenScript(path);
        ASSERT_EQ(frame->GetActiveScript(), path);
        if (!*c.script) {
            // A new script keeps the target of the script open before, so the title shows "(new
            // script)" with that target.
            wxCommandEvent newScript(wxEVT_MENU, wxID_NEW);
            frame->ProcessWindowEvent(newScript);
        }
        EXPECT_EQ(frame->GetTitle(), c.title);
    }
}

TEST_F(ShellTest, ToolbarStateFollowsUndoPositionAndChanges)
{
    BXFrame* frame = StartWithSettings("");
    ASSERT_NE(frame, nullptr);
    auto enabled = [&] {
        return std::vector<bool>{frame->m_toolBar->GetToolEnabled(wxID_SAVE),
                                 frame->m_toolBar->GetToolEnabled(wxID_UNDO),
                                 frame->m_toolBar->GetToolEnabled(wxID_REDO)};
    };
    // Fresh window: one snapshot, nothing changed.
    EXPECT_TRUE(WaitFor([&] { return enabled() == std::vector<bool>{false, false, false}; }));
    EXPECT_EQ(frame->GetToolbarState(), 0);
    // A fresh window starts with a history of exactly one entry, which is not a change.
    EXPECT_EQ(frame->GetHistory().Entries().GetCount(), 1u);
    EXPECT_FALSE(frame->GetHistory().IsChanged());

    // The history after a few steps (a digit: a change to that worksheet; u: Undo; s: saved;
    // m: the notes edited) and the tools it enables: Save, Undo, Redo.
    struct Case {
        const char* ops;
        std::vector<bool> expected;
    };
    // For example, "12u" leaves two recorded changes with one undone, so Save, Undo and Redo are
    // all on. "12uu" is back at the opened state, so only Redo is on. "1s" saves after a change,
    // so only Undo is on.
    const Case cases[] = {
        {"m", {true, false, false}},    {"1", {true, true, false}},   {"12u", {true, true, true}},
        {"12uu", {false, false, true}}, {"1s", {false, true, false}}, {"", {false, false, false}},
    };
    const wxString script = stage.root + "/toolbar.zlk";
    const auto command = [&](int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        frame->ProcessWindowEvent(e);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        // Every case starts from a freshly opened empty script, so its history holds only its own
        // steps.
        frame->OpenProject(""); // an empty script opened
        for (const char* op = c.ops; *op; ++op) {
            if (*op == 'u') {
                command(wxID_UNDO);
            } else if (*op == 's') {
                // The file chooser is given a name only while the script has none; a save of a
                // named script asks nothing.
                ChooserAnswers chooser; // the first save asks for the script's name
                if (frame->GetActiveScript().empty())
                    chooser.Then(script);
                command(wxID_SAVE);
            } else if (*op == 'm') {
                MakeChanged(frame);
            } else {
                // The worksheet changed to one that the digit names, and the change recorded.
                frame->UnSerializeAll(wxString::Format("%d\t%d 8\t0\n",
                                                       KindIdentifier("event", "Startup"),
                                                       16 * (*op - '0')),
                                      false);
                // Each digit's worksheet has one start-up block whose second field is 16 times the
                // digit. '1' and '2' therefore give different worksheets, and each must be taken
                // as a recorded change.
                ASSERT_TRUE(frame->RecordChange());
            }
        }
        // The update-UI event is processed here, so the tool states are brought up to date before
        // they are read.
        wxUpdateUIEvent e(wxID_SAVE);
        frame->ProcessWindowEvent(e);
        EXPECT_EQ(enabled(), c.expected);
    }

    // Editing the notes enables Save.
    frame->OpenProject("");
    MakeChanged(frame);
    EXPECT_TRUE(frame->GetHistory().IsChanged());
    // After the edit, the wait lets the toolbar catch up with the changed history.
    EXPECT_TRUE(WaitFor([&] { return frame->m_toolBar->GetToolEnabled(wxID_SAVE); }));
}

TEST_F(ShellTest, ClosingAnUnchangedWorksheetAsksNothing)
{
    BXFrame* frame = StartWithSettings("");
    ASSERT_NE(frame, nullptr);
    ModalAnswers none;
    ChooserAnswers noFiles;
    EXPECT_TRUE(Close(frame));
    EXPECT_TRUE(none.Seen().empty());
    EXPECT_EQ(noFiles.Asked(), 0);
    // Even an unchanged close writes the settings, so the frame key is no longer "<missing>".
    EXPECT_NE(IniValue(stage.ReadSettings(), "Settings", "frame"), "<missing>");
}

TEST_F(ShellTest, CancelOnTheSaveQuestionKeepsEverything)
{
    BXFrame* frame = StartWithSettings("");
    ASSERT_NE(frame, nullptr);
    MakeChanged(frame);
    const std::string before = stage.ReadSettings();
    // The first tool's pointer is kept to show later that the frame's tool list was not torn down.
    ToolInfo* tools = frame->GetToolList().next;
    {
        ModalAnswers answers;
        answers.Then(wxID_CANCEL);
        // The answers live in this block, so the question must come before it ends.
        frame->Close(); // the close handler asks at once
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(answers.Seen()[0].title, "Unsaved changes");
        EXPECT_EQ(answers.Seen()[0].message, "Do you wish to save changes?");
    }
    EXPECT_NE(wxTopLevelWindows.Find(frame), nullptr);
    EXPECT_EQ(frame->GetToolList().next, tools);
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "edited notes");
    // A close that was cancelled writes no settings.
    EXPECT_EQ(stage.ReadSettings(), before);
}

TEST_F(ShellTest, NoOnTheSaveQuestionClosesWithoutSaving)
{
    BXFrame* frame = StartWithSettings("");
    ASSERT_NE(frame, nullptr);
    MakeChanged(frame);
    ModalAnswers answers;
    answers.Then(wxID_NO);
    ChooserAnswers noFiles;
    EXPECT_TRUE(Close(frame));
    EXPECT_EQ(noFiles.Asked(), 0);
    // With No, the script is never saved, so no script is remembered as active.
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Recent", "active"), "");
}

TEST_F(ShellTest, YesOnANewScriptAsksForAPathAndSavesThere)
{
    BXFrame* frame = StartWithSettings("");
    ASSERT_NE(frame, nullptr);
    MakeChanged(frame);
    ModalAnswers answers;
    answers.Then(wxID_YES);
    ChooserAnswers files;
    // The chooser is given a path without an extension; the script is saved at that path with
    // ".zlk" added.
    files.Then(stage.root + "/demo");
    EXPECT_TRUE(Close(frame));
    EXPECT_EQ(files.Asked(), 1);
    EXPECT_EQ(files.LastMessage(), "Save Script");
    const wxString saved = stage.root + "/demo.zlk";
    ASSERT_TRUE(wxFileExists(saved));
    EXPECT_NE(ReadFileBytes(saved).find("// edited notes"), std::string::npos);
    const std::string ini = stage.ReadSettings();
    EXPECT_EQ(IniValue(ini, "Recent", "active"), saved.ToStdString());
    // The save path becomes the folder of the saved script.
    EXPECT_EQ(IniValue(ini, "Recent", "save-path"), stage.root.ToStdString());
}

TEST_F(ShellTest, YesThenCancelledPathKeepsTheWindowOpen)
{
    BXFrame* frame = StartWithSettings("");
    ASSERT_NE(frame, nullptr);
    MakeChanged(frame);
    {
        ModalAnswers answers;
        answers.Then(wxID_YES);
        ChooserAnswers files;
        // An empty path from the chooser is a cancelled choice: nothing is saved, the window
        // stays, and no settings are written.
        files.Then(wxString());
        frame->Close(); // the close handler asks at once
        EXPECT_EQ(files.Asked(), 1);
    }
    EXPECT_NE(wxTopLevelWindows.Find(frame), nullptr);
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "frame"), "<missing>");
}

TEST_F(ShellTest, FailedSaveAfterYesShowsTheErrorAndKeepsTheWindow)
{
    // The remembered script lies where a file stands in for its folder.
    const wxString blocker = stage.root + "/blocker";
    // A file stands where the script's folder should be, so the save fails with "Not a directory".
    WriteFile(blocker, "a file, not a folder");
    BXFrame* frame =
        StartWithSettings("[Recent]\nactive=" + (blocker + "/demo.zlk").ToStdString() + "\n");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetActiveScript(), blocker + "/demo.zlk");
    MakeChanged(frame);
    ToolInfo* tools = frame->GetToolList().next;
    {
        ModalAnswers answers;
        // Yes answers the save question, and OK closes the error box that follows.
        answers.Then(wxID_YES).Then(wxID_OK);
        frame->Close(); // the close handler asks at once
        ASSERT_EQ(answers.Seen().size(), 2u);
        EXPECT_EQ(answers.Seen()[1].title, "Tessel Designer");
        EXPECT_NE(answers.Seen()[1].message.Find(blocker + "/demo.zlk"), wxNOT_FOUND);
        EXPECT_NE(answers.Seen()[1].message.Find("Not a directory"), wxNOT_FOUND);
    }
    EXPECT_NE(wxTopLevelWindows.Find(frame), nullptr);
    EXPECT_EQ(frame->GetToolList().next, tools);
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "edited notes");
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "frame"), "<missing>");

    // Once the folder is there, the same window saves and closes.
    ASSERT_TRUE(wxRemoveFile(blocker));
    // With the file replaced by a folder, the same window can save on the next Yes.
    ASSERT_TRUE(wxMkdir(blocker));
    ModalAnswers answers;
    answers.Then(wxID_YES);
    EXPECT_TRUE(Close(frame));
    EXPECT_TRUE(wxFileExists(blocker + "/demo.zlk"));
}

TEST_F(ShellTest, RememberedDesignerScriptIsReopened)
{
    const wxString path = stage.root + "/demo.zlk";
    WriteFile(path, DesignerScript("demo.zlk", "my notes"));
    BXFrame* frame = StartWithSettings("[Recent]\nactive=" + path.ToStdString() + "\n");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetActiveScript(), path);
    EXPECT_EQ(frame->GetTitle(), "Tessel [small] - demo");
    // The notes are read from the "// my notes" line under the name line.
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "my notes");
    EXPECT_EQ(frame->GetHistory().Entries().GetCount(), 1u);
    // The worksheet as read has no blocks, so the single history entry is empty.
    EXPECT_EQ(frame->GetHistory().Entries()[0], "") << "the worksheet as read: no blocks";
    EXPECT_FALSE(frame->GetHistory().IsChanged());
    EXPECT_TRUE(Close(frame));
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Recent", "active"), path.ToStdString());
}

TEST_F(ShellTest, RememberedScriptWithoutNotesGetsTheDefaultNotes)
{
    const wxString path = stage.root + "/bare.zlk";
    WriteFile(path, DesignerScript("bare.zlk", ""));
    BXFrame* frame = StartWithSettings("[Recent]\nactive=" + path.ToStdString() + "\n");
    ASSERT_NE(frame, nullptr);
    // A remembered script without a notes line gets this default text, and that does not count as
    // a change.
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "Created with Tessel Designer [7116M]");
    EXPECT_FALSE(frame->GetHistory().IsChanged());
}

TEST_F(ShellTest, MissingRememberedScriptStartsEmptyWithItsName)
{
    const wxString path = stage.root + "/gone.zlk";
    BXFrame* frame = StartWithSettings("[Recent]\nactive=" + path.ToStdString() + "\n");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetActiveScript(), path);
    EXPECT_EQ(frame->GetTitle(), "Tessel [small] - gone");
    // A missing remembered script keeps its path and name in the title but gets a different
    // default text.
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "Created with Tessel Designer.");
    EXPECT_EQ(frame->GetHistory().Entries()[0], "");
}

TEST_F(ShellTest, RememberedFileThatIsNoDesignerScriptIsNeverOverwritten)
{
    const wxString path = stage.root + "/notes.txt";
    const std::string foreign = "This is someone's text file.\nIt must survive.\n";
    WriteFile(path, foreign);
    BXFrame* frame = StartWithSettings("[Recent]\nactive=" + path.ToStdString() + "\n");
    ASSERT_NE(frame, nullptr);
    // A file that does not look like a designer script is not opened, so no active path is kept
    // for it.
    EXPECT_EQ(frame->GetActiveScript(), "");
    EXPECT_EQ(frame->GetTitle(), "Tessel [small] - (new script)");

    // The next save asks for a new path instead of writing over the file.
    MakeChanged(frame);
    ModalAnswers answers;
    answers.Then(wxID_YES);
    ChooserAnswers files;
    files.Then(stage.root + "/fresh.zlk");
    EXPECT_TRUE(Close(frame));
    EXPECT_EQ(files.Asked(), 1);
    EXPECT_EQ(ReadFileBytes(path), foreign);
    EXPECT_TRUE(wxFileExists(stage.root + "/fresh.zlk"));
}

TEST_F(ShellTest, RememberedScriptTooLargeToReadStartsANewScriptAndSaysWhy)
{
    // Notes of more than any script holds: the designer starts with a new script, says why the
    // remembered one is not open, and never writes over it.
    const wxString path = stage.root + "/huge.zlk";
    // The notes are one character longer than the most a script may hold.
    const std::string huge = DesignerScript("huge.zlk", std::string(MaxScriptKeptChars + 1, 'n'));
    WriteFile(path, huge);
    ModalAnswers answers;
    // The notice is answered by pressing Return in it.
    answers.Then(PressIn(WXK_RETURN));
    BXFrame* frame = StartWithSettings("[Recent]\nactive=" + path.ToStdString() + "\n");
    ASSERT_NE(frame, nullptr);
    // The notice can come after Start returns, so the test waits until the queued answer has been
    // used.
    ASSERT_TRUE(Await("the reason shown", [&] { return answers.Pending() == 0; }));
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Tessel Designer");
    EXPECT_TRUE(answers.Seen()[0].message.Contains("holds more than 4 MiB of notes and blocks"))
        << answers.Seen()[0].message;
    EXPECT_EQ(frame->GetActiveScript(), "");
    EXPECT_EQ(frame->GetTitle(), "Tessel [small] - (new script)");
    EXPECT_TRUE(Close(frame));
    // The remembered script is left byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(path), huge);
}

TEST_F(ShellTest, DamagedSettingsFileStillGivesAWorkingWindow)
{
    // The cases are bytes that are not valid UTF-8 with negative sashes, an active path of 4000
    // slashes, garbage without a settings section, and a target outside the targets folder.
    const std::string cases[] = {
        "[Settings]\nTargetModel=small\nframe=\xff\xfe\nsplitter=-5 "
        "-7\n[Recent]\nactive=\xc3\x28\n",
        "[Settings]\nTargetModel=small\n[Recent]\nactive=" + std::string(4000, '/') + "\n",
        "\0\0garbage\n[[[\nTargetModel=small\n",
        "[Settings]\nTargetModel=../../nowhere\n",
    };
    for (const std::string& text : cases) {
        stage.WriteSettings(text);
        // A target that is not there is named, and the choice among those there offered.
        ModalAnswers answers;
        // Only the missing target opens two dialogs, one naming the target and one offering the
        // choice among the targets there, so two OK answers are queued.
        if (text.find("nowhere") != std::string::npos)
            answers.Then(wxID_OK).Then(wxID_OK);
        BXFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsShown());
        EXPECT_TRUE(DestroyAndWait(frame));
    }
}

namespace
{

// The main window with its command handlers recording instead of acting.
class RecordingFrame : public BXFrame
{
public:
    // The frame is built directly, not through Start. The overridden handlers only record their
    // names, so each key's effect is just an entry in calls.
    RecordingFrame() : BXFrame(nullptr) {}
    // The names of the commands received, in the order they arrived.
    std::vector<std::string> calls;
    void OnOpen(wxCommandEvent&) override { calls.push_back("Open"); }
    void OnSave(wxCommandEvent&) override { calls.push_back("Save"); }
    void OnExport(wxCommandEvent&) override { calls.push_back("Export"); }
    void OnUndo(wxCommandEvent&) override { calls.push_back("Undo"); }
    void OnRedo(wxCommandEvent&) override { calls.push_back("Redo"); }
    void OnHelp(wxCommandEvent&) override { calls.push_back("Help"); }
    void OnSaveAs(wxCommandEvent&) override { calls.push_back("SaveAs"); }
};

} // namespace

TEST_F(ShellTest, KeysReachTheirCommandsAlsoWhileTheToolsAreDisabled)
{
    stage.WriteSettings("[Settings]\nTargetModel=small\n");
    // Since the frame is built here and not by Start, the app's folders and theApp are set up
    // first.
    app->InitFolders({stage.bin + "/tessel-designer", stage.user});
    theApp = app;
    auto* frame = new RecordingFrame;
    ASSERT_TRUE(ShowAndWait(frame));
    // The worksheet has the focus, so the keys go through the frame's own key handling, not
    // through a toolbar button.
    ASSERT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
    // Save, Undo and Redo are disabled on a fresh window; their keys still work.
    ASSERT_FALSE(frame->m_toolBar->GetToolEnabled(wxID_UNDO));
    struct Key {
        int code;
        int modifiers;
        const char* command;
    };
    const Key keys[] = {
        {WXK_F1, wxMOD_NONE, "Help"}, {WXK_F7, wxMOD_NONE, "Export"}, {'O', wxMOD_CONTROL, "Open"},
        {'S', wxMOD_CONTROL, "Save"}, {'Y', wxMOD_CONTROL, "Redo"},   {'Z', wxMOD_CONTROL, "Undo"},
    };
    // Each key must reach exactly one handler, exactly once, even while its tool is disabled.
    for (const Key& k : keys) {
        frame->calls.clear();
        ASSERT_TRUE(PressKey(k.code, k.modifiers)) << k.command;
        EXPECT_TRUE(WaitFor([&] { return !frame->calls.empty(); })) << k.command;
        EXPECT_EQ(frame->calls, std::vector<std::string>{k.command});
    }
    // The Save menu's second entry reaches Save as.
    frame->calls.clear();
    // Save as has no key, so it is reached through a menu event.
    wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
    frame->ProcessWindowEvent(saveAs);
    EXPECT_EQ(frame->calls, std::vector<std::string>{"SaveAs"});
    ASSERT_NE(frame->GetSaveMenu()->FindItem(wxID_SAVEAS), nullptr);
    EXPECT_EQ(frame->GetSaveMenu()->FindItem(wxID_SAVE)->GetItemLabel(), "Save\tCtrl+S");
    EXPECT_EQ(frame->GetSaveMenu()->FindItem(wxID_SAVEAS)->GetItemLabel(), "Save as...");
    EXPECT_EQ(frame->GetSaveMenu()->FindItem(wxID_SAVE)->GetHelp(), "Save the current script.");
    EXPECT_EQ(frame->GetSaveMenu()->FindItem(wxID_SAVEAS)->GetHelp(),
              "Save the current script under a new name.");
    EXPECT_EQ(frame->GetHelpMenu()->FindItem(wxID_HELP)->GetItemLabel(), "Help\tF1");
    EXPECT_EQ(frame->GetHelpMenu()->FindItem(wxID_HELP)->GetHelp(), "Open help.");
    EXPECT_EQ(frame->GetHelpMenu()->FindItem(wxID_ABOUT)->GetItemLabel(), "About...");
    EXPECT_EQ(frame->GetHelpMenu()->FindItem(wxID_ABOUT)->GetHelp(), "Show copyright information.");
    EXPECT_EQ(frame->GetSaveMenu()->GetMenuItemCount(), 2u);
    EXPECT_EQ(frame->GetHelpMenu()->GetMenuItemCount(), 2u);
}

TEST_F(ShellTest, ShrinkingTheWindowAndGrowingItBackKeepsThePanesAndTheToolkitQuiet)
{
    BXFrame* frame = StartWithSettings("frame=40 40 1200 800\nsplitter=300 300\n");
    ASSERT_NE(frame, nullptr);
    auto sashes = [&] {
        return wxString::Format("sashes at %d and %d", frame->m_splitterFrame->GetSashPosition(),
                                frame->m_splitterPanel->GetSashPosition())
            .ToStdString();
    };
    ASSERT_TRUE(Await(
        "the remembered sashes placed at 300 and 300",
        [&] {
            return frame->StartUpDone() && frame->m_splitterFrame->GetSashPosition() == 300 &&
                   frame->m_splitterPanel->GetSashPosition() == 300;
        },
        sashes));
    ASSERT_TRUE(AwaitLayout(frame));
    // A worksheet wider and taller than its view, so that it shows its scroll bars.
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    const int startup = KindIdentifier("event", "Startup");
    // As opened: closing asks nothing.
    frame->OpenProject(wxString::Format("%d\t16 48\t0\n%d\t2400 1600\t0\n", startup, startup));
    // The worksheet is painted once with its scroll bars before the sash is dragged.
    ASSERT_TRUE(Repaint(sheet));

    // The user moves the left column's sash 60 px to the right.
    wxSplitterWindow* columns = frame->m_splitterFrame;
    const int y = columns->GetClientSize().y / 2;
    // The drag starts in the middle of the sash at 300 and moves 60 px right. The wait accepts any
    // position past 330, and the sash's real position is then kept as the one to restore.
    const int grip = 300 + columns->GetSashSize() / 2;
    ASSERT_TRUE(Drag(columns, wxPoint(grip, y), columns, wxPoint(grip + 60, y)));
    ASSERT_TRUE(Await(
        "the sash moved by the pointer", [&] { return columns->GetSashPosition() > 330; }, sashes));
    const int column = columns->GetSashPosition();
    ASSERT_TRUE(AwaitLayout(frame));
    // The palette pane and the left column as the user has them now.
    const wxSize palette = frame->m_panelPalette->GetSize();
    // The left column is exactly as wide as the sash position.
    ASSERT_EQ(frame->m_panelTools->GetSize().x, column);

    // A new size of the window, awaited until the window has it and has laid itself out for it:
    // over its client area, or, where the window is smaller, over the smallest size of its
    // splitters below the toolbar. Then until it has been painted so.
    auto resize = [&](const wxSize& size) {
        frame->SetSize(size);
        wxSizer* sizer = frame->GetSizer();
        auto laidOut = [&] {
            const wxSize client = frame->GetClientSize();
            // Below the window's smallest size, the sizer is laid out over the larger of the
            // client area and the splitters' smallest width and height, so either size counts as
            // laid out.
            const wxSize least(std::max(client.x, frame->m_splitterFrame->GetMinSize().x),
                               std::max(client.y, sizer->GetMinSize().y));
            return sizer->GetSize() == client || sizer->GetSize() == least;
        };
        return Await(
                   wxString::Format("the window laid out at %d x %d", size.x, size.y).ToStdString(),
                   [&] { return frame->GetSize() == size && laidOut(); },
                   [&] {
                       return wxString::Format("a window of %d x %d laid out over %d x %d",
                                               frame->GetSize().x, frame->GetSize().y,
                                               sizer->GetSize().x, sizer->GetSize().y)
                           .ToStdString();
                   }) &&
               AwaitPainted(frame);
    };
    // The sizes of the four panes are gathered for the failure message, to show how they changed
    // on the way.
    auto panes = [&] {
        std::string text;
        for (wxWindow* pane : std::initializer_list<wxWindow*>{
                 frame->m_panelTools, frame->m_panelPalette, frame->m_panelProperties, sheet})
            text += wxString::Format(" %dx%d", pane->GetSize().x, pane->GetSize().y).ToStdString();
        return text;
    };

    // Down to 200 x 120 and back to 1200 x 800 in steps.
    ToolkitMessages messages;
    std::string seen;
    // k rises from 1 to 40 and falls back to 0. At i = 40 the window is 1200 - 40*25 = 200 by 800
    // - 40*17 = 120, and at i = 80 it is back to 1200 x 800.
    for (int i = 1; i <= 80; ++i) {
        const int k = i <= 40 ? i : 80 - i;
        const wxSize size(1200 - k * 25, 800 - k * 17);
        ASSERT_TRUE(resize(size));
        seen += wxString::Format("\n%d x %d:", size.x, size.y).ToStdString() + panes();
    }
    // No toolkit warning may be raised at any step of the shrinking and growing.
    EXPECT_TRUE(messages.Seen().empty()) << messages.Text() << "panes on the way:" << seen;

    // The palettes as before the window shrank.
    EXPECT_EQ(columns->GetSashPosition(), column) << sashes();
    // The palette sash is back at 300 and the columns at the dragged position, so shrinking did
    // not move them for good.
    EXPECT_EQ(frame->m_splitterPanel->GetSashPosition(), 300) << sashes();
    EXPECT_EQ(frame->m_panelTools->GetSize().x, column);
    EXPECT_EQ(frame->m_panelPalette->GetSize(), palette);
    ASSERT_TRUE(Close(frame));
    // The saved splitter text is the column sash and the palette sash, separated by a space.
    const std::string placed = wxString::Format("%d 300", column).ToStdString();
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "splitter"), placed);

    // Closed while small, the window still leaves the sashes where they were put, and the next
    // start has them there.
    frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Await("the start-up ticks over", [&] { return frame->StartUpDone(); }));
    // The window is closed while at its smallest, and the saved sashes must still be the ones the
    // user put.
    ASSERT_TRUE(resize(wxSize(200, 120)));
    ASSERT_TRUE(Close(frame));
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "splitter"), placed);
    frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Await(
        "the sashes placed where they were put",
        [&] {
            return frame->StartUpDone() && frame->m_splitterFrame->GetSashPosition() == column &&
                   frame->m_splitterPanel->GetSashPosition() == 300;
        },
        sashes));
    // The same toolkit messages object also covers both later starts and the close in between.
    EXPECT_TRUE(messages.Seen().empty()) << messages.Text();
}

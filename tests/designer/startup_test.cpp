// Start-up: the folder rules, the per-user folder, the target choice at the first start, and a
// target that is not there.
#include "DesignerFixture.h"
#include "UserRoad.h"

#include <wx/choicdlg.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/listbox.h>
#include <wx/stdpaths.h>

#include <sys/stat.h>

using namespace guitest;

TEST(FolderRules, ProgramAndTargetFolderFollowTheExecutable)
{
    // Each case gives an executable path, the folder expected for it and the program folder
    // expected from that folder. In these cases a last folder named bin in any letter case is
    // dropped: BIN and Bin both give /opt/x. The sbin folder is kept, and a bin higher up, as in
    // /opt/bin/x, is kept too. For /bin the program folder is the empty string.
    struct Case {
        const char* exe;
        const char* exeFolder;
        const char* program;
    };
    const Case cases[] = {
        {"/opt/x/bin/tessel-designer", "/opt/x/bin", "/opt/x"},
        {"/opt/x/BIN/tessel-designer", "/opt/x/BIN", "/opt/x"},
        {"/opt/x/Bin/tessel-designer", "/opt/x/Bin", "/opt/x"},
        {"/opt/x/sbin/tessel-designer", "/opt/x/sbin", "/opt/x/sbin"},
        {"/opt/x/tessel-designer", "/opt/x", "/opt/x"},
        {"/bin/tessel-designer", "/bin", ""},
        {"/opt/bin/x/tessel-designer", "/opt/bin/x", "/opt/bin/x"},
    };
    // Constructing a BXApp can take over the global wx instance, so the running test app is saved
    // here and put back right after.
    wxAppConsole* running = wxApp::GetInstance();
    BXApp* app = new BXApp;
    wxApp::SetInstance(running);
    // The name is taken from a temporary file, and the file is deleted at once. That leaves a free
    // path, so only InitFolders can have made the folder that is checked after the loop.
    const wxString user = wxFileName::CreateTempFileName("user");
    wxRemoveFile(user);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        // ProgramFolderOf takes the executable's folder, not the full path: "/opt/x/bin" gives
        // "/opt/x".
        EXPECT_EQ(BXApp::ProgramFolderOf(c.exeFolder), c.program);
        // The doc and target folders are expected as plain suffixes of the program folder, so for
        // "/bin/tessel-designer" they come out as "/doc" and "/target".
        app->InitFolders({c.exe, user});
        EXPECT_EQ(app->ExeFolder, c.exeFolder);
        EXPECT_EQ(app->ProgramFolder, c.program);
        EXPECT_EQ(app->DocFolder, wxString(c.program) + "/doc");
        EXPECT_EQ(app->TargetFolder, wxString(c.program) + "/target");
        EXPECT_EQ(app->UserFolder, user);
        EXPECT_EQ(app->SettingsFile, user + "/Tessel.ini");
    }
    // Every case passed the same user path, so one folder is left to check and remove.
    EXPECT_TRUE(wxDirExists(user));
    wxRmdir(user);

    // The system's paths: the test program's own folder and the per-user folder named after it.
    app->InitFolders(BXApp::SystemPaths());
    // The user folder is checked only by its ending, because the home part differs from machine to
    // machine.
    EXPECT_EQ(app->ExeFolder, wxPathOnly(wxStandardPaths::Get().GetExecutablePath()));
    EXPECT_TRUE(app->UserFolder.EndsWith("/.designer_tests")) << app->UserFolder;
}

TEST_F(DesignerTest, FirstStartWithOneTargetTakesItWithoutAsking)
{
    // A single installed target and no per-user folder yet is the first-start case under test.
    stage.AddTarget("small", kSmallTarget);
    ASSERT_FALSE(wxDirExists(stage.user));
    // A non-zero help context makes the zero checked after the start show that starting resets it.
    app->HelpContext = 0xff;
    // No answers are queued, so any modal dialog at all, the target choice included, would show up
    // in Seen().
    ModalAnswers none;

    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(theApp, app);
    EXPECT_TRUE(wxDirExists(stage.user));
    // Made with 0777 less the process's file-mode mask.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st = {};
    ASSERT_EQ(stat(stage.user.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask);
    EXPECT_EQ(app->SettingsFile, stage.user + "/Tessel.ini");
    EXPECT_EQ(app->HelpContext, 0u);
    EXPECT_EQ(frame->GetTargetName(), "small");
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), "small");
    EXPECT_EQ(frame->GetTitle(), "Tessel [small] - (new script)");
    // With no frame entry in the settings, the window takes the default size.
    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
    EXPECT_EQ(frame->GetMediaPath(), stage.root + "/media");
    EXPECT_EQ(frame->GetSavePath(), stage.root + "/examples");
    // No export folder is set at the first start, so the export path stays empty.
    EXPECT_EQ(frame->GetExportPath(), "");
    EXPECT_TRUE(none.Seen().empty());
}

TEST_F(DesignerTest, TwoTargetsAskAndTheChosenOneIsKept)
{
    stage.AddTarget("alpha", "[Settings]\nLabel=Board A\n[Action]\nGo=go\n");
    stage.AddTarget("beta", "[Settings]\nLabel=Board B\n[Action]\nRun=run\n");
    // "notes" is installed and then given an upper-case extension, so it must be left out of the
    // list.
    stage.AddTarget("notes", "");
    wxRenameFile(stage.target + "/notes.zpd", stage.target + "/notes.ZPD");
    wxArrayString listed;
    ModalAnswers answers;
    // The handler finds the list box among the dialog's children and records its labels. It checks
    // that the first entry is preselected, then picks "Board B" by its label, so the list order
    // does not matter.
    answers.Then([&](wxDialog* d) {
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(d);
        EXPECT_NE(choice, nullptr);
        wxListBox* list = nullptr;
        for (wxWindow* child : d->GetChildren())
            if (!list)
                list = dynamic_cast<wxListBox*>(child);
        EXPECT_NE(list, nullptr);
        // If the dialog is not the expected kind, cancelling lets the start finish, and the failed
        // checks above are reported.
        if (!choice || !list)
            return (int)wxID_CANCEL;
        listed = list->GetStrings();
        EXPECT_EQ(choice->GetSelection(), 0);
        choice->SetSelection(listed.Index("Board B"));
        return (int)wxID_OK;
    });

    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Target selection");
    // Only alpha and beta are listed. The empty notes target is the reason this count shows the
    // match is case-sensitive.
    ASSERT_EQ(listed.GetCount(), 2u); // the pattern is case-sensitive: notes.ZPD is no target
    EXPECT_NE(listed.Index("Board A"), wxNOT_FOUND);
    EXPECT_EQ(frame->GetTargetName(), "beta");
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), "beta");
    // The head's next is the first kind; beta's file defines only the action Run.
    ASSERT_NE(frame->GetToolList().next, nullptr);
    EXPECT_EQ(frame->GetToolList().next->key, "Run");
}

TEST_F(DesignerTest, CancelledChoiceStoresAnEmptyTargetAndAsksAgainNextTime)
{
    stage.AddTarget("alpha", "[Settings]\nLabel=Board A\n[Action]\nGo=go\n");
    stage.AddTarget("beta", "[Settings]\nLabel=Board B\n[Action]\nRun=run\n");
    const wxString said = "No target is selected.\nThe choice of target is offered again at the "
                          "next start.\n\nWithout a target the palettes are empty and no script "
                          "can be built.";
    {
        ModalAnswers answers;
        // The first answer cancels the choice, and the second closes the message that explains the
        // empty palettes.
        answers.Then(wxID_CANCEL).Then(wxID_OK);
        BXFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetTargetName(), "");
        EXPECT_EQ(frame->GetToolList().next, nullptr);
        EXPECT_EQ(frame->m_panelActions->GetSizer()->GetItemCount(), 0u);
        EXPECT_EQ(frame->GetTitle(), "Tessel [] - (new script)");
        // The cancel is stored as an empty TargetModel, not left out, so the next start has a
        // setting that names no target.
        EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), "");
        // The empty palettes are explained.
        ASSERT_EQ(answers.Seen().size(), 2u);
        EXPECT_EQ(answers.Seen()[1].title, "Tessel Designer");
        EXPECT_EQ(answers.Seen()[1].message, said);
        // The frame is closed inside the block so that the second start reads the settings this
        // one wrote.
        EXPECT_TRUE(Close(frame));
    }
    ModalAnswers again;
    again.Then(wxID_CANCEL).Then(wxID_OK);
    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(again.Seen().size(), 2u);
    // The empty stored target brings the choice back as the first dialog of the next start.
    EXPECT_EQ(again.Seen()[0].title, "Target selection");
}

TEST_F(DesignerTest, ATargetThatIsGoneIsNamedAndTheChoiceIsOfferedAgain)
{
    stage.AddTarget("alpha", "[Settings]\nLabel=Board A\n[Action]\nGo=go\n");
    stage.AddTarget("beta", "[Settings]\nLabel=Board B\n[Action]\nRun=run\n");
    // The settings name a target that has no file, together with a frame entry.
    stage.WriteSettings("[Settings]\nTargetModel=gone\nframe=40 40 900 600\n");
    // Enter on the message; in the choice, Down to the second board and Enter.
    wxArrayString listed;
    ModalAnswers answers;
    // The message is answered by a real Return key press instead of a returned end code.
    answers.Then(PressIn(WXK_RETURN));
    // Here the choice is shown for real and driven by keys: Down moves from the preselected first
    // entry to the second, and Return confirms.
    answers.Then(ShownForReal([&](wxDialog* d) {
        // The labels are captured before any key press, so that the second label can be mapped
        // back to its file afterwards.
        for (wxWindow* child : d->GetChildren())
            if (auto* list = dynamic_cast<wxListBox*>(child))
                listed = list->GetStrings();
        // Without focus the keys would go elsewhere. The dialog is ended with Cancel so the start
        // cannot hang.
        if (!GiveFocus(d)) {
            ADD_FAILURE() << "the choice never got the keyboard";
            EndDialog(d, wxID_CANCEL);
            return;
        }
        // The end watcher is created before the keys are pressed, so an end caused by Return is
        // not missed.
        DialogEnd end(d);
        PressKey(WXK_DOWN);
        PressKey(WXK_RETURN);
        if (!end.Wait()) {
            ADD_FAILURE() << "the choice stayed open; keyboard focus: " << DescribeFocus();
            EndDialog(d, wxID_CANCEL);
        }
    }));

    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(answers.Seen().size(), 2u) << "a message, then the choice, and nothing after";
    EXPECT_EQ(answers.Seen()[0].title, "Tessel Designer");
    EXPECT_EQ(answers.Seen()[0].message,
              "The target \"gone\" is not installed.\nTargets are looked for in the folder\n" +
                  stage.target + "\nwhich holds no file \"gone.zpd\".");
    EXPECT_EQ(answers.Seen()[1].title, "Target selection");
    ASSERT_EQ(listed.GetCount(), 2u);
    // The list order is not assumed: the second label decides which file name Down and Return
    // picked.
    const wxString chosen = listed[1] == "Board A" ? "alpha" : "beta";
    EXPECT_EQ(frame->GetTargetName(), chosen);
    EXPECT_EQ(frame->GetTitle(), "Tessel [" + chosen + "] - (new script)");
    ASSERT_NE(frame->GetToolList().next, nullptr);
    EXPECT_EQ(frame->GetToolList().next->key, chosen == "alpha" ? "Go" : "Run");
    // Once a target is chosen, the earlier problem report is cleared.
    EXPECT_EQ(frame->GetTargetProblem(), "");
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), chosen);
}

TEST_F(DesignerTest, WithoutATargetTheStartSaysWhyAndBuildAndExportRefuses)
{
    const wxString mark = stage.root + "/compiler-ran";
    InstallScript(stage, "zelkcc", "touch '" + std::string(mark.fn_str()) + "'\n");
    const wxString consequence =
        "\n\nWithout a target the palettes are empty and no script can be built.";
    struct Case {
        const char* what;
        bool folder;          // the target folder exists (and is empty)
        const char* settings; // "" for a first start
        const char* name;
        wxString said;
    };
    // The end of the message depends on the folder. A missing folder gives "which does not exist",
    // and an empty one gives "holds no target definition file". Whether a name was stored decides
    // between "The target ... is not installed" and "No target is installed".
    const Case cases[] = {
        {"no target folder, the settings name a target", false, "[Settings]\nTargetModel=gone\n",
         "gone",
         "The target \"gone\" is not installed.\nTargets are looked for in the folder\n" +
             stage.target + "\nwhich does not exist."},
        {"an empty target folder, the settings name a target", true,
         "[Settings]\nTargetModel=gone\n", "gone",
         "The target \"gone\" is not installed.\nTargets are looked for in the folder\n" +
             stage.target + "\nwhich holds no target definition file (*.zpd)."},
        {"no target folder, the first start", false, "", "",
         "No target is installed.\nTargets are looked for in the folder\n" + stage.target +
             "\nwhich does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target folder is removed for every case, so none of them sees a target left by an
        // earlier one.
        wxFileName::Rmdir(stage.target, wxPATH_RMDIR_RECURSIVE);
        if (c.folder) {
            ASSERT_TRUE(wxMkdir(stage.target));
        }
        // Removing the settings makes a case with empty settings text a true first start.
        if (wxFileExists(stage.settings))
            wxRemoveFile(stage.settings);
        if (*c.settings)
            stage.WriteSettings(c.settings);

        ModalAnswers answers;
        ChooserAnswers chooser;
        // Two Return answers are queued: one for the start message and one for the refusal of F7.
        answers.Then(PressIn(WXK_RETURN)).Then(PressIn(WXK_RETURN));
        BXFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        // The message may come after Start returns, so Await polls for exactly one dialog. On
        // timeout the second callback lists every dialog seen.
        ASSERT_TRUE(Await(
            "the message at the start", [&] { return answers.Seen().size() == 1; },
            [&] {
                std::string seen;
                for (const ModalRecord& r : answers.Seen())
                    seen += "[" + r.title.ToStdString() + ": " + r.message.ToStdString() + "]";
                return seen;
            }));
        EXPECT_EQ(answers.Seen()[0].title, "Tessel Designer");
        EXPECT_EQ(answers.Seen()[0].message, c.said + consequence);
        EXPECT_EQ(frame->GetTitle(), "Tessel [" + wxString(c.name) + "] - (new script)");
        EXPECT_EQ(frame->GetToolList().next, nullptr);

        // F7: the same message, and neither a save dialog nor the compiler.
        ASSERT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
        ASSERT_TRUE(PressKey(WXK_F7));
        ASSERT_TRUE(Await("the refusal of F7", [&] { return answers.Seen().size() == 2; }));
        EXPECT_EQ(answers.Seen()[1].title, "Tessel Designer");
        EXPECT_EQ(answers.Seen()[1].message, c.said + consequence);
        // Zero chooser requests means F7 opened no save dialog before refusing.
        EXPECT_EQ(chooser.Asked(), 0);
        EXPECT_FALSE(wxFileExists(mark));

        // A target named in the settings stays there, to be used once it is installed again.
        ASSERT_TRUE(Close(frame));
        // The first two cases keep "gone", and the first-start case keeps the empty name.
        EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), c.name);
    }
}

TEST_F(DesignerTest, PerUserFolderThatCannotBeMadeLeavesDefaults)
{
    stage.AddTarget("small", kSmallTarget);
    // A regular file where the parent folder should be: the folder cannot be created.
    const wxString blocker = stage.root + "/blocker";
    // A regular file sits where the user folder's parent should be, so making the folder under it
    // must fail.
    wxFFile(blocker, "w").Write("x");
    stage.user = blocker + "/.tessel-designer";
    stage.settings = stage.user + "/Tessel.ini";

    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(wxDirExists(stage.user));
    // The start goes on without a settings folder: the only target is still taken, and the default
    // size is used.
    EXPECT_EQ(frame->GetTargetName(), "small");
    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
    EXPECT_TRUE(Close(frame));
}

TEST(HelpContext, SetAndClearBits)
{
    wxAppConsole* running = wxApp::GetInstance();
    BXApp* app = new BXApp;
    wxApp::SetInstance(running);
    // Clearing first makes the checks independent of the initial value.
    app->ClearHelpContext();
    // SetHelpContext(n) sets bit n: 31 gives 2147483648, and adding 5 keeps bit 31 and gives
    // 2147483680.
    app->SetHelpContext(31);
    EXPECT_EQ(app->HelpContext, wxUint64(1) << 31);
    app->SetHelpContext(5);
    EXPECT_EQ(app->HelpContext, (wxUint64(1) << 31) | (wxUint64(1) << 5));
    app->ClearHelpContext();
    EXPECT_EQ(app->HelpContext, 0u);
}

// Start-up: the folder rules, the per-user folder, the target choice at the first start.
#include "DesignerFixture.h"

#include <wx/choicdlg.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/listbox.h>
#include <wx/stdpaths.h>

#include <sys/stat.h>

using namespace guitest;

TEST(FolderRules, ProgramAndTargetFolderFollowTheExecutable)
{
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
    wxAppConsole* running = wxApp::GetInstance();
    BXApp* app = new BXApp;
    wxApp::SetInstance(running);
    const wxString user = wxFileName::CreateTempFileName("user");
    wxRemoveFile(user);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(BXApp::ProgramFolderOf(c.exeFolder), c.program);
        app->InitFolders({c.exe, user});
        EXPECT_EQ(app->ExeFolder, c.exeFolder);
        EXPECT_EQ(app->ProgramFolder, c.program);
        EXPECT_EQ(app->DocFolder, wxString(c.program) + "/doc");
        EXPECT_EQ(app->TargetFolder, wxString(c.program) + "/target");
        EXPECT_EQ(app->UserFolder, user);
        EXPECT_EQ(app->SettingsFile, user + "/Tessel.ini");
    }
    EXPECT_TRUE(wxDirExists(user));
    wxRmdir(user);

    // The system's paths: the test program's own folder and the per-user folder named after it.
    app->InitFolders(BXApp::SystemPaths());
    EXPECT_EQ(app->ExeFolder, wxPathOnly(wxStandardPaths::Get().GetExecutablePath()));
    EXPECT_TRUE(app->UserFolder.EndsWith("/.designer_tests")) << app->UserFolder;
}

TEST_F(DesignerTest, FirstStartWithOneTargetTakesItWithoutAsking)
{
    stage.AddTarget("small", kSmallTarget);
    ASSERT_FALSE(wxDirExists(stage.user));
    app->HelpContext = 0xff;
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
    EXPECT_EQ(frame->TargetName, "small");
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), "small");
    EXPECT_EQ(frame->GetTitle(), "Tessel [small] - (new script)");
    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
    EXPECT_EQ(frame->MediaPath, stage.root + "/media");
    EXPECT_EQ(frame->SavePath, stage.root + "/examples");
    EXPECT_EQ(frame->ExportPath, "");
    EXPECT_TRUE(none.Seen().empty());
}

TEST_F(DesignerTest, TwoTargetsAskAndTheChosenOneIsKept)
{
    stage.AddTarget("alpha", "[Settings]\nLabel=Board A\n[Action]\nGo=go\n");
    stage.AddTarget("beta", "[Settings]\nLabel=Board B\n[Action]\nRun=run\n");
    stage.AddTarget("notes", "");
    wxRenameFile(stage.target + "/notes.zpd", stage.target + "/notes.ZPD");
    wxArrayString listed;
    ModalAnswers answers;
    answers.Then([&](wxDialog* d) {
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(d);
        EXPECT_NE(choice, nullptr);
        wxListBox* list = nullptr;
        for (wxWindow* child : d->GetChildren())
            if (!list)
                list = dynamic_cast<wxListBox*>(child);
        EXPECT_NE(list, nullptr);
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
    ASSERT_EQ(listed.GetCount(), 2u); // the pattern is case-sensitive: notes.ZPD is no target
    EXPECT_NE(listed.Index("Board A"), wxNOT_FOUND);
    EXPECT_EQ(frame->TargetName, "beta");
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), "beta");
    ASSERT_NE(frame->ToolList.next, nullptr);
    EXPECT_EQ(frame->ToolList.next->key, "Run");
}

TEST_F(DesignerTest, CancelledChoiceStoresAnEmptyTargetAndAsksAgainNextTime)
{
    stage.AddTarget("alpha", "[Settings]\nLabel=Board A\n[Action]\nGo=go\n");
    stage.AddTarget("beta", "[Settings]\nLabel=Board B\n[Action]\nRun=run\n");
    {
        ModalAnswers answers;
        answers.Then(wxID_CANCEL);
        BXFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->TargetName, "");
        EXPECT_EQ(frame->ToolList.next, nullptr);
        EXPECT_EQ(frame->m_panelActions->GetSizer()->GetItemCount(), 0u);
        EXPECT_EQ(frame->GetTitle(), "Tessel [] - (new script)");
        EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), "");
        EXPECT_TRUE(Close(frame));
    }
    ModalAnswers again;
    again.Then(wxID_CANCEL);
    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(again.Seen().size(), 1u);
}

TEST_F(DesignerTest, NoTargetFolderGivesEmptyPalettesWithoutAsking)
{
    wxFileName::Rmdir(stage.target, wxPATH_RMDIR_RECURSIVE);
    ModalAnswers none;
    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->TargetName, "");
    EXPECT_EQ(frame->ToolList.next, nullptr);
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), "");
}

TEST_F(DesignerTest, PerUserFolderThatCannotBeMadeLeavesDefaults)
{
    stage.AddTarget("small", kSmallTarget);
    // A regular file where the parent folder should be: the folder cannot be created.
    const wxString blocker = stage.root + "/blocker";
    wxFFile(blocker, "w").Write("x");
    stage.user = blocker + "/.tessel-designer";
    stage.settings = stage.user + "/Tessel.ini";

    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(wxDirExists(stage.user));
    EXPECT_EQ(frame->TargetName, "small");
    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
    EXPECT_TRUE(Close(frame));
}

TEST(HelpContext, SetAndClearBits)
{
    wxAppConsole* running = wxApp::GetInstance();
    BXApp* app = new BXApp;
    wxApp::SetInstance(running);
    app->ClearHelpContext();
    app->SetHelpContext(31);
    EXPECT_EQ(app->HelpContext, wxUint64(1) << 31);
    app->SetHelpContext(5);
    EXPECT_EQ(app->HelpContext, (wxUint64(1) << 31) | (wxUint64(1) << 5));
    app->ClearHelpContext();
    EXPECT_EQ(app->HelpContext, 0u);
}

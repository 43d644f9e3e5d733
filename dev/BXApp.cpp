#include "BXApp.h"

#include "BXFrame.h"
#include "tlapi.h"

#include <wx/filename.h>
#include <wx/generic/logg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include <sys/stat.h>

BXApp* theApp = nullptr;

namespace
{

// What is logged as an error or warning outside the designer's own messages (a script that is too
// large to reopen at start-up, a failure inside the toolkit) reaches the user in a message box with
// the designer's caption; the toolkit would caption it with the executable's name.
class DesignerLog : public wxLogGui
{
private:
    void DoShowSingleLogMessage(const wxString& message, const wxString& WXUNUSED(title),
                                int style) override
    {
        wxMessageBox(message, "Tessel Designer", wxOK | style);
    }
    void DoShowMultipleLogMessages(const wxArrayString& messages,
                                   const wxArrayInt& WXUNUSED(severities),
                                   const wxArrayLong& WXUNUSED(times),
                                   const wxString& WXUNUSED(title), int style) override
    {
        wxMessageBox(wxJoin(messages, '\n', '\0'), "Tessel Designer", wxOK | style);
    }
};

} // namespace

BXApp::BXApp() = default;

BXApp::~BXApp() = default;

BXApp::Paths BXApp::SystemPaths()
{
    return {wxStandardPaths::Get().GetExecutablePath(), wxStandardPaths::Get().GetUserDataDir()};
}

wxString BXApp::ProgramFolderOf(const wxString& exeFolder)
{
    if (exeFolder.length() >= 4 && exeFolder.Right(4).CmpNoCase("/bin") == 0)
        return exeFolder.Left(exeFolder.length() - 4);
    return exeFolder;
}

void BXApp::InitFolders(const Paths& paths)
{
    ExeFolder = wxPathOnly(paths.executable);
    ProgramFolder = ProgramFolderOf(ExeFolder);
    DocFolder = ProgramFolder + "/doc";
    TargetFolder = ProgramFolder + "/target";
    UserFolder = paths.userData;
    // One level only, and a failure is not reported: the designer then runs on default settings.
    if (!wxDirExists(UserFolder))
        mkdir(UserFolder.fn_str(), 0777);
    SettingsFile = UserFolder + "/Tessel.ini";
}

bool BXApp::OnInit()
{
    return Start(SystemPaths());
}

bool BXApp::Start(const Paths& paths)
{
    theApp = this;
    InitFolders(paths);
    if (!dynamic_cast<DesignerLog*>(wxLog::GetActiveTarget()))
        delete wxLog::SetActiveTarget(new DesignerLog);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    auto* frame = new BXFrame(nullptr);
    frame->Show(true);
    frame->TellTargetProblem();
    return true;
}

void BXApp::SetHelpContext(int flag)
{
    wxCHECK_RET(flag >= 0 && flag < 32, "help context out of range");
    HelpContext |= wxUint64(1) << flag;
    if (tl_IsOpen())
        tl_SetContextMask((unsigned long)HelpContext);
}

bool BXApp::ShowHelp(wxWindow* parent, unsigned long topic)
{
    if (!tl_Open(parent, -1, "Tessel Help", wxDefaultPosition, wxSize(500, 600),
                 wxDEFAULT_FRAME_STYLE, Tessel_help))
        return false;
    tl_SetContextMask((unsigned long)HelpContext);
    if (topic != (unsigned long)-1)
        tl_SetTopic(topic);
    return true;
}

void BXApp::ClearHelpContext()
{
    HelpContext = 0;
}

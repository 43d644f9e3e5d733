// The designer's application object: its folders, the settings file and the help context.
#pragma once

#include <wx/app.h>
#include <wx/string.h>

class BXApp : public wxApp
{
public:
    BXApp();
    ~BXApp() override;

    bool OnInit() override;

    void SetHelpContext(int flag);
    void ClearHelpContext();
    // Opens the help window beside parent (or shows the open one); topic -1 keeps its page.
    bool ShowHelp(wxWindow* parent, unsigned long topic);

    // Derives the folders and creates the per-user folder when missing. OnInit calls it first.
    void InitFolders();

    // The installation root of an executable folder: the folder less a trailing "/bin" (any case).
    static wxString ProgramFolderOf(const wxString& exeFolder);

    // For tests only: take the executable path and the per-user folder from here instead of the
    // system (empty texts restore the real ones). The shipped program never calls it.
    static void SetPathSeam(const wxString& executablePath, const wxString& userDataDir);

    wxString ProgramFolder; // installation root
    wxString ExeFolder;     // folder of the running executable; external tools start from here
    wxString DocFolder;
    wxString TargetFolder;    // target definition files
    wxString UserFolder;      // per-user data folder
    wxString SettingsFile;    // UserFolder + "/Tessel.ini"
    wxUint64 HelpContext = 0; // bit n: help context n is active
};

extern BXApp* theApp;

// The designer's help document, compiled from dev/help/Tessel_help.tls at build time.
extern const unsigned char Tessel_help[];
extern const unsigned int Tessel_help_size;

wxDECLARE_APP(BXApp);

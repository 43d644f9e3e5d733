// The designer's application object: its folders, the settings file and the help context.
#pragma once

#include <wx/app.h>
#include <wx/string.h>

class BXApp : public wxApp
{
public:
    BXApp();
    ~BXApp() override;

    // Where the designer runs from and keeps its per-user data.
    struct Paths {
        wxString executable; // path of the running executable
        wxString userData;   // per-user data folder
    };
    // The system's paths for the running process.
    static Paths SystemPaths();

    // Start with the system's paths.
    bool OnInit() override;
    // Derives the folders from paths and opens the main window.
    bool Start(const Paths& paths);

    void SetHelpContext(int flag);
    void ClearHelpContext();
    // Opens the help window beside parent (or shows the open one); topic -1 keeps its page.
    bool ShowHelp(wxWindow* parent, unsigned long topic);

    // Derives the folders from paths and creates the per-user folder when missing. Start calls it
    // first.
    void InitFolders(const Paths& paths);

    // The installation root of an executable folder: the folder less a trailing "/bin" (any case).
    static wxString ProgramFolderOf(const wxString& exeFolder);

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

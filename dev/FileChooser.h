// File and folder choosers of the designer. They show the toolkit's dialogs; tests replace them
// through SetFileChooser, because native choosers cannot be answered in a headless run.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

class wxWindow;

struct FileChooserRequest {
    bool folder = false;      // a folder chooser, else a file chooser
    wxWindow* parent = nullptr;
    wxString message;
    wxString defaultDir;
    wxString defaultFile;
    wxString wildcard;
    long style = 0;           // wxFD_... or wxDD_... flags
};

// Returns the chosen paths; an empty list means the user cancelled.
using FileChooserFunc = std::function<wxArrayString(const FileChooserRequest&)>;

// Installs a replacement; an empty function restores the toolkit's dialogs.
void SetFileChooser(FileChooserFunc chooser);

// The chosen file ("" when cancelled); with wxFD_MULTIPLE use ChooseFiles.
wxString ChooseFile(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                    const wxString& defaultFile, const wxString& wildcard, long style);
wxArrayString ChooseFiles(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                          const wxString& wildcard, long style);
wxString ChooseFolder(wxWindow* parent, const wxString& message, const wxString& defaultPath,
                      long style);

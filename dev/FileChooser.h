// File and folder choosers of the designer. Every request goes to AnswerChooserRequest, which each
// program defines once (see tessel_file_chooser in dev/CMakeLists.txt): the designer shows the
// toolkit's dialogs (chooser/Shown.cpp); test programs can answer in their place
// (chooser/Replaceable.cpp), because native choosers cannot be answered in a headless run.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

struct FileChooserRequest {
    bool folder = false; // a folder chooser, else a file chooser
    wxWindow* parent = nullptr;
    wxString message;
    wxString defaultDir;
    wxString defaultFile;
    wxString wildcard;
    long style = 0; // wxFD_... or wxDD_... flags
};

// The chosen paths for a request; an empty list means the user cancelled. Defined by the program.
wxArrayString AnswerChooserRequest(const FileChooserRequest& request);

// Shows the toolkit's file or folder dialog for a request; the chosen paths, empty when cancelled.
wxArrayString ShowChooserDialog(const FileChooserRequest& request);

// The chosen file ("" when cancelled); with wxFD_MULTIPLE use ChooseFiles.
wxString ChooseFile(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                    const wxString& defaultFile, const wxString& wildcard, long style);
wxArrayString ChooseFiles(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                          const wxString& wildcard, long style);
wxString ChooseFolder(wxWindow* parent, const wxString& message, const wxString& defaultPath,
                      long style);

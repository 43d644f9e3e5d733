/*
 * Turns the designer's three chooser calls into one FileChooserRequest each and hands it to
 * AnswerChooserRequest, so that whichever answer the program links in sees every request.
 * ShowChooserDialog is the answer that shows the toolkit's dialogs. The single-result wrappers
 * take the first chosen path, or an empty string when the list is empty because the user
 * cancelled.
 */
#include "FileChooser.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

wxArrayString ShowChooserDialog(const FileChooserRequest& r)
{
    wxArrayString paths;
    if (r.folder) {
        wxDirDialog dlg(r.parent, r.message, r.defaultDir, r.style);
        if (dlg.ShowModal() == wxID_OK)
            paths.Add(dlg.GetPath());
        return paths;
    }
    wxFileDialog dlg(r.parent, r.message, r.defaultDir, r.defaultFile, r.wildcard, r.style);
    if (dlg.ShowModal() != wxID_OK)
        return paths;
    // With wxFD_MULTIPLE the dialog's paths are read with GetPaths, which adds every chosen path
    // to the list.
    if (r.style & wxFD_MULTIPLE)
        dlg.GetPaths(paths);
    else
        paths.Add(dlg.GetPath());
    return paths;
}

wxString ChooseFile(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                    const wxString& defaultFile, const wxString& wildcard, long style)
{
    FileChooserRequest r;
    r.parent = parent;
    r.message = message;
    r.defaultDir = defaultDir;
    r.defaultFile = defaultFile;
    r.wildcard = wildcard;
    // wxFD_MULTIPLE is cleared so that the answer returns at most one path here; ChooseFiles sets
    // it instead.
    r.style = style & ~wxFD_MULTIPLE;
    const wxArrayString paths = AnswerChooserRequest(r);
    return paths.IsEmpty() ? wxString() : paths[0];
}

wxArrayString ChooseFiles(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                          const wxString& wildcard, long style)
{
    FileChooserRequest r;
    r.parent = parent;
    r.message = message;
    r.defaultDir = defaultDir;
    r.wildcard = wildcard;
    r.style = style | wxFD_MULTIPLE;
    return AnswerChooserRequest(r);
}

wxString ChooseFolder(wxWindow* parent, const wxString& message, const wxString& defaultPath,
                      long style)
{
    FileChooserRequest r;
    r.folder = true;
    r.parent = parent;
    r.message = message;
    r.defaultDir = defaultPath;
    r.style = style;
    const wxArrayString paths = AnswerChooserRequest(r);
    return paths.IsEmpty() ? wxString() : paths[0];
}

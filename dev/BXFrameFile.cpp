// File commands: the question about unsaved changes and the script file dialog.
#include "BXFrame.h"

#include "FileChooser.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace
{

// A chosen save path without an extension gets ".zlk"; "name." counts as having one.
wxString WithScriptExtension(const wxString& path)
{
    if (path.AfterLast('/').Find('.') == wxNOT_FOUND)
        return path + ".zlk";
    return path;
}

} // namespace

int BXFrame::CheckSave(bool always)
{
    SetBlockFocus(nullptr, true);
    if (!always) {
        if (undo_index == SavedIndex && !Modified)
            return wxNO;
        const int answer = wxMessageBox("Do you wish to save changes?", "Unsaved changes",
                                        wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE, this);
        if (answer != wxYES)
            return answer;
    }
    if (!ActiveScript.empty())
        return wxYES;

    const wxString path = ChooseFile(this, "Save Script", SavePath, wxEmptyString,
                                     "Zelk files (*.zlk)|*.zlk", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
        return wxCANCEL;
    ActiveScript = WithScriptExtension(path);
    SavePath = wxPathOnly(ActiveScript);
    AdjustTitle();
    return wxYES;
}

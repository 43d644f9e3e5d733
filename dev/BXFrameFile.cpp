// File commands: New, Open, Save, Save as, the question about unsaved changes and the script file
// dialog.
#include "BXFrame.h"

#include "CollectedLog.h"
#include "FileChooser.h"
#include "ProjectText.h"
#include "ScriptFile.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace
{

const char* const kDefaultNotes = "Created with Tessel Designer [7116M]";
const char* const kScriptFilter = "Zelk files (*.zlk)|*.zlk";

// A chosen save path without an extension gets ".zlk"; "name." counts as having one.
wxString WithScriptExtension(const wxString& path)
{
    if (path.AfterLast('/').Find('.') == wxNOT_FOUND)
        return path + ".zlk";
    return path;
}

int CountBlocks(const Block* head)
{
    int n = 0;
    for (const Block* b = head ? head->m_next : nullptr; b; b = b->m_next)
        n += 1 + CountBlocks(b->m_childroot);
    return n;
}

} // namespace

wxString BXFrame::AskScriptSavePath()
{
    const wxString chosen = ChooseFile(this, "Save Script", SavePath, wxEmptyString, kScriptFilter,
                                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chosen.empty())
        return chosen;
    const wxString path = WithScriptExtension(chosen);
    // The dialog asked about the name as typed; a name that got its extension only now may still
    // name an existing file.
    if (path != chosen && wxFileExists(path)) {
        const int answer = wxMessageBox(
            wxString::Format("The file \"%s\" already exists.\nDo you want to replace it?",
                             path.AfterLast('/')),
            "Tessel Designer", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE, this);
        if (answer != wxYES)
            return wxString();
    }
    return path;
}

void BXFrame::SetActiveScript(const wxString& path)
{
    if (!Chosen.pending)
        Chosen = {true, ActiveScript, SavePath};
    ActiveScript = path;
    SavePath = wxPathOnly(path);
    AdjustTitle();
}

bool BXFrame::WriteScript()
{
    const wxString path = ActiveScript;
    const wxString text = SerializeAll(true);
    wxString reason;
    {
        CollectedLog reasons;
        if (SaveScript(path, TargetName, &BlockRoot, &ToolList, SystemFuncs, text,
                       m_txtNotes->GetValue())) {
            Chosen.pending = false;
            // Whoever wrote it (Save, the question before closing, Build & Export), the file now
            // holds the worksheet: an Undo after this is a change again.
            History.MarkSaved();
            return true;
        }
        reason = reasons.Take();
    }
    // A path chosen for this write becomes the script's only once the script is there: the
    // script keeps its file, title and folder from before, and the next save asks again.
    if (Chosen.pending) {
        ActiveScript = Chosen.script;
        SavePath = Chosen.savePath;
        Chosen.pending = false;
        AdjustTitle();
    }
    if (reason.empty())
        reason = "The file could not be written.";
    wxMessageBox(wxString::Format("The script could not be saved to\n%s\n\n%s", path, reason),
                 "Tessel Designer", wxOK | wxICON_ERROR | wxCENTRE, this);
    return false;
}

int BXFrame::CheckSave(bool always)
{
    SetBlockFocus(nullptr, true);
    if (!always) {
        if (!History.IsChanged())
            return wxNO;
        const int answer = wxMessageBox("Do you wish to save changes?", "Unsaved changes",
                                        wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE, this);
        if (answer != wxYES)
            return answer;
    }
    if (!ActiveScript.empty())
        return wxYES;

    const wxString path = AskScriptSavePath();
    if (path.empty())
        return wxCANCEL;
    SetActiveScript(path);
    return wxYES;
}

void BXFrame::OnNew(wxCommandEvent& WXUNUSED(event))
{
    const int answer = CheckSave(false);
    if (answer == wxCANCEL)
        return;
    // A script that could not be saved stays, so that nothing is lost.
    if (answer == wxYES && !WriteScript())
        return;

    ResetDragDrop();
    ClearWorksheet();
    m_txtNotes->SetValue(kDefaultNotes);
    // The project's audio files and playlist option stay with the new script.
    History.Start(WorksheetSnapshot());

    ActiveScript.clear();
    AdjustTitle();
    SetStatus("New script started");
    RefreshParameters();
    // The empty worksheet shows from its origin and is as large as its window, as at the start:
    // the view and the size of the worksheet before mean nothing for it.
    m_panelWorksheet->Scroll(0, 0);
    CalcWorksheetOutline();
    m_panelWorksheet->Refresh(true);
}

void BXFrame::OnOpen(wxCommandEvent& WXUNUSED(event))
{
    const int answer = CheckSave(false);
    if (answer == wxCANCEL)
        return;
    if (answer == wxYES && !WriteScript())
        return;

    const wxString path = ChooseFile(this, "Load Script", SavePath, wxEmptyString, kScriptFilter,
                                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (path.empty())
        return;
    OpenScript(path);
}

void BXFrame::OpenScript(const wxString& path)
{
    ActiveScript = path;
    SavePath = wxPathOnly(path);
    ResetDragDrop();
    ClearWorksheet();
    // The view of the previous script means nothing for this one.
    m_panelWorksheet->Scroll(0, 0);

    wxString notes;
    wxString text;
    wxString reason;
    {
        CollectedLog reasons;
        text = LoadScript(path, &notes);
        reason = reasons.Take();
    }
    if (!text.empty()) {
        m_txtNotes->SetValue(notes.empty() ? wxString(kDefaultNotes) : notes);
        OpenProject(text);
    } else {
        History.Start(WorksheetSnapshot());
    }

    if (text.empty()) {
        // Not ours (or unreadable): the worksheet is a new script, so that a later Save can
        // never write an empty worksheet over that file.
        ActiveScript.clear();
        AdjustTitle();
        // A file that could not be read at all says why, below the usual text.
        wxString message = "This script could not be opened.\nThe file may not have been created "
                           "with Tessel Designer";
        if (!reason.empty())
            message += "\n\n" + reason;
        wxMessageBox(message, "Error opening file", wxOK | wxICON_ERROR | wxCENTRE, this);
    } else {
        const int dropped = CountProjectRecords(text) - CountBlocks(&BlockRoot);
        if (dropped > 0) {
            // Saving this worksheet over its file would lose those blocks for good.
            ActiveScript.clear();
            AdjustTitle();
            wxMessageBox(wxString::Format("%d block(s) of this script are not known to the "
                                          "palettes of this target and were left out.\nThe "
                                          "script is opened as a new script, so that its file "
                                          "keeps all of its blocks.",
                                          dropped),
                         "Error opening file", wxOK | wxICON_WARNING | wxCENTRE, this);
        } else {
            AdjustTitle();
            SetStatus("Opened script");
        }
    }
    m_panelWorksheet->Refresh(true);
    RefreshParameters();
}

void BXFrame::OpenProject(const wxString& text)
{
    UnSerializeAll(text, true);
    // The history starts with the project as read (without the target line of the file), so
    // that the first snapshot of an unchanged worksheet equals it; the notes set before are no
    // change either.
    History.Start(WorksheetSnapshot());
}

void BXFrame::OnSave(wxCommandEvent& WXUNUSED(event))
{
    if (ActiveScript.empty() || !wxFileExists(ActiveScript)) {
        const wxString path = AskScriptSavePath();
        if (path.empty())
            return;
        SetActiveScript(path);
    }
    SetBlockFocus(nullptr, true);
    if (!WriteScript())
        return;
    SetStatus("Saved script");
}

void BXFrame::OnSaveAs(wxCommandEvent& WXUNUSED(event))
{
    const wxString path = AskScriptSavePath();
    if (path.empty())
        return;
    SetActiveScript(path);
    // The focused block keeps the focus here: no snapshot is taken.
    if (!WriteScript())
        return;
    SetStatus("Saved script");
}

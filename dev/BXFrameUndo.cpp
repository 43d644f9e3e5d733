// Focus, undo and redo: the focused block, the list of worksheet snapshots, and the worksheet
// rebuilt from a project text (read and written by the core's ProjectText).
#include "BXFrame.h"
#include "BlockPictures.h"
#include "ProjectText.h"
#include "Serialize.h"

#include <string>

std::string BXFrame::WorksheetSnapshot() const
{
    // Encoded straight from the written text: a worksheet of thousands of blocks is never copied
    // into a second wide string on its way to the list.
    std::wstring worksheet;
    WriteProjectSnapshot(worksheet, &BlockRoot, SystemFuncs, PlaylistOption, PlaylistFiles);
    return UndoSnapshots::Encode(worksheet.data(), worksheet.size());
}

bool BXFrame::RecordChange()
{
    return History.Record(WorksheetSnapshot());
}

bool BXFrame::SetBlockFocus(Block* block, bool snapshot)
{
    // Typed grid text belongs to the block that had the focus, and to its snapshot.
    CommitGridEdit();
    if (block == FocusBlock) {
        // The focus stays; the gesture still records the worksheet as it stands, which changes
        // the history only when the worksheet changed unseen.
        if (snapshot)
            RecordChange();
        return false;
    }

    // A block dropped from the palette shows its warnings from the first time it is left.
    if (FocusBlock && !FocusBlock->m_showerror) {
        FocusBlock->m_showerror = true;
        FocusBlock->m_error.clear();
    }
    // Leaving the block remembers its shared values; its rows were stored as they changed.
    SaveParameters(true, true);
    if (snapshot)
        RecordChange();
    FocusBlock = block;
    RefreshParameters();
    UpdateFocusMark();
    CheckAllBlocks();
    // The outline goes with the focus, whoever moved it (a click, Save, Build & Export ...).
    if (m_panelWorksheet)
        m_panelWorksheet->Refresh(true);
    return true;
}

void BXFrame::ClearWorksheet()
{
    // The focus leaves first, the only way it changes; no block is left for it to point to.
    SetBlockFocus(nullptr, false);
    BlockRoot.DeleteTree();
}

bool BXFrame::UndoStep()
{
    // A change not yet recorded (a grid edit still open, committed as the focus leaves) is a step
    // of its own, recorded before stepping back over it.
    SetBlockFocus(nullptr, true);
    const std::string* text = History.Undo();
    if (!text)
        return false;
    RestoreSnapshot(*text);
    return true;
}

void BXFrame::RevertToCurrent()
{
    SetBlockFocus(nullptr, false);
    RestoreSnapshot(History.Current());
}

void BXFrame::RestoreSnapshot(const std::string& snapshot)
{
    const wxString text = UndoSnapshots::Decode(snapshot);
    // The project's properties go back with the blocks; a snapshot names the option only when
    // it is off or there are audio files.
    PlaylistOption = true;
    UnSerializeAll(text, true);
    if (m_panelWorksheet)
        m_panelWorksheet->Refresh(true);
}

void BXFrame::OnUndo(wxCommandEvent& WXUNUSED(event))
{
    SetStatus(UndoStep() ? "Recent action undone" : "");
}

void BXFrame::OnRedo(wxCommandEvent& WXUNUSED(event))
{
    // A change not yet recorded (a grid edit still open, committed as the focus leaves) takes the
    // place of what Redo could reach.
    SetBlockFocus(nullptr, true);
    const std::string* text = History.Redo();
    if (text)
        RestoreSnapshot(*text);
    SetStatus(text ? "Recently \"undone\" action re-done" : "");
}

wxString BXFrame::SerializeAll(bool playlist)
{
    const ProjectPlaylist list{&PlaylistOption, &PlaylistFiles};
    return WriteProjectText(&BlockRoot, SystemFuncs, playlist ? &list : nullptr);
}

void BXFrame::UnSerializeAll(const wxString& text, bool playlist)
{
    ClearWorksheet();
    if (playlist)
        PlaylistFiles.Clear();
    const ProjectPlaylist list{&PlaylistOption, &PlaylistFiles};
    ReadProjectText(text, &ToolList, &BlockRoot, &TargetName, playlist ? &list : nullptr);

    for (Block* top = BlockRoot.m_next; top; top = top->m_next) {
        FormatBlock(top, false);
        UpdateBitmapTree(top);
    }
    Art.PictureCache.Trim();
    UpdateWorksheetVirtualSize();
}

// Focus, undo and redo: the focused block, the list of worksheet snapshots, and the worksheet
// rebuilt from a project text (read and written by the core's ProjectText).
#include "BXFrame.h"
#include "BlockPictures.h"
#include "ProjectText.h"
#include "Serialize.h"
#include "WorksheetGeometry.h"

#include <wx/statusbr.h>

#include <algorithm>
#include <string>

namespace
{

void SetStatus(BXFrame& frame, const wxString& text)
{
    if (frame.m_statusBar)
        frame.m_statusBar->SetStatusText(text, 0);
}

} // namespace

bool BXFrame::SetBlockFocus(Block* block, bool snapshot)
{
    // Typed grid text belongs to the block that had the focus, and to its snapshot.
    CommitGridEdit();
    if (block == FocusBlock)
        return false;

    if (snapshot) {
        // Encoded straight from the written text: a worksheet of thousands of blocks is never
        // copied into a second wide string on its way to the list.
        std::wstring worksheet;
        SerializeListTo(worksheet, BlockRoot.m_next);
        std::string text = UndoSnapshots::Encode(worksheet.data(), worksheet.size());
        worksheet = std::wstring();
        History.Record(std::move(text));
    }

    // A block dropped from the palette shows its warnings from the first time it is left.
    if (FocusBlock && !FocusBlock->m_showerror) {
        FocusBlock->m_showerror = true;
        FocusBlock->m_error.clear();
    }
    SaveParameters(true, true);
    FocusBlock = block;
    RefreshParameters();
    UpdateFocusMark();
    if (CheckAllBlocks() > 0 && m_panelWorksheet)
        m_panelWorksheet->Refresh(true);
    return true;
}

void BXFrame::UndoStep()
{
    if (History.undo_index <= 0)
        return;
    SetBlockFocus(nullptr, false);
    History.undo_index = std::min(History.undo_index, (int)History.undolist.GetCount()) - 1;
    if (History.undo_index < 0) {
        History.undo_index = 0;
        return;
    }
    RestoreSnapshot(History.undo_index);
}

void BXFrame::RestoreSnapshot(int index)
{
    const wxString text = History.undolist[index];
    const wxString target = TargetName;
    BlockRoot.DeleteTree();
    UnSerializeAll(text, false);
    // Entry 0 of a script opened from a file carries its target line.
    if (TargetName != target)
        AdjustTitle();
    if (m_panelWorksheet)
        m_panelWorksheet->Refresh(true);
}

void BXFrame::OnUndo(wxCommandEvent& WXUNUSED(event))
{
    if (History.undo_index >= 1) {
        UndoStep();
        SetStatus(*this, "Recent action undone");
    } else {
        SetStatus(*this, wxString());
    }
}

void BXFrame::OnRedo(wxCommandEvent& WXUNUSED(event))
{
    if (History.undo_index >= 0 && History.undo_index < (int)History.undolist.GetCount()) {
        SetBlockFocus(nullptr, false);
        ++History.undo_index;
        RestoreSnapshot(History.undo_index - 1);
        SetStatus(*this, "Recently \"undone\" action re-done");
    } else {
        SetStatus(*this, wxString());
    }
}

wxString BXFrame::SerializeAll(bool playlist)
{
    const ProjectPlaylist list{&PlaylistOption, &PlaylistFiles};
    return WriteProjectText(&BlockRoot, playlist ? &list : nullptr);
}

void BXFrame::UnSerializeAll(const wxString& text, bool playlist)
{
    // Every block goes; a focus left on one of them would point nowhere.
    if (FocusBlock) {
        FocusBlock = nullptr;
        UpdateFocusMark();
    }
    BlockRoot.DeleteTree();
    if (playlist)
        PlaylistFiles.Clear();
    const ProjectPlaylist list{&PlaylistOption, &PlaylistFiles};
    ReadProjectText(text, &ToolList, &BlockRoot, &TargetName, playlist ? &list : nullptr);

    for (Block* top = BlockRoot.m_next; top; top = top->m_next) {
        FormatBlock(top, false);
        UpdateBitmapTree(top);
    }
    PictureCache.Trim();
    UpdateWorksheetVirtualSize(*this);
}

// Focus, undo and redo: the focused block, the list of worksheet snapshots, and the project text
// that snapshots and script files hold (block records, playlist lines, an optional target line).
#include "BXFrame.h"
#include "BlockPictures.h"
#include "NumberText.h"
#include "Serialize.h"
#include "WorksheetGeometry.h"

#include <wx/statusbr.h>

#include <algorithm>
#include <climits>
#include <string>

namespace
{

// The undo list holds at most this many snapshots besides the newest.
constexpr size_t MaxUndoEntries = 100;

// The number at text[pos] as strtol reads a prefix (white space skipped, optional sign): only
// whether it is -1 or -2 matters, so anything else, overflow included, gives 0.
long LeadingNumber(const wxString& text, size_t pos)
{
    const size_t len = text.length();
    while (pos < len) {
        const wxUniChar c = text[pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            break;
        ++pos;
    }
    bool negative = false;
    if (pos < len && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long v = 0;
    bool digits = false;
    for (; pos < len && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        digits = true;
        v = v * 10 + (text[pos] - '0');
        if (v > LONG_MAX / 10)
            return 0;
    }
    if (!digits)
        return 0;
    return negative ? -(long)v : (long)v;
}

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
        undo_index = std::clamp(undo_index, 0, (int)undolist.GetCount());
        if ((size_t)undo_index < undolist.GetCount()) {
            // A new step after Undo drops the steps that could have been redone.
            undolist.RemoveAt(undo_index, undolist.GetCount() - undo_index);
            Modified = true;
        }
        if (!(undo_index > 0 && text == undolist.Encoded(undo_index - 1))) {
            while (undolist.GetCount() > MaxUndoEntries) {
                undolist.RemoveAt(0);
                --SavedIndex;
            }
            undolist.AddEncoded(std::move(text));
            undo_index = (int)undolist.GetCount();
        }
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
    if (undo_index <= 0)
        return;
    SetBlockFocus(nullptr, false);
    undo_index = std::min(undo_index, (int)undolist.GetCount()) - 1;
    if (undo_index < 0) {
        undo_index = 0;
        return;
    }
    const wxString text = undolist[undo_index];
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
    if (undo_index >= 1) {
        UndoStep();
        SetStatus(*this, "Recent action undone");
    } else {
        SetStatus(*this, wxString());
    }
}

void BXFrame::OnRedo(wxCommandEvent& WXUNUSED(event))
{
    if (undo_index >= 0 && undo_index < (int)undolist.GetCount()) {
        SetBlockFocus(nullptr, false);
        const wxString text = undolist[undo_index];
        ++undo_index;
        const wxString target = TargetName;
        BlockRoot.DeleteTree();
        UnSerializeAll(text, false);
        if (TargetName != target)
            AdjustTitle();
        if (m_panelWorksheet)
            m_panelWorksheet->Refresh(true);
        SetStatus(*this, "Recently \"undone\" action re-done");
    } else {
        SetStatus(*this, wxString());
    }
}

wxString BXFrame::SerializeAll(bool playlist)
{
    std::wstring text;
    SerializeListTo(text, BlockRoot.m_next);
    if (playlist && !PlaylistFiles.IsEmpty()) {
        text += PlaylistOption ? L"-1\t1\n" : L"-1\t0\n";
        for (const wxString& path : PlaylistFiles) {
            text += L"-2\t";
            text.append(path.wc_str(), path.length());
            text += L'\n';
        }
    }
    return wxString(text);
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

    const size_t len = text.length();
    size_t pos = 0;
    if (len > 0 && text[0] == '[') {
        const size_t lf = text.find('\n');
        if (lf != wxString::npos && lf >= 2 && text[lf - 1] == ']') {
            TargetName = text.substr(1, lf - 2);
            pos = lf + 1;
        }
    }

    // Appending at the tail keeps reading a long worksheet linear.
    Block* tail = &BlockRoot;
    while (pos < len) {
        const long v = LeadingNumber(text, pos);
        if (v != -1 && v != -2) {
            int length = 0;
            Block* block = UnSerializeAt(text, pos, &length, &ToolList);
            pos += (size_t)std::max(length, 1);
            if (block) {
                tail->Insert(block, nullptr);
                tail = block;
            }
            continue;
        }
        const size_t lf = text.find('\n', pos);
        const size_t end = lf == wxString::npos ? len : lf;
        if (playlist) {
            const size_t tab = text.find('\t', pos);
            if (tab != wxString::npos && tab < end) {
                const wxString value = text.substr(tab + 1, end - tab - 1);
                if (v == -1)
                    PlaylistOption = ReadWholeNumber(value) != 0;
                else
                    PlaylistFiles.Add(value);
            }
        }
        pos = lf == wxString::npos ? len : lf + 1;
    }

    for (Block* top = BlockRoot.m_next; top; top = top->m_next) {
        // Positions of a damaged file may be anywhere; keep them where drawing can reach.
        top->m_pos.x = std::clamp(top->m_pos.x, -blockpic::MaxCoord, blockpic::MaxCoord);
        top->m_pos.y = std::clamp(top->m_pos.y, -blockpic::MaxCoord, blockpic::MaxCoord);
        FormatBlock(top, false);
        UpdateBitmapTree(top);
    }
    PictureCache.Trim();
    UpdateWorksheetVirtualSize(*this);
}

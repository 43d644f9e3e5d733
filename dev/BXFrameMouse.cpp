// Worksheet mouse handling: a left click focuses the block under the pointer (and opens the
// editor of the value box it hit), dragging a block moves it with its subtree or copies it with
// Ctrl held, resting on a warning triangle shows the warning, and the middle button pans.
#include "BXEditors.h"
#include "BXFrame.h"
#include "Serialize.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <utility>

namespace
{

// The small rectangle a click is tested with, around a worksheet position.
wxRect PointerRect(const wxPoint& pt)
{
    return wxRect(pt.x - 1, pt.y - 1, 3, 3);
}

// The minimum squared distance, in pixels, the pointer travels before a press becomes a drag.
constexpr int DragThresholdSquared = 200;

} // namespace

void BXFrame::OnPanelMouseEvent(wxMouseEvent& event)
{
    wxScrolledWindow* sheet = m_panelWorksheet;
    const wxPoint pt = sheet->CalcUnscrolledPosition(event.GetPosition());

    if (event.LeftDown()) {
        // The worksheet takes the keyboard like any control the user clicks.
        sheet->SetFocus();
        SetStatus(wxString());
        Block* hit = BlockUnder(PointerRect(pt));
        if (SetBlockFocus(hit, true))
            Refresh();
        Press.leftPressHeld = true;
        Press.ptMouseDown = pt;
        if (hit) {
            wxRect field;
            const int i = BlockParamIndex(hit, pt - BlockAbsPos(hit), &field);
            if (i >= 0) {
                // The editor takes the button's release; the press is over.
                Press.leftPressHeld = false;
                OpenParameterEditor(hit, i, field);
            }
        }
        return;
    }
    if (event.LeftUp()) {
        Press.leftPressHeld = false;
        return;
    }
    if (!event.Moving() && !event.Dragging())
        return;

    if (event.Dragging()) {
        if (Press.Panning()) {
            int ux = 0, uy = 0;
            sheet->GetScrollPixelsPerUnit(&ux, &uy);
            const wxPoint at = event.GetPosition();
            const int x =
                ux > 0 ? Press.ScrollDragView.x + (Press.ScrollDragStart.x - at.x) / ux : -1;
            const int y =
                uy > 0 ? Press.ScrollDragView.y + (Press.ScrollDragStart.y - at.y) / uy : -1;
            sheet->Scroll(std::max(x, 0), std::max(y, 0));
            return;
        }
        if (Drag.Dragging() || !Press.leftPressHeld || !event.LeftIsDown())
            return;
        const wxPoint d = pt - Press.ptMouseDown;
        if (d.x * d.x + d.y * d.y < DragThresholdSquared)
            return;
        Block* block = BlockUnder(PointerRect(Press.ptMouseDown));
        if (!block || !block->m_tool)
            return;
        StartBlockDrag(block, event.ControlDown());
        return;
    }

    // Hover: a warning triangle explains itself.
    Press.leftPressHeld = false;
    Block* b = FindBlockWarning(&BlockRoot, pt, wxPoint(0, 0));
    if (b && !b->m_error.empty())
        Drag.SetTip(b->m_error, false, 200);
}

void BXFrame::StartBlockDrag(Block* block, bool copy)
{
    Press.leftPressHeld = false;
    const wxPoint hotspot = Press.ptMouseDown - BlockAbsPos(block);

    // The press recorded the worksheet with the block in place, and a refused move goes back to
    // exactly that; a grid edit still open when the focus leaves goes with the move as one step.
    SetBlockFocus(nullptr, false);

    wxPoint origin;
    const wxBitmap picture = SubtreeDragPicture(block, hotspot, &origin);
    const int toolId = block->m_tool->id;
    const wxString text = Serialize(block, SystemFuncs);

    if (!copy) {
        Block* parent = block->m_parent;
        Block* list = parent ? parent->m_childroot : &BlockRoot;
        if (list)
            list->Delete(block);
        if (parent) {
            if (parent->ChildCount() > 0)
                FormatBlock(parent, true);
            for (Block* up = parent; up; up = up->m_parent) {
                wxSize size;
                CalcBlockSize(up, size, false);
                ResizeBitmap(up, size);
                UpdateBitmapParams(up);
            }
        }
    }
    m_panelWorksheet->Refresh();
    Update();

    Drag.BeginMove(toolId, text, hotspot, picture, origin);
}

namespace
{

// Runs one editor modally, at least `width` wide; its value when it ends with OK.
template <class Editor, class... Args> bool RunEditor(wxString* result, int width, Args&&... args)
{
    Editor editor(std::forward<Args>(args)...);
    editor.WidenTo(width);
    if (editor.ShowModal() != wxID_OK)
        return false;
    *result = editor.m_value;
    return true;
}

} // namespace

void BXFrame::OpenParameterEditor(Block* block, int index, const wxRect& field)
{
    const ToolInfo* tool = block->m_tool;
    if (!tool || index < 0)
        return;
    // The editor's top edge lies one pixel over the bottom edge of the value box; it is at least
    // as wide as the box.
    const wxPoint box = m_panelWorksheet->ClientToScreen(
        m_panelWorksheet->CalcScrolledPosition(BlockAbsPos(block) + field.GetPosition()));
    const wxPoint at(box.x, box.y + field.height - 1);
    const wxString value = block->GetParameter((unsigned)index);
    const wxString mask = (size_t)index < tool->pmask.GetCount() ? tool->pmask[index] : wxString();

    wxString result;
    bool ok;
    KeyboardKeeper keyboard(this);
    switch (tool->ParameterType(index)) {
    case PT_FILE:
        ok = RunEditor<BXEditPath>(&result, field.width, this, at, value, mask);
        break;
    case PT_NUMBER:
        ok = RunEditor<BXEditValue>(&result, field.width, this, at, value, mask);
        break;
    case PT_LIST:
        ok = RunEditor<BXEditChoice>(&result, field.width, this, at, value, mask);
        break;
    case PT_STORE:
    case PT_STORE_NUMBER: {
        wxArrayString fields;
        BlockRoot.CollectVariables(&fields, SystemFuncs);
        ok = RunEditor<BXEditCombo>(&result, field.width, this, at, value, mask, fields);
        break;
    }
    default:
        ok = RunEditor<BXEditString>(&result, field.width, this, at, value, mask);
        break;
    }
    if (!ok)
        return;

    const bool changed = block->GetParameter((unsigned)index) != result;
    block->SetParameter((unsigned)index, result);
    // A shared value goes to the blocks that share it as part of this edit.
    if (changed)
        ShareValue(block, index, true);
    block->m_error.clear();
    UpdateBitmapParams(block);
    UpdateFocusMark();
    LayoutWorksheet();
    CalcWorksheetOutline();
    m_panelWorksheet->Refresh();
    RefreshParameters();
    CheckAllBlocks();
    // An edit, with the shared values it set in other blocks, is one step: Undo takes it back,
    // and Save is offered at once.
    RecordChange();
}

void BXFrame::OnPanelScrollDragStart(wxMouseEvent& event)
{
    Press.ScrollDragStart = event.GetPosition();
    Press.ScrollDragView = m_panelWorksheet->GetViewStart();
}

void BXFrame::OnPanelScrollDragEnd(wxMouseEvent& WXUNUSED(event))
{
    Press.ScrollDragStart = wxPoint(-1, -1);
    Press.ScrollDragView = wxPoint(-1, -1);
}

// Palette drag and drop as the main window runs it: starting a drag from a palette entry, the
// insertion mark where the block would land, and the drop: the place chosen by the core's
// ChooseDropPlace, the dropped block built and linked in, or the drag refused. The drag itself
// (image, flight back, tips, where a moved subtree is thrown away) is BlockDrag.
#include "BXFrame.h"
#include "DropPlace.h"
#include "Serialize.h"

// ---------------------------------------------------------------------------------------------
// Target search

Block* BXFrame::BlockUnder(const wxRect& rect)
{
    Block* hit = nullptr;
    FindDropTarget(&BlockRoot, rect, wxPoint(0, 0), &hit, nullptr, false);
    return hit;
}

// ---------------------------------------------------------------------------------------------
// Starting a palette drag

void BXFrame::OnToolMouseEvent(wxMouseEvent& event)
{
    if (!event.LeftDown() || Drag.Dragging())
        return;
    auto* entry = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!entry)
        return;
    const ToolInfo* tool = ToolList.Find(entry->GetId());
    if (!tool || !tool->image || !tool->image->IsOk())
        return;

    SetBlockFocus(nullptr, true);
    Refresh();
    Update();

    Drag.BeginNew(tool->id, *tool->image);
}

// ---------------------------------------------------------------------------------------------
// Following the pointer and dropping

namespace
{

// Where the pointer of a frame mouse event is on the worksheet.
struct SheetPointer {
    wxPoint window; // worksheet window coordinates
    wxPoint sheet;  // unscrolled worksheet coordinates
    bool visible;   // inside the part of the worksheet the window shows
};

SheetPointer PointerOnSheet(BXFrame& frame, const wxPoint& framePos)
{
    wxScrolledWindow* sheet = frame.m_panelWorksheet;
    SheetPointer p;
    p.window = sheet->ScreenToClient(frame.ClientToScreen(framePos));
    p.sheet = sheet->CalcUnscrolledPosition(p.window);
    p.visible = sheet->IsShown() && wxRect(sheet->GetClientSize()).Contains(p.window);
    return p;
}

} // namespace

void BXFrame::OnFrameMouseEvent(wxMouseEvent& event)
{
    if (!Drag.Dragging() || event.LeftDown())
        return;
    // A block flying back is beyond the user's reach until it has landed.
    if (Drag.FlyingBack())
        return;
    const ToolInfo* tool = ToolList.Find(Drag.GetDragToolId());
    const SheetPointer p = PointerOnSheet(*this, event.GetPosition());
    const wxSize size = tool && tool->image ? tool->image->GetSize() : PictureSize(nullptr);
    const wxRect r(p.sheet - Drag.GetDragHotspot(), size);

    if (event.LeftUp()) {
        DropDragged(tool, r, p.visible, event.GetPosition());
        Refresh();
        SetStatus(wxString());
        return;
    }
    if (!event.LeftIsDown())
        return;

    Drag.Follow(event.GetPosition());
    // The mark shows where the block would land if let go now: the drop's own choice.
    if (Drag.ShowInsertMark(InsertMarkPosition(ChooseDropPlace(
            &BlockRoot, tool, r, m_panelWorksheet->GetVirtualSize(), p.visible, Drag.Moving()))))
        m_panelWorksheet->Refresh();
}

void BXFrame::DropDragged(const ToolInfo* tool, const wxRect& r, bool visible,
                          const wxPoint& pointer)
{
    const DropPlace place = ChooseDropPlace(&BlockRoot, tool, r, m_panelWorksheet->GetVirtualSize(),
                                            visible, Drag.Moving());
    Block* dropped = place.kind == DropPlace::Refused ? nullptr : BuildDropped(tool, place.pos);
    if (!dropped) {
        Drag.Refuse(place.tip, place.tipWidth, pointer);
        return;
    }
    Drag.Land();
    LinkDropped(dropped, place);
}

Block* BXFrame::BuildDropped(const ToolInfo* tool, const wxPoint& pos)
{
    const wxString& text = Drag.GetDragBlockData();
    if (text.empty())
        return new Block(pos, const_cast<ToolInfo*>(tool), false);
    int length = 0;
    Block* dropped = UnSerialize(text, &length, &ToolList);
    // The text was written from the tree a moment ago; a part left over means it no longer
    // describes one subtree, and the move is put back instead.
    if (dropped && length != (int)text.length()) {
        delete dropped;
        dropped = nullptr;
    }
    if (dropped)
        dropped->m_pos = pos;
    return dropped;
}

void BXFrame::LinkDropped(Block* dropped, const DropPlace& place)
{
    Block* parent = nullptr;
    Block* after = place.block; // the node the dropped block is linked in after
    if (place.kind == DropPlace::FirstChild) {
        parent = place.block;
        if (!parent->m_childroot)
            parent->m_childroot = new Block;
        after = parent->m_childroot;
    } else if (place.kind == DropPlace::Next) {
        parent = place.block->m_parent;
    }
    after->Insert(dropped, parent);

    wxSize s;
    if (dropped->IsFlow() || dropped->IsEvent()) {
        CalcBlockSize(dropped, s, false);
        ResizeBitmap(dropped, s);
    }
    if (parent) {
        FormatBlock(parent, true);
        for (Block* up = parent; up; up = up->m_parent) {
            CalcBlockSize(up, s, false);
            ResizeBitmap(up, s);
            UpdateBitmapParams(up);
        }
    }
    SetDefaultParameters(dropped);
    UpdateBitmapTree(dropped);
    // The pictures the grown scripts replaced are kept by the cache; drop them before a long
    // session of drops into a large script fills the memory.
    Art.PictureCache.Trim();
    LayoutWorksheet();
    CalcWorksheetOutline();
    SetBlockFocus(dropped, true);
}

void BXFrame::ResetDragDrop()
{
    Drag.Reset();
}

void BXFrame::OnDragCaptureLost(wxMouseCaptureLostEvent& WXUNUSED(event))
{
    Drag.CaptureLost();
}

bool BXFrame::TryBefore(wxEvent& event)
{
    // Commands that replace, store or rebuild the worksheet wait until a drag has ended: the
    // dragged subtree lives only in the drag state until it lands or flies back.
    if (Drag.Dragging() && event.GetEventType() == wxEVT_MENU) {
        switch (event.GetId()) {
        case wxID_UNDO:
        case wxID_REDO:
        case wxID_NEW:
        case wxID_OPEN:
        case wxID_SAVE:
        case wxID_SAVEAS:
        case ID_EXPORT:
            return true;
        default:
            break;
        }
    }
    return AppFrame::TryBefore(event);
}

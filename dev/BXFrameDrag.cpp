// Palette drag and drop: starting a drag from a palette entry, following the pointer with the
// drag image and the insertion mark, the drop rules with their tips, linking the dropped block in,
// flying a refused block back, and the window timer that drives that animation and restores the
// splitter sashes at start-up.
#include "BXFrame.h"
#include "Serialize.h"

#include <wx/dcmemory.h>
#include <wx/dragimag.h>
#include <wx/region.h>
#include <wx/statusbr.h>
#include <wx/tipwin.h>

namespace
{

// GTK 3 cannot draw on the whole screen (its screen context paints nothing), so the drag image
// uses the main window as its area: it stays visible wherever the pointer is inside the window.
constexpr bool DragImageOnScreen = false;

constexpr int DropAreaWidthWithoutPicture = 160;

int PictureWidth(const Block* b)
{
    return b->m_bitmap ? b->m_bitmap->GetWidth() : DropAreaWidthWithoutPicture;
}

// The drop areas of a block at absolute position a.
wxRect HeaderArea(const Block* b, const wxPoint& a, bool dragging)
{
    return wxRect(a.x, a.y, PictureWidth(b), dragging ? 34 : 26);
}

bool HasFootArea(const Block* b)
{
    return b->m_tool && b->m_tool->IsFlow() && !b->IsIfElse();
}

wxRect FootArea(const Block* b, const wxPoint& a, bool dragging)
{
    const int top = b->m_bitmap ? a.y + b->m_bitmap->GetHeight() - 18 : a.y + 14;
    return wxRect(a.x, top, PictureWidth(b), dragging ? 20 : 12);
}

bool IsElseKind(const ToolInfo* tool)
{
    return tool && tool->IsElse();
}

// The drag image keeps the window's pixels under it (its backing) to put them back as it moves.
// Reading them from the window waits until the display has drawn everything asked of it, which
// right after the repaint that starts a move takes longer than all the rest of the start. So the
// worksheet's part of the backing is drawn here, as the worksheet paints itself, and the rest of
// the window is read only where the image first reaches it (for a move, mostly never).
class BlockDragImage : public wxGenericDragImage
{
public:
    BlockDragImage(BXFrame& frame, const wxBitmap& picture)
        : wxGenericDragImage(picture), m_frame(frame)
    {
    }

protected:
    bool UpdateBackingFromWindow(wxDC& WXUNUSED(windowDC), wxMemoryDC& destDC,
                                 const wxRect& sourceRect, const wxRect& destRect) const override
    {
        // Parts read before stay valid: while the image is shown only the worksheet changes.
        if (!m_started)
            m_known.Clear();
        m_started = true;
        wxScrolledWindow* sheet = m_frame.m_panelWorksheet;
        if (!sheet || !sheet->IsShownOnScreen())
            return true;
        const wxRect onFrame(m_frame.ScreenToClient(sheet->ClientToScreen(wxPoint(0, 0))),
                             sheet->GetClientSize());
        const wxRect part = onFrame.Intersect(sourceRect);
        if (part.IsEmpty())
            return true;
        const wxPoint at = part.GetPosition() - sourceRect.GetPosition() + destRect.GetPosition();
        const wxRect area(sheet->CalcUnscrolledPosition(part.GetPosition() - onFrame.GetPosition()),
                          part.GetSize());
        destDC.SetDeviceOrigin(at.x - area.x, at.y - area.y);
        destDC.SetClippingRegion(area);
        m_frame.DrawWorksheetArea(destDC, area, true);
        destDC.DestroyClippingRegion();
        destDC.SetDeviceOrigin(0, 0);
        m_known.Union(part);
        return true;
    }

    bool RedrawImage(const wxPoint& oldPos, const wxPoint& newPos, bool eraseOld,
                     bool drawNew) override
    {
        // The image draws over, and puts back, the box around its old and new places: what of
        // it lies outside the known parts is read from the window before the image covers it.
        wxRect box;
        if (eraseOld)
            box = GetImageRect(oldPos);
        if (drawNew)
            box = box.IsEmpty() ? GetImageRect(newPos) : box.Union(GetImageRect(newPos));
        wxRegion unknown(box.Intersect(m_boundingRect));
        unknown.Subtract(m_known);
        wxBitmap& backing = m_pBackingBitmap ? *m_pBackingBitmap : m_backingBitmap;
        if (!unknown.IsEmpty() && m_windowDC && backing.IsOk()) {
            wxMemoryDC dc(backing);
            for (wxRegionIterator it(unknown); it; ++it) {
                const wxRect r = it.GetRect();
                dc.Blit(r.x - m_boundingRect.x, r.y - m_boundingRect.y, r.width, r.height,
                        m_windowDC, r.x, r.y);
            }
            m_known.Union(unknown);
        }
        return wxGenericDragImage::RedrawImage(oldPos, newPos, eraseOld, drawNew);
    }

private:
    BXFrame& m_frame;
    mutable wxRegion m_known; // window parts (client coordinates) the backing holds
    mutable bool m_started = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Target search

bool BXFrame::CheckOverlap(Block* root, const wxRect& rect, const wxPoint& origin, Block** hit,
                           bool* inFoot, bool dragging)
{
    if (!root)
        return false;
    const bool overlapOnly = hit == nullptr;
    // The hot point is the middle of the rectangle's top edge.
    const wxPoint hot((2 * rect.x + rect.width - 1) / 2, rect.y);
    bool overlap = false;
    for (Block* b = root->m_next; b; b = b->m_next) {
        if (!b->m_tool)
            continue;
        const wxPoint a = origin + b->m_pos;
        // Nested blocks lie on top of their parent's picture: they are searched first.
        if (b->m_childroot) {
            if (overlapOnly) {
                if (CheckOverlap(b->m_childroot, rect, a, nullptr, nullptr, dragging))
                    return true;
            } else {
                Block* nestedHit = nullptr;
                bool nestedFoot = false;
                if (CheckOverlap(b->m_childroot, rect, a, &nestedHit, &nestedFoot, dragging))
                    overlap = true;
                if (nestedHit) {
                    *hit = nestedHit;
                    if (inFoot)
                        *inFoot = nestedFoot;
                    return true;
                }
            }
        }
        const wxRect header = HeaderArea(b, a, dragging);
        if (header.Intersects(rect)) {
            if (overlapOnly)
                return true;
            if (header.Contains(hot)) {
                *hit = b;
                if (inFoot)
                    *inFoot = false;
                return true;
            }
            overlap = true;
            continue;
        }
        if (!HasFootArea(b))
            continue;
        const wxRect foot = FootArea(b, a, dragging);
        if (foot.Intersects(rect)) {
            if (overlapOnly)
                return true;
            if (foot.Contains(hot)) {
                *hit = b;
                if (inFoot)
                    *inFoot = true;
                return true;
            }
            overlap = true;
        }
    }
    return overlap;
}

bool BXFrame::CheckOverlap(const wxRect& rect, Block** hit, bool* inFoot, bool dragging)
{
    return CheckOverlap(&BlockRoot, rect, wxPoint(0, 0), hit, inFoot, dragging);
}

// ---------------------------------------------------------------------------------------------
// Starting a palette drag

void BXFrame::OnToolMouseEvent(wxMouseEvent& event)
{
    if (!event.LeftDown() || DragImage)
        return;
    auto* entry = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!entry)
        return;
    DragToolId = entry->GetId();
    const ToolInfo* tool = ToolList.Find(DragToolId);
    if (!tool || !tool->image || !tool->image->IsOk())
        return;

    SetBlockFocus(nullptr, true);
    Refresh();
    Update();

    DragBlockData.clear();
    DragHotspot = wxPoint(20, 10);
    BeginDragImage(*tool->image, DragHotspot);
}

void BXFrame::BeginDragImage(const wxBitmap& picture, const wxPoint& hotspot)
{
    DragImage = new BlockDragImage(*this, picture);
    DragImage->BeginDrag(hotspot, this, DragImageOnScreen);
    // Placed before it is shown, so that the picture is drawn once, at the pointer: moving a shown
    // drag picture draws it anew, which costs much for the picture of a large subtree.
    SetDragBackOrigin();
    DragImage->Move(DragBackTarget);
    DragImage->Show();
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
    if (!DragImage || event.LeftDown())
        return;
    // A block flying back is beyond the user's reach until it has landed.
    if (DragBackStart != wxPoint(-1, -1))
        return;
    const ToolInfo* tool = ToolList.Find(DragToolId);
    const SheetPointer p = PointerOnSheet(*this, event.GetPosition());
    const wxSize size = tool && tool->image ? tool->image->GetSize() : wxSize(160, 32);
    const wxRect r(p.sheet - DragHotspot, size);

    if (event.LeftUp()) {
        DropDragged(tool, r, p.visible);
        InsertMarkPos = wxPoint(-1, -1);
        Refresh();
        if (m_statusBar)
            m_statusBar->SetStatusText(wxEmptyString, 0);
        return;
    }
    if (!event.LeftIsDown())
        return;

    DragImage->Move(event.GetPosition());
    if (!tool || tool->IsEvent())
        return;

    wxPoint mark(-1, -1);
    Block* hit = nullptr;
    bool inFoot = false;
    if (p.visible)
        CheckOverlap(r, &hit, &inFoot, true);
    if (hit && (!IsElseKind(tool) || (inFoot && hit->IsIfNoElse()))) {
        mark = hit->m_pos;
        if (!inFoot && (hit->IsEvent() || hit->IsFlow()))
            mark += wxPoint(8, 0);
        if (inFoot && hit->m_bitmap)
            mark += wxPoint(0, hit->m_bitmap->GetHeight() - 32);
        for (const Block* up = hit->m_parent; up; up = up->m_parent)
            mark += up->m_pos;
    }
    if (mark != InsertMarkPos) {
        InsertMarkPos = mark;
        m_panelWorksheet->Refresh();
    }
}

void BXFrame::DropDragged(const ToolInfo* tool, const wxRect& r, bool visible)
{
    const wxSize virt = m_panelWorksheet->GetVirtualSize();
    const int vw = virt.x, vh = virt.y;
    const int X = r.x, Y = r.y;

    Block* parent = nullptr;
    Block* after = nullptr; // the node the dropped block is linked in after
    wxPoint pos;
    bool accepted = false;

    if (!tool) {
        // Nothing to drop: the kind went away (it cannot while a drag runs); fly back.
    } else if (tool->IsEvent()) {
        const bool outside =
            !visible || X < 0 || Y < 0 || (X + 8) / 16 * 16 >= vw || (Y + 8) / 16 * 16 >= vh;
        if (outside) {
            // No tip: the user let go of it away from the worksheet.
        } else if (CheckOverlap(r, nullptr, nullptr, true)) {
            SetTip("Event blocks may not be dropped on top of another block.", true, 200);
        } else {
            bool taken = false;
            if (tool->flags & TOOL_SINGLE)
                for (const Block* b = BlockRoot.m_next; b && !taken; b = b->m_next)
                    taken = b->m_tool && b->IsSameTool(tool);
            if (taken) {
                SetTip("Only a single event of this type may be added to a script.", true, 200);
            } else {
                pos = wxPoint((X + 8) / 16 * 16, (Y + 8) / 16 * 16);
                after = &BlockRoot;
                while (after->m_next)
                    after = after->m_next;
                accepted = true;
            }
        }
    } else {
        Block* hit = nullptr;
        bool inFoot = false;
        if (visible)
            CheckOverlap(r, &hit, &inFoot, true);
        if (!hit) {
            if (visible && X >= 0 && X < vw && Y >= 0 && Y < vh)
                SetTip(IsElseKind(tool) ? "An \"else\" block must attached to an \"if\" block."
                                        : "This block must attached to another block.",
                       true, 200);
        } else if (IsElseKind(tool) && !(inFoot && hit->IsIfNoElse())) {
            SetTip("An \"else\" block must attached to an \"if\" block.\nThere can only be one "
                   "\"else\" per \"if\".",
                   true, 300);
        } else if (inFoot) {
            parent = hit->m_parent;
            after = hit;
            pos =
                wxPoint(hit->m_pos.x, hit->m_bitmap ? hit->m_pos.y + hit->m_bitmap->GetHeight() - 6
                                                    : hit->m_pos.y + 26);
            accepted = true;
        } else if (hit->IsEvent() || hit->IsFlow()) {
            if (!hit->m_childroot)
                hit->m_childroot = new Block;
            parent = hit;
            after = hit->m_childroot;
            pos = wxPoint(8, 26);
            accepted = true;
        } else {
            parent = hit->m_parent;
            after = hit;
            pos = wxPoint(hit->m_pos.x, hit->m_pos.y + 26);
            accepted = true;
        }
    }

    Block* dropped = nullptr;
    if (accepted) {
        if (DragBlockData.empty()) {
            dropped = new Block(pos, const_cast<ToolInfo*>(tool), false);
        } else {
            int length = 0;
            dropped = UnSerialize(DragBlockData, &length, &ToolList);
            // The text was written from the tree a moment ago; a part left over means it no
            // longer describes one subtree, and the move is put back instead.
            if (dropped && length != (int)DragBlockData.length()) {
                delete dropped;
                dropped = nullptr;
            }
            if (dropped)
                dropped->m_pos = pos;
        }
    }

    if (!dropped) {
        RefuseDrop(r, visible);
        return;
    }

    DragImage->Hide();
    DragImage->EndDrag();
    delete DragImage;
    DragImage = nullptr;
    DragBlockData.clear();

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
    PictureCache.Trim();
    LayoutWorksheet();
    CalcWorksheetOutline();
    SetBlockFocus(dropped, true);
}

void BXFrame::RefuseDrop(const wxRect& r, bool visible)
{
    if (!DragBlockData.empty()) {
        const wxSize virt = m_panelWorksheet->GetVirtualSize();
        if (!visible || r.x < 0 || r.y < -16 || r.x > virt.x || r.y > virt.y) {
            // Dropped on the palette or away from the worksheet: the subtree is thrown away and
            // flies into the palette. A moved subtree is gone from the worksheet now, which is a
            // change the undo list does not show; a discarded copy changes nothing.
            DragBlockData.clear();
            if (undo_index < 1 || undo_index > (int)undolist.GetCount() ||
                SerializeAll(false) != undolist[undo_index - 1])
                Modified = true;
            const wxRect book(ScreenToClient(m_notebook->GetScreenPosition()),
                              m_notebook->GetSize());
            SetDragBackOrigin(wxPoint(book.x + 16, book.y + book.height / 2));
        }
    }
    StartDragBack();
}

// ---------------------------------------------------------------------------------------------
// Tips and the drag-back animation

void BXFrame::SetTip(const wxString& text, bool pending, int width)
{
    if (pending) {
        PendingTip = text;
        PendingTipWidth = width;
        return;
    }
    if (TipWindow) {
        TipWindow->SetTipWindowPtr(nullptr);
        TipWindow->Close();
        TipWindow = nullptr;
    }
    const wxPoint at = wxGetMousePosition();
    wxRect bound(at.x - 100, at.y - 100, 200, 200);
    TipWindow = new wxTipWindow(m_panelWorksheet, text, width, &TipWindow, &bound);
    // The tip takes the keyboard focus; the worksheet, its parent, would scroll to show a child
    // that takes the focus, and the tip lies where the pointer is, not where the worksheet thinks.
    TipWindow->Bind(wxEVT_CHILD_FOCUS, [](wxChildFocusEvent&) {});
}

void BXFrame::SetDragBackOrigin(const wxPoint& point)
{
    DragBackTarget = point;
}

void BXFrame::SetDragBackOrigin()
{
    DragBackTarget = ScreenToClient(wxGetMousePosition());
}

void BXFrame::StartDragBack()
{
    DragBackStart = ScreenToClient(wxGetMousePosition());
    DragBackSteps = 10;
    Timer.Start(20);
}

void BXFrame::ResetDragDrop()
{
    if (DragImage) {
        DragImage->Hide();
        DragImage->EndDrag(); // releases the mouse
        delete DragImage;
        DragImage = nullptr;
    }
    if (HasCapture())
        ReleaseMouse();
    // The timer keeps its start-up duty; only a running animation stops it.
    if (DragBackStart != wxPoint(-1, -1) && StartupTicks <= 0)
        Timer.Stop();
    DragBackSteps = 0;
    DragBlockData.clear();
    PendingTip.clear();
    InsertMarkPos = wxPoint(-1, -1);
    DragBackStart = wxPoint(-1, -1);
    DragBackTarget = wxPoint(-1, -1);
}

void BXFrame::OnDragCaptureLost(wxMouseCaptureLostEvent& WXUNUSED(event))
{
    // Another program took the pointer in the middle of a drag: the release will never come, so
    // the block is refused and flies back (a moved one is put back by the undo step).
    if (!DragImage || DragBackStart != wxPoint(-1, -1))
        return;
    PendingTip.clear();
    InsertMarkPos = wxPoint(-1, -1);
    m_panelWorksheet->Refresh();
    StartDragBack();
}

bool BXFrame::TryBefore(wxEvent& event)
{
    // Commands that replace, store or rebuild the worksheet wait until a drag has ended: the
    // dragged subtree lives only in the drag state until it lands or flies back.
    if (DragImage && event.GetEventType() == wxEVT_MENU) {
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

void BXFrame::OnTimer(wxTimerEvent& WXUNUSED(event))
{
    if (DragImage && DragBackStart != wxPoint(-1, -1)) {
        const int s = DragBackSteps;
        if (s >= 1) {
            // A tenth of the way per tick, from the drop point back to the target.
            const double x = (DragBackTarget.x * (10.0 - s) + DragBackStart.x * (double)s) / 10;
            const double y = (DragBackStart.y * (double)s + DragBackTarget.y * (10.0 - s)) / 10;
            DragImage->Move(wxPoint((int)x, (int)y));
            DragBackSteps = s - 1;
            return;
        }
        DragImage->Hide();
        DragImage->EndDrag();
        delete DragImage;
        DragImage = nullptr;
        DragBackStart = wxPoint(-1, -1);
        // An animation that ran during start-up took the timer over; the sash restore still
        // waits for its ticks.
        if (StartupTicks > 0)
            Timer.Start(100);
        else
            Timer.Stop();
        DragBackSteps = 0;
        if (!DragBlockData.empty()) {
            DragBlockData.clear();
            UndoStep(); // a refused move: put the subtree back where it was
        }
        if (!PendingTip.empty()) {
            SetTip(PendingTip, false, PendingTipWidth);
            PendingTip.clear();
        }
        return;
    }

    if (StartupTicks >= 1) {
        StartupTicks--;
        if (StartupTicks == 0) {
            Timer.Stop();
            // Usually the first idle time has centred the sashes by now; on a busy machine it may
            // come later, and must not undo the remembered positions then.
            if (SashFrame > 50)
                PlaceSash(m_splitterFrame, (int)SashFrame);
            if (SashPanel > 50)
                PlaceSash(m_splitterPanel, (int)SashPanel);
        }
    }
}

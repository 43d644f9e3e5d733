// Palette drag and drop: starting a drag from a palette entry, following the pointer with the
// drag image and the insertion mark, the drop rules with their tips, linking the dropped block in,
// flying a refused block back, and the window timer that drives that animation and restores the
// splitter sashes at start-up.
#include "BXFrame.h"
#include "DropPlace.h"
#include "Serialize.h"

#include <wx/dcmemory.h>
#include <wx/dragimag.h>
#include <wx/region.h>
#include <wx/tipwin.h>

namespace
{

// GTK 3 cannot draw on the whole screen (its screen context paints nothing), so the drag image
// uses the main window as its area: it stays visible wherever the pointer is inside the window.
constexpr bool DragImageOnScreen = false;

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
// The drag state

DragState::~DragState()
{
    delete DragImage;
    delete DragInsertMark;
}

void DragState::EndImage()
{
    if (!DragImage)
        return;
    DragImage->Hide();
    DragImage->EndDrag(); // releases the mouse
    delete DragImage;
    DragImage = nullptr;
}

void DragState::Reset()
{
    EndImage();
    DragBackSteps = 0;
    DragBlockData.clear();
    PendingTip.clear();
    InsertMarkPos = wxPoint(-1, -1);
    DragBackStart = wxPoint(-1, -1);
    DragBackTarget = wxPoint(-1, -1);
}

// ---------------------------------------------------------------------------------------------
// Target search

bool BXFrame::CheckOverlap(Block* root, const wxRect& rect, const wxPoint& origin, Block** hit,
                           bool* inFoot, bool dragging)
{
    return FindDropTarget(root, rect, origin, hit, inFoot, dragging);
}

bool BXFrame::CheckOverlap(const wxRect& rect, Block** hit, bool* inFoot, bool dragging)
{
    return CheckOverlap(&BlockRoot, rect, wxPoint(0, 0), hit, inFoot, dragging);
}

// ---------------------------------------------------------------------------------------------
// Starting a palette drag

void BXFrame::OnToolMouseEvent(wxMouseEvent& event)
{
    if (!event.LeftDown() || Drag.DragImage)
        return;
    auto* entry = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!entry)
        return;
    Drag.DragToolId = entry->GetId();
    const ToolInfo* tool = ToolList.Find(Drag.DragToolId);
    if (!tool || !tool->image || !tool->image->IsOk())
        return;

    SetBlockFocus(nullptr, true);
    Refresh();
    Update();

    Drag.DragBlockData.clear();
    Drag.DragHotspot = wxPoint(20, 10);
    BeginDragImage(*tool->image, Drag.DragHotspot);
}

void BXFrame::BeginDragImage(const wxBitmap& picture, const wxPoint& hotspot)
{
    Drag.DragImage = new BlockDragImage(*this, picture);
    Drag.DragImage->BeginDrag(hotspot, this, DragImageOnScreen);
    // Placed before it is shown, so that the picture is drawn once, at the pointer: moving a shown
    // drag picture draws it anew, which costs much for the picture of a large subtree.
    SetDragBackOrigin();
    Drag.DragImage->Move(Drag.DragBackTarget);
    Drag.DragImage->Show();
}

// ---------------------------------------------------------------------------------------------
// Following the pointer and dropping

namespace
{

// Where the pointer of a frame mouse event is on the worksheet.
struct SheetPointer {
    wxPoint window;   // worksheet window coordinates
    wxPoint sheet;    // unscrolled worksheet coordinates
    bool visible;     // inside the part of the worksheet the window shows
    bool overPalette; // over the left column: the palettes and the property grid
};

SheetPointer PointerOnSheet(BXFrame& frame, const wxPoint& framePos)
{
    wxScrolledWindow* sheet = frame.m_panelWorksheet;
    SheetPointer p;
    p.window = sheet->ScreenToClient(frame.ClientToScreen(framePos));
    p.sheet = sheet->CalcUnscrolledPosition(p.window);
    p.visible = sheet->IsShown() && wxRect(sheet->GetClientSize()).Contains(p.window);
    wxWindow* column = frame.m_panelTools;
    p.overPalette = column && column->IsShownOnScreen() &&
                    column->GetScreenRect().Contains(frame.ClientToScreen(framePos));
    return p;
}

} // namespace

void BXFrame::OnFrameMouseEvent(wxMouseEvent& event)
{
    if (!Drag.DragImage || event.LeftDown())
        return;
    // A block flying back is beyond the user's reach until it has landed.
    if (Drag.FlyingBack())
        return;
    const ToolInfo* tool = ToolList.Find(Drag.DragToolId);
    const SheetPointer p = PointerOnSheet(*this, event.GetPosition());
    const wxSize size = tool && tool->image ? tool->image->GetSize() : PictureSize(nullptr);
    const wxRect r(p.sheet - Drag.DragHotspot, size);

    if (event.LeftUp()) {
        DropDragged(tool, r, p.visible, p.overPalette);
        Drag.InsertMarkPos = wxPoint(-1, -1);
        Refresh();
        SetStatus(wxString());
        return;
    }
    if (!event.LeftIsDown())
        return;

    Drag.DragImage->Move(event.GetPosition());
    // The mark shows where the block would land if let go now: the drop's own choice.
    const wxPoint mark = InsertMarkPosition(ChooseDropPlace(
        &BlockRoot, tool, r, m_panelWorksheet->GetVirtualSize(), p.visible, Moving()));
    if (mark != Drag.InsertMarkPos) {
        Drag.InsertMarkPos = mark;
        m_panelWorksheet->Refresh();
    }
}

void BXFrame::DropDragged(const ToolInfo* tool, const wxRect& r, bool visible, bool overPalette)
{
    const DropPlace place =
        ChooseDropPlace(&BlockRoot, tool, r, m_panelWorksheet->GetVirtualSize(), visible, Moving());
    Block* dropped = place.kind == DropPlace::Refused ? nullptr : BuildDropped(tool, place.pos);
    if (!dropped) {
        if (!place.tip.empty())
            SetTip(place.tip, true, place.tipWidth);
        RefuseDrop(overPalette);
        return;
    }
    Drag.EndImage();
    Drag.DragBlockData.clear();
    LinkDropped(dropped, place);
}

Block* BXFrame::BuildDropped(const ToolInfo* tool, const wxPoint& pos)
{
    if (Drag.DragBlockData.empty())
        return new Block(pos, const_cast<ToolInfo*>(tool), false);
    int length = 0;
    Block* dropped = UnSerialize(Drag.DragBlockData, &length, &ToolList);
    // The text was written from the tree a moment ago; a part left over means it no longer
    // describes one subtree, and the move is put back instead.
    if (dropped && length != (int)Drag.DragBlockData.length()) {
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
    PictureCache.Trim();
    LayoutWorksheet();
    CalcWorksheetOutline();
    SetBlockFocus(dropped, true);
}

void BXFrame::RefuseDrop(bool overPalette)
{
    // Only the pointer decides, not where the picture reaches: a script grabbed at its right end
    // and let go near the worksheet's left edge must not be lost.
    if (Moving() && overPalette) {
        // Let go over the palette column: the subtree is thrown away and flies into the palette.
        // A moved subtree is gone from the worksheet now, a change that Undo brings back; a
        // discarded copy changes nothing.
        Drag.DragBlockData.clear();
        RecordChange();
        const wxRect book(ScreenToClient(m_notebook->GetScreenPosition()), m_notebook->GetSize());
        SetDragBackOrigin(wxPoint(book.x + 16, book.y + book.height / 2));
    }
    StartDragBack();
}

// ---------------------------------------------------------------------------------------------
// Tips and the drag-back animation

void BXFrame::SetTip(const wxString& text, bool pending, int width)
{
    if (pending) {
        Drag.PendingTip = text;
        Drag.PendingTipWidth = width;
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
    Drag.DragBackTarget = point;
}

void BXFrame::SetDragBackOrigin()
{
    Drag.DragBackTarget = ScreenToClient(wxGetMousePosition());
}

void BXFrame::StartDragBack()
{
    Drag.DragBackStart = ScreenToClient(wxGetMousePosition());
    Drag.DragBackSteps = 10;
    Timer.Start(20);
}

void BXFrame::ResetDragDrop()
{
    // The timer keeps its start-up duty; only a running animation stops it.
    if (Drag.FlyingBack() && StartupTicks <= 0)
        Timer.Stop();
    Drag.Reset();
    if (HasCapture())
        ReleaseMouse();
}

void BXFrame::OnDragCaptureLost(wxMouseCaptureLostEvent& WXUNUSED(event))
{
    // Another program took the pointer in the middle of a drag: the release will never come, so
    // the block is refused and flies back (a moved one is put back by the undo step).
    if (!Drag.DragImage || Drag.FlyingBack())
        return;
    Drag.PendingTip.clear();
    Drag.InsertMarkPos = wxPoint(-1, -1);
    m_panelWorksheet->Refresh();
    StartDragBack();
}

bool BXFrame::TryBefore(wxEvent& event)
{
    // Commands that replace, store or rebuild the worksheet wait until a drag has ended: the
    // dragged subtree lives only in the drag state until it lands or flies back.
    if (Drag.DragImage && event.GetEventType() == wxEVT_MENU) {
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
    if (Drag.DragImage && Drag.FlyingBack()) {
        const int s = Drag.DragBackSteps;
        if (s >= 1) {
            // A tenth of the way per tick, from the drop point back to the target.
            const double x =
                (Drag.DragBackTarget.x * (10.0 - s) + Drag.DragBackStart.x * (double)s) / 10;
            const double y =
                (Drag.DragBackStart.y * (double)s + Drag.DragBackTarget.y * (10.0 - s)) / 10;
            Drag.DragImage->Move(wxPoint((int)x, (int)y));
            Drag.DragBackSteps = s - 1;
            return;
        }
        Drag.EndImage();
        Drag.DragBackStart = wxPoint(-1, -1);
        // An animation that ran during start-up took the timer over; the sash restore still
        // waits for its ticks.
        if (StartupTicks > 0)
            Timer.Start(100);
        else
            Timer.Stop();
        Drag.DragBackSteps = 0;
        if (!Drag.DragBlockData.empty()) {
            Drag.DragBlockData.clear();
            RevertToCurrent(); // a refused move: put the subtree back where it was
        }
        if (!Drag.PendingTip.empty()) {
            SetTip(Drag.PendingTip, false, Drag.PendingTipWidth);
            Drag.PendingTip.clear();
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

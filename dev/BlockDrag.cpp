// A block being dragged: its image, the insertion mark, the flight back of a refused block, the
// tips, and where a moved subtree is thrown away.
#include "BlockDrag.h"

#include "BXFrame.h"
#include "BXImages.h"
#include "DropPlace.h"

#include <wx/dcmemory.h>
#include <wx/dragimag.h>
#include <wx/region.h>
#include <wx/tipwin.h>

namespace
{

// GTK 3 cannot draw on the whole screen (its screen context paints nothing), so the drag image
// uses the main window as its area: it stays visible wherever the pointer is inside the window.
constexpr bool DragImageOnScreen = false;

// The steps of the flight back, one every 20 ms.
constexpr int FlightSteps = 10;
constexpr int FlightStepMs = 20;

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

BlockDrag::BlockDrag(BXFrame& frame) : m_frame(frame)
{
    DragInsertMark = png2bitmap(insertpoint_png, insertpoint_png_size);
    Timer.Bind(wxEVT_TIMER, &BlockDrag::OnTimer, this);
}

BlockDrag::~BlockDrag()
{
    Timer.Stop();
    delete DragImage;
    delete DragInsertMark;
}

// ---------------------------------------------------------------------------------------------
// Starting

void BlockDrag::BeginNew(int toolId, const wxBitmap& picture)
{
    DragToolId = toolId;
    DragBlockData.clear();
    // The palette entry's grip: the left part of the picture, at its caption's height.
    DragHotspot = wxPoint(20, 10);
    BeginImage(picture, DragHotspot);
}

void BlockDrag::BeginMove(int toolId, const wxString& text, const wxPoint& hotspot,
                          const wxBitmap& picture, const wxPoint& origin)
{
    DragToolId = toolId;
    DragBlockData = text;
    DragHotspot = hotspot;
    BeginImage(picture, hotspot - origin);
}

void BlockDrag::BeginImage(const wxBitmap& picture, const wxPoint& hotspot)
{
    DragImage = new BlockDragImage(m_frame, picture);
    DragImage->BeginDrag(hotspot, &m_frame, DragImageOnScreen);
    // Placed before it is shown, so that the picture is drawn once, at the pointer: moving a shown
    // drag picture draws it anew, which costs much for the picture of a large subtree.
    SetDragBackOrigin();
    DragImage->Move(DragBackTarget);
    DragImage->Show();
}

// ---------------------------------------------------------------------------------------------
// While it runs

void BlockDrag::Follow(const wxPoint& pointer)
{
    if (DragImage)
        DragImage->Move(pointer);
}

bool BlockDrag::ShowInsertMark(const wxPoint& pos)
{
    if (pos == InsertMarkPos)
        return false;
    InsertMarkPos = pos;
    return true;
}

void BlockDrag::DrawInsertMark(wxDC& dc) const
{
    if (InsertMarkPos != wxPoint(-1, -1) && DragInsertMark)
        dc.DrawBitmap(*DragInsertMark, InsertMarkPos.x, InsertMarkPos.y + InsertMarkPaintOffset,
                      true);
}

void BlockDrag::HideImage()
{
    if (DragImage)
        DragImage->Hide();
}

void BlockDrag::ShowImage()
{
    if (DragImage)
        DragImage->Show();
}

// ---------------------------------------------------------------------------------------------
// Ending

void BlockDrag::Land()
{
    EndImage();
    DragBlockData.clear();
    InsertMarkPos = wxPoint(-1, -1);
}

bool BlockDrag::OverPaletteColumn(const wxPoint& pointer) const
{
    const wxWindow* column = m_frame.m_panelTools;
    return column && column->IsShownOnScreen() &&
           column->GetScreenRect().Contains(m_frame.ClientToScreen(pointer));
}

void BlockDrag::Refuse(const wxString& tip, int tipWidth, const wxPoint& pointer)
{
    if (!tip.empty())
        SetTip(tip, true, tipWidth);
    InsertMarkPos = wxPoint(-1, -1);
    // Only the pointer decides, not where the picture reaches: a script grabbed at its right end
    // and let go near the worksheet's left edge must not be lost.
    if (Moving() && OverPaletteColumn(pointer)) {
        // Let go over the palette column: the subtree is thrown away and flies into the palette.
        // A moved subtree is gone from the worksheet now, a change that Undo brings back; a
        // discarded copy changes nothing.
        DragBlockData.clear();
        m_frame.RecordChange();
        const wxWindow* book = m_frame.m_notebook;
        const wxRect r(m_frame.ScreenToClient(book->GetScreenPosition()), book->GetSize());
        SetDragBackOrigin(wxPoint(r.x + 16, r.y + r.height / 2));
    }
    StartDragBack();
}

void BlockDrag::CaptureLost()
{
    if (!DragImage || FlyingBack())
        return;
    PendingTip.clear();
    InsertMarkPos = wxPoint(-1, -1);
    m_frame.m_panelWorksheet->Refresh();
    StartDragBack();
}

void BlockDrag::Reset()
{
    Timer.Stop();
    EndImage();
    DragBackSteps = 0;
    DragBlockData.clear();
    PendingTip.clear();
    InsertMarkPos = wxPoint(-1, -1);
    DragBackStart = wxPoint(-1, -1);
    DragBackTarget = wxPoint(-1, -1);
    if (m_frame.HasCapture())
        m_frame.ReleaseMouse();
}

void BlockDrag::EndImage()
{
    if (!DragImage)
        return;
    DragImage->Hide();
    DragImage->EndDrag(); // releases the mouse
    delete DragImage;
    DragImage = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Tips and the flight back

void BlockDrag::SetTip(const wxString& text, bool pending, int width)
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
    TipWindow = new wxTipWindow(m_frame.m_panelWorksheet, text, width, &TipWindow, &bound);
    // The tip takes the keyboard focus; the worksheet, its parent, would scroll to show a child
    // that takes the focus, and the tip lies where the pointer is, not where the worksheet thinks.
    TipWindow->Bind(wxEVT_CHILD_FOCUS, [](wxChildFocusEvent&) {});
}

void BlockDrag::SetDragBackOrigin(const wxPoint& point)
{
    DragBackTarget = point;
}

void BlockDrag::SetDragBackOrigin()
{
    DragBackTarget = m_frame.ScreenToClient(wxGetMousePosition());
}

void BlockDrag::StartDragBack()
{
    DragBackStart = m_frame.ScreenToClient(wxGetMousePosition());
    DragBackSteps = FlightSteps;
    Timer.Start(FlightStepMs);
}

void BlockDrag::OnTimer(wxTimerEvent& WXUNUSED(event))
{
    if (!DragImage || !FlyingBack()) {
        Timer.Stop();
        return;
    }
    const int s = DragBackSteps;
    if (s >= 1) {
        // An equal part of the way per tick, from the drop point back to the target.
        const double n = FlightSteps;
        const double x = (DragBackTarget.x * (n - s) + DragBackStart.x * (double)s) / n;
        const double y = (DragBackStart.y * (double)s + DragBackTarget.y * (n - s)) / n;
        DragImage->Move(wxPoint((int)x, (int)y));
        DragBackSteps = s - 1;
        return;
    }
    Timer.Stop();
    EndImage();
    DragBackStart = wxPoint(-1, -1);
    DragBackSteps = 0;
    if (!DragBlockData.empty()) {
        DragBlockData.clear();
        m_frame.RevertToCurrent(); // a refused move: put the subtree back where it was
    }
    if (!PendingTip.empty()) {
        SetTip(PendingTip, false, PendingTipWidth);
        PendingTip.clear();
    }
}

// A block on its way from a palette or within the worksheet, from the start of the drag until it
// lands or has flown back: the drag image that follows the pointer, the insertion mark, the flight
// back of a refused block (with the timer that drives it), the tips that explain a refusal or a
// warning, and the one rule of where a moved subtree is thrown away. The main window decides where
// a block may land (the core's ChooseDropPlace) and links it in; everything else of the drag is
// kept here.
#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

class BXFrame;
class wxDC;
class wxGenericDragImage;
class wxTipWindow;
class wxTimerEvent;

class BlockDrag
{
public:
    // The drag runs on `frame`: its image is drawn over the frame, which captures the mouse.
    explicit BlockDrag(BXFrame& frame);
    ~BlockDrag();
    BlockDrag(const BlockDrag&) = delete;
    BlockDrag& operator=(const BlockDrag&) = delete;

    // --- Starting: the image shows at the pointer, which is also where a refused block returns ---
    // A new block of kind `toolId` from its palette entry, held by its palette grip.
    void BeginNew(int toolId, const wxBitmap& picture);
    // A subtree of the worksheet, moved or copied, written as worksheet text, held at `hotspot`
    // of the block; `picture` shows the part of the subtree that begins at `origin`.
    void BeginMove(int toolId, const wxString& text, const wxPoint& hotspot,
                   const wxBitmap& picture, const wxPoint& origin);

    // --- While it runs ---
    // The image follows the pointer (frame client coordinates).
    void Follow(const wxPoint& pointer);
    // Shows the insertion mark for the place `pos` (worksheet coordinates; (-1, -1) shows none),
    // painted InsertMarkPaintOffset lower; true when the mark moved, so that the worksheet is to be
    // repainted.
    bool ShowInsertMark(const wxPoint& pos);
    // Paints the insertion mark, if one shows (worksheet coordinates).
    void DrawInsertMark(wxDC& dc) const;
    // The image is taken off the window while the worksheet paints under it, then put back.
    void HideImage();
    void ShowImage();

    // --- Ending ---
    // The block has landed where the window put it: the image and the carried text go.
    void Land();
    // The block is refused and flies back to where the drag began; `tip`, if any, shows when it
    // has landed. A moved or copied subtree let go over the palette column is thrown away
    // instead and flies into the palette: a move is then a change of the worksheet, a copy none.
    // A refused move that flies back is put back where it was when it lands.
    void Refuse(const wxString& tip, int tipWidth, const wxPoint& pointer);
    // Another program took the pointer: the release will never come, so the block flies back
    // (a moved one is put back when it lands), without a tip.
    void CaptureLost();
    // Forgets the drag at once: no image, no subtree, no mark, no flight, no waiting tip; the mouse
    // is given back (a new or opened script).
    void Reset();

    // --- Tips ---
    // Shows a tip at the pointer, closed when the pointer leaves the square of 200 px around it;
    // with `pending`, keeps it for the end of the flight back.
    void SetTip(const wxString& text, bool pending, int width);

    // --- State, for reading ---
    // A drag, or its flight back, is under way.
    bool Dragging() const { return DragImage != nullptr; }
    bool FlyingBack() const { return DragBackStart != wxPoint(-1, -1); }
    // The flight's timer runs.
    bool Animating() const { return Timer.IsRunning(); }
    // The drag carries a subtree of the worksheet (moved or copied), not a new block.
    bool Moving() const { return !DragBlockData.empty(); }
    int GetDragToolId() const { return DragToolId; }
    wxPoint GetDragHotspot() const { return DragHotspot; }
    const wxString& GetDragBlockData() const { return DragBlockData; }
    wxPoint GetInsertMarkPos() const { return InsertMarkPos; }
    const wxBitmap* GetInsertMark() const { return DragInsertMark; }
    int GetDragBackSteps() const { return DragBackSteps; }
    wxPoint GetDragBackTarget() const { return DragBackTarget; }
    const wxString& GetPendingTip() const { return PendingTip; }
    int GetPendingTipWidth() const { return PendingTipWidth; }
    // The tip on screen; none once it has closed.
    wxTipWindow* GetTipWindow() const { return TipWindow; }

private:
    void BeginImage(const wxBitmap& picture, const wxPoint& hotspot);
    // Hides the drag image, ends the drag (which gives the mouse back) and frees the image.
    void EndImage();
    void SetDragBackOrigin(const wxPoint& point);
    void SetDragBackOrigin();
    void StartDragBack();
    // Whether the pointer (frame client coordinates) is over the left column: the palettes and
    // the property grid.
    bool OverPaletteColumn(const wxPoint& pointer) const;
    void OnTimer(wxTimerEvent& event);

    BXFrame& m_frame;
    wxGenericDragImage* DragImage = nullptr; // none outside a drag
    int DragToolId = 0;                      // kind of the dragged block
    wxPoint DragHotspot{0, 0};               // the pointer's place in the block
    wxString DragBlockData;                  // worksheet text of a moved or copied subtree
    wxBitmap* DragInsertMark = nullptr;      // the insertion mark's picture, owned
    wxPoint InsertMarkPos{-1, -1};           // (-1, -1): no insertion mark
    int DragBackSteps = 0;                   // steps of the flight back still to go
    wxPoint DragBackStart{-1, -1};           // frame client coordinates; (-1, -1): no flight
    wxPoint DragBackTarget{-1, -1};
    wxString PendingTip; // tip waiting for the flight back to end
    int PendingTipWidth = 0;
    wxTipWindow* TipWindow = nullptr; // the open tip; the tip window clears this when it closes
    wxTimer Timer;                    // the flight back, a step every 20 ms
};

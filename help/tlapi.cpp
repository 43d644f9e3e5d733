/*
 * Drives the program's single help window. tlFrame points at it, isopen accepts it only while its
 * alive marker holds, and tl_forget drops it when the window goes. tl_Open either places a new
 * window through tl_Placement on the parent's display or reuses the open one; every other call
 * forwards to the frame and fails while none is open.
 */
#include "tlapi.h"

#include "wxTomeletFrame.h"

#include <wx/display.h>

static wxTomeletFrame* tlFrame = nullptr;

void tl_forget(wxTomeletFrame* frame)
{
    if (tlFrame == frame)
        tlFrame = nullptr;
}

static bool isopen()
{
    return tlFrame && tlFrame->aliveMarker == TL_ALIVE_MARKER;
}

wxPoint tl_Placement(const wxRect* parent, const wxPoint& pos, const wxSize& size,
                     const wxRect& display, int corner)
{
    wxPoint pt = pos;
    // Bottom-left example: a parent at (100, 50) of 800 x 600 gives (100, 649). A 400 x 500 window
    // on a 1920 x 1080 display at the origin would reach 1149, so y moves to 579.
    if (parent && pos == wxDefaultPosition) {
        if (corner == TL_CORNER_BOTTOMLEFT)
            pt = wxPoint(parent->x, parent->y + parent->height - 1);
        else
            pt = wxPoint(parent->x + parent->width - 1, parent->y);
    }
    if (size != wxDefaultSize) {
        const wxRect& g = display;
        if (pt.x + size.x >= g.x + g.width)
            pt.x = g.x + g.width - 1 - size.x;
        if (pt.y + size.y >= g.y + g.height)
            pt.y = g.y + g.height - 1 - size.y;
        if (pt.x < g.x)
            pt.x = g.x;
        if (pt.y < g.y)
            pt.y = g.y;
    }
    return pt;
}

bool tl_Open(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
             const wxSize& size, long style, const unsigned char* document)
{
    wxRect parentRect;
    // Display 0 serves when there is no parent or when the parent lies on no display.
    unsigned displayIndex = 0;
    if (parent) {
        parentRect = wxRect(parent->GetScreenPosition(), parent->GetSize());
        const int d = wxDisplay::GetFromWindow(parent);
        if (d != wxNOT_FOUND)
            displayIndex = unsigned(d);
    }
    const wxRect display = wxDisplay(displayIndex).GetGeometry();
    const wxPoint pt =
        tl_Placement(parent ? &parentRect : nullptr, pos, size, display, tl_OpenCorner);

    // An open window keeps its position, size and title; only a different document pointer is
    // swapped in.
    if (isopen()) {
        if (tlFrame->GetContent() != document)
            tlFrame->SetContent(document);
        tlFrame->Show(true);
        return true;
    }
    tlFrame = new wxTomeletFrame(parent, id, title, pt, size, style, document);
    if (!isopen())
        return false;
    tlFrame->Show(true);
    return true;
}

bool tl_Close()
{
    if (!isopen())
        return false;
    wxTomeletFrame* frame = tlFrame;
    frame->Close(false);
    tlFrame = nullptr;
    return true;
}

bool tl_IsOpen()
{
    return isopen();
}

bool tl_SetTopic(unsigned long id)
{
    if (!isopen())
        return false;
    // Only the low 32 bits are passed, so with a 64-bit long, (unsigned long)-1 is cut to
    // 0xFFFFFFFF.
    return tlFrame->SetTopic(id & 0xFFFFFFFFul);
}

int tl_GetTopic()
{
    return isopen() ? tlFrame->GetTopic() : -1;
}

bool tl_SetContext(int flag)
{
    if (!isopen())
        return false;
    // A flag out of range fails with a debug assertion and returns false.
    wxCHECK_MSG(flag >= 0 && flag < 32, false, "flag >= 0 && flag < 32");
    tlFrame->SetContext(flag);
    return true;
}

bool tl_ClearContext(int flag)
{
    if (!isopen())
        return false;
    wxCHECK_MSG(flag >= -1 && flag < 32, false, "flag >= -1 && flag < 32");
    tlFrame->ClearContext(flag);
    return true;
}

bool tl_SetContextMask(unsigned long mask)
{
    if (!isopen())
        return false;
    tlFrame->SetContextMask(mask);
    return true;
}

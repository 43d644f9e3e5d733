#include "WorksheetFixture.h"

#include <wx/log.h>

using namespace guitest;

// A kind picture of w x h whose pixel (x, y) is (x, y, tag). The socket notch (x 8-18, rows 0-5)
// is transparent; below the header (rows 26 on) only the bar and plug (x < 27) are opaque.
wxBitmap* Coded(int w, int h, int tag, bool kindShape)
{
    wxImage image(w, h);
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.SetRGB(x, y, (unsigned char)x, (unsigned char)y, (unsigned char)tag);
            bool opaque = true;
            if (kindShape && x >= 8 && x <= 18 && y <= 5)
                opaque = false;
            if (kindShape && y >= 26 && x >= 27)
                opaque = false;
            image.SetAlpha(x, y, opaque ? 255 : 0);
        }
    return new wxBitmap(image);
}

// A main window without a target or settings; what it logs about missing files stays quiet.
BXFrame* NewFrame()
{
    wxLogNull quiet;
    return new BXFrame(nullptr);
}

CodedFrame::CodedFrame() : BXFrame(nullptr)
{
    Replace(Art.EventTail, Coded(21, 6, T_EVENT_TAIL, false));
    Replace(Art.FlowTail, Coded(160, 18, T_FLOW_TAIL, false));
    Replace(Art.FlowTail2, Coded(160, 18, T_FLOW_TAIL2, false));
    Replace(Art.ErrorMark, Coded(25, 23, T_ERROR, false));
}

void CodedFrame::Replace(wxBitmap*& mark, wxBitmap* coded)
{
    delete mark;
    mark = coded;
}

Origin OriginAt(const wxImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return Origin{-1, -1, -1};
    if (image.HasAlpha() && image.GetAlpha(x, y) == 0)
        return Origin{0, 0, 0};
    return Origin{image.GetBlue(x, y), image.GetRed(x, y), image.GetGreen(x, y)};
}

// The worksheet of a shown window at its final place: the start-up ticks have placed the sashes
// (which moves and resizes it) and it has been painted there.
::testing::AssertionResult SheetSettled(BXFrame* frame)
{
    const ::testing::AssertionResult ticks =
        Await("the start-up ticks over", [&] { return frame->StartUpDone(); });
    return ticks ? AwaitPainted(frame->m_panelWorksheet) : ticks;
}

std::string Describe(const Origin& o)
{
    return wxString::Format("tag %d (%d, %d)", o.tag, o.x, o.y).ToStdString();
}

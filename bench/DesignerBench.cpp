#include "DesignerBench.h"

#include "BXFrame.h"
#include "BXImages.h"
#include "GuiBench.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <cstdio>

namespace
{

// The window with its picture cache within reach.
class BenchFrame : public BXFrame
{
public:
    BenchFrame() : BXFrame(nullptr) {}
    BlockPictureCache& Cache() { return Art.PictureCache; }
};

// Where the worksheet was when it was last painted.
wxRect g_painted;

void NotePaint(wxPaintEvent& event)
{
    if (auto* sheet = dynamic_cast<wxWindow*>(event.GetEventObject()))
        g_painted = wxRect(sheet->GetScreenPosition(), sheet->GetClientSize());
    event.Skip();
}

} // namespace

BXFrame* NewBenchFrame(const std::function<void(BXFrame*)>& beforeShow)
{
    BXFrame* frame;
    {
        wxLogNull quiet; // no target, no settings
        frame = new BenchFrame;
    }
    frame->SetSize(1200, 900);
    if (beforeShow)
        beforeShow(frame);
    // Settled: the start-up ticks have placed the sashes, and the worksheet has been painted
    // where that left it. Measured before that, its size would change under a benchmark.
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    g_painted = wxRect();
    sheet->Bind(wxEVT_PAINT, NotePaint);
    frame->Show();
    if (!BenchWaitFor([&] {
            return frame->IsShownOnScreen() && frame->StartUpDone() &&
                   g_painted == wxRect(sheet->GetScreenPosition(), sheet->GetClientSize());
        }))
        fprintf(stderr, "the main window did not settle\n");
    sheet->Unbind(wxEVT_PAINT, NotePaint);
    return frame;
}

BlockPictureCache& PictureCacheOf(BXFrame* frame)
{
    return static_cast<BenchFrame*>(frame)->Cache();
}

void CloseBenchFrame(BXFrame* frame)
{
    frame->Destroy();
    BenchWaitFor([frame] { return wxTopLevelWindows.Find(frame) == nullptr; });
}

ToolInfo* AddBenchKind(BXFrame* frame, const char* category, const char* key, BenchParams params,
                       const unsigned char* png, unsigned png_size, const unsigned char* png2,
                       unsigned png2_size, const char* syntax, const char* header)
{
    auto* t = new ToolInfo;
    t->category = category;
    t->key = key;
    t->id = KindIdentifier(category, key);
    t->syntax = syntax;
    t->eventheader = header;
    t->width = 90;
    t->image = png2bitmap(png, png_size);
    t->image2 = png2 ? png2bitmap(png2, png2_size) : nullptr;
    for (auto& p : params) {
        t->plabel.Add(p.first);
        t->pkey.Add(p.first);
        t->pmask.Add(p.second);
        t->ptooltip.Add(wxString("About ") + p.first);
        t->pdefault.Add("");
    }
    // With its palette entry, as a target's kinds have one: a press on it starts a drag.
    const std::string c = category;
    wxScrolledWindow* page = c == "event"    ? frame->m_panelEvents
                             : c == "action" ? frame->m_panelActions
                             : c == "flow"   ? frame->m_panelFlow
                                             : frame->m_panelStore;
    t->paletteimage = c == "event"    ? png2bitmap(event_s_png, event_s_png_size)
                      : c == "action" ? png2bitmap(action_s_png, action_s_png_size)
                      : c == "flow"   ? png2bitmap(flow_s_png, flow_s_png_size)
                                      : png2bitmap(store_s_png, store_s_png_size);
    frame->AddKind(t, page);
    return t;
}

#include "DesignerBench.h"

#include "BXFrame.h"
#include "BXImages.h"

#include <wx/app.h>
#include <wx/log.h>

BXFrame* NewBenchFrame(const std::function<void(BXFrame*)>& beforeShow)
{
    BXFrame* frame;
    {
        wxLogNull quiet; // no target, no settings
        frame = new BXFrame(nullptr);
    }
    frame->SetSize(1200, 900);
    if (beforeShow)
        beforeShow(frame);
    frame->Show();
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield();
    return frame;
}

void CloseBenchFrame(BXFrame* frame)
{
    frame->BlockRoot.DeleteTree();
    frame->ToolDeleteAll();
    frame->Destroy();
    wxTheApp->Yield();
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
    t->next = frame->ToolList.next;
    frame->ToolList.next = t;
    return t;
}

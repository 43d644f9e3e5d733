// The worksheet of the main window at 10,000 blocks: one undo snapshot, restoring it with every
// picture rebuilt, pushing scripts apart, and painting what the window shows. Needs a display
// (run under xvfb-run).
#include "BXFrame.h"
#include "BXImages.h"
#include "GuiBench.h"
#include "NumberText.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include <functional>
#include <set>

namespace
{

BXFrame* frame = nullptr;
wxString worksheet; // project text of the 10,000-block worksheet

ToolInfo* AddKind(const char* category, const char* key,
                  std::initializer_list<std::pair<const char*, const char*>> params,
                  const unsigned char* png, unsigned png_size, const unsigned char* png2,
                  unsigned png2_size)
{
    auto* t = new ToolInfo;
    t->category = category;
    t->key = key;
    t->id = KindIdentifier(category, key);
    t->width = 90;
    t->image = png2bitmap(png, png_size);
    t->image2 = png2 ? png2bitmap(png2, png2_size) : nullptr;
    for (auto& p : params) {
        t->plabel.Add(p.first);
        t->pkey.Add(p.first);
        t->pmask.Add(p.second);
        t->ptooltip.Add("");
        t->pdefault.Add("");
    }
    t->next = frame->ToolList.next;
    frame->ToolList.next = t;
    return t;
}

// 100 scripts: an event holding 9 loops of 10 actions each, every block with its own values,
// laid out in a grid as a user would place them.
wxString BuildWorksheet(int blocks)
{
    const ToolInfo* ev = AddKind("event", "button", {{"Button", "Button_1>1,Button_2>2"}},
                                 event_png, event_png_size, nullptr, 0);
    const ToolInfo* loop = AddKind("flow", "repeat", {{"var", ""}, {"times", "0~100"}}, flow_png,
                                   flow_png_size, flow2_png, flow2_png_size);
    const ToolInfo* act =
        AddKind("action", "play",
                {{"text", ""}, {"*file", "*.wav"}, {"n", "0~9999"}, {"mode", "Off>0,On>1"}},
                action_png, action_png_size, action2_png, action2_png_size);
    wxString text;
    int made = 0;
    for (int script = 0; made < blocks; ++script) {
        const int x = 20 + (script % 10) * 420;
        const int y = 20 + (script / 10) * 3000;
        wxString body;
        int loops = 0;
        ++made;
        wxString inner;
        for (int l = 0; l < 9 && made < blocks; ++l, ++loops) {
            ++made;
            wxString actions;
            int n = 0;
            for (int a = 0; a < 10 && made < blocks; ++a, ++n, ++made)
                actions +=
                    wxString::Format("%d\t0 0\t0\t\"Hello %d\"\t\"/media/s%d.wav\"\t%d\t%d\n",
                                     act->id, made, made, made % 9999, made % 2);
            inner += wxString::Format("%d\t0 0\t%d\t\"count%d\"\t%d\n", loop->id, n, made, l + 1) +
                     actions;
        }
        text +=
            wxString::Format("%d\t%d %d\t%d\t%d\n", ev->id, x, y, loops, script % 2 + 1) + inner;
    }
    return text;
}

int CountBlocks(const Block* list)
{
    int n = 0;
    for (const Block* b = list->m_next; b; b = b->m_next) {
        ++n;
        if (b->m_childroot)
            n += CountBlocks(b->m_childroot);
    }
    return n;
}

// Resident memory of the whole process.
double ResidentMiB()
{
    wxTextFile status;
    if (!status.Open("/proc/self/status"))
        return 0;
    for (wxString line = status.GetFirstLine(); !status.Eof(); line = status.GetNextLine())
        if (line.StartsWith("VmRSS:"))
            return (double)ReadWholeNumber(line.Mid(6)) / 1024;
    return 0;
}

void BM_Snapshot(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    size_t bytes = 0;
    for (auto _ : state) {
        const wxString text = frame->SerializeAll(false);
        bytes = text.length() * sizeof(wxChar);
        benchmark::DoNotOptimize(text);
    }
    state.counters["blocks"] = CountBlocks(&frame->BlockRoot);
    state.counters["snapshot_KiB"] = (double)bytes / 1024;
    state.counters["100_steps_MiB"] = 100.0 * bytes / (1024 * 1024);
}

// The undo case: the pictures of the worksheet were composed before.
void BM_RestoreWarm(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    for (auto _ : state)
        frame->UnSerializeAll(worksheet, false);
    state.counters["cached_pictures"] = (double)frame->PictureCache.PictureCount();
}

// Opening a script: nothing composed yet.
void BM_RestoreCold(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        frame->BlockRoot.DeleteTree();
        frame->PictureCache.Clear();
        state.ResumeTiming();
        frame->UnSerializeAll(worksheet, false);
    }
    // Pixels of the distinct pictures the blocks hold (blocks that look alike share one).
    size_t bytes = 0;
    std::set<const void*> seen;
    std::function<void(const Block*)> sum = [&](const Block* list) {
        for (const Block* b = list->m_next; b; b = b->m_next) {
            if (b->m_bitmap && seen.insert(b->m_bitmap->GetRefData()).second)
                bytes += (size_t)b->m_bitmap->GetWidth() * b->m_bitmap->GetHeight() * 4;
            if (b->m_childroot)
                sum(b->m_childroot);
        }
    };
    sum(&frame->BlockRoot);
    state.counters["picture_MiB"] = (double)bytes / (1024 * 1024);
    state.counters["process_RSS_MiB"] = ResidentMiB();
}

void BM_LayoutWorksheet(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    for (auto _ : state)
        frame->LayoutWorksheet();
}

void BM_CalcWorksheetOutline(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    for (auto _ : state)
        frame->CalcWorksheetOutline();
}

// The paint handler on the shown window, scrolled into the middle of the worksheet.
void BM_PaintVisible(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    frame->CalcWorksheetOutline();
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    sheet->Scroll(400 / 5, 9000 / 5);
    wxTheApp->Yield();
    for (auto _ : state) {
        sheet->Refresh(false);
        sheet->Update();
    }
    state.counters["client_w"] = sheet->GetClientSize().x;
    state.counters["client_h"] = sheet->GetClientSize().y;
}

// Drawing the same visible area into a memory device context: the drawing alone.
void BM_DrawVisibleToMemory(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    const wxSize size = frame->m_panelWorksheet->GetClientSize();
    wxBitmap target(size, 24);
    wxMemoryDC dc(target);
    dc.SetDeviceOrigin(-400, -9000);
    for (auto _ : state) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetClippingRegion(wxRect(wxPoint(400, 9000), size));
        frame->DrawBlock(dc, frame->BlockRoot.m_next, wxPoint(0, 0));
        dc.DestroyClippingRegion();
    }
}

} // namespace

BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreCold)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayoutWorksheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcWorksheetOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintVisible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawVisibleToMemory)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(
        argc, argv,
        [] {
            {
                wxLogNull quiet; // no target, no settings
                frame = new BXFrame(nullptr);
            }
            frame->SetSize(1200, 900);
            frame->Show();
            for (int i = 0; i < 20; ++i)
                wxTheApp->Yield();
            worksheet = BuildWorksheet(10000);
        },
        [] {
            frame->BlockRoot.DeleteTree();
            frame->ToolDeleteAll();
            frame->Destroy();
            wxTheApp->Yield();
        });
}

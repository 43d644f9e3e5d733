// The worksheet of the main window at 10,000 blocks: one undo snapshot, restoring it with every
// picture rebuilt, pushing scripts apart, painting what the window shows, and dragging and dropping
// blocks in a script in the middle. Needs a display (run under xvfb-run).
#include "BXFrame.h"
#include "BXImages.h"
#include "DesignerBench.h"
#include "GuiBench.h"
#include "NumberText.h"
#include "WorksheetLayout.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

namespace
{

BXFrame* frame = nullptr;
wxString worksheet; // project text of the 10,000-block worksheet

// 100 scripts: an event holding 9 loops of 10 actions each, every block with its own values,
// laid out in a grid as a user would place them.
wxString BuildWorksheet(int blocks)
{
    const ToolInfo* ev =
        AddBenchKind(frame, "event", "button", {{"Button", "Button_1>1,Button_2>2"}}, event_png,
                     event_png_size, nullptr, 0);
    const ToolInfo* loop = AddBenchKind(frame, "flow", "repeat", {{"var", ""}, {"times", "0~100"}},
                                        flow_png, flow_png_size, flow2_png, flow2_png_size);
    const ToolInfo* act =
        AddBenchKind(frame, "action", "play",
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
        // As the undo list takes it: the text, held as UTF-8.
        const std::string text = UndoSnapshots::Encode(frame->SerializeAll(false));
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["blocks"] = CountBlocks(&frame->GetBlockRoot());
    state.counters["snapshot_KiB"] = (double)bytes / 1024;
    state.counters["100_steps_MiB"] = 100.0 * bytes / (1024 * 1024);
}

// The undo case: the pictures of the worksheet were composed before.
void BM_RestoreWarm(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    for (auto _ : state)
        frame->UnSerializeAll(worksheet, false);
    state.counters["cached_pictures"] = (double)PictureCacheOf(frame).PictureCount();
}

// Opening a script: nothing composed yet.
void BM_RestoreCold(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        frame->ClearWorksheet();
        PictureCacheOf(frame).Clear();
        state.ResumeTiming();
        frame->UnSerializeAll(worksheet, false);
    }
    // Pixels the pictures hold: blocks keep sizes and looks, composed parts are made when painted.
    size_t bytes = 0;
    std::function<void(const Block*)> sum = [&](const Block* list) {
        for (const Block* b = list->m_next; b; b = b->m_next) {
            if (b->m_bitmap && b->m_bitmap->GetRefData())
                bytes += (size_t)b->m_bitmap->GetWidth() * b->m_bitmap->GetHeight() * 4;
            if (b->m_childroot)
                sum(b->m_childroot);
        }
    };
    sum(&frame->GetBlockRoot());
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
        frame->DrawBlock(dc, frame->GetBlockRoot().m_next, wxPoint(0, 0));
        dc.DestroyClippingRegion();
    }
}

// ---------------------------------------------------------------------------------------------
// Drag and drop on the same worksheet

// The n-th top-level block (script) of the worksheet.
Block* Script(int n)
{
    Block* b = frame->GetBlockRoot().m_next;
    for (int i = 0; b && i < n; ++i)
        b = b->m_next;
    return b;
}

// Makes the worksheet show a worksheet position and returns it in frame client coordinates.
wxPoint ShowOnSheet(const wxPoint& pt)
{
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    sheet->Scroll(std::max(0, pt.x - 300) / 5, std::max(0, pt.y - 300) / 5);
    wxTheApp->Yield();
    return frame->ScreenToClient(sheet->ClientToScreen(sheet->CalcScrolledPosition(pt)));
}

wxMouseEvent FrameMouse(wxEventType type, const wxPoint& at, bool left)
{
    wxMouseEvent event(type);
    event.SetEventObject(frame);
    event.SetPosition(at);
    event.m_leftDown = left;
    return event;
}

// A palette drag of a kind, begun by a press on its palette entry.
void BeginPaletteDrag(const ToolInfo* kind)
{
    wxWindow* entry = wxWindow::FindWindowById(kind->id, frame);
    if (!entry)
        return;
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(entry);
    down.SetPosition(wxPoint(20, 10));
    down.m_leftDown = true;
    entry->GetEventHandler()->ProcessEvent(down);
}

const ToolInfo* ActionKind()
{
    return frame->GetToolList().Find(KindIdentifier("action", "play"));
}

// The pointer (frame client coordinates) that puts a dragged block's hot point on the header of
// `target`.
wxPoint OverHeader(const Block* target)
{
    const wxPoint abs = frame->BlockAbsPos(target);
    return ShowOnSheet(wxPoint(abs.x + 1 + 20, abs.y + 5 + 10));
}

// One motion event of a palette drag over a script in the middle of the worksheet: the image
// follows, the drop target is searched, the insertion mark moves between two actions.
void BM_DragMotion(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    frame->CalcWorksheetOutline();
    Block* loop = Script(55)->m_childroot->m_next;
    const wxPoint a = OverHeader(loop->m_childroot->m_next);
    const wxPoint b = a + wxPoint(0, HeaderHeight); // over the next action's header
    BeginPaletteDrag(ActionKind());
    if (!frame->GetDrag().Dragging())
        state.SkipWithError("no drag started");
    bool odd = false;
    for (auto _ : state) {
        wxMouseEvent event = FrameMouse(wxEVT_MOTION, odd ? b : a, true);
        frame->ProcessWindowEvent(event);
        if (state.range(0))
            frame->m_panelWorksheet->Update(); // with the repaint the mark asks for
        odd = !odd;
    }
    state.counters["mark_moves"] = frame->GetDrag().GetInsertMarkPos() != wxPoint(-1, -1);
    frame->ResetDragDrop();
}

// One accepted drop of a palette block onto an action in a script in the middle of the
// worksheet: linking in, pictures, layout, outline, the undo snapshot and the checks.
void BM_DropIntoMiddleScript(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    frame->CalcWorksheetOutline();
    for (auto _ : state) {
        state.PauseTiming();
        Block* target = Script(55)->m_childroot->m_next->m_childroot->m_next;
        const wxPoint at = OverHeader(target);
        BeginPaletteDrag(ActionKind());
        wxMouseEvent move = FrameMouse(wxEVT_MOTION, at, true);
        frame->ProcessWindowEvent(move);
        state.ResumeTiming();
        wxMouseEvent up = FrameMouse(wxEVT_LEFT_UP, at, false);
        frame->ProcessWindowEvent(up);
        state.PauseTiming();
        if (frame->GetDrag().Dragging())
            state.SkipWithError("the drop was refused");
        state.ResumeTiming();
    }
    state.counters["undo_entries"] = (double)frame->GetHistory().Entries().GetCount();
    state.counters["process_RSS_MiB"] = ResidentMiB();
}

// Moves the pointer to a screen position and waits (a bounded while) until it is there.
void PlacePointer(const wxPoint& at)
{
    wxUIActionSimulator().MouseMove(at);
    for (int i = 0; i < 1000 && wxGetMousePosition() != at; ++i) {
        wxTheApp->Yield();
        wxMilliSleep(1);
    }
}

// Starting the move of a whole 100-block script: the subtree picture, its text, taking it out.
void BM_StartMove100(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    frame->CalcWorksheetOutline();
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    int blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Block* script = Script(55);
        blocks = 1 + CountBlocks(script->m_childroot);
        const wxPoint abs = frame->BlockAbsPos(script);
        ShowOnSheet(abs + wxPoint(10, 20));
        const wxPoint press = sheet->CalcScrolledPosition(abs + wxPoint(10, 20));
        // The pointer itself goes where the events say, as when a user drags: the drag image
        // appears at the pointer.
        PlacePointer(sheet->ClientToScreen(press + wxPoint(20, 0)));
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(sheet);
        down.SetPosition(press);
        down.m_leftDown = true;
        sheet->GetEventHandler()->ProcessEvent(down);
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetEventObject(sheet);
        motion.SetPosition(press + wxPoint(20, 0));
        motion.m_leftDown = true;
        state.ResumeTiming();
        sheet->GetEventHandler()->ProcessEvent(motion);
        state.PauseTiming();
        if (!frame->GetDrag().Dragging())
            state.SkipWithError("no drag started");
        // Put the script back, as a refused move does.
        frame->ResetDragDrop();
        frame->UndoStep();
        state.ResumeTiming();
    }
    state.counters["subtree_blocks"] = blocks;
}

} // namespace

BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreCold)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayoutWorksheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcWorksheetOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintVisible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawVisibleToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMotion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropIntoMiddleScript)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_StartMove100)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(
        argc, argv,
        [] {
            frame = NewBenchFrame();
            worksheet = BuildWorksheet(10000);
        },
        [] { CloseBenchFrame(frame); });
}

// Parameter checks and the property grid at 10,000 blocks in 100 scripts: the checks run after
// every click and edit, the grid is rebuilt on every focus change. Needs a display
// (xvfb-run -a build/bench/bench_parameters).
#include "BXFrame.h"
#include "BXImages.h"
#include "DesignerBench.h"
#include "GuiBench.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/log.h>

namespace
{

BXFrame* frame = nullptr;

const ToolInfo* ev;
const ToolInfo* loop;
const ToolInfo* act;

// 100 scripts: an event holding 9 loops of 10 actions each. Each loop sets one of `fields` store
// fields; every action has 8 parameters, and its file parameter names either a missing file or
// the store field of its loop (a valid name, so the check looks for the field).
wxString BuildWorksheet(int blocks, int fields)
{
    wxString text;
    int made = 0;
    int loopNumber = 0;
    for (int script = 0; made < blocks; ++script) {
        const int x = 20 + (script % 10) * 420;
        const int y = 20 + (script / 10) * 3000;
        ++made;
        wxString inner;
        int loops = 0;
        for (int l = 0; l < 9 && made < blocks; ++l, ++loops) {
            const wxString field = wxString::Format("count%d", loopNumber++ % fields);
            ++made;
            wxString actions;
            int n = 0;
            for (int a = 0; a < 10 && made < blocks; ++a, ++n, ++made) {
                const wxString file = made % 2 ? field : wxString::Format("/media/s%d.wav", made);
                actions += wxString::Format("%d\t0 0\t0\t\"Hello %d\"\t\"%s\"\t%d\t%d\t\"%s\"\t%d\t"
                                            "\"Lamp\"\t%d\n",
                                            act->id, made, file, made % 9999, made % 2, field,
                                            made % 9, made % 50);
            }
            inner +=
                wxString::Format("%d\t0 0\t%d\t\"%s\"\t%d\n", loop->id, n, field, l + 1) + actions;
        }
        text +=
            wxString::Format("%d\t%d %d\t%d\t%d\n", ev->id, x, y, loops, script % 2 + 1) + inner;
    }
    return text;
}

Block* FirstAction()
{
    return frame->GetBlockRoot().m_next->m_childroot->m_next->m_childroot->m_next;
}

void BM_CheckAllBlocks(benchmark::State& state)
{
    frame->UnSerializeAll(BuildWorksheet(10000, (int)state.range(0)), false);
    int problems = 0;
    for (auto _ : state)
        problems = frame->CheckAllBlocks();
    state.counters["problems"] = problems;
}

void BM_RefreshParameters(benchmark::State& state)
{
    frame->UnSerializeAll(BuildWorksheet(10000, 200), false);
    frame->SetBlockFocus(FirstAction(), false);
    for (auto _ : state)
        frame->RefreshParameters();
    wxArrayString fields;
    frame->GetBlockRoot().CollectVariables(&fields, frame->GetSystemFuncs());
    state.counters["store_fields"] = (double)fields.GetCount();
    state.counters["rows"] = (double)frame->m_propertyGrid->GetRoot()->GetChildCount();
    frame->SetBlockFocus(nullptr, false);
}

} // namespace

// Goal: 10 ms at 10,000 blocks, whatever the number of store fields named by file parameters.
BENCHMARK(BM_CheckAllBlocks)->Arg(200)->Arg(900)->Unit(benchmark::kMillisecond);
// Goal: 5 ms for a block of 8 parameters with 200 store fields in the worksheet.
BENCHMARK(BM_RefreshParameters)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(
        argc, argv,
        [] {
            frame = NewBenchFrame([](BXFrame* f) {
                f->m_splitterFrame->SetSashPosition(400);
                f->m_splitterPanel->SetSashPosition(300);
            });
            ev = AddBenchKind(frame, "event", "button", {{"Button", "Button_1>1,Button_2>2"}},
                              event_png, event_png_size);
            loop = AddBenchKind(frame, "flow", "repeat", {{"var", ""}, {"times", "0~100"}},
                                action_png, action_png_size, action2_png, action2_png_size);
            act = AddBenchKind(frame, "action", "play",
                               {{"text", ""},
                                {"file", "*.wav *.mp3"},
                                {"n", "0~9999"},
                                {"mode", "Off>0,On>1"},
                                {"var", ""},
                                {"level", "_Off>0,0~9"},
                                {"target", "_>0,Lamp>1,Bell>2"},
                                {"step", "0~100"}},
                               action_png, action_png_size, action2_png, action2_png_size);
        },
        [] {
            frame->SetBlockFocus(nullptr, false);
            CloseBenchFrame(frame);
        });
}

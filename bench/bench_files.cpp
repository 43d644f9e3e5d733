// Save and Open of a 10,000-block script from the real main window: Save (the Ctrl+S command: the
// focused block gives up the focus with an undo snapshot, every generation pass, the file written)
// and Open up to the first painted worksheet. Needs a display: xvfb-run -a build/bench/bench_files
#include "BXFrame.h"
#include "BXImages.h"
#include "DesignerBench.h"
#include "GuiBench.h"
#include "ReplaceableChooser.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace
{

BXFrame* frame = nullptr;
wxString worksheet; // project text of the 10,000-block worksheet
wxString folder;

// 100 scripts: a button event holding 9 counting loops of 10 actions each, every block with its
// own values, laid out in a grid as a user would place them.
wxString BuildWorksheet(int blocks)
{
    const ToolInfo* ev = AddBenchKind(
        frame, "event", "button", {{"Button", "Button_1>1,Button_2>2"}}, event_png, event_png_size,
        nullptr, 0, "if (button == $Button) {/}", "function on_press(button)");
    const ToolInfo* loop = AddBenchKind(
        frame, "flow", "loop", {{"var", ""}, {"oper", "is>0,counts_to>6"}, {"value", "_>0,0~100"}},
        flow_png, flow_png_size, flow2_png, flow2_png_size);
    const ToolInfo* act = AddBenchKind(
        frame, "action", "play",
        {{"text", ""}, {"file", "*.wav"}, {"n", "0~9999"}, {"mode", "Off>0,On>1"}}, action_png,
        action_png_size, action2_png, action2_png_size, "play($file, $text, $n, $mode);");
    wxString text;
    int made = 0;
    for (int script = 0; made < blocks; ++script) {
        const int x = 20 + (script % 10) * 420;
        const int y = 20 + (script / 10) * 3000;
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
            inner +=
                wxString::Format("%d\t0 0\t%d\t\"count%d\"\t6\t%d\n", loop->id, n, made, l + 1) +
                actions;
        }
        text +=
            wxString::Format("%d\t%d %d\t%d\t%d\n", ev->id, x, y, loops, script % 2 + 1) + inner;
    }
    return text;
}

// Saves the worksheet as Save as does, its file dialog answered with `path`; whether it was saved.
bool SaveBenchScriptAs(const wxString& path)
{
    SetFileChooser([path](const FileChooserRequest&) { return wxArrayString(1, &path); });
    wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
    frame->ProcessWindowEvent(saveAs);
    SetFileChooser(FileChooserFunc());
    return frame->GetActiveScript() == path && !frame->GetHistory().IsChanged();
}

void SendSave()
{
    wxCommandEvent save(wxEVT_TOOL, wxID_SAVE);
    save.SetEventObject(frame);
    frame->ProcessWindowEvent(save);
}

void BM_SaveFromWindow(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    // The file exists from here on: Save asks for no path.
    if (!SaveBenchScriptAs(folder + "/big.zlk"))
        state.SkipWithError("the script was not saved");
    Block* focus = frame->GetBlockRoot().m_next->m_childroot->m_next;
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A changed value and a focused block, as after an edit.
        focus->m_params.Set(0, (++flip % 2) ? "count_a" : "count_b");
        frame->SetBlockFocus(focus, false);
        state.ResumeTiming();
        SendSave();
    }
    state.counters["file_KiB"] = (double)wxFileName::GetSize(folder + "/big.zlk").ToULong() / 1024;
    state.counters["saved"] = !frame->GetHistory().IsChanged();
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    frame->UnSerializeAll(worksheet, false);
    if (!SaveBenchScriptAs(folder + "/big.zlk"))
        state.SkipWithError("the script was not saved");
    for (auto _ : state) {
        state.PauseTiming();
        frame->ClearWorksheet();
        PictureCacheOf(frame).Clear();
        state.ResumeTiming();
        frame->OpenScript(folder + "/big.zlk");
        frame->m_panelWorksheet->Update();
    }
}

} // namespace

BENCHMARK(BM_SaveFromWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(
        argc, argv,
        [] {
            folder = wxFileName::CreateTempFileName("bench-files");
            wxRemoveFile(folder);
            wxMkdir(folder);
            frame = NewBenchFrame();
            worksheet = BuildWorksheet(10000);
        },
        [] {
            CloseBenchFrame(frame);
            wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
        });
}

// The open road of a large script with the demo target's real kinds and pictures: the script
// file read, the worksheet rebuilt and its first view painted; undo and redo; and the memory of
// the process (its resident size, read from the system) with the worksheet open and 100 undo
// steps taken. 10,000 blocks in 100 scripts, every block with its own values. Needs a display
// (run under xvfb-run).
#include "BXFrame.h"
#include "DesignerBench.h"
#include "GuiBench.h"
#include "NumberText.h"
#include "ProjectText.h"
#include "ReplaceableChooser.h"
#include "ScriptFile.h"
#include "XWindows.h"
#include "cfgKit.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/stopwatch.h>
#include <wx/textfile.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{

BXFrame* frame = nullptr;
wxString scriptPath;

// Resident memory of the whole process, and its peak.
double StatusMiB(const char* field)
{
    wxTextFile status;
    if (!status.Open("/proc/self/status"))
        return 0;
    for (wxString line = status.GetFirstLine(); !status.Eof(); line = status.GetNextLine())
        if (line.StartsWith(field))
            return (double)ReadWholeNumber(line.Mid(strlen(field))) / 1024;
    return 0;
}

void AddDemoKinds()
{
    cfgKit target(wxString(TESSEL_SOURCE_DIR) + "/target/srboard.zpd");
    const struct {
        const char* section;
        const char* category;
        wxScrolledWindow* page;
    } categories[] = {{"Event", "event", frame->m_panelEvents},
                      {"Action", "action", frame->m_panelActions},
                      {"Flow", "flow", frame->m_panelFlow},
                      {"Store", "store", frame->m_panelStore}};
    for (const auto& c : categories)
        for (int i = 0;; ++i) {
            const wxString key = target.getkey(c.section, i);
            if (key.empty())
                break;
            frame->ToolAdd(c.page, key, target.gets(c.section, key, ""), c.category, target);
        }
}

// 100 scripts as a user lays them out: a button event holding 9 loops of 10 actions each
// (plays and waits in turn), every block with its own values.
wxString BuildProject(int blocks)
{
    const int button = KindIdentifier("event", "Button");
    const int loop = KindIdentifier("flow", "loop");
    const int play = KindIdentifier("action", "Play");
    const int wait = KindIdentifier("action", "Wait");
    wxString text;
    int made = 0;
    for (int script = 0; made < blocks; ++script) {
        wxString inner;
        int loops = 0;
        ++made;
        for (int l = 0; l < 9 && made < blocks; ++l, ++loops) {
            ++made;
            wxString actions;
            int n = 0;
            for (int a = 0; a < 10 && made < blocks; ++a, ++n, ++made)
                actions += a % 2 ? wxString::Format("%d\t0 0\t0\t%d\n", wait, made % 60000)
                                 : wxString::Format("%d\t0 0\t0\t\"/media/s%d.wav\"\t%d\n", play,
                                                    made, made % 101);
            inner +=
                wxString::Format("%d\t0 0\t%d\tcount%d\t%d\t%d\n", loop, n, made, l % 7, l + 2) +
                actions;
        }
        text += wxString::Format("%d\t%d %d\t%d\t%d\n", button, 20 + (script % 10) * 420,
                                 20 + (script / 10) * 3000, loops, script % 4 + 1) +
                inner;
    }
    return text;
}

// Before an Open: an empty script opened, so that Open asks nothing.
void OpenEmpty()
{
    frame->OpenProject("");
}

// The Open command with the chooser answered by the script's path, and the view painted.
void OpenScript()
{
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    open.SetEventObject(frame);
    frame->ProcessWindowEvent(open);
    frame->m_panelWorksheet->Update();
}

void BM_OpenToFirstView(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        OpenEmpty();
        PictureCacheOf(frame).DropMeasures(); // as the first open after start-up
        frame->m_panelWorksheet->Scroll(0, 0);
        state.ResumeTiming();
        OpenScript();
    }
    state.counters["process_RSS_MiB"] = StatusMiB("VmRSS:");
    state.counters["peak_RSS_MiB"] = StatusMiB("VmHWM:");
}

// 100 edits, each leaving the focus and so taking an undo snapshot.
void TakeHundredSteps()
{
    Block* first = frame->GetBlockRoot().m_next;
    for (int step = 0; step < 100 && first; ++step) {
        Block* script = first;
        for (int s = 0; s < step % 50 && script->m_next; ++s)
            script = script->m_next;
        Block* action = script->m_childroot->m_next->m_childroot->m_next;
        // As an in-place editor changes a value: the block and its rows show it, and the step
        // is recorded.
        frame->SetBlockFocus(action, true);
        action->SetParameter(1, wxString::Format("%d", step));
        frame->UpdateBitmapParams(action);
        frame->RefreshParameters();
        frame->RecordChange();
        frame->SetBlockFocus(nullptr, true);
    }
}

void BM_MemoryWithHundredUndoSteps(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        OpenEmpty();
        OpenScript();
        state.ResumeTiming();
        TakeHundredSteps();
    }
    state.counters["undo_entries"] = (double)frame->GetHistory().Entries().GetCount();
    state.counters["undo_MiB"] = (double)frame->GetHistory().Entries().Bytes() / (1024 * 1024);
    state.counters["process_RSS_MiB"] = StatusMiB("VmRSS:");
}

// Undo and redo in turn on the opened worksheet after the hundred steps.
void BM_UndoRedo(benchmark::State& state)
{
    OpenEmpty();
    OpenScript();
    TakeHundredSteps();
    bool undo = true;
    for (auto _ : state) {
        wxCommandEvent command(wxEVT_MENU, undo ? wxID_UNDO : wxID_REDO);
        command.SetEventObject(frame);
        frame->ProcessWindowEvent(command);
        undo = !undo;
    }
}

// The view first painted right after scrolling to a place not shown before.
void BM_PaintAfterScroll(benchmark::State& state)
{
    OpenEmpty();
    OpenScript();
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    const wxSize virt = sheet->GetVirtualSize();
    int place = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PictureCacheOf(frame).DropPictures(); // nothing composed before
        const int x = (place * 1237) % std::max(1, virt.x - 800);
        const int y = (place * 7919) % std::max(1, virt.y - 600);
        ++place;
        sheet->Scroll(x / 5, y / 5);
        state.ResumeTiming();
        sheet->Refresh(false);
        sheet->Update();
    }
}

// A started program, reaped when it ends.
struct Program : wxProcess {
    bool ended = false;
    void OnTerminate(int, int) override { ended = true; }
};

// Peak resident size of another process, from the system.
double PeakMiBOf(long pid)
{
    wxTextFile status;
    if (!status.Open(wxString::Format("/proc/%ld/status", pid)))
        return 0;
    for (wxString line = status.GetFirstLine(); !status.Eof(); line = status.GetNextLine())
        if (line.StartsWith("VmHWM:"))
            return (double)ReadWholeNumber(line.Mid(6)) / 1024;
    return 0;
}

// Whether the RGB bytes of a window (w pixels a row) hold the given run of pixels somewhere.
bool HoldsRun(const std::vector<unsigned char>& rgb, int w, const std::vector<unsigned char>& run)
{
    if (rgb.empty() || run.empty() || w <= 0)
        return false;
    const size_t row = (size_t)w * 3;
    for (size_t y = 0; y + row <= rgb.size(); y += row)
        for (size_t x = 0; x + run.size() <= row; x += 3)
            if (std::equal(run.begin(), run.end(), rgb.begin() + y + x))
                return true;
    return false;
}

// The designer program started as a user starts it, with the 10,000-block script remembered in
// its settings, until the script's first block shows in its window: the header of that block
// (kind picture and value boxes, 60 pixels of one row) is looked for in what the window shows.
// Its peak resident size is read then, before it is closed.
void BM_StartupRememberedScript(benchmark::State& state)
{
    // The row of the first block's picture that the window must show.
    OpenScript();
    const Block* first = frame->GetBlockRoot().m_next;
    const wxImage picture = first ? first->m_bitmap->ConvertToImage() : wxImage();
    std::vector<unsigned char> run;
    for (int x = 20; picture.IsOk() && x < 80; ++x)
        for (unsigned char c :
             {picture.GetRed(x, 12), picture.GetGreen(x, 12), picture.GetBlue(x, 12)})
            run.push_back(c);

    const wxString home = wxFileName::CreateTempFileName("home");
    wxRemoveFile(home);
    wxFileName::Mkdir(home + "/.tessel-designer", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFFile ini(home + "/.tessel-designer/Tessel.ini", "w");
    ini.Write("[Settings]\nTargetModel=srboard\nframe=0,0,1200,900\n[Recent]\nactive=" +
              scriptPath + "\n");
    ini.Close();
    const wxString title = "Tessel [srboard] - " + wxFileName(scriptPath).GetName();
    const wxString program = wxString(TESSEL_STAGE_DIR) + "/bin/tessel-designer";

    double seconds = 0, peak = 0;
    for (auto _ : state) {
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env["HOME"] = home;
        Program process;
        const wchar_t* argv[] = {program.wc_str(), nullptr};
        wxStopWatch watch;
        const long pid = wxExecute(argv, wxEXEC_ASYNC, &process, &env);
        if (pid <= 0) {
            state.SkipWithError("the designer did not start");
            break;
        }
        bool shown = false;
        while (!shown && watch.Time() < 30000) {
            for (const xwin::Window& w : xwin::FindByTitle(title.ToStdString(), pid))
                shown = shown || HoldsRun(xwin::Grab(w.id, 0, 0, w.width, w.height), w.width, run);
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        seconds = watch.Time() / 1000.0;
        state.SetIterationTime(seconds);
        peak = PeakMiBOf(pid);
        wxProcess::Kill(pid, wxSIGKILL);
        BenchWaitFor([&] { return process.ended; });
        if (!shown) {
            state.SkipWithError("the script's blocks did not show");
            break;
        }
    }
    state.counters["seconds_to_blocks"] = seconds;
    state.counters["peak_MiB"] = peak;
    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
}

} // namespace

BENCHMARK(BM_StartupRememberedScript)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OpenToFirstView)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MemoryWithHundredUndoSteps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PaintAfterScroll)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(
        argc, argv,
        [] {
            frame = NewBenchFrame();
            AddDemoKinds();
            SetFileChooser([](const FileChooserRequest&) { return wxArrayString(1, &scriptPath); });
            // The script file, written as the designer writes it.
            const wxString project = BuildProject(10000);
            Block blocks;
            ReadProjectText(project, &frame->GetToolList(), &blocks, nullptr, nullptr);
            scriptPath = wxFileName::CreateTempFileName("bench") + ".zlk";
            if (!SaveScript(scriptPath, "srboard", &blocks, &frame->GetToolList(),
                            frame->GetSystemFuncs(), project, "notes"))
                scriptPath.clear();
            blocks.DeleteTree();
        },
        [] {
            if (!scriptPath.empty())
                wxRemoveFile(scriptPath);
            CloseBenchFrame(frame);
        });
}

// Constructing the designer's main window with a target of 300 block kinds (75 per palette, three
// parameters each): settings, target file, palettes with their images, geometry. Needs a display:
//   xvfb-run -a build/bench/bench_designer
#include "BXApp.h"
#include "BXFrame.h"

#include "GuiBench.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/toplevel.h>

namespace
{

// Temporary stage folder holding bin, target and user; the tearDown in main removes all of it.
wxString g_root;
BXApp* g_designer = nullptr;

// Four palette sections of 75 kinds each, then one section per kind with its syntax and three
// parameters: 4 x 75 = 300 kinds, the count the benchmark checks.
std::string TargetText()
{
    std::string text = "[Settings]\nLabel=Bench\nSysFunc=millis random\nShared=Volume\n";
    const char* const sections[] = {"Event", "Action", "Flow", "Store"};
    const char* const categories[] = {"event", "action", "flow", "store"};
    for (int c = 0; c < 4; c++) {
        text += std::string("[") + sections[c] + "]\n";
        for (int i = 0; i < 75; i++)
            text += "Kind" + std::to_string(i) + "=[kind " + std::to_string(i) +
                    "]Tooltip of kind " + std::to_string(i) + "\n";
    }
    for (int c = 0; c < 4; c++)
        for (int i = 0; i < 75; i++)
            text += std::string("[") + categories[c] + ":Kind" + std::to_string(i) +
                    "]\n.syntax=\"op" + std::to_string(i) + "($level, $mode);\"\n" +
                    "Level=[level:0~100@50]Level\nMode=[mode:Off>0,On>1]Mode\n" +
                    "File=[file:*.wav]Sound\n";
    return text;
}

void MakeStage()
{
    // CreateTempFileName makes a file; it is removed so that its unique name can be used as the
    // stage folder.
    g_root = wxFileName::CreateTempFileName("bench-stage");
    wxRemoveFile(g_root);
    wxFileName::Mkdir(g_root + "/bin", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(g_root + "/target", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(g_root + "/user", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string target = TargetText();
    wxFFile(g_root + "/target/bench.zpd", "wb").Write(target.data(), target.size());
    const std::string settings = "[Settings]\nTargetModel=bench\n";
    wxFFile(g_root + "/user/Tessel.ini", "wb").Write(settings.data(), settings.size());

    // The running instance is saved and put back after the BXApp is made, so the benchmark
    // application stays the one the toolkit uses.
    wxAppConsole* running = wxApp::GetInstance();
    g_designer = new BXApp;
    wxApp::SetInstance(running);
    // The designer's folders point into the stage: the user folder's Tessel.ini names the bench
    // target.
    g_designer->InitFolders({g_root + "/bin/tessel-designer", g_root + "/user"});
    theApp = g_designer;
}

void BM_ConstructMainWindow300Kinds(benchmark::State& state)
{
    for (auto _ : state) {
        // Only construction is timed; counting the kinds and destroying the window run with timing
        // paused.
        auto* frame = new BXFrame(nullptr);
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        int kinds = 0;
        // The tool list starts at a head entry, so counting begins at its next.
        for (ToolInfo* t = frame->GetToolList().next; t; t = t->next)
            kinds++;
        if (kinds != 300)
            state.SkipWithError("target not read");
        frame->Destroy();
        // Destroy of a top-level window is deferred, so pending events are run until none is left
        // before the next construction.
        if (!BenchWaitFor([] { return wxTopLevelWindows.empty(); }))
            state.SkipWithError("the window was not destroyed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConstructMainWindow300Kinds)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv, MakeStage,
                            [] { wxFileName::Rmdir(g_root, wxPATH_RMDIR_RECURSIVE); });
}

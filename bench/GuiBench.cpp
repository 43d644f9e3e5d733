#include "GuiBench.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace
{

class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

} // namespace

bool BenchWaitFor(const std::function<bool()>& cond, int ms)
{
    wxStopWatch watch;
    for (;;) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (cond())
            return true;
        if (watch.Time() > ms)
            return false;
        wxMilliSleep(2); // spaces the checks; decides nothing
    }
}

int RunGuiBenchmarks(int argc, char** argv, const std::function<void()>& setUp,
                     const std::function<void()>& tearDown)
{
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    // Messages go to the error output: the toolkit's log window would show what was logged in a
    // modal dialog at the end, and an unattended run would wait there for ever.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxTheApp->CallOnInit())
        return 2;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        setUp();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        tearDown();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

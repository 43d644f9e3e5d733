// Entry of every GUI test program: a real application object, an active event loop for the tests
// to pump, the watch on arriving input that the helpers wait on, and toolkit assertions turned into
// test failures (a dialog would block the headless run).
#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace
{

class TestApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func << ": " << cond << " " << msg;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxSetAssertHandler(FailOnAssert);
    wxLog::SetLogLevel(wxLOG_Info);
    int rc = 2;
    if (wxTheApp->CallOnInit()) {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        guitest::StartWatchingInput();
        rc = RUN_ALL_TESTS();
        guitest::StopWatchingInput();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}

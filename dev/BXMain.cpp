// Entry of tessel-designer.
#include "BXApp.h"

#include <wx/init.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(BXApp);

int main(int argc, char** argv)
{
    // Failed internal checks neither stop the program nor open a dialog.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}

// Entry point of the relay configurator: assertion reports off, log level Info, then the toolkit.
#include "K5194ConfigApp.h"

#include <wx/log.h>

int main(int argc, char** argv)
{
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}

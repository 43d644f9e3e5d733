// Entry point of the relay configurator: assertion reports off, log level Info, then the toolkit.
#include "K5194ConfigApp.h"

#include <wx/log.h>

// The application object lives here, beside main: a macro in the library would be an object file
// that nothing refers to, and the linker would leave the application out.
wxIMPLEMENT_APP_NO_MAIN(K5194Config);

int main(int argc, char** argv)
{
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}

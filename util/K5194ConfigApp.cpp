/*
 * Starts the relay configurator and opens its help. OnInit records the application object, adds
 * PNG image support and shows the main window. ShowHelp opens the built-in help document beside a
 * window.
 */
#include "K5194ConfigApp.h"

#include "K5194ConfigAppFrame.h"
#include "tlapi.h"

#include <wx/image.h>

extern const unsigned char K5194_help[];

K5194Config* theApp = nullptr;

bool K5194Config::OnInit()
{
    theApp = this;
    wxImage::AddHandler(new wxPNGHandler);
    auto* frame = new K5194ConfigAppFrame(nullptr);
    const wxPoint pos = frame->GetPosition();
    // Keeps the window's horizontal place and halves its vertical offset, so it opens nearer the
    // top of the screen.
    frame->Move(pos.x, pos.y / 2);
    frame->Show(true);
    return true;
}

bool K5194Config::ShowHelp(wxWindow* parent, int topic)
{
    const bool open = tl_Open(parent, -1, "K5194 Configurator", wxDefaultPosition, wxSize(560, 400),
                              wxDEFAULT_FRAME_STYLE, K5194_help);
    // A topic is only set once the help window has opened.
    if (open && topic != -1)
        tl_SetTopic((unsigned long)topic);
    return open;
}

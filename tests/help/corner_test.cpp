// A program built with the configurator's corner opens its help window at the bottom-left corner
// of its main window, kept within the display.
#include "GuiTest.h"
#include "HelpWindowFinder.h"
#include "tlapi.h"
#include "wxTomeletFrame.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

using namespace guitest;

extern const unsigned char help_fixture[];

namespace
{

wxPoint OpenBeside(const wxPoint& pos, const wxSize& size)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "main", pos, size);
    EXPECT_TRUE(ShowAndWait(parent));
    EXPECT_TRUE(tl_Open(parent, -1, "K5194 Configurator", wxDefaultPosition, wxSize(560, 400),
                        wxDEFAULT_FRAME_STYLE, help_fixture));
    wxTomeletFrame* help = HelpWindow();
    const wxPoint where = help ? help->GetPosition() : wxDefaultPosition;
    EXPECT_EQ(parent->GetScreenPosition(), pos);
    parent->Destroy();
    EXPECT_TRUE(Await("the help window gone", [] { return HelpWindow() == nullptr; }));
    return where;
}

} // namespace

TEST(HelpCorner, BottomLeftOfTheParent)
{
    EXPECT_EQ(TL_CORNER_BOTTOMLEFT, tl_OpenCorner);
    EXPECT_EQ(wxPoint(100, 100 + 300 - 1), OpenBeside(wxPoint(100, 100), wxSize(400, 300)));
    // Near the bottom of the display the window moves up to end one pixel inside it.
    const wxRect g = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(wxPoint(100, g.height - 1 - 400),
              OpenBeside(wxPoint(100, g.height - 350), wxSize(400, 300)));
}

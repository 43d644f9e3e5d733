// The split button in a real window: size rules, clicks on either part, the menu callback, states,
// flat painting and creation from an XML resource.
#include "GuiTest.h"
#include "wxSplitButton.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

using namespace guitest;

namespace
{

wxBitmap SolidBitmap(int w, int h, const wxColour& colour)
{
    wxBitmap bitmap(w, h, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A frame with a second child, so that the button keeps its own size.
struct Host : wxFrame {
    Host() : wxFrame(nullptr, wxID_ANY, "split", wxPoint(40, 40), wxSize(300, 120))
    {
        new wxPanel(this, wxID_ANY, wxPoint(200, 80), wxSize(10, 10));
    }
};

struct Fixture : ::testing::Test {
    void SetUp() override
    {
        host = new Host;
        host->SetBackgroundColour(wxColour(10, 200, 30));
        button = new SplitButton(host, 4711, "", wxPoint(10, 10), wxSize(120, 32), wxBORDER_NONE);
        button->SetBackgroundColour(wxColour(10, 200, 30));
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            ++clicks;
            clickId = e.GetId();
            clickObject = e.GetEventObject();
        });
        ASSERT_TRUE(ShowAndWait(host));
        ASSERT_TRUE(AwaitPainted(button));
    }
    void TearDown() override { EXPECT_TRUE(DestroyAndWait(host)); }
    Host* host = nullptr;
    SplitButton* button = nullptr;
    int clicks = 0;
    int clickId = 0;
    wxObject* clickObject = nullptr;
};

int calls = 0;
void CountingCallback(wxMenu* menu, void* data)
{
    ++calls;
    EXPECT_NE(nullptr, menu);
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), data);
}

} // namespace

TEST(SplitButtonSize, MinimumFollowsLabelBitmapAndFlatness)
{
    auto* host = new Host;
    const wxBitmap bmp = SolidBitmap(25, 23, *wxRED);

    // Without a label there is no default-button minimum: only the bitmap and the arrow count.
    auto* flat =
        new SplitButton(host, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    flat->SetBitmap(bmp);
    EXPECT_EQ(wxSize(25 + 20, 23), flat->GetMinSize());

    // A framed button adds 7 pixels of height.
    auto* framed = new SplitButton(host, wxID_ANY, "");
    framed->SetBitmap(bmp);
    EXPECT_EQ(wxSize(25 + 20, 23 + 7), framed->GetMinSize());

    // A label brings the default button size into play.
    auto* labelled = new SplitButton(host, wxID_ANY, "Back");
    const wxSize def = wxButton::GetDefaultSize(labelled);
    int tw = 0, th = 0;
    labelled->GetTextExtent("Back", &tw, &th);
    EXPECT_EQ(wxSize(std::max(def.x, tw) + 20, std::max(def.y, th) + 7), labelled->GetMinSize());
    EXPECT_EQ("Back", labelled->GetLabel());
    labelled->SetLabel("");
    int ew = 0, eh = 0;
    labelled->GetTextExtent("", &ew, &eh);
    EXPECT_EQ(wxSize(20, eh + 7), labelled->GetMinSize());

    // An explicit size is kept: no minimum is computed from the label at creation.
    auto* sized = new SplitButton(host, wxID_ANY, "Back", wxDefaultPosition, wxSize(300, 50));
    EXPECT_EQ(wxSize(300, 50), sized->GetMinSize());
    EXPECT_EQ(wxSize(300, 50), sized->GetSize());
    EXPECT_TRUE(DestroyAndWait(host));
}

TEST_F(Fixture, ClickOnMainPartIsDeliveredAfterTheMouseEvent)
{
    Click(button, wxPoint(20, 16));
    ASSERT_TRUE(WaitFor([&] { return clicks == 1; }));
    EXPECT_EQ(4711, clickId);
    EXPECT_EQ(button, clickObject);
    EXPECT_EQ(0, button->GetMainState());
    EXPECT_EQ(0, button->GetArrowState());

    // The event is queued, not sent from inside the release handler.
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(5, 5));
    up.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(1, clicks);
    ASSERT_TRUE(WaitFor([&] { return clicks == 2; }));
}

TEST_F(Fixture, ReleaseOverTheArrowSendsNoClick)
{
    ASSERT_TRUE(Drag(button, wxPoint(20, 16), button, wxPoint(110, 16), 4));
    Pump(); // a click queued by the release would have arrived now
    EXPECT_EQ(0, clicks);
    EXPECT_EQ(0, button->GetMainState());
    EXPECT_EQ(0, button->GetArrowState());
}

TEST_F(Fixture, ArrowCallsTheCallbackAndAnEmptyMenuOpensNothing)
{
    calls = 0;
    button->menuCallback = CountingCallback;
    button->userData = reinterpret_cast<void*>(0x1234);
    // The callback leaves the menu empty: nothing pops up, and Click returns.
    ASSERT_TRUE(Click(button, wxPoint(110, 16)));
    Pump(); // a click queued by the release would have arrived now
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, clicks);
    EXPECT_EQ(0, button->GetMainState());
    EXPECT_EQ(0, button->GetArrowState());
}

TEST_F(Fixture, WithoutAMenuTheArrowCallsNothing)
{
    calls = 0;
    button->menuCallback = CountingCallback;
    button->userData = reinterpret_cast<void*>(0x1234);
    {
        wxLogNull quiet; // the toolkit logs the missing resource
        EXPECT_EQ(nullptr, button->LoadMenu("no_such_menu"));
    }
    EXPECT_EQ(nullptr, button->GetMenu());
    ASSERT_TRUE(Click(button, wxPoint(110, 16)));
    Pump(); // a callback queued by the release would have run now
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0, button->GetArrowState());
}

TEST_F(Fixture, StatesFollowMouseAndEnable)
{
    ASSERT_TRUE(MoveMouse(button, wxPoint(20, 16)));
    EXPECT_EQ(wxCONTROL_CURRENT, button->GetMainState());
    EXPECT_EQ(wxCONTROL_CURRENT, button->GetArrowState());

    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(20, 16));
    button->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(wxCONTROL_PRESSED, button->GetMainState());
    EXPECT_EQ(wxCONTROL_PRESSED, button->GetArrowState());

    ASSERT_TRUE(MoveMouse(host, wxPoint(250, 100)));
    ASSERT_TRUE(WaitFor([&] { return button->GetMainState() == 0; }));
    EXPECT_EQ(0, button->GetArrowState());

    button->Enable(false);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(wxCONTROL_DISABLED, button->GetMainState());
    EXPECT_EQ(wxCONTROL_DISABLED, button->GetArrowState());
    button->Enable(true);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(0, button->GetMainState());
}

TEST_F(Fixture, FlatButtonPaintsNoFrameOnlyBitmapAndArrow)
{
    button->SetBitmap(SolidBitmap(20, 20, wxColour(200, 0, 0)));
    ASSERT_TRUE(Repaint(button));
    const wxBitmap shot = GrabWindow(button);
    const wxColour bg(10, 200, 30);
    // The bitmap sits centred in the main part (0 .. w - a + 2).
    const int mainW = 120 - 20 + 2;
    EXPECT_EQ(wxColour(200, 0, 0), PixelAt(shot, mainW / 2, 16));
    // No frame: the edges of both parts show the background.
    EXPECT_EQ(bg, PixelAt(shot, 1, 1));
    EXPECT_EQ(bg, PixelAt(shot, 1, 30));
    EXPECT_EQ(bg, PixelAt(shot, 119, 1));
    EXPECT_EQ(bg, PixelAt(shot, 60, 1));
    // The arrow is drawn inside its part (w - a - 2 .. w - 2).
    int arrowPixels = 0;
    for (int x = 120 - 22; x < 118; ++x)
        for (int y = 0; y < 32; ++y)
            if (PixelAt(shot, x, y) != bg)
                ++arrowPixels;
    EXPECT_GT(arrowPixels, 4);
}

TEST(SplitButtonXml, ResourceCreatesAButton)
{
    wxXmlResource::Get()->InitAllHandlers();
    auto* handler = new SplitButtonXmlHandler;
    wxXmlResource::Get()->AddHandler(handler);
    wxXmlNode probe(wxXML_ELEMENT_NODE, "object");
    probe.AddAttribute("class", "SplitButton");
    EXPECT_TRUE(handler->CanHandle(&probe));
    wxXmlNode other(wxXML_ELEMENT_NODE, "object");
    other.AddAttribute("class", "wxButton");
    EXPECT_FALSE(handler->CanHandle(&other));

    // The toolkit can build the handler from its registered class name.
    wxObject* made = wxCreateDynamicObject("SplitButtonXmlHandler");
    EXPECT_NE(nullptr, wxDynamicCast(made, SplitButtonXmlHandler));
    delete made;

    const char* xrc = R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="host">
    <object class="SplitButton" name="history">
      <label>Pages</label>
      <style>wxBORDER_NONE</style>
      <tooltip>Jump back</tooltip>
    </object>
  </object>
  <object class="wxMenu" name="pages">
    <object class="wxMenuItem" name="first"><label>First</label></object>
  </object>
</resource>)";
    wxStringInputStream in(xrc);
    auto* doc = new wxXmlDocument(in);
    ASSERT_TRUE(doc->IsOk());
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(doc, "splittest"));

    auto* frame = new Host;
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(frame, "host");
    ASSERT_NE(nullptr, panel);
    auto* button = wxDynamicCast(wxWindow::FindWindowByName("history", panel), SplitButton);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Pages", button->GetLabel());
    EXPECT_TRUE(button->IsFlat());
    EXPECT_EQ("Jump back", button->GetToolTipText());

    wxMenu* menu = button->LoadMenu("pages");
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(1u, menu->GetMenuItemCount());
    EXPECT_TRUE(DestroyAndWait(frame));
    wxXmlResource::Get()->Unload("splittest");
}

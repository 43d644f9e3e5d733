// Proves the GUI helpers on a real window: simulated input that has arrived when the helper
// returns, answered message box, file chooser replacement, pixel checks and waits that report
// what they waited for.
#include "ReplaceableChooser.h"
#include "GuiTest.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <vector>

using namespace guitest;

namespace
{

class Probe : public wxFrame
{
public:
    Probe() : wxFrame(nullptr, wxID_ANY, "probe", wxPoint(50, 50), wxSize(300, 200))
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        button = new wxButton(this, wxID_ANY, "Ask");
        canvas = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(100, 60));
        sizer->Add(button, 0, wxALL, 5);
        sizer->Add(canvas, 1, wxEXPAND);
        SetSizer(sizer);
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            answer = wxMessageBox("Continue?", "Probe", wxYES_NO, this);
        });
        canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(canvas);
            Draw(dc);
        });
    }
    static void Draw(wxDC& dc)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(200, 30, 40)));
        dc.DrawRectangle(10, 10, 20, 20);
    }
    wxButton* button;
    wxPanel* canvas;
    int answer = 0;
};

} // namespace

TEST(SupportSelfTest, ClickOpensMessageBoxThatTheHookAnswers)
{
    auto* frame = new Probe;
    ASSERT_TRUE(ShowAndWait(frame));
    ASSERT_TRUE(AwaitPainted(frame));

    ModalAnswers answers;
    answers.Then(wxID_YES);
    ASSERT_TRUE(Click(frame->button, wxPoint(10, 10)));
    // The click has arrived when Click returns: the button's handler has run.
    EXPECT_EQ(wxYES, frame->answer);
    ASSERT_EQ(1u, answers.Seen().size());
    EXPECT_EQ("Continue?", answers.Seen()[0].message);
    EXPECT_EQ("Probe", answers.Seen()[0].title);

    EXPECT_TRUE(DestroyAndWait(frame));
}

TEST(SupportSelfTest, PaintedPixelsAreReadBack)
{
    const wxBitmap bmp = PaintToBitmap(40, 40, [](wxDC& dc) { Probe::Draw(dc); });
    EXPECT_EQ(wxColour(200, 30, 40), PixelAt(bmp, 15, 15));
    EXPECT_EQ(*wxWHITE, PixelAt(bmp, 5, 5));
    EXPECT_EQ(*wxWHITE, PixelAt(bmp, 30, 30));

    // The same drawing on screen, grabbed from the window.
    auto* frame = new Probe;
    ASSERT_TRUE(ShowAndWait(frame));
    ASSERT_TRUE(AwaitPainted(frame->canvas));
    EXPECT_EQ(wxColour(200, 30, 40), PixelAt(GrabWindow(frame->canvas), 20, 20));
    EXPECT_TRUE(DestroyAndWait(frame));
}

TEST(SupportSelfTest, ChooserReplacementAnswersInOrder)
{
    ChooserAnswers chooser;
    chooser.Then("/tmp/a.zlk").Then("");
    EXPECT_EQ("/tmp/a.zlk", ChooseFile(nullptr, "Open", "", "", "*.zlk", wxFD_OPEN));
    EXPECT_EQ("", ChooseFolder(nullptr, "Export", "", 0));
    EXPECT_EQ(2, chooser.Asked());
    EXPECT_EQ("Export", chooser.LastMessage());
}

namespace
{

// Records the mouse and key events that reach a window.
class Recorder : public wxFrame
{
public:
    Recorder() : wxFrame(nullptr, wxID_ANY, "recorder", wxPoint(60, 60), wxSize(320, 240))
    {
        text = new wxTextCtrl(this, wxID_ANY, "", wxPoint(0, 0), wxSize(300, 30));
        area = new wxPanel(this, wxID_ANY, wxPoint(0, 40), wxSize(300, 160));
        for (const auto* type : {&wxEVT_LEFT_DOWN, &wxEVT_LEFT_UP, &wxEVT_LEFT_DCLICK,
                                 &wxEVT_RIGHT_DOWN, &wxEVT_RIGHT_UP})
            area->Bind(*type, [this](wxMouseEvent& e) {
                mouse.push_back(e.GetEventType());
                at = e.GetPosition();
                e.Skip();
            });
        area->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { at = e.GetPosition(); });
    }
    wxTextCtrl* text;
    wxPanel* area;
    std::vector<wxEventType> mouse;
    wxPoint at{-1, -1};
};

} // namespace

TEST(SupportSelfTest, InputHasArrivedWhenTheHelperReturns)
{
    auto* frame = new Recorder;
    ASSERT_TRUE(ShowAndWait(frame));
    ASSERT_TRUE(AwaitPainted(frame->area));

    // No pumping between the helper and the check: what the window got, it got in the helper.
    ASSERT_TRUE(MoveInSteps(frame->area, wxPoint(150, 80), 5));
    EXPECT_EQ(frame->at, wxPoint(150, 80));
    ASSERT_TRUE(Click(frame->area, wxPoint(40, 30)));
    EXPECT_EQ(frame->at, wxPoint(40, 30));
    ASSERT_TRUE(Click(frame->area, wxPoint(40, 30), wxMOUSE_BTN_RIGHT));
    // Two clicks at one place are two single presses, not a double click, however fast the
    // machine; a double click is one.
    ASSERT_TRUE(Click(frame->area, wxPoint(40, 30)));
    ASSERT_TRUE(DoubleClick(frame->area, wxPoint(40, 30)));
    const std::vector<wxEventType> expected = {
        wxEVT_LEFT_DOWN, wxEVT_LEFT_UP,   wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,    wxEVT_LEFT_DOWN,
        wxEVT_LEFT_UP,   wxEVT_LEFT_DOWN, wxEVT_LEFT_UP,    wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP};
    EXPECT_EQ(frame->mouse, expected);

    ASSERT_TRUE(FocusAndWait(frame, frame->text));
    ASSERT_TRUE(TypeText("Typed 42"));
    EXPECT_EQ(frame->text->GetValue(), "Typed 42");
    ASSERT_TRUE(PressKey(WXK_BACK));
    EXPECT_EQ(frame->text->GetValue(), "Typed 4");
    ASSERT_TRUE(PressKey('A', wxMOD_CONTROL)); // select all
    ASSERT_TRUE(PressKey(WXK_DELETE));
    EXPECT_EQ(frame->text->GetValue(), "");
    EXPECT_TRUE(DestroyAndWait(frame));
}

TEST(SupportSelfTest, AWaitThatRunsOutSaysWhatItWaitedForAndWhatItSaw)
{
    int polls = 0;
    const ::testing::AssertionResult result = Await(
        "the answer 42", [&] { return ++polls < 0; }, [&] { return std::string("no answer"); }, 50);
    ASSERT_FALSE(result);
    EXPECT_GT(polls, 1) << "the condition is polled until the bound";
    EXPECT_NE(std::string(result.message()).find("the answer 42"), std::string::npos)
        << result.message();
    EXPECT_NE(std::string(result.message()).find("saw no answer"), std::string::npos)
        << result.message();
    EXPECT_TRUE(Await(
        "a condition that holds", [] { return true; }, nullptr, 0));
}

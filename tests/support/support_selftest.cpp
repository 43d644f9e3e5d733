// Proves the GUI helpers on a real window: simulated click, answered message box, file chooser
// replacement and pixel checks.
#include "FileChooser.h"
#include "GuiTest.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

using namespace guitest;

namespace {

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
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    PumpFor(100);

    ModalAnswers answers;
    answers.Then(wxID_YES);
    Click(frame->button, wxPoint(10, 10));
    ASSERT_TRUE(WaitFor([&] { return frame->answer != 0; }));
    EXPECT_EQ(wxYES, frame->answer);
    ASSERT_EQ(1u, answers.Seen().size());
    EXPECT_EQ("Continue?", answers.Seen()[0].message);
    EXPECT_EQ("Probe", answers.Seen()[0].title);

    frame->Close(true);
    Pump();
}

TEST(SupportSelfTest, PaintedPixelsAreReadBack)
{
    const wxBitmap bmp = PaintToBitmap(40, 40, [](wxDC& dc) { Probe::Draw(dc); });
    EXPECT_EQ(wxColour(200, 30, 40), PixelAt(bmp, 15, 15));
    EXPECT_EQ(*wxWHITE, PixelAt(bmp, 5, 5));
    EXPECT_EQ(*wxWHITE, PixelAt(bmp, 30, 30));

    // The same drawing on screen, grabbed from the window.
    auto* frame = new Probe;
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    frame->canvas->Refresh();
    frame->canvas->Update();
    PumpFor(100);
    const wxBitmap shot = GrabWindow(frame->canvas);
    EXPECT_EQ(wxColour(200, 30, 40), PixelAt(shot, 20, 20));
    frame->Close(true);
    Pump();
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

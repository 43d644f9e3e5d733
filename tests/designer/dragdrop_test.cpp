// Editing the worksheet with the mouse in a real window: blocks dragged from the palettes under
// the drop rules, refused drops flying back with their tip, moves and Ctrl-copies of subtrees,
// discarding over the palette, the insertion mark, the drag threshold and middle-button panning.
// The pointer is driven through the toolkit's input simulator, one small step at a time.
#include "DesignerFixture.h"
#include "FileBytes.h"

#include <wx/dragimag.h>
#include <wx/statusbr.h>
#include <wx/tipwin.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

using namespace guitest;

namespace
{

int Id(const char* category, const char* key)
{
    return KindIdentifier(category, key);
}

} // namespace

class DragDrop : public DesignerTest
{
protected:
    void SetUp() override
    {
        stage.AddTarget("srboard",
                        ReadFileBytes(wxString(TESSEL_SOURCE_DIR) + "/target/srboard.zpd"));
        stage.WriteSettings("[Settings]\nTargetModel=srboard\nframe=40 40 1100 800\n"
                            "splitter=300 300\n");
        frame = Start();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(WaitFor([&] { return frame->StartupTicks == 0; }));
        PumpFor(100);
        sheet = frame->m_panelWorksheet;
        ASSERT_GT(sheet->GetClientSize().x, 600);
        ASSERT_GT(sheet->GetClientSize().y, 500);
    }

    void TearDown() override
    {
        ReleaseButtons();
        if (frame && frame->TipWindow)
            frame->TipWindow->Close();
        DesignerTest::TearDown();
    }

    void ReleaseButtons()
    {
        wxUIActionSimulator sim;
        if (held) {
            sim.MouseUp(heldButton);
            held = false;
        }
        if (ctrl) {
            sim.KeyUp(WXK_CONTROL);
            ctrl = false;
        }
        PumpFor(30);
    }

    // A worksheet rebuilt from text, as Undo or Open leave it.
    void Load(const wxString& text)
    {
        frame->UnSerializeAll(text, false);
        frame->LayoutWorksheet();
        frame->CalcWorksheetOutline();
        sheet->Refresh();
        PumpFor(50);
    }

    // The record of a block without values, with as many empty fields as its kind has parameters.
    wxString Rec(int id, int x, int y, int children) const
    {
        wxString r = wxString::Format("%d\t%d %d\t%d", id, x, y, children);
        const ToolInfo* t = frame->ToolList.Find(id);
        for (int i = 0; t && i < t->ParameterCount(); ++i)
            r += "\t";
        return r + "\n";
    }

    wxString Text() const { return frame->SerializeAll(false); }

    // The palette entry of a kind, its page selected.
    wxWindow* Entry(const char* category, const char* key)
    {
        const char* pages[] = {"event", "action", "flow", "store"};
        for (size_t i = 0; i < 4; ++i)
            if (std::string(pages[i]) == category)
                frame->m_notebook->SetSelection(i);
        PumpFor(50);
        return wxWindow::FindWindowById(Id(category, key), frame);
    }

    // Pointer steps through the simulator; positions in a window's client coordinates.
    void MoveTo(wxWindow* window, const wxPoint& to, int steps = 8)
    {
        wxUIActionSimulator sim;
        const wxPoint b = window->ClientToScreen(to);
        const wxPoint a = wxGetMousePosition();
        for (int i = 1; i <= steps; ++i) {
            sim.MouseMove(a + (b - a) * i / steps);
            PumpFor(15);
        }
        WaitFor([&] { return wxGetMousePosition() == b; }, 1000);
        PumpFor(20);
    }

    void Press(wxWindow* window, const wxPoint& at, int button = wxMOUSE_BTN_LEFT)
    {
        MoveTo(window, at, 1);
        wxUIActionSimulator sim;
        sim.MouseDown(button);
        held = true;
        heldButton = button;
        PumpFor(30);
    }

    void Release()
    {
        wxUIActionSimulator sim;
        sim.MouseUp(heldButton);
        held = false;
        PumpFor(30);
    }

    void HoldCtrl()
    {
        wxUIActionSimulator sim;
        sim.KeyDown(WXK_CONTROL);
        ctrl = true;
        PumpFor(20);
    }

    // Worksheet position to worksheet window position.
    wxPoint OnSheet(const wxPoint& pt) const { return sheet->CalcScrolledPosition(pt); }

    // Drags a kind from its palette so that the drag image's top-left corner is let go at
    // worksheet position topLeft, then waits until the drag (and any flight back) has ended.
    void DropFromPalette(const char* category, const char* key, const wxPoint& topLeft)
    {
        wxWindow* entry = Entry(category, key);
        ASSERT_NE(entry, nullptr) << category << ":" << key;
        Press(entry, wxPoint(20, 10));
        ASSERT_NE(frame->DragImage, nullptr) << "a press on a palette entry starts a drag";
        MoveTo(sheet, OnSheet(topLeft + wxPoint(20, 10)));
        Release();
    }

    bool Idle()
    {
        return WaitFor([&] { return frame->DragImage == nullptr; }, 3000);
    }

    BXFrame* frame = nullptr;
    wxScrolledWindow* sheet = nullptr;
    bool held = false;
    int heldButton = wxMOUSE_BTN_LEFT;
    bool ctrl = false;
};

TEST_F(DragDrop, ThePaletteDragImageIsVisibleWhileDragging)
{
    wxWindow* entry = Entry("action", "Say");
    ASSERT_NE(entry, nullptr);
    Press(entry, wxPoint(20, 10));
    ASSERT_NE(frame->DragImage, nullptr);
    const wxPoint at(300, 300);
    MoveTo(sheet, at);
    const wxImage pic = frame->ToolList.Find(Id("action", "Say"))->image->ConvertToImage();
    // Pixels of the kind's picture, seen on screen through the frame at the image's place.
    const wxPoint corner = frame->ScreenToClient(sheet->ClientToScreen(at)) - wxPoint(20, 10);
    int same = 0, probes = 0;
    const wxImage shot = GrabWindow(frame).ConvertToImage();
    for (int y = 12; y < 24; y += 3)
        for (int x = 60; x < 150; x += 9) {
            if (pic.HasAlpha() && pic.GetAlpha(x, y) < 255)
                continue;
            ++probes;
            const int sx = corner.x + x, sy = corner.y + y;
            if (shot.GetRed(sx, sy) == pic.GetRed(x, y) &&
                shot.GetGreen(sx, sy) == pic.GetGreen(x, y) &&
                shot.GetBlue(sx, sy) == pic.GetBlue(x, y))
                ++same;
        }
    EXPECT_GT(probes, 10);
    EXPECT_GT(same, probes * 3 / 4) << same << " of " << probes;
    MoveTo(sheet, wxPoint(-200, 200), 3);
    Release();
    EXPECT_TRUE(Idle());
}

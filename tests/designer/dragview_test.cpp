// What the worksheet window shows around a drag, in a real window driven by simulated input: the
// tip of a refused drop leaves the view where it was, the picture of a moved script sits at the
// pointer however tall the script is, and the window under the moving picture comes back as it was.
#include "BlockPictures.h"
#include "DragFixture.h"
#include "FileBytes.h"
#include "WorksheetLayout.h"

#include <wx/dragimag.h>
#include <wx/tipwin.h>
#include <wx/uiaction.h>

#include <string>

using namespace guitest;

// The drag fixture, under the name of these tests.
class DragView : public DragDrop
{
};

TEST_F(DragView, TheTipOfARefusedDropLeavesTheViewWhereItWas)
{
    // Two scripts far apart make the worksheet much wider than the view, which shows its left end.
    const int button = Id("event", "Button");
    Load((Rec(button, 16, 48, 0) + Rec(button, 2400, 48, 0)).ToStdString());
    sheet->Scroll(0, 0);
    ASSERT_TRUE(Repaint(sheet));
    ASSERT_GT(sheet->GetVirtualSize().x, sheet->GetClientSize().x + 1000);
    const wxPoint viewBefore = sheet->GetViewStart();

    // A "loop" let go on free space near the right edge of the view is refused with its tip.
    wxWindow* entry = Entry("flow", "loop");
    ASSERT_NE(entry, nullptr);
    Press(entry, wxPoint(20, 10));
    ASSERT_TRUE(WaitFor([&] { return frame->GetDrag().Dragging(); })) << "the drag began";
    const wxPoint drop(sheet->GetClientSize().x - 40, 300);
    MoveInSteps(sheet, drop);
    Release();
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(WaitFor([&] {
        return frame->GetDrag().GetTipWindow() &&
               frame->GetDrag().GetTipWindow()->IsShownOnScreen();
    })) << "the tip shows after the flight";
    // The tip takes the keyboard focus when it shows; the worksheet hears of it then.
    ASSERT_TRUE(WaitFor([&] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && frame->GetDrag().GetTipWindow() &&
               (focus == frame->GetDrag().GetTipWindow() ||
                focus->GetParent() == frame->GetDrag().GetTipWindow());
    })) << "the tip took the keyboard focus";
    Pump();
    EXPECT_EQ(sheet->GetViewStart(), viewBefore) << "the view moved while the tip showed";
    EXPECT_EQ(frame->SerializeAll(false).ToStdString(),
              Rec(button, 16, 48, 0) + Rec(button, 2400, 48, 0));
}

// ---------------------------------------------------------------------------------------------
// The picture of a moved subtree

TEST(DragPicture, OnlyThePartThatCanShowIsDrawn)
{
    // A 400 x 2700 picture carried in a 1000 x 800 area at (100, 100) of a 1600 x 1200 screen.
    const wxRect area(100, 100, 1000, 800);
    const wxRect screen(0, 0, 1600, 1200);
    struct Case {
        const char* what;
        wxSize picture;
        wxPoint hotspot;
        wxRect area, screens;
        wxRect part;
    } cases[] = {
        {"held at its top: the rows an area's and a screen's height below go", wxSize(400, 2700),
         wxPoint(10, 20), area, screen, wxRect(0, 0, 400, 920)},
        {"held far down: the rows far above go as well", wxSize(400, 2700), wxPoint(10, 2000), area,
         screen, wxRect(0, 901, 400, 1799)},
        {"a small picture whole", wxSize(160, 32), wxPoint(10, 20), area, screen,
         wxRect(0, 0, 160, 32)},
        {"a wide one held at its right end", wxSize(5000, 32), wxPoint(4990, 10), area, screen,
         wxRect(3491, 0, 1509, 32)},
        {"a second screen beside the first reaches further", wxSize(400, 2700), wxPoint(10, 20),
         area, wxRect(-1600, 0, 3200, 1200), wxRect(0, 0, 400, 920)},
        {"a screen above the first reaches further down", wxSize(400, 2700), wxPoint(10, 20), area,
         wxRect(0, -1200, 1600, 2400), wxRect(0, 0, 400, 2120)},
        {"no area: nothing", wxSize(400, 2700), wxPoint(10, 20), wxRect(), screen, wxRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(blockpic::ReachablePart(c.picture, c.hotspot, c.area, c.screens), c.part);
    }
}

namespace
{

// Whether most opaque pixels of a picture's header (away from its edges) show in `shot` with the
// picture's top-left corner at `corner`.
bool ShowsHeader(const wxImage& shot, const wxImage& pic, const wxPoint& corner)
{
    int same = 0, probes = 0;
    for (int y = 8; y < 24; y += 3)
        for (int x = 40; x < 150; x += 7) {
            if (pic.HasAlpha() && pic.GetAlpha(x, y) < 255)
                continue;
            const int sx = corner.x + x, sy = corner.y + y;
            if (sx < 0 || sy < 0 || sx >= shot.GetWidth() || sy >= shot.GetHeight())
                continue;
            ++probes;
            if (shot.GetRed(sx, sy) == pic.GetRed(x, y) &&
                shot.GetGreen(sx, sy) == pic.GetGreen(x, y) &&
                shot.GetBlue(sx, sy) == pic.GetBlue(x, y))
                ++same;
        }
    return probes > 20 && same > probes * 3 / 4;
}

// Pixels of `r` (frame client coordinates) that differ between two shots.
int Differing(const wxImage& a, const wxImage& b, const wxRect& r)
{
    int n = 0;
    for (int y = r.y; y <= r.GetBottom(); ++y)
        for (int x = r.x; x <= r.GetRight(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++n;
    return n;
}

} // namespace

TEST_F(DragView, TheHeaderOfAScriptTallerThanTheScreenFollowsThePointer)
{
    // An event holding 70 "print" blocks: 1,846 px tall, more than the screen.
    const int say = Id("action", "Say");
    std::string text = Rec(Id("event", "Button"), 400, 48, 70).ToStdString();
    for (int i = 0; i < 70; ++i)
        text += Rec(say, ChildIndent, HeaderHeight * (i + 1), 0).ToStdString();
    Load(text);
    Block* script = frame->GetBlockRoot().m_next;
    ASSERT_NE(script, nullptr);
    ASSERT_GT(script->m_bitmap->GetHeight(), wxGetDisplaySize().y);
    const wxImage header = script->m_bitmap->ConvertToImage().GetSubImage(wxRect(0, 0, 160, 32));

    // Pressed on its header 10 px in and 20 px down, carried 200 px to the right and down.
    Press(sheet, OnSheet(wxPoint(410, 68)));
    MoveInSteps(sheet, OnSheet(wxPoint(610, 268)), 12);
    ASSERT_TRUE(WaitFor([&] { return frame->GetDrag().Dragging(); })) << "the move began";
    EXPECT_EQ(frame->GetDrag().GetDragHotspot(), wxPoint(10, 20));
    const wxPoint corner = frame->ScreenToClient(sheet->ClientToScreen(OnSheet(wxPoint(600, 248))));
    EXPECT_TRUE(WaitFor([&] {
        return ShowsHeader(GrabWindow(frame).ConvertToImage(), header, corner);
    })) << "the script's header at the pointer";
    Release();
    ASSERT_TRUE(Idle());
    Block* moved = frame->GetBlockRoot().m_next;
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->ChildCount(), 70);
    EXPECT_EQ(frame->BlockAbsPos(moved), wxPoint(608, 256))
        << "it landed where it was let go, snapped";
}

TEST_F(DragView, TheWindowUnderAMovedPictureComesBackAsItWas)
{
    // A "when pressed" script holding a "print" at (400, 48), which moves, and a timer event
    // below it, over which the moved picture passes.
    Load((Rec(Id("event", "Button"), 400, 48, 1) + Rec(Id("action", "Say"), 8, 26, 0) +
          Rec(Id("event", "Timer"), 400, 300, 0))
             .ToStdString());
    wxWindow* entry = Entry("action", "Play"); // a full palette page
    ASSERT_NE(entry, nullptr);
    const wxRect timer(frame->ScreenToClient(sheet->ClientToScreen(OnSheet(wxPoint(400, 300)))),
                       wxSize(DefaultBlockWidth, HeaderHeight));
    const wxRect palette(frame->ScreenToClient(frame->m_notebook->GetScreenPosition()),
                         frame->m_notebook->GetSize());
    // The window before the press, once it shows the timer event and the palette's entries.
    const wxImage timerPicture = frame->GetBlockRoot().m_next->m_next->m_bitmap->ConvertToImage();
    const wxImage entryPicture =
        frame->GetToolList().Find(Id("action", "Play"))->paletteimage->ConvertToImage();
    // (The palette entry shows its picture in its middle.)
    const wxPoint entryCorner = frame->ScreenToClient(entry->GetScreenPosition()) +
                                (entry->GetSize() - entryPicture.GetSize()) / 2;
    wxImage before;
    ASSERT_TRUE(WaitFor([&] {
        before = GrabWindow(frame).ConvertToImage();
        return ShowsHeader(before, timerPicture, timer.GetPosition()) &&
               ShowsHeader(before, entryPicture, entryCorner);
    })) << "the window shows the timer event and the palette";

    // The script's header is pressed and carried over the timer event, over the palette, and
    // then held on free space well away from both.
    Press(sheet, OnSheet(wxPoint(410, 58)));
    MoveInSteps(sheet, OnSheet(wxPoint(420, 310)), 12);
    ASSERT_TRUE(WaitFor([&] { return frame->GetDrag().Dragging(); })) << "the move began";
    MoveInSteps(frame->m_notebook, wxPoint(palette.width / 2, palette.height / 2), 12);
    MoveInSteps(sheet, OnSheet(wxPoint(700, 500)), 12);
    const wxRect picture(frame->ScreenToClient(sheet->ClientToScreen(OnSheet(wxPoint(690, 490)))),
                         wxSize(170, 60));
    ASSERT_FALSE(picture.Intersects(timer));
    ASSERT_FALSE(picture.Intersects(palette));
    wxImage after;
    EXPECT_TRUE(WaitFor([&] {
        after = GrabWindow(frame).ConvertToImage();
        return Differing(before, after, timer) == 0 && Differing(before, after, palette) == 0;
    })) << "the timer event and the palette as before: "
        << Differing(before, after, timer) << " and " << Differing(before, after, palette)
        << " pixels differ";
    Release();
    ASSERT_TRUE(Idle());
}

// ---------------------------------------------------------------------------------------------
// Blocks land where they are let go, whatever the view shows

class ScrolledView : public DragView
{
protected:
    // The view moved down by `dy` pixels with the middle button, as the user pans.
    void PanDown(int dy)
    {
        const wxPoint from(400, sheet->GetClientSize().y - 40);
        const wxPoint before = sheet->GetViewStart();
        Press(sheet, from, wxMOUSE_BTN_MIDDLE);
        MoveInSteps(sheet, from - wxPoint(0, dy), 12);
        Release();
        EXPECT_TRUE(Await(
            "the view moved down", [&] { return sheet->GetViewStart().y > before.y; },
            [&] {
                return wxString::Format("the view at %d", sheet->GetViewStart().y).ToStdString();
            }));
        EXPECT_TRUE(Repaint(sheet));
    }

    // The palette block of a kind dragged and let go with its picture's top-left corner at `at`
    // in the worksheet window; waits until the drag has ended.
    void DropAt(const char* category, const char* key, const wxPoint& at)
    {
        wxWindow* entry = Entry(category, key);
        ASSERT_NE(entry, nullptr) << category << ":" << key;
        Press(entry, wxPoint(20, 10));
        ASSERT_TRUE(frame->GetDrag().Dragging()) << "a press on a palette entry starts a drag";
        MoveInSteps(sheet, at + wxPoint(20, 10));
        Release();
        ASSERT_TRUE(Idle());
    }

    // Where the worksheet window shows a block.
    wxPoint OnWindow(const Block* block) const
    {
        return sheet->CalcScrolledPosition(frame->BlockAbsPos(block));
    }

    // Waits until the screen shows the header of a block's picture with its top-left corner at
    // `at` in the worksheet window.
    ::testing::AssertionResult ShownAt(const Block* block, const wxPoint& at)
    {
        if (!wxRect(sheet->GetClientSize()).Contains(wxRect(at, wxSize(160, 32))))
            return ::testing::AssertionFailure()
                   << "(" << at.x << ", " << at.y << ") lies outside the worksheet's window";
        const wxImage header = block->m_bitmap->ConvertToImage().GetSubImage(wxRect(0, 0, 160, 32));
        return ShowsPicture(header, frame->ScreenToClient(sheet->ClientToScreen(at)));
    }
};

TEST_F(ScrolledView, NewAfterScrollingDownStartsAtTheOriginAndADropLandsWhereItIsLetGo)
{
    // A script far down makes the worksheet taller than the view; the user pans down to it and
    // drops an event there.
    Load(Rec(Id("event", "Button"), 16, 1504, 0).ToStdString());
    PanDown(400);
    const wxPoint view = sheet->GetViewStart();
    ASSERT_GT(view.y, 0);
    DropAt("event", "Startup", wxPoint(200, 150));
    ASSERT_TRUE(frame->GetBlockRoot().m_next && frame->GetBlockRoot().m_next->m_next)
        << "the drop landed";

    // New, without saving.
    {
        ModalAnswers answers;
        answers.Then(wxID_NO);
        const wxRect tool = frame->m_toolBar->GetToolRect(wxID_NEW);
        ASSERT_TRUE(Click(frame->m_toolBar, tool.GetPosition() + tool.GetSize() / 2));
        ASSERT_TRUE(Await("the worksheet emptied", [&] { return !frame->GetBlockRoot().m_next; }));
    }
    EXPECT_EQ(sheet->GetViewStart(), wxPoint(0, 0));
    EXPECT_EQ(sheet->GetVirtualSize(), sheet->GetClientSize());

    // A block let go at (200, 150) of the window lands there, snapped to the grid of 16.
    DropAt("event", "Startup", wxPoint(200, 150));
    Block* dropped = frame->GetBlockRoot().m_next;
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(OnWindow(dropped), wxPoint(208, 144));
    EXPECT_EQ(sheet->GetViewStart(), wxPoint(0, 0));
    EXPECT_TRUE(ShownAt(dropped, wxPoint(208, 144)));
}

TEST_F(ScrolledView, AScriptOpenedAfterScrollingDownShowsFromItsOrigin)
{
    Load(Rec(Id("event", "Button"), 16, 1504, 0).ToStdString());
    PanDown(400);
    ASSERT_GT(sheet->GetViewStart().y, 0);

    ChooserAnswers chooser;
    chooser.Then(wxString(TESSEL_SOURCE_DIR) + "/examples/main-road.zlk");
    ASSERT_TRUE(FocusAndWait(frame, sheet));
    ASSERT_TRUE(PressKey('O', wxMOD_CONTROL));
    ASSERT_TRUE(Await("the script opened",
                      [&] { return frame->GetActiveScript().EndsWith("main-road.zlk"); }));
    Block* script = frame->GetBlockRoot().m_next;
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(sheet->GetViewStart(), wxPoint(0, 0));
    EXPECT_TRUE(ShownAt(script, OnWindow(script)));
    EXPECT_EQ(OnWindow(script), frame->BlockAbsPos(script));
}

TEST_F(ScrolledView, AScriptMovedUpInAScrolledViewStaysWhereItIsLetGo)
{
    // Two scripts, one far below the other; the view is panned down to the lower one, as far as
    // the worksheet goes.
    const int button = Id("event", "Button");
    Load((Rec(button, 16, 48, 0) + Rec(button, 16, 1504, 0)).ToStdString());
    PanDown(500);
    PanDown(500);
    const wxPoint view = sheet->GetViewStart();
    Block* lower = frame->GetBlockRoot().m_next->m_next;
    const wxPoint was = OnWindow(lower);
    ASSERT_GT(was.y, 300) << "the lower script in view";
    ASSERT_LT(was.y + 32, sheet->GetClientSize().y) << "the lower script in view";

    // Its header carried 208 px up: the worksheet below it is no longer needed, but the view
    // stays, and the script sits where it was let go.
    Press(sheet, was + wxPoint(100, 10));
    MoveInSteps(sheet, was + wxPoint(100, 10 - 208), 12);
    Release();
    ASSERT_TRUE(Idle());
    Block* moved = frame->GetBlockRoot().m_next->m_next;
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(sheet->GetViewStart(), view);
    EXPECT_EQ(OnWindow(moved), was - wxPoint(0, 208));
    EXPECT_TRUE(ShownAt(moved, was - wxPoint(0, 208)));
}

// Editing the worksheet with the mouse in a real window: blocks dragged from the palettes under
// the drop rules, refused drops flying back with their tip, moves and Ctrl-copies of subtrees,
// discarding over the palette, the insertion mark, the drag threshold and middle-button panning.
// The pointer is driven through the toolkit's input simulator, one small step at a time.
#include "BXEditors.h"
#include "DragFixture.h"
#include "DropPlace.h"
#include "FileBytes.h"
#include "Focus.h"
#include "ScriptFile.h"

#include <wx/dragimag.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/tipwin.h>

#include <string>
#include <vector>

using namespace guitest;

TEST_F(DragDrop, ThePaletteDragImageIsVisibleWhileDragging)
{
    wxWindow* entry = Entry("action", "Say");
    ASSERT_NE(entry, nullptr);
    Press(entry, wxPoint(20, 10));
    ASSERT_TRUE(frame->GetDrag().Dragging());
    const wxPoint at(300, 300);
    MoveInSteps(sheet, at);
    const wxImage pic = frame->GetToolList().Find(Id("action", "Say"))->image->ConvertToImage();
    const wxPoint corner = frame->ScreenToClient(sheet->ClientToScreen(at)) - wxPoint(20, 10);
    EXPECT_TRUE(ShowsPicture(pic, corner));
    MoveInSteps(sheet, wxPoint(-200, 200), 3);
    Release();
    EXPECT_TRUE(Idle());
}

namespace
{

// The structure of a worksheet text: kind, position and child count of every record, values left
// out (a dropped block receives its kind's defaults).
wxString Shape(const wxString& text)
{
    wxString out;
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        if (line.empty())
            continue;
        const wxArrayString f = wxSplit(line, '\t', '\0');
        out += f.size() >= 3 ? f[0] + "\t" + f[1] + "\t" + f[2] + "\n" : line + "\n";
    }
    return out;
}

wxString S(int id, int x, int y, int children)
{
    return wxString::Format("%d\t%d %d\t%d\n", id, x, y, children);
}

const int kButton = Id("event", "Button");
const int kTimer = Id("event", "Timer");
const int kSay = Id("action", "Say");
const int kIf = Id("flow", "if");
const int kElse = Id("flow", "else");
const int kSet = Id("store", "Set");

const char* const kMustAttach = "This block must be attached to another block.";
const char* const kElseAttach = "An \"else\" block must be attached to an \"if\" block.";
const char* const kElseOnce =
    "An \"else\" block must be attached to an \"if\" block.\nThere can only "
    "be one \"else\" per \"if\".";
const char* const kEventOnTop = "Event blocks may not be dropped on top of another block.";
const char* const kSingle = "Only a single event of this type may be added to a script.";

} // namespace

// The script most cases start from: a "when pressed" event at (400, 48) holding an empty "if"
// and a "print", and a timer event lower down. Absolute drop areas while dragging: event header
// y 48-81, "if" header y 74-107, "if" foot y 106-125, "print" header y 118-151 (x from 400/408).
class DropRules : public DragDrop
{
protected:
    std::string Base() const
    {
        return (Rec(kButton, 400, 48, 2) + Rec(kIf, 8, 26, 0) + Rec(kSay, 8, 70, 0) +
                Rec(kTimer, 32, 400, 0))
            .ToStdString();
    }
    wxString BaseShape() const
    {
        return S(kButton, 400, 48, 2) + S(kIf, 8, 26, 0) + S(kSay, 8, 70, 0) +
               S(kTimer, 32, 400, 0);
    }
};

TEST_F(DropRules, EveryDropFromThePaletteLandsOrIsRefusedWithItsTip)
{
    const wxString timer = S(kTimer, 32, 400, 0);
    struct Case {
        const char* what;
        const char* category;
        const char* key;
        wxPoint topLeft; // of the drag image on the worksheet; its hot point is (x + 79, y)
        wxString shape;  // the resulting worksheet; empty: refused, the worksheet unchanged
        const char* tip; // the tip of a refused drop, null: none
        int tipWidth;
    } cases[] = {
        {"action on the header of a flow becomes its first child", "action", "Say",
         wxPoint(401, 80),
         S(kButton, 400, 48, 2) + S(kIf, 8, 26, 1) + S(kSay, 8, 26, 0) + S(kSay, 8, 90, 0) + timer,
         nullptr, 0},
        {"action on the foot of a flow follows it", "action", "Say", wxPoint(401, 115),
         S(kButton, 400, 48, 3) + S(kIf, 8, 26, 0) + S(kSay, 8, 70, 0) + S(kSay, 8, 96, 0) + timer,
         nullptr, 0},
        {"store on the header of an action follows it", "store", "Set", wxPoint(401, 140),
         S(kButton, 400, 48, 3) + S(kIf, 8, 26, 0) + S(kSay, 8, 70, 0) + S(kSet, 8, 96, 0) + timer,
         nullptr, 0},
        {"overlapping a nested header without its hot point reaches the event below", "action",
         "Say", wxPoint(401, 55),
         S(kButton, 400, 48, 3) + S(kSay, 8, 26, 0) + S(kIf, 8, 52, 0) + S(kSay, 8, 96, 0) + timer,
         nullptr, 0},
        {"action on free space", "action", "Say", wxPoint(100, 250), "", kMustAttach, 200},
        {"else on free space", "flow", "else", wxPoint(100, 250), "", kElseAttach, 200},
        {"else on the foot of an if without else", "flow", "else", wxPoint(401, 115),
         S(kButton, 400, 48, 3) + S(kIf, 8, 26, 0) + S(kElse, 8, 58, 0) + S(kSay, 8, 102, 0) +
             timer,
         nullptr, 0},
        {"else on the header of an action", "flow", "else", wxPoint(401, 140), "", kElseOnce, 300},
        {"else on the header of an if", "flow", "else", wxPoint(401, 80), "", kElseOnce, 300},
        {"event on free space snaps to 16", "event", "Button", wxPoint(37, 90),
         BaseShape() + S(kButton, 32, 96, 0), nullptr, 0},
        {"event over a nested block", "event", "Button", wxPoint(500, 130), "", kEventOnTop, 200},
        {"second single event", "event", "Timer", wxPoint(100, 250), "", kSingle, 200},
        {"event partly left of the worksheet", "event", "Button", wxPoint(-10, 250), "", nullptr,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(Base());
        ASSERT_EQ(Text(), Base());
        frame->SetStatusText("before");
        DropFromPalette(c.category, c.key, c.topLeft);
        EXPECT_EQ(frame->GetDrag().GetInsertMarkPos(), wxPoint(-1, -1));
        EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "");
        if (c.shape.empty()) {
            EXPECT_TRUE(frame->GetDrag().Dragging()) << "a refused block flies back";
            EXPECT_EQ(frame->GetDrag().GetPendingTip(), c.tip ? c.tip : "");
            if (c.tip) {
                EXPECT_EQ(frame->GetDrag().GetPendingTipWidth(), c.tipWidth);
            }
            ASSERT_TRUE(Idle());
            EXPECT_EQ(Text(), Base());
            EXPECT_EQ(frame->GetDrag().GetTipWindow() != nullptr, c.tip != nullptr)
                << "the tip after the flight";
            EXPECT_EQ(frame->GetDrag().GetPendingTip(), "");
        } else {
            EXPECT_FALSE(frame->GetDrag().Dragging());
            EXPECT_EQ(Shape(Text()).ToStdString(), c.shape.ToStdString());
            ASSERT_NE(frame->GetFocusBlock(), nullptr) << "the dropped block has the focus";
            EXPECT_EQ(frame->GetFocusBlock()->GetId(), Id(c.category, c.key));
            EXPECT_EQ(frame->GetDrag().GetTipWindow(), nullptr);
        }
        CloseTip();
    }
}

// The designer dragged from at once, while its start-up may still be placing the remembered
// sashes: the flight back runs on a timer of its own and leaves that to the start-up.
class EarlyDrop : public DragDrop
{
protected:
    void SetUp() override
    {
        StartOnTheDemoBoard();
        ASSERT_NE(frame, nullptr);
    }
};

TEST_F(EarlyDrop, ABlockFlyingBackRightAfterStartUpLeavesTheSashesToBeRestored)
{
    wxWindow* entry = Entry("action", "Say");
    ASSERT_NE(entry, nullptr);
    Press(entry, wxPoint(20, 10));
    ASSERT_TRUE(frame->GetDrag().Dragging());
    // Over the worksheet both where the layout puts the sash and where the settings put it.
    MoveInSteps(frame, wxPoint(900, 400), 4);
    Release();
    EXPECT_EQ(frame->GetDrag().GetPendingTip(), kMustAttach);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(Await(
        "the start-up over and both sashes placed at 300",
        [&] {
            return frame->StartUpDone() && frame->m_splitterFrame->GetSashPosition() == 300 &&
                   frame->m_splitterPanel->GetSashPosition() == 300;
        },
        [&] {
            return wxString::Format("the start-up %s, the sashes at %d and %d",
                                    frame->StartUpDone() ? "over" : "not over",
                                    frame->m_splitterFrame->GetSashPosition(),
                                    frame->m_splitterPanel->GetSashPosition())
                .ToStdString();
        }));
    EXPECT_FALSE(frame->GetDrag().Animating());
    CloseTip();
}

TEST_F(DropRules, AnIfFollowedByAnElseHasNoFootAndTakesNoSecondElse)
{
    // Absolute areas while dragging: "if" header y 74-107 (no foot), "else" header y 106-139,
    // "else" foot y 138-157.
    const std::string text =
        (Rec(kButton, 400, 48, 2) + Rec(kIf, 8, 26, 0) + Rec(kElse, 8, 58, 0)).ToStdString();
    Load(text);
    DropFromPalette("flow", "else", wxPoint(401, 145));
    EXPECT_EQ(frame->GetDrag().GetPendingTip(), kElseOnce);
    EXPECT_EQ(frame->GetDrag().GetPendingTipWidth(), 300);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), text);
    CloseTip();

    // Where the "if" would have its foot, its header takes the action as its first child.
    DropFromPalette("action", "Say", wxPoint(401, 100));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Shape(Text()).ToStdString(),
              (S(kButton, 400, 48, 2) + S(kIf, 8, 26, 1) + S(kSay, 8, 26, 0) + S(kElse, 8, 78, 0))
                  .ToStdString());
}

TEST_F(DropRules, TheInsertionMarkShowsWhereTheBlockWillGo)
{
    Load(Base());
    struct Case {
        const char* what;
        const char* category;
        const char* key;
        wxPoint topLeft;
        wxPoint mark; // a header step above where the block lands (below the if: 48 + 70)
    } cases[] = {
        {"event header: indented", "action", "Say", wxPoint(321, 50), wxPoint(408, 48)},
        {"flow foot: at its bottom edge", "action", "Say", wxPoint(401, 115),
         wxPoint(408, 48 + 70 - HeaderHeight)},
        {"action header: under it", "store", "Set", wxPoint(401, 140), wxPoint(408, 118)},
        {"else over the foot of an if", "flow", "else", wxPoint(401, 115),
         wxPoint(408, 48 + 70 - HeaderHeight)},
        {"else over an action", "flow", "else", wxPoint(401, 140), wxPoint(-1, -1)},
        {"free space", "action", "Say", wxPoint(100, 250), wxPoint(-1, -1)},
        {"events show none", "event", "Button", wxPoint(401, 80), wxPoint(-1, -1)},
    };
    const wxImage mark = frame->GetDrag().GetInsertMark()->ConvertToImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxWindow* entry = Entry(c.category, c.key);
        ASSERT_NE(entry, nullptr);
        Press(entry, wxPoint(20, 10));
        MoveInSteps(sheet, OnSheet(c.topLeft + wxPoint(20, 10)));
        EXPECT_EQ(frame->GetDrag().GetInsertMarkPos(), c.mark);
        if (c.mark != wxPoint(-1, -1)) {
            // An opaque pixel of the mark outside the drag image shows on screen lower down.
            const wxRect image(c.topLeft, wxSize(160, 32));
            bool checked = false;
            for (int y = 0; y < mark.GetHeight() && !checked; ++y)
                for (int x = 0; x < mark.GetWidth() && !checked; ++x) {
                    const wxPoint at = c.mark + wxPoint(x, InsertMarkPaintOffset + y);
                    if ((mark.HasAlpha() && mark.GetAlpha(x, y) < 255) || image.Contains(at))
                        continue;
                    const wxColour want(mark.GetRed(x, y), mark.GetGreen(x, y), mark.GetBlue(x, y));
                    const wxPoint w = OnSheet(at);
                    EXPECT_TRUE(WaitFor([&] {
                        return PixelAt(GrabWindow(sheet), w.x, w.y) == want;
                    })) << "mark pixel "
                        << x << "," << y;
                    checked = true;
                }
            EXPECT_TRUE(checked);
        }
        // Let go partly left of the worksheet: refused without a tip.
        MoveInSteps(sheet, OnSheet(wxPoint(-10, 250)), 3);
        Release();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Text(), Base());
        CloseTip();
    }
}

// ---------------------------------------------------------------------------------------------
// Moving and copying blocks on the worksheet

class Moves : public DropRules
{
protected:
    // "print" carries a value that must travel with it.
    std::string WithValue() const
    {
        return (Rec(kButton, 400, 48, 2) + Rec(kIf, 8, 26, 0) +
                wxString::Format("%d\t8 70\t0\t\"hello\"\n", kSay) + Rec(kTimer, 32, 400, 0))
            .ToStdString();
    }

    // A real click on a tool of the toolbar, once its enabled state is on screen.
    void ClickTool(int id)
    {
        ASSERT_TRUE(
            Await("the tool enabled", [&] { return frame->m_toolBar->GetToolEnabled(id); }));
        const wxRect r = frame->m_toolBar->GetToolRect(id);
        Click(frame->m_toolBar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        ASSERT_TRUE(Idle());
    }

    // Presses at worksheet position `from`, moves the pointer to `to` step by step (Ctrl held
    // for a copy), lets go and waits until the drag has ended.

    void MoveBlock(const wxPoint& from, const wxPoint& to, bool copy = false)
    {
        Press(sheet, OnSheet(from));
        if (copy)
            HoldCtrl();
        MoveInSteps(sheet, OnSheet(to), 12);
        Release();
        if (copy)
            ReleaseButtons();
    }

    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(Moves, AMovedBlockTakesItsValuesAlongAndItsFormerParentShrinks)
{
    Load(WithValue());
    Block* button = frame->GetBlockRoot().m_next;
    const int before = button->m_bitmap->GetHeight();
    const wxImage sayPicture = button->m_childroot->m_next->m_next->m_bitmap->ConvertToImage();
    // Press on "print" 10 px in and 20 px down (below its value boxes): the hotspot is (10, 20).
    Press(sheet, OnSheet(wxPoint(418, 138)));
    MoveInSteps(sheet, OnSheet(wxPoint(418, 160)), 6);
    ASSERT_TRUE(frame->GetDrag().Dragging());
    EXPECT_EQ(frame->GetDrag().GetDragHotspot(), wxPoint(10, 20));
    EXPECT_TRUE(ShowsPicture(sayPicture, frame->ScreenToClient(sheet->ClientToScreen(
                                             OnSheet(wxPoint(418 - 10, 160 - 20))))))
        << "the subtree's picture follows the pointer";
    EXPECT_EQ(button->ChildCount(), 1) << "the moved block left its script";
    EXPECT_EQ(button->m_bitmap->GetHeight(), before - HeaderHeight)
        << "and its parent shrank at once";
    EXPECT_EQ(frame->GetFocusBlock(), nullptr);
    // Onto the header of the "if": the hot point (image x + 79, image y) at (480, 85).
    MoveInSteps(sheet, OnSheet(wxPoint(401 + 10, 85 + 20)), 8);
    Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Shape(Text()).ToStdString(), (S(kButton, 400, 48, 1) + S(kIf, 8, 26, 1) +
                                            S(kSay, 8, 26, 0) + S(kTimer, 32, 400, 0))
                                               .ToStdString());
    EXPECT_EQ(Count(Text(), "\"hello\""), 1);
    ASSERT_NE(frame->GetFocusBlock(), nullptr);
    EXPECT_EQ(frame->GetFocusBlock()->GetParameter(0), "hello");
}

TEST_F(Moves, ACtrlDragCopiesAndARefusedCopyChangesNothing)
{
    Load(WithValue());
    // Copy "print" onto the header of the event: the copy becomes its first child.
    MoveBlock(wxPoint(418, 138), wxPoint(401 + 10, 55 + 20), true);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Shape(Text()).ToStdString(),
              (S(kButton, 400, 48, 3) + S(kSay, 8, 26, 0) + S(kIf, 8, 52, 0) + S(kSay, 8, 96, 0) +
               S(kTimer, 32, 400, 0))
                  .ToStdString());
    EXPECT_EQ(Count(Text(), "\"hello\""), 2);

    // A copy let go on free space flies back; the worksheet stays as it is.
    const std::string copied = Text();
    MoveBlock(wxPoint(418, 164), wxPoint(150, 250), true);
    EXPECT_EQ(frame->GetDrag().GetPendingTip(), kMustAttach);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), copied);
    EXPECT_NE(frame->GetDrag().GetTipWindow(), nullptr);
}

TEST_F(Moves, ARefusedMoveFliesBackAndTheWorksheetIsRestored)
{
    // An "if" holding a "print": moving the "if" carries both.
    const std::string nested =
        (Rec(kButton, 400, 48, 1) + Rec(kIf, 8, 26, 1) + Rec(kSay, 8, 26, 0)).ToStdString();
    Load(nested);
    Block* button = frame->GetBlockRoot().m_next;
    // A script just dropped, away from where the move ends: a step to undo, none to redo.
    DropFromPalette("event", "Button", wxPoint(420, 380));
    ASSERT_TRUE(Idle());
    const wxString before = Text();
    const int position = frame->GetHistory().Position();
    Press(sheet, OnSheet(wxPoint(418, 94)));
    MoveInSteps(sheet, OnSheet(wxPoint(200, 300)), 10);
    ASSERT_TRUE(frame->GetDrag().Dragging());
    EXPECT_EQ(button->ChildCount(), 0);
    EXPECT_EQ(Shape(frame->GetDrag().GetDragBlockData()).ToStdString(),
              (S(kIf, 8, 26, 1) + S(kSay, 8, 26, 0)).ToStdString())
        << "the whole subtree travels";
    Release();
    EXPECT_EQ(frame->GetDrag().GetPendingTip(), kMustAttach);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), before);
    EXPECT_NE(frame->GetDrag().GetTipWindow(), nullptr);
    // The history is as it was: the drop is still the step Undo takes back, nothing to redo.
    EXPECT_EQ(frame->GetHistory().Position(), position);
    EXPECT_FALSE(frame->GetHistory().CanRedo());
    ClickTool(wxID_UNDO);
    EXPECT_EQ(Text(), nested);
}

// The Undo and Redo tools take back and bring again one drop or move each, the first click too.
TEST_F(Moves, TheFirstUndoTakesBackTheDropOrMoveJustMade)
{
    Load(WithValue());
    DropFromPalette("event", "Button", wxPoint(100, 250));
    ASSERT_TRUE(Idle());
    const wxString dropped = Text();
    ASSERT_NE(dropped, WithValue());
    MoveBlock(wxPoint(410, 68), wxPoint(603 + 10, 301 + 20)); // the first script, whole
    ASSERT_TRUE(Idle());
    const wxString moved = Text();
    ASSERT_NE(moved, dropped);

    ClickTool(wxID_UNDO);
    EXPECT_EQ(Text(), dropped) << "the first Undo takes back the move";
    ClickTool(wxID_UNDO);
    EXPECT_EQ(Text(), WithValue()) << "the second the drop";
    ClickTool(wxID_REDO);
    EXPECT_EQ(Text(), dropped);
    ClickTool(wxID_REDO);
    EXPECT_EQ(Text(), moved);
}

TEST_F(Moves, ReleasesDuringTheFlightBackAreIgnored)
{
    Load(WithValue());
    MoveBlock(wxPoint(418, 138), wxPoint(150, 250));
    ASSERT_TRUE(frame->GetDrag().Dragging()) << "flying back";
    // A click where a drop would be taken: on the header of the "if".
    Press(sheet, OnSheet(wxPoint(411, 105)));
    Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), WithValue());
}

TEST_F(Moves, ADragWhosePointerIsTakenAwayFliesBack)
{
    Load(WithValue());
    Press(sheet, OnSheet(wxPoint(418, 138)));
    MoveInSteps(sheet, OnSheet(wxPoint(411, 105)), 8);
    ASSERT_TRUE(frame->GetDrag().Dragging());
    ASSERT_NE(frame->GetDrag().GetInsertMarkPos(), wxPoint(-1, -1));
    wxMouseCaptureLostEvent lost(frame->GetId());
    lost.SetEventObject(frame);
    frame->ProcessWindowEvent(lost);
    EXPECT_TRUE(frame->GetDrag().FlyingBack()) << "flying back";
    EXPECT_EQ(frame->GetDrag().GetInsertMarkPos(), wxPoint(-1, -1));
    Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), WithValue()) << "the moved block is back in its place";
    EXPECT_EQ(frame->GetDrag().GetTipWindow(), nullptr);
}

TEST_F(Moves, ASubtreeLetGoOverThePaletteIsDiscardedAsAChangeThatUndoTakesBack)
{
    Load(WithValue());
    ASSERT_FALSE(frame->GetHistory().IsChanged());
    Press(sheet, OnSheet(wxPoint(418, 138)));
    MoveInSteps(frame->m_notebook, wxPoint(60, frame->m_notebook->GetSize().y / 2), 12);
    Release();
    ASSERT_TRUE(frame->GetDrag().Dragging()) << "it flies into the palette";
    const wxRect book(frame->ScreenToClient(frame->m_notebook->GetScreenPosition()),
                      frame->m_notebook->GetSize());
    EXPECT_EQ(frame->GetDrag().GetDragBackTarget(), wxPoint(book.x + 16, book.y + book.height / 2));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Shape(Text()).ToStdString(),
              (S(kButton, 400, 48, 1) + S(kIf, 8, 26, 0) + S(kTimer, 32, 400, 0)).ToStdString());
    EXPECT_TRUE(frame->GetHistory().IsChanged()) << "Save is offered and closing asks";
    EXPECT_EQ(frame->GetDrag().GetTipWindow(), nullptr);
    wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
    frame->ProcessWindowEvent(undo);
    EXPECT_EQ(Text(), WithValue()) << "Undo brings the subtree back";
    EXPECT_FALSE(frame->GetHistory().IsChanged());

    // A copy thrown away changes nothing.
    Load(WithValue());
    Press(sheet, OnSheet(wxPoint(418, 138)));
    HoldCtrl();
    MoveInSteps(frame->m_notebook, wxPoint(60, frame->m_notebook->GetSize().y / 2), 12);
    Release();
    ReleaseButtons();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), WithValue());
    EXPECT_FALSE(frame->GetHistory().IsChanged());
    EXPECT_FALSE(frame->GetHistory().CanUndo());
}

TEST_F(Moves, ABlockLetGoOverThePaletteNeverLandsOnTheScrolledAwayWorksheet)
{
    // A script at the left edge, scrolled out of view: the palette lies over where it would be.
    const std::string text =
        (Rec(kButton, 32, 48, 1) + Rec(kSay, 8, 26, 0) + Rec(kTimer, 1600, 48, 0)).ToStdString();
    Load(text);
    sheet->Scroll(300 / 5, 0);
    ASSERT_EQ(sheet->CalcUnscrolledPosition(wxPoint(0, 0)).x, 300);
    // The pointer over the palette, where the scrolled worksheet would have the event's header.
    const wxPoint over =
        frame->m_notebook->ScreenToClient(sheet->ClientToScreen(wxPoint(-170, 70)));
    ASSERT_TRUE(wxRect(frame->m_notebook->GetSize()).Contains(over));

    wxWindow* entry = Entry("action", "Say");
    Press(entry, wxPoint(20, 10));
    MoveInSteps(frame->m_notebook, over, 10);
    EXPECT_EQ(frame->GetDrag().GetInsertMarkPos(), wxPoint(-1, -1));
    Release();
    EXPECT_EQ(frame->GetDrag().GetPendingTip(), "");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), text);
}

TEST_F(Moves, AnEventScriptMovesWholeAndSnaps)
{
    Load(WithValue());
    // Press on the event's header (hotspot (10, 20)); let go with the image at (603, 301).
    MoveBlock(wxPoint(410, 68), wxPoint(603 + 10, 301 + 20));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Shape(Text()).ToStdString(), (S(kTimer, 32, 400, 0) + S(kButton, 608, 304, 2) +
                                            S(kIf, 8, 26, 0) + S(kSay, 8, 70, 0))
                                               .ToStdString());
}

// Where a moved script goes is decided by the pointer alone: let go over the worksheet it moves,
// wherever it was grabbed, also when its picture reaches past the worksheet's left edge; only over
// the palette column is it thrown away. What Ctrl+S saves shows it.
TEST_F(Moves, AScriptLetGoOverTheWorksheetMovesWhereverItWasGrabbed)
{
    Load(WithValue());
    const wxString script = stage.root + "/moves.zlk";
    ASSERT_TRUE(SaveAs(frame, script));
    ASSERT_TRUE(GiveFocus(frame));
    // The worksheet's block records as Ctrl+S saves them.
    const auto saved = [&] {
        wxFFile(script, "wb").Close(); // an empty file still exists: Save asks for no name
        PressKey('S', wxMOD_CONTROL);
        if (!WaitFor([&] { return wxFileName::GetSize(script) > 0; }))
            return std::string("<not saved>");
        return Shape(LoadScript(script, nullptr).AfterFirst('\n')).ToStdString();
    };
    Block* button = frame->GetBlockRoot().m_next;
    ASSERT_NE(button, nullptr);
    // Grabbed at the right end of its header, below the value boxes.
    const wxPoint grab(400 + button->m_bitmap->GetWidth() - 8, 48 + 22);
    const wxPoint hotspot = grab - wxPoint(400, 48);

    // Let go over the status bar, off the worksheet and the palettes: it flies back.
    Press(sheet, OnSheet(grab));
    MoveInSteps(frame->m_statusBar, wxPoint(200, frame->m_statusBar->GetSize().y / 2), 12);
    Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(saved(), Shape(WithValue()).ToStdString()) << "back in its place";

    // Let go near the left edge: the picture reaches past it, and is held there.
    const wxPoint to(40, 250);
    ASSERT_LT(to.x - hotspot.x, 0);
    MoveBlock(grab, to);
    ASSERT_TRUE(Idle());
    // At (0, 224) after snapping, then every script 16 px right, into the margin.
    EXPECT_EQ(saved(), (S(kTimer, 48, 400, 0) + S(kButton, 16, 224, 2) + S(kIf, 8, 26, 0) +
                        S(kSay, 8, 70, 0))
                           .ToStdString());

    // Over the palette column it is thrown away.
    Press(sheet, OnSheet(wxPoint(16 + hotspot.x, 224 + hotspot.y)));
    MoveInSteps(frame->m_notebook, wxPoint(60, frame->m_notebook->GetSize().y / 2), 12);
    Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(saved(), S(kTimer, 48, 400, 0).ToStdString());
}

TEST_F(Moves, ADragStartsFrom15PixelsOnlyWithTheLeftButtonPressedOnTheWorksheet)
{
    Load(WithValue());
    Press(sheet, OnSheet(wxPoint(418, 138)));
    MoveInSteps(sheet, OnSheet(wxPoint(418 + 14, 138)), 7);
    EXPECT_FALSE(frame->GetDrag().Dragging()) << "14 px: 196 squared pixels";
    MoveInSteps(sheet, OnSheet(wxPoint(418 + 15, 138)), 1);
    EXPECT_TRUE(frame->GetDrag().Dragging()) << "15 px: 225 squared pixels";
    Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text(), WithValue()) << "let go on the foot of the \"if\": back in its place";

    // The right button after a left click on the block does not drag it.
    Click(sheet, OnSheet(wxPoint(418, 138)));
    Press(sheet, OnSheet(wxPoint(418, 138)), wxMOUSE_BTN_RIGHT);
    MoveInSteps(sheet, OnSheet(wxPoint(450, 170)), 6);
    EXPECT_FALSE(frame->GetDrag().Dragging());
    Release();
    // Nor does a left press that began outside the worksheet and slid onto it.
    Press(frame->m_notebook, wxPoint(60, 200));
    MoveInSteps(sheet, OnSheet(wxPoint(418, 138)), 6);
    MoveInSteps(sheet, OnSheet(wxPoint(450, 170)), 6);
    EXPECT_FALSE(frame->GetDrag().Dragging());
    Release();
    EXPECT_EQ(Text(), WithValue());
}

TEST_F(Moves, CommandsWaitWhileADragRunsAndResetEndsItCleanly)
{
    Load(WithValue());
    DropFromPalette("event", "Button", wxPoint(100, 250));
    ASSERT_TRUE(Idle());
    const wxString dropped = Text();
    ASSERT_NE(dropped, WithValue());
    ASSERT_TRUE(frame->GetHistory().CanUndo());

    wxWindow* entry = Entry("action", "Say");
    Press(entry, wxPoint(20, 10));
    MoveInSteps(sheet, OnSheet(wxPoint(300, 300)), 6);
    ASSERT_TRUE(frame->GetDrag().Dragging());
    const int during = frame->GetHistory().Position();
    // Every command that replaces, stores or rebuilds the worksheet waits: none asks anything
    // (the worksheet is changed and has no file) or takes a step back.
    {
        ModalAnswers dialogs;
        ChooserAnswers chooser;
        for (int id : std::initializer_list<int>{wxID_UNDO, wxID_REDO, wxID_NEW, wxID_OPEN,
                                                 wxID_SAVE, wxID_SAVEAS, (int)ID_EXPORT}) {
            wxCommandEvent command(wxEVT_MENU, id);
            frame->ProcessWindowEvent(command);
            EXPECT_TRUE(dialogs.Seen().empty()) << "command " << id << " is held back";
            EXPECT_EQ(chooser.Asked(), 0) << "command " << id << " is held back";
            EXPECT_EQ(frame->GetHistory().Position(), during)
                << "command " << id << " is held back";
            EXPECT_EQ(Text(), dropped) << "command " << id << " is held back";
        }
    }
    wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
    frame->ResetDragDrop();
    EXPECT_FALSE(frame->GetDrag().Dragging());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr) << "the mouse is released";
    Release();
    EXPECT_EQ(Text(), dropped);
    frame->ProcessWindowEvent(undo);
    EXPECT_EQ(frame->GetHistory().Position(), during - 1)
        << "Undo runs again once the drag is over";
    EXPECT_EQ(Text(), WithValue());

    // Reset during a flight back: the timer stops and the tip never shows.
    Load(WithValue());
    DropFromPalette("action", "Say", wxPoint(100, 250));
    ASSERT_TRUE(frame->GetDrag().Dragging());
    ASSERT_FALSE(frame->GetDrag().GetPendingTip().empty());
    frame->ResetDragDrop();
    EXPECT_FALSE(frame->GetDrag().Animating());
    EXPECT_EQ(frame->GetDrag().GetPendingTip(), "");
    EXPECT_FALSE(frame->GetDrag().FlyingBack());
    // With the timer stopped nothing is left that could show the tip.
    Pump();
    EXPECT_EQ(frame->GetDrag().GetTipWindow(), nullptr);
    EXPECT_EQ(Text(), WithValue());
}

TEST_F(Moves, TheMiddleButtonPansButNeverBeforeTheStart)
{
    Load((Rec(kButton, 400, 48, 0) + Rec(kTimer, 2400, 2000, 0)).ToStdString());
    sheet->Scroll(20, 20);
    Press(sheet, wxPoint(300, 300), wxMOUSE_BTN_MIDDLE);
    EXPECT_EQ(frame->GetPress().ScrollDragStart, wxPoint(300, 300));
    EXPECT_EQ(frame->GetPress().ScrollDragView, wxPoint(20, 20));
    MoveInSteps(sheet, wxPoint(250, 260), 5);
    EXPECT_EQ(sheet->GetViewStart(), wxPoint(20 + 50 / 5, 20 + 40 / 5));
    MoveInSteps(sheet, wxPoint(600, 500), 5);
    EXPECT_EQ(sheet->GetViewStart(), wxPoint(0, 0)) << "300 px to the right would be -40";
    Release();
    EXPECT_EQ(frame->GetPress().ScrollDragStart, wxPoint(-1, -1));
    EXPECT_EQ(frame->GetPress().ScrollDragView, wxPoint(-1, -1));
    MoveInSteps(sheet, wxPoint(200, 200), 5);
    EXPECT_EQ(sheet->GetViewStart(), wxPoint(0, 0));
}

TEST_F(Moves, AWarningTriangleExplainsItself)
{
    Load(WithValue());
    Block* say = frame->GetBlockRoot().m_next->m_childroot->m_next->m_next;
    ASSERT_EQ(say->GetId(), kSay);
    MoveInSteps(sheet, OnSheet(wxPoint(408 + 5, 118 + 5)), 4);
    EXPECT_EQ(frame->GetDrag().GetTipWindow(), nullptr) << "no text, no tip";
    MoveInSteps(sheet, OnSheet(wxPoint(200, 300)), 4);
    say->m_error = "Value missing";
    MoveInSteps(sheet, OnSheet(wxPoint(408 + 5, 118 + 5)), 4);
    EXPECT_TRUE(Await("the tip of the warning",
                      [&] { return frame->GetDrag().GetTipWindow() != nullptr; }));
}

// ---------------------------------------------------------------------------------------------
// Editing a value with a click

class ClickToEdit : public Moves
{
protected:
    // The value box of parameter `index` of a block, relative to the block, found as a click
    // finds it.
    wxRect Field(Block* block, int index)
    {
        wxRect rect;
        for (int x = 0; x < block->m_bitmap->GetWidth(); ++x)
            if (frame->BlockParamIndex(block, wxPoint(x, 10), &rect) == index)
                return rect;
        return wxRect();
    }

    // Clicks the middle of a value box; the editor that opens is answered by `answer`. Returns
    // where the editor was placed on the screen.
    wxPoint ClickField(Block* block, int index, const ModalAnswers::Answer& answer)
    {
        const wxRect field = Field(block, index);
        EXPECT_FALSE(field.IsEmpty());
        wxPoint placed(-1, -1);
        ModalAnswers answers;
        answers.Then([&](wxDialog* dialog) {
            placed = dialog->GetScreenPosition();
            return answer(dialog);
        });
        Click(sheet, OnSheet(frame->BlockAbsPos(block) + field.GetPosition() +
                             wxPoint(field.width / 2, field.height / 2)));
        EXPECT_EQ(answers.Pending(), 0u) << "an editor opened";
        return placed;
    }

    // Where the editor belongs: one pixel over the bottom edge of the box, on the screen.
    wxPoint Expected(Block* block, int index)
    {
        const wxRect field = Field(block, index);
        return sheet->ClientToScreen(OnSheet(frame->BlockAbsPos(block) + field.GetPosition())) +
               wxPoint(0, 16);
    }
};

TEST_F(ClickToEdit, TheEditorOpensRightBelowTheValueBoxAlsoWhenScrolled)
{
    const std::string text =
        (wxString::Format("%d\t400 48\t0\t1\n", kButton) +
         wxString::Format("%d\t700 1500\t0\t2\n", kButton) + Rec(kTimer, 2400, 2400, 0))
            .ToStdString();
    Load(text);
    Block* first = frame->GetBlockRoot().m_next;
    Block* lower = first->m_next;
    bool choice = false;
    const auto cancel = [&](wxDialog* dialog) {
        choice = dynamic_cast<BXEditChoice*>(dialog) != nullptr;
        return wxID_CANCEL;
    };
    EXPECT_EQ(ClickField(first, 0, cancel), Expected(first, 0));
    EXPECT_TRUE(choice) << "a list parameter";
    EXPECT_EQ(frame->GetFocusBlock(), first);

    sheet->Scroll(500 / 5, 1300 / 5);
    ASSERT_EQ(sheet->GetViewStart(), wxPoint(100, 260));
    const wxPoint placed = ClickField(lower, 0, cancel);
    EXPECT_EQ(placed, Expected(lower, 0));
    const wxPoint sheetOnScreen = sheet->ClientToScreen(wxPoint(0, 0));
    EXPECT_LT(placed.x - sheetOnScreen.x, 400) << "placed by the scrolled view";
    EXPECT_EQ(Text(), text) << "Cancel changes nothing";
}

TEST_F(ClickToEdit, OkStoresTheValueClearsTheWarningAndTheComboOffersTheStoreFields)
{
    const std::string text = (wxString::Format("%d\t400 48\t2\t1\n", kButton) +
                              wxString::Format("%d\t8 26\t0\t\"count\"\t5\n", kSet) +
                              wxString::Format("%d\t8 52\t0\t\"old\"\n", kSay))
                                 .ToStdString();
    Load(text);
    Block* set = frame->GetBlockRoot().m_next->m_childroot->m_next;
    Block* say = set->m_next;
    ASSERT_EQ(say->GetId(), kSay);
    say->m_error = "Value missing";
    const int width = say->m_bitmap->GetWidth();

    ClickField(say, 0, [](wxDialog* dialog) {
        auto* editor = dynamic_cast<BXEditString*>(dialog);
        if (!editor)
            return wxID_CANCEL;
        editor->m_value = "a much longer text than before";
        return wxID_OK;
    });
    EXPECT_EQ(say->GetParameter(0), "a much longer text than before");
    EXPECT_EQ(say->m_error, "");
    EXPECT_GT(say->m_bitmap->GetWidth(), width) << "the picture shows the new value";

    // The store field of "set" opens the combo editor with the worksheet's store fields.
    bool offered = false;
    ClickField(set, 0, [&](wxDialog* dialog) {
        auto* combo = dynamic_cast<BXEditCombo*>(dialog);
        offered = combo && combo->m_combo->FindString("count", true) != wxNOT_FOUND;
        return wxID_CANCEL;
    });
    EXPECT_TRUE(offered) << "the combo editor, offering the store fields";
}

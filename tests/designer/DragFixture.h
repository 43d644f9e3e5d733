// The designer on the demo board in a real window with its worksheet in view, and the pointer and
// keys that drag blocks on it: the ground of the drag-and-drop and drag-view tests.
#pragma once

#include "DesignerFixture.h"
#include "FileBytes.h"

#include <wx/tipwin.h>

#include <string>

// Every file that includes this fixture drives the window through the test helpers.
using namespace guitest;

inline int Id(const char* category, const char* key)
{
    return KindIdentifier(category, key);
}

class DragDrop : public DesignerTest
{
protected:
    void SetUp() override
    {
        StartOnTheDemoBoard();
        ASSERT_NE(frame, nullptr);
        // The start-up ticks place the remembered sashes, which give the worksheet its size.
        ASSERT_TRUE(Await(
            "the remembered sashes placed at 300 and 300",
            [&] {
                return frame->StartUpDone() && frame->m_splitterFrame->GetSashPosition() == 300 &&
                       frame->m_splitterPanel->GetSashPosition() == 300;
            },
            [&] {
                return wxString::Format("the start-up %s, sashes at %d and %d",
                                        frame->StartUpDone() ? "over" : "not over",
                                        frame->m_splitterFrame->GetSashPosition(),
                                        frame->m_splitterPanel->GetSashPosition())
                    .ToStdString();
            }));
        ASSERT_GT(sheet->GetClientSize().x, 600);
        ASSERT_GT(sheet->GetClientSize().y, 500);
        ASSERT_TRUE(AwaitPainted(sheet));
    }

    // The designer on the demo board, in a window of 1100 x 800 whose sashes are remembered at 300.
    void StartOnTheDemoBoard()
    {
        stage.AddTarget("srboard",
                        ReadFileBytes(wxString(TESSEL_SOURCE_DIR) + "/target/srboard.zpd"));
        stage.WriteSettings("[Settings]\nTargetModel=srboard\nframe=40 40 1100 800\n"
                            "splitter=300 300\n");
        frame = Start();
        if (frame)
            sheet = frame->m_panelWorksheet;
    }

    void TearDown() override
    {
        ReleaseButtons();
        if (frame && frame->GetDrag().GetTipWindow())
            frame->GetDrag().GetTipWindow()->Close();
        DesignerTest::TearDown();
    }

    void ReleaseButtons()
    {
        if (held) {
            MouseUp(heldButton);
            held = false;
        }
        if (ctrl) {
            KeyUp(WXK_CONTROL);
            ctrl = false;
        }
    }

    // A worksheet as Open leaves a script it read (the history starts with it), laid out.
    void Load(const std::string& text)
    {
        frame->OpenProject(text);
        frame->LayoutWorksheet();
        frame->CalcWorksheetOutline();
        EXPECT_TRUE(Repaint(sheet));
    }

    // The record of a block without values, with as many empty fields as its kind has parameters.
    wxString Rec(int id, int x, int y, int children) const
    {
        wxString r = wxString::Format("%d\t%d %d\t%d", id, x, y, children);
        const ToolInfo* t = frame->GetToolList().Find(id);
        for (int i = 0; t && i < t->ParameterCount(); ++i)
            r += "\t";
        return r + "\n";
    }

    std::string Text() const { return frame->SerializeAll(false).ToStdString(); }

    // The palette entry of a kind, its page selected.
    wxWindow* Entry(const char* category, const char* key)
    {
        const char* pages[] = {"event", "action", "flow", "store"};
        for (size_t i = 0; i < 4; ++i)
            if (std::string(pages[i]) == category)
                frame->m_notebook->SetSelection(i);
        wxWindow* entry = wxWindow::FindWindowById(Id(category, key), frame);
        if (entry) {
            EXPECT_TRUE(AwaitPainted(entry->GetParent())) << "the palette page of " << key;
        }
        return entry;
    }

    void Press(wxWindow* window, const wxPoint& at, int button = wxMOUSE_BTN_LEFT)
    {
        MoveInSteps(window, at, 1);
        held = true;
        heldButton = button;
        MouseDown(button);
    }

    void Release()
    {
        held = false;
        MouseUp(heldButton);
    }

    void HoldCtrl()
    {
        ctrl = true;
        KeyDown(WXK_CONTROL);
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
        ASSERT_TRUE(frame->GetDrag().Dragging()) << "a press on a palette entry starts a drag";
        MoveInSteps(sheet, OnSheet(topLeft + wxPoint(20, 10)));
        Release();
    }

    // Waits until the frame shows most of a picture's header pixels with its top-left corner at
    // `corner` (frame client coordinates): the drag image is on screen.
    ::testing::AssertionResult ShowsPicture(const wxImage& pic, const wxPoint& corner)
    {
        int same = 0, probes = 0;
        auto shows = [&] {
            same = probes = 0;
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
            return probes > 10 && same > probes * 3 / 4;
        };
        return Await(
            wxString::Format("the picture shown with its corner at (%d, %d)", corner.x, corner.y)
                .ToStdString(),
            shows, [&] { return wxString::Format("%d of %d probes", same, probes).ToStdString(); });
    }

    // The drag has ended: dropped, or flown back.
    ::testing::AssertionResult Idle()
    {
        return Await(
            "the end of the drag", [&] { return !frame->GetDrag().Dragging(); },
            [&] {
                return wxString::Format("%d steps of the flight left",
                                        frame->GetDrag().GetDragBackSteps())
                    .ToStdString();
            });
    }

    // Closes the tip of a refused drop and waits until it is off the screen, where it could take
    // the pointer's next events.
    void CloseTip()
    {
        if (frame->GetDrag().GetTipWindow())
            frame->GetDrag().GetTipWindow()->Close();
        EXPECT_TRUE(Await("the tip window gone", [] {
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<wxTipWindow*>(w))
                    return false;
            return true;
        }));
    }

    BXFrame* frame = nullptr;
    wxScrolledWindow* sheet = nullptr;
    bool held = false;
    int heldButton = wxMOUSE_BTN_LEFT;
    bool ctrl = false;
};

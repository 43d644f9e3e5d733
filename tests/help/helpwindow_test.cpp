// The help window through the tl_ functions: open, reuse, close and reopen, placement beside the
// parent, the parent's destruction, context masks, keyboard shortcuts as real keys, scrolling,
// links, history and search.
#include "GuiTest.h"
#include "HelpWindowFinder.h"
#include "tlapi.h"
#include "wxTomeletFrame.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

using namespace guitest;

extern const unsigned char help_fixture[];
extern const unsigned int help_fixture_size;

namespace
{

struct Parent {
    Parent(wxPoint pos = wxPoint(100, 100), wxSize size = wxSize(400, 300))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main", pos, size);
        EXPECT_TRUE(ShowAndWait(frame));
    }
    ~Parent()
    {
        tl_Close();
        if (frame)
            frame->Destroy();
        EXPECT_TRUE(Await("the help window gone", [] { return HelpWindow() == nullptr; }));
    }
    wxFrame* frame;
};

wxTomeletFrame* Open(wxWindow* parent, wxSize size = wxSize(500, 600),
                     wxPoint pos = wxDefaultPosition)
{
    EXPECT_TRUE(tl_Open(parent, -1, "Tessel Help", pos, size, wxDEFAULT_FRAME_STYLE, help_fixture));
    wxTomeletFrame* help = HelpWindow();
    EXPECT_NE(nullptr, help);
    if (help) {
        EXPECT_TRUE(Await("the help page laid out", [&] {
            return help->IsShownOnScreen() && help->tl_view->pageHeight > 0;
        }));
        EXPECT_TRUE(AwaitPainted(help->tl_view));
    }
    return help;
}

// Gives the help window the keyboard (there is no window manager under Xvfb).
void Focus(wxTomeletFrame* help, wxWindow* target)
{
    MoveMouse(help->tl_view, wxPoint(20, 20));
    EXPECT_TRUE(FocusAndWait(help, target));
}

::testing::AssertionResult Shows(wxTomeletFrame* help, int topic)
{
    return Await(
        wxString::Format("topic %d shown", topic).ToStdString(),
        [&] { return help->GetTopic() == topic; },
        [&] { return wxString::Format("topic %d", help->GetTopic()).ToStdString(); });
}

class QuietAsserts
{
public:
    QuietAsserts() : m_old(wxSetAssertHandler(nullptr)) {}
    ~QuietAsserts() { wxSetAssertHandler(m_old); }

private:
    wxAssertHandler_t m_old;
};

} // namespace

TEST(HelpApi, OpenReuseCloseReopen)
{
    Parent parent;
    EXPECT_FALSE(tl_IsOpen());
    EXPECT_FALSE(tl_SetTopic(2));
    EXPECT_EQ(-1, tl_GetTopic());
    wxTomeletFrame* help = Open(parent.frame);
    ASSERT_NE(nullptr, help);
    EXPECT_TRUE(tl_IsOpen());
    EXPECT_EQ("Tessel Help", help->GetTitle()); // no topic chosen yet: the given title
    EXPECT_EQ(1, tl_GetTopic());                // the first entry of the table
    const wxRect rect = help->GetRect();

    // A second open creates nothing and applies nothing.
    EXPECT_TRUE(
        tl_Open(parent.frame, 7, "Other", wxPoint(5, 5), wxSize(300, 200), 0, help_fixture));
    EXPECT_EQ(help, HelpWindow());
    EXPECT_EQ("Tessel Help", help->GetTitle());
    EXPECT_EQ(rect, help->GetRect());

    // Another document is only stored; the view keeps showing its own.
    static const unsigned char other[] = "TL";
    EXPECT_TRUE(tl_Open(parent.frame, -1, "Tessel Help", wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_FRAME_STYLE, other));
    EXPECT_EQ(other, help->GetContent());
    EXPECT_EQ(help_fixture, help->tl_view->document);
    EXPECT_EQ(4, help->GetTopicCount());

    EXPECT_TRUE(tl_SetTopic(2));
    EXPECT_EQ(2, tl_GetTopic());
    EXPECT_EQ("Lists and tables", help->GetTitle());
    EXPECT_TRUE(tl_SetTopic(0xFFFFFFFFul)); // the low 32 bits: the contents topic
    EXPECT_EQ(-1, tl_GetTopic());
    EXPECT_FALSE(tl_SetTopic(77));
    EXPECT_EQ(-1, tl_GetTopic());

    EXPECT_TRUE(tl_Close());
    EXPECT_FALSE(tl_IsOpen());
    EXPECT_FALSE(tl_Close());
    EXPECT_FALSE(tl_SetTopic(2));
    EXPECT_FALSE(tl_SetContextMask(1));
    EXPECT_EQ(-1, tl_GetTopic());
    ASSERT_TRUE(WaitFor([] { return HelpWindow() == nullptr; }));

    // Reopened: a new window on the first topic with a fresh history.
    wxTomeletFrame* again = Open(parent.frame);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1, tl_GetTopic());
    EXPECT_EQ(1u, tl_history_count(&again->tl_view->history));
}

TEST(HelpApi, UserCloseForgetsTheWindow)
{
    Parent parent;
    wxTomeletFrame* help = Open(parent.frame);
    ASSERT_NE(nullptr, help);
    help->Close(); // as the user does
    EXPECT_FALSE(tl_IsOpen());
    EXPECT_FALSE(tl_SetTopic(1));
    ASSERT_TRUE(WaitFor([] { return HelpWindow() == nullptr; }));
    ASSERT_NE(nullptr, Open(parent.frame));
}

TEST(HelpApi, ParentDestructionLeavesNoDanglingWindow)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 50), wxSize(300, 200));
    ASSERT_TRUE(ShowAndWait(parent));
    ASSERT_NE(nullptr, Open(parent));
    parent->Destroy(); // takes the help window with it, without a close event
    ASSERT_TRUE(WaitFor([] { return HelpWindow() == nullptr; }));
    EXPECT_FALSE(tl_IsOpen());
    EXPECT_FALSE(tl_SetTopic(1));
    EXPECT_EQ(-1, tl_GetTopic());
    EXPECT_FALSE(tl_Close());
    // A new window opens without a parent.
    ASSERT_NE(nullptr, Open(nullptr));
    EXPECT_TRUE(tl_Close());
    EXPECT_TRUE(Await("the help window gone", [] { return HelpWindow() == nullptr; }));
}

TEST(HelpApi, PlacementRule)
{
    const wxRect display(0, 0, 1600, 1200);
    const wxRect parent(100, 100, 400, 300);
    const wxRect nearRight(1300, 1000, 400, 300);
    const wxSize size(500, 600);
    const struct {
        const wxRect* parent;
        wxPoint pos;
        wxSize size;
        int corner;
        wxPoint want;
    } rows[] = {
        {&parent, wxDefaultPosition, size, TL_CORNER_TOPRIGHT, wxPoint(499, 100)},
        {&parent, wxDefaultPosition, size, TL_CORNER_BOTTOMLEFT, wxPoint(100, 399)},
        // Moved left and up to end one pixel inside the display.
        {&nearRight, wxDefaultPosition, size, TL_CORNER_TOPRIGHT, wxPoint(1099, 599)},
        {&nearRight, wxDefaultPosition, size, TL_CORNER_BOTTOMLEFT, wxPoint(1099, 599)},
        // Never left of or above the display's origin.
        {&parent, wxDefaultPosition, wxSize(2000, 1500), TL_CORNER_TOPRIGHT, wxPoint(0, 0)},
        // With the default size the corner is kept even beyond the display.
        {&nearRight, wxDefaultPosition, wxDefaultSize, TL_CORNER_TOPRIGHT, wxPoint(1699, 1000)},
        {&nearRight, wxDefaultPosition, wxDefaultSize, TL_CORNER_BOTTOMLEFT, wxPoint(1300, 1299)},
        // A given position is kept (and moved inside with a given size).
        {&parent, wxPoint(30, 40), size, TL_CORNER_TOPRIGHT, wxPoint(30, 40)},
        {&parent, wxPoint(1500, 40), size, TL_CORNER_TOPRIGHT, wxPoint(1099, 40)},
        // Without a parent the default position goes to the display's top-left corner.
        {nullptr, wxDefaultPosition, size, TL_CORNER_TOPRIGHT, wxPoint(0, 0)},
        {nullptr, wxDefaultPosition, wxDefaultSize, TL_CORNER_BOTTOMLEFT, wxDefaultPosition},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.want, tl_Placement(r.parent, r.pos, r.size, display, r.corner))
            << r.want.x << "," << r.want.y;

    // This test program is built with the designer's corner.
    EXPECT_EQ(TL_CORNER_TOPRIGHT, tl_OpenCorner);
    {
        Parent p(wxPoint(100, 100), wxSize(400, 300));
        wxTomeletFrame* help = Open(p.frame);
        ASSERT_NE(nullptr, help);
        EXPECT_EQ(wxPoint(p.frame->GetScreenPosition().x + p.frame->GetSize().x - 1,
                          p.frame->GetScreenPosition().y),
                  help->GetPosition());
    }
    {
        const wxRect g = wxDisplay(0u).GetGeometry();
        Parent p(wxPoint(g.width - 300, 100), wxSize(280, 200));
        wxTomeletFrame* help = Open(p.frame);
        ASSERT_NE(nullptr, help);
        EXPECT_EQ(g.width - 1 - 500, help->GetPosition().x);
    }
}

TEST(HelpApi, ContextBits)
{
    Parent parent;
    EXPECT_FALSE(tl_SetContext(3));
    EXPECT_FALSE(tl_ClearContext(-1));
    wxTomeletFrame* help = Open(parent.frame);
    ASSERT_NE(nullptr, help);
    EXPECT_TRUE(tl_SetContextMask(0x5));
    EXPECT_TRUE(tl_SetContext(4));
    EXPECT_EQ(0x15ul, help->GetContextMask());
    EXPECT_TRUE(tl_ClearContext(4));
    EXPECT_EQ(0x5ul, help->GetContextMask());
    EXPECT_TRUE(tl_SetContext(31));
    EXPECT_EQ(0x80000005ul, help->GetContextMask());
    {
        QuietAsserts quiet; // out of range: a failed precondition that changes nothing
        EXPECT_FALSE(tl_ClearContext(32));
        EXPECT_FALSE(tl_ClearContext(-2));
        EXPECT_FALSE(tl_SetContext(32));
        EXPECT_FALSE(tl_SetContext(-1));
    }
    EXPECT_EQ(0x80000005ul, help->GetContextMask());
    EXPECT_TRUE(tl_ClearContext(-1)); // every bit
    EXPECT_EQ(0ul, help->GetContextMask());
}

TEST(HelpWindow, KeysScrollTheLongPage)
{
    Parent parent;
    wxTomeletFrame* help = Open(parent.frame, wxSize(320, 260));
    ASSERT_NE(nullptr, help);
    wxTomelet* v = help->tl_view;
    // The first topic fits: no scroll bar, and scrolling does nothing.
    Focus(help, v);
    EXPECT_FALSE(help->scrollBar->IsShown());
    PressKey(WXK_END);
    PressKey(WXK_PAGEDOWN);
    EXPECT_EQ(0, v->scrollPos);

    ASSERT_TRUE(tl_SetTopic(2));
    ASSERT_TRUE(WaitFor([&] { return v->pageHeight > v->GetClientSize().y; }));
    ASSERT_TRUE(WaitFor([&] { return help->scrollBar->IsShown(); }));
    Focus(help, v);
    const int ch = v->GetClientSize().y;
    const int bottom = v->pageHeight - ch;

    PressKey(WXK_DOWN);
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == v->lineHeight; }));
    PressKey(WXK_UP);
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == 0; }));
    PressKey(WXK_PAGEDOWN);
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == std::min(bottom, ch - v->lineHeight); }));
    PressKey(WXK_END);
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == v->pageHeight - v->GetClientSize().y; }));
    EXPECT_EQ(v->scrollPos, help->scrollBar->GetThumbPosition());
    PressKey(WXK_PAGEDOWN);
    EXPECT_EQ(v->pageHeight - v->GetClientSize().y, v->scrollPos);
    PressKey(WXK_HOME);
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == 0; }));

    // Wheel: one delta is one line; half a delta nothing; down is towards the end.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelDelta = 120;
    wheel.m_wheelRotation = -120;
    v->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(v->lineHeight, v->scrollPos);
    wheel.m_wheelRotation = 60;
    v->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(v->lineHeight, v->scrollPos);
    wheel.m_wheelRotation = 240;
    v->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(0, v->scrollPos);

    // The scroll bar's bottom action goes to the end like End.
    wxScrollEvent toBottom(wxEVT_SCROLL_BOTTOM, help->scrollBar->GetId(), 0, wxVERTICAL);
    toBottom.SetEventObject(help->scrollBar);
    help->scrollBar->GetEventHandler()->ProcessEvent(toBottom);
    EXPECT_EQ(v->MaxScrollPos(), v->scrollPos);
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, help->scrollBar->GetId(), 7, wxVERTICAL);
    track.SetEventObject(help->scrollBar);
    help->scrollBar->GetEventHandler()->ProcessEvent(track);
    EXPECT_EQ(7, v->scrollPos);
}

TEST(HelpWindow, LinkThenBackRestoresThePage)
{
    Parent parent;
    wxTomeletFrame* help = Open(parent.frame, wxSize(360, 150));
    ASSERT_NE(nullptr, help);
    wxTomelet* v = help->tl_view;
    ASSERT_GT(v->MaxScrollPos(), v->lineHeight) << "topic 1 must scroll in this window";
    Focus(help, v);
    PressKey(WXK_DOWN);
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == v->lineHeight; }));
    ASSERT_TRUE(Repaint(v));

    // The link to topic 2, clicked with the mouse where it is shown now.
    const TL_LINK* link = v->linkAreas;
    while (link && link->topic != 2)
        link = link->next;
    ASSERT_NE(nullptr, link);
    const wxPoint at((link->x1 + link->x2) / 2, (link->y1 + link->y2) / 2 - v->scrollPos);
    ASSERT_GE(at.y, 0);
    Click(v, at);
    ASSERT_TRUE(Shows(help, 2));
    EXPECT_EQ("Lists and tables", help->GetTitle());
    ASSERT_TRUE(WaitFor([&] { return tl_history_count(&v->history) == 2; }));

    // Alt+Left goes back to topic 1 where it was left.
    Focus(help, v);
    PressKey(WXK_LEFT, wxMOD_ALT);
    ASSERT_TRUE(Shows(help, 1));
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == v->lineHeight; }));
    // Alt+Left on the oldest page does nothing.
    PressKey(WXK_LEFT, wxMOD_ALT);
    Pump(); // what the key queued has run
    EXPECT_EQ(1, help->GetTopic());

    // F1 shows the contents; the history button's main part steps back from the page the
    // contents were opened on (the contents page itself is never recorded).
    // The paint records the shown topic: topic 2 is in the history once it has been painted.
    ASSERT_TRUE(v->SetTopic(2, -1));
    ASSERT_TRUE(Repaint(v));
    ASSERT_TRUE(WaitFor([&] {
        int topic = 0;
        return tl_history_pick(&v->history, 0, false, &topic, nullptr) && topic == 2;
    }));
    Focus(help, v);
    PressKey(WXK_F1);
    ASSERT_TRUE(Shows(help, -1));
    EXPECT_EQ("Contents", help->GetTitle());
    ASSERT_TRUE(AwaitPainted(help->historyButton));
    ASSERT_TRUE(Click(help->historyButton, wxPoint(5, help->historyButton->GetSize().y / 2)));
    ASSERT_TRUE(Shows(help, 1));
}

TEST(HelpWindow, BackFromALinkFollowedAtThePagesEndReturnsToTheEnd)
{
    Parent parent;
    wxTomeletFrame* help = Open(parent.frame, wxSize(360, 150));
    ASSERT_NE(nullptr, help);
    wxTomelet* v = help->tl_view;
    ASSERT_GT(v->MaxScrollPos(), v->lineHeight) << "topic 1 must scroll in this window";
    Focus(help, v);
    PressKey(WXK_END);
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos > 0 && v->scrollPos == v->MaxScrollPos(); }));
    const int end = v->scrollPos;

    // What a click on a link does: the page's place is recorded, then the target is shown.
    ASSERT_TRUE(v->MarkHistoryScroll());
    ASSERT_TRUE(v->SetTopic(2, -1));
    ASSERT_TRUE(Shows(help, 2));
    ASSERT_TRUE(WaitFor([&] { return tl_history_count(&v->history) == 2; }));

    // Back shows topic 1 at its end again: the page is laid out without the scroll bar first,
    // and the place must not be limited by that shorter layout.
    Focus(help, v);
    PressKey(WXK_LEFT, wxMOD_ALT);
    ASSERT_TRUE(Shows(help, 1));
    // The remembered place is applied by the paint that finds the page settled.
    ASSERT_TRUE(Await("the remembered place applied", [&] { return v->pendingScroll < 0; }));
    EXPECT_TRUE(help->scrollBar->IsShown());
    EXPECT_EQ(end, v->scrollPos);
    EXPECT_EQ(v->MaxScrollPos(), v->scrollPos);
    EXPECT_EQ(end, help->scrollBar->GetThumbPosition());
}

TEST(HelpWindow, ScrollRangeFollowsEverySizeChange)
{
    Parent parent;
    wxTomeletFrame* help = Open(parent.frame, wxSize(360, 700));
    ASSERT_NE(nullptr, help);
    wxTomelet* v = help->tl_view;
    ASSERT_TRUE(tl_SetTopic(2));
    ASSERT_TRUE(WaitFor([&] { return v->pageHeight > 0 && help->GetTopic() == 2; }));
    ASSERT_TRUE(AwaitPainted(v));
    const int tall = v->GetClientSize().y;

    // The settled scroll state for the view's present height.
    auto settled = [&] {
        const int ch = v->GetClientSize().y;
        return v->pageHeight > ch
                   ? v->scrollRange == v->pageHeight && v->scrollPage == ch &&
                         help->scrollBar->IsShown()
                   : v->scrollRange == 0 && v->scrollPage == 0 && !help->scrollBar->IsShown();
    };
    ASSERT_TRUE(WaitFor(settled));

    // Smaller: the whole page can be reached, End shows its last line.
    help->SetSize(wxSize(360, 250));
    ASSERT_TRUE(WaitFor([&] { return v->GetClientSize().y < tall; }));
    ASSERT_TRUE(WaitFor(settled)) << "range " << v->scrollRange << " page " << v->scrollPage
                                  << " height " << v->GetClientSize().y;
    ASSERT_GT(v->pageHeight, v->GetClientSize().y);
    Focus(help, v);
    PressKey(WXK_END);
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == v->pageHeight - v->GetClientSize().y; }));
    EXPECT_EQ(v->scrollPos, help->scrollBar->GetThumbPosition());

    // Larger again while scrolled to the end: no space below the page's end.
    help->SetSize(wxSize(360, 400));
    ASSERT_TRUE(WaitFor([&] { return v->GetClientSize().y > 250 - 100; }));
    ASSERT_TRUE(WaitFor(settled));
    ASSERT_TRUE(WaitFor([&] { return v->scrollPos == v->MaxScrollPos(); }))
        << "scrolled to " << v->scrollPos << " of " << v->MaxScrollPos();
    EXPECT_EQ(v->scrollPos, help->scrollBar->GetThumbPosition());
}

TEST(HelpWindow, HistoryMenuListsPagesNewestFirst)
{
    Parent parent;
    wxTomeletFrame* help = Open(parent.frame, wxSize(360, 200));
    ASSERT_NE(nullptr, help);
    wxTomelet* v = help->tl_view;
    for (int topic : {2, 3}) {
        ASSERT_TRUE(tl_SetTopic(topic));
        ASSERT_TRUE(WaitFor([&] { return tl_history_count(&v->history) == unsigned(topic); }));
    }
    wxMenu* menu = help->historyButton->GetMenu();
    ASSERT_NE(nullptr, menu);
    menu->Append(55, "stale");
    splitbuttonCallback(menu, help->callbackData);
    ASSERT_EQ(3u, menu->GetMenuItemCount());
    const char* want[] = {"Context and search", "Lists and tables", "Getting started"};
    for (int i = 0; i < 3; ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        EXPECT_EQ(i, item->GetId());
        EXPECT_EQ(want[i], item->GetItemLabelText());
        EXPECT_EQ(i == 0, item->IsRadio());
        EXPECT_EQ(i == 0, item->IsRadio() && item->IsChecked());
    }

    // Choosing the oldest page shows it, and once painted it is the newest entry.
    wxCommandEvent choose(wxEVT_MENU, 2);
    choose.SetEventObject(menu);
    help->historyButton->GetEventHandler()->ProcessEvent(choose);
    ASSERT_TRUE(Shows(help, 1));
    ASSERT_TRUE(WaitFor([&] {
        int topic = 0;
        return tl_history_pick(&v->history, 0, false, &topic, nullptr) && topic == 1;
    }));
    EXPECT_EQ(3u, tl_history_count(&v->history));
}

TEST(HelpWindow, SearchBoxEnterF3AndRedText)
{
    Parent parent;
    wxTomeletFrame* help = Open(parent.frame, wxSize(500, 400));
    ASSERT_NE(nullptr, help);
    wxTomelet* v = help->tl_view;

    // Ctrl+F puts the keyboard in the search box.
    Focus(help, v);
    PressKey('F', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == help->searchBox; }));

    // Nothing found: red text, which the next edit turns back.
    TypeText("zzqq");
    PressKey(WXK_RETURN);
    ASSERT_TRUE(
        WaitFor([&] { return help->searchBox->GetForegroundColour() == wxColour(224, 0, 0); }));
    EXPECT_EQ(1, help->GetTopic());
    Focus(help, help->searchBox);
    PressKey(WXK_RETURN); // the same text again: nothing else happens
    EXPECT_EQ(1, help->GetTopic());
    Focus(help, help->searchBox);
    PressKey(WXK_BACK);
    ASSERT_TRUE(
        WaitFor([&] { return help->searchBox->GetForegroundColour() != wxColour(224, 0, 0); }));

    // "one" is in topics 1, 2 and 3, not in the contents: from the contents page Enter goes to
    // the first of them, F3 on to the next ones and then round again. The page scrolls to the
    // first hit and highlights it.
    ASSERT_TRUE(tl_SetTopic(0xFFFFFFFFul));
    help->searchBox->SetValue("");
    Focus(help, help->searchBox);
    TypeText("one");
    PressKey(WXK_RETURN);
    ASSERT_TRUE(Shows(help, 1));
    for (unsigned t : {1u, 2u, 3u})
        EXPECT_TRUE(v->HasSearchMatches(t)) << t;
    EXPECT_FALSE(v->HasSearchMatches(unsigned(-1)));
    ASSERT_TRUE(WaitFor([&] { return v->firsthit(1)->y > 0; }));
    for (int want : {2, 3, 1}) {
        PressKey(WXK_F3);
        ASSERT_TRUE(Shows(help, want));
    }

    // With hits only in the shown topic, F3 stays.
    help->searchBox->SetValue(wxString::FromUTF8("straße"));
    Focus(help, help->searchBox);
    PressKey(WXK_RETURN);
    ASSERT_TRUE(Shows(help, 3));
    PressKey(WXK_F3);
    Pump(); // what the key queued has run
    EXPECT_EQ(3, help->GetTopic());
}

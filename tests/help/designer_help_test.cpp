// The designer's side of help: F1, the Help tool and the Help menu open our own help document
// beside the main window; the help context reaches an open window.
#include "DesignerFixture.h"
#include "HelpWindowFinder.h"
#include "tlapi.h"
#include "tlcheck.h"
#include "wxTomeletFrame.h"

#include <wx/app.h>

#include <string>
#include <vector>

using namespace guitest;

namespace
{

class DesignerHelpTest : public DesignerTest
{
protected:
    void SetUp() override
    {
        stage.AddTarget("small", kSmallTarget);
        stage.WriteSettings("[Settings]\nTargetModel=small\nframe=60 40 700 500\n");
    }
    void TearDown() override
    {
        tl_Close();
        EXPECT_TRUE(Await("the help window gone", [] { return HelpWindow() == nullptr; }));
        DesignerTest::TearDown();
    }
    // Waits for the help window and checks it shows our document beside the main window.
    void ExpectHelpBeside(BXFrame* frame)
    {
        ASSERT_TRUE(Await("the help window", [] { return HelpWindow() != nullptr; }));
        wxTomeletFrame* help = HelpWindow();
        EXPECT_TRUE(tl_IsOpen());
        EXPECT_EQ(Tessel_help, help->GetContent());
        EXPECT_EQ(Tessel_help, help->tl_view->document);
        EXPECT_EQ(1, help->GetTopic()); // topic 0 does not exist: the first page stays
        EXPECT_EQ(wxSize(500, 600), help->GetSize());
        const wxPoint corner(frame->GetScreenPosition().x + frame->GetSize().x - 1,
                             frame->GetScreenPosition().y);
        EXPECT_EQ(corner, help->GetPosition());
    }
};

} // namespace

TEST(DesignerHelpDocument, PassesTheValidatorAndHasItsTopics)
{
    std::vector<std::string> problems;
    EXPECT_EQ(0, tl_check_document(Tessel_help, Tessel_help_size, &problems));
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
    EXPECT_EQ(8u, tl_topic_count(Tessel_help));
    EXPECT_STREQ("What Tessel Designer is", tl_topic_caption(Tessel_help, 1));
    EXPECT_STREQ("Build & Export", tl_topic_caption(Tessel_help, 6));
    EXPECT_STREQ("Contents", tl_topic_caption(Tessel_help, -1));
    EXPECT_EQ(nullptr, tl_topic_by_id(Tessel_help, 0));
    const TL_HEADER* h = tl_file_header(Tessel_help);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(2, int(h->picture_count));
}

TEST_F(DesignerHelpTest, F1OpensOurHelpAtTheTopRightCorner)
{
    BXFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    MoveMouse(frame, wxPoint(200, 200));
    ASSERT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
    ASSERT_TRUE(PressKey(WXK_F1));
    ExpectHelpBeside(frame);

    // Help again keeps the window and its page.
    wxTomeletFrame* help = HelpWindow();
    ASSERT_TRUE(tl_SetTopic(6));
    wxCommandEvent again(wxEVT_MENU, wxID_HELP);
    frame->GetEventHandler()->ProcessEvent(again); // the Help menu's item
    Pump();                                        // what it queued has run
    EXPECT_EQ(help, HelpWindow());
    EXPECT_EQ(6, help->GetTopic());
    ASSERT_TRUE(Close(frame));
}

TEST_F(DesignerHelpTest, HelpToolOpensHelpAndContextReachesIt)
{
    BXFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    theApp->SetHelpContext(2);
    const wxRect tool = frame->m_toolBar->GetToolRect(wxID_HELP);
    ASSERT_FALSE(tool.IsEmpty());
    ASSERT_TRUE(AwaitPainted(frame->m_toolBar));
    ASSERT_TRUE(Click(frame->m_toolBar, wxPoint(tool.x + 8, tool.y + tool.height / 2)));
    ExpectHelpBeside(frame);
    EXPECT_EQ(4ul, HelpWindow()->GetContextMask());
    theApp->SetHelpContext(0); // reaches the open window at once
    EXPECT_EQ(5ul, HelpWindow()->GetContextMask());
    theApp->ClearHelpContext(); // an open window is not told
    EXPECT_EQ(5ul, HelpWindow()->GetContextMask());
    EXPECT_TRUE(theApp->ShowHelp(frame, (unsigned long)-1));
    EXPECT_EQ(0ul, HelpWindow()->GetContextMask());
    EXPECT_EQ(1, HelpWindow()->GetTopic());
    ASSERT_TRUE(Close(frame));
}

// The designer's side of help: F1, the Help tool and the Help menu open our own help document
// beside the main window; the help context reaches an open window; the document's pages read
// cleanly in it.
#include "DesignerFixture.h"
#include "HelpWindowFinder.h"
#include "tlapi.h"
#include "tlcheck.h"
#include "wxTomeletFrame.h"

#include <wx/app.h>
#include <wx/image.h>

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

// The accent colours of the bar down a shaded box's left side: box styles 1 to 3, 4 and 5.
const wxColour kAccent[] = {wxColour(124, 177, 212), wxColour(245, 163, 174),
                            wxColour(223, 210, 51)};

bool IsAccent(const wxImage& img, int x, int y)
{
    const wxColour c(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
    for (const wxColour& a : kAccent)
        if (c == a)
            return true;
    return false;
}

// Text ink: black text and link blue, darker than every band and bar.
bool IsInk(const wxImage& img, int x, int y)
{
    return img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 384;
}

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

TEST_F(DesignerHelpTest, ShadedBoxesKeepTheirTextOffTheAccentBar)
{
    BXFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    MoveMouse(frame, wxPoint(200, 200));
    ASSERT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
    ASSERT_TRUE(PressKey(WXK_F1));
    ASSERT_TRUE(Await("the help window", [] { return HelpWindow() != nullptr; }));
    wxTomelet* view = HelpWindow()->tl_view;
    ASSERT_NE(nullptr, view);

    int boxedTopics = 0;
    for (unsigned t = 0; t < tl_topic_count(Tessel_help); ++t) {
        const TL_TOPIC* topic = tl_topic_by_index(Tessel_help, t);
        ASSERT_NE(nullptr, topic);
        int boxes = 0;
        const TL_LINE_RECORD* r = tl_topic_first(Tessel_help, topic);
        for (unsigned i = 0; r && i < topic->paragraphs; ++i, r = tl_para_next(r))
            if (r->type == TPAR_TEXT && r->param >= 1 && r->param <= 5)
                ++boxes;
        if (boxes == 0)
            continue;
        ++boxedTopics;
        ASSERT_TRUE(tl_SetTopic(topic->id));
        // The page as the help window lays it out at its width, and at a wider one where the
        // boxes take fewer lines; tall enough for the whole page.
        for (const int width : {view->GetClientSize().x, 1000}) {
            SCOPED_TRACE(std::string(tl_topic_caption(Tessel_help, topic->id)) + " at width " +
                         std::to_string(width));
            const wxBitmap painted =
                PaintToBitmap(width, 2000, [&](wxDC& dc) { view->renderpage(dc); });
            const wxImage page = painted.ConvertToImage();
            const int lh = view->lineHeight;
            ASSERT_GT(lh, 5);
            // Each line of a box paints a bar square as wide as the line is high at the left
            // margin; the box's text is drawn right of it. The bar's inside is looked at, one
            // pixel in from its edges, which the toolkit may blend with the band.
            const int bar = view->marginX + 1, barEnd = view->marginX + lh - 1;
            int barRows = 0, onBar = 0, inkBeside = 0;
            wxPoint firstOnBar;
            for (int y = 0; y < page.GetHeight(); ++y) {
                int accent = 0;
                for (int x = bar; x < barEnd; ++x)
                    accent += IsAccent(page, x, y);
                if (accent == 0)
                    continue;
                ++barRows;
                for (int x = bar; x < barEnd; ++x)
                    if (!IsAccent(page, x, y) && onBar++ == 0)
                        firstOnBar = wxPoint(x, y);
                for (int x = barEnd + 1; x < width - view->marginX; ++x)
                    inkBeside += IsInk(page, x, y);
            }
            EXPECT_EQ(0, onBar) << "text pixels on the bar, the first at " << firstOnBar.x << ","
                                << firstOnBar.y;
            EXPECT_GE(barRows, boxes * (lh - 2)) << "the boxes were painted";
            EXPECT_GT(inkBeside, boxes * 50) << "the boxes' text was painted beside the bar";
        }
    }
    EXPECT_GT(boxedTopics, 0) << "the document has shaded boxes";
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

// The worksheet's layout arithmetic without pictures or a window: block sizes, the places of nested
// blocks, scripts pushed apart, moved into view, and the scrollable size.
#include "CodeGenTarget.h"
#include "WorksheetLayout.h"

#include <gtest/gtest.h>

namespace
{

class LayoutTest : public ::testing::Test
{
protected:
    Block* Top(ToolInfo* kind, int x, int y)
    {
        Block* b = t.Put(nullptr, kind);
        b->m_pos = wxPoint(x, y);
        return b;
    }

    CodeGenTarget t;
};

} // namespace

TEST_F(LayoutTest, SizesFollowChildrenFeetAndElse)
{
    // Without a picture a block has the default width; it is a header high.
    const int W = DefaultBlockWidth, H = HeaderHeight, foot = FlowFootHeight, gap = EmptyFlowGap;
    Block* ev = Top(t.button, 0, 0);
    EXPECT_EQ(BlockSize(ev, false), wxSize(W, H));
    Block* loop = t.Put(ev, t.loop);
    EXPECT_EQ(BlockSize(loop, false), wxSize(W, H + foot + gap)) << "empty flow: foot and gap";
    Block* say = t.Put(loop, t.say);
    const int loopH = H + H + foot;
    EXPECT_EQ(BlockSize(loop, false), wxSize(W, loopH));
    EXPECT_EQ(BlockSize(ev, false), wxSize(W, H + loopH));
    EXPECT_EQ(BlockSize(ev, true), wxSize(W + 2 * ChildIndent, H + loopH))
        << "nested widths grow by the indent";
    Block* iff = t.Put(ev, t.iff);
    t.Put(ev, t.elsee);
    EXPECT_EQ(BlockSize(iff, false), wxSize(W, H + gap)) << "an if with an else has no foot";
    EXPECT_EQ(BlockSize(say, true), wxSize(W, H));
    EXPECT_EQ(BlockSize(ev, false).y, H + loopH + (H + gap) + (H + foot + gap));
}

TEST_F(LayoutTest, NestedBlocksAreStackedBelowTheHeader)
{
    Block* ev = Top(t.button, 500, 600);
    Block* a = t.Put(ev, t.say);
    Block* loop = t.Put(ev, t.loop);
    Block* inner = t.Put(loop, t.say);
    Block* b = t.Put(ev, t.say);
    for (Block* x : {a, loop, inner, b})
        x->m_pos = wxPoint(-1, -1);

    PlaceNestedBlocks(inner, true);
    const int x = ChildIndent, H = HeaderHeight, loopH = H + H + FlowFootHeight;
    EXPECT_EQ(ev->m_pos, wxPoint(500, 600)) << "a top-level block stays";
    EXPECT_EQ(a->m_pos, wxPoint(x, H));
    EXPECT_EQ(loop->m_pos, wxPoint(x, H + H));
    EXPECT_EQ(inner->m_pos, wxPoint(x, H));
    EXPECT_EQ(b->m_pos, wxPoint(x, H + H + loopH));

    // From a nested block on, only it and its followers move.
    a->m_pos = b->m_pos = wxPoint(-1, -1);
    PlaceNestedBlocks(loop, false);
    EXPECT_EQ(a->m_pos, wxPoint(-1, -1));
    EXPECT_EQ(loop->m_pos, wxPoint(x, H));
    EXPECT_EQ(b->m_pos, wxPoint(x, H + loopH));
}

TEST_F(LayoutTest, OverlappingScriptsArePushedApartAndMovedIntoView)
{
    // Outlines without pictures are a header with its overhang high; rectangles grow by 8 on
    // every side.
    const wxSize outline = PictureSize(nullptr);
    Block* a = Top(t.button, 100, 100);
    Block* left = Top(t.button, 60, 100); // a lies right of it: it goes to a's right
    SpreadScripts(&t.root);
    EXPECT_EQ(a->m_pos, wxPoint(100, 100));
    EXPECT_EQ(left->m_pos, wxPoint(100 - 8 + outline.x + 16 + 15, 100));

    t.root.DeleteTree();
    a = Top(t.button, 100, 100);
    Block* below = Top(t.button, 110, 120); // a lies above it: it goes below a
    Block* far = Top(t.button, 5000, 5000);
    SpreadScripts(&t.root);
    EXPECT_EQ(a->m_pos, wxPoint(100, 100));
    EXPECT_EQ(below->m_pos, wxPoint(110, 100 - 8 + outline.y + 16 + 15));
    EXPECT_EQ(far->m_pos, wxPoint(5000, 5000));

    ScriptExtents e = MeasureScripts(&t.root);
    ASSERT_TRUE(e.any);
    EXPECT_EQ(e.maxRight, 5000 + outline.x);
    EXPECT_EQ(e.maxBottom, 5000 + outline.y);
    EXPECT_FALSE(ShiftScriptsIntoView(&t.root, e)) << "all lie within the margins";

    a->m_pos = wxPoint(-40, 3);
    e = MeasureScripts(&t.root);
    EXPECT_TRUE(ShiftScriptsIntoView(&t.root, e));
    EXPECT_EQ(a->m_pos, wxPoint(16, 8));
    EXPECT_EQ(far->m_pos, wxPoint(5056, 5005));
}

TEST_F(LayoutTest, ScrollableSizeReachesEveryScriptWithinBounds)
{
    ScriptExtents none;
    EXPECT_EQ(WorksheetVirtualSize(none, wxSize(300, 200)), wxSize(300, 200));
    ScriptExtents e;
    e.any = true;
    e.maxRight = 1000;
    e.maxBottom = 900;
    EXPECT_EQ(WorksheetVirtualSize(e, wxSize(300, 200)), wxSize(1159, 941));
    EXPECT_EQ(WorksheetVirtualSize(e, wxSize(3000, 2000)), wxSize(3000, 2000));
    e.maxRight = e.maxBottom = 100LL * MaxWorksheetCoord;
    EXPECT_EQ(WorksheetVirtualSize(e, wxSize(300, 200)),
              wxSize(4 * MaxWorksheetCoord, 4 * MaxWorksheetCoord));

    Top(t.button, 7, 9);
    e = MeasureScripts(&t.root);
    EXPECT_EQ(e.minX, 7);
    EXPECT_EQ(e.minY, 9);
    EXPECT_EQ(e.maxRight, 7 + DefaultBlockWidth);
    EXPECT_EQ(e.maxBottom, 9 + HeaderHeight + PictureOverhang);
}

// Sizes and positions of the blocks and scripts on the worksheet.
#include "WorksheetFixture.h"
#include "WorksheetLayout.h"

using namespace guitest;

// ---------------------------------------------------------------------------------------------
// Sizes and positions

TEST_F(Worksheet, BlockHeightsFollowChildrenFeetAndElse)
{
    Block* lone = Top(action);
    Block* ev = Top(event);
    Block* ev1 = Top(event);
    Child(ev1, action);
    Block* emptyFlow = Top(loop);
    Block* fullFlow = Top(loop);
    Child(fullFlow, action);
    Child(fullFlow, store);
    Block* host = Top(event);
    Block* iff = Child(host, flow);
    Child(iff, action);
    Block* els = Child(host, elseKind);
    Child(els, action);
    Block* host2 = Top(event);
    Block* emptyIf = Child(host2, flow);
    Child(host2, elseKind);
    Block* lastIf = Child(host2, flow);

    struct Row {
        Block* block;
        int height;
    } rows[] = {
        {lone, 26},
        {ev, 26},
        {ev1, 52},
        {emptyFlow, 44},
        {fullFlow, 90},
        {iff, 52},
        {els, 64},
        {host, 142},
        {emptyIf, 32},
        {lastIf, 44},
        {host2, 26 + 32 + 44 + 44},
    };
    for (const Row& r : rows) {
        wxSize s;
        frame->CalcBlockSize(r.block, s, false);
        EXPECT_EQ(s.y, r.height) << r.block->GetToolKey();
        EXPECT_EQ(s.x, 160);
    }

    // Nested width: the widest descendant plus 8 per level.
    Block* deep = Top(event);
    Block* mid = Child(deep, loop);
    Block* leaf = Child(mid, action);
    frame->ResizeBitmap(leaf, wxSize(300, 26));
    wxSize s;
    frame->CalcBlockSize(deep, s, true);
    EXPECT_EQ(s.x, 316);
    frame->CalcBlockSize(deep, s, false);
    EXPECT_EQ(s.x, 160);
}

TEST_F(Worksheet, FormatPlacesChildrenBelowTheHeaderOneUnderAnother)
{
    Block* ev = Top(event, 40, 50);
    Block* a = Child(ev, action);
    Block* f = Child(ev, loop);
    Block* fa = Child(f, action);
    Block* fb = Child(f, store);
    Block* b = Child(ev, store);
    a->m_pos = wxPoint(999, 999);

    frame->FormatBlock(fa, true); // from a nested block: the whole script
    struct Row {
        Block* block;
        wxPoint pos;
        wxPoint abs;
    } rows[] = {
        {ev, {40, 50}, {40, 50}}, {a, {8, 26}, {48, 76}},   {f, {8, 52}, {48, 102}},
        {fa, {8, 26}, {56, 128}}, {fb, {8, 52}, {56, 154}}, {b, {8, 52 + 90}, {48, 192}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.block->m_pos, r.pos) << r.block->GetToolKey();
        EXPECT_EQ(frame->BlockAbsPos(r.block), r.abs) << r.block->GetToolKey();
    }

    // Formatting a list from a later member starts that member right below the header.
    frame->FormatBlock(b, false);
    EXPECT_EQ(b->m_pos, wxPoint(8, 26));
}

TEST_F(Worksheet, OverlappingScriptsArePushedApart)
{
    struct Row {
        wxPoint a, b; // positions in list order
        wxPoint aAfter, bAfter;
    } rows[] = {
        // Side by side: the left one goes 23 px right of the other's outline.
        {{100, 100}, {150, 100}, {150 + 160 + 23, 100}, {150, 100}},
        {{150, 100}, {100, 100}, {150, 100}, {150 + 160 + 23, 100}},
        // Stacked: the lower one goes 23 px below the upper one's outline.
        {{100, 100}, {100, 120}, {100, 100}, {100, 100 + 32 + 23}},
        {{100, 120}, {100, 100}, {100, 100 + 32 + 23}, {100, 100}},
        // Apart by more than the margins: nothing moves.
        {{100, 100}, {100 + 160 + 16, 100}, {100, 100}, {276, 100}},
    };
    for (const Row& r : rows) {
        // Read as a worksheet is: each action's picture is 160 x 26.
        frame->UnSerializeAll(Rec(action, r.a.x, r.a.y) + Rec(action, r.b.x, r.b.y), false);
        const std::vector<Block*> scripts = Scripts();
        ASSERT_EQ(scripts.size(), 2u);
        frame->LayoutWorksheet();
        EXPECT_EQ(scripts[0]->m_pos, r.aAfter);
        EXPECT_EQ(scripts[1]->m_pos, r.bAfter);
    }
}

TEST_F(Worksheet, LayoutOfAHeapOfBlocksAtOnePlaceEnds)
{
    wxString text;
    for (int i = 0; i < 200; ++i)
        text += Rec(action, 0, 0);
    // As far out as a worksheet read from a file can place a script.
    text += Rec(action, MaxWorksheetCoord, -MaxWorksheetCoord);
    frame->UnSerializeAll(text, false);
    std::vector<Block*> blocks = Scripts();
    ASSERT_EQ(blocks.size(), 201u);
    Block* far = blocks.back();
    blocks.pop_back();
    frame->LayoutWorksheet();
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j)
            ASSERT_FALSE(wxRect(blocks[i]->m_pos, wxSize(160, 32))
                             .Intersects(wxRect(blocks[j]->m_pos, wxSize(160, 32))))
                << i << " and " << j;
    EXPECT_EQ(far->m_pos, wxPoint(MaxWorksheetCoord, -MaxWorksheetCoord))
        << "no overlap, not moved";
}

TEST_F(Worksheet, OutlineMovesScriptsIntoTheMarginsAndSetsTheVirtualSize)
{
    ASSERT_TRUE(ShowAndWait(frame));
    const wxSize client = frame->m_panelWorksheet->GetClientSize();

    frame->CalcWorksheetOutline();
    EXPECT_EQ(frame->m_panelWorksheet->GetVirtualSize(),
              wxSize(std::max(159, client.x), std::max(41, client.y)));

    frame->UnSerializeAll(Rec(action, 0, 30) + Rec(action, 2000, 1500), false);
    ASSERT_EQ(CountBlocks(), 2);
    Block* a = Scripts()[0];
    Block* b = Scripts()[1];
    frame->CalcWorksheetOutline();
    EXPECT_EQ(a->m_pos, wxPoint(16, 30));
    EXPECT_EQ(b->m_pos, wxPoint(2016, 1500)) << "all scripts move by the same amount";
    EXPECT_EQ(frame->m_panelWorksheet->GetVirtualSize(), wxSize(2160 + 159, 1532 + 41))
        << "taken from the extents before the move";

    a->m_pos = wxPoint(-40, -30);
    frame->CalcWorksheetOutline();
    EXPECT_EQ(a->m_pos, wxPoint(16, 8));
    EXPECT_EQ(b->m_pos, wxPoint(2072, 1538));
}

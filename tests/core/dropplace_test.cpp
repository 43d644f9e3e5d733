// Where a dragged block lands, without a window: the drop areas of blocks with and without
// pictures, nested blocks searched first, every place a drop can take and every tip of a refusal.
#include "CodeGenTarget.h"
#include "DropPlace.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>

namespace
{

// A block picture that has a size and no pixels, as the worksheet's pictures are.
class SizedPicture : public wxBitmap
{
public:
    SizedPicture(int w, int h) : m_w(w), m_h(h) {}
    int GetWidth() const override { return m_w; }
    int GetHeight() const override { return m_h; }
    bool IsOk() const override { return true; }

private:
    int m_w, m_h;
};

// Two scripts and a boot event:
//   button event E at (100, 100), 176 x 200, holding
//     loop L   at (8, 26)  = (108, 126), 160 x 60: header y 126-159, foot y 168-187
//     if I     at (8, 100) = (108, 200), 160 x 60, no else after it: foot y 242-261
//     action S at (8, 170) = (108, 270), 160 x 32: header y 270-303
//   timer event E2 at (400, 100), no picture, holding
//     if I2 at (8, 26) = (408, 126), 160 x 60, followed by else EL at (8, 86) = (408, 186)
//   boot event B at (700, 700), no picture
// The image rectangle is 160 x 32; its hot point is (x + 79, y).
class DropPlaceTest : public ::testing::Test
{
public:
    DropPlaceTest()
    {
        E = At(t.Put(nullptr, t.button), 100, 100, 176, 200);
        L = At(t.Put(E, t.loop), 8, 26, 160, 60);
        I = At(t.Put(E, t.iff), 8, 100, 160, 60);
        S = At(t.Put(E, t.say), 8, 170, 160, 32);
        E2 = At(t.Put(nullptr, t.timer), 400, 100);
        I2 = At(t.Put(E2, t.iff), 8, 26, 160, 60);
        EL = At(t.Put(E2, t.elsee), 8, 86, 160, 32);
        B = At(t.Put(nullptr, t.boot), 700, 700);
    }

    static Block* At(Block* b, int x, int y, int w = 0, int h = 0)
    {
        b->m_pos = wxPoint(x, y);
        if (w > 0)
            b->m_bitmap = new SizedPicture(w, h);
        return b;
    }

    CodeGenTarget t;
    Block *E, *L, *I, *S, *E2, *I2, *EL, *B;
};

} // namespace

// Not a multiple of 16 high: an event's snapped place can lie beyond the edge its corner is
// inside of.
const wxSize kSheet(1000, 992);

DropPlace DropAt(Block* root, const ToolInfo* kind, const wxPoint& at, bool visible = true)
{
    return ChooseDropPlace(root, kind, wxRect(at, wxSize(160, 32)), kSheet, visible, false);
}

using Member = Block* DropPlaceTest::*;

// Each place a drop can take, and the insertion mark that shows it while the block is dragged
// there (worksheet coordinates of the mark's picture; none for an event on free space).
TEST_F(DropPlaceTest, EachPlaceADropCanTakeAndItsMark)
{
    struct Case {
        const char* what;
        ToolInfo* kind;
        wxPoint at; // top-left of the image rectangle
        DropPlace::Kind place;
        Member block;
        wxPoint pos;
        wxPoint mark;
    };
    using P = DropPlace;
    using F = DropPlaceTest;
    const wxPoint none(-1, -1);
    const wxPoint first(ChildIndent, HeaderHeight); // a first child's place in its parent
    const Case cases[] = {
        {"action on a flow's header",
         t.say,
         {108, 131},
         P::FirstChild,
         &F::L,
         first,
         {108 + ChildIndent, 126}},
        {"action on an event's header",
         t.say,
         {100, 100},
         P::FirstChild,
         &F::E,
         first,
         {100 + ChildIndent, 100}},
        {"action on a flow's foot",
         t.say,
         {108, 170},
         P::Next,
         &F::L,
         {8, 26 + 60 - PictureOverhang},
         {108, 126 + 60 - PictureOverhang - HeaderHeight}},
        {"action on an action's header",
         t.say,
         {108, 275},
         P::Next,
         &F::S,
         {8, 170 + HeaderHeight},
         {108, 270}},
        {"else on the foot of a lone if",
         t.elsee,
         {108, 244},
         P::Next,
         &F::I,
         {8, 100 + 60 - PictureOverhang},
         {108, 200 + 60 - PictureOverhang - HeaderHeight}},
        {"action on the header of an if without picture",
         t.say,
         {408, 130},
         P::FirstChild,
         &F::I2,
         first,
         {408 + ChildIndent, 126}},
        {"event on free space, snapped",
         t.button,
         {637, 490},
         P::TopLevel,
         &F::B,
         {640, 496},
         none},
        {"event just inside the far edge",
         t.button,
         {600, 983},
         P::TopLevel,
         &F::B,
         {608, 976},
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DropPlace got = DropAt(&t.root, c.kind, c.at);
        EXPECT_EQ(got.kind, c.place);
        EXPECT_EQ(got.block, this->*c.block);
        EXPECT_EQ(got.pos, c.pos);
        EXPECT_TRUE(got.tip.empty());
        EXPECT_EQ(InsertMarkPosition(got), c.mark);
    }
    EXPECT_EQ(L->m_childroot, nullptr) << "choosing a first child creates no child list";
}

TEST_F(DropPlaceTest, EachRefusalWithItsTip)
{
    const char* const attach = "This block must be attached to another block.";
    const char* const elseAttach = "An \"else\" block must be attached to an \"if\" block.";
    const char* const oneElse =
        "An \"else\" block must be attached to an \"if\" block.\nThere can only be one \"else\" "
        "per \"if\".";
    const char* const onTop = "Event blocks may not be dropped on top of another block.";
    const char* const single = "Only a single event of this type may be added to a script.";
    struct Case {
        const char* what;
        ToolInfo* kind;
        wxPoint at;
        bool visible;
        const char* tip; // empty: none
        int width;
    };
    const Case cases[] = {
        {"action on free space", t.say, {600, 500}, true, attach, 200},
        {"action where an if with an else would have its foot",
         t.say,
         {408, 170},
         true,
         attach,
         200},
        {"else on free space", t.elsee, {600, 500}, true, elseAttach, 200},
        {"else on the foot of a loop", t.elsee, {108, 170}, true, oneElse, 300},
        {"else on an action's header", t.elsee, {108, 275}, true, oneElse, 300},
        {"else on an if's header", t.elsee, {108, 205}, true, oneElse, 300},
        {"event over a nested action", t.timer, {200, 280}, true, onTop, 200},
        {"second single event on free space", t.boot, {200, 600}, true, single, 200},
        {"action off the worksheet's left edge", t.say, {-50, 500}, true, "", 0},
        {"action beyond the worksheet's size", t.say, {1000, 500}, true, "", 0},
        {"action on a header, pointer not over the worksheet", t.say, {108, 275}, false, "", 0},
        {"event above the worksheet", t.button, {600, -1}, true, "", 0},
        {"event snapped onto the far edge", t.button, {600, 984}, true, "", 0},
        {"event, pointer not over the worksheet", t.button, {600, 500}, false, "", 0},
        {"no kind", nullptr, {600, 500}, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DropPlace got = DropAt(&t.root, c.kind, c.at, c.visible);
        EXPECT_EQ(got.kind, DropPlace::Refused);
        EXPECT_EQ(got.tip, wxString::FromUTF8(c.tip));
        EXPECT_EQ(got.tipWidth, c.width);
        EXPECT_EQ(InsertMarkPosition(got), wxPoint(-1, -1)) << "a refused drop shows no mark";
    }
}

// A script moved on the worksheet lands where the pointer lets it go: grabbed far from its corner,
// its picture may reach past the left or top edge, and is held at that edge. The same picture
// taken from a palette is refused, and so is a move let go away from the worksheet.
TEST_F(DropPlaceTest, AMovedEventReachingPastTheEdgeIsHeldThere)
{
    const char* const onTop = "Event blocks may not be dropped on top of another block.";
    struct Case {
        const char* what;
        wxPoint at;
        bool moved;
        bool visible;
        DropPlace::Kind place;
        wxPoint pos;
        const char* tip;
    };
    using P = DropPlace;
    const Case cases[] = {
        {"moved, past the left edge", {-130, 490}, true, true, P::TopLevel, {0, 496}, ""},
        {"moved, past the top edge", {637, -20}, true, true, P::TopLevel, {640, 0}, ""},
        {"moved, past both", {-5, -5}, true, true, P::TopLevel, {0, 0}, ""},
        {"moved, held onto another script", {-40, 90}, true, true, P::Refused, {}, onTop},
        {"from a palette, past the left edge", {-130, 490}, false, true, P::Refused, {}, ""},
        {"moved, pointer away from the worksheet", {-130, 490}, true, false, P::Refused, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DropPlace got = ChooseDropPlace(&t.root, t.button, wxRect(c.at, wxSize(160, 32)),
                                              kSheet, c.visible, c.moved);
        EXPECT_EQ(got.kind, c.place);
        if (c.place == P::TopLevel) {
            EXPECT_EQ(got.block, B) << "after the last script";
            EXPECT_EQ(got.pos, c.pos);
        }
        EXPECT_EQ(got.tip, wxString::FromUTF8(c.tip));
    }
}

TEST_F(DropPlaceTest, EmptyWorksheetTakesAnEventAfterItsHead)
{
    t.root.DeleteTree();
    const DropPlace got = DropAt(&t.root, t.boot, {37, 90});
    EXPECT_EQ(got.kind, DropPlace::TopLevel);
    EXPECT_EQ(got.block, &t.root);
    EXPECT_EQ(got.pos, wxPoint(32, 96));
}

// Areas are taller while dragging; a click tests the smaller ones. A block without a picture
// has the default width and its foot 14 below its top.
TEST_F(DropPlaceTest, AreasWhileDraggingAndOnAClick)
{
    struct Case {
        const char* what;
        wxRect rect;
        bool dragging;
        Member hit; // null: no hit
        bool inFoot;
    };
    using F = DropPlaceTest;
    const Case cases[] = {
        {"header 30 down while dragging", {108, 156, 3, 3}, true, &F::L, false},
        {"but not on a click", {108, 156, 3, 3}, false, nullptr, false},
        {"a click in a flow's foot", {108, 176, 3, 3}, false, &F::L, true},
        {"left bar of an event beside its children", {101, 180, 3, 3}, false, nullptr, false},
        {"nested header before its parent's", {108, 127, 3, 3}, true, &F::L, false},
        {"an if followed by an else has no foot", {408, 176, 3, 3}, false, nullptr, false},
        {"no picture: the default width",
         {400 + DefaultBlockWidth - 2, 101, 3, 3},
         false,
         &F::E2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block* hit = nullptr;
        bool inFoot = !c.inFoot;
        FindDropTarget(&t.root, c.rect, wxPoint(0, 0), &hit, &inFoot, c.dragging);
        EXPECT_EQ(hit, c.hit ? this->*c.hit : nullptr);
        if (c.hit) {
            EXPECT_EQ(inFoot, c.inFoot);
        }
    }
    // The overlap-only form tells whether a rectangle meets any area, nested ones included.
    EXPECT_TRUE(
        FindDropTarget(&t.root, wxRect(200, 280, 160, 32), wxPoint(0, 0), nullptr, nullptr, true));
    EXPECT_FALSE(
        FindDropTarget(&t.root, wxRect(600, 500, 160, 32), wxPoint(0, 0), nullptr, nullptr, true));
}

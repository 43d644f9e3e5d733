// The worksheet of the main window: block pictures composed from the kind pictures, sizes and
// positions, painting, the project text and the undo list. Kind pictures are synthetic: every
// pixel carries the picture it belongs to and its own coordinates, so a composed pixel shows
// exactly where it came from.
#include "BXFrame.h"
#include "BXImages.h"
#include "BlockParamItems.h"
#include "BlockPictures.h"
#include "GuiTest.h"
#include "ScriptFile.h"
#include "Serialize.h"
#include "cfgKit.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/statusbr.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace guitest;

namespace
{

// Tags of the synthetic pictures (blue channel); red and green are the source x and y.
enum Tag {
    T_EVENT = 10,
    T_ACTION = 20,
    T_ACTION2 = 21,
    T_FLOW = 30,
    T_FLOW2 = 31,
    T_ELSE = 40,
    T_ELSE2 = 41,
    T_STORE = 50,
    T_STORE2 = 51,
    T_EVENT_TAIL = 60,
    T_FLOW_TAIL = 70,
    T_FLOW_TAIL2 = 71,
    T_FOCUS = 80,
    T_ERROR = 90,
};

// A kind picture of w x h whose pixel (x, y) is (x, y, tag). The socket notch (x 8-18, rows 0-5)
// is transparent; below the header (rows 26 on) only the bar and plug (x < 27) are opaque.
wxBitmap* Coded(int w, int h, int tag, bool kindShape = true)
{
    wxImage image(w, h);
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.SetRGB(x, y, (unsigned char)x, (unsigned char)y, (unsigned char)tag);
            bool opaque = true;
            if (kindShape && x >= 8 && x <= 18 && y <= 5)
                opaque = false;
            if (kindShape && y >= 26 && x >= 27)
                opaque = false;
            image.SetAlpha(x, y, opaque ? 255 : 0);
        }
    return new wxBitmap(image);
}

// A main window without a target or settings; what it logs about missing files stays quiet.
BXFrame* NewFrame()
{
    wxLogNull quiet;
    return new BXFrame(nullptr);
}

struct Origin {
    int tag; // 0: transparent
    int x, y;
};

Origin OriginAt(const wxImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return Origin{-1, -1, -1};
    if (image.HasAlpha() && image.GetAlpha(x, y) == 0)
        return Origin{0, 0, 0};
    return Origin{image.GetBlue(x, y), image.GetRed(x, y), image.GetGreen(x, y)};
}

// The worksheet of a shown window at its final place: the start-up ticks have placed the sashes
// (which moves and resizes it) and it has been painted there.
::testing::AssertionResult SheetSettled(BXFrame* frame)
{
    const ::testing::AssertionResult ticks =
        Await("the start-up ticks over", [&] { return frame->StartupTicks == 0; });
    return ticks ? AwaitPainted(frame->m_panelWorksheet) : ticks;
}

std::string Describe(const Origin& o)
{
    return wxString::Format("tag %d (%d, %d)", o.tag, o.x, o.y).ToStdString();
}

class Worksheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = NewFrame();
        ReplaceMark(frame->EventTail, Coded(21, 6, T_EVENT_TAIL, false));
        ReplaceMark(frame->FlowTail, Coded(160, 18, T_FLOW_TAIL, false));
        ReplaceMark(frame->FlowTail2, Coded(160, 18, T_FLOW_TAIL2, false));
        ReplaceMark(frame->ErrorMark, Coded(25, 23, T_ERROR, false));
        event = AddKind("event", "start", T_EVENT, 0);
        action = AddKind("action", "play", T_ACTION, T_ACTION2);
        flow = AddKind("flow", "if", T_FLOW, T_FLOW2);
        elseKind = AddKind("flow", "else", T_ELSE, T_ELSE2);
        loop = AddKind("flow", "loop", T_FLOW, T_FLOW2);
        store = AddKind("store", "set", T_STORE, T_STORE2);
    }

    void TearDown() override
    {
        frame->FocusBlock = nullptr;
        frame->BlockRoot.DeleteTree();
        frame->ToolDeleteAll();
        frame->Destroy();
        Pump();
    }

    static void ReplaceMark(wxBitmap*& mark, wxBitmap* coded)
    {
        delete mark;
        mark = coded;
    }

    ToolInfo* AddKind(const char* category, const char* key, int tag, int tag2)
    {
        auto* t = new ToolInfo;
        t->category = category;
        t->key = key;
        t->id = KindIdentifier(category, key);
        t->width = 60;
        t->image = Coded(160, 32, tag);
        t->image2 = tag2 ? Coded(160, 32, tag2) : nullptr;
        t->next = frame->ToolList.next;
        frame->ToolList.next = t;
        return t;
    }

    static void AddParam(ToolInfo* t, const char* key, const char* mask)
    {
        t->plabel.Add(key);
        t->pkey.Add(key);
        t->pmask.Add(mask);
        t->ptooltip.Add("");
        t->pdefault.Add("");
    }

    Block* Top(ToolInfo* kind, int x = 100, int y = 100)
    {
        auto* b = new Block(wxPoint(x, y), kind);
        frame->BlockRoot.Append(b, nullptr);
        return b;
    }

    static Block* Child(Block* parent, ToolInfo* kind)
    {
        auto* b = new Block(wxPoint(0, 0), kind);
        parent->AppendChild(b);
        return b;
    }

    // Formats and composes every script, as a rebuilt worksheet is.
    void Compose()
    {
        for (Block* top = frame->BlockRoot.m_next; top; top = top->m_next) {
            frame->FormatBlock(top, false);
            frame->UpdateBitmapTree(top);
        }
    }

    static wxImage Picture(const Block* b)
    {
        return b->m_bitmap ? b->m_bitmap->ConvertToImage() : wxImage();
    }

    int CountBlocks() const
    {
        int n = 0;
        for (Block* b = frame->BlockRoot.m_next; b; b = b->m_next)
            ++n;
        return n;
    }

    BXFrame* frame = nullptr;
    ToolInfo* event = nullptr;
    ToolInfo* action = nullptr;
    ToolInfo* flow = nullptr;
    ToolInfo* elseKind = nullptr;
    ToolInfo* loop = nullptr;
    ToolInfo* store = nullptr;
};

// Text width as the parameter items measure it, taken independently here.
double MeasuredWidth(const wxFont& font, const wxString& text)
{
    if (text.empty())
        return 0;
    std::unique_ptr<wxGraphicsContext> gc(
        wxGraphicsRenderer::GetDefaultRenderer()->CreateMeasuringContext());
    gc->SetFont(font, *wxBLACK);
    double w = 0, h = 0;
    gc->GetTextExtent(text, &w, &h);
    return w;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Composition

TEST_F(Worksheet, ComposedPixelsComeFromTheRightPicturePartsAndPlaces)
{
    // Scripts for every case: the blocks get their pictures through ResizeBitmap alone.
    Block* lone = Top(action);  // 160 x 26
    Block* wide = Top(action);  // 161 x 26
    Block* wider = Top(action); // 200 x 26
    Block* ev = Top(event);     // event with one action: 52 high
    Block* inEvent = Child(ev, action);
    Block* second = Child(ev, action);  // second action of the list: second shade
    Block* emptyFlow = Child(ev, loop); // nesting level 1: first shade, FlowTail
    Block* topFlow = Top(loop);         // nesting level 0: second shade, FlowTail2
    Block* ifBlock = Top(event);
    Block* iff = Child(ifBlock, flow);
    Child(ifBlock, elseKind);
    Block* bareEvent = Top(event);

    struct Case {
        Block* block;
        wxSize size;
        wxSize picture;
    } cases[] = {
        {lone, {160, 26}, {160, 32}},      {wide, {161, 26}, {161, 32}},
        {wider, {200, 26}, {200, 32}},     {ev, {160, 52}, {160, 58}},
        {inEvent, {160, 26}, {160, 32}},   {second, {160, 26}, {160, 32}},
        {emptyFlow, {160, 44}, {160, 50}}, {topFlow, {160, 44}, {160, 50}},
        {iff, {160, 32}, {160, 38}},       {bareEvent, {160, 26}, {160, 32}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(frame->ResizeBitmap(c.block, c.size));
        ASSERT_NE(c.block->m_bitmap, nullptr);
        EXPECT_EQ(c.block->m_bitmap->GetSize(), c.picture);
        EXPECT_FALSE(frame->ResizeBitmap(c.block, c.size)) << "same size: nothing to do";
    }

    struct Probe {
        Block* block;
        int x, y;
        Origin expected;
    } probes[] = {
        // The body whole, its notch transparent, nothing below the header but bar and plug.
        {lone, 0, 0, {T_ACTION, 0, 0}},
        {lone, 159, 25, {T_ACTION, 159, 25}},
        {lone, 12, 2, {0, 0, 0}},
        {lone, 20, 29, {T_ACTION, 20, 29}},
        {lone, 100, 29, {0, 0, 0}},
        // Width 161: the 45-px cap at x 116 and one slice at x 115 over it.
        {wide, 160, 10, {T_ACTION, 159, 10}},
        {wide, 134, 10, {T_ACTION, 133, 10}},
        {wide, 133, 10, {T_ACTION, 133, 10}},
        {wide, 115, 10, {T_ACTION, 115, 10}},
        {wide, 114, 10, {T_ACTION, 114, 10}},
        // Width 200: cap at 155, slices at 115, 134 and 153 (the last under the cap's start).
        {wider, 140, 5, {T_ACTION, 121, 5}},
        {wider, 153, 5, {T_ACTION, 115, 5}},
        {wider, 171, 5, {T_ACTION, 133, 5}},
        {wider, 172, 5, {T_ACTION, 132, 5}},
        {wider, 199, 31, {0, 0, 0}},
        {wider, 199, 20, {T_ACTION, 159, 20}},
        // Event of height 52: bar strips at 47, 42, 37, 32, 27 and the event foot at 52.
        {ev, 3, 26, {T_EVENT, 3, 26}},
        {ev, 3, 27, {T_EVENT, 3, 26}},
        {ev, 3, 31, {T_EVENT, 3, 30}},
        {ev, 7, 51, {T_EVENT, 7, 30}},
        {ev, 5, 53, {T_EVENT_TAIL, 5, 1}},
        {ev, 20, 57, {T_EVENT_TAIL, 20, 5}},
        {ev, 21, 57, {0, 0, 0}},
        {ev, 30, 40, {0, 0, 0}},
        // Shades: a list alternates by sequence, flow blocks by nesting level.
        {inEvent, 50, 10, {T_ACTION, 50, 10}},
        {second, 50, 10, {T_ACTION2, 50, 10}},
        {emptyFlow, 50, 10, {T_FLOW, 50, 10}},
        {topFlow, 50, 10, {T_FLOW2, 50, 10}},
        // An empty flow block: 44 high, its foot at 32.
        {emptyFlow, 100, 32, {T_FLOW_TAIL, 100, 0}},
        {emptyFlow, 100, 49, {T_FLOW_TAIL, 100, 17}},
        {topFlow, 100, 40, {T_FLOW_TAIL2, 100, 8}},
        // An "if" followed by an "else" has no foot: bar strips down to its end.
        {iff, 3, 31, {T_FLOW, 3, 30}},
        {iff, 3, 33, {0, 0, 0}},
        // An event without children has no foot.
        {bareEvent, 5, 28, {T_EVENT, 5, 28}},
    };
    for (const Probe& p : probes) {
        const wxImage image = Picture(p.block);
        const Origin got = OriginAt(image, p.x, p.y);
        EXPECT_EQ(Describe(got), Describe(p.expected)) << "pixel (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(Worksheet, EveryOpaquePixelOfAStretchedBlockIsBodyOrFootAtAPlaceTheRulesAllow)
{
    Block* ev = Top(event);
    for (int i = 0; i < 3; ++i)
        Child(ev, action);
    ASSERT_TRUE(frame->ResizeBitmap(ev, wxSize(300, 104)));
    const wxImage image = Picture(ev);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const Origin o = OriginAt(image, x, y);
            if (o.tag == 0)
                continue;
            SCOPED_TRACE(
                wxString::Format("pixel (%d, %d) from %s", x, y, Describe(o)).ToStdString());
            if (o.tag == T_EVENT_TAIL) {
                ASSERT_EQ(o.x, x);
                ASSERT_EQ(o.y, y - 104);
            } else {
                ASSERT_EQ(o.tag, T_EVENT);
                if (x < 8 && y >= 26) {
                    ASSERT_EQ(o.x, x); // the left bar, continued in strips of its rows 26-30
                    ASSERT_GE(o.y, 26);
                    ASSERT_LE(o.y, 31);
                } else if (y < 32 && x < 115) {
                    ASSERT_EQ(o.x, x); // body left of the stretch
                    ASSERT_EQ(o.y, y);
                } else if (y < 32) {
                    ASSERT_GE(o.x, 115); // the stretch repeats the plain fill and the border
                    ASSERT_EQ(o.y, y);
                } else {
                    FAIL() << "below the header only the left bar and the foot";
                }
            }
        }
    EXPECT_EQ(OriginAt(image, 299, 10).x, 159) << "the right border ends the stretched header";
}

TEST_F(Worksheet, FocusMarkCoversTheHeaderAndStretchesWithThePicture)
{
    Block* b = Top(action);
    frame->FocusBlock = b;
    frame->UpdateFocusMark();
    ASSERT_NE(frame->BlockFocusMark, nullptr);
    EXPECT_EQ(frame->BlockFocusMark->GetSize(), wxSize(160, 32)) << "no picture yet: 160 wide";

    frame->ResizeBitmap(b, wxSize(250, 26));
    frame->UpdateFocusMark();
    ASSERT_NE(frame->BlockFocusMark, nullptr);
    EXPECT_EQ(frame->BlockFocusMark->GetSize(), wxSize(250, 32));

    Block* tall = Top(event);
    Child(tall, action);
    Child(tall, action);
    frame->ResizeBitmap(tall, wxSize(160, 78));
    frame->FocusBlock = tall;
    frame->UpdateFocusMark();
    EXPECT_EQ(frame->BlockFocusMark->GetSize(), wxSize(160, 32)) << "the header only";

    frame->FocusBlock = nullptr;
    frame->UpdateFocusMark();
    EXPECT_EQ(frame->BlockFocusMark, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Parameter items

TEST_F(Worksheet, ParameterItemsSizeThePictureAndTheirBoxesAreHit)
{
    AddParam(action, "Level", "0~100");
    AddParam(action, "*hidden", "");
    AddParam(action, "!file", "*.wav");
    AddParam(action, "Mode", "Off>0,On>1");
    Block* b = Top(action);
    b->SetParameter(0, "75");
    b->SetParameter(1, "a value that is never shown on the block");
    b->SetParameter(2, "/media/sounds/Welcome.wav");
    b->SetParameter(3, "1");
    frame->UpdateBitmapTree(b);

    // Expected layout from independent measurements.
    const wxFont& f = frame->FontSmall;
    auto R = [](double w) { return (int)(w + 0.5); };
    int x = action->width;
    const int level = x + R(MeasuredWidth(f, "Level")) + 4;
    x = level + R(MeasuredWidth(f, "75")) + 16;
    const int file = x; // "!" key: a box without caption
    x = file + R(MeasuredWidth(f, "Welcome")) + 16;
    const int mode = x + R(MeasuredWidth(f, "Mode")) + 4;
    x = mode + R(MeasuredWidth(f, "On")) + 16;
    const int L = x - action->width;
    ASSERT_NE(b->m_bitmap, nullptr);
    EXPECT_EQ(b->m_bitmap->GetWidth(), std::max(160, action->width + L + 20));
    EXPECT_EQ(b->m_bitmap->GetHeight(), 32);

    struct Hit {
        int x, y, index;
    } hits[] = {
        {level, 4, 0},
        {level, 17, 0},
        {level, 3, -1},
        {level, 18, -1},
        {level + R(MeasuredWidth(f, "75")) + 7, 10, 0},
        {level + R(MeasuredWidth(f, "75")) + 8, 10, -1},
        {level - 2, 10, -1}, // on the caption
        {file, 10, 2},
        {mode + 1, 10, 3},
        {action->width - 1, 10, -1},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(frame->BlockParamIndex(b, wxPoint(h.x, h.y), nullptr), h.index)
            << "at (" << h.x << ", " << h.y << ")";
    wxRect field;
    ASSERT_EQ(frame->BlockParamIndex(b, wxPoint(mode + 2, 12), &field), 3);
    EXPECT_EQ(field.x, mode);
    EXPECT_EQ(field.y, 4);
    EXPECT_EQ(field.height, 17);

    // The boxes are painted: white inside, dark outline, header fill around them.
    const wxImage image = Picture(b);
    EXPECT_EQ(image.GetRed(file + 2, 12) + image.GetGreen(file + 2, 12), 255 * 2)
        << "white fill near the box's left edge";
    EXPECT_LT(std::min(image.GetRed(file - 1, 12), image.GetRed(file, 12)), 100) << "outline";
    EXPECT_EQ(OriginAt(image, file - 3, 12).tag, T_ACTION) << "header left of the box";
}

TEST_F(Worksheet, ValuesOnATallPictureLookAsOnAShortOne)
{
    // The values of a script's top block are painted on its header whatever the script's height.
    AddParam(event, "Key", "");
    AddParam(event, "Mode", "Off>0,On>1");
    Block* alone = Top(event, 100, 100);
    Block* tall = Top(event, 500, 100);
    for (Block* b : {alone, tall}) {
        b->SetParameter(0, "Welcome");
        b->SetParameter(1, "1");
    }
    for (int i = 0; i < 40; ++i)
        Child(tall, action);
    Compose();
    const wxImage a = Picture(alone), t = Picture(tall);
    ASSERT_EQ(a.GetHeight(), 32);
    ASSERT_GT(t.GetHeight(), 1000);
    ASSERT_EQ(a.GetWidth(), t.GetWidth());
    int differ = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != t.GetRed(x, y) || a.GetGreen(x, y) != t.GetGreen(x, y) ||
                a.GetBlue(x, y) != t.GetBlue(x, y) ||
                (a.HasAlpha() ? a.GetAlpha(x, y) : 255) != (t.HasAlpha() ? t.GetAlpha(x, y) : 255))
                ++differ;
    EXPECT_EQ(differ, 0) << "header rows of the two pictures";
    EXPECT_EQ(OriginAt(t, 2, 600).tag, T_EVENT) << "the left bar goes on below the header";
}

TEST_F(Worksheet, PictureNeverShrinksAndKeepsNoTraceOfALongerValue)
{
    AddParam(action, "Text", "");
    Block* b = Top(action);
    b->SetParameter(0, "WWWWWWWWWW...");
    frame->UpdateBitmapTree(b);
    const int wide = b->m_bitmap->GetWidth();
    ASSERT_GT(wide, 160);

    b->SetParameter(0, "x");
    frame->UpdateBitmapParams(b);
    EXPECT_EQ(b->m_bitmap->GetWidth(), wide);
    const int boxEnd = action->width + (int)(MeasuredWidth(frame->FontSmall, "Text") + 0.5) + 4 +
                       (int)(MeasuredWidth(frame->FontSmall, "x") + 0.5) + 8;
    const wxImage image = Picture(b);
    for (int x = boxEnd + 2; x < wide - 2; ++x)
        ASSERT_EQ(OriginAt(image, x, 12).tag, T_ACTION) << "leftover of the long value at x " << x;
}

TEST_F(Worksheet, EmptyValueShowsAnEmptyBoxAndHiddenParametersShowNothing)
{
    ASSERT_TRUE(EmptyValuePlaceholder().empty()) << "UTF-8 locale";
    AddParam(store, "!value", "");
    AddParam(store, "*secret", "");
    Block* b = Top(store);
    b->SetParameter(1, "shown nowhere at all, however long it is");
    frame->UpdateBitmapTree(b);
    EXPECT_EQ(b->m_bitmap->GetWidth(), 160);
    const wxImage image = Picture(b);
    const int box = store->width;
    EXPECT_LT(std::min(image.GetRed(box - 1, 12), image.GetRed(box, 12)), 100) << "left outline";
    EXPECT_GT(image.GetRed(box + 4, 12), 250) << "white inside an 8-px box";
    EXPECT_LT(std::min(image.GetRed(box + 7, 12), image.GetRed(box + 8, 12)), 100)
        << "right outline";
    EXPECT_EQ(OriginAt(image, box + 10, 12).tag, T_STORE) << "nothing after the box";
    EXPECT_EQ(frame->BlockParamIndex(b, wxPoint(box + 20, 10), nullptr), -1);
}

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
        Block* a = Top(action, r.a.x, r.a.y);
        Block* b = Top(action, r.b.x, r.b.y);
        frame->ResizeBitmap(a, wxSize(160, 26));
        frame->ResizeBitmap(b, wxSize(160, 26));
        frame->LayoutWorksheet();
        EXPECT_EQ(a->m_pos, r.aAfter);
        EXPECT_EQ(b->m_pos, r.bAfter);
        frame->BlockRoot.DeleteTree();
    }
}

TEST_F(Worksheet, LayoutOfAHeapOfBlocksAtOnePlaceEnds)
{
    std::vector<Block*> blocks;
    for (int i = 0; i < 200; ++i)
        blocks.push_back(Top(action, 0, 0));
    Block* far = Top(action, 2000000000, -2000000000);
    frame->LayoutWorksheet();
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j)
            ASSERT_FALSE(wxRect(blocks[i]->m_pos, wxSize(160, 32))
                             .Intersects(wxRect(blocks[j]->m_pos, wxSize(160, 32))))
                << i << " and " << j;
    EXPECT_EQ(far->m_pos, wxPoint(2000000000, -2000000000)) << "no overlap, not moved";
}

TEST_F(Worksheet, OutlineMovesScriptsIntoTheMarginsAndSetsTheVirtualSize)
{
    ASSERT_TRUE(ShowAndWait(frame));
    const wxSize client = frame->m_panelWorksheet->GetClientSize();

    frame->CalcWorksheetOutline();
    EXPECT_EQ(frame->m_panelWorksheet->GetVirtualSize(),
              wxSize(std::max(159, client.x), std::max(41, client.y)));

    Block* a = Top(action, 0, 30);
    Block* b = Top(action, 2000, 1500);
    frame->ResizeBitmap(a, wxSize(160, 26));
    frame->ResizeBitmap(b, wxSize(160, 26));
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

// ---------------------------------------------------------------------------------------------
// Painting

TEST_F(Worksheet, PaintOrderIsBlockFocusMarkWarningThenChildren)
{
    Block* ev = Top(event, 20, 10);
    Block* child = Child(ev, action);
    Block* next = Child(ev, action);
    Compose();
    ev->m_error = "Something is wrong";
    frame->FocusBlock = ev;
    delete frame->BlockFocusMark;
    frame->BlockFocusMark = Coded(160, 32, T_FOCUS, false);
    {
        // The outline is drawn only on the rim; its inside stays transparent.
        wxImage m = frame->BlockFocusMark->ConvertToImage();
        for (int y = 2; y < 30; ++y)
            for (int x = 2; x < 158; ++x)
                m.SetAlpha(x, y, 0);
        *frame->BlockFocusMark = wxBitmap(m);
    }

    const wxBitmap shot = PaintToBitmap(
        400, 200, [&](wxDC& dc) { frame->DrawBlock(dc, frame->BlockRoot.m_next, wxPoint(0, 0)); });
    const wxImage image = shot.ConvertToImage();
    struct Probe {
        int x, y;
        Origin expected;
    } probes[] = {
        {20 + 1, 10 + 1, {T_ERROR, 1, 1}},               // warning over the focus outline
        {20 + 30, 10 + 0, {T_FOCUS, 30, 0}},             // outline over the block
        {20 + 30, 10 + 10, {T_EVENT, 30, 10}},           // the block itself
        {20 + 8 + 40, 10 + 26 + 10, {T_ACTION, 40, 10}}, // child over its parent, at (8, 26)
        {20 + 3, 10 + 26 + 10, {T_EVENT, 3, 29}},        // the parent's bar beside the child
        {20 + 8 + 12, 10 + 26 + 2, {T_EVENT, 20, 28}},   // the parent's plug through the socket
        {20 + 8 + 12, 10 + 52 + 2, {T_ACTION, 12, 28}},  // the first child's plug under the next
        {20 + 8 + 40, 10 + 52 + 10, {T_ACTION2, 40, 10}},
    };
    for (const Probe& p : probes) {
        const wxColour c(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
        const Origin got{c.Blue(), c.Red(), c.Green()};
        EXPECT_EQ(Describe(got), Describe(p.expected)) << "at (" << p.x << ", " << p.y << ")";
    }
    (void)child;
    (void)next;
}

TEST_F(Worksheet, ClippedPaintStillDrawsNestedBlocksThatReachIntoTheClip)
{
    Block* ev = Top(event, 10, 10);
    for (int i = 0; i < 20; ++i)
        Child(ev, action);
    Compose();
    Block* last = ev->m_childroot->m_next;
    while (last->m_next)
        last = last->m_next;
    const wxPoint at = frame->BlockAbsPos(last) + wxPoint(40, 10);
    const wxBitmap shot = PaintToBitmap(300, 700, [&](wxDC& dc) {
        dc.SetClippingRegion(wxRect(at, wxSize(5, 5)));
        frame->DrawBlock(dc, frame->BlockRoot.m_next, wxPoint(0, 0));
    });
    const wxColour c = PixelAt(shot, at.x, at.y);
    EXPECT_EQ(c.Blue(), T_ACTION2) << "the 20th action (even sequence) drawn";
    EXPECT_EQ(c.Red(), 40);
}

TEST_F(Worksheet, SubtreeBlitAndWarningHitTest)
{
    Block* ev = Top(event, 100, 50);
    Block* a = Child(ev, action);
    Block* b = Child(ev, action);
    Block* other = Top(action, 110, 60); // overlaps the event's corner
    Compose();

    wxBitmap image(200, 120);
    {
        wxMemoryDC dc(image);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        frame->BlockBlit(dc, wxPoint(5, 5), ev);
    }
    EXPECT_EQ(PixelAt(image, 5 + 8 + 40, 5 + 52 + 10).Blue(), T_ACTION2) << "second child";
    EXPECT_EQ(PixelAt(image, 5 + 30, 5 + 10).Blue(), T_EVENT);

    struct Row {
        wxPoint point;
        Block* expected;
    } rows[] = {
        {{100, 50}, ev},    {{124, 72}, ev},     {{125, 72}, other},   {{124, 73}, other},
        {{108, 76}, a},     {{132, 98}, a},      {{110, 102}, b},      {{112, 62}, ev},
        {{130, 70}, other}, {{99, 50}, nullptr}, {{140, 90}, nullptr},
    };
    for (const Row& r : rows)
        EXPECT_EQ(frame->FindBlockWarning(&frame->BlockRoot, r.point, wxPoint(0, 0)), r.expected)
            << "at (" << r.point.x << ", " << r.point.y << ")";
}

TEST_F(Worksheet, ThousandLevelsAreFormattedPaintedHitAndSnapshot)
{
    // The deepest tree the worksheet text carries: an event, nested loops, an action at the bottom.
    const int levels = 1000;
    ASSERT_LE(levels, MaxBlockNesting);
    Block* top = Top(event, 100, 50);
    Block* deepest = top;
    for (int level = 2; level < levels; ++level)
        deepest = Child(deepest, loop);
    deepest = Child(deepest, action);

    // Geometry: every nested block sits below its parent's header; the sizes add up level by
    // level (no pictures: 160 wide, 26 high, loops 12 more for their foot).
    frame->FormatBlock(top, false);
    EXPECT_EQ(wxPoint(8, 26), deepest->m_pos);
    wxSize size;
    frame->CalcBlockSize(top, size, true);
    EXPECT_EQ(wxSize(160 + 8 * (levels - 1), 26 + 38 * (levels - 2) + 26), size);
    EXPECT_EQ(wxSize(160, 32), top->GetOutline());
    const wxPoint bottom = frame->BlockAbsPos(deepest);
    EXPECT_EQ(wxPoint(100 + 8 * (levels - 1), 50 + 26 * (levels - 1)), bottom);

    // Painting and the blit of the subtree reach the third level and go all the way down.
    wxBitmap image(200, 150);
    for (int pass = 0; pass < 2; ++pass) {
        {
            wxMemoryDC dc(image);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            if (pass == 0)
                frame->DrawBlock(dc, top, wxPoint(-100, -50));
            else
                frame->BlockBlit(dc, wxPoint(0, 0), top);
        }
        const int tag = PixelAt(image, 16 + 40, 52 + 10).Blue();
        EXPECT_TRUE(tag == T_FLOW || tag == T_FLOW2) << "pass " << pass << ": tag " << tag;
    }
    EXPECT_EQ(deepest, frame->FindBlockWarning(&frame->BlockRoot, bottom, wxPoint(0, 0)));

    // The undo snapshot holds every level and gives the same tree back.
    const wxString text = frame->SerializeAll(false);
    int length = 0;
    std::unique_ptr<Block> back(UnSerializeAt(text, 0, &length, &frame->ToolList));
    ASSERT_TRUE(back);
    EXPECT_EQ((int)text.length(), length);
    EXPECT_EQ(text, Serialize(back.get()));
}

// ---------------------------------------------------------------------------------------------
// Project text

TEST_F(Worksheet, ProjectTextFramesTargetLineBlockRecordsAndPlaylist)
{
    AddParam(action, "Text", "");
    const wxString rec = wxString::Format("%d\t30 40\t0\t\"hello\"\n", action->id);
    struct Row {
        const char* name;
        wxString text;
        bool playlist;
        wxString target; // TargetName afterwards (starts as "T")
        int blocks;
        bool option;                 // PlaylistOption afterwards (starts true)
        std::vector<wxString> files; // PlaylistFiles afterwards (starts with "old")
    } rows[] = {
        {"empty", "", true, "T", 0, true, {}},
        {"target line", "[SR-4]\n" + rec, true, "SR-4", 1, true, {}},
        {"empty target", "[]\n" + rec, false, "", 1, true, {"old"}},
        {"no closing bracket", "[SR-4\n" + rec, true, "T", 1, true, {}},
        {"playlist",
         rec + "-1\t0\n-2\t/m/a.wav\n-2\t/m/b c.wav\n",
         true,
         "T",
         1,
         false,
         {"/m/a.wav", "/m/b c.wav"}},
        {"playlist ignored", rec + "-1\t0\n-2\t/m/a.wav\n", false, "T", 1, true, {"old"}},
        {"option word", "-1\tyes\n" + rec, true, "T", 1, false, {}},
        {"option two", "-1\t2\n", true, "T", 0, true, {}},
        {"no tab", "-2/m/a.wav\n-1\n" + rec, true, "T", 1, true, {}},
        {"playlist line mid-way", rec + "-2\tx\n" + rec, true, "T", 2, true, {"x"}},
        {"last line without line end", rec + "-2\t/m/z.wav", true, "T", 1, true, {"/m/z.wav"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        frame->TargetName = "T";
        frame->PlaylistOption = true;
        frame->PlaylistFiles = wxArrayString();
        frame->PlaylistFiles.Add("old");
        frame->UnSerializeAll(r.text, r.playlist);
        EXPECT_EQ(frame->TargetName, r.target);
        EXPECT_EQ(CountBlocks(), r.blocks);
        EXPECT_EQ(frame->PlaylistOption, r.option);
        EXPECT_EQ(std::vector<wxString>(frame->PlaylistFiles.begin(), frame->PlaylistFiles.end()),
                  r.files);
    }

    // Written back: block records, then the playlist; never a target line.
    frame->UnSerializeAll("[SR-4]\n" + rec + "-1\t0\n-2\t/m/a.wav\n", true);
    Block* first = frame->BlockRoot.m_next;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_pos, wxPoint(30, 40));
    EXPECT_EQ(first->GetParameter(0), "hello");
    EXPECT_NE(first->m_bitmap, nullptr) << "pictures are composed";
    EXPECT_EQ(frame->SerializeAll(true), rec + "-1\t0\n-2\t/m/a.wav\n");
    EXPECT_EQ(frame->SerializeAll(false), rec);
    frame->PlaylistFiles.Clear();
    EXPECT_EQ(frame->SerializeAll(true), rec) << "no option line without files";
}

TEST_F(Worksheet, DamagedWorksheetShowsWhatCouldBeRead)
{
    AddParam(action, "Text", "");
    const wxString good =
        wxString::Format("%d\t30 40\t1\t\"ok\"\n%d\t0 0\t0\n", event->id, action->id);
    const wxString texts[] = {
        // Unknown kind with children, then a readable script.
        "12345\t0 0\t2\n1\t0 0\t0\n2\t0 0\t0\n" + good,
        // Absurd positions and a child count far beyond the text.
        wxString::Format("%d\t99999999999 -99999999999\t2147483647\n", event->id) + good,
        // Missing values and fields, empty lines, a record of one field.
        wxString::Format("%d\t\t\n\n%d\n%d\t5\t0\n", action->id, action->id, action->id) + good,
        // A nesting far deeper than any worksheet, one child per level.
        [&] {
            wxString s;
            for (int i = 0; i < 300; ++i)
                s += wxString::Format("%d\t0 0\t1\n", loop->id);
            return s + good;
        }(),
    };
    for (const wxString& text : texts) {
        frame->UnSerializeAll(text, true);
        ASSERT_GE(CountBlocks(), 1);
        for (Block* b = frame->BlockRoot.m_next; b; b = b->m_next) {
            ASSERT_NE(b->m_bitmap, nullptr);
            EXPECT_LE(std::abs(b->m_pos.x), 1000000);
            EXPECT_LE(std::abs(b->m_pos.y), 1000000);
        }
        frame->LayoutWorksheet();
        frame->CalcWorksheetOutline();
        PaintToBitmap(300, 300, [&](wxDC& dc) {
            frame->DrawBlock(dc, frame->BlockRoot.m_next, wxPoint(0, 0));
        });
    }
}

TEST_F(Worksheet, MangledProjectTextsAreReadWithoutFailing)
{
    AddParam(action, "Text", "");
    AddParam(loop, "var", "");
    AddParam(loop, "times", "0~100");
    wxString base = "[T]\n";
    for (int s = 0; s < 4; ++s) {
        base += wxString::Format("%d\t%d %d\t2\n", event->id, 30 + 250 * s, 20);
        base += wxString::Format("%d\t0 0\t1\t\"n%d\"\t5\n%d\t0 0\t0\t\"hi\"\n", loop->id, s,
                                 action->id);
        base += wxString::Format("%d\t0 0\t0\t\"x\"\n", action->id);
    }
    base += "-1\t1\n-2\t/m/a.wav\n";
    const wxString alphabet = "\t\n -0123456789\"[]x";
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 300; ++round) {
        wxString text = base;
        for (int edits = 1 + next() % 6; edits > 0; --edits) {
            const size_t at = next() % (text.length() + 1);
            switch (next() % 3) {
            case 0:
                text.insert(at, 1, alphabet[next() % alphabet.length()]);
                break;
            case 1:
                text.erase(at, 1 + next() % 12);
                break;
            default:
                text.insert(at, wxString::Format("%u", next() * 99991u));
            }
        }
        frame->UnSerializeAll(text, round % 2 == 0);
        frame->LayoutWorksheet();
        frame->CalcWorksheetOutline();
        for (Block* b = frame->BlockRoot.m_next; b; b = b->m_next)
            ASSERT_NE(b->m_bitmap, nullptr) << text;
        // What was read is written back and reads the same again.
        const wxString again = frame->SerializeAll(true);
        frame->UnSerializeAll(again, true);
        ASSERT_EQ(frame->SerializeAll(true), again) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Focus and the undo list

namespace
{

struct UndoState {
    int undoIndex;
    int entries;
    int savedIndex;
    bool modified;
    int toolbar; // Save bit 0, Undo bit 1, Redo bit 2
    int blocks;  // top-level blocks on the worksheet
};

std::ostream& operator<<(std::ostream& os, const UndoState& s)
{
    return os << "index " << s.undoIndex << ", entries " << s.entries << ", saved " << s.savedIndex
              << ", modified " << s.modified << ", toolbar " << s.toolbar << ", blocks "
              << s.blocks;
}

bool operator==(const UndoState& a, const UndoState& b)
{
    return a.undoIndex == b.undoIndex && a.entries == b.entries && a.savedIndex == b.savedIndex &&
           a.modified == b.modified && a.toolbar == b.toolbar && a.blocks == b.blocks;
}

} // namespace

class UndoList : public Worksheet
{
protected:
    // e: add a block and leave the focus (snapshot); f: a focus change with nothing changed;
    // u: Undo; r: Redo; s: save (a snapshot, then the saved mark); m: notes edited.
    void Step(char op)
    {
        wxCommandEvent none;
        switch (op) {
        case 'e':
            Top(action, 20 + 200 * CountBlocks(), 20);
            Focus();
            break;
        case 'f':
            Focus();
            break;
        case 'u':
            frame->OnUndo(none);
            break;
        case 'r':
            frame->OnRedo(none);
            break;
        case 's':
            frame->SetBlockFocus(nullptr, true);
            frame->SavedIndex = frame->undo_index;
            frame->Modified = false;
            break;
        case 'm':
            frame->Modified = true;
            break;
        }
    }

    // Moves the focus on to another block (or to none), which takes a snapshot.
    void Focus()
    {
        Block* to = frame->FocusBlock ? nullptr : frame->BlockRoot.m_next;
        if (to == frame->FocusBlock)
            to = nullptr;
        if (!frame->SetBlockFocus(to, true) && frame->BlockRoot.m_next)
            frame->SetBlockFocus(frame->BlockRoot.m_next, true);
    }

    UndoState State()
    {
        wxUpdateUIEvent ui(wxID_SAVE);
        frame->OnToolbarUI(ui);
        EXPECT_EQ(frame->m_toolBar->GetToolEnabled(wxID_SAVE), (frame->ToolbarState & 1) != 0);
        EXPECT_EQ(frame->m_toolBar->GetToolEnabled(wxID_UNDO), (frame->ToolbarState & 2) != 0);
        EXPECT_EQ(frame->m_toolBar->GetToolEnabled(wxID_REDO), (frame->ToolbarState & 4) != 0);
        return UndoState{frame->undo_index,   (int)frame->undolist.GetCount(),
                         frame->SavedIndex,   frame->Modified,
                         frame->ToolbarState, CountBlocks()};
    }
};

TEST_F(UndoList, SequencesOfEditsUndoRedoAndSaves)
{
    struct Row {
        const char* ops;
        UndoState after;
    } rows[] = {
        {"", {1, 1, 1, false, 0, 0}},
        {"e", {2, 2, 1, false, 3, 1}},
        {"ee", {3, 3, 1, false, 3, 2}},
        {"eef", {3, 3, 1, false, 3, 2}},    // equal snapshot: nothing added
        {"eeu", {2, 3, 1, false, 7, 2}},    // first undo rebuilds the newest snapshot
        {"eeuu", {1, 3, 1, false, 4, 1}},   // back at the saved position
        {"eeuuu", {0, 3, 1, false, 5, 0}},  // entry 0: the empty start
        {"eeuuuu", {0, 3, 1, false, 5, 0}}, // nothing further back
        {"eeuur", {2, 3, 1, false, 7, 1}},  // first redo rebuilds what the undo restored
        {"eeuurr", {3, 3, 1, false, 3, 2}},
        {"eeuurrr", {3, 3, 1, false, 3, 2}},
        {"eeuuf", {2, 2, 1, true, 3, 1}}, // redo entries dropped, marked modified
        {"eeuue", {2, 2, 1, true, 3, 2}},
        {"ees", {3, 3, 3, false, 2, 2}},
        {"eesu", {2, 3, 3, false, 7, 2}},
        {"eesuu", {1, 3, 3, false, 5, 1}},
        {"eesuur", {2, 3, 3, false, 7, 1}},
        {"eesuurr", {3, 3, 3, false, 2, 2}},
        {"eesm", {3, 3, 3, true, 3, 2}},
        {"eeuurf", {2, 2, 1, true, 3, 1}}, // nothing changed: redo dropped, nothing added
        {"eueueu", {1, 2, 1, true, 5, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ops);
        frame->SetBlockFocus(nullptr, false);
        frame->BlockRoot.DeleteTree();
        frame->undolist.Clear();
        frame->undolist.Add(wxString());
        frame->undo_index = frame->SavedIndex = 1;
        frame->Modified = false;
        for (const char* op = r.ops; *op; ++op)
            Step(*op);
        EXPECT_EQ(State(), r.after);
        if (r.ops[0] == 0 || strchr("urs", r.ops[strlen(r.ops) - 1])) {
            EXPECT_EQ(frame->FocusBlock, nullptr) << "undo, redo and save leave no focus";
        }
    }
}

TEST_F(UndoList, TheListIsTrimmedFromTheFrontAndTheSavedIndexFollows)
{
    for (int i = 0; i < 105; ++i) {
        Step('e');
        ASSERT_LE(frame->undolist.GetCount(), 101u);
    }
    EXPECT_EQ(State(), (UndoState{101, 101, -4, false, 3, 105}));
    // The oldest entries are gone: the oldest left holds 5 blocks.
    EXPECT_EQ(frame->undolist[0].Freq('\n'), 5);
    for (int i = 0; i < 101; ++i)
        Step('u');
    EXPECT_EQ(State(), (UndoState{0, 101, -4, false, 5, 5}));
    Step('u');
    EXPECT_EQ(State(), (UndoState{0, 101, -4, false, 5, 5}));
    Step('s'); // no focus to give up: no snapshot, the redo entries stay
    EXPECT_EQ(State(), (UndoState{0, 101, 0, false, 4, 5}));
    Step('r');
    EXPECT_EQ(State(), (UndoState{1, 101, 0, false, 5, 5}));
}

TEST_F(UndoList, UndoStatusTextsAndTheTargetOfTheFirstEntry)
{
    frame->TargetName = "Old";
    frame->AdjustTitle();
    const wxString first = wxString::Format("[New target]\n%d\t10 10\t0\n", action->id);
    frame->UnSerializeAll(first, true);
    frame->undolist.Clear();
    frame->undolist.Add(first);
    frame->undo_index = frame->SavedIndex = 1;
    EXPECT_EQ(frame->TargetName, "New target");

    frame->TargetName = "Other"; // as if chosen otherwise later
    frame->AdjustTitle();
    Step('e');
    EXPECT_EQ(frame->undolist.GetCount(), 2u) << "entry 0 holds the target line: always differs";
    Step('u');
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "Recent action undone");
    EXPECT_EQ(frame->TargetName, "Other") << "block records carry no target";
    Step('u');
    EXPECT_EQ(frame->undo_index, 0);
    EXPECT_EQ(frame->TargetName, "New target");
    EXPECT_TRUE(frame->GetTitle().Contains("[New target]")) << frame->GetTitle();
    Step('u');
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "");
    Step('r');
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "Recently \"undone\" action re-done");
    Step('r');
    Step('r');
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "");
}

TEST_F(UndoList, FocusChangesTakeSnapshotsOnlyWhenTheFocusMoves)
{
    Block* a = Top(action);
    EXPECT_FALSE(frame->SetBlockFocus(nullptr, true)) << "none to none";
    EXPECT_EQ(frame->undolist.GetCount(), 1u);
    EXPECT_TRUE(frame->SetBlockFocus(a, true));
    EXPECT_EQ(frame->undolist.GetCount(), 2u);
    EXPECT_NE(frame->BlockFocusMark, nullptr);
    EXPECT_FALSE(frame->SetBlockFocus(a, true)) << "already focused";
    EXPECT_EQ(frame->undolist.GetCount(), 2u);

    // A dropped block shows its warnings from the first time the focus leaves it.
    a->m_showerror = false;
    a->m_error = "stale";
    EXPECT_TRUE(frame->SetBlockFocus(nullptr, false));
    EXPECT_TRUE(a->m_showerror);
    EXPECT_TRUE(a->m_error.empty());
    EXPECT_EQ(frame->BlockFocusMark, nullptr);
}

// ---------------------------------------------------------------------------------------------
// A script opened from its file, painted in the real window

TEST(WorksheetWindow, ScriptFromAFileIsPaintedInTheWindowAlsoWhenScrolled)
{
    auto* frame = NewFrame();
    // The real demo target's kinds with their real pictures.
    cfgKit target(wxString(TESSEL_SOURCE_DIR) + "/target/srboard.zpd");
    struct Category {
        const char* section;
        const char* name;
        wxScrolledWindow* page;
    } categories[] = {{"Event", "event", frame->m_panelEvents},
                      {"Action", "action", frame->m_panelActions},
                      {"Flow", "flow", frame->m_panelFlow},
                      {"Store", "store", frame->m_panelStore}};
    for (const Category& c : categories)
        for (int i = 0;; ++i) {
            const wxString key = target.getkey(c.section, i);
            if (key.empty())
                break;
            frame->ToolAdd(c.page, key, target.gets(c.section, key, ""), c.name, target);
        }
    const int startId = KindIdentifier("event", "Button");
    const int playId = KindIdentifier("action", "Play");
    const int waitId = KindIdentifier("action", "Wait");
    ASSERT_NE(frame->ToolList.Find(startId), nullptr);
    ASSERT_NE(frame->ToolList.Find(playId), nullptr);

    // Save a worksheet as a script file and open it as start-up does.
    const wxString project =
        wxString::Format("%d\t40 30\t2\t1\n%d\t0 0\t0\t\"/media/hello.wav\"\t80\n"
                         "%d\t0 0\t0\t500\n%d\t400 900\t0\t2\n",
                         startId, playId, waitId, startId);
    frame->UnSerializeAll(project, true);
    const wxString path = wxFileName::CreateTempFileName("sheet") + ".zlk";
    ASSERT_TRUE(SaveScript(path, "srboard", &frame->BlockRoot, &frame->ToolList, project, "notes"));
    frame->BlockRoot.DeleteTree();
    wxString notes;
    const wxString text = LoadScript(path, &notes);
    ASSERT_FALSE(text.empty());
    frame->UnSerializeAll(text, true);
    frame->LayoutWorksheet();
    frame->CalcWorksheetOutline();

    frame->SetSize(800, 600);
    ASSERT_TRUE(ShowAndWait(frame));
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    ASSERT_TRUE(SheetSettled(frame));
    ASSERT_GE(sheet->GetVirtualSize().y, 900 + 32) << "scrolling reaches the lower script";

    // Compare what the window shows with each block's own picture at its place.
    auto shows = [&](Block* b, const wxPoint& probe) {
        const wxPoint abs = frame->BlockAbsPos(b);
        const wxImage pic = b->m_bitmap->ConvertToImage();
        const wxColour want(pic.GetRed(probe.x, probe.y), pic.GetGreen(probe.x, probe.y),
                            pic.GetBlue(probe.x, probe.y));
        const wxPoint at = sheet->CalcScrolledPosition(abs + probe);
        return WaitFor([&] { return PixelAt(GrabWindow(sheet), at.x, at.y) == want; });
    };
    Block* button = frame->BlockRoot.m_next;
    ASSERT_NE(button, nullptr);
    Block* play = button->m_childroot->m_next;
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(frame->BlockAbsPos(play), button->m_pos + wxPoint(8, 26));
    sheet->Refresh();
    EXPECT_TRUE(shows(button, wxPoint(40, 12)));
    EXPECT_TRUE(shows(play, wxPoint(30, 12)));
    EXPECT_TRUE(shows(play->m_next, wxPoint(30, 12)));

    // Scroll to the second script: it is drawn at its place less the scroll offset. (Scrolled
    // both ways: the width the scroll bars leave differs by a few pixels with their state.)
    Block* lower = button->m_next;
    ASSERT_NE(lower, nullptr);
    int ux = 0, uy = 0;
    sheet->GetScrollPixelsPerUnit(&ux, &uy);
    sheet->Scroll((lower->m_pos.x - 100) / ux, (lower->m_pos.y - 100) / uy);
    ASSERT_GT(sheet->GetViewStart().x, 0);
    sheet->Refresh();
    EXPECT_TRUE(shows(lower, wxPoint(40, 12)));

    // The insertion mark shows unless its position is (-1, -1); it lies at the left edge.
    sheet->Scroll(0, sheet->GetViewStart().y);
    frame->InsertMarkPos = wxPoint(-1, lower->m_pos.y);
    sheet->Refresh();
    const wxImage mark = frame->DragInsertMark->ConvertToImage();
    int mx = 0, my = 0;
    for (my = 0; my < mark.GetHeight(); ++my) {
        for (mx = 1; mx < mark.GetWidth(); ++mx)
            if (!mark.HasAlpha() || mark.GetAlpha(mx, my) == 255)
                break;
        if (mx < mark.GetWidth())
            break;
    }
    const wxColour markColour(mark.GetRed(mx, my), mark.GetGreen(mx, my), mark.GetBlue(mx, my));
    const wxPoint markAt = sheet->CalcScrolledPosition(wxPoint(-1 + mx, lower->m_pos.y + 24 + my));
    EXPECT_TRUE(
        WaitFor([&] { return PixelAt(GrabWindow(sheet), markAt.x, markAt.y) == markColour; }));

    wxRemoveFile(path);
    frame->InsertMarkPos = wxPoint(-1, -1);
    frame->BlockRoot.DeleteTree();
    frame->ToolDeleteAll();
    frame->Destroy();
    Pump();
}

// ---------------------------------------------------------------------------------------------
// Captions on stretched blocks, with the real kinds and pictures of the demo target

namespace
{

// The demo target's kinds with their real pictures, read as the main window reads them.
BXFrame* FrameWithDemoKinds()
{
    BXFrame* frame = NewFrame();
    cfgKit target(wxString(TESSEL_SOURCE_DIR) + "/target/srboard.zpd");
    for (const char* section : {"Event", "Action", "Flow", "Store"}) {
        const wxString category = wxString(section).Lower();
        for (int i = 0;; ++i) {
            const wxString key = target.getkey(section, i);
            if (key.empty())
                break;
            frame->ToolAdd(nullptr, key, target.gets(section, key, ""), category, target);
        }
    }
    return frame;
}

wxImage Decoded(const unsigned char* png, unsigned int size)
{
    std::unique_ptr<wxBitmap> bitmap(png2bitmap(png, size));
    return bitmap ? bitmap->ConvertToImage() : wxImage();
}

// One past the rightmost column in which the captioned picture differs from the bare one.
int CaptionEnd(const wxImage& captioned, const wxImage& bare)
{
    int end = 0;
    for (int y = 0; y < captioned.GetHeight(); ++y)
        for (int x = 0; x < captioned.GetWidth(); ++x)
            if (captioned.GetRed(x, y) != bare.GetRed(x, y) ||
                captioned.GetGreen(x, y) != bare.GetGreen(x, y) ||
                captioned.GetBlue(x, y) != bare.GetBlue(x, y))
                end = std::max(end, x + 1);
    return end;
}

std::string FirstDifference(const wxImage& got, const wxImage& want)
{
    if (got.GetSize() != want.GetSize())
        return "sizes differ";
    for (int y = 0; y < got.GetHeight(); ++y)
        for (int x = 0; x < got.GetWidth(); ++x)
            if (got.GetRed(x, y) != want.GetRed(x, y) ||
                got.GetGreen(x, y) != want.GetGreen(x, y) ||
                got.GetBlue(x, y) != want.GetBlue(x, y) ||
                (got.HasAlpha() ? got.GetAlpha(x, y) : 255) !=
                    (want.HasAlpha() ? want.GetAlpha(x, y) : 255))
                return wxString::Format("pixel (%d, %d)", x, y).ToStdString();
    return "";
}

} // namespace

TEST(BlockCaptions, ShortCaptionsLookAsTheKindPictureStretched)
{
    BXFrame* frame = FrameWithDemoKinds();
    // "wait" and "play" end well before column 115; a block stretched from the captioned picture
    // itself is what such blocks always looked like.
    ToolInfo* wait = frame->ToolList.Find(KindIdentifier("action", "Wait"));
    ToolInfo* start = frame->ToolList.Find(KindIdentifier("event", "Button"));
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_LT(CaptionEnd(wait->image->ConvertToImage(), Decoded(action_png, action_png_size)), 115);

    Block* top = new Block(wxPoint(10, 10), wait); // first of its list: first shade
    frame->BlockRoot.Append(top, nullptr);
    Block* ev = new Block(wxPoint(10, 100), start);
    frame->BlockRoot.Append(ev, nullptr);
    ev->AppendChild(new Block(wxPoint(0, 0), wait));
    Block* second = new Block(wxPoint(0, 0), wait); // second of its list: second shade
    ev->AppendChild(second);
    for (int width : {160, 161, 200, 333}) {
        SCOPED_TRACE(width);
        for (Block* b : {top, second}) {
            ASSERT_TRUE(frame->ResizeBitmap(b, wxSize(width, 26)));
            const wxBitmap* shade = b == top ? wait->image : wait->image2;
            const wxImage want =
                blockpic::ComposeBody(shade->ConvertToImage(), wxImage(), nullptr, 0, width, 26);
            EXPECT_EQ(FirstDifference(b->m_bitmap->ConvertToImage(), want), "");
        }
    }
    frame->BlockRoot.DeleteTree();
    frame->Destroy();
    Pump();
}

TEST(BlockCaptions, LongCaptionIsDrawnOnceAndTheStretchIsPlainFill)
{
    BXFrame* frame = FrameWithDemoKinds();
    ToolInfo* pressed = frame->ToolList.Find(KindIdentifier("event", "Button"));
    ASSERT_NE(pressed, nullptr);
    const wxImage captioned = pressed->image->ConvertToImage();
    const wxImage bare = Decoded(event_png, event_png_size);
    const int captionEnd = CaptionEnd(captioned, bare);
    ASSERT_GT(captionEnd, 115) << "\"when pressed\" reaches into the stretched columns";
    ASSERT_LT(captionEnd, 160 - 5);

    Block* block = new Block(wxPoint(10, 10), pressed);
    frame->BlockRoot.Append(block, nullptr);
    for (int width : {161, 240, 300}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(frame->ResizeBitmap(block, wxSize(width, 26)));
        const wxImage got = block->m_bitmap->ConvertToImage();
        ASSERT_EQ(got.GetSize(), wxSize(width, 32));
        int wrong = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < width; ++x) {
                // The caption where it was drawn; elsewhere the bare picture: its plain header
                // fill repeated up to the right border, which ends the block.
                const bool caption = x < 160 && (captioned.GetRed(x, y) != bare.GetRed(x, y) ||
                                                 captioned.GetGreen(x, y) != bare.GetGreen(x, y) ||
                                                 captioned.GetBlue(x, y) != bare.GetBlue(x, y));
                const wxImage& from = caption ? captioned : bare;
                const int sx = caption           ? x
                               : x >= width - 45 ? 115 + x - (width - 45)
                               : x >= 115        ? 115
                                                 : x;
                if (from.HasAlpha() && from.GetAlpha(sx, y) != 255)
                    continue; // the shape's rounded corners
                if (got.GetRed(x, y) != from.GetRed(sx, y) ||
                    got.GetGreen(x, y) != from.GetGreen(sx, y) ||
                    got.GetBlue(x, y) != from.GetBlue(sx, y))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pixels of the header that are neither caption nor plain fill";
    }
    frame->BlockRoot.DeleteTree();
    frame->Destroy();
    Pump();
}

// ---------------------------------------------------------------------------------------------
// Block pictures drawn part by part

namespace
{

// An image whose every pixel differs from its neighbours, with black (transparent) holes and
// some partly transparent pixels, so that a pixel from a wrong place or a wrong step shows.
wxImage Patterned(int w, int h, int seed, bool alpha)
{
    wxImage image(w, h);
    if (alpha)
        image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = (x * 7 + y * 13 + seed * 31) & 0xFF;
            const bool hole = (x + 2 * y + seed) % 11 == 0;
            image.SetRGB(x, y, hole ? 0 : (unsigned char)(v | 1), (unsigned char)(x + seed),
                         (unsigned char)y);
            if (alpha)
                image.SetAlpha(x, y, (x + y) % 17 == 0 ? 128 : 255);
        }
    return image;
}

} // namespace

// Every part of a body picture, and the three bands in particular, has exactly the pixels of the
// same place in the whole picture: short, wide and tall blocks, feet above and below the end,
// and a block taller than the largest picture.
TEST(BlockPictureParts, EveryPartIsTheSamePlaceOfTheWholePicture)
{
    const wxImage body = Patterned(160, 50, 1, true);
    wxImage bare = body.Copy();
    for (int y = 5; y < 20; ++y)
        for (int x = 30; x < 150; ++x)
            bare.SetRGB(x, y, 9, 9, 9); // the caption lies where the two differ
    const wxImage foot = Patterned(160, 18, 2, true);
    struct Case {
        int w, h;
        bool withFoot;
        int footY;
    } cases[] = {
        {160, 26, false, 0},     {161, 26, false, 0},     {400, 44, true, 32},
        {333, 3000, true, 2988}, {240, 3000, true, 3000}, {170, 40000, true, 39988},
        {200, 31, false, 0},     {500, 1003, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString::Format("%d x %d", c.w, c.h).ToStdString());
        const wxImage* f = c.withFoot ? &foot : nullptr;
        const wxImage whole = blockpic::ComposeBody(body, bare, f, c.footY, c.w, c.h);
        const wxSize size = blockpic::BodySize(c.w, c.h);
        ASSERT_EQ(whole.GetSize(), size);
        const blockpic::BodyBands bands = blockpic::SplitBody(body, f, c.footY, c.w, c.h);
        ASSERT_LE(0, bands.headerEnd);
        ASSERT_LE(bands.headerEnd, bands.footStart);
        ASSERT_LE(bands.footStart, size.y);

        std::vector<wxRect> parts = {
            wxRect(0, 0, size.x, bands.headerEnd),
            wxRect(0, bands.footStart, size.x, size.y - bands.footStart),
            wxRect(0, bands.headerEnd, 8, bands.footStart - bands.headerEnd)};
        for (int k = 0; k < 6; ++k) {
            const int y = (size.y * k) / 7, x = (size.x * k) / 9;
            parts.push_back(
                wxRect(x, y, std::min(size.x - x, 37 + k), std::min(size.y - y, 23 + 5 * k)));
        }
        for (const wxRect& part : parts) {
            if (part.IsEmpty())
                continue;
            SCOPED_TRACE(
                wxString::Format("part %d %d %d %d", part.x, part.y, part.width, part.height)
                    .ToStdString());
            const wxImage got = blockpic::ComposeBodyPart(body, bare, f, c.footY, c.w, c.h, part);
            EXPECT_EQ(FirstDifference(got, whole.GetSubImage(part)), "");
        }

        // The bar band holds nothing outside the left bar's columns.
        int outside = 0;
        for (int y = bands.headerEnd; y < bands.footStart; ++y)
            for (int x = 8; x < size.x; ++x)
                outside += whole.GetAlpha(x, y) != 0;
        EXPECT_EQ(outside, 0);
    }
}

// A tall script first shown after scrolling into the middle of its blocks: the window shows
// every block's whole picture at its place, pixel for pixel, though the pictures are drawn band
// by band and only where they show.
TEST(BlockPictureParts, ScriptFirstPaintedAfterScrollingShowsTheWholePictures)
{
    BXFrame* frame = FrameWithDemoKinds();
    const int buttonId = KindIdentifier("event", "Button");
    const int loopId = KindIdentifier("flow", "loop");
    const int playId = KindIdentifier("action", "Play");
    const int waitId = KindIdentifier("action", "Wait");
    ASSERT_NE(frame->ToolList.Find(loopId), nullptr);
    ASSERT_NE(frame->ToolList.Find(playId), nullptr);
    wxString project = wxString::Format("%d\t30 20\t3\t1\n", buttonId);
    for (int l = 0; l < 3; ++l) {
        project += wxString::Format("%d\t0 0\t25\t\"count%d\"\t%d\n", loopId, l, l + 1);
        for (int a = 0; a < 25; ++a)
            project += a % 2
                           ? wxString::Format("%d\t0 0\t0\t%d\n", waitId, 100 + a)
                           : wxString::Format("%d\t0 0\t0\t\"/media/s%d.wav\"\t%d\n", playId, a, a);
    }
    frame->UnSerializeAll(project, false);
    frame->LayoutWorksheet();
    frame->CalcWorksheetOutline();
    Block* button = frame->BlockRoot.m_next;
    ASSERT_NE(button, nullptr);
    ASSERT_GT(button->m_bitmap->GetHeight(), 2000);

    // Scrolled before the window is first shown: nothing was painted at the top.
    frame->SetSize(800, 600);
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    int ux = 0, uy = 0;
    sheet->GetScrollPixelsPerUnit(&ux, &uy);
    sheet->Scroll(0, 1234 / uy);
    ASSERT_TRUE(ShowAndWait(frame));
    ASSERT_TRUE(SheetSettled(frame));
    const wxPoint view = sheet->CalcUnscrolledPosition(wxPoint(0, 0));
    ASSERT_GT(view.y, 1000);

    // What the window must show: each block's whole picture laid on white in painting order.
    const wxSize client = sheet->GetClientSize();
    wxImage want(client.x, client.y);
    want.SetRGB(wxRect(client), 255, 255, 255);
    std::function<void(Block*)> lay = [&](Block* list) {
        for (Block* b = list; b; b = b->m_next) {
            ASSERT_TRUE(b->m_error.empty());
            const wxImage pic = b->m_bitmap->ConvertToImage();
            const wxPoint at = frame->BlockAbsPos(b) - view;
            for (int y = std::max(0, -at.y); y < pic.GetHeight() && at.y + y < client.y; ++y)
                for (int x = std::max(0, -at.x); x < pic.GetWidth() && at.x + x < client.x; ++x) {
                    const unsigned a = pic.HasAlpha() ? pic.GetAlpha(x, y) : 255;
                    const int dx = at.x + x, dy = at.y + y;
                    auto mix = [a](unsigned s, unsigned d) {
                        return (unsigned char)((s * a + d * (255 - a) + 127) / 255);
                    };
                    want.SetRGB(dx, dy, mix(pic.GetRed(x, y), want.GetRed(dx, dy)),
                                mix(pic.GetGreen(x, y), want.GetGreen(dx, dy)),
                                mix(pic.GetBlue(x, y), want.GetBlue(dx, dy)));
                }
            if (b->m_childroot)
                lay(b->m_childroot->m_next);
        }
    };
    lay(frame->BlockRoot.m_next);

    auto differences = [&] {
        const wxImage got = GrabWindow(sheet).ConvertToImage();
        int n = 0;
        for (int y = 0; y < client.y; ++y)
            for (int x = 0; x < client.x; ++x)
                n += std::abs(got.GetRed(x, y) - want.GetRed(x, y)) > 1 ||
                     std::abs(got.GetGreen(x, y) - want.GetGreen(x, y)) > 1 ||
                     std::abs(got.GetBlue(x, y) - want.GetBlue(x, y)) > 1;
        return n;
    };
    int last = -1;
    EXPECT_TRUE(WaitFor([&] { return (last = differences()) == 0; })) << last << " pixels differ";

    frame->BlockRoot.DeleteTree();
    frame->ToolDeleteAll();
    frame->Destroy();
    Pump();
}

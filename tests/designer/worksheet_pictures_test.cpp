// Block pictures on the worksheet: composed from the kind pictures, sized by their parameter
// items, captioned, and drawn part by part. The synthetic kind pictures carry their own
// coordinates in every pixel, so a composed pixel shows exactly where it came from.
#include "WorksheetFixture.h"

using namespace guitest;

namespace
{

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
    frame->SetBlockFocus(b, false);
    ASSERT_NE(frame->GetBlockFocusMark(), nullptr);
    EXPECT_EQ(frame->GetBlockFocusMark()->GetSize(), wxSize(160, 32)) << "no picture yet: 160 wide";

    frame->ResizeBitmap(b, wxSize(250, 26));
    frame->UpdateFocusMark();
    ASSERT_NE(frame->GetBlockFocusMark(), nullptr);
    EXPECT_EQ(frame->GetBlockFocusMark()->GetSize(), wxSize(250, 32));

    Block* tall = Top(event);
    Child(tall, action);
    Child(tall, action);
    frame->ResizeBitmap(tall, wxSize(160, 78));
    frame->SetBlockFocus(tall, false);
    EXPECT_EQ(frame->GetBlockFocusMark()->GetSize(), wxSize(160, 32)) << "the header only";

    frame->SetBlockFocus(nullptr, false);
    EXPECT_EQ(frame->GetBlockFocusMark(), nullptr);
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
    const wxFont& f = frame->GetArt().FontSmall;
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
    const int boxEnd = action->width +
                       (int)(MeasuredWidth(frame->GetArt().FontSmall, "Text") + 0.5) + 4 +
                       (int)(MeasuredWidth(frame->GetArt().FontSmall, "x") + 0.5) + 8;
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
    ToolInfo* wait = frame->GetToolList().Find(KindIdentifier("action", "Wait"));
    ToolInfo* start = frame->GetToolList().Find(KindIdentifier("event", "Button"));
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_LT(CaptionEnd(wait->image->ConvertToImage(), Decoded(action_png, action_png_size)), 115);

    Block sheet;                                   // blocks of the test's own, drawn by the window
    Block* top = new Block(wxPoint(10, 10), wait); // first of its list: first shade
    sheet.Append(top, nullptr);
    Block* ev = new Block(wxPoint(10, 100), start);
    sheet.Append(ev, nullptr);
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
    sheet.DeleteTree();
    frame->Destroy();
    Pump();
}

TEST(BlockCaptions, LongCaptionIsDrawnOnceAndTheStretchIsPlainFill)
{
    BXFrame* frame = FrameWithDemoKinds();
    ToolInfo* pressed = frame->GetToolList().Find(KindIdentifier("event", "Button"));
    ASSERT_NE(pressed, nullptr);
    const wxImage captioned = pressed->image->ConvertToImage();
    const wxImage bare = Decoded(event_png, event_png_size);
    const int captionEnd = CaptionEnd(captioned, bare);
    ASSERT_GT(captionEnd, 115) << "\"when pressed\" reaches into the stretched columns";
    ASSERT_LT(captionEnd, 160 - 5);

    Block sheet; // blocks of the test's own, drawn by the window
    Block* block = new Block(wxPoint(10, 10), pressed);
    sheet.Append(block, nullptr);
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
    sheet.DeleteTree();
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
    ASSERT_NE(frame->GetToolList().Find(loopId), nullptr);
    ASSERT_NE(frame->GetToolList().Find(playId), nullptr);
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
    Block* button = frame->GetBlockRoot().m_next;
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
    lay(frame->GetBlockRoot().m_next);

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

    frame->Destroy();
    Pump();
}

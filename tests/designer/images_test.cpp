// The compiled-in pictures: sizes, hard alpha, no visible black, and the geometry that block
// composition copies out of them.
#include "BXImages.h"
#include "GuiTest.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace xpm
{
#include "../../util/k5194.xpm"
} // namespace xpm

namespace
{

// Plain colour triple, so gtest can compare pixels with == and print them on failure. Alpha is
// kept apart and read through wxImage::GetAlpha.
struct Rgb {
    int r, g, b;
};

// Exact match on all three channels with no tolerance: a pixel that is off by one in a single
// channel fails the bevel and mark checks.
bool operator==(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Lets EXPECT_EQ print a mismatching pixel as "(r, g, b)" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// One compiled-in PNG: the byte array and length that BXImages.h exports, plus the width and
// height the picture must decode to.
struct Embedded {
    const char* name;
    const unsigned char* bytes;
    unsigned int size;
    int width, height;
};

// Built once as a function-local static, so every test walks the same list. Picture looks names up
// in this table with strcmp.
const std::vector<Embedded>& DesignerPictures()
{
    // Block kinds are 160 by 32: a 26-row header and 6 rows hanging below it, which the geometry
    // tests check as plug and bar.
    static const std::vector<Embedded> all{
        {"event", event_png, event_png_size, 160, 32},
        {"event_s", event_s_png, event_s_png_size, 160, 32},
        {"action", action_png, action_png_size, 160, 32},
        {"action2", action2_png, action2_png_size, 160, 32},
        {"action_s", action_s_png, action_s_png_size, 160, 32},
        {"flow", flow_png, flow_png_size, 160, 32},
        {"flow2", flow2_png, flow2_png_size, 160, 32},
        {"flow_s", flow_s_png, flow_s_png_size, 160, 32},
        {"else", else_png, else_png_size, 160, 32},
        {"else2", else2_png, else2_png_size, 160, 32},
        {"else_s", else_s_png, else_s_png_size, 160, 32},
        {"store", store_png, store_png_size, 160, 32},
        {"store2", store2_png, store2_png_size, 160, 32},
        {"store_s", store_s_png, store_s_png_size, 160, 32},
        {"flow_tail", flow_tail_png, flow_tail_png_size, 160, 18},
        {"flow2_tail", flow2_tail_png, flow2_tail_png_size, 160, 18},
        {"event_tail", event_tail_png, event_tail_png_size, 21, 6},
        {"event_f", event_f_png, event_f_png_size, 160, 32},
        {"else_f", else_f_png, else_f_png_size, 160, 32},
        {"flow_f", flow_f_png, flow_f_png_size, 160, 32},
        {"action_f", action_f_png, action_f_png_size, 160, 32},
        {"insertpoint", insertpoint_png, insertpoint_png_size, 160, 8},
        {"warning", warning_png, warning_png_size, 25, 23},
        {"tb_new", tb_new_png, tb_new_png_size, 48, 48},
        {"tb_open", tb_open_png, tb_open_png_size, 48, 48},
        {"tb_save", tb_save_png, tb_save_png_size, 48, 48},
        {"tb_export", tb_export_png, tb_export_png_size, 48, 48},
        {"tb_undo", tb_undo_png, tb_undo_png_size, 48, 48},
        {"tb_redo", tb_redo_png, tb_redo_png_size, 48, 48},
        {"tb_properties", tb_properties_png, tb_properties_png_size, 48, 48},
        {"tb_help", tb_help_png, tb_help_png_size, 48, 48},
        {"b_ok", b_ok_png, b_ok_png_size, 20, 20},
        {"b_cancel", b_cancel_png, b_cancel_png_size, 20, 20},
        {"b_arrowup", b_arrowup_png, b_arrowup_png_size, 18, 18},
        {"b_arrowdown", b_arrowdown_png, b_arrowdown_png_size, 18, 18},
    };
    return all;
}

// Decodes from memory. On bad data LoadFile fails and the returned image is not IsOk, which every
// caller asserts before use.
wxImage Decode(const unsigned char* bytes, size_t size)
{
    wxMemoryInputStream stream(bytes, size);
    wxImage image;
    image.LoadFile(stream, wxBITMAP_TYPE_PNG);
    return image;
}

// Linear search by name. An unknown name records a failure and returns an invalid image, so the
// caller's ASSERT_TRUE(im.IsOk()) stops that test.
wxImage Picture(const char* name)
{
    for (const auto& p : DesignerPictures())
        if (std::strcmp(p.name, name) == 0)
            return Decode(p.bytes, p.size);
    ADD_FAILURE() << "no picture " << name;
    return wxImage();
}

// Bounds are tested before GetAlpha, so coordinates off the image count as not visible instead of
// being read. ExpectArea and Put rely on this to probe past an edge.
bool Visible(const wxImage& im, int x, int y)
{
    return x >= 0 && y >= 0 && x < im.GetWidth() && y < im.GetHeight() && im.GetAlpha(x, y) == 255;
}

// Reads colour whatever the alpha is. There is no bounds check, so x and y must lie inside the
// image.
Rgb At(const wxImage& im, int x, int y)
{
    return {im.GetRed(x, y), im.GetGreen(x, y), im.GetBlue(x, y)};
}

// Every pixel fully opaque or fully transparent; transparent ones black, visible ones never.
void ExpectHardAlphaWithoutVisibleBlack(const wxImage& im)
{
    // Every pixel's GetAlpha is read below, which needs an alpha channel, so a picture without one
    // stops here.
    ASSERT_TRUE(im.HasAlpha());
    // The loops stop after five reported pixels, so one broken picture yields a few messages, not
    // thousands.
    int bad = 0;
    for (int y = 0; y < im.GetHeight() && bad < 5; ++y)
        for (int x = 0; x < im.GetWidth() && bad < 5; ++x) {
            const int a = im.GetAlpha(x, y);
            const Rgb c = At(im, x, y);
            // The else-if order means a semi-transparent pixel is reported once, as an alpha
            // fault, whatever its colour.
            if (a != 0 && a != 255) {
                ADD_FAILURE() << "alpha " << a << " at " << x << "," << y;
                ++bad;
            } else if (a == 255 && c == Rgb{0, 0, 0}) {
                ADD_FAILURE() << "visible black at " << x << "," << y;
                ++bad;
            } else if (a == 0 && !(c == Rgb{0, 0, 0})) {
                ADD_FAILURE() << "transparent pixel not black at " << x << "," << y;
                ++bad;
            }
        }
}

// Checks each table entry three ways: the raw header bytes, a decode through wxImage, and
// png2bitmap on the same bytes, which must give the same size.
TEST(Images, EveryDesignerPictureDecodesToItsSizeWithHardAlphaAndNoVisibleBlack)
{
    for (const auto& p : DesignerPictures()) {
        SCOPED_TRACE(p.name);
        // Stored as 8-bit RGBA (bit depth and colour type of the header chunk).
        ASSERT_GT(p.size, 26u);
        EXPECT_EQ(p.bytes[24], 8);
        EXPECT_EQ(p.bytes[25], 6);
        const wxImage im = Decode(p.bytes, p.size);
        ASSERT_TRUE(im.IsOk());
        EXPECT_EQ(im.GetWidth(), p.width);
        EXPECT_EQ(im.GetHeight(), p.height);
        ExpectHardAlphaWithoutVisibleBlack(im);

        // png2bitmap hands back a heap bitmap or nullptr. The test owns the result and deletes it
        // after the size checks.
        wxBitmap* bitmap = png2bitmap(p.bytes, p.size);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), p.width);
        EXPECT_EQ(bitmap->GetHeight(), p.height);
        delete bitmap;
    }
}

// These pictures are loaded at run time from TESSEL_IMAGES_DIR, not compiled in, so a missing file
// fails the ASSERT on LoadFile.
TEST(Images, HelpWindowPicturesHaveTheirSizesWithHardAlphaAndNoVisibleBlack)
{
    const struct {
        const char* name;
        int size;
    } pictures[] = {{"logo32", 32}, {"contents25", 25}, {"history25", 25}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        wxImage im;
        ASSERT_TRUE(
            im.LoadFile(wxString(TESSEL_IMAGES_DIR "/") + p.name + ".png", wxBITMAP_TYPE_PNG));
        EXPECT_EQ(im.GetWidth(), p.size);
        EXPECT_EQ(im.GetHeight(), p.size);
        ExpectHardAlphaWithoutVisibleBlack(im);
    }
}

// The only colours a block picture may show. As the column 115 and 159 checks show, light is the
// top edge, dark the bottom and right edges, and fill the body.
struct Bevel {
    Rgb fill, light, dark;
};

// Picks the expected top edge and lower part. Event has no socket, Else has its socket 8 px right
// of the others, and only Plain lacks a left bar.
enum class Shape { Event, Plain, Flow, Else };

struct KindCase {
    const char* name;
    Shape shape;
    Bevel colours;
};

// else and else2 reuse the flow bevels, and the flow feet are checked against these same
// constants.
const Bevel kEvent{{156, 32, 32}, {224, 104, 104}, {64, 0, 0}};
const Bevel kFlow{{48, 106, 132}, {80, 144, 196}, {0, 64, 96}};
const Bevel kFlow2{{80, 136, 160}, {112, 176, 212}, {64, 96, 128}};

// Only header pictures are listed here. The _f and _tail variants have their own tests, and the _s
// ones are checked only for size and alpha.
const KindCase kKinds[] = {
    {"event", Shape::Event, kEvent},
    {"action", Shape::Plain, {{128, 77, 34}, {175, 139, 105}, {70, 36, 10}}},
    {"action2", Shape::Plain, {{156, 101, 57}, {203, 165, 130}, {95, 58, 32}}},
    {"flow", Shape::Flow, kFlow},
    {"flow2", Shape::Flow, kFlow2},
    {"else", Shape::Else, kFlow},
    {"else2", Shape::Else, kFlow2},
    {"store", Shape::Plain, {{45, 97, 42}, {77, 152, 73}, {18, 61, 13}}},
    {"store2", Shape::Plain, {{53, 132, 76}, {79, 191, 112}, {26, 94, 43}}},
};

// Transparent pixels are skipped, so their colour is not judged here. Like the alpha check, this
// stops after five failures.
void ExpectOnlyBevelColours(const wxImage& im, const Bevel& c)
{
    int bad = 0;
    for (int y = 0; y < im.GetHeight() && bad < 5; ++y)
        for (int x = 0; x < im.GetWidth() && bad < 5; ++x) {
            if (!Visible(im, x, y))
                continue;
            const Rgb p = At(im, x, y);
            if (!(p == c.fill || p == c.light || p == c.dark)) {
                ADD_FAILURE() << "colour " << p << " at " << x << "," << y;
                ++bad;
            }
        }
}

// Whether every pixel of the rectangle is visible (or, with want = false, transparent).
void ExpectArea(const wxImage& im, int x0, int y0, int x1, int y1, bool want, const char* what)
{
    // Both corners are inclusive. Because Visible is false off the image, asking for visible
    // pixels past an edge fails, while asking for transparent ones there passes.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (Visible(im, x, y) != want) {
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is "
                              << (want ? "transparent" : "visible");
                // Only the first wrong pixel in row order is reported, giving one message per
                // area.
                return;
            }
}

// Compares colour and alpha over the full height. Both columns must lie inside the image.
bool SameColumn(const wxImage& im, int a, int b)
{
    for (int y = 0; y < im.GetHeight(); ++y)
        if (!(At(im, a, y) == At(im, b, y)) || im.GetAlpha(a, y) != im.GetAlpha(b, y))
            return false;
    return true;
}

// Rows a and b are compared only between columns x0 and x1 inclusive, so the left bar can be
// checked without the rest of the row.
bool SameRow(const wxImage& im, int a, int b, int x0, int x1)
{
    for (int x = x0; x <= x1; ++x)
        if (!(At(im, x, a) == At(im, x, b)) || im.GetAlpha(x, a) != im.GetAlpha(x, b))
            return false;
    return true;
}

TEST(Images, KindPicturesHaveTheGeometryThatBlocksAreComposedFrom)
{
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.name);
        const wxImage im = Picture(k.name);
        ASSERT_TRUE(im.IsOk());
        ExpectOnlyBevelColours(im, k.colours);

        // The right part is plain header with the right border; 115-133 repeat when stretched.
        for (int x = 116; x <= 133; ++x)
            EXPECT_TRUE(SameColumn(im, 115, x)) << "column " << x;
        // Column 115 carries the vertical bevel profile: light at row 0, fill through rows 1 to
        // 24, dark at row 25. Since columns 116 to 133 equal it, any of them can be repeated to
        // widen a block.
        EXPECT_EQ(At(im, 115, 0), k.colours.light);
        for (int y = 1; y <= 24; ++y)
            EXPECT_EQ(At(im, 115, y), k.colours.fill) << "row " << y;
        EXPECT_EQ(At(im, 115, 25), k.colours.dark);
        // For every kind, rows 26 to 31 are empty right of x 115. So the header is 26 rows tall,
        // and the hanging rows carry only plug and bar.
        ExpectArea(im, 115, 0, 155, 25, true, "right header");
        ExpectArea(im, 115, 26, 159, 31, false, "below the right header");
        for (int y = 5; y <= 20; ++y)
            EXPECT_EQ(At(im, 159, y), k.colours.dark) << "right border row " << y;

        // The caption (from x 24) and the parameters are drawn on plain fill.
        for (int y = 3; y <= 22; ++y)
            for (int x = 28; x <= 110; x += 7)
                ASSERT_EQ(At(im, x, y), k.colours.fill) << x << "," << y;

        // Top edge: a rounded corner for events, else a socket for the block above's plug
        // (an "else" takes the plug of the if's last child, which sits 8 px further right).
        switch (k.shape) {
        // No socket. The corner pixel (0,0) is clear, and the edge from x 8 to 30 is solid in rows
        // 0 to 5.
        case Shape::Event:
            EXPECT_FALSE(Visible(im, 0, 0));
            ExpectArea(im, 8, 0, 30, 5, true, "top edge");
            break;
        // Children are drawn at x 8, so an if's last child has its plug at x 16 to 28 on the
        // canvas. This socket at 16 to 26 receives it, above a solid floor in row 6.
        case Shape::Else:
            ExpectArea(im, 16, 0, 26, 5, false, "socket");
            ExpectArea(im, 0, 0, 15, 5, true, "left of the socket");
            ExpectArea(im, 27, 0, 40, 5, true, "right of the socket");
            ExpectArea(im, 16, 6, 26, 6, true, "socket floor");
            break;
        // Plain and Flow take a plug at x 8 to 18 from a block drawn at the same x above. Columns
        // 0 to 2 are left unchecked.
        default:
            ExpectArea(im, 8, 0, 18, 5, false, "socket");
            ExpectArea(im, 3, 0, 7, 5, true, "left of the socket");
            ExpectArea(im, 19, 0, 30, 5, true, "right of the socket");
            ExpectArea(im, 8, 6, 18, 6, true, "socket floor");
        }

        // Only Plain differs below the header. Event, Flow and Else all hang a left bar and a plug
        // for their first child.
        if (k.shape == Shape::Plain) {
            // Plug for the next block of the list, no left bar.
            ExpectArea(im, 8, 26, 20, 31, true, "plug");
            ExpectArea(im, 0, 26, 7, 31, false, "left of the plug");
            ExpectArea(im, 21, 26, 114, 31, false, "right of the plug");
        } else {
            // Left bar (copied down in 5-row strips from row 26) and the first child's plug.
            ExpectArea(im, 0, 25, 7, 31, true, "left bar");
            // Rows 27 to 31 repeat row 26 in columns 0 to 7, so any 5-row strip taken from row 26
            // can be stacked to lengthen the bar, as Block does.
            for (int y = 27; y <= 31; ++y)
                EXPECT_TRUE(SameRow(im, 26, y, 0, 7)) << "left bar row " << y;
            // Across the bar at row 28: light on the left edge, fill inside, dark on the right
            // edge.
            EXPECT_EQ(At(im, 0, 28), k.colours.light);
            EXPECT_EQ(At(im, 3, 28), k.colours.fill);
            EXPECT_EQ(At(im, 7, 28), k.colours.dark);
            // The first child is drawn 8 px right, so its socket at 8 to 18 lands on x 16 to 26.
            // The plug is placed there instead of at Plain's 8 to 20.
            ExpectArea(im, 16, 26, 26, 31, true, "plug");
            ExpectArea(im, 8, 26, 15, 31, false, "between bar and plug");
            ExpectArea(im, 27, 26, 114, 31, false, "right of the plug");
        }
    }
}

// Each flow foot is 18 rows tall. Its top row continues the body's bar, a socket at x 16 to 26
// takes the last child's plug, a band closes the block, and rows 12 to 17 give the flow's own
// plug.
TEST(Images, FlowFootClosesTheLeftBarAndTakesTheLastChildsPlug)
{
    const struct {
        const char* foot;
        const char* body;
        Bevel colours;
    } feet[] = {{"flow_tail", "flow", kFlow}, {"flow2_tail", "flow2", kFlow2}};
    for (const auto& f : feet) {
        SCOPED_TRACE(f.foot);
        const wxImage im = Picture(f.foot);
        const wxImage body = Picture(f.body);
        ASSERT_TRUE(im.IsOk() && body.IsOk());
        ExpectOnlyBevelColours(im, f.colours);
        for (int x = 0; x <= 6; ++x)
            EXPECT_EQ(At(im, x, 0), At(body, x, 26)) << "bar continues at column " << x;
        ExpectArea(im, 0, 0, 7, 10, true, "left bar");
        ExpectArea(im, 16, 0, 26, 5, false, "socket");
        ExpectArea(im, 8, 0, 15, 11, true, "left of the socket");
        ExpectArea(im, 27, 0, 150, 11, true, "band");
        ExpectArea(im, 16, 6, 26, 11, true, "below the socket");
        ExpectArea(im, 8, 12, 19, 17, true, "plug");
        ExpectArea(im, 0, 12, 7, 17, false, "left of the plug");
        ExpectArea(im, 20, 12, 159, 17, false, "right of the plug");
        // Row 11 is the band's dark bottom edge, and at x 40, row 5 lies inside the band as fill.
        EXPECT_EQ(At(im, 40, 11), f.colours.dark);
        EXPECT_EQ(At(im, 40, 5), f.colours.fill);
    }
}

// The event foot has its own bevel: fill and light as in kEvent but a different dark, so kEvent
// cannot be passed here. At 21 by 6, only its first 3 rows by 18 columns must be solid.
TEST(Images, EventFootClosesTheLeftBar)
{
    const wxImage im = Picture("event_tail");
    const wxImage body = Picture("event");
    ASSERT_TRUE(im.IsOk() && body.IsOk());
    ExpectOnlyBevelColours(im, {{156, 32, 32}, {224, 104, 104}, {80, 0, 0}});
    for (int x = 0; x <= 6; ++x)
        EXPECT_EQ(At(im, x, 0), At(body, x, 26)) << "bar continues at column " << x;
    ExpectArea(im, 0, 0, 17, 2, true, "foot");
}

TEST(Images, MarksAreYellow)
{
    // The _f outlines and the insert point may show pure yellow only, and each must have at least
    // 640 visible pixels, so a nearly empty picture fails.
    for (const char* name : {"event_f", "else_f", "flow_f", "action_f", "insertpoint"}) {
        SCOPED_TRACE(name);
        const wxImage im = Picture(name);
        ASSERT_TRUE(im.IsOk());
        int visible = 0;
        for (int y = 0; y < im.GetHeight(); ++y)
            for (int x = 0; x < im.GetWidth(); ++x)
                if (Visible(im, x, y)) {
                    ++visible;
                    // ASSERT ends the test at the first wrong pixel instead of reporting every
                    // one.
                    ASSERT_EQ(At(im, x, y), (Rgb{255, 255, 0})) << x << "," << y;
                }
        EXPECT_GE(visible, 160 * 4);
    }
}

// The outlines are checked for lines at rows 0 to 1, rows 24 to 25 and columns 158 to 159, and a
// clear inside from row 3 to 22. Columns 81 to 119 must equal column 80.
TEST(Images, FocusOutlinesFollowTheHeaderAndRepeatInTheMiddle)
{
    for (const char* name : {"event_f", "else_f", "flow_f", "action_f"}) {
        SCOPED_TRACE(name);
        const wxImage im = Picture(name);
        ASSERT_TRUE(im.IsOk());
        // Wide blocks repeat columns 80-119.
        for (int x = 81; x <= 119; ++x)
            EXPECT_TRUE(SameColumn(im, 80, x)) << "column " << x;
        ExpectArea(im, 40, 0, 150, 1, true, "top line");
        ExpectArea(im, 40, 24, 150, 25, true, "bottom line");
        ExpectArea(im, 158, 6, 159, 20, true, "right line");
        ExpectArea(im, 40, 3, 150, 22, false, "inside");
    }
}

// Spot checks only. Two body points must match one exact colour, the mark at (12,10) need only be
// strongly red with little green and blue, and both top corners must be clear.
TEST(Images, WarningTriangleIsYellowWithADarkRedMark)
{
    const wxImage im = Picture("warning");
    ASSERT_TRUE(im.IsOk());
    EXPECT_EQ(At(im, 8, 18), (Rgb{255, 222, 1}));
    EXPECT_EQ(At(im, 16, 18), (Rgb{255, 222, 1}));
    const Rgb mark = At(im, 12, 10);
    EXPECT_GE(mark.r, 100);
    EXPECT_LE(mark.g, 40);
    EXPECT_LE(mark.b, 40);
    EXPECT_FALSE(Visible(im, 0, 0));
    EXPECT_FALSE(Visible(im, 24, 0));
}

// Copies the visible pixels of src at (x, y) onto dst, as a masked blit does.
void Put(wxImage& dst, const wxImage& src, int x0, int y0, wxRect part = wxRect())
{
    // An empty part means the whole source. Since wxRect() is 0 by 0, a real zero-size part cannot
    // be asked for.
    if (part.IsEmpty())
        part = wxRect(0, 0, src.GetWidth(), src.GetHeight());
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            const int sx = part.x + x, sy = part.y + y, dx = x0 + x, dy = y0 + y;
            // Transparent source pixels leave dst untouched. Pixels falling off dst are dropped,
            // and a part reaching past src is clipped because Visible is false there.
            if (!Visible(src, sx, sy) || dx < 0 || dy < 0 || dx >= dst.GetWidth() ||
                dy >= dst.GetHeight())
                continue;
            dst.SetRGB(dx, dy, src.GetRed(sx, sy), src.GetGreen(sx, sy), src.GetBlue(sx, sy));
            // Copied pixels become fully opaque, so later ExpectArea checks on the canvas see them
            // as visible.
            dst.SetAlpha(dx, dy, 255);
        }
}

// wxImage(w, h, true) starts with black RGB. SetAlpha() adds an alpha channel, which memset
// zeroes, one byte per pixel, with the size computed in size_t.
wxImage Canvas(int w, int h)
{
    wxImage im(w, h, true);
    im.SetAlpha();
    std::memset(im.GetAlpha(), 0, static_cast<size_t>(w) * h);
    return im;
}

// A block picture of height H (plus the 6 hanging rows): body, left bar strips, foot.
wxImage Block(const wxImage& body, int height, const wxImage* foot, int footY)
{
    // Six extra rows hold what hangs below. Block(flow, 64, &flowTail, 52) gives a 70-row canvas
    // whose rows 64 to 69 take the foot's plug.
    wxImage im = Canvas(body.GetWidth(), height + 6);
    Put(im, body, 0, 0);
    // Strips are laid bottom up, 5 rows each, while y stays above 26. For height 52 they land at
    // 47, 42, 37, 32 and 27, covering rows 27 to 51 under the body's own bar.
    for (int y = height - 5; y > 26; y -= 5)
        Put(im, body, 0, y, wxRect(0, 26, 8, 5));
    // The foot is drawn last, over the bar strips. With nullptr only body and bar are drawn, as
    // for the if that an else follows.
    if (foot)
        Put(im, *foot, 0, footY);
    return im;
}

TEST(Images, StackedAndNestedBlocksFitWithoutGaps)
{
    const wxImage action = Picture("action"), action2 = Picture("action2");
    const wxImage store = Picture("store"), event = Picture("event");
    const wxImage flow = Picture("flow"), flowTail = Picture("flow_tail");
    const wxImage elseBody = Picture("else"), eventTail = Picture("event_tail");

    // Two actions in a list: the upper plug fills the lower socket.
    wxImage list = Canvas(160, 58);
    // action2 at row 26 overlaps the action's 6 hanging rows, so the upper plug lands in the lower
    // socket at canvas rows 26 to 31.
    Put(list, action, 0, 0);
    Put(list, action2, 0, 26);
    ExpectArea(list, 2, 6, 150, 51, true, "stacked actions");
    // (12,28) lies in that socket, so it must hold the upper action's fill from kKinds, not
    // action2's.
    EXPECT_EQ(At(list, 12, 28), (Rgb{128, 77, 34}));

    // An event holding one action: the event's plug fills the child's socket, the bar runs
    // down to the event's foot.
    wxImage script = Canvas(168, 58);
    // A 52-row event with its tail at row 52, so the foot occupies canvas rows 52 to 57.
    Put(script, Block(event, 52, &eventTail, 52), 0, 0);
    Put(script, action, 8, 26);
    ExpectArea(script, 3, 3, 150, 51, true, "event with an action");
    ExpectArea(script, 0, 26, 7, 55, true, "event bar and foot");
    // (20,28) is in the child's socket, which the event's plug at x 16 to 26 fills, so it shows
    // the event fill.
    EXPECT_EQ(At(script, 20, 28), (Rgb{156, 32, 32}));

    // A flow block holding one action: the child's plug fills the foot's socket.
    wxImage loop = Canvas(168, 70);
    // The action drawn at (8,26) hangs its plug at x 16 to 28 in rows 52 to 57, exactly where the
    // foot's socket sits.
    Put(loop, Block(flow, 64, &flowTail, 52), 0, 0);
    Put(loop, action, 8, 26);
    ExpectArea(loop, 3, 6, 150, 63, true, "flow with an action");
    ExpectArea(loop, 8, 64, 19, 69, true, "flow's own plug");

    // An "if" with one child, followed by an "else" with one child: the else continues the
    // if's bar and takes the if's last child's plug.
    wxImage branch = Canvas(168, 122);
    // The if has no foot. The else drawn at row 52 continues its bar, and its socket meets the
    // action's plug.
    Put(branch, Block(flow, 52, nullptr, 0), 0, 0);
    Put(branch, action, 8, 26);
    Put(branch, Block(elseBody, 64, &flowTail, 52), 0, 52);
    Put(branch, store, 8, 78);
    ExpectArea(branch, 3, 6, 150, 115, true, "if and else");
    // (20,54) is in the else's socket, filled by the action's plug, so it shows the action fill.
    EXPECT_EQ(At(branch, 20, 54), (Rgb{128, 77, 34}));
}

TEST(Images, IconAccessorsDecodeOnceAndKeepTheirBitmap)
{
    const struct {
        const char* name;
        std::function<wxBitmap&()> get;
        int size;
    } icons[] = {
        {"tb_new", tb_new_png_to_wx_bitmap, 48},
        {"tb_open", tb_open_png_to_wx_bitmap, 48},
        {"tb_save", tb_save_png_to_wx_bitmap, 48},
        {"tb_export", tb_export_png_to_wx_bitmap, 48},
        {"tb_undo", tb_undo_png_to_wx_bitmap, 48},
        {"tb_redo", tb_redo_png_to_wx_bitmap, 48},
        {"tb_properties", tb_properties_png_to_wx_bitmap, 48},
        {"tb_help", tb_help_png_to_wx_bitmap, 48},
        {"b_ok", b_ok_png_to_wx_bitmap, 20},
        {"b_cancel", b_cancel_png_to_wx_bitmap, 20},
        {"b_arrowup", b_arrowup_png_to_wx_bitmap, 18},
        {"b_arrowdown", b_arrowdown_png_to_wx_bitmap, 18},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.name);
        // The address of a second call must equal the first, which shows each accessor returns the
        // same kept bitmap and does not build a new one.
        wxBitmap& first = icon.get();
        EXPECT_TRUE(first.IsOk());
        EXPECT_EQ(first.GetWidth(), icon.size);
        EXPECT_EQ(first.GetHeight(), icon.size);
        EXPECT_EQ(&first, &icon.get());
    }
}

// Covers a null pointer, a zero length over real bytes, plain text, a short start, and a real
// picture cut in half or short by one byte, so a truncated end is rejected too.
TEST(Images, Png2BitmapRejectsWhatIsNoPng)
{
    static const unsigned char text[] = "this is no picture";
    static const unsigned char signatureOnly[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    const struct {
        const char* what;
        const unsigned char* bytes;
        size_t size;
    } cases[] = {
        {"null", nullptr, 0},
        {"empty", event_png, 0},
        {"text", text, sizeof text},
        {"signature and a cut header", signatureOnly, sizeof signatureOnly},
        {"first half of a picture", event_png, event_png_size / 2},
        {"picture less its last byte", event_png, event_png_size - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wxBitmap* bitmap = png2bitmap(c.bytes, c.size);
        EXPECT_EQ(bitmap, nullptr);
        // The delete frees a bitmap only if the expectation failed; deleting nullptr does nothing.
        delete bitmap;
    }
}

// The XPM header and colour lines: "w h colours chars", then one line per colour.
void ExpectXpm(const char* const* data, int size, int maxColours)
{
    int w = 0, h = 0, colours = 0, chars = 0;
    // All four header numbers must parse, or the colour loop below would use a wrong count.
    ASSERT_EQ(std::sscanf(data[0], "%d %d %d %d", &w, &h, &colours, &chars), 4);
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    EXPECT_LE(colours, maxColours);
    // Colour lines follow the header, one per colour, and none may name pure black, the same rule
    // as for the PNGs.
    for (int i = 1; i <= colours; ++i)
        EXPECT_EQ(std::strstr(data[i], "#000000"), nullptr) << data[i];
    // The data must also load as a wxImage of the size its header states.
    const wxImage im(data);
    ASSERT_TRUE(im.IsOk());
    EXPECT_EQ(im.GetWidth(), size);
    EXPECT_EQ(im.GetHeight(), size);
}

TEST(Images, ProgramIconsAreXpmsOfTheirSizes)
{
    // The k5194 array comes from the file included inside namespace xpm, which keeps its names
    // apart from the appicon arrays.
    ExpectXpm(appicon32_xpm, 32, 1000);
    ExpectXpm(appicon64_xpm, 64, 1000);
    // The configurator's icon has two colours: the drawing and the transparent background.
    ExpectXpm(xpm::k5194_xpm, 48, 2);
}

} // namespace

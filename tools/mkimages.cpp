// Build-time tool: draws every picture of both programs and writes them as PNG files.
//   mkimages <folder>         writes the PNG pictures (run by the build, see cmake/Images.cmake)
//   mkimages --xpm <folder>   writes the XPM program icons (run by hand; their text is committed)
//
// Block pictures are drawn pixel by pixel from shape tests, so that the geometry the block
// composition copies from them (sockets, plugs, left bars, the repeatable right part) is exact
// and each picture uses just its three bevel colours. Icons are drawn from signed distance
// shapes with 4 x 4 supersampling for smooth colour inside, but their alpha is only 0 or 255.
// Fully transparent pixels are pure black and no visible pixel is: composed pictures make black
// transparent.
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{

struct Rgb {
    unsigned char r, g, b;
};

bool operator<(const Rgb& a, const Rgb& b)
{
    return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
}

// An RGBA picture with a transparent (black) background.
class Picture
{
public:
    Picture(int w, int h) : m_img(w, h, true)
    {
        m_img.SetAlpha();
        std::fill(m_img.GetAlpha(), m_img.GetAlpha() + w * h, 0);
    }
    int W() const { return m_img.GetWidth(); }
    int H() const { return m_img.GetHeight(); }
    bool Opaque(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < W() && y < H() && m_img.GetAlpha(x, y) == 255;
    }
    Rgb Get(int x, int y) const
    {
        return {m_img.GetRed(x, y), m_img.GetGreen(x, y), m_img.GetBlue(x, y)};
    }
    void Set(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= W() || y >= H())
            return;
        // Black is the transparent colour of composed pictures: never leave a visible black pixel.
        if (c.r == 0 && c.g == 0 && c.b == 0)
            c = {1, 1, 1};
        m_img.SetRGB(x, y, c.r, c.g, c.b);
        m_img.SetAlpha(x, y, 255);
    }
    const wxImage& Image() const { return m_img; }

private:
    wxImage m_img;
};

// ---------------------------------------------------------------------------------------------
// Pixel-exact block shapes

using PixelShape = std::function<bool(int x, int y)>;

struct Bevel {
    Rgb fill, light, dark;
};

// Fills every pixel of the shape: the darker edge where the shape ends to the right or below,
// the lighter edge where it ends to the left or above, the fill elsewhere. The shape test is
// asked about pixels outside the picture too, so a bar that runs on beyond the picture's edge
// gets no edge there.
void PaintBeveled(Picture& p, const PixelShape& in, const Bevel& c)
{
    for (int y = 0; y < p.H(); ++y)
        for (int x = 0; x < p.W(); ++x) {
            if (!in(x, y))
                continue;
            if (!in(x + 1, y) || !in(x, y + 1))
                p.Set(x, y, c.dark);
            else if (!in(x - 1, y) || !in(x, y - 1))
                p.Set(x, y, c.light);
            else
                p.Set(x, y, c.fill);
        }
}

// Inclusive pixel rectangle with rounded corners (radii top-left, top-right, bottom-right,
// bottom-left; 0 = square).
bool InRoundRect(int x, int y, int x0, int y0, int x1, int y1, int tl, int tr, int br, int bl)
{
    if (x < x0 || x > x1 || y < y0 || y > y1)
        return false;
    const double px = x + 0.5, py = y + 0.5;
    auto within = [&](double cx, double cy, int r) {
        return std::hypot(px - cx, py - cy) <= r + 0.1;
    };
    if (tl > 0 && px < x0 + tl && py < y0 + tl)
        return within(x0 + tl, y0 + tl, tl);
    if (tr > 0 && px > x1 + 1 - tr && py < y0 + tr)
        return within(x1 + 1 - tr, y0 + tr, tr);
    if (br > 0 && px > x1 + 1 - br && py > y1 + 1 - br)
        return within(x1 + 1 - br, y1 + 1 - br, br);
    if (bl > 0 && px < x0 + bl && py > y1 + 1 - bl)
        return within(x0 + bl, y1 + 1 - bl, bl);
    return true;
}

bool InBox(int x, int y, int x0, int y0, int x1, int y1)
{
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

enum class Kind { Event, Action, Flow, Else, Store };

bool HasLeftBar(Kind k)
{
    return k == Kind::Event || k == Kind::Flow || k == Kind::Else;
}

// The body of a block (160 x 32): a 26-row header band, a socket notch in its top edge, and
// below it either a plug (actions and stores) or the left bar with the plug for the first
// child (events and flow). An "else" continues the left bar of the "if" above it, so its top
// left has no corner and its socket takes the plug of the if's last child.
bool KindInside(Kind k, int x, int y)
{
    if (HasLeftBar(k) && InBox(x, y, 0, 25, 7, 1 << 20))
        return true;
    if (k == Kind::Else && InBox(x, y, 0, -(1 << 20), 7, -1))
        return true;
    // Square on the left (blocks sit against their parent's bar), rounded on the right.
    if (InRoundRect(x, y, 0, 0, 159, 25, k == Kind::Event ? 8 : 0, 4, 4, 0)) {
        const int socket = k == Kind::Else ? 16 : 8;
        return k == Kind::Event || !InBox(x, y, socket, 0, socket + 10, 5);
    }
    if (HasLeftBar(k))
        return InBox(x, y, 16, 26, 26, 31);
    return InBox(x, y, 8, 26, 20, 31);
}

// Foot of a flow block (160 x 18): closes the left bar with a 12-row band whose top edge has a
// socket for the last child's plug, and carries the flow block's own plug below.
bool FlowTailInside(int x, int y)
{
    if (InBox(x, y, 0, -(1 << 20), 7, -1))
        return true;
    if (InRoundRect(x, y, 0, 0, 159, 11, 0, 4, 4, 3))
        return !InBox(x, y, 16, 0, 26, 5);
    return InBox(x, y, 8, 12, 19, 17);
}

// Foot under the left bar of an event with children (21 x 6).
bool EventTailInside(int x, int y)
{
    if (InBox(x, y, 0, -(1 << 20), 7, -1))
        return true;
    return InRoundRect(x, y, 0, 0, 20, 5, 0, 2, 3, 3);
}

// A palette entry: a compact block with the key written at (30, 4) and a symbol left of it.
bool PaletteInside(Kind k, int x, int y)
{
    const int topLeft = k == Kind::Event ? 8 : 2;
    if (InRoundRect(x, y, 0, 0, 159, 23, topLeft, 4, 4, 2))
        return k == Kind::Event || !InBox(x, y, 8, 0, 18, 4);
    return InBox(x, y, 8, 24, 20, 28);
}

// ---------------------------------------------------------------------------------------------
// Smooth shapes (signed distance: negative inside), for icons and symbols

struct Pt {
    double x, y;
};

using Sdf = std::function<double(double x, double y)>;

Sdf Circle(Pt c, double r)
{
    return [=](double x, double y) { return std::hypot(x - c.x, y - c.y) - r; };
}

// Axis-aligned box from (x0, y0) to (x1, y1) with rounded corners of radius r.
Sdf Box(double x0, double y0, double x1, double y1, double r = 0)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    return [=](double x, double y) {
        const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        return outside + std::min(std::max(qx, qy), 0.0) - r;
    };
}

double SegmentDistance(double x, double y, Pt a, Pt b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// A stroke of width w along a polyline, with round ends and joints.
Sdf Stroke(std::vector<Pt> pts, double w)
{
    return [=](double x, double y) {
        double d = 1e9;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            d = std::min(d, SegmentDistance(x, y, pts[i], pts[i + 1]));
        return d - w / 2;
    };
}

Sdf Polygon(std::vector<Pt> pts)
{
    return [=](double x, double y) {
        double d = 1e9;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            d = std::min(d, SegmentDistance(x, y, pts[j], pts[i]));
            if ((pts[i].y > y) != (pts[j].y > y) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

constexpr double kPi = 3.14159265358979323846;

Pt ArcPoint(Pt c, double r, double deg)
{
    const double a = deg * kPi / 180;
    return {c.x + r * std::cos(a), c.y - r * std::sin(a)};
}

// A stroke of width w along the circle arc around c from angle a0 to a1 (degrees,
// counter-clockwise on screen, a0 < a1).
Sdf Arc(Pt c, double r, double a0, double a1, double w)
{
    return [=](double x, double y) {
        double a = std::atan2(-(y - c.y), x - c.x) * 180 / kPi;
        while (a < a0)
            a += 360;
        double d;
        if (a <= a1)
            d = std::fabs(std::hypot(x - c.x, y - c.y) - r);
        else {
            const Pt p0 = ArcPoint(c, r, a0), p1 = ArcPoint(c, r, a1);
            d = std::min(std::hypot(x - p0.x, y - p0.y), std::hypot(x - p1.x, y - p1.y));
        }
        return d - w / 2;
    };
}

Sdf Union(std::vector<Sdf> parts)
{
    return [=](double x, double y) {
        double d = 1e9;
        for (const auto& s : parts)
            d = std::min(d, s(x, y));
        return d;
    };
}

Sdf Minus(Sdf a, Sdf b)
{
    return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

// The shape grown (positive) or shrunk (negative) by d.
Sdf Grow(Sdf s, double d)
{
    return [=](double x, double y) { return s(x, y) - d; };
}

Sdf Rotate(Sdf s, Pt c, double deg)
{
    const double a = deg * kPi / 180, ca = std::cos(a), sa = std::sin(a);
    return [=](double x, double y) {
        const double dx = x - c.x, dy = y - c.y;
        return s(c.x + dx * ca + dy * sa, c.y - dx * sa + dy * ca);
    };
}

Sdf MirrorX(Sdf s, double width)
{
    return [=](double x, double y) { return s(width - x, y); };
}

Sdf MirrorY(Sdf s, double height)
{
    return [=](double x, double y) { return s(x, height - y); };
}

using Paint = std::function<Rgb(double x, double y)>;

Paint Solid(Rgb c)
{
    return [=](double, double) { return c; };
}

// Vertical gradient from top colour at y0 to bottom colour at y1.
Paint Vertical(Rgb top, Rgb bottom, double y0, double y1)
{
    return [=](double, double y) {
        const double t = std::clamp((y - y0) / (y1 - y0), 0.0, 1.0);
        auto mix = [t](unsigned char a, unsigned char b) {
            return static_cast<unsigned char>(std::lround(a + (b - a) * t));
        };
        return Rgb{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
    };
}

struct Layer {
    Sdf shape;
    Paint paint;
};

// Shapes drawn in 48-unit design space (or the size given) onto a picture of any size.
class Icon
{
public:
    explicit Icon(double units = 48) : m_units(units) {}
    Icon& Fill(Sdf s, Paint p)
    {
        m_layers.push_back({std::move(s), std::move(p)});
        return *this;
    }
    Icon& Fill(Sdf s, Rgb c) { return Fill(std::move(s), Solid(c)); }
    // The shape with an outline of width t inside its edge.
    Icon& Outlined(const Sdf& s, Paint fill, Rgb outline, double t)
    {
        Fill(s, outline);
        return Fill(Grow(s, -t), std::move(fill));
    }
    Icon& Outlined(const Sdf& s, Rgb fill, Rgb outline, double t)
    {
        return Outlined(s, Solid(fill), outline, t);
    }

    // Renders with 4 x 4 samples per pixel: a pixel is visible when at least half of its samples
    // are covered, and then takes the mean colour of the covered samples. With a matte, the
    // uncovered samples of an edge pixel count in the matte colour instead, which smooths the
    // hard edges on the light backgrounds of toolbars and dialogs.
    Picture Render(int w, int h, const Rgb* matte = nullptr) const
    {
        Picture p(w, h);
        constexpr int S = 4;
        const double sx = m_units / w, sy = m_units / h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int covered = 0;
                double r = 0, g = 0, b = 0;
                for (int j = 0; j < S; ++j)
                    for (int i = 0; i < S; ++i) {
                        const double ux = (x + (i + 0.5) / S) * sx, uy = (y + (j + 0.5) / S) * sy;
                        for (auto l = m_layers.rbegin(); l != m_layers.rend(); ++l)
                            if (l->shape(ux, uy) <= 0) {
                                const Rgb c = l->paint(ux, uy);
                                r += c.r;
                                g += c.g;
                                b += c.b;
                                ++covered;
                                break;
                            }
                    }
                if (covered * 2 < S * S)
                    continue;
                int n = covered;
                if (matte) {
                    const int open = S * S - covered;
                    r += open * matte->r;
                    g += open * matte->g;
                    b += open * matte->b;
                    n = S * S;
                }
                p.Set(x, y,
                      {static_cast<unsigned char>(std::lround(r / n)),
                       static_cast<unsigned char>(std::lround(g / n)),
                       static_cast<unsigned char>(std::lround(b / n))});
            }
        return p;
    }

    // Draws the layers over the visible pixels of a picture, blending by coverage (symbols on
    // block pictures); transparent pixels stay transparent.
    void Overlay(Picture& p) const
    {
        constexpr int S = 4;
        for (int y = 0; y < p.H(); ++y)
            for (int x = 0; x < p.W(); ++x) {
                if (!p.Opaque(x, y))
                    continue;
                const Rgb base = p.Get(x, y);
                double r = 0, g = 0, b = 0;
                for (int j = 0; j < S; ++j)
                    for (int i = 0; i < S; ++i) {
                        const double ux = x + (i + 0.5) / S, uy = y + (j + 0.5) / S;
                        Rgb c = base;
                        for (auto l = m_layers.rbegin(); l != m_layers.rend(); ++l)
                            if (l->shape(ux, uy) <= 0) {
                                c = l->paint(ux, uy);
                                break;
                            }
                        r += c.r;
                        g += c.g;
                        b += c.b;
                    }
                constexpr double n = S * S;
                p.Set(x, y,
                      {static_cast<unsigned char>(std::lround(r / n)),
                       static_cast<unsigned char>(std::lround(g / n)),
                       static_cast<unsigned char>(std::lround(b / n))});
            }
    }

private:
    double m_units;
    std::vector<Layer> m_layers;
};

// ---------------------------------------------------------------------------------------------
// The pictures

const Bevel kEvent{{156, 32, 32}, {224, 104, 104}, {64, 0, 0}};
const Bevel kEventTail{{156, 32, 32}, {224, 104, 104}, {80, 0, 0}};
const Bevel kAction{{128, 77, 34}, {175, 139, 105}, {70, 36, 10}};
const Bevel kAction2{{156, 101, 57}, {203, 165, 130}, {95, 58, 32}};
const Bevel kFlow{{48, 106, 132}, {80, 144, 196}, {0, 64, 96}};
const Bevel kFlow2{{80, 136, 160}, {112, 176, 212}, {64, 96, 128}};
const Bevel kStore{{45, 97, 42}, {77, 152, 73}, {18, 61, 13}};
const Bevel kStore2{{53, 132, 76}, {79, 191, 112}, {26, 94, 43}};

const Rgb kYellow{255, 255, 0};

// Toolbars, dialogs and the help window are light.
const Rgb kMatte{236, 236, 236};

Picture KindPicture(Kind k, const Bevel& c)
{
    Picture p(160, 32);
    PaintBeveled(
        p, [k](int x, int y) { return KindInside(k, x, y); }, c);
    return p;
}

// The symbol of a palette entry, drawn in the lighter edge colour left of the key.
Icon PaletteSymbol(Kind k, Rgb c)
{
    Icon s;
    switch (k) {
    case Kind::Event: // lightning
        s.Fill(
            Polygon(
                {{17, 5}, {10, 13.5}, {14.5, 13.5}, {11, 20}, {19.5, 10.5}, {15, 10.5}, {18.5, 5}}),
            c);
        break;
    case Kind::Action: // start
        s.Fill(Polygon({{10, 6}, {21, 12}, {10, 18}}), c);
        break;
    case Kind::Flow: // branch
        s.Fill(Polygon({{15, 5}, {22, 12}, {15, 19}, {8, 12}}), c);
        break;
    case Kind::Else: // turn aside
        s.Fill(Union({Stroke({{11, 5}, {11, 14}, {17, 14}}, 2.6),
                      Polygon({{16, 9.5}, {21.5, 14}, {16, 18.5}})}),
               c);
        break;
    case Kind::Store: // stored value
        s.Fill(Union({Box(9, 5, 21, 9, 2), Box(9, 10.5, 21, 14.5, 2), Box(9, 16, 21, 20, 2)}), c);
        break;
    }
    return s;
}

Picture PalettePicture(Kind k, const Bevel& c)
{
    Picture p(160, 32);
    PaintBeveled(
        p, [k](int x, int y) { return PaletteInside(k, x, y); }, c);
    PaletteSymbol(k, c.light).Overlay(p);
    return p;
}

Picture FlowTail(const Bevel& c)
{
    Picture p(160, 18);
    PaintBeveled(p, FlowTailInside, c);
    return p;
}

Picture EventTail()
{
    Picture p(21, 6);
    PaintBeveled(p, EventTailInside, kEventTail);
    return p;
}

// Focus outline: a 2-pixel yellow line along the inside of the kind's outline (32 rows; the
// left bar runs on below, so it is not closed at the bottom).
Picture FocusOutline(Kind k)
{
    Picture p(160, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 160; ++x) {
            if (!KindInside(k, x, y))
                continue;
            bool edge = false;
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx)
                    edge = !KindInside(k, x + dx, y + dy);
            if (edge)
                p.Set(x, y, kYellow);
        }
    return p;
}

// Drop insert mark (160 x 8): a yellow bar with the tab of a plug.
Picture InsertPoint()
{
    Picture p(160, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 160; ++x)
            if (InRoundRect(x, y, 0, 2, 159, 5, 2, 2, 2, 2) || InBox(x, y, 8, 0, 20, 7))
                p.Set(x, y, kYellow);
    return p;
}

Picture Warning()
{
    const Rgb red{150, 0, 0};
    const Sdf triangle = Grow(Polygon({{12.5, 2.2}, {2.2, 20.8}, {22.8, 20.8}}), 1.6);
    Icon s(25);
    s.Outlined(triangle, Rgb{255, 222, 1}, red, 1.8);
    s.Fill(Stroke({{12.5, 8}, {12.5, 13.5}}, 2.8), red);
    s.Fill(Circle({12.5, 17.3}, 1.6), red);
    return s.Render(25, 23);
}

// Toolbar icons (48 x 48)

const Rgb kBlue{60, 120, 210}, kBlueEdge{25, 60, 130};
const Rgb kGreen{70, 176, 80}, kGreenEdge{28, 104, 38};

Picture ToolNew()
{
    Icon s;
    const Sdf page = Polygon({{10, 4}, {29, 4}, {38, 13}, {38, 44}, {10, 44}});
    s.Outlined(page, Vertical({255, 255, 255}, {226, 232, 242}, 4, 44), {96, 104, 120}, 1.6);
    s.Outlined(Polygon({{29, 4}, {29, 13}, {38, 13}}), Rgb{208, 214, 226}, {96, 104, 120}, 1.4);
    for (double y : {20.0, 26.0, 32.0})
        s.Fill(Stroke({{15, y}, {31, y}}, 1.6), Rgb{176, 186, 204});
    s.Outlined(Circle({35, 36}, 9.5), kGreen, kGreenEdge, 1.6);
    s.Fill(Union({Box(29.5, 34.4, 40.5, 37.6, 0.6), Box(33.4, 30.5, 36.6, 41.5, 0.6)}),
           Rgb{255, 255, 255});
    return s.Render(48, 48, &kMatte);
}

Picture ToolOpen()
{
    Icon s;
    const Rgb edge{128, 88, 20};
    s.Outlined(Polygon({{4, 9}, {17, 9}, {21, 13}, {40, 13}, {40, 40}, {4, 40}}), Rgb{206, 152, 44},
               edge, 1.6);
    s.Outlined(Box(9, 16, 37, 36), Rgb{250, 250, 244}, {150, 150, 150}, 1.2);
    s.Outlined(Polygon({{3, 41}, {10, 21}, {46, 21}, {40, 41}}),
               Vertical({252, 212, 104}, {232, 176, 58}, 21, 41), edge, 1.6);
    return s.Render(48, 48, &kMatte);
}

Picture ToolSave()
{
    Icon s;
    const Rgb body{52, 94, 170}, bodyEdge{24, 48, 100};
    s.Outlined(Polygon({{5, 5}, {38, 5}, {43, 10}, {43, 43}, {5, 43}}), body, bodyEdge, 1.8);
    s.Outlined(Box(13, 5, 35, 19, 1), Rgb{206, 212, 222}, {110, 116, 128}, 1.4);
    s.Fill(Box(27, 8, 31.5, 16), body);
    s.Outlined(Box(10, 25, 38, 43, 1.5), Rgb{250, 250, 250}, {120, 120, 140}, 1.2);
    for (double y : {30.5, 34.5, 38.5})
        s.Fill(Stroke({{15, y}, {33, y}}, 1.4), Rgb{168, 178, 200});
    return s.Render(48, 48, &kMatte);
}

Picture ToolExport()
{
    Icon s;
    s.Outlined(Union({Box(5, 35, 43, 44, 2), Box(5, 27, 12, 44, 2), Box(36, 27, 43, 44, 2)}),
               Vertical({176, 182, 194}, {132, 138, 152}, 27, 44), {70, 76, 90}, 1.6);
    s.Outlined(Union({Box(18.5, 17, 29.5, 36, 1), Polygon({{9, 20}, {24, 3}, {39, 20}})}),
               Vertical({112, 206, 112}, {52, 150, 62}, 3, 36), kGreenEdge, 1.8);
    return s.Render(48, 48, &kMatte);
}

// Curved arrow turning back to the left (undo); redo is its mirror image.
Sdf UndoArrow()
{
    const Pt c{26, 26};
    const double r = 12, end = 180;
    const Pt p = ArcPoint(c, r, end);
    // Direction of travel at the arrow's end (the arc runs counter-clockwise): straight down.
    const Pt t{0, 1};
    const Pt n{-1, 0};
    const Sdf head = Polygon({{p.x + n.x * 9.5 - t.x * 2, p.y + n.y * 9.5 - t.y * 2},
                              {p.x + t.x * 11, p.y + t.y * 11},
                              {p.x - n.x * 9.5 - t.x * 2, p.y - n.y * 9.5 - t.y * 2}});
    return Union({Arc(c, r, -50, end, 7.5), head});
}

Picture ToolUndo()
{
    Icon s;
    s.Outlined(UndoArrow(), Vertical({110, 164, 236}, {48, 104, 196}, 10, 40), kBlueEdge, 1.8);
    return s.Render(48, 48, &kMatte);
}

Picture ToolRedo()
{
    Icon s;
    s.Outlined(MirrorX(UndoArrow(), 48), Vertical({110, 164, 236}, {48, 104, 196}, 10, 40),
               kBlueEdge, 1.8);
    return s.Render(48, 48, &kMatte);
}

Picture ToolProperties()
{
    const Pt c{24, 24};
    std::vector<Sdf> parts{Circle(c, 14)};
    for (int i = 0; i < 8; ++i)
        parts.push_back(Rotate(Box(20.2, 2.5, 27.8, 12, 1.5), c, i * 45.0));
    const Sdf gear = Minus(Union(parts), Circle(c, 6));
    Icon s;
    s.Outlined(gear, Vertical({196, 204, 216}, {128, 138, 156}, 3, 45), {64, 72, 88}, 1.8);
    s.Outlined(Minus(Circle(c, 9.5), Circle(c, 6)), Rgb{150, 160, 178}, {96, 104, 122}, 1.0);
    return s.Render(48, 48, &kMatte);
}

// A question mark in a blue disc (help tool and help window icon).
Icon HelpDisc()
{
    Icon s;
    s.Outlined(Circle({24, 24}, 21), Vertical({104, 160, 236}, {40, 96, 192}, 3, 45), kBlueEdge,
               2.0);
    const Pt c{24, 18.5};
    const Pt hookEnd = ArcPoint(c, 7, -75);
    const Rgb white{255, 255, 255};
    s.Fill(Arc(c, 7, -75, 165, 5.4), white);
    s.Fill(Stroke({hookEnd, {24, 28.5}, {24, 30}}, 5.4), white);
    s.Fill(Circle({24, 37}, 3.3), white);
    return s;
}

Picture ToolHelp()
{
    return HelpDisc().Render(48, 48, &kMatte);
}

// Small buttons

Picture ButtonOk()
{
    Icon s(20);
    s.Fill(Stroke({{4, 10.5}, {8.5, 15}, {16, 5}}, 5.6), kGreenEdge);
    s.Fill(Stroke({{4, 10.5}, {8.5, 15}, {16, 5}}, 3.2), Rgb{88, 196, 96});
    return s.Render(20, 20, &kMatte);
}

Picture ButtonCancel()
{
    Icon s(20);
    const Rgb edge{136, 24, 20}, fill{226, 70, 58};
    const Sdf cross = Union({Stroke({{5, 5}, {15, 15}}, 5.4), Stroke({{15, 5}, {5, 15}}, 5.4)});
    s.Fill(cross, edge);
    s.Fill(Union({Stroke({{5, 5}, {15, 15}}, 3.0), Stroke({{15, 5}, {5, 15}}, 3.0)}), fill);
    return s.Render(20, 20, &kMatte);
}

Sdf ArrowUp()
{
    return Union({Polygon({{1.5, 9.5}, {9, 1.5}, {16.5, 9.5}}), Box(6.2, 8, 11.8, 16.5, 0.8)});
}

Picture ButtonArrow(bool up)
{
    Icon s(18);
    const Sdf arrow = up ? ArrowUp() : MirrorY(ArrowUp(), 18);
    s.Outlined(arrow, kBlue, kBlueEdge, 1.3);
    return s.Render(18, 18, &kMatte);
}

// Help window pictures

Picture HelpLogo()
{
    return HelpDisc().Render(32, 32);
}

Picture HelpContents()
{
    Icon s(25);
    s.Outlined(Box(3.5, 1.5, 21.5, 23.5, 1), Vertical({255, 255, 255}, {228, 234, 244}, 1, 24),
               {96, 104, 120}, 1.2);
    for (double y : {6.5, 11.0, 15.5, 20.0}) {
        s.Fill(Box(6.3, y - 1.3, 8.9, y + 1.3), kBlue);
        s.Fill(Stroke({{11, y}, {18.5, y}}, 1.6), Rgb{120, 130, 150});
    }
    return s.Render(25, 25, &kMatte);
}

Picture HelpHistory()
{
    Icon s(25);
    const Sdf arrow =
        Union({Polygon({{1.5, 12.5}, {11, 3.5}, {11, 21.5}}), Box(9, 8.8, 23, 16.2, 1.2)});
    s.Outlined(arrow, Vertical({112, 206, 112}, {52, 150, 62}, 3, 22), kGreenEdge, 1.4);
    return s.Render(25, 25, &kMatte);
}

// Program icons: a small script of blocks, an event holding an action and a store.
Icon AppIcon()
{
    Icon s(64);
    const Rgb text{255, 240, 232};
    const Sdf event = Union({Box(3, 4, 61, 22, 7), Box(3, 14, 16, 60, 3), Box(3, 51, 38, 60, 4),
                             Box(21, 18, 31, 26, 1)});
    s.Outlined(event, Vertical({214, 78, 78}, {150, 28, 28}, 4, 60), {96, 10, 10}, 1.6);
    s.Fill(Box(22, 10, 50, 16, 3), text);
    const Sdf plug = Box(21, 35, 31, 41, 1);
    const Sdf action = Minus(Union({Box(16, 23, 59, 37, 2), plug}), Box(21, 21, 31, 27));
    s.Outlined(action, Vertical({178, 118, 66}, {128, 77, 34}, 23, 41), {70, 36, 10}, 1.5);
    s.Fill(Box(35, 28.5, 52, 31.5, 1.5), text);
    const Sdf store = Minus(Box(16, 38, 54, 50, 2), Grow(plug, 1));
    s.Outlined(store, Vertical({86, 160, 82}, {45, 97, 42}, 38, 50), {18, 61, 13}, 1.5);
    s.Fill(Box(35, 42.5, 48, 45.5, 1.5), text);
    return s;
}

// The configurator's icon: a relay with its switch, and the radio waves of its buttons.
Icon RelayIcon()
{
    Icon s;
    const Rgb c{24, 72, 150};
    s.Fill(Minus(Box(5, 17, 43, 44, 4), Box(8, 20, 40, 41, 1.5)), c);
    s.Fill(Minus(Box(11, 24, 22, 37), Box(13.5, 26.5, 19.5, 34.5)), c);
    s.Fill(Stroke({{12, 36}, {21, 25}}, 2.2), c);
    s.Fill(Circle({28, 35}, 2.4), c);
    s.Fill(Circle({37, 35}, 2.4), c);
    s.Fill(Stroke({{28, 35}, {36, 27}}, 2.4), c);
    s.Fill(Arc({24, 15}, 5, 35, 145, 2.4), c);
    s.Fill(Arc({24, 15}, 10, 40, 140, 2.4), c);
    return s;
}

bool SavePng(const Picture& p, const std::string& dir, const char* name)
{
    const std::string path = dir + "/" + name + ".png";
    if (!p.Image().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) {
        std::fprintf(stderr, "mkimages: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WritePngs(const std::string& dir)
{
    struct Item {
        const char* name;
        std::function<Picture()> draw;
    };
    const std::vector<Item> items{
        {"event", [] { return KindPicture(Kind::Event, kEvent); }},
        {"event_s", [] { return PalettePicture(Kind::Event, kEvent); }},
        {"action", [] { return KindPicture(Kind::Action, kAction); }},
        {"action2", [] { return KindPicture(Kind::Action, kAction2); }},
        {"action_s", [] { return PalettePicture(Kind::Action, kAction); }},
        {"flow", [] { return KindPicture(Kind::Flow, kFlow); }},
        {"flow2", [] { return KindPicture(Kind::Flow, kFlow2); }},
        {"flow_s", [] { return PalettePicture(Kind::Flow, kFlow); }},
        {"else", [] { return KindPicture(Kind::Else, kFlow); }},
        {"else2", [] { return KindPicture(Kind::Else, kFlow2); }},
        {"else_s", [] { return PalettePicture(Kind::Else, kFlow); }},
        {"store", [] { return KindPicture(Kind::Store, kStore); }},
        {"store2", [] { return KindPicture(Kind::Store, kStore2); }},
        {"store_s", [] { return PalettePicture(Kind::Store, kStore); }},
        {"flow_tail", [] { return FlowTail(kFlow); }},
        {"flow2_tail", [] { return FlowTail(kFlow2); }},
        {"event_tail", EventTail},
        {"event_f", [] { return FocusOutline(Kind::Event); }},
        {"else_f", [] { return FocusOutline(Kind::Else); }},
        {"flow_f", [] { return FocusOutline(Kind::Flow); }},
        {"action_f", [] { return FocusOutline(Kind::Action); }},
        {"insertpoint", InsertPoint},
        {"warning", Warning},
        {"tb_new", ToolNew},
        {"tb_open", ToolOpen},
        {"tb_save", ToolSave},
        {"tb_export", ToolExport},
        {"tb_undo", ToolUndo},
        {"tb_redo", ToolRedo},
        {"tb_properties", ToolProperties},
        {"tb_help", ToolHelp},
        {"b_ok", ButtonOk},
        {"b_cancel", ButtonCancel},
        {"b_arrowup", [] { return ButtonArrow(true); }},
        {"b_arrowdown", [] { return ButtonArrow(false); }},
        {"logo32", HelpLogo},
        {"contents25", HelpContents},
        {"history25", HelpHistory},
    };
    for (const auto& item : items)
        if (!SavePng(item.draw(), dir, item.name))
            return false;
    return true;
}

// XPM text of a picture: transparent pixels are "None", every other colour gets a two-letter
// code.
bool SaveXpm(const Picture& p, const std::string& dir, const char* file, const char* symbol)
{
    static const char kCodes[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int n = sizeof(kCodes) - 1;
    std::map<Rgb, std::string> codes;
    for (int y = 0; y < p.H(); ++y)
        for (int x = 0; x < p.W(); ++x)
            if (p.Opaque(x, y))
                codes.emplace(p.Get(x, y), std::string());
    const bool wide = codes.size() + 1 > static_cast<size_t>(n);
    int next = 0;
    for (auto& entry : codes) {
        entry.second =
            wide ? std::string{kCodes[next / n], kCodes[next % n]} : std::string(1, kCodes[next]);
        ++next;
    }
    const std::string none = wide ? "  " : " ";
    const std::string path = dir + "/" + file;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "mkimages: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(f, "/* XPM */\nstatic const char* const %s[] = {\n", symbol);
    std::fprintf(f, "\"%d %d %zu %d\",\n", p.W(), p.H(), codes.size() + 1, wide ? 2 : 1);
    std::fprintf(f, "\"%s c None\",\n", none.c_str());
    for (const auto& entry : codes)
        std::fprintf(f, "\"%s c #%02X%02X%02X\",\n", entry.second.c_str(), entry.first.r,
                     entry.first.g, entry.first.b);
    for (int y = 0; y < p.H(); ++y) {
        std::string row;
        for (int x = 0; x < p.W(); ++x)
            row += p.Opaque(x, y) ? codes[p.Get(x, y)] : none;
        std::fprintf(f, "\"%s\"%s\n", row.c_str(), y + 1 < p.H() ? "," : "");
    }
    std::fprintf(f, "};\n");
    return std::fclose(f) == 0;
}

bool WriteXpms(const std::string& dir)
{
    bool ok = SaveXpm(AppIcon().Render(32, 32), dir, "appicon32.xpm", "appicon32_xpm");
    ok = SaveXpm(AppIcon().Render(64, 64), dir, "appicon64.xpm", "appicon64_xpm") && ok;
    return SaveXpm(RelayIcon().Render(48, 48), dir, "k5194.xpm", "k5194_xpm") && ok;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk()) {
        std::fprintf(stderr, "mkimages: cannot initialise the toolkit\n");
        return 1;
    }
    wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    if (argc == 2)
        return WritePngs(argv[1]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--xpm")
        return WriteXpms(argv[2]) ? 0 : 1;
    std::fprintf(stderr, "usage: mkimages FOLDER | mkimages --xpm FOLDER\n");
    return 2;
}

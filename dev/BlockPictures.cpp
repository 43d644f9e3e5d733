/*
 * Composes block pictures from a kind picture's pixels onto black and keeps what composing needs
 * in BlockPictureCache. Paste does every clipped, alpha- or mask-blended copy. ComposeBodyPart
 * builds only a requested window of a body (kind picture, bar strips, foot, stretched header,
 * caption laid once) and ends with MakeBlackTransparent, so black turns see-through. The cache
 * decodes each source bitmap once, keyed by the address of its shared data, and ties text widths
 * and layouts to one font that CanMeasure resets on change. Trim drops finished pictures and
 * layouts that only the cache still holds.
 */
#include "BlockPictures.h"

#include "Blocks.h"
#include "WorksheetLayout.h"

#include <wx/graphics.h>

#include <algorithm>
#include <cstring>

namespace blockpic
{

void Paste(wxImage& dst, const wxImage& src, int sx, int sy, int w, int h, int dx, int dy)
{
    wxCHECK_RET(dst.IsOk() && src.IsOk(), "dst.IsOk() && src.IsOk()");
    // Clip against the source, then against the destination.
    if (sx < 0) {
        // Example: sx = -3, w = 10, dx = 0 becomes sx = 0, w = 7, dx = 3, so source column 0 still
        // lands where it would have.
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    w = std::min(w, src.GetWidth() - sx);
    h = std::min(h, src.GetHeight() - sy);
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    w = std::min(w, dst.GetWidth() - dx);
    h = std::min(h, dst.GetHeight() - dy);
    if (w <= 0 || h <= 0)
        return;

    const int sw = src.GetWidth();
    const int dw = dst.GetWidth();
    const unsigned char* srgb = src.GetData();
    // A source alpha channel takes precedence, so its mask colour is ignored.
    const unsigned char* salpha = src.HasAlpha() ? src.GetAlpha() : nullptr;
    const bool masked = !salpha && src.HasMask();
    const unsigned char mr = masked ? src.GetMaskRed() : 0;
    const unsigned char mg = masked ? src.GetMaskGreen() : 0;
    const unsigned char mb = masked ? src.GetMaskBlue() : 0;
    unsigned char* drgb = dst.GetData();

    for (int row = 0; row < h; ++row) {
        const size_t si = (size_t)(sy + row) * sw + sx;
        const size_t di = (size_t)(dy + row) * dw + dx;
        const unsigned char* s = srgb + si * 3;
        unsigned char* d = drgb + di * 3;
        // Fully opaque sources copy a whole row at once; per-pixel blending is needed only with
        // alpha or a mask.
        if (!salpha && !masked) {
            memcpy(d, s, (size_t)w * 3);
            continue;
        }
        for (int col = 0; col < w; ++col, s += 3, d += 3) {
            unsigned a = 255;
            if (salpha)
                a = salpha[si + col];
            else if (s[0] == mr && s[1] == mg && s[2] == mb)
                a = 0;
            if (a == 255) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            } else if (a != 0) {
                for (int c = 0; c < 3; ++c)
                    d[c] = (unsigned char)((s[c] * a + d[c] * (255 - a) + 127) / 255);
            }
        }
    }
}

void MakeBlackTransparent(wxImage& image)
{
    wxCHECK_RET(image.IsOk(), "image.IsOk()");
    if (!image.HasAlpha())
        image.InitAlpha();
    // The mask is dropped so that the alpha channel alone decides transparency.
    if (image.HasMask())
        image.SetMask(false);
    const size_t n = (size_t)image.GetWidth() * image.GetHeight();
    const unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (size_t i = 0; i < n; ++i, rgb += 3)
        alpha[i] = (rgb[0] | rgb[1] | rgb[2]) ? 255 : 0;
}

namespace
{

// Puts the pixels in which the captioned picture differs from the bare one (the caption) onto
// pic at their own places less (x0, y0), as a whole copy of the captioned picture onto black would
// put them. Only the header band carries the caption.
void LayCaption(wxImage& pic, const wxImage& body, const wxImage& bare, int x0, int y0)
{
    const int w = std::min(body.GetWidth(), pic.GetWidth() + x0);
    // Captions are compared only within the header band and only where body and pic overlap.
    const int h = std::min({body.GetHeight(), pic.GetHeight() + y0, HeaderHeight});
    const int bw = body.GetWidth();
    const int pw = pic.GetWidth();
    const unsigned char* brgb = body.GetData();
    const unsigned char* bareRgb = bare.GetData();
    const unsigned char* balpha = body.HasAlpha() ? body.GetAlpha() : nullptr;
    const unsigned char* barealpha = bare.HasAlpha() ? bare.GetAlpha() : nullptr;
    unsigned char* prgb = pic.GetData();
    for (int y = std::max(0, y0); y < h; ++y)
        for (int x = std::max(0, x0); x < w; ++x) {
            const size_t i = (size_t)y * bw + x;
            const unsigned a = balpha ? balpha[i] : 255;
            const unsigned bareA = barealpha ? barealpha[i] : 255;
            // Pixels identical in colour and alpha to the bare picture are already on pic from the
            // shape.
            if (a == bareA && memcmp(brgb + i * 3, bareRgb + i * 3, 3) == 0)
                continue;
            unsigned char* d = prgb + ((size_t)(y - y0) * pw + (x - x0)) * 3;
            for (int c = 0; c < 3; ++c)
                d[c] = (unsigned char)((brgb[i * 3 + c] * a + 127) / 255);
        }
}

} // namespace

wxImage BlackImage(int width, int height)
{
    // wxImage::Create clears to black.
    return wxImage(std::max(1, width), std::max(1, height), true);
}

wxSize BodySize(int w, int h)
{
    return wxSize(std::clamp(w, 1, MaxPictureSide),
                  std::clamp(h + PictureOverhang, 1, MaxPictureSide));
}

BodyBands SplitBody(const wxImage& body, const wxImage* foot, int footY, int w, int h)
{
    const wxSize size = BodySize(w, h);
    BodyBands b;
    // The header band holds the whole kind picture and the stretched header rows.
    b.headerEnd = std::min(size.y, std::max(32, body.IsOk() ? body.GetHeight() : 0));
    // Below it only the left bar's strips, down to the foot or the last strip.
    int end = std::min(h, size.y + 5);
    if (foot && foot->IsOk())
        end = std::min(end, footY);
    // Example: a body 20 rows high gives headerEnd 32 (when the picture is that tall); a foot at
    // footY 80 with h 100 gives footStart 80.
    b.footStart = std::clamp(end, b.headerEnd, size.y);
    return b;
}

wxImage ComposeBodyPart(const wxImage& body, const wxImage& bare, const wxImage* foot, int footY,
                        int w, int h, const wxRect& part)
{
    const wxSize size = BodySize(w, h);
    const wxRect window = part.Intersect(wxRect(size));
    const int x0 = window.x, y0 = window.y;
    // The caption can be handled apart only when both images match in size and neither relies on a
    // mask.
    const bool captionApart = body.IsOk() && bare.IsOk() && bare.GetSize() == body.GetSize() &&
                              !body.HasMask() && !bare.HasMask();
    const wxImage& shape = captionApart ? bare : body;
    wxImage pic = BlackImage(window.width, window.height);
    if (shape.IsOk()) {
        // Pasting at (-x0, -y0) maps picture coordinates onto the window, so everything outside
        // the part is clipped away.
        Paste(pic, shape, 0, 0, shape.GetWidth(), shape.GetHeight(), -x0, -y0);
        // The left bar goes on in steps of 5 rows up to the block's bottom; strips below the
        // picture's end, or outside the part, would be clipped anyway.
        const int first = std::min(h, size.y + 5) - 5;
        const int bottom = y0 + window.height;
        int y = first;
        if (first >= bottom)
            y = first - (first - bottom + 4) / 5 * 5; // the first strip that reaches the part
        for (; y > HeaderHeight && y + 5 > y0; y -= 5)
            Paste(pic, shape, 0, HeaderHeight, 8, 5, -x0, y - y0);
    }
    if (foot && foot->IsOk())
        Paste(pic, *foot, 0, 0, foot->GetWidth(), foot->GetHeight(), -x0, footY - y0);
    if (shape.IsOk() && size.x > 160 && y0 < 32) {
        // The header's plain fill (columns 115-133) is repeated; the last 45 columns carry the
        // right border.
        Paste(pic, shape, 115, 0, 45, 32, size.x - 45 - x0, -y0);
        // Tiles start on the 19-column grid from 115, at most a tile before the window. Example:
        // x0 = 200 gives 200 - 9 - 19 = 172. Negative remainders for x0 < 115 fall back to 115
        // through max.
        for (int x = std::max(115, x0 - (x0 - 115) % 19 - 19); x < size.x - 45; x += 19) {
            if (x >= x0 + window.width)
                break;
            Paste(pic, shape, 115, 0, 19, 32, x - x0, -y0);
        }
    }
    // The caption is laid last, after the stretch, so it shows once and is not tiled along the
    // header.
    if (captionApart && y0 < HeaderHeight)
        LayCaption(pic, body, bare, x0, y0);
    // Making black transparent last also turns any pure black pixel from the sources transparent.
    MakeBlackTransparent(pic);
    return pic;
}

wxImage ComposeBody(const wxImage& body, const wxImage& bare, const wxImage* foot, int footY, int w,
                    int h)
{
    // The whole body is simply the part that covers the entire picture.
    return ComposeBodyPart(body, bare, foot, footY, w, h, wxRect(BodySize(w, h)));
}

wxRect ReachablePart(const wxSize& picture, const wxPoint& hotspot, const wxRect& area,
                     const wxRect& screens)
{
    // With the pointer at p, picture point q lies at p - hotspot + q on the screen; it shows when
    // that lies in the area. The pointer's extremes give the extremes of q.
    const wxRect reach(area.x - screens.GetRight() + hotspot.x,
                       area.y - screens.GetBottom() + hotspot.y, area.width + screens.width - 1,
                       area.height + screens.height - 1);
    if (area.IsEmpty() || screens.IsEmpty())
        return wxRect();
    // Example: area x 0 width 100, screens x 0 width 1000, hotspot.x 10 give reach x -989 width
    // 1099, so a 300-wide picture can show only columns 0-109.
    return reach.Intersect(wxRect(picture));
}

wxImage ComposeFocus(const wxImage& outline, int w, bool stretch)
{
    const int width = std::clamp(w, 1, MaxPictureSide);
    wxImage pic = BlackImage(width, 32);
    if (outline.IsOk()) {
        // The outline's columns 0-79 form the left end and 80-159 the right end; middle tiles
        // repeat columns 80-119, and Paste clips any outline narrower than that.
        Paste(pic, outline, 0, 0, 80, 32, 0, 0);
        Paste(pic, outline, 80, 0, 80, 32, width - 80, 0);
        if (stretch)
            for (int x = 80; x < width - 80; x += 40)
                Paste(pic, outline, 80, 0, 40, 32, x, 0);
    }
    MakeBlackTransparent(pic);
    return pic;
}

} // namespace blockpic

BlockPictureCache::BlockPictureCache() = default;
BlockPictureCache::~BlockPictureCache() = default;

const wxImage& BlockPictureCache::SourceImage(const wxBitmap& bitmap)
{
    static const wxImage none;
    if (!bitmap.IsOk())
        return none;
    // Map nodes keep their place across rehashing, so the returned reference stays valid until
    // Clear erases the entry.
    auto it = m_sources.find(bitmap.GetRefData());
    if (it == m_sources.end()) {
        Source s{bitmap, bitmap.ConvertToImage(), wxImage()};
        it = m_sources.emplace(bitmap.GetRefData(), s).first;
    }
    return it->second.image;
}

void BlockPictureCache::SetBareBody(const wxBitmap& picture, const wxImage& bare)
{
    if (!picture.IsOk())
        return;
    // SourceImage is called first so the bitmap is held and its data address cannot be reused as a
    // key by other data.
    SourceImage(picture);
    m_sources[picture.GetRefData()].bare = bare;
}

const wxImage& BlockPictureCache::BareBody(const wxBitmap& picture)
{
    static const wxImage none;
    if (!picture.IsOk())
        return none;
    auto it = m_sources.find(picture.GetRefData());
    return it == m_sources.end() ? none : it->second.bare;
}

uintptr_t BlockPictureCache::SourceKey(const wxBitmap& bitmap)
{
    // An invalid bitmap is keyed 0.
    if (!bitmap.IsOk())
        return 0;
    SourceImage(bitmap); // holds the bitmap, so that its address names it for good
    return (uintptr_t)bitmap.GetRefData();
}

bool BlockPictureCache::CanMeasure(const wxFont& font)
{
    // Widths and layouts depend on the font, so a new font clears both before a measuring context
    // is created for it.
    if (!m_measure || !(font == m_widthFont)) {
        m_widths.clear();
        m_layouts.clear();
        m_widthFont = font;
        wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetDefaultRenderer();
        m_measure.reset(renderer ? renderer->CreateMeasuringContext() : nullptr);
        if (m_measure)
            m_measure->SetFont(font, *wxBLACK);
    }
    // Without a renderer or context this is false and TextWidth returns 0 for every text.
    return m_measure != nullptr;
}

double BlockPictureCache::TextWidth(const wxFont& font, const wxString& text)
{
    if (text.empty() || !CanMeasure(font))
        return 0;
    auto it = m_widths.find(text);
    if (it != m_widths.end())
        return it->second;
    double w = 0, h = 0;
    if (m_measure)
        m_measure->GetTextExtent(text, &w, &h);
    // Past 100000 entries the whole width table is cleared, not trimmed.
    if (m_widths.size() > 100000)
        m_widths.clear();
    m_widths.emplace(text, w);
    return w;
}

bool BlockPictureCache::Find(const std::wstring& key, wxBitmap* picture) const
{
    auto it = m_pictures.find(key);
    if (it == m_pictures.end())
        return false;
    *picture = it->second;
    return true;
}

void BlockPictureCache::Store(const std::wstring& key, const wxBitmap& picture)
{
    m_pictures[key] = picture;
    // Marks that Trim has new pictures to count.
    m_stored = true;
}

std::shared_ptr<const ParamLayout> BlockPictureCache::FindLayout(const std::wstring& key) const
{
    auto it = m_layouts.find(key);
    return it == m_layouts.end() ? nullptr : it->second;
}

void BlockPictureCache::StoreLayout(const std::wstring& key,
                                    const std::shared_ptr<const ParamLayout>& layout)
{
    m_layouts[key] = layout;
}

void BlockPictureCache::Trim(size_t budgetBytes)
{
    if (m_layouts.size() > 20000)
        for (auto it = m_layouts.begin(); it != m_layouts.end();)
            it = it->second.use_count() == 1 ? m_layouts.erase(it) : std::next(it);
    if (!m_stored)
        return;
    m_stored = false;
    size_t unused = 0;
    for (const auto& e : m_pictures)
        if (e.second.GetRefData() && e.second.GetRefData()->GetRefCount() == 1)
            unused += (size_t)e.second.GetWidth() * e.second.GetHeight() * 4;
    if (unused <= budgetBytes)
        return;
    // Once over budget, every unused picture is dropped, not just enough to fit. Example: 26
    // unused 1000x500 pictures count 52,000,000 bytes, above the default 50,331,648, so all 26 go.
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        if (it->second.GetRefData() && it->second.GetRefData()->GetRefCount() == 1)
            it = m_pictures.erase(it);
        else
            ++it;
    }
}

void BlockPictureCache::Clear()
{
    m_pictures.clear();
    m_layouts.clear();
    // Clearing the sources releases the held bitmaps, so numbers SourceKey gave earlier may
    // afterwards name other data.
    m_sources.clear();
    m_widths.clear();
}

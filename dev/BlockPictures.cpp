#include "BlockPictures.h"

#include "Blocks.h"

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
// pic at their own places, as a whole copy of the captioned picture onto black would put them.
// Only the header band carries the caption.
void LayCaption(wxImage& pic, const wxImage& body, const wxImage& bare)
{
    const int w = std::min(body.GetWidth(), pic.GetWidth());
    const int h = std::min({body.GetHeight(), pic.GetHeight(), 26});
    const int bw = body.GetWidth();
    const int pw = pic.GetWidth();
    const unsigned char* brgb = body.GetData();
    const unsigned char* bareRgb = bare.GetData();
    const unsigned char* balpha = body.HasAlpha() ? body.GetAlpha() : nullptr;
    const unsigned char* barealpha = bare.HasAlpha() ? bare.GetAlpha() : nullptr;
    unsigned char* prgb = pic.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (size_t)y * bw + x;
            const unsigned a = balpha ? balpha[i] : 255;
            const unsigned bareA = barealpha ? barealpha[i] : 255;
            if (a == bareA && memcmp(brgb + i * 3, bareRgb + i * 3, 3) == 0)
                continue;
            unsigned char* d = prgb + ((size_t)y * pw + x) * 3;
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

wxImage ComposeBody(const wxImage& body, const wxImage& bare, const wxImage* foot, int footY, int w,
                    int h)
{
    const int width = std::clamp(w, 1, MaxPictureSide);
    const int height = std::clamp(h + 6, 1, MaxPictureSide);
    const bool captionApart = body.IsOk() && bare.IsOk() && bare.GetSize() == body.GetSize() &&
                              !body.HasMask() && !bare.HasMask();
    const wxImage& shape = captionApart ? bare : body;
    wxImage pic = BlackImage(width, height);
    if (shape.IsOk()) {
        Paste(pic, shape, 0, 0, shape.GetWidth(), shape.GetHeight(), 0, 0);
        // The left bar goes on in steps of 5 rows up to the block's bottom; strips below the
        // picture's end would be clipped anyway.
        for (int y = std::min(h, height + 5);;) {
            y -= 5;
            if (y <= 26)
                break;
            Paste(pic, shape, 0, 26, 8, 5, 0, y);
        }
    }
    if (foot && foot->IsOk())
        Paste(pic, *foot, 0, 0, foot->GetWidth(), foot->GetHeight(), 0, footY);
    if (shape.IsOk() && width > 160) {
        // The header's plain fill (columns 115-133) is repeated; the last 45 columns carry the
        // right border.
        Paste(pic, shape, 115, 0, 45, 32, width - 45, 0);
        for (int x = 115; x < width - 45; x += 19)
            Paste(pic, shape, 115, 0, 19, 32, x, 0);
    }
    if (captionApart)
        LayCaption(pic, body, bare);
    MakeBlackTransparent(pic);
    return pic;
}

wxImage ComposeFocus(const wxImage& outline, int w, bool stretch)
{
    const int width = std::clamp(w, 1, MaxPictureSide);
    wxImage pic = BlackImage(width, 32);
    if (outline.IsOk()) {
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
    if (!bitmap.IsOk())
        return 0;
    SourceImage(bitmap); // holds the bitmap, so that its address names it for good
    return (uintptr_t)bitmap.GetRefData();
}

bool BlockPictureCache::CanMeasure(const wxFont& font)
{
    if (!m_measure || !(font == m_widthFont)) {
        m_widths.clear();
        m_widthFont = font;
        wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetDefaultRenderer();
        m_measure.reset(renderer ? renderer->CreateMeasuringContext() : nullptr);
        if (m_measure)
            m_measure->SetFont(font, *wxBLACK);
    }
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
    m_stored = true;
}

void BlockPictureCache::Trim(size_t budgetBytes)
{
    if (!m_stored)
        return;
    m_stored = false;
    size_t unused = 0;
    for (const auto& e : m_pictures)
        if (e.second.GetRefData() && e.second.GetRefData()->GetRefCount() == 1)
            unused += (size_t)e.second.GetWidth() * e.second.GetHeight() * 4;
    if (unused <= budgetBytes)
        return;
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
    m_sources.clear();
    m_widths.clear();
}

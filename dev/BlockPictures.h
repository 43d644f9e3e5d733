// Pixel work behind the worksheet's block pictures: masked copies between images, the stretched
// body of a block, the focus outline, and a cache of finished pictures and measured texts so that
// rebuilding a worksheet (open, undo, redo) does not compose and draw the same picture twice.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class Block;
class ToolInfo;
class wxGraphicsContext;

namespace blockpic
{

// Pictures are composed on black; black is their transparent colour.
// Copies the w x h region of src at (sx, sy) onto dst at (dx, dy), blending by the source's
// alpha, so that transparent source pixels leave dst as it was (a masked copy). Parts outside
// either image are clipped.
void Paste(wxImage& dst, const wxImage& src, int sx, int sy, int w, int h, int dx, int dy);

// Gives the image an alpha channel: pure black transparent, every other pixel opaque.
void MakeBlackTransparent(wxImage& image);

// A black image without alpha.
wxImage BlackImage(int width, int height);

// The body of a block of width w and height h (picture height h + 6): the kind picture copied
// whole, the left bar continued downwards, the foot (if any) at footY, and the header stretched
// to the right when w > 160. `body` is the kind picture with its caption; `bare`, when given (same
// size), is the same picture without caption: the shape and the stretch are then taken from it
// and the caption is laid on once at its own place, so that a caption reaching into the stretched
// columns is not repeated along the block. The result has black as transparent (alpha 0).
wxImage ComposeBody(const wxImage& body, const wxImage& bare, const wxImage* foot, int footY, int w,
                    int h);

// The focus outline stretched to width w (32 rows); `stretch` repeats its middle part, which is
// done only for a block that has a picture.
wxImage ComposeFocus(const wxImage& outline, int w, bool stretch);

// Largest picture side the worksheet builds: a damaged file may ask for more, and the graphics
// library refuses surfaces beyond 32767 pixels. Larger blocks are drawn cut at this size.
constexpr int MaxPictureSide = 32000;

// Top-level positions are kept within +-MaxCoord: far beyond any real worksheet, and well inside
// what the graphics library can address, so a damaged file cannot push drawing out of range.
constexpr int MaxCoord = 1000000;

} // namespace blockpic

// Finished pictures by everything that decides their pixels, the decoded images of kind
// pictures, and text widths in the parameter font. A picture in use by blocks is shared with
// them (the toolkit's shared bitmaps), so the cache costs memory only for pictures no block
// shows any more; Trim drops those when they exceed a budget.
class BlockPictureCache
{
public:
    BlockPictureCache();
    ~BlockPictureCache();
    BlockPictureCache(const BlockPictureCache&) = delete;
    BlockPictureCache& operator=(const BlockPictureCache&) = delete;

    // The pixels of a kind picture or foot, decoded once per bitmap.
    const wxImage& SourceImage(const wxBitmap& bitmap);
    // A number naming a source bitmap in keys (stable while the cache holds the bitmap).
    uintptr_t SourceKey(const wxBitmap& bitmap);
    // The kind picture a captioned block picture was drawn on, before its caption; an empty image
    // when none was given.
    void SetBareBody(const wxBitmap& picture, const wxImage& bare);
    const wxImage& BareBody(const wxBitmap& picture);

    // Width of a text in the given font, measured once per font and text.
    double TextWidth(const wxFont& font, const wxString& text);
    // Whether texts can be measured at all (a graphics context exists).
    bool CanMeasure(const wxFont& font);

    // Keys name everything that decides a picture's pixels.
    bool Find(const std::wstring& key, wxBitmap* picture) const;
    void Store(const std::wstring& key, const wxBitmap& picture);

    // Drops pictures that no block uses any more once they hold more than budgetBytes.
    void Trim(size_t budgetBytes = 48u << 20);
    // Forgets everything (the kinds' pictures changed).
    void Clear();

    size_t PictureCount() const { return m_pictures.size(); }

private:
    struct Source {
        wxBitmap bitmap; // held so that its data, whose address is the key, stays alive
        wxImage image;
        wxImage bare; // the picture without its caption, when known
    };
    std::unordered_map<const void*, Source> m_sources;
    std::unordered_map<std::wstring, wxBitmap> m_pictures;
    struct TextHash {
        size_t operator()(const wxString& s) const
        {
            return std::hash<std::wstring_view>()(std::wstring_view(s.wc_str(), s.length()));
        }
    };
    std::unordered_map<wxString, double, TextHash> m_widths;
    bool m_stored = false; // pictures were stored since the last trim
    wxFont m_widthFont;
    std::unique_ptr<wxGraphicsContext> m_measure;
};

// Pixel work behind the worksheet's block pictures: masked copies between images, the stretched
// body of a block, the focus outline, and a cache of finished pictures and measured texts so that
// rebuilding a worksheet (open, undo, redo) does not compose and draw the same picture twice.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "BlockParamItems.h"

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

// The body of a block of width w and height h (picture h + PictureOverhang): the kind picture
// copied whole, the left bar continued downwards, the foot (if any) at footY, and the header
// stretched to the right when w > 160. `body` is the kind picture with its caption; `bare`, when
// given (same size), is the same picture without caption: the shape and the stretch are then taken
// from it and the caption is laid on once at its own place, so that a caption reaching into the
// stretched columns is not repeated along the block. The result has black as transparent (alpha 0).
wxImage ComposeBody(const wxImage& body, const wxImage& bare, const wxImage* foot, int footY, int w,
                    int h);

// The size of the body picture of a block of width w and height h: w x (h + PictureOverhang),
// cut at MaxPictureSide.
wxSize BodySize(int w, int h);

// A body picture falls into three bands of rows: the header band [0, headerEnd) with the whole kind
// picture and the stretched header, the bar band [headerEnd, footStart) holding nothing but the
// left bar's strips in columns 0-7, and the foot band [footStart, height).
struct BodyBands {
    int headerEnd;
    int footStart;
};
BodyBands SplitBody(const wxImage& body, const wxImage* foot, int footY, int w, int h);

// The pixels of `part` (picture coordinates) of what ComposeBody makes: only that part is built,
// so a tall block is drawn band by band and its bar only where it shows.
wxImage ComposeBodyPart(const wxImage& body, const wxImage& bare, const wxImage* foot, int footY,
                        int w, int h, const wxRect& part);

// The focus outline stretched to width w (32 rows); `stretch` repeats its middle part, which is
// done only for a block that has a picture.
wxImage ComposeFocus(const wxImage& outline, int w, bool stretch);

// The part of a drag picture of the given size that can ever show: a drag image is drawn only
// inside `area` (the frame's client area) and follows a pointer that stays on `screens`, holding
// the picture at `hotspot`. All rectangles but the result are in screen coordinates; the result is
// in picture coordinates and may be empty.
wxRect ReachablePart(const wxSize& picture, const wxPoint& hotspot, const wxRect& area,
                     const wxRect& screens);

// Largest picture side the worksheet builds: a damaged file may ask for more, and the graphics
// library refuses surfaces beyond 32767 pixels. Larger blocks are drawn cut at this size.
constexpr int MaxPictureSide = 32000;

} // namespace blockpic

// The parameter items of a block and their width, shared by blocks of one kind and values.
struct ParamLayout {
    std::vector<ParamItem> items;
    int width = 0; // ParamItemsWidth
};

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
    // Forgets the composed pictures (they are made again when painted).
    void DropPictures() { m_pictures.clear(); }
    // Forgets the composed pictures, measured texts and item layouts, as at start-up.
    void DropMeasures()
    {
        m_pictures.clear();
        m_widths.clear();
        m_layouts.clear();
    }
    // Forgets everything (the kinds' pictures changed).
    void Clear();

    size_t PictureCount() const { return m_pictures.size(); }

    // Item layouts by kind and values, so that rebuilding a worksheet (undo, redo) lays out and
    // measures no value twice. A layout stays while blocks use it; Trim drops the others once
    // there are many.
    std::shared_ptr<const ParamLayout> FindLayout(const std::wstring& key) const;
    void StoreLayout(const std::wstring& key, const std::shared_ptr<const ParamLayout>& layout);

private:
    struct Source {
        wxBitmap bitmap; // held so that its data, whose address is the key, stays alive
        wxImage image;
        wxImage bare; // the picture without its caption, when known
    };
    std::unordered_map<const void*, Source> m_sources;
    std::unordered_map<std::wstring, wxBitmap> m_pictures;
    std::unordered_map<std::wstring, std::shared_ptr<const ParamLayout>> m_layouts;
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

// What decides a block picture's pixels, recorded when the picture is sized or its values
// change: the kind picture and foot chosen then, the size, and the parameter items laid out.
struct BlockLook {
    const wxBitmap* body = nullptr; // kind picture with caption
    const wxBitmap* foot = nullptr;
    int footY = 0;
    int w = 0; // block width and height; the picture is BodySize(w, h)
    int h = 0;
    std::shared_ptr<const ParamLayout> items; // painted on the header; null: none
};

// What composing a block picture's pixels draws on: the window's picture cache and the font of the
// value boxes. Both belong to the main window and outlive its pictures.
struct BlockPictureSources {
    BlockPictureCache* cache;
    const wxFont* font;
};

// A block's picture as the worksheet keeps it: its size and its look, no pixels. The pixels are
// composed where the picture is painted (see BXFrameDraw.cpp), part by part and only the parts
// that show; ConvertToImage composes the whole picture for those who ask for it.
class BlockPicture : public wxBitmap
{
public:
    BlockPicture(const BlockPictureSources& from, BlockLook look);

    int GetWidth() const override { return m_size.x; }
    int GetHeight() const override { return m_size.y; }
    bool IsOk() const override { return true; }
    wxImage ConvertToImage() const override;

    const BlockLook& Look() const { return m_look; }

private:
    BlockPictureSources m_from;
    BlockLook m_look;
    wxSize m_size;
};

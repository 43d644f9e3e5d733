#include "BXImages.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

// The XPM files declare file-local arrays; they are kept in a namespace of their own and
// published through the pointers of the header.
namespace xpm
{
#include "appicon32.xpm"
#include "appicon64.xpm"
} // namespace xpm

const char* const* const appicon32_xpm = xpm::appicon32_xpm;
const char* const* const appicon64_xpm = xpm::appicon64_xpm;

wxBitmap* png2bitmap(const unsigned char* bytes, size_t length)
{
    if (!bytes || length == 0)
        return nullptr;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(bytes, length);
    wxImage image;
    {
        // Damaged data is answered by the null result, not by a log window.
        wxLogNull quiet;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk())
            return nullptr;
    }
    auto* bitmap = new wxBitmap(image, wxBITMAP_SCREEN_DEPTH, 1.0);
    if (!bitmap->IsOk()) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

namespace
{

// The icon bitmaps are never freed: they are shared by every window that shows them and must
// outlive them all.
wxBitmap& Decoded(wxBitmap*& slot, const unsigned char* bytes, unsigned int size)
{
    if (!slot) {
        slot = png2bitmap(bytes, size);
        if (!slot)
            slot = new wxBitmap;
    }
    return *slot;
}

} // namespace

wxBitmap& tb_new_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, tb_new_png, tb_new_png_size);
}

wxBitmap& tb_open_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, tb_open_png, tb_open_png_size);
}

wxBitmap& tb_save_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, tb_save_png, tb_save_png_size);
}

wxBitmap& tb_export_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, tb_export_png, tb_export_png_size);
}

wxBitmap& tb_undo_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, tb_undo_png, tb_undo_png_size);
}

wxBitmap& tb_redo_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, tb_redo_png, tb_redo_png_size);
}

wxBitmap& tb_properties_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, tb_properties_png, tb_properties_png_size);
}

wxBitmap& tb_help_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, tb_help_png, tb_help_png_size);
}

wxBitmap& b_ok_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, b_ok_png, b_ok_png_size);
}

wxBitmap& b_cancel_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, b_cancel_png, b_cancel_png_size);
}

wxBitmap& b_arrowup_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, b_arrowup_png, b_arrowup_png_size);
}

wxBitmap& b_arrowdown_png_to_wx_bitmap()
{
    static wxBitmap* bitmap = nullptr;
    return Decoded(bitmap, b_arrowdown_png, b_arrowdown_png_size);
}

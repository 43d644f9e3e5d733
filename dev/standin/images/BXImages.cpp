/*
 * Turns PNG bytes into bitmaps. png2bitmap decodes them into a new bitmap owned by the caller.
 * Each accessor made by BX_STANDIN_ICON decodes its bytes on the first call into its own static
 * slot and returns that same bitmap afterwards. The toolbar accessors all use one image and the
 * button accessors another; the two XPM icons are plain arrays.
 */
#include "BXImages.h"

#include <wx/image.h>
#include <wx/mstream.h>

extern const unsigned char standin_icon_png[];
extern const unsigned int standin_icon_png_size;
extern const unsigned char standin_button_png[];
extern const unsigned int standin_button_png_size;

wxBitmap* png2bitmap(const unsigned char* data, unsigned int length)
{
    wxMemoryInputStream in(data, length);
    wxImage image(in, wxBITMAP_TYPE_PNG);
    // This also fails when no PNG handler is registered with wxImage.
    if (!image.IsOk())
        return nullptr;
    return new wxBitmap(image);
}

namespace
{
wxBitmap& Decoded(wxBitmap*& slot, const unsigned char* data, unsigned int length)
{
    if (!slot) {
        slot = png2bitmap(data, length);
        // A failed decode stores an empty bitmap, so the caller still gets a reference and the
        // decode is not tried again; slots are kept for the whole run.
        if (!slot)
            slot = new wxBitmap;
    }
    return *slot;
}
} // namespace

// Each generated function has its own slot, so names that share bytes still decode and hold
// separate bitmaps.
#define BX_STANDIN_ICON(name, data)                                                                \
    wxBitmap& name()                                                                               \
    {                                                                                              \
        static wxBitmap* slot = nullptr;                                                           \
        return Decoded(slot, data, data##_size);                                                   \
    }

BX_STANDIN_ICON(tb_new_png_to_wx_bitmap, standin_icon_png)
BX_STANDIN_ICON(tb_open_png_to_wx_bitmap, standin_icon_png)
BX_STANDIN_ICON(tb_save_png_to_wx_bitmap, standin_icon_png)
BX_STANDIN_ICON(tb_export_png_to_wx_bitmap, standin_icon_png)
BX_STANDIN_ICON(tb_undo_png_to_wx_bitmap, standin_icon_png)
BX_STANDIN_ICON(tb_redo_png_to_wx_bitmap, standin_icon_png)
BX_STANDIN_ICON(tb_properties_png_to_wx_bitmap, standin_icon_png)
BX_STANDIN_ICON(tb_help_png_to_wx_bitmap, standin_icon_png)
BX_STANDIN_ICON(b_ok_png_to_wx_bitmap, standin_button_png)
BX_STANDIN_ICON(b_cancel_png_to_wx_bitmap, standin_button_png)
BX_STANDIN_ICON(b_arrowup_png_to_wx_bitmap, standin_button_png)
BX_STANDIN_ICON(b_arrowdown_png_to_wx_bitmap, standin_button_png)

const char* const appicon32_xpm[] = {
    "4 4 2 1", ". c #3070A0", "# c #E0E0E0", ".##.", "#..#", "#..#", ".##.",
};
const char* const appicon64_xpm[] = {
    "4 4 2 1", ". c #3070A0", "# c #E0E0E0", ".##.", "#..#", "#..#", ".##.",
};

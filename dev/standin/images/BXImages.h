// Stand-in for the designer's embedded images until the real art lands: plain shapes of the
// right sizes under the names the windows use.
#pragma once

#include <wx/bitmap.h>

#define BX_STANDIN_PNG(name)                                                                       \
    extern const unsigned char name[];                                                             \
    extern const unsigned int name##_size;

BX_STANDIN_PNG(event_png)
BX_STANDIN_PNG(action_png)
BX_STANDIN_PNG(action2_png)
BX_STANDIN_PNG(flow_png)
BX_STANDIN_PNG(flow2_png)
BX_STANDIN_PNG(else_png)
BX_STANDIN_PNG(else2_png)
BX_STANDIN_PNG(store_png)
BX_STANDIN_PNG(store2_png)
BX_STANDIN_PNG(event_s_png)
BX_STANDIN_PNG(action_s_png)
BX_STANDIN_PNG(flow_s_png)
BX_STANDIN_PNG(else_s_png)
BX_STANDIN_PNG(store_s_png)
BX_STANDIN_PNG(event_tail_png)
BX_STANDIN_PNG(flow_tail_png)
BX_STANDIN_PNG(flow2_tail_png)
BX_STANDIN_PNG(event_f_png)
BX_STANDIN_PNG(else_f_png)
BX_STANDIN_PNG(flow_f_png)
BX_STANDIN_PNG(action_f_png)
BX_STANDIN_PNG(insertpoint_png)
BX_STANDIN_PNG(warning_png)

// A new bitmap decoded from PNG bytes, owned by the caller; null when the bytes are no PNG.
wxBitmap* png2bitmap(const unsigned char* data, unsigned int length);

wxBitmap& tb_new_png_to_wx_bitmap();
wxBitmap& tb_open_png_to_wx_bitmap();
wxBitmap& tb_save_png_to_wx_bitmap();
wxBitmap& tb_export_png_to_wx_bitmap();
wxBitmap& tb_undo_png_to_wx_bitmap();
wxBitmap& tb_redo_png_to_wx_bitmap();
wxBitmap& tb_properties_png_to_wx_bitmap();
wxBitmap& tb_help_png_to_wx_bitmap();
wxBitmap& b_ok_png_to_wx_bitmap();
wxBitmap& b_cancel_png_to_wx_bitmap();
wxBitmap& b_arrowup_png_to_wx_bitmap();
wxBitmap& b_arrowdown_png_to_wx_bitmap();

extern const char* const appicon32_xpm[];
extern const char* const appicon64_xpm[];

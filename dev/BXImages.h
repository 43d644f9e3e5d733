// The designer's pictures: PNG data drawn at build time and compiled into the program, the
// program icons, and the decoding of PNG data into bitmaps.
#pragma once

#include <cstddef>

class wxBitmap;

// Kind pictures (160 x 32) and palette pictures ("_s", 160 x 32) of the five image sets.
extern const unsigned char event_png[];
extern const unsigned int event_png_size;
extern const unsigned char event_s_png[];
extern const unsigned int event_s_png_size;
extern const unsigned char action_png[];
extern const unsigned int action_png_size;
extern const unsigned char action2_png[];
extern const unsigned int action2_png_size;
extern const unsigned char action_s_png[];
extern const unsigned int action_s_png_size;
extern const unsigned char flow_png[];
extern const unsigned int flow_png_size;
extern const unsigned char flow2_png[];
extern const unsigned int flow2_png_size;
extern const unsigned char flow_s_png[];
extern const unsigned int flow_s_png_size;
extern const unsigned char else_png[];
extern const unsigned int else_png_size;
extern const unsigned char else2_png[];
extern const unsigned int else2_png_size;
extern const unsigned char else_s_png[];
extern const unsigned int else_s_png_size;
extern const unsigned char store_png[];
extern const unsigned int store_png_size;
extern const unsigned char store2_png[];
extern const unsigned int store2_png_size;
extern const unsigned char store_s_png[];
extern const unsigned int store_s_png_size;

// Feet: flow foot (160 x 18, both shades) and event foot (21 x 6).
extern const unsigned char flow_tail_png[];
extern const unsigned int flow_tail_png_size;
extern const unsigned char flow2_tail_png[];
extern const unsigned int flow2_tail_png_size;
extern const unsigned char event_tail_png[];
extern const unsigned int event_tail_png_size;

// Focus outlines (160 x 32), drop insert mark (160 x 8), warning triangle (25 x 23).
extern const unsigned char event_f_png[];
extern const unsigned int event_f_png_size;
extern const unsigned char else_f_png[];
extern const unsigned int else_f_png_size;
extern const unsigned char flow_f_png[];
extern const unsigned int flow_f_png_size;
extern const unsigned char action_f_png[];
extern const unsigned int action_f_png_size;
extern const unsigned char insertpoint_png[];
extern const unsigned int insertpoint_png_size;
extern const unsigned char warning_png[];
extern const unsigned int warning_png_size;

// Toolbar icons (48 x 48).
extern const unsigned char tb_new_png[];
extern const unsigned int tb_new_png_size;
extern const unsigned char tb_open_png[];
extern const unsigned int tb_open_png_size;
extern const unsigned char tb_save_png[];
extern const unsigned int tb_save_png_size;
extern const unsigned char tb_export_png[];
extern const unsigned int tb_export_png_size;
extern const unsigned char tb_undo_png[];
extern const unsigned int tb_undo_png_size;
extern const unsigned char tb_redo_png[];
extern const unsigned int tb_redo_png_size;
extern const unsigned char tb_properties_png[];
extern const unsigned int tb_properties_png_size;
extern const unsigned char tb_help_png[];
extern const unsigned int tb_help_png_size;

// Editor and dialog buttons: OK and Cancel (20 x 20), up and down arrows (18 x 18).
extern const unsigned char b_ok_png[];
extern const unsigned int b_ok_png_size;
extern const unsigned char b_cancel_png[];
extern const unsigned int b_cancel_png_size;
extern const unsigned char b_arrowup_png[];
extern const unsigned int b_arrowup_png_size;
extern const unsigned char b_arrowdown_png[];
extern const unsigned int b_arrowdown_png_size;

// Program icons (XPM): the main window's icon and the about box's icon.
extern const char* const* const appicon32_xpm;
extern const char* const* const appicon64_xpm;

// Decodes a PNG held in memory into a new bitmap owned by the caller; null when the data is
// not a readable PNG.
wxBitmap* png2bitmap(const unsigned char* bytes, size_t length);

// Icons of the toolbar and the dialogs. Each is decoded on its first call and then lives until
// the program ends; every call returns the same bitmap. The PNG image handler is registered at
// start-up.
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

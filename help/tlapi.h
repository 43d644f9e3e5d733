// The help API: the one help window of a program, opened beside its parent and driven by these
// functions. The window runs by itself once open; closing it is not reported to the program.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;
class wxTomeletFrame;

// Opens the help window on the document (read in place, never copied), or shows the open one
// again unchanged. At the default position the window goes to the parent's corner that the
// program's build chose (tl_OpenCorner); with a given size it is kept within the display.
bool tl_Open(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
             const wxSize& size, long style, const unsigned char* document);
bool tl_Close();
bool tl_IsOpen();
bool tl_SetTopic(unsigned long id); // the low 32 bits count: -1 is the contents topic
int tl_GetTopic();
bool tl_SetContext(int flag);   // 0..31
bool tl_ClearContext(int flag); // 0..31, or -1 for every context
bool tl_SetContextMask(unsigned long mask);

// The corner of the parent at which the help window opens by default. Each program links exactly
// one definition, chosen in its CMake list with tessel_help_corner(<target> TOP_RIGHT|BOTTOM_LEFT).
enum { TL_CORNER_TOPRIGHT = 0, TL_CORNER_BOTTOMLEFT = 1 };
extern const int tl_OpenCorner;

// Where tl_Open puts the window: pos, or the parent's corner when pos is the default (parent
// given), then moved into `display` when size is not the default.
wxPoint tl_Placement(const wxRect* parent, const wxPoint& pos, const wxSize& size,
                     const wxRect& display, int corner);

// Called by the window when it goes, so that the module never keeps a destroyed window.
void tl_forget(wxTomeletFrame* frame);

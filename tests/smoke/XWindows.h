// Top-level windows of other programs on the X display, as a user meets them: found by their
// title, closed through the close request a window manager sends, given the keyboard, and read
// back pixel by pixel. Kept apart from the tests so that the X headers' macros meet no other code.
#pragma once

#include <string>
#include <vector>

namespace xwin
{

struct Window {
    unsigned long id = 0;
    int x = 0, y = 0; // top-left corner on the screen
    int width = 0, height = 0;
};

// Shown top-level windows whose title is exactly `title` and that belong to process `pid`.
std::vector<Window> FindByTitle(const std::string& title, long pid);

// Asks the window to close (WM_DELETE_WINDOW), as the close button of a window manager does.
bool RequestClose(unsigned long id);

// Gives the window the keyboard.
bool Focus(unsigned long id);

// The text of the primary selection (what a program last selected, as a middle click would paste
// it), asked of its owner and awaited up to timeoutMs; empty when nobody owns it or no answer came.
std::string PrimarySelection(int timeoutMs);

// The RGB bytes of a rectangle of the window (relative to its top-left corner); empty when the
// rectangle cannot be read.
std::vector<unsigned char> Grab(unsigned long id, int x, int y, int width, int height);

} // namespace xwin

/*
 * Every function shares one X connection, opened on first use and kept for the whole process, and
 * each returns empty or false when no display can be opened. FindByTitle lists the root's direct
 * children and keeps the viewable ones whose title and _NET_WM_PID match, with their screen corner
 * and size. RequestClose and Focus act on a window id. PrimarySelection has the selection owner
 * write into a property of a private window, then polls for the answer. Grab reads a rectangle
 * back as packed RGB bytes.
 */
#include "XWindows.h"

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xwin
{
namespace
{

Display* TheDisplay()
{
    // Initialised once, so a failed open stays null for every later call and is never retried.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// A property of the window as text (UTF8_STRING or STRING); empty when absent.
std::string TextProperty(Display* d, ::Window w, Atom property, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is counted in 32-bit units, so at most 16384 bytes are read. Text is kept only
    // when the property has the asked type and 8-bit format; anything else yields empty.
    if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data && actual == type && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    // Xlib may return data even when the type did not match, so it is freed whenever present.
    if (data)
        XFree(data);
    return text;
}

long PidOf(Display* d, ::Window w)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Format-32 data comes back as an array of long, hence the unsigned long read. A window
    // without the property keeps -1.
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &actual, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

} // namespace

std::vector<Window> FindByTitle(const std::string& title, long pid)
{
    std::vector<Window> found;
    Display* d = TheDisplay();
    if (!d)
        return found;
    // Waits for the server so that windows this process just mapped are seen.
    XSync(d, False);
    ::Window root = DefaultRootWindow(d), parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count))
        return found;
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        // Unmapped windows and windows whose attributes cannot be read are skipped.
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        std::string name = TextProperty(d, children[i], netName, utf8);
        if (name.empty())
            name = TextProperty(d, children[i], XA_WM_NAME, XA_STRING);
        if (name != title || PidOf(d, children[i]) != pid)
            continue;
        Window w;
        w.id = children[i];
        ::Window child = 0;
        // Translating the window's own origin (0,0) to root coordinates gives its top-left corner
        // on the screen; the child result is unused.
        XTranslateCoordinates(d, children[i], root, 0, 0, &w.x, &w.y, &child);
        w.width = a.width;
        w.height = a.height;
        found.push_back(w);
    }
    if (children)
        XFree(children);
    return found;
}

bool RequestClose(unsigned long id)
{
    Display* d = TheDisplay();
    if (!d)
        return false;
    // Zeroing leaves the unused data slots at 0.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty mask the event goes to the client that created the window. Nonzero means only
    // that it was sent, not that the window closed.
    const bool sent = XSendEvent(d, id, False, NoEventMask, &e) != 0;
    XSync(d, False);
    return sent;
}

bool Focus(unsigned long id)
{
    Display* d = TheDisplay();
    if (!d)
        return false;
    XRaiseWindow(d, id);
    XSetInputFocus(d, id, RevertToParent, CurrentTime);
    XSync(d, False);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // True only if the server reports this window focused right after the sync.
    return focus == id;
}

std::string PrimarySelection(int timeoutMs)
{
    Display* d = TheDisplay();
    if (!d)
        return "";
    // The owner writes the text into a property of a window of ours, which only exists for that.
    static ::Window receiver = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom property = XInternAtom(d, "XWINDOWS_SELECTION", False);
    // Cleared first so that an earlier answer left in the property is never taken for this one.
    XDeleteProperty(d, receiver, property);
    XConvertSelection(d, XA_PRIMARY, utf8, property, receiver, CurrentTime);
    XSync(d, False);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        XEvent got;
        if (XCheckTypedWindowEvent(d, receiver, SelectionNotify, &got)) {
            // The server answers with property None when the primary selection has no owner or the
            // owner refuses the conversion.
            if (got.xselection.property == None)
                return "";
            std::string text = TextProperty(d, receiver, property, utf8);
            XDeleteProperty(d, receiver, property);
            return text;
        }
        // Polling: the pause only spaces the checks.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return "";
}

std::vector<unsigned char> Grab(unsigned long id, int x, int y, int width, int height)
{
    std::vector<unsigned char> rgb;
    Display* d = TheDisplay();
    if (!d || width <= 0 || height <= 0)
        return rgb;
    XSync(d, False);
    XImage* image = XGetImage(d, id, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return rgb;
    // Counts the mask's trailing zero bits; a red mask of 0xFF0000 gives 16.
    auto shift = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    const int rs = shift(image->red_mask), gs = shift(image->green_mask),
              bs = shift(image->blue_mask);
    // Row-major, three bytes per pixel: pixel (col,row) starts at (row*width+col)*3.
    rgb.reserve(size_t(width) * height * 3);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            // Channels are shifted down but not scaled, so with a 0xF800 red mask red ranges
            // 0..31.
            rgb.push_back(static_cast<unsigned char>((p & image->red_mask) >> rs));
            rgb.push_back(static_cast<unsigned char>((p & image->green_mask) >> gs));
            rgb.push_back(static_cast<unsigned char>((p & image->blue_mask) >> bs));
        }
    XDestroyImage(image);
    return rgb;
}

} // namespace xwin

/*
 * Routes keyboard focus, dialog endings and toolkit warnings through GTK and the X display beneath
 * it. GiveFocus asks the window manager announced on the root window to activate a window, or sets
 * the X input focus itself when none runs, then polls with WaitFor until GTK reports the window as
 * focused. Modal wx dialogs end through EndModal and native GTK dialogs through a GTK response,
 * which DialogEnd listens for. ToolkitMessages points the process's error descriptor at an unnamed
 * temporary file while it lives, reads the file back for matching lines, and restores the
 * descriptor and replays the text when it dies.
 */
#include "Focus.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <sstream>

#include <unistd.h>

namespace guitest
{

namespace
{

Display* XDisplayOfToolkit()
{
    GdkDisplay* display = gdk_display_get_default();
    // Under any GDK backend other than X11 there is no Xlib display; every caller then reports
    // failure instead of making X calls.
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    return GDK_DISPLAY_XDISPLAY(display);
}

GdkWindow* GdkWindowOf(wxTopLevelWindow* window)
{
    if (!window || !window->GetHandle())
        return nullptr;
    return gtk_widget_get_window(GTK_WIDGET(window->GetHandle()));
}

} // namespace

bool WindowManagerRuns()
{
    Display* d = XDisplayOfToolkit();
    if (!d)
        return false;
    // A compliant window manager keeps a window of its own named on the root window.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Only a single 32-bit item of type WINDOW counts; any other type, format or count leaves
    // found false.
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        found = *reinterpret_cast<Window*>(data) != None;
    // The property buffer is freed whether or not the checks passed.
    if (data)
        XFree(data);
    return found;
}

wxString ExpectedWindowManager()
{
    wxString name;
    wxGetEnv("TESSEL_WINDOW_MANAGER", &name);
    return name;
}

bool HoldsKeyboard(wxTopLevelWindow* window)
{
    // The native handle of a wx top-level window need not be a GtkWindow, so it is checked before
    // the cast.
    if (!window || !window->GetHandle() || !GTK_IS_WINDOW(window->GetHandle()))
        return false;
    return gtk_window_has_toplevel_focus(GTK_WINDOW(window->GetHandle()));
}

bool OnScreen(wxTopLevelWindow* window)
{
    GtkWidget* widget = window ? GTK_WIDGET(window->GetHandle()) : nullptr;
    GdkWindow* gw = widget ? gtk_widget_get_window(widget) : nullptr;
    // Mapped alone is not enough: a viewable GdkWindow also needs every ancestor mapped.
    return widget && gtk_widget_get_mapped(widget) && gw && gdk_window_is_viewable(gw);
}

wxRect MenuItemOnScreen(const wxMenu* menu, int id)
{
    const wxMenuItem* item = menu ? menu->FindItem(id) : nullptr;
    GtkWidget* widget = item ? item->GetMenuItem() : nullptr;
    GdkWindow* gw =
        widget && gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
    if (!gw || !gdk_window_is_viewable(gw))
        return wxRect();
    int x = 0, y = 0;
    // The allocation is an offset inside that GdkWindow: with origin (100, 200) and allocation (4,
    // 30, 80, 20) the item is at (104, 230), 80 x 20.
    gdk_window_get_origin(gw, &x, &y);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    return wxRect(x + a.x, y + a.y, a.width, a.height);
}

void EndDialog(wxDialog* dialog, int code)
{
    if (!dialog)
        return;
    // A dialog that is neither modal nor a GtkDialog is left running.
    if (dialog->IsModal()) {
        dialog->EndModal(code);
        return;
    }
    // A native dialog runs its own loop until it gets a response.
    GtkWidget* widget = GTK_WIDGET(dialog->GetHandle());
    // Every code other than wxID_OK, wxID_YES included, becomes a cancel response.
    if (widget && GTK_IS_DIALOG(widget))
        gtk_dialog_response(GTK_DIALOG(widget),
                            code == wxID_OK ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
}

namespace
{

void NoteAnswer(GtkDialog*, gint, gpointer answered)
{
    *static_cast<bool*>(answered) = true;
}

} // namespace

// Whether the dialog is native is fixed here, at construction; when no handler gets connected, a
// native dialog's Wait can only time out.
DialogEnd::DialogEnd(wxDialog* dialog) : m_dialog(dialog), m_native(dialog && !dialog->IsModal())
{
    GtkWidget* widget = m_native ? GTK_WIDGET(dialog->GetHandle()) : nullptr;
    if (widget && GTK_IS_DIALOG(widget))
        m_handler = g_signal_connect(widget, "response", G_CALLBACK(NoteAnswer), &m_answered);
}

DialogEnd::~DialogEnd()
{
    // The handler is disconnected through the dialog's handle, so the dialog must still exist when
    // this object ends.
    if (m_handler)
        g_signal_handler_disconnect(m_dialog->GetHandle(), m_handler);
}

bool DialogEnd::Wait(int timeoutMs)
{
    if (!m_dialog)
        return false;
    // A native dialog counts as ended once NoteAnswer has set m_answered; a modal one once it
    // leaves its modal state.
    if (m_native)
        return WaitFor([&] { return m_answered; }, timeoutMs);
    return WaitFor([&] { return !m_dialog->IsModal(); }, timeoutMs);
}

bool GiveFocus(wxTopLevelWindow* window, int timeoutMs)
{
    Display* d = XDisplayOfToolkit();
    GdkWindow* gw = GdkWindowOf(window);
    if (!d || !gw || !GDK_IS_X11_WINDOW(gw)) {
        ADD_FAILURE() << "no X window to give the focus to";
        return false;
    }
    // Only a window on screen can take the focus.
    if (!WaitFor([&] { return gdk_window_is_viewable(gw) != FALSE; }, timeoutMs)) {
        ADD_FAILURE() << "window never became viewable: \"" << window->GetTitle() << "\"";
        return false;
    }
    const Window xid = GDK_WINDOW_XID(gw);
    GdkDisplay* display = gdk_window_get_display(gw);
    // X errors from the requests below, such as a window already gone, are trapped and dropped
    // instead of ending the program.
    gdk_x11_display_error_trap_push(display);
    if (WindowManagerRuns()) {
        // As a pager or task bar asks for it: the window manager decides and sets the focus.
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = xid;
        e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2; // source: a pager
        e.xclient.data.l[1] = CurrentTime;
        e.xclient.data.l[2] = 0;
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        // Without a window manager nobody handles activation requests, so the focus is set on the
        // window directly.
        XSetInputFocus(d, xid, RevertToParent, CurrentTime);
    }
    // The requests must reach the server before the wait begins.
    XFlush(d);
    gdk_x11_display_error_trap_pop_ignored(display);
    // Success is judged by GTK's view of the focus, not by X.
    return WaitFor([&] { return HoldsKeyboard(window); }, timeoutMs);
}

std::string DescribeFocus()
{
    wxWindow* w = wxWindow::FindFocus();
    if (!w)
        return "none";
    std::ostringstream out;
    const wxString kind = w->GetClassInfo() ? w->GetClassInfo()->GetClassName() : L"?";
    out << kind.utf8_str().data() << " '" << w->GetName().utf8_str().data() << "'";
    if (wxWindow* top = wxGetTopLevelParent(w))
        out << " in \"" << top->GetLabel().utf8_str().data() << "\"";
    return out.str();
}

ModalAnswers::Answer ShownForReal(std::function<void(wxDialog*)> script, int timeoutMs)
{
    return [script, timeoutMs](wxDialog* dialog) {
        // Returning wxID_NONE lets the dialog show and run its own loop; the queued call then runs
        // inside that loop.
        dialog->CallAfter([dialog, script, timeoutMs] {
            if (!WaitFor([&] { return OnScreen(dialog); }, timeoutMs)) {
                ADD_FAILURE() << "dialog \"" << dialog->GetTitle() << "\" never came on screen";
                EndDialog(dialog, wxID_CANCEL);
                return;
            }
            script(dialog);
        });
        return (int)wxID_NONE;
    };
}

// ---------------------------------------------------------------------------------------------

ToolkitMessages::ToolkitMessages()
{
    // Output already buffered is flushed first so that it reaches the real error output and not
    // the file.
    std::fflush(stderr);
    FILE* file = std::tmpfile();
    if (!file) {
        ADD_FAILURE() << "no temporary file for the error output";
        return;
    }
    // The duplicate keeps the unnamed temporary file alive after fclose closes the stream.
    m_file = dup(fileno(file));
    std::fclose(file);
    m_saved = dup(STDERR_FILENO);
    // On any failure here the error output may stay where it was, and Written then reads only what
    // did reach the file.
    if (m_file < 0 || m_saved < 0 || dup2(m_file, STDERR_FILENO) < 0)
        ADD_FAILURE() << "the error output cannot be recorded";
}

ToolkitMessages::~ToolkitMessages()
{
    std::fflush(stderr);
    // The text is read before the descriptor is restored, while the file still holds everything.
    const std::string written = Written();
    if (m_saved >= 0) {
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    if (m_file >= 0)
        close(m_file);
    // The recorded text is written again to the restored error output.
    if (!written.empty() && write(STDERR_FILENO, written.data(), written.size()) < 0)
        ADD_FAILURE() << "the recorded error output was lost";
}

std::string ToolkitMessages::Written() const
{
    std::fflush(stderr);
    std::string text;
    if (m_file < 0)
        return text;
    char buf[4096];
    off_t at = 0;
    for (;;) {
        // pread leaves the file position alone: the descriptor shares it with the redirected error
        // output, and a plain read would move where the next message gets written.
        const ssize_t n = pread(m_file, buf, sizeof buf, at);
        if (n <= 0)
            break;
        text.append(buf, (size_t)n);
        at += n;
    }
    return text;
}

std::vector<std::string> ToolkitMessages::Seen() const
{
    // The toolkit libraries' own form: "(program:pid): Domain-CRITICAL **: time: message".
    std::vector<std::string> seen;
    std::istringstream lines(Written());
    std::string line;
    while (std::getline(lines, line))
        if (line.find("-CRITICAL **") != std::string::npos ||
            line.find("-WARNING **") != std::string::npos)
            seen.push_back(line);
    return seen;
}

std::string ToolkitMessages::Text() const
{
    std::string text;
    for (const std::string& m : Seen())
        text += m + "\n";
    return text;
}

} // namespace guitest

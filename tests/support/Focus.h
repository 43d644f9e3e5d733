// The keyboard as a user's desktop hands it out: the X input focus given to a top-level window the
// way a window manager gives it, what the toolkit then sees, dialogs that run for real while a test
// works in them, and the toolkit's own warnings recorded while a test runs.
#pragma once

#include "GuiTest.h"

#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

class wxDialog;
class wxMenu;
class wxTopLevelWindow;
class wxWindow;

namespace guitest
{

// Whether a window manager manages the test's display (it announces itself on the root window).
bool WindowManagerRuns();

// What the test run asks for: the runner names the window manager it started in
// TESSEL_WINDOW_MANAGER; empty when it started none.
wxString ExpectedWindowManager();

// Gives the X input focus to a top-level window as a window manager does: through the window
// manager when one runs (an activation request), else by setting the input focus on the window
// itself. No click, no focus call of the toolkit. Waits until the toolkit sees the window active;
// false when it did not within timeoutMs.
bool GiveFocus(wxTopLevelWindow* window, int timeoutMs = kWaitMs);

// Whether the toolkit sees the window as the one holding the keyboard.
bool HoldsKeyboard(wxTopLevelWindow* window);

// Whether the window is on screen (mapped), also for the toolkit's native dialogs (message boxes,
// file and folder dialogs), which the toolkit does not count as shown.
bool OnScreen(wxTopLevelWindow* window);

// Ends a dialog that a test could not end the user's way, modal or native, with `code`.
void EndDialog(wxDialog* dialog, int code);

// Watches a running dialog for its end, made before the key or click that should end it. A native
// message box runs the toolkit's own loop, which returns only after the test's step: its end is
// the answer it got, not its window going away.
class DialogEnd
{
public:
    explicit DialogEnd(wxDialog* dialog);
    ~DialogEnd();
    DialogEnd(const DialogEnd&) = delete;
    DialogEnd& operator=(const DialogEnd&) = delete;

    // Whether the dialog ended (or got its answer) within timeoutMs.
    bool Wait(int timeoutMs = kWaitMs);

private:
    wxDialog* m_dialog;
    bool m_native;
    bool m_answered = false;
    unsigned long m_handler = 0;
};

// A short description of the toolkit's keyboard focus ("wxPanel 'name'", "none"), for messages.
std::string DescribeFocus();

// An answer for ModalAnswers that lets the dialog run for real: once it is on screen, `script` runs
// inside its modal loop (giving it the focus, typing, pressing keys ...). A dialog that never shows
// on screen fails the test and is ended with wxID_CANCEL. Native dialogs run this way too.
ModalAnswers::Answer ShownForReal(std::function<void(wxDialog*)> script, int timeoutMs = kWaitMs);

// Where a shown popup menu has the item `id`, in screen coordinates; empty while the menu is not
// on screen.
wxRect MenuItemOnScreen(const wxMenu* menu, int id);

// Records the warnings and critical messages that the toolkit libraries write on the error output
// while it lives (they write them there themselves, whichever way they log); when it ends they
// reach the error output as before, so that the test runner sees them too.
class ToolkitMessages
{
public:
    ToolkitMessages();
    ~ToolkitMessages();
    ToolkitMessages(const ToolkitMessages&) = delete;
    ToolkitMessages& operator=(const ToolkitMessages&) = delete;

    // The lines of such messages written so far.
    std::vector<std::string> Seen() const;
    std::string Text() const; // all of them, one to a line

private:
    std::string Written() const;

    int m_saved = -1; // the error output it stands in for
    int m_file = -1;  // where the error output goes meanwhile
};

} // namespace guitest

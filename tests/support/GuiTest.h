// Helpers for tests with real windows under Xvfb.
//
// Nothing here waits for a fixed time: every helper waits for the condition that the next step
// needs (an event delivered, the pointer at its goal, a window shown), bounded by seconds. The
// bound only decides how long a real failure takes to report; when it runs out, the failure says
// what was awaited and what was seen instead.
#pragma once

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class wxWindow;
class wxDialog;

namespace guitest
{

// The bound of every wait unless a test gives its own: generous, so that a machine under full
// load still passes; it only decides how long a real failure takes to report.
constexpr int kWaitMs = 10000;

// Runs pending events, idle handlers and deferred deletions once.
void Pump();

// Pumps events until cond() holds or timeoutMs passes. Returns whether it holds.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = kWaitMs);

// As WaitFor, for use in an assertion: on time-out the result names what was awaited and, when
// `seen` is given, what was seen instead.
//   ASSERT_TRUE(Await("the worksheet wider than 600", [&] { ... }, [&] { return ...; }));
::testing::AssertionResult Await(const std::string& what, const std::function<bool()>& cond,
                                 const std::function<std::string()>& seen = {},
                                 int timeoutMs = kWaitMs);

// Shows a top-level window and waits until it is on screen at its own size.
::testing::AssertionResult ShowAndWait(wxWindow* window);
// Waits until a window has been painted at the place and size that the program has laid it out
// with. The display lays windows out anew before it paints them, so input sent afterwards lands
// where the program expects it (sent before, it may be taken as on the old place). Native
// controls (buttons, text fields) have no paint events of their own: give their parent.
::testing::AssertionResult AwaitPainted(wxWindow* window);
// Waits until a top-level window whose size the program has set has been laid out at that size
// (its sizer fills its client area) and painted so.
::testing::AssertionResult AwaitLayout(wxWindow* topLevel);
// Repaints a window (one the program paints, not a native control) and waits until the paint is
// done and on the screen.
::testing::AssertionResult Repaint(wxWindow* window);
// Gives a top-level window the keyboard focus as a window manager would, and the focus within it
// to `target` when given; waits until the program sees the window active or the target focused.
::testing::AssertionResult FocusAndWait(wxWindow* topLevel, wxWindow* target = nullptr);
// Destroys a window and waits until it is gone from the program's top-level windows.
::testing::AssertionResult DestroyAndWait(wxWindow* window);

// What a modal dialog showed, as the hook saw it.
struct ModalRecord {
    wxString className;
    wxString title;
    wxString message; // for message dialogs
};

// Answers modal dialogs through the toolkit's modal dialog hook. Each expected dialog takes the
// next answer; a dialog with no answer left fails the test and is cancelled. An answer is either
// a fixed return code (wxID_YES, wxID_OK ...) or a function that may fill the dialog and returns
// the code.
class ModalAnswers : public wxModalDialogHook
{
public:
    using Answer = std::function<int(wxDialog*)>;
    ModalAnswers();
    ~ModalAnswers() override;

    ModalAnswers& Then(int code);
    ModalAnswers& Then(Answer answer);

    const std::vector<ModalRecord>& Seen() const { return m_seen; }
    size_t Pending() const { return m_answers.size(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::deque<Answer> m_answers;
    std::vector<ModalRecord> m_seen;
};

// Replaces the designer's file and folder choosers while it lives. Each request takes the next
// answer (a list of paths; empty = cancel); requests are recorded.
class ChooserAnswers
{
public:
    ChooserAnswers();
    ~ChooserAnswers();
    ChooserAnswers& Then(const wxArrayString& paths);
    ChooserAnswers& Then(const wxString& path); // "" = cancel
    int Asked() const { return m_asked; }
    const wxString& LastMessage() const { return m_lastMessage; }

private:
    std::deque<wxArrayString> m_answers;
    int m_asked = 0;
    wxString m_lastMessage;
};

// Simulated input through the toolkit's action simulator (XTest under Xvfb). Positions are in the
// window's client coordinates. Each call returns once the program has received what it sent (the
// button press or release, the key, the pointer motion at its goal); when that does not come in
// time the test fails with what was awaited, and the call returns false.
bool MoveMouse(wxWindow* window, const wxPoint& pos);
bool Click(wxWindow* window, const wxPoint& pos, int button = wxMOUSE_BTN_LEFT);
bool DoubleClick(wxWindow* window, const wxPoint& pos);
// A drag in `steps` small moves, so that every motion handler sees the way.
bool Drag(wxWindow* from, const wxPoint& fromPos, wxWindow* to, const wxPoint& toPos,
          int steps = 10);
// The pointer moved from where it is in `steps` small moves (buttons as they are), each awaited.
bool MoveInSteps(wxWindow* window, const wxPoint& to, int steps = 8);
// A button pressed or released where the pointer is.
bool MouseDown(int button = wxMOUSE_BTN_LEFT);
bool MouseUp(int button = wxMOUSE_BTN_LEFT);
// A key pressed and released, with modifiers held around it.
bool PressKey(int keycode, int modifiers = wxMOD_NONE);
// A key (such as a modifier) pressed and held, or released.
bool KeyDown(int keycode);
bool KeyUp(int keycode);
// Text typed key by key.
bool TypeText(const char* text);

// The pointer for a native window of the toolkit that the program's windows do not hear of (a
// popup menu): moved to a screen position and awaited there, or a button pressed or released where
// it is, once the toolkit has handled what the display sent for it. The caller awaits what the
// step does.
bool MoveNative(const wxPoint& screenPos);
bool ButtonNative(bool down, int button = wxMOUSE_BTN_LEFT);

// Counts of the input events that reached the program (for tests of the helpers themselves).
struct InputCounts {
    long motions = 0;
    long buttonDowns = 0;
    long buttonUps = 0;
    long keyDowns = 0;
    long keyUps = 0;
};
InputCounts SeenInput();
// Paint events that the windows of a top-level window have had since it was made.
long Paints(wxWindow* topLevel);

// Installed by the GUI test program around its tests: the application-wide event filter through
// which the input helpers see what arrives.
void StartWatchingInput();
void StopWatchingInput();

// Painting into a memory bitmap and reading its pixels.
wxBitmap PaintToBitmap(int width, int height, const std::function<void(wxDC&)>& paint,
                       const wxColour& background = *wxWHITE);
wxColour PixelAt(const wxBitmap& bitmap, int x, int y);
// What a window shows on screen right now (grabbed through a client DC).
wxBitmap GrabWindow(wxWindow* window);

} // namespace guitest

// Helpers for tests with real windows under Xvfb.
#pragma once

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <vector>

class wxWindow;
class wxDialog;

namespace guitest
{

// Runs pending events, idle handlers and deferred deletions once.
void Pump();

// Pumps events until cond() holds or timeoutMs passes (checked every few milliseconds).
// Returns whether it holds.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 5000);

// Pumps events for about ms milliseconds (for things that have no observable end, such as a
// window manager-less resize settling).
void PumpFor(int ms);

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

// Simulated input through the toolkit's action simulator (XTest under Xvfb).
// Positions are in the window's client coordinates.
void MoveMouse(wxWindow* window, const wxPoint& pos);
void Click(wxWindow* window, const wxPoint& pos, int button = wxMOUSE_BTN_LEFT);
void DoubleClick(wxWindow* window, const wxPoint& pos);
// A drag in `steps` small moves, so that every motion handler sees the way.
void Drag(wxWindow* from, const wxPoint& fromPos, wxWindow* to, const wxPoint& toPos,
          int steps = 10);
// The pointer moved from where it is in `steps` small moves (buttons as they are), then awaited
// at its goal.
void MoveInSteps(wxWindow* window, const wxPoint& to, int steps = 8);
void PressKey(int keycode, int modifiers = wxMOD_NONE);
void TypeText(const char* text);

// Painting into a memory bitmap and reading its pixels.
wxBitmap PaintToBitmap(int width, int height, const std::function<void(wxDC&)>& paint,
                       const wxColour& background = *wxWHITE);
wxColour PixelAt(const wxBitmap& bitmap, int x, int y);
// What a window shows on screen right now (grabbed through a client DC).
wxBitmap GrabWindow(wxWindow* window);

} // namespace guitest

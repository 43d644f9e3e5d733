#include "GuiTest.h"

#include "ReplaceableChooser.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdlib>
#include <map>

namespace guitest
{

void Pump()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

bool WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
    wxStopWatch watch;
    for (;;) {
        Pump();
        if (cond())
            return true;
        if (watch.Time() > timeoutMs)
            return false;
        // Polling: the sleep only spaces the checks, it decides nothing.
        wxMilliSleep(2);
    }
}

::testing::AssertionResult Await(const std::string& what, const std::function<bool()>& cond,
                                 const std::function<std::string()>& seen, int timeoutMs)
{
    if (WaitFor(cond, timeoutMs))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "waited " << timeoutMs / 1000.0 << " s for " << what;
    if (seen)
        failure << "; saw " << seen();
    return failure;
}

// ---------------------------------------------------------------------------------------------

ModalAnswers::ModalAnswers()
{
    Register();
}
ModalAnswers::~ModalAnswers()
{
    Unregister();
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " expected dialog(s) never came";
}

ModalAnswers& ModalAnswers::Then(int code)
{
    m_answers.push_back([code](wxDialog*) { return code; });
    return *this;
}

ModalAnswers& ModalAnswers::Then(Answer answer)
{
    m_answers.push_back(std::move(answer));
    return *this;
}

int ModalAnswers::Enter(wxDialog* dialog)
{
    ModalRecord rec;
    if (dialog->GetClassInfo())
        rec.className = dialog->GetClassInfo()->GetClassName();
    rec.title = dialog->GetTitle();
    // C++ RTTI: the toolkit's class info of wxMessageDialogBase matches every dialog.
    if (auto* msg = dynamic_cast<wxMessageDialogBase*>(dialog))
        rec.message = msg->GetMessage();
    m_seen.push_back(rec);
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected modal dialog \"" << rec.title << "\": " << rec.message;
        return wxID_CANCEL;
    }
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer(dialog);
}

void ModalAnswers::Exit(wxDialog*) {}

// ---------------------------------------------------------------------------------------------

ChooserAnswers::ChooserAnswers()
{
    SetFileChooser([this](const FileChooserRequest& r) {
        ++m_asked;
        m_lastMessage = r.message;
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected chooser: " << r.message;
            return wxArrayString();
        }
        wxArrayString paths = m_answers.front();
        m_answers.pop_front();
        return paths;
    });
}

ChooserAnswers::~ChooserAnswers()
{
    SetFileChooser(FileChooserFunc());
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " expected chooser(s) never came";
}

ChooserAnswers& ChooserAnswers::Then(const wxArrayString& paths)
{
    m_answers.push_back(paths);
    return *this;
}

ChooserAnswers& ChooserAnswers::Then(const wxString& path)
{
    wxArrayString paths;
    if (!path.empty())
        paths.Add(path);
    return Then(paths);
}

// ---------------------------------------------------------------------------------------------
// What reaches the program, seen by an application-wide event filter.

namespace
{

bool IsModifierKey(int code)
{
    return code == WXK_SHIFT || code == WXK_CONTROL || code == WXK_ALT || code == WXK_RAW_CONTROL ||
           code == WXK_WINDOWS_LEFT || code == WXK_WINDOWS_RIGHT;
}

int ButtonSlot(int button)
{
    switch (button) {
    case wxMOUSE_BTN_LEFT:
        return 0;
    case wxMOUSE_BTN_MIDDLE:
        return 1;
    case wxMOUSE_BTN_RIGHT:
        return 2;
    default:
        return 3;
    }
}

const char* ButtonName(int button)
{
    static const char* const names[] = {"left", "middle", "right", "other"};
    return names[ButtonSlot(button)];
}

std::string ClassOf(const wxObject* object)
{
    if (!object || !object->GetClassInfo())
        return "?";
    return wxString(object->GetClassInfo()->GetClassName()).ToStdString();
}

// A window's place on the screen and its client size, as the program has laid it out.
wxRect PlaceOf(wxWindow* window)
{
    return wxRect(window->GetScreenPosition(), window->GetClientSize());
}

struct Seen {
    InputCounts counts;
    long downs[4] = {};
    long dclicks[4] = {}; // presses that the toolkit paired with the one before
    long ups[4] = {};
    long keyDowns = 0; // of keys other than modifiers
    long keyUps = 0;
    int lastKeyDown = 0;
    int lastKeyUp = 0;
    wxPoint motionAt{-1, -1};         // screen position of the last motion
    std::string motionIn;             // class of the window that got it
    std::map<wxWindow*, long> paints; // paint events per top-level window
    struct Painted {
        long count = 0;
        wxRect at; // where the window was when it was last painted
    };
    std::map<wxWindow*, Painted> painted; // paint events per window
};

Seen g_seen;

class InputWatch : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_PAINT) {
            if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) {
                ++g_seen.paints[wxGetTopLevelParent(window)];
                Seen::Painted& p = g_seen.painted[window];
                ++p.count;
                p.at = PlaceOf(window);
            }
        } else if (type == wxEVT_DESTROY) {
            // A later window may get the same address.
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            g_seen.paints.erase(window);
            g_seen.painted.erase(window);
        } else if (type == wxEVT_MOTION) {
            ++g_seen.counts.motions;
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            if (window) {
                g_seen.motionAt =
                    window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
                g_seen.motionIn = ClassOf(window);
            }
        } else if (event.IsKindOf(wxCLASSINFO(wxMouseEvent))) {
            auto& mouse = static_cast<wxMouseEvent&>(event);
            if (mouse.ButtonDown() || mouse.ButtonDClick()) {
                ++g_seen.counts.buttonDowns;
                ++g_seen.downs[ButtonSlot(mouse.GetButton())];
                if (mouse.ButtonDClick())
                    ++g_seen.dclicks[ButtonSlot(mouse.GetButton())];
            } else if (mouse.ButtonUp()) {
                ++g_seen.counts.buttonUps;
                ++g_seen.ups[ButtonSlot(mouse.GetButton())];
            }
        } else if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR_HOOK) {
            // A press comes as the top-level window's char hook first; when that handles it, no
            // key-down follows.
            const int code = static_cast<wxKeyEvent&>(event).GetKeyCode();
            const bool down = type != wxEVT_KEY_UP;
            ++(down ? g_seen.counts.keyDowns : g_seen.counts.keyUps);
            if (!IsModifierKey(code))
                ++(down ? g_seen.keyDowns : g_seen.keyUps);
            (down ? g_seen.lastKeyDown : g_seen.lastKeyUp) = code;
        }
        return Event_Skip;
    }
};

InputWatch* g_watch = nullptr;
wxUIActionSimulator* g_sim = nullptr;

// One simulator for the whole run: each opens its own display connection.
wxUIActionSimulator& Sim()
{
    if (!g_sim)
        g_sim = new wxUIActionSimulator;
    return *g_sim;
}

std::string Point(const wxPoint& p)
{
    return wxString::Format("(%d, %d)", p.x, p.y).ToStdString();
}

std::string Size(const wxSize& s)
{
    return wxString::Format("%d x %d", s.x, s.y).ToStdString();
}

std::string Rect(const wxRect& r)
{
    return wxString::Format("(%d, %d) %d x %d", r.x, r.y, r.width, r.height).ToStdString();
}

// The state of the pointer and of what has arrived, for failure messages.
std::string InputReport()
{
    const wxPoint at = wxGetMousePosition();
    wxWindow* under = wxFindWindowAtPoint(at);
    wxWindow* focus = wxWindow::FindFocus();
    std::string report = "pointer at " + Point(at) + " over " +
                         (under ? ClassOf(under) : std::string("no window of the program"));
    report += "; last motion seen at " + Point(g_seen.motionAt) + " in " + g_seen.motionIn;
    report +=
        wxString::Format("; %ld presses, %ld releases, %ld key presses (last %d), %ld key "
                         "releases (last %d)",
                         g_seen.counts.buttonDowns, g_seen.counts.buttonUps, g_seen.counts.keyDowns,
                         g_seen.lastKeyDown, g_seen.counts.keyUps, g_seen.lastKeyUp)
            .ToStdString();
    report += "; keyboard focus on " + (focus ? ClassOf(focus) : std::string("no window"));
    return report;
}

bool Check(const ::testing::AssertionResult& result)
{
    if (!result)
        ADD_FAILURE() << result.message();
    return result;
}

bool AnyButtonDown()
{
    const wxMouseState state = wxGetMouseState();
    return state.LeftIsDown() || state.MiddleIsDown() || state.RightIsDown();
}

// The simulator waits until the display server has handled what it sent. A pointer query is a
// round trip on the program's own display connection: every event that the server sent the
// program before answering is then queued, and the next pump dispatches it.
void FetchSentInput()
{
    wxGetMouseState();
}

// The pointer moved to a screen position, and the motion delivered to the window below it (or to
// the window that holds the pointer) when there is one.
bool MoveTo(const wxPoint& goal)
{
    const wxPoint from = wxGetMousePosition();
    if (from == goal)
        return true;
    long before = g_seen.counts.motions;
    Sim().MouseMove(goal);
    // The program sees the motion in the windows that it draws itself (they have a client area
    // of their own) and in whatever holds the pointer; a native control handles the pointer
    // inside the toolkit, which may hand on only a hint of it.
    const wxWindow* under = wxFindWindowAtPoint(goal);
    const bool delivered =
        (under && under->m_wxwindow) || wxWindow::GetCapture() || AnyButtonDown();
    // Now and then the display hands the program a copy of an earlier motion in place of the
    // last one: motions waiting in the queue are merged, and a copy made for a window crossing
    // can win. A hand would move on; so the pointer moves one pixel back along its way and
    // forth again, which never takes it beyond where it was going.
    const wxPoint back(goal.x + (from.x > goal.x) - (from.x < goal.x),
                       goal.y + (from.y > goal.y) - (from.y < goal.y));
    int nudges = 0;
    return Check(Await(
        "the pointer at " + Point(goal) + (delivered ? " and its motion delivered" : ""),
        [&] {
            if (wxGetMousePosition() != goal)
                return false;
            if (!delivered)
                return true;
            if (g_seen.counts.motions == before)
                return false;
            if (g_seen.motionAt == goal)
                return true;
            if (nudges < 3) {
                ++nudges;
                before = g_seen.counts.motions;
                Sim().MouseMove(back);
                Sim().MouseMove(goal);
            }
            return false;
        },
        InputReport));
}

// The last press sent: when, where and with which button.
struct Press {
    wxLongLong time = 0;
    wxPoint at{-100, -100};
    int button = -1;
};
Press g_lastPress;

// `at`: where the pointer was pressed; while the program handles a press (a menu that it opens,
// say), the pointer may be moved elsewhere.
void NotePress(int button, const wxPoint& at)
{
    g_lastPress.time = wxGetLocalTimeMillis();
    g_lastPress.at = at;
    g_lastPress.button = button;
}

// A press soon after another one at nearly the same place is the second click of a double click
// (the toolkit's rule of time and distance). A press that is meant to stand alone waits until
// the last one is too long ago to pair with it. The toolkit compares the times the display server
// gave the presses, and a busy server can stamp a press well after the test sent it; the last
// press is therefore timed from when the program had it, which is never before its stamp.
void AwaitSeparatePress(int button)
{
    const wxPoint at = wxGetMousePosition();
    const int dx = wxMax(wxSystemSettings::GetMetric(wxSYS_DCLICK_X), 1);
    const int dy = wxMax(wxSystemSettings::GetMetric(wxSYS_DCLICK_Y), 1);
    if (button != g_lastPress.button || std::abs(at.x - g_lastPress.at.x) > dx ||
        std::abs(at.y - g_lastPress.at.y) > dy)
        return;
    int interval = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    if (interval <= 0)
        interval = 500;
    WaitFor([&] { return wxGetLocalTimeMillis() - g_lastPress.time > interval; }, interval + 100);
}

bool AwaitButton(int button, bool down, long before)
{
    FetchSentInput();
    const int slot = ButtonSlot(button);
    return Check(Await(
        std::string("the ") + (down ? "press" : "release") + " of the " + ButtonName(button) +
            " button delivered",
        [&] { return (down ? g_seen.downs : g_seen.ups)[slot] > before; }, InputReport));
}

// Whether a key release can still reach the program: not when the press has closed the window
// that had the keyboard focus (a key that ends a dialog), for then the release goes nowhere.
bool KeyboardFocusOnScreen()
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus && focus->IsShownOnScreen();
}

// A key press delivered, and its release too where it can arrive. A key can also go where the
// program's windows cannot see it: its release to a window that the press disabled (a command
// that runs a program or a dialog), the whole key to a native dialog of the toolkit. Once
// everything that the display sent before a further round trip has been dispatched, such a key
// has been handled wherever it went; the test then awaits what it should have done.
bool AwaitKey(const std::string& what, long downsBefore, long upsBefore)
{
    FetchSentInput();
    bool fetched = false;
    return Check(Await(
        what + " delivered",
        [&] {
            const bool pressed = g_seen.keyDowns > downsBefore;
            if (pressed && (g_seen.keyUps > upsBefore || !KeyboardFocusOnScreen()))
                return true;
            if (pressed || !wxWindow::FindFocus()) {
                if (fetched)
                    return true;
                FetchSentInput();
                fetched = true;
            }
            return false;
        },
        InputReport));
}

std::string KeyName(int keycode)
{
    if (keycode > 32 && keycode < 127)
        return std::string("key '") + (char)keycode + "'";
    return wxString::Format("key %d", keycode).ToStdString();
}

} // namespace

void StartWatchingInput()
{
    if (g_watch)
        return;
    g_watch = new InputWatch;
    wxEvtHandler::AddFilter(g_watch);
}

void StopWatchingInput()
{
    if (!g_watch)
        return;
    wxEvtHandler::RemoveFilter(g_watch);
    delete g_watch;
    g_watch = nullptr;
    delete g_sim;
    g_sim = nullptr;
}

InputCounts SeenInput()
{
    return g_seen.counts;
}

long Paints(wxWindow* topLevel)
{
    const auto at = g_seen.paints.find(topLevel);
    return at == g_seen.paints.end() ? 0 : at->second;
}

bool MoveMouse(wxWindow* window, const wxPoint& pos)
{
    return MoveTo(window->ClientToScreen(pos));
}

bool MouseDown(int button)
{
    AwaitSeparatePress(button);
    const long before = g_seen.downs[ButtonSlot(button)];
    const long pairedBefore = g_seen.dclicks[ButtonSlot(button)];
    const wxPoint at = wxGetMousePosition();
    Sim().MouseDown(button);
    const bool delivered = AwaitButton(button, true, before);
    NotePress(button, at);
    return delivered && Check(g_seen.dclicks[ButtonSlot(button)] == pairedBefore
                                  ? ::testing::AssertionSuccess()
                                  : ::testing::AssertionFailure()
                                        << "a single press arrived as the second click of a "
                                           "double click");
}

bool MouseUp(int button)
{
    const long before = g_seen.ups[ButtonSlot(button)];
    Sim().MouseUp(button);
    return AwaitButton(button, false, before);
}

bool MoveNative(const wxPoint& screenPos)
{
    Sim().MouseMove(screenPos);
    return Check(Await(
        "the pointer at " + Point(screenPos), [&] { return wxGetMousePosition() == screenPos; },
        InputReport));
}

bool ButtonNative(bool down, int button)
{
    // The toolkit pairs presses into double clicks only within one window, never the program's
    // windows with its own native ones: the program's last press stays the one to keep apart from.
    if (down)
        Sim().MouseDown(button);
    else
        Sim().MouseUp(button);
    // Everything the display sent before the round trip is queued then, and dispatched here.
    FetchSentInput();
    Pump();
    return true;
}

bool Click(wxWindow* window, const wxPoint& pos, int button)
{
    return MoveMouse(window, pos) && MouseDown(button) && MouseUp(button);
}

bool DoubleClick(wxWindow* window, const wxPoint& pos)
{
    if (!MoveMouse(window, pos))
        return false;
    AwaitSeparatePress(wxMOUSE_BTN_LEFT);
    const long before = g_seen.ups[ButtonSlot(wxMOUSE_BTN_LEFT)];
    const wxPoint at = wxGetMousePosition();
    Sim().MouseDblClick();
    FetchSentInput();
    const bool delivered = Check(Await(
        "both releases of a double click delivered",
        [&] { return g_seen.ups[ButtonSlot(wxMOUSE_BTN_LEFT)] >= before + 2; }, InputReport));
    NotePress(wxMOUSE_BTN_LEFT, at);
    return delivered;
}

bool MoveInSteps(wxWindow* window, const wxPoint& to, int steps)
{
    const wxPoint b = window->ClientToScreen(to);
    const wxPoint a = wxGetMousePosition();
    if (steps < 1)
        steps = 1;
    for (int i = 1; i <= steps; ++i)
        if (!MoveTo(a + (b - a) * i / steps))
            return false;
    return true;
}

bool Drag(wxWindow* from, const wxPoint& fromPos, wxWindow* to, const wxPoint& toPos, int steps)
{
    return MoveMouse(from, fromPos) && MouseDown() && MoveInSteps(to, toPos, steps) && MouseUp();
}

bool PressKey(int keycode, int modifiers)
{
    const long downs = g_seen.keyDowns, ups = g_seen.keyUps;
    Sim().Char(keycode, modifiers);
    return AwaitKey("the " + KeyName(keycode), downs, ups);
}

bool KeyDown(int keycode)
{
    const long before = g_seen.counts.keyDowns;
    Sim().KeyDown(keycode);
    FetchSentInput();
    return Check(Await(
        "the press of " + KeyName(keycode) + " delivered",
        [&] { return g_seen.counts.keyDowns > before && g_seen.lastKeyDown == keycode; },
        InputReport));
}

bool KeyUp(int keycode)
{
    const long before = g_seen.counts.keyUps;
    Sim().KeyUp(keycode);
    FetchSentInput();
    return Check(Await(
        "the release of " + KeyName(keycode) + " delivered",
        [&] {
            return (g_seen.counts.keyUps > before && g_seen.lastKeyUp == keycode) ||
                   !KeyboardFocusOnScreen();
        },
        InputReport));
}

bool TypeText(const char* text)
{
    for (const char* c = text; *c; ++c) {
        const long downs = g_seen.keyDowns, ups = g_seen.keyUps;
        Sim().Text(std::string(1, *c).c_str());
        if (!AwaitKey("the typed " + KeyName((unsigned char)*c), downs, ups))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

::testing::AssertionResult ShowAndWait(wxWindow* window)
{
    const long paints = g_seen.paints[window];
    const bool showing = window->Show();
    const wxString title = window->GetLabel();
    return Await(
        "the window \"" + title.ToStdString() + "\" shown" + (showing ? " and painted" : ""),
        [&] { return window->IsShownOnScreen() && (!showing || g_seen.paints[window] > paints); },
        [&] {
            return wxString::Format("shown %d, %ld paints", window->IsShownOnScreen(),
                                    g_seen.paints[window] - paints)
                .ToStdString();
        });
}

::testing::AssertionResult AwaitPainted(wxWindow* window)
{
    const auto painted = [window] {
        const auto at = g_seen.painted.find(window);
        return at == g_seen.painted.end() ? wxRect(-1, -1, -1, -1) : at->second.at;
    };
    return Await(
        ClassOf(window) + " painted at its place " + Rect(PlaceOf(window)),
        [&] { return window->IsShownOnScreen() && painted() == PlaceOf(window); },
        [&] {
            return "the last paint at " + Rect(painted()) + ", now at " + Rect(PlaceOf(window));
        });
}

::testing::AssertionResult AwaitLayout(wxWindow* topLevel)
{
    // A new size reaches the window when the display confirms it; the window then lays its
    // children out for it.
    wxSizer* sizer = topLevel->GetSizer();
    const ::testing::AssertionResult laidOut = Await(
        "the window laid out at its client size " + Size(topLevel->GetClientSize()),
        [&] { return !sizer || sizer->GetSize() == topLevel->GetClientSize(); },
        [&] { return "its children laid out for " + Size(sizer->GetSize()); });
    if (!laidOut)
        return laidOut;
    return AwaitPainted(topLevel);
}

::testing::AssertionResult Repaint(wxWindow* window)
{
    const long before = g_seen.painted[window].count;
    window->Refresh();
    return Await(ClassOf(window) + " repainted",
                 [&] { return g_seen.painted[window].count > before; });
}

::testing::AssertionResult FocusAndWait(wxWindow* topLevel, wxWindow* target)
{
    topLevel->Raise();
    auto* top = dynamic_cast<wxTopLevelWindow*>(topLevel);
    if (!target)
        return Await("the window \"" + topLevel->GetLabel().ToStdString() + "\" active",
                     [&] { return top && top->IsActive(); });
    target->SetFocus();
    return Await(
        "the keyboard focus on " + ClassOf(target) + " \"" + target->GetLabel().ToStdString() +
            "\"",
        [&] { return wxWindow::FindFocus() == target; },
        [] {
            wxWindow* focus = wxWindow::FindFocus();
            return "the focus on " + (focus ? ClassOf(focus) : std::string("no window"));
        });
}

::testing::AssertionResult DestroyAndWait(wxWindow* window)
{
    window->Destroy();
    return Await("the window destroyed", [&] { return wxTopLevelWindows.Find(window) == nullptr; });
}

// ---------------------------------------------------------------------------------------------

wxBitmap PaintToBitmap(int width, int height, const std::function<void(wxDC&)>& paint,
                       const wxColour& background)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    paint(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return wxNullColour;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                    image.HasAlpha() ? image.GetAlpha(x, y) : 255);
}

wxBitmap GrabWindow(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    wxClientDC src(window);
    wxMemoryDC dst(bitmap);
    dst.Blit(0, 0, size.x, size.y, &src, 0, 0);
    dst.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace guitest

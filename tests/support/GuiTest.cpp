#include "GuiTest.h"

#include "FileChooser.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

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
        wxMilliSleep(5);
    }
}

void PumpFor(int ms)
{
    wxStopWatch watch;
    while (watch.Time() < ms) {
        Pump();
        wxMilliSleep(5);
    }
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

namespace
{

void MoveTo(wxUIActionSimulator& sim, wxWindow* window, const wxPoint& pos)
{
    sim.MouseMove(window->ClientToScreen(pos));
    Pump();
}

} // namespace

void MoveMouse(wxWindow* window, const wxPoint& pos)
{
    wxUIActionSimulator sim;
    MoveTo(sim, window, pos);
    PumpFor(20);
}

void Click(wxWindow* window, const wxPoint& pos, int button)
{
    wxUIActionSimulator sim;
    MoveTo(sim, window, pos);
    PumpFor(20);
    sim.MouseClick(button);
    PumpFor(30);
}

void DoubleClick(wxWindow* window, const wxPoint& pos)
{
    wxUIActionSimulator sim;
    MoveTo(sim, window, pos);
    PumpFor(20);
    sim.MouseDblClick();
    PumpFor(30);
}

void Drag(wxWindow* from, const wxPoint& fromPos, wxWindow* to, const wxPoint& toPos, int steps)
{
    wxUIActionSimulator sim;
    const wxPoint a = from->ClientToScreen(fromPos);
    const wxPoint b = to->ClientToScreen(toPos);
    sim.MouseMove(a);
    PumpFor(20);
    sim.MouseDown();
    PumpFor(20);
    if (steps < 1)
        steps = 1;
    for (int i = 1; i <= steps; ++i) {
        sim.MouseMove(a + (b - a) * i / steps);
        PumpFor(15);
    }
    sim.MouseUp();
    PumpFor(30);
}

void MoveInSteps(wxWindow* window, const wxPoint& to, int steps)
{
    wxUIActionSimulator sim;
    const wxPoint b = window->ClientToScreen(to);
    const wxPoint a = wxGetMousePosition();
    if (steps < 1)
        steps = 1;
    for (int i = 1; i <= steps; ++i) {
        sim.MouseMove(a + (b - a) * i / steps);
        PumpFor(15);
    }
    WaitFor([&] { return wxGetMousePosition() == b; }, 1000);
    PumpFor(20);
}

void PressKey(int keycode, int modifiers)
{
    wxUIActionSimulator sim;
    sim.Char(keycode, modifiers);
    PumpFor(30);
}

void TypeText(const char* text)
{
    wxUIActionSimulator sim;
    sim.Text(text);
    PumpFor(30);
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

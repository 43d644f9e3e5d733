// Main window shell: construction, settings file, title, toolbar state, menus, About, closing.
#include "BXFrame.h"

#include "BXApp.h"
#include "BXImages.h"
#include "NumberText.h"
#include "ScriptFile.h"
#include "cfgKit.h"

#include <wx/aboutdlg.h>
#include <wx/accel.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <climits>

namespace
{

const char* const kDefaultNotes = "Created with Tessel Designer [7116M]";

// The leading number of a setting (ReadWholeNumber); numbers beyond the int range are held to it.
int LeadingNumber(const wxString& text)
{
    return (int)std::clamp<long long>(ReadWholeNumber(text, 0, NumberOverflow::Clamp), INT_MIN,
                                      INT_MAX);
}

// The toolbar's look, with one change: the arrow of a disabled tool is drawn as a live one. The
// Save tool is disabled while there is nothing to save, and its arrow still opens the Save menu,
// whose "Save as..." is always possible.
class ToolbarArt : public wxAuiDefaultToolBarArt
{
public:
    ToolbarArt() { LiveArrows(); }
    wxAuiToolBarArt* Clone() override { return new ToolbarArt; }
    void UpdateColoursFromSystem() override
    {
        wxAuiDefaultToolBarArt::UpdateColoursFromSystem();
        LiveArrows();
    }

private:
    void LiveArrows() { m_disabledButtonDropDownBmp = m_buttonDropDownBmp; }
};

// The numbers of a setting such as "x y width height", split at blanks; missing ones are 0.
void ReadNumbers(const wxString& text, int* values, int count)
{
    wxStringTokenizer tokens(text, " ");
    for (int i = 0; i < count; i++)
        values[i] = tokens.HasMoreTokens() ? LeadingNumber(tokens.GetNextToken()) : 0;
}

} // namespace

BXFrame::BXFrame(wxWindow* parent)
    : AppFrame(parent, wxID_ANY, "Tessel", wxDefaultPosition, wxSize(700, 500),
               wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      Drag(*this)
{
    SetIcon(wxIcon(appicon32_xpm));

    SaveMenu = new wxMenu;
    SaveMenu->Append(wxID_SAVE, "Save\tCtrl+S", "Save the current script.");
    SaveMenu->Append(wxID_SAVEAS, "Save as...", "Save the current script under a new name.");
    HelpMenu = new wxMenu;
    HelpMenu->Append(wxID_HELP, "Help\tF1", "Open help.");
    HelpMenu->Append(wxID_ABOUT, "About...", "Show copyright information.");
    Bind(wxEVT_MENU, &BXFrame::OnSaveAs, this, wxID_SAVEAS);
    Bind(wxEVT_MENU, &BXFrame::OnAbout, this, wxID_ABOUT);
    m_toolBar->SetArtProvider(new ToolbarArt);
    m_toolBar->Bind(wxEVT_LEFT_DOWN, &BXFrame::OnToolbarLeftDown, this);

    wxAcceleratorEntry keys[] = {
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F1, wxID_HELP),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F7, ID_EXPORT),
        wxAcceleratorEntry(wxACCEL_CTRL, 'O', wxID_OPEN),
        wxAcceleratorEntry(wxACCEL_CTRL, 'S', wxID_SAVE),
    };
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
    // Not accelerators: those would take the keys from a text field before it sees them.
    Bind(wxEVT_CHAR_HOOK, &BXFrame::OnUndoRedoKey, this);

    m_notebook->SetArtProvider(new wxAuiSimpleTabArt);

    Timer.SetOwner(this, ID_EXPORT);
    Bind(wxEVT_TIMER, &BXFrame::OnTimer, this, ID_EXPORT);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &BXFrame::OnDragCaptureLost, this);

    cfgKit settings(theApp ? theApp->SettingsFile : wxString());
    SettleTarget(settings);
    ReadTargetFile();

    const wxString programFolder = theApp ? theApp->ProgramFolder : wxString();
    MediaPath = settings.gets("Recent", "media-path", "");
    if (MediaPath.empty())
        MediaPath = programFolder + "/" + "media";
    SavePath = settings.gets("Recent", "save-path", "");
    if (SavePath.empty())
        SavePath = programFolder + "/" + "examples";
    ExportPath = settings.gets("Recent", "export-path", "");

    RestoreGeometry(settings);
    StartupTicks = 2;
    Timer.Start(100);

    if (theApp)
        theApp->ClearHelpContext();

    wxString text;
    OpenRememberedScript(settings, &text);
    AdjustTitle();

    // Setting the notes above raised their change event; the script starts unchanged. The history
    // starts with the worksheet as read, so that the first snapshot of an unchanged worksheet
    // equals it.
    History.Start(WorksheetSnapshot());
}

BXFrame::~BXFrame()
{
    Timer.Stop();
    // Closing has freed these already; a window destroyed without closing must not leak them.
    BlockRoot.DeleteTree();
    SharedParams.DeleteList();
    ToolDeleteAll();
    delete SaveMenu;
    delete HelpMenu;
    delete BlockFocusMark;
}

void BXFrame::OnTimer(wxTimerEvent& WXUNUSED(event))
{
    if (StartupTicks < 1)
        return;
    StartupTicks--;
    if (StartupTicks > 0)
        return;
    Timer.Stop();
    // Usually the first idle time has centred the sashes by now; on a busy machine it may come
    // later, and must not undo the remembered positions then.
    if (SashFrame > 50)
        PlaceSash(m_splitterFrame, (int)SashFrame);
    if (SashPanel > 50)
        PlaceSash(m_splitterPanel, (int)SashPanel);
}

void BXFrame::RestoreGeometry(cfgKit& settings)
{
    int frame[4];
    ReadNumbers(settings.gets("Settings", "frame", ""), frame, 4);
    const int screenW = wxSystemSettings::GetMetric(wxSYS_SCREEN_X, this);
    const int screenH = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y, this);
    if (frame[0] > 0 && frame[1] > 0 && frame[0] < screenW - 50 && frame[1] < screenH - 50)
        Move(frame[0], frame[1]);
    // The window never grows beyond the screen: a damaged setting could otherwise ask the
    // display for a window of gigabytes.
    if (frame[2] > 300 && frame[3] > 150)
        SetSize(wxSize(wxMin(frame[2], wxMax(screenW, 301)), wxMin(frame[3], wxMax(screenH, 151))));

    int sash[2];
    ReadNumbers(settings.gets("Settings", "splitter", ""), sash, 2);
    SashFrame = sash[0] != 0 ? sash[0] : GetSize().GetWidth() / 2;
    SashPanel = sash[1] != 0 ? sash[1] : GetSize().GetHeight() / 2;
}

void BXFrame::OpenRememberedScript(cfgKit& settings, wxString* text)
{
    ActiveScript = settings.gets("Recent", "active", "");
    if (ActiveScript.empty() || !wxFileExists(ActiveScript))
        return;
    wxString notes;
    *text = LoadScript(ActiveScript, &notes);
    if (text->empty() && wxFileName::GetSize(ActiveScript) != 0) {
        // Not a designer script: keep its file out of reach of the next save.
        ActiveScript.clear();
        return;
    }
    UnSerializeAll(*text, true);
    m_txtNotes->SetValue(notes.empty() ? wxString(kDefaultNotes) : notes);
}

void BXFrame::AdjustTitle()
{
    wxString title = wxString::Format("Tessel [%s] - ", TargetName);
    if (!ActiveScript.empty())
        title += ActiveScript.AfterLast('/').BeforeLast('.');
    else
        title += "(new script)";
    SetTitle(title);
}

void BXFrame::SetStatus(const wxString& text)
{
    if (m_statusBar)
        m_statusBar->SetStatusText(text, 0);
}

void BXFrame::OnToolbarUI(wxUpdateUIEvent& WXUNUSED(event))
{
    int state = 0;
    if (History.IsChanged())
        state |= 1;
    if (History.CanUndo())
        state |= 2;
    if (History.CanRedo())
        state |= 4;
    if (state == ToolbarState)
        return;
    if (m_toolBar) {
        m_toolBar->EnableTool(wxID_SAVE, (state & 1) != 0);
        m_toolBar->EnableTool(wxID_UNDO, (state & 2) != 0);
        m_toolBar->EnableTool(wxID_REDO, (state & 4) != 0);
        m_toolBar->Refresh();
    }
    ToolbarState = state;
}

void BXFrame::OnSaveMenu(wxAuiToolBarEvent& event)
{
    // The toolbar reports a press on the tool's icon as well; that one is the command.
    if (!event.IsDropDownClicked()) {
        event.Skip();
        return;
    }
    PopupSaveMenu();
}

void BXFrame::PopupSaveMenu()
{
    // Save as is always possible; Save only when the Save tool is.
    SaveMenu->Enable(wxID_SAVE, m_toolBar->GetToolEnabled(wxID_SAVE));
    const wxRect r = m_toolBar->GetToolRect(wxID_SAVE);
    PopupMenu(SaveMenu, r.GetLeft(), r.GetTop() + r.GetHeight() - 1);
}

void BXFrame::OnToolbarLeftDown(wxMouseEvent& event)
{
    // The toolbar ignores every press on a disabled tool, the arrow of the Save tool included; the
    // Save menu opens from that arrow all the same.
    wxAuiToolBarArt* art = m_toolBar->GetArtProvider();
    const int arrow = art ? art->GetElementSize(wxAUI_TBART_DROPDOWN_SIZE) : 0;
    const wxRect tool = m_toolBar->GetToolRect(wxID_SAVE);
    const wxRect arrowPart(tool.GetRight() + 1 - arrow, tool.y, arrow, tool.height);
    if (arrow > 0 && !m_toolBar->GetToolEnabled(wxID_SAVE) &&
        arrowPart.Contains(event.GetPosition())) {
        PopupSaveMenu();
        return;
    }
    event.Skip();
}

void BXFrame::OnHelpMenu(wxAuiToolBarEvent& event)
{
    // The toolbar reports a press on the tool's icon as well; that one is the command.
    if (!event.IsDropDownClicked()) {
        event.Skip();
        return;
    }
    const wxRect r = m_toolBar->GetToolRect(wxID_HELP);
    PopupMenu(HelpMenu, r.GetLeft(), r.GetTop() + r.GetHeight() - 1);
}

void BXFrame::OnHelp(wxCommandEvent& WXUNUSED(event))
{
    SetStatusText(wxEmptyString);
    theApp->ShowHelp(this, 0);
}

void BXFrame::RestoreKeyboard(wxWindow* had)
{
    if (!IsEnabled())
        return;
    wxWindow* target = m_panelWorksheet;
    if (had && had != this && wxGetTopLevelParent(had) == this && had->IsShownOnScreen() &&
        had->IsEnabled())
        target = had;
    if (target)
        target->SetFocus();
}

namespace
{

// Whether the keyboard is in a field that takes typed text: the notes, the editor of a grid row
// (its text, or the text part of its combo box).
bool TakesTypedText(wxWindow* focus)
{
    auto* text = wxDynamicCast(focus, wxTextCtrl);
    return text && text->IsEditable();
}

} // namespace

void BXFrame::OnUndoRedoKey(wxKeyEvent& event)
{
    int command = wxID_NONE;
    if (event.GetModifiers() == wxMOD_CONTROL) {
        if (event.GetKeyCode() == 'Z')
            command = wxID_UNDO;
        else if (event.GetKeyCode() == 'Y')
            command = wxID_REDO;
    }
    // A field keeps its keys: what was typed there is its own to take back (or nothing is), and
    // no step of the worksheet is undone, redone or dropped behind it. Keys of the windows this
    // one owns (the help window) come here too and are none of the worksheet's either.
    auto* from = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (command == wxID_NONE || !from || wxGetTopLevelParent(from) != this ||
        TakesTypedText(wxWindow::FindFocus())) {
        event.Skip();
        return;
    }
    // As the tools send it, so that a drag under way holds it back (TryBefore).
    wxCommandEvent menu(wxEVT_MENU, command);
    menu.SetEventObject(this);
    ProcessWindowEvent(menu);
}

KeyboardKeeper::KeyboardKeeper(BXFrame* frame) : m_frame(frame)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (frame && focus && wxGetTopLevelParent(focus) == frame)
        m_had = focus;
}

KeyboardKeeper::~KeyboardKeeper()
{
    if (m_frame)
        m_frame->RestoreKeyboard(m_had);
}

void BXFrame::OnAbout(wxCommandEvent& WXUNUSED(event))
{
    SetStatusText(wxEmptyString);
    wxAboutDialogInfo info;
    info.SetName("Tessel Designer");
    info.SetVersion("7116M");
    info.SetDescription("Visual Programming Editor for Zelk.");
    info.SetIcon(wxIcon(appicon64_xpm));
    wxAboutBox(info);
}

void BXFrame::OnInfoText(wxCommandEvent& WXUNUSED(event))
{
    History.MarkModified();
}

void BXFrame::OnSize(wxSizeEvent& event)
{
    event.Skip();
}

void BXFrame::OnExit(wxCommandEvent& WXUNUSED(event))
{
    Close(true);
}

void BXFrame::OnCloseApp(wxCloseEvent& event)
{
    const int answer = CheckSave(false);
    if (answer == wxCANCEL && event.CanVeto()) {
        event.Veto();
        return;
    }
    // A script that could not be saved would be lost with the window: the window stays open.
    if (answer == wxYES && !WriteScript() && event.CanVeto()) {
        event.Veto();
        return;
    }

    ResetDragDrop();
    ClearWorksheet();
    SharedParams.DeleteList();
    ToolDeleteAll();

    cfgKit settings(theApp ? theApp->SettingsFile : wxString());
    const wxPoint pos = GetPosition();
    const wxSize size = GetSize();
    settings.put("Settings", "frame",
                 wxString::Format("%d %d %d %d", pos.x, pos.y, size.GetWidth(), size.GetHeight()));
    settings.put("Settings", "splitter",
                 wxString::Format("%d %d", PutSashPosition(m_splitterFrame),
                                  PutSashPosition(m_splitterPanel)));
    settings.put("Recent", "active", ActiveScript);
    settings.put("Recent", "media-path", MediaPath);
    settings.put("Recent", "save-path", SavePath);
    settings.put("Recent", "export-path", ExportPath);

    event.Skip();
}

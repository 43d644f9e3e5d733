/*
 * Builds the designer's main window and its small editing dialogs in code. AppFrame puts a toolbar
 * above a vertical splitter: on its left, a horizontal splitter holds the palette notebook above
 * the property grid, and on its right is the scrolled worksheet. KeepPanesDrawable sets least
 * sizes, and Layout uses the two KeptSash records to keep each sash where it was last put while a
 * too-small window moves it for a time. PEditLayout gives each single-value editor one control
 * followed by OK and Cancel, widened to fit text. Frame and dialogs bind and unbind their handlers
 * from one list.
 */
#include "bx_gui.h"

#include "BXImages.h"

#include <wx/display.h>
#include <wx/pickerbase.h>
#include <wx/sizer.h>
#include <wx/valtext.h>

#include <algorithm>

namespace
{

// The smallest pane of the main window: the toolkit cannot draw a scrolled window's scroll bars
// in less (and complains on the terminal when a window gives them less).
constexpr int kSmallestPane = 80;

} // namespace

AppFrame::AppFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);

    m_toolBar =
        new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_HORZ_LAYOUT);
    m_toolNew = m_toolBar->AddTool(wxID_NEW, "New script", tb_new_png_to_wx_bitmap(), wxNullBitmap,
                                   wxITEM_NORMAL, "Create a new script.", wxEmptyString, nullptr);
    m_toolOpen =
        m_toolBar->AddTool(wxID_OPEN, "Open", tb_open_png_to_wx_bitmap(), wxNullBitmap,
                           wxITEM_NORMAL, "Open a script file (Ctrl+O).", wxEmptyString, nullptr);
    m_toolSave = m_toolBar->AddTool(wxID_SAVE, "Save", tb_save_png_to_wx_bitmap(), wxNullBitmap,
                                    wxITEM_NORMAL, "Save the current script (Ctrl+S).",
                                    wxEmptyString, nullptr);
    // The drop-down arrow's click comes as its own event, which is bound separately from the
    // button's click in BindHandlers.
    m_toolSave->SetHasDropDown(true);
    m_toolExport = m_toolBar->AddTool(
        ID_EXPORT, "Export", tb_export_png_to_wx_bitmap(), wxNullBitmap, wxITEM_NORMAL,
        "Build & Export the script to the device (F7).", wxEmptyString, nullptr);
    m_toolBar->AddSeparator();
    m_toolUndo =
        m_toolBar->AddTool(wxID_UNDO, "Undo", tb_undo_png_to_wx_bitmap(), wxNullBitmap,
                           wxITEM_NORMAL, "Undo recent action (Ctrl+Z).", wxEmptyString, nullptr);
    m_toolRedo = m_toolBar->AddTool(wxID_REDO, "Redo", tb_redo_png_to_wx_bitmap(), wxNullBitmap,
                                    wxITEM_NORMAL, "Redo an action that was undone (Ctrl+Y).",
                                    wxEmptyString, nullptr);
    m_toolBar->AddSeparator();
    m_toolProperties = m_toolBar->AddTool(
        wxID_PROPERTIES, "Properties", tb_properties_png_to_wx_bitmap(), wxNullBitmap,
        wxITEM_NORMAL, "View and set device-specific properies and options.", wxEmptyString,
        nullptr);
    m_toolBar->AddSeparator();
    m_toolHelp = m_toolBar->AddTool(wxID_HELP, "Help", tb_help_png_to_wx_bitmap(), wxNullBitmap,
                                    wxITEM_NORMAL, "Show help (F1).", wxEmptyString, nullptr);
    m_toolHelp->SetHasDropDown(true);
    m_toolBar->Realize();
    frameSizer->Add(m_toolBar, 0, wxEXPAND, 5);

    m_splitterFrame = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxSP_3DSASH | wxSP_3DBORDER, "splitter");
    // At idle times this centres the sash once the splitter has real room, then unbinds itself;
    // PlaceSash unbinds it earlier when the program places the sash first.
    m_splitterFrame->Bind(wxEVT_IDLE, &AppFrame::m_splitterFrameOnIdle, this);

    m_panelTools =
        new wxPanel(m_splitterFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_panelTools->Hide();
    auto* toolsSizer = new wxBoxSizer(wxVERTICAL);
    m_splitterPanel = new wxSplitterWindow(m_panelTools, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxSP_3DSASH | wxSP_3DBORDER, "splitter");
    m_splitterPanel->Bind(wxEVT_IDLE, &AppFrame::m_splitterPanelOnIdle, this);

    m_panelPalette =
        new wxPanel(m_splitterPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_panelPalette->Hide();
    auto* paletteSizer = new wxBoxSizer(wxVERTICAL);
    m_notebook = new wxAuiNotebook(m_panelPalette, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                       wxAUI_NB_WINDOWLIST_BUTTON);

    // Every palette page is built the same way; member points at the AppFrame field that receives
    // the page, so the loop both creates and stores each one.
    struct PageDef {
        wxScrolledWindow** member;
        const char* text;
        const char* tip;
    };
    const PageDef pages[] = {
        {&m_panelEvents, "Events", "Catch and respond to signals from the device."},
        {&m_panelActions, "Actions", "Start or stop activity, toggle I/O pins or relays, ..."},
        {&m_panelFlow, "Flow", "Program flow, conditional execution, loops."},
        {&m_panelStore, "Store", "Variables and querying device information."},
    };
    for (const PageDef& p : pages) {
        auto* page = new wxScrolledWindow(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxHSCROLL | wxVSCROLL);
        // Scrolls in steps of 5 pixels both ways; the page's sizer decides how much there is to
        // scroll.
        page->SetScrollRate(5, 5);
        page->SetSizer(new wxBoxSizer(wxVERTICAL));
        page->Layout();
        *p.member = page;
        // Only the Events page is selected as it is added.
        m_notebook->AddPage(page, p.text, p.member == &m_panelEvents);
        m_notebook->SetPageToolTip(m_notebook->GetPageIndex(page), p.tip);
    }

    // The same tip is used for the text field and for its tab.
    const wxString notesTip = "A general purpose description, or other notes about the script.";
    m_panelNotes =
        new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* notesSizer = new wxBoxSizer(wxVERTICAL);
    m_txtNotes = new wxTextCtrl(m_panelNotes, wxID_ANY, "Created with Tessel Designer.",
                                wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    m_txtNotes->SetToolTip(notesTip);
    notesSizer->Add(m_txtNotes, 1, wxEXPAND, 5);
    m_panelNotes->SetSizer(notesSizer);
    m_panelNotes->Layout();
    notesSizer->Fit(m_panelNotes);
    m_notebook->AddPage(m_panelNotes, "Notes", false);
    m_notebook->SetPageToolTip(m_notebook->GetPageIndex(m_panelNotes), notesTip);

    paletteSizer->Add(m_notebook, 1, wxEXPAND, 5);
    m_panelPalette->SetSizer(paletteSizer);
    m_panelPalette->Layout();
    paletteSizer->Fit(m_panelPalette);

    m_panelProperties =
        new wxPanel(m_splitterPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_panelProperties->Hide();
    auto* propertiesSizer = new wxBoxSizer(wxVERTICAL);
    m_propertyGrid = new wxPropertyGrid(m_panelProperties, wxID_ANY, wxDefaultPosition,
                                        wxDefaultSize, wxPG_BOLD_MODIFIED);
    propertiesSizer->Add(m_propertyGrid, 1, wxEXPAND, 5);
    m_panelProperties->SetSizer(propertiesSizer);
    m_panelProperties->Layout();
    propertiesSizer->Fit(m_panelProperties);

    // A sash position of 0 asks the splitter for the middle.
    m_splitterPanel->SplitHorizontally(m_panelPalette, m_panelProperties, 0);
    toolsSizer->Add(m_splitterPanel, 1, wxEXPAND, 5);
    m_panelTools->SetSizer(toolsSizer);
    m_panelTools->Layout();
    toolsSizer->Fit(m_panelTools);

    m_panelWorksheet = new wxScrolledWindow(m_splitterFrame, wxID_ANY, wxDefaultPosition,
                                            wxDefaultSize, wxHSCROLL | wxVSCROLL);
    m_panelWorksheet->SetScrollRate(5, 5);
    m_panelWorksheet->SetBackgroundColour(wxColour(255, 255, 255));
    m_splitterFrame->SplitVertically(m_panelTools, m_panelWorksheet, 0);
    frameSizer->Add(m_splitterFrame, 1, wxEXPAND, 5);

    // Called before the frame's first Layout, which reads the least width set here for the outer
    // splitter.
    KeepPanesDrawable();
    SetSizer(frameSizer);
    Layout();
    m_statusBar = CreateStatusBar(1, wxSTB_SIZEGRIP, wxID_ANY);
    // The splitters were split before they had a size, which left the left column and the
    // property grid a few pixels wide; the toolkit complains about scroll bars squeezed that
    // far at the first show. Position 0 is the middle of the size they have now, as the first
    // idle time sets it again.
    m_splitterFrame->SetSashPosition(0);
    m_splitterPanel->SetSashPosition(0);
    Centre(wxBOTH);

    // Handlers are bound last, after every control named in BindHandlers exists.
    BindHandlers(true);
}

AppFrame::~AppFrame()
{
    // Unbinding walks the same list, so each binding made in the constructor is removed.
    BindHandlers(false);
}

void AppFrame::BindHandlers(bool bind)
{
    // Bind and Unbind share one list, so that the destructor removes exactly what was made.
    auto on = [bind](wxEvtHandler* h, const auto& type, auto method, AppFrame* self,
                     int id = wxID_ANY) {
        // The id defaults to wxID_ANY, so a binding given no id answers that event type from any
        // source.
        if (bind)
            h->Bind(type, method, self, id);
        else
            h->Unbind(type, method, self, id);
    };

    on(this, wxEVT_CLOSE_WINDOW, &AppFrame::OnCloseApp, this);
    // Mouse events do not travel up to parent windows, so these reach OnFrameMouseEvent only over
    // the frame's own area; the worksheet's mouse events are bound on it below.
    for (const auto* type :
         {&wxEVT_LEFT_DOWN, &wxEVT_LEFT_UP, &wxEVT_MIDDLE_DOWN, &wxEVT_MIDDLE_UP, &wxEVT_RIGHT_DOWN,
          &wxEVT_RIGHT_UP, &wxEVT_AUX1_DOWN, &wxEVT_AUX1_UP, &wxEVT_AUX2_DOWN, &wxEVT_AUX2_UP,
          &wxEVT_MOTION, &wxEVT_LEFT_DCLICK, &wxEVT_MIDDLE_DCLICK, &wxEVT_RIGHT_DCLICK,
          &wxEVT_AUX1_DCLICK, &wxEVT_AUX2_DCLICK, &wxEVT_LEAVE_WINDOW, &wxEVT_ENTER_WINDOW,
          &wxEVT_MOUSEWHEEL})
        on(this, *type, &AppFrame::OnFrameMouseEvent, this);

    on(this, wxEVT_TOOL, &AppFrame::OnNew, this, wxID_NEW);
    on(this, wxEVT_TOOL, &AppFrame::OnOpen, this, wxID_OPEN);
    // For the Save tool a click on the arrow comes as the drop-down event and a click on the
    // button as wxEVT_TOOL; both are bound by the tool's id.
    on(this, wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &AppFrame::OnSaveMenu, this, wxID_SAVE);
    on(this, wxEVT_TOOL, &AppFrame::OnSave, this, wxID_SAVE);
    // One update handler serves Save, Undo and Redo, each bound with its tool's id.
    on(this, wxEVT_UPDATE_UI, &AppFrame::OnToolbarUI, this, wxID_SAVE);
    on(this, wxEVT_TOOL, &AppFrame::OnExport, this, ID_EXPORT);
    on(this, wxEVT_TOOL, &AppFrame::OnUndo, this, wxID_UNDO);
    on(this, wxEVT_UPDATE_UI, &AppFrame::OnToolbarUI, this, wxID_UNDO);
    on(this, wxEVT_TOOL, &AppFrame::OnRedo, this, wxID_REDO);
    on(this, wxEVT_UPDATE_UI, &AppFrame::OnToolbarUI, this, wxID_REDO);
    on(this, wxEVT_TOOL, &AppFrame::OnProperties, this, wxID_PROPERTIES);
    on(this, wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &AppFrame::OnHelpMenu, this, wxID_HELP);
    on(this, wxEVT_TOOL, &AppFrame::OnHelp, this, wxID_HELP);

    on(m_txtNotes, wxEVT_TEXT, &AppFrame::OnInfoText, this);
    on(m_propertyGrid, wxEVT_PG_CHANGED, &AppFrame::OnPropertyChanged, this);

    on(m_panelWorksheet, wxEVT_LEFT_DOWN, &AppFrame::OnPanelMouseEvent, this);
    on(m_panelWorksheet, wxEVT_LEFT_UP, &AppFrame::OnPanelMouseEvent, this);
    on(m_panelWorksheet, wxEVT_MOTION, &AppFrame::OnPanelMouseEvent, this);
    // The middle button pressed and released on the worksheet starts and ends a scroll drag.
    on(m_panelWorksheet, wxEVT_MIDDLE_DOWN, &AppFrame::OnPanelScrollDragStart, this);
    on(m_panelWorksheet, wxEVT_MIDDLE_UP, &AppFrame::OnPanelScrollDragEnd, this);
    on(m_panelWorksheet, wxEVT_PAINT, &AppFrame::OnPaint, this);
    on(m_panelWorksheet, wxEVT_SIZE, &AppFrame::OnSize, this);
}

namespace
{

// Whether a splitter has been given its size: under a window manager the first idle time can come
// while the window still has no room, and the middle of nothing would leave a pane a pixel wide
// once the room comes (the toolkit then complains about the scroll bars squeezed into it).
bool HasItsSize(const wxSplitterWindow* splitter)
{
    // Room for two panes with scroll bars that the toolkit can draw.
    constexpr int smallest = 2 * 80;
    // For a vertical split the panes lie side by side, so the width counts; for a horizontal
    // split, the height. A horizontal splitter 400 wide and 120 high fails (120 < 160), and its
    // idle handler keeps waiting.
    const wxSize size = splitter->GetSize();
    return (splitter->GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y) >= smallest;
}

} // namespace

// Sets only least sizes from kSmallestPane and the borders the splitters have at the time of the
// call; no sash is moved here.
void AppFrame::KeepPanesDrawable()
{
    // Neither splitter lets a pane become smaller, nor lets a pane be dragged away.
    m_splitterFrame->SetMinimumPaneSize(kSmallestPane);
    m_splitterPanel->SetMinimumPaneSize(kSmallestPane);
    // The palette's pages lie below its row of tabs.
    m_panelPalette->SetMinSize(wxSize(-1, m_notebook->GetTabCtrlHeight() + kSmallestPane));

    // Nor does the window give the splitters less room than the smallest panes need with the
    // sashes between them: a window made smaller cuts them off instead of squeezing them. (The
    // window itself has no smallest size.)
    const wxSize frameBorders = m_splitterFrame->GetSize() - m_splitterFrame->GetClientSize();
    const wxSize panelBorders = m_splitterPanel->GetSize() - m_splitterPanel->GetClientSize();
    // The left column's least height: the palette (tab row plus one pane), the inner sash, the
    // property grid's pane and the inner splitter's borders. With a 25-pixel tab row, a 5-pixel
    // sash and 2 pixels of border: 105 + 5 + 80 + 2 = 192.
    const int tools = m_panelPalette->GetMinSize().y + m_splitterPanel->GetSashSize() +
                      kSmallestPane + panelBorders.y;
    // The width holds two panes and the sash between them, for example 80 + 5 + 80 + 2 = 167; the
    // height is at least one pane.
    m_splitterFrame->SetMinSize(
        wxSize(kSmallestPane + m_splitterFrame->GetSashSize() + kSmallestPane + frameBorders.x,
               std::max(tools, kSmallestPane) + frameBorders.y));
}

bool AppFrame::Layout()
{
    wxSizer* sizer = GetSizer();
    // Until the sizer and both splitters exist, and while the frame is being deleted, the plain
    // sizer layout is used.
    if (IsBeingDeleted() || !sizer || !m_splitterFrame || !m_splitterPanel)
        return wxFrame::Layout();
    // A sash moved since the last layout was moved by the user or the program: that is where it
    // was put. A window too small for that place moves the sash only while the room lacks.
    m_keptFrame.put = PutSashPosition(m_splitterFrame);
    m_keptPanel.put = PutSashPosition(m_splitterPanel);

    // The sizer would squeeze the splitters below their smallest size in a small window.
    const wxSize client = GetClientSize();
    // The width comes from the least size KeepPanesDrawable gave the outer splitter; the height
    // comes from the sizer's least size, which adds the toolbar to the splitter's least height.
    const wxSize least(m_splitterFrame->GetMinSize().x, sizer->GetMinSize().y);
    // Laying out at the larger of the client size and the least size makes a small window cut off
    // the right or bottom part instead of shrinking the splitters. A client area 120 by 300 with a
    // least width of 167 is laid out 167 wide.
    sizer->SetDimension(wxPoint(0, 0),
                        wxSize(std::max(client.x, least.x), std::max(client.y, least.y)));

    // Each sash goes back to where it was put once the room allows; shown records where it ended
    // up, so that the next Layout can tell a move by the user or the program (the position differs
    // from shown) from a squeeze.
    for (wxSplitterWindow* splitter : {m_splitterFrame, m_splitterPanel}) {
        KeptSash* kept = Kept(splitter);
        // (0 would ask for the middle.)
        if (kept->put > 0 && splitter->IsSplit() && splitter->GetSashPosition() != kept->put)
            splitter->SetSashPosition(kept->put, true);
        kept->shown = splitter->GetSashPosition();
    }
    return true;
}

const AppFrame::KeptSash* AppFrame::Kept(const wxSplitterWindow* splitter) const
{
    // Any splitter other than the palette splitter maps to the outer splitter's record.
    return splitter == m_splitterPanel ? &m_keptPanel : &m_keptFrame;
}

AppFrame::KeptSash* AppFrame::Kept(const wxSplitterWindow* splitter)
{
    // Reuses the const lookup, so both overloads share one mapping.
    return const_cast<KeptSash*>(static_cast<const AppFrame*>(this)->Kept(splitter));
}

int AppFrame::PutSashPosition(const wxSplitterWindow* splitter) const
{
    // 0 is what Layout reads as "nothing put".
    if (!splitter)
        return 0;
    const KeptSash* kept = Kept(splitter);
    const int now = splitter->GetSashPosition();
    // Put 300, squeezed to a shown 250, still at 250: the put position 300 is kept. If the user
    // drags the sash to 200, then 200 differs from 250 and becomes the put position.
    return now != kept->shown ? now : kept->put;
}

void AppFrame::PlaceSash(wxSplitterWindow* splitter, int position)
{
    // Unbinding the idle handler first keeps the first idle time from centring the sash over the
    // position placed here.
    if (splitter == m_splitterFrame)
        m_splitterFrame->Unbind(wxEVT_IDLE, &AppFrame::m_splitterFrameOnIdle, this);
    else if (splitter == m_splitterPanel)
        m_splitterPanel->Unbind(wxEVT_IDLE, &AppFrame::m_splitterPanelOnIdle, this);
    splitter->SetSashPosition(position, true);
    // Where the room allowed; the window puts it at `position` once it has the room.
    KeptSash* kept = Kept(splitter);
    kept->put = position;
    // Recording what is shown keeps the next Layout from taking this placement for a move by the
    // user.
    kept->shown = splitter->GetSashPosition();
}

void AppFrame::m_splitterFrameOnIdle(wxIdleEvent&)
{
    if (!HasItsSize(m_splitterFrame))
        return;
    // 0 asks for the middle of the size the splitter now has.
    m_splitterFrame->SetSashPosition(0, true);
    m_splitterFrame->Unbind(wxEVT_IDLE, &AppFrame::m_splitterFrameOnIdle, this);
}

void AppFrame::m_splitterPanelOnIdle(wxIdleEvent&)
{
    if (!HasItsSize(m_splitterPanel))
        return;
    m_splitterPanel->SetSashPosition(0, true);
    m_splitterPanel->Unbind(wxEVT_IDLE, &AppFrame::m_splitterPanelOnIdle, this);
}

PEditLayout::PEditLayout(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
}

// Every editor shows about this many characters of its value without scrolling.
constexpr int kShownCharacters = 20;

// The control must be added first, because EditingControl and TextPart find it as the sizer's
// first item. Only the control stretches (proportion 1); the two bitmap buttons keep their size.
void PEditLayout::ArrangeWithButtons(wxWindow* control, int border)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(control, 1, wxALL, border);
    m_btnOK = new wxBitmapButton(this, wxID_OK, b_ok_png_to_wx_bitmap(), wxDefaultPosition,
                                 wxDefaultSize, wxBU_AUTODRAW);
    m_btnOK->SetDefault();
    sizer->Add(m_btnOK, 0, 0, 5);
    m_btnCancel = new wxBitmapButton(this, wxID_CANCEL, b_cancel_png_to_wx_bitmap(),
                                     wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    sizer->Add(m_btnCancel, 0, wxRIGHT, 5);

    SetSizer(sizer);
    // A control that follows the width of its content would show an empty value one character
    // wide.
    FitTextWidth(wxString('n', kShownCharacters));
    // Layout and then Fit size the dialog around the widened control.
    Layout();
    sizer->Fit(this);
    Centre(wxBOTH);

    // The destructor unbinds these two handlers.
    m_btnOK->Bind(wxEVT_BUTTON, &PEditLayout::OnOK, this);
    m_btnCancel->Bind(wxEVT_BUTTON, &PEditLayout::OnCancel, this);
}

// The text field inside a picker is what shows the value, so that field is what gets widened. A
// picker without a text field, or any other control, is returned as itself, and null when it is no
// wxControl.
wxControl* PEditLayout::TextPart() const
{
    wxWindow* control = EditingControl();
    if (auto* picker = dynamic_cast<wxPickerBase*>(control))
        if (wxTextCtrl* text = picker->GetTextCtrl())
            return text;
    return dynamic_cast<wxControl*>(control);
}

void PEditLayout::GrowTextPart(int width)
{
    wxControl* part = TextPart();
    wxSizer* sizer = GetSizer();
    if (!part || !sizer)
        return;
    // Never below what the control asks for: the toolkit cannot draw it smaller.
    width = std::max(width, part->GetBestSize().x);
    // Only ever grows: a width not above the current least width leaves everything as it is.
    if (width <= part->GetMinSize().x)
        return;
    part->SetMinSize(wxSize(width, -1));
    if (part != EditingControl()) {
        // A picker's size follows its text field.
        EditingControl()->InvalidateBestSize();
        // Clearing the picker's cached best size and its least size lets it be measured again from
        // its widened text field.
        EditingControl()->SetMinSize(wxDefaultSize);
    }
    Layout();
    // Fit resizes the dialog to the new least sizes.
    sizer->Fit(this);
}

void PEditLayout::FitTextWidth(const wxString& text)
{
    wxControl* part = TextPart();
    if (!part)
        return;
    // Labels come from target files and may be of any length. The caret after the last
    // character takes room too.
    const int most = wxDisplay(this).GetClientArea().width / 2;
    const int textWidth =
        std::min(part->GetTextExtent(text).x + part->GetCharWidth(), std::max(most, 1));
    // GetSizeFromTextSize adds the control's own borders and margins to the text width.
    GrowTextPart(part->GetSizeFromTextSize(textWidth).x);
}

void PEditLayout::WidenTo(int width)
{
    wxControl* part = TextPart();
    // How much the whole dialog falls short of the asked width; the text part takes all of it. A
    // dialog 300 wide asked for 420 grows its text part by 120.
    const int missing = width - GetSize().x;
    if (!part || missing <= 0)
        return;
    GrowTextPart(part->GetSize().x + missing);
}

wxWindow* PEditLayout::EditingControl() const
{
    wxSizer* sizer = GetSizer();
    // Null before the sizer exists or when it has no items.
    return sizer && sizer->GetItemCount() > 0 ? sizer->GetItem((size_t)0)->GetWindow() : nullptr;
}

PEditLayout::~PEditLayout()
{
    // Only ArrangeWithButtons creates and binds the buttons, so each is unbound only when it is
    // present.
    if (m_btnOK)
        m_btnOK->Unbind(wxEVT_BUTTON, &PEditLayout::OnOK, this);
    if (m_btnCancel)
        m_btnCancel->Unbind(wxEVT_BUTTON, &PEditLayout::OnCancel, this);
}

PEditString::PEditString(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : PEditLayout(parent, id, title, pos, size, style)
{
    m_textCtrl = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    ArrangeWithButtons(m_textCtrl, 5);
}

PEditValue::PEditValue(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : PEditLayout(parent, id, title, pos, size, style)
{
    // The validator lets only numeric characters in and moves the text to and from
    // m_validatorValue when the dialog's data is transferred.
    m_textCtrl = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxTextValidator(wxFILTER_NUMERIC, &m_validatorValue));
    ArrangeWithButtons(m_textCtrl, 5);
}

PEditPath::PEditPath(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : PEditLayout(parent, id, title, pos, size, style)
{
    // A text field shows the path next to a small browse button, offering only mp3, ogg and wav
    // files.
    m_pathPicker = new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, "Select a file",
                                        "Audio tracks (*.mp3;*.ogg;*.wav)|*.mp3;*.ogg;*.wav",
                                        wxDefaultPosition, wxDefaultSize,
                                        wxFLP_OPEN | wxFLP_USE_TEXTCTRL | wxFLP_SMALL);
    ArrangeWithButtons(m_pathPicker, 3);
}

PEditChoice::PEditChoice(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : PEditLayout(parent, id, title, pos, size, style)
{
    m_choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
    ArrangeWithButtons(m_choice, 1);
}

PEditCombo::PEditCombo(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : PEditLayout(parent, id, title, pos, size, style)
{
    m_combo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             nullptr, 0);
    ArrangeWithButtons(m_combo, 1);
}

PropertiesAudio::PropertiesAudio(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);

    m_staticText = new wxStaticText(this, wxID_ANY, "Additional audio files");
    m_staticText->Wrap(-1);
    dialogSizer->Add(m_staticText, 0, wxALL, 5);

    m_listFiles = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxLC_REPORT | wxLC_NO_HEADER | wxLC_NO_SORT_HEADER);
    // Proportion 0: the list keeps its own height, while the row of buttons below takes any spare
    // height.
    dialogSizer->Add(m_listFiles, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* buttonsSizer = new wxBoxSizer(wxHORIZONTAL);
    // The picker only accepts a file that exists; choosing one raises the changed event, which
    // adds it to the list.
    m_filePicker =
        new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, "Select a file",
                             "Audio tracks (*.mp3;*.ogg;*.wav)|*.mp3;*.ogg;*.wav",
                             wxDefaultPosition, wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
    m_filePicker->SetToolTip("Add a track to the list");
    buttonsSizer->Add(m_filePicker, 1, wxLEFT | wxRIGHT | wxBOTTOM, 5);

    m_btnMoveUp = new wxBitmapButton(this, wxID_ANY, b_arrowup_png_to_wx_bitmap(),
                                     wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    m_btnMoveUp->SetBitmapPosition(wxLEFT);
    m_btnMoveUp->SetToolTip("Move selected file(s) up.");
    buttonsSizer->Add(m_btnMoveUp, 0, wxLEFT | wxBOTTOM, 5);

    m_btnMoveDown = new wxBitmapButton(this, wxID_ANY, b_arrowdown_png_to_wx_bitmap(),
                                       wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    m_btnMoveDown->SetBitmapPosition(wxLEFT);
    m_btnMoveDown->SetToolTip("Move selected file(s) down.");
    buttonsSizer->Add(m_btnMoveDown, 0, wxRIGHT | wxBOTTOM, 5);

    m_btnRemove = new wxButton(this, wxID_ANY, "Remove files");
    m_btnRemove->SetToolTip("Remove selected files.");
    buttonsSizer->Add(m_btnRemove, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    dialogSizer->Add(buttonsSizer, 1, wxEXPAND | wxALL, 5);

    m_chkPlaylist = new wxCheckBox(this, wxID_ANY, "Create playlist");
    m_chkPlaylist->SetToolTip("Writes a playlist for the tracks.");
    dialogSizer->Add(m_chkPlaylist, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    // The standard button sizer places OK and Cancel in the platform's order.
    m_sdbSizer = new wxStdDialogButtonSizer();
    m_sdbSizerOK = new wxButton(this, wxID_OK);
    m_sdbSizer->AddButton(m_sdbSizerOK);
    m_sdbSizerCancel = new wxButton(this, wxID_CANCEL);
    m_sdbSizer->AddButton(m_sdbSizerCancel);
    m_sdbSizer->Realize();
    dialogSizer->Add(m_sdbSizer, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    SetSizer(dialogSizer);
    Layout();
    dialogSizer->Fit(this);
    Centre(wxBOTH);

    BindHandlers(true);
}

PropertiesAudio::~PropertiesAudio()
{
    BindHandlers(false);
}

void PropertiesAudio::BindHandlers(bool bind)
{
    auto on = [bind](wxEvtHandler* h, const auto& type, auto method, PropertiesAudio* self) {
        if (bind)
            h->Bind(type, method, self);
        else
            h->Unbind(type, method, self);
    };
    // Selecting and deselecting both go to OnFileSelect.
    on(m_listFiles, wxEVT_LIST_ITEM_DESELECTED, &PropertiesAudio::OnFileSelect, this);
    on(m_listFiles, wxEVT_LIST_ITEM_SELECTED, &PropertiesAudio::OnFileSelect, this);
    on(m_filePicker, wxEVT_FILEPICKER_CHANGED, &PropertiesAudio::OnAddFile, this);
    on(m_btnMoveUp, wxEVT_BUTTON, &PropertiesAudio::OnMoveUp, this);
    on(m_btnMoveDown, wxEVT_BUTTON, &PropertiesAudio::OnMoveDown, this);
    on(m_btnRemove, wxEVT_BUTTON, &PropertiesAudio::OnRemoveFiles, this);
    // OK and Cancel have explicit handlers, bound like every other control here.
    on(m_sdbSizerCancel, wxEVT_BUTTON, &PropertiesAudio::OnCancel, this);
    on(m_sdbSizerOK, wxEVT_BUTTON, &PropertiesAudio::OnOK, this);
}

/*
 * Builds the widgets of the relay configurator's main window and its link-table dialog, arranges
 * them with sizers, and binds each button, grid and timer event to a protected virtual handler
 * declared in the header. Subclasses override those handlers to do the work. The main window shows
 * a bold heading beside a read-only grid of five information rows, above a panel holding the
 * action buttons. The dialog shows an editable grid of four link places with Cancel and OK below.
 * Each destructor unbinds exactly the pairs its constructor bound.
 */
#include "k5194_gui.h"

#include <wx/settings.h>
#include <wx/sizer.h>

AppFrame::AppFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    // Zero rows means the rows grow as cells are added, and there are two columns, so the heading
    // takes the first cell and the information grid the second, beside it.
    auto* infoSizer = new wxFlexGridSizer(0, 2, 0, 0);
    infoSizer->SetFlexibleDirection(wxBOTH);
    infoSizer->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    m_staticInfo = new wxStaticText(this, wxID_ANY, "Device information");
    m_staticInfo->Wrap(-1);
    m_staticInfo->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    infoSizer->Add(m_staticInfo, 1, wxALL, 5);

    m_gridInfo = new wxGrid(this, wxID_ANY);
    // Five rows, one for each label set below, and a single value column 150 pixels wide.
    m_gridInfo->CreateGrid(5, 1);
    m_gridInfo->EnableEditing(false);
    m_gridInfo->EnableGridLines(true);
    m_gridInfo->SetGridLineColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    m_gridInfo->EnableDragGridSize(false);
    m_gridInfo->SetMargins(0, 0);
    m_gridInfo->SetColSize(0, 150);
    m_gridInfo->EnableDragColMove(false);
    m_gridInfo->EnableDragColSize(true);
    // A column label size of 0 hides the column header, so only the row labels and the values
    // show.
    m_gridInfo->SetColLabelSize(0);
    m_gridInfo->SetColLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
    m_gridInfo->EnableDragRowSize(true);
    const char* rows[] = {"Port", "Serial number", "Firmware build", "User script",
                          "Linked Buttons"};
    for (int r = 0; r < 5; ++r)
        m_gridInfo->SetRowLabelValue(r, rows[r]);
    // The labels get room for the longest of them with a margin on either side (never less
    // than 120 pixels), and the values sit level with their labels.
    m_gridInfo->SetRowLabelSize(wxGRID_AUTOSIZE);
    if (m_gridInfo->GetRowLabelSize() < 120)
        m_gridInfo->SetRowLabelSize(120);
    m_gridInfo->SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTER);
    m_gridInfo->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTER);
    infoSizer->Add(m_gridInfo, 0, wxALL, 5);
    mainSizer->Add(infoSizer, 1, wxEXPAND | wxALL, 5);

    m_panelButtons = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_panelButtons->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_SCROLLBAR));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Help uses the stock help id; the other buttons get wxID_ANY and act only through the
    // bindings below.
    m_btnHelp = new wxButton(m_panelButtons, wxID_HELP, "Help");
    buttons->Add(m_btnHelp, 0, wxALL, 5);
    m_btnRefresh = new wxButton(m_panelButtons, wxID_ANY, "Refresh");
    buttons->Add(m_btnRefresh, 0, wxALL, 5);
    // This stretchable spacer takes all spare width, so Help and Refresh stay at the left and
    // Clear All, Edit Links and Exit sit at the right.
    buttons->Add(0, 0, 1, wxEXPAND, 5);
    m_btnClearAll = new wxButton(m_panelButtons, wxID_ANY, "Clear All");
    buttons->Add(m_btnClearAll, 0, wxALL, 5);
    m_btnEditLinks = new wxButton(m_panelButtons, wxID_ANY, "Edit Links");
    buttons->Add(m_btnEditLinks, 0, wxALL, 5);
    m_btnExit = new wxButton(m_panelButtons, wxID_ANY, "Exit");
    buttons->Add(m_btnExit, 0, wxALL, 5);
    m_panelButtons->SetSizer(buttons);
    m_panelButtons->Layout();
    // Sizes the panel to its buttons before it is added to the main sizer, where it expands to the
    // full width.
    buttons->Fit(m_panelButtons);
    mainSizer->Add(m_panelButtons, 0, wxEXPAND | wxALL, 5);

    SetSizer(mainSizer);
    Layout();
    // Fit after Layout sets the frame to the sizer's minimum size, replacing the size passed to
    // the constructor.
    mainSizer->Fit(this);
    // Timer events then carry this frame and the timer's id, which matches the Bind below. The
    // timer is never started here.
    m_timer.SetOwner(this, m_timer.GetId());
    Centre(wxBOTH);

    m_btnHelp->Bind(wxEVT_BUTTON, &AppFrame::OnHelp, this);
    m_btnRefresh->Bind(wxEVT_BUTTON, &AppFrame::OnRefresh, this);
    m_btnClearAll->Bind(wxEVT_BUTTON, &AppFrame::OnClearAll, this);
    // The Edit Links button is handled by OnAssign.
    m_btnEditLinks->Bind(wxEVT_BUTTON, &AppFrame::OnAssign, this);
    m_btnExit->Bind(wxEVT_BUTTON, &AppFrame::OnExit, this);
    Bind(wxEVT_TIMER, &AppFrame::OnTimer, this, m_timer.GetId());
}

AppFrame::~AppFrame()
{
    m_btnHelp->Unbind(wxEVT_BUTTON, &AppFrame::OnHelp, this);
    m_btnRefresh->Unbind(wxEVT_BUTTON, &AppFrame::OnRefresh, this);
    m_btnClearAll->Unbind(wxEVT_BUTTON, &AppFrame::OnClearAll, this);
    m_btnEditLinks->Unbind(wxEVT_BUTTON, &AppFrame::OnAssign, this);
    m_btnExit->Unbind(wxEVT_BUTTON, &AppFrame::OnExit, this);
    Unbind(wxEVT_TIMER, &AppFrame::OnTimer, this, m_timer.GetId());
    // Stopping the timer keeps a pending tick from reaching a frame that is being destroyed.
    m_timer.Stop();
}

Switches::Switches(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);

    m_gridLinks = new wxGrid(this, wxID_ANY);
    // Four rows for the four places of the link table, with columns for the serial and its pin.
    m_gridLinks->CreateGrid(4, 2);
    m_gridLinks->EnableEditing(true);
    m_gridLinks->EnableGridLines(true);
    m_gridLinks->EnableDragGridSize(false);
    m_gridLinks->SetMargins(0, 0);
    m_gridLinks->EnableDragColMove(false);
    m_gridLinks->EnableDragColSize(true);
    m_gridLinks->SetColLabelValue(0, "Serial");
    m_gridLinks->SetColLabelValue(1, "Pin");
    m_gridLinks->SetColLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
    m_gridLinks->EnableDragRowSize(true);
    m_gridLinks->SetRowLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
    m_gridLinks->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);
    mainSizer->Add(m_gridLinks, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(0, 0, 1, wxEXPAND, 5);
    // With the stock Cancel and OK ids, a handler that skips the event lets wxDialog's default
    // handling close a modal dialog with that id.
    m_btnCancel = new wxButton(this, wxID_CANCEL, "Cancel");
    buttons->Add(m_btnCancel, 0, wxALL, 5);
    m_btnOK = new wxButton(this, wxID_OK, "OK");
    buttons->Add(m_btnOK, 0, wxALL, 5);
    // Proportion 1 with wxEXPAND gives the button row any extra height of the dialog.
    mainSizer->Add(buttons, 1, wxEXPAND | wxALL, 5);

    SetSizer(mainSizer);
    Layout();
    mainSizer->Fit(this);
    Centre(wxBOTH);

    // The cell-changed event fires after an edit is accepted; the editor-hidden event fires
    // whenever editing of a cell ends.
    m_gridLinks->Bind(wxEVT_GRID_CELL_CHANGED, &Switches::OnGridCellChange, this);
    m_gridLinks->Bind(wxEVT_GRID_EDITOR_HIDDEN, &Switches::OnGridEditorHidden, this);
    m_btnCancel->Bind(wxEVT_BUTTON, &Switches::OnCancel, this);
    m_btnOK->Bind(wxEVT_BUTTON, &Switches::OnOK, this);
}

Switches::~Switches()
{
    m_gridLinks->Unbind(wxEVT_GRID_CELL_CHANGED, &Switches::OnGridCellChange, this);
    m_gridLinks->Unbind(wxEVT_GRID_EDITOR_HIDDEN, &Switches::OnGridEditorHidden, this);
    m_btnCancel->Unbind(wxEVT_BUTTON, &Switches::OnCancel, this);
    m_btnOK->Unbind(wxEVT_BUTTON, &Switches::OnOK, this);
}

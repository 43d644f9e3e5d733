// Layout classes of the relay configurator: the main window and the link-table dialog. They create
// the widgets and bind each event to a virtual handler whose default only skips the event.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

// Main window layout; the widget pointers below are set in the constructor and belong to the
// window hierarchy.
class AppFrame : public wxFrame
{
public:
    AppFrame(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    ~AppFrame() override;

protected:
    wxStaticText* m_staticInfo;
    wxGrid* m_gridInfo;
    wxPanel* m_panelButtons;
    wxButton* m_btnHelp;
    wxButton* m_btnRefresh;
    wxButton* m_btnClearAll;
    wxButton* m_btnEditLinks;
    wxButton* m_btnExit;
    // A member rather than a pointer, and not started by this class; events come to OnTimer.
    wxTimer m_timer;

    // Each default calls Skip, so the event goes on to the next handler, such as the parent
    // window's, until a subclass overrides it.
    virtual void OnHelp(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRefresh(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClearAll(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAssign(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExit(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTimer(wxTimerEvent& event) { event.Skip(); }
};

// Link-table dialog layout; a subclass fills the grid and reacts to edits, Cancel and OK.
class Switches : public wxDialog
{
public:
    Switches(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxDEFAULT_DIALOG_STYLE);
    ~Switches() override;

protected:
    wxGrid* m_gridLinks;
    wxButton* m_btnCancel;
    wxButton* m_btnOK;

    // These defaults also skip, so without overrides edits are accepted unchecked.
    virtual void OnGridCellChange(wxGridEvent& event) { event.Skip(); }
    virtual void OnGridEditorHidden(wxGridEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }
};

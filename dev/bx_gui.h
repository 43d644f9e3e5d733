// The designer's window layouts: the main window (AppFrame), the in-place parameter editors
// (PEdit...) and the project properties dialog (PropertiesAudio). Each creates its widgets and
// binds every event to a virtual handler whose default only skips the event; the behaviour classes
// (BXFrame, BXEdit..., BXPropertiesAudio) derive from them.
#pragma once

#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/scrolwin.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

// Identifier of the Build & Export command (and of the frame's timer).
enum { ID_EXPORT = 1000 };

class AppFrame : public wxFrame
{
public:
    AppFrame(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Tessel",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(700, 500),
             long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    ~AppFrame() override;

    // Lays the window out; a window smaller than the splitters' smallest size cuts them off.
    bool Layout() override;
    // Where the sash of m_splitterFrame or m_splitterPanel was put, by the user or the program:
    // where it is, unless a window too small for that place has moved it.
    int PutSashPosition(const wxSplitterWindow* splitter) const;

    wxAuiToolBar* m_toolBar;
    wxAuiToolBarItem* m_toolNew;
    wxAuiToolBarItem* m_toolOpen;
    wxAuiToolBarItem* m_toolSave;
    wxAuiToolBarItem* m_toolExport;
    wxAuiToolBarItem* m_toolUndo;
    wxAuiToolBarItem* m_toolRedo;
    wxAuiToolBarItem* m_toolProperties;
    wxAuiToolBarItem* m_toolHelp;
    wxSplitterWindow* m_splitterFrame = nullptr;
    wxPanel* m_panelTools;
    wxSplitterWindow* m_splitterPanel = nullptr;
    wxPanel* m_panelPalette;
    wxAuiNotebook* m_notebook;
    wxScrolledWindow* m_panelEvents;
    wxScrolledWindow* m_panelActions;
    wxScrolledWindow* m_panelFlow;
    wxScrolledWindow* m_panelStore;
    wxPanel* m_panelNotes;
    wxTextCtrl* m_txtNotes;
    wxPanel* m_panelProperties;
    wxPropertyGrid* m_propertyGrid;
    wxScrolledWindow* m_panelWorksheet;
    wxStatusBar* m_statusBar;

protected:
    virtual void OnCloseApp(wxCloseEvent& event) { event.Skip(); }
    virtual void OnFrameMouseEvent(wxMouseEvent& event) { event.Skip(); }
    virtual void OnNew(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOpen(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSaveMenu(wxAuiToolBarEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnToolbarUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnExport(wxCommandEvent& event) { event.Skip(); }
    virtual void OnUndo(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRedo(wxCommandEvent& event) { event.Skip(); }
    virtual void OnProperties(wxCommandEvent& event) { event.Skip(); }
    virtual void OnHelpMenu(wxAuiToolBarEvent& event) { event.Skip(); }
    virtual void OnHelp(wxCommandEvent& event) { event.Skip(); }
    virtual void OnInfoText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPropertyChanged(wxPropertyGridEvent& event) { event.Skip(); }
    virtual void OnPanelMouseEvent(wxMouseEvent& event) { event.Skip(); }
    virtual void OnPanelScrollDragStart(wxMouseEvent& event) { event.Skip(); }
    virtual void OnPanelScrollDragEnd(wxMouseEvent& event) { event.Skip(); }
    virtual void OnPaint(wxPaintEvent& event) { event.Skip(); }
    virtual void OnSize(wxSizeEvent& event) { event.Skip(); }

    // Sets a splitter's sash for good: a centring still waiting for the first idle time is
    // dropped, so that it can never undo the position however late that idle time comes.
    void PlaceSash(wxSplitterWindow* splitter, int position);

private:
    // A splitter's sash as put, and where the last layout left it.
    struct KeptSash {
        int put = 0;
        int shown = -1;
    };
    const KeptSash* Kept(const wxSplitterWindow* splitter) const;
    KeptSash* Kept(const wxSplitterWindow* splitter);

    // Gives the panes of the splitters, and so the window, the smallest size they can be drawn in.
    void KeepPanesDrawable();
    // Centre each splitter's sash once the splitters know their size, then forget the binding.
    void m_splitterFrameOnIdle(wxIdleEvent&);
    void m_splitterPanelOnIdle(wxIdleEvent&);

    // Makes (true) or removes (false) the bindings of the handlers above.
    void BindHandlers(bool bind);

    KeptSash m_keptFrame;
    KeptSash m_keptPanel;
};

// Layouts of the in-place parameter editors: a borderless dialog with one editing control and
// the OK (wxID_OK, default button) and Cancel (wxID_CANCEL) picture buttons in a row. The
// behaviour classes in BXEditors override OnOK and OnCancel.

// What the five editor layouts share: the button row, the sizing and the button bindings. Each
// layout creates its control and then hands it to ArrangeWithButtons.
class PEditLayout : public wxDialog
{
public:
    PEditLayout(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    ~PEditLayout() override;

    wxBitmapButton* m_btnOK = nullptr;
    wxBitmapButton* m_btnCancel = nullptr;

    // Makes the editing control wide enough to show `text` whole (up to half the display's
    // width); the dialog grows to the right and keeps its position.
    void FitTextWidth(const wxString& text);
    // Makes the dialog at least `width` wide, the editing control taking the room.
    void WidenTo(int width);

protected:
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    // Puts control (proportion 1, border on all sides) and then the OK and Cancel buttons in a
    // row, fits and centres the dialog and binds the buttons. The control is created first so
    // that it comes first in the tab order.
    void ArrangeWithButtons(wxWindow* control, int border);

    // The editing control: the first window of the row.
    wxWindow* EditingControl() const;

private:
    // The control that shows the text: a picker's text field, else the editing control.
    wxControl* TextPart() const;
    // Gives the text part at least `width` and fits the dialog to its row again.
    void GrowTextPart(int width);
};

class PEditString : public PEditLayout
{
public:
    PEditString(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0);

    wxTextCtrl* m_textCtrl;
};

class PEditValue : public PEditLayout
{
public:
    PEditValue(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0);

    wxTextCtrl* m_textCtrl;
    wxString m_validatorValue; // the text control's value through its numeric validator
};

class PEditPath : public PEditLayout
{
public:
    PEditPath(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0);

    wxFilePickerCtrl* m_pathPicker;
};

class PEditChoice : public PEditLayout
{
public:
    PEditChoice(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0);

    wxChoice* m_choice;
};

class PEditCombo : public PEditLayout
{
public:
    PEditCombo(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0);

    wxComboBox* m_combo;
};

// Layout of the project properties dialog: the list of additional audio files with its buttons and
// the playlist option.
class PropertiesAudio : public wxDialog
{
public:
    PropertiesAudio(wxWindow* parent, wxWindowID id = wxID_ANY,
                    const wxString& title = "Project properties",
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~PropertiesAudio() override;

    wxStaticText* m_staticText;
    wxListCtrl* m_listFiles;
    wxFilePickerCtrl* m_filePicker;
    wxBitmapButton* m_btnMoveUp;
    wxBitmapButton* m_btnMoveDown;
    wxButton* m_btnRemove;
    wxCheckBox* m_chkPlaylist;
    wxStdDialogButtonSizer* m_sdbSizer;
    wxButton* m_sdbSizerOK;
    wxButton* m_sdbSizerCancel;

protected:
    virtual void OnFileSelect(wxListEvent& event) { event.Skip(); }
    virtual void OnAddFile(wxFileDirPickerEvent& event) { event.Skip(); }
    virtual void OnMoveUp(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMoveDown(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRemoveFiles(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

private:
    // Makes (true) or removes (false) the bindings of the handlers above.
    void BindHandlers(bool bind);
};

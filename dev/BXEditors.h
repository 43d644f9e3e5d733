// The in-place parameter editors that open at a value box of a block on the worksheet: one
// small modal dialog per kind of parameter. They know nothing of blocks: each gets the value and
// the parameter's mask and, when the dialog ends with wxID_OK, hands the edited value back in
// m_value. Cancel and Escape end with wxID_CANCEL and leave m_value as it came in.
#pragma once

#include "Mask.h"
#include "bx_gui.h"

#include <wx/anybutton.h>
#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/textentry.h>

// A value as a block may hold it: the worksheet text keeps one value per field on one line, so a
// tab, carriage return or line feed in an entered value becomes a blank.
wxString OneLineValue(const wxString& value);

// The background of a control whose value cannot be stored.
wxColour InvalidValueColour();

// What every editor shares over its layout: the value and mask it works on, the opening at the
// given screen point, the keyboard in the editing control, Enter for OK and a Cancel that only ends
// the dialog.
template <class Layout> class BXEditor : public Layout
{
public:
    BXEditor(wxWindow* parent, const wxPoint& point, const wxString& value, const wxString& mask)
        : Layout(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0),
          m_value(value), m_mask(mask)
    {
        this->Move(point);
        this->Bind(wxEVT_CHAR_HOOK, &BXEditor::OnCharHook, this);
    }

    wxString m_value;
    ParamMask m_mask; // read once: what the editor offers and takes

    // Called as the dialog comes on screen, after its values are shown: the editing control takes
    // the keyboard with its text selected, so that typing replaces the value.
    void InitDialog() override
    {
        Layout::InitDialog();
        wxWindow* control = TypingControl();
        if (!control)
            return;
        control->SetFocus();
        if (auto* entry = dynamic_cast<wxTextEntry*>(control))
            entry->SelectAll();
    }

protected:
    void OnCancel(wxCommandEvent&) override { this->EndModal(wxID_CANCEL); }

    // The control that takes the typing.
    virtual wxWindow* TypingControl() const { return this->EditingControl(); }

private:
    // Enter takes the OK path from the editing control, also from one that would keep the key
    // for itself (a list opens its items on it, a picker's field reports it as its own). On a
    // button the key stays that button's.
    void OnCharHook(wxKeyEvent& event)
    {
        const int key = event.GetKeyCode();
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() &&
            this->m_btnOK && !dynamic_cast<wxAnyButton*>(wxWindow::FindFocus())) {
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(this->m_btnOK);
            this->m_btnOK->ProcessWindowEvent(ok);
            return;
        }
        event.Skip();
    }
};

// Text parameters: any text.
class BXEditString : public BXEditor<PEditString>
{
public:
    BXEditString(wxWindow* parent, const wxPoint& point, const wxString& value,
                 const wxString& mask);

protected:
    void OnOK(wxCommandEvent& event) override;
};

// Number parameters: digits with an optional sign, within the mask's "low~high" range.
class BXEditValue : public BXEditor<PEditValue>
{
public:
    BXEditValue(wxWindow* parent, const wxPoint& point, const wxString& value,
                const wxString& mask);

protected:
    void OnOK(wxCommandEvent& event) override;
};

// File parameters: a path typed or chosen among audio tracks.
class BXEditPath : public BXEditor<PEditPath>
{
public:
    BXEditPath(wxWindow* parent, const wxPoint& point, const wxString& value, const wxString& mask);

protected:
    void OnOK(wxCommandEvent& event) override;
    // The picker's text field.
    wxWindow* TypingControl() const override;
};

// List parameters: shows the mask's labels, stores the picked item's number.
class BXEditChoice : public BXEditor<PEditChoice>
{
public:
    BXEditChoice(wxWindow* parent, const wxPoint& point, const wxString& value,
                 const wxString& mask);

protected:
    void OnOK(wxCommandEvent& event) override;
};

// Store-field parameters: the mask's labels and the worksheet's store fields to pick from, or a
// typed name (or a number within the mask's range, when the mask takes numbers).
class BXEditCombo : public BXEditor<PEditCombo>
{
public:
    BXEditCombo(wxWindow* parent, const wxPoint& point, const wxString& value, const wxString& mask,
                const wxArrayString& fields);

protected:
    void OnOK(wxCommandEvent& event) override;
};

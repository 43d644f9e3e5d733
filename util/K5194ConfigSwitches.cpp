#include "K5194ConfigSwitches.h"

#include "device.h"

#include <wx/msgdlg.h>

const wxString SwitchesCaption = "Button Assignments";

wxString PinMask() { return wxString(wxUniChar(0x2022), 4); }

wxString SerialText(uint16_t value)
{
    return wxString::Format("%c%u", (int)('P' + value / 1000), (unsigned)(value % 1000));
}

namespace {

void Complain(const wxString& text)
{
    wxMessageBox(text, SwitchesCaption, wxOK | wxICON_EXCLAMATION, nullptr);
}

// A serial number: a letter P..Z and a whole number 1..999; false when the text is none.
bool ParseSerial(const wxString& text, uint16_t* value)
{
    const wxString upper = text.Upper();
    if (upper.empty())
        return false;
    const wxUniChar letter = upper[0];
    long n = 0;
    if (!upper.Mid(1).ToLong(&n) || n < 1 || n > 999 || letter < 'P' || letter > 'Z')
        return false;
    *value = (uint16_t)((letter.GetValue() - 'P') * 1000 + n);
    return true;
}

} // namespace

K5194ConfigSwitches::K5194ConfigSwitches(wxWindow* parent)
    : Switches(parent, wxID_ANY, "Assign Buttons", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    for (int row = 0; row < 4; ++row) {
        links[row] = 0;
        m_gridLinks->SetCellValue(row, 0, wxEmptyString);
        m_gridLinks->SetCellValue(row, 1, wxEmptyString);
        // Each pin cell gets an editor of its own, so that editing one row never carries a value
        // into another.
        m_gridLinks->SetCellEditor(row, 1, new wxGridCellNumberEditor(0, 9999));
    }
}

bool K5194ConfigSwitches::SetButton(unsigned place, uint16_t value)
{
    if (place > 3)
        return false;
    links[place] = value;
    m_gridLinks->SetCellValue((int)place, 0, SerialText(value));
    m_gridLinks->SetCellValue((int)place, 1, PinMask());
    return true;
}

uint16_t K5194ConfigSwitches::GetButton(unsigned place) const
{
    return place > 3 ? 0 : links[place];
}

void K5194ConfigSwitches::OnGridCellChange(wxGridEvent& event)
{
    // A known link whose serial number changes needs its pin code typed again.
    const int row = event.GetRow();
    if (event.GetCol() == 0 && m_gridLinks->GetCellValue(row, 1) == PinMask())
        m_gridLinks->SetCellValue(row, 1, wxEmptyString);
    event.Skip();
}

void K5194ConfigSwitches::OnCancel(wxCommandEvent&) { EndModal(wxCANCEL); }

void K5194ConfigSwitches::OnOK(wxCommandEvent&)
{
    // What is typed into a cell that is still being edited counts as well.
    if (m_gridLinks->IsCellEditControlEnabled()) {
        m_gridLinks->SaveEditControlValue();
        m_gridLinks->HideCellEditControl();
    }
    for (unsigned row = 0; row < 4; ++row) {
        const wxString serial = m_gridLinks->GetCellValue((int)row, 0);
        const wxString pin = m_gridLinks->GetCellValue((int)row, 1);
        if (!serial.empty()) {
            if (pin.empty()) {
                Complain(wxString::Format("Row %u has no pin code.", row + 1));
                return;
            }
            if (pin == PinMask())
                continue; // untouched known link: kept as it is
            uint16_t value = 0;
            if (!ParseSerial(serial, &value)) {
                Complain(wxString::Format("Invalid serial number on row %u.", row + 1));
                return;
            }
            long typed = -1;
            if (!pin.ToLong(&typed) || typed != (long)device_pin_for_serial(value)) {
                Complain(wxString::Format("Serial number and pin code do not match (row %u).", row + 1));
                return;
            }
            links[row] = value;
        } else if (!pin.empty()) {
            Complain(wxString::Format("Row %u has no serial number, but contains a pin code.\n"
                                      "Please either specify a serial number or clear the pin code field.",
                                      row + 1));
            return;
        } else {
            links[row] = 0;
        }
    }
    // Ends the dialog here: the default handler would end it with another code.
    EndModal(wxOK);
}

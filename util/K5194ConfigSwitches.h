// The link-table dialog: up to four wireless buttons, each a serial number and its pin code.
#pragma once

#include "k5194_gui.h"

#include <cstdint>

// Every message of the dialog carries this caption.
extern const wxString SwitchesCaption;

// Shown in a pin cell in place of the pin code of a known link: four bullets, a character that
// cannot be typed into the number cell, so a row still showing it was left untouched.
wxString PinMask();

// "%c%u": the letter 'P' + value / 1000 and the number value % 1000 (2005 shows as R5).
wxString SerialText(uint16_t value);

class K5194ConfigSwitches : public Switches
{
public:
    explicit K5194ConfigSwitches(wxWindow* parent);

    bool SetButton(unsigned place, uint16_t value);
    uint16_t GetButton(unsigned place) const;

protected:
    void OnGridCellChange(wxGridEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    uint16_t links[4];
};

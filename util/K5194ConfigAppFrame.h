// The configurator's main window: the state of the last scan of the relay interface and the
// commands Refresh, Clear All, Edit Links, Help and Exit.
#pragma once

#include "k5194_gui.h"

#include <cstdint>

// "P5, R5, Z999" for the non-zero links in table order, "none" when all are empty.
wxString LinkListText(const uint16_t links[4]);

class K5194ConfigAppFrame : public AppFrame
{
public:
    explicit K5194ConfigAppFrame(wxWindow* parent);

    void ScanDevice();

    wxString port;
    wxString serial;
    uint16_t firmware = 0;
    bool script = false;
    uint16_t links[4] = {0, 0, 0, 0};

protected:
    void OnHelp(wxCommandEvent& event) override;
    void OnRefresh(wxCommandEvent& event) override;
    void OnClearAll(wxCommandEvent& event) override;
    void OnAssign(wxCommandEvent& event) override;
    void OnExit(wxCommandEvent& event) override;
    void OnTimer(wxTimerEvent& event) override;
};

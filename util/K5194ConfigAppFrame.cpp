/*
 * Shows the state of the relay interface and edits its table of four links. ScanDevice reads port,
 * serial, firmware, script flag and links from the hardware and fills the info grid with them. It
 * runs once from the start timer, on Refresh, and again after each device write by Clear All or
 * Edit Links, so the grid shows what the device reports after a change. Clear All and Edit Links
 * need the port found by a scan, and ScanDevice enables their buttons only then.
 */
#include "K5194ConfigAppFrame.h"

#include "K5194ConfigApp.h"
#include "K5194ConfigSwitches.h"
#include "device.h"
#include "k5194.xpm"

#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

const wxString Caption = "K5194 Configuration";

} // namespace

wxString LinkListText(const uint16_t links[4])
{
    wxString text;
    for (int i = 0; i < 4; ++i) {
        // Zero marks an empty place; e.g. {0, 2005, 0, 0} gives "R5".
        if (links[i] == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += SerialText(links[i]);
    }
    return text.empty() ? wxString("none") : text;
}

K5194ConfigAppFrame::K5194ConfigAppFrame(wxWindow* parent)
    : AppFrame(parent, wxID_ANY, "K5194 Relay Configuration", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL)
{
    SetIcon(wxIcon(k5194_xpm));
    // A one-shot timer: the first scan runs from OnTimer once the event loop is going, not inside
    // the constructor.
    m_timer.StartOnce(100);
}

void K5194ConfigAppFrame::ScanDevice()
{
    // Clears the last scan first, so a device that is gone leaves no old port, serial or links
    // behind.
    port.clear();
    serial.clear();
    firmware = 0;
    script = false;
    for (uint16_t& l : links)
        l = 0;

    wxBeginBusyCursor();
    char portBuffer[64];
    char serialBuffer[32];
    // Index 0 asks for the first matching port.
    if (device_find_port(0, portBuffer, sizeof portBuffer, serialBuffer, sizeof serialBuffer)) {
        port = wxString(portBuffer, wxConvLibc);
        serial = wxString(serialBuffer, wxConvLibc);
        const wxCharBuffer portName = port.mb_str(wxConvLibc);
        // The failure is only reported. The exchange below is still tried; if it cannot open the
        // port either, links, firmware and script keep the cleared values that the grid then
        // shows.
        if (!device_probe(portName.data()))
            wxMessageBox("The port " + port +
                             " cannot be opened.\nPlease check whether another program keeps this port open.",
                         Caption, wxOK | wxICON_ERROR, nullptr);
        device_exchange_links(portName.data(), links, &firmware, &script, false);
        m_gridInfo->SetCellValue(0, 0, port);
        m_gridInfo->SetCellValue(1, 0, serial);
        m_gridInfo->SetCellValue(2, 0, wxString::Format("%u", (unsigned)firmware));
        m_gridInfo->SetCellValue(3, 0, script ? "active" : "not present");
        m_gridInfo->SetCellValue(4, 0, LinkListText(links));
    } else {
        m_gridInfo->SetCellValue(0, 0, "Not detected");
        for (int row = 1; row < 5; ++row)
            m_gridInfo->SetCellValue(row, 0, "-");
    }
    // Clear All and Edit Links work on the scanned port, so their buttons are enabled only when
    // one was found.
    m_btnClearAll->Enable(!port.empty());
    m_btnEditLinks->Enable(!port.empty());
    wxEndBusyCursor();
}

void K5194ConfigAppFrame::OnHelp(wxCommandEvent&)
{
    if (theApp)
        theApp->ShowHelp(this, -1);
}

void K5194ConfigAppFrame::OnRefresh(wxCommandEvent&) { ScanDevice(); }

void K5194ConfigAppFrame::OnTimer(wxTimerEvent&) { ScanDevice(); }

void K5194ConfigAppFrame::OnClearAll(wxCommandEvent&)
{
    // Returns at once when no port is known, even though the button is disabled in that case.
    wxCHECK_RET(port.length() > 0, "port.length() > 0");
    if (wxMessageBox("This clears all linked buttons and any user script.\nContinue?", Caption,
                     wxYES_NO | wxICON_EXCLAMATION, nullptr) != wxYES)
        return;
    wxBeginBusyCursor();
    const wxCharBuffer portName = port.mb_str(wxConvLibc);
    // A null path makes device_load_script send the clearing header, which removes the user
    // script.
    device_load_script(portName.data(), nullptr);
    wxMilliSleep(500);
    for (uint16_t& l : links)
        l = 0;
    // Writes four empty links, then rescans so the grid shows what the device now holds.
    device_exchange_links(portName.data(), links, nullptr, nullptr, true);
    ScanDevice();
    wxEndBusyCursor();
}

void K5194ConfigAppFrame::OnAssign(wxCommandEvent&)
{
    K5194ConfigSwitches dialog(this);
    // Only non-zero places are filled in; the others keep the empty rows the dialog starts with.
    for (unsigned place = 0; place < 4; ++place)
        if (links[place] != 0)
            dialog.SetButton(place, links[place]);
    // The dialog's OK handler ends it with wxOK; Cancel ends it with wxCANCEL.
    if (dialog.ShowModal() != wxOK)
        return;
    bool changed = false;
    for (unsigned place = 0; place < 4; ++place) {
        if (dialog.GetButton(place) != links[place]) {
            links[place] = dialog.GetButton(place);
            changed = true;
        }
    }
    // No place differs, so nothing is written and no rescan happens.
    if (!changed)
        return;
    wxCHECK_RET(port.length() > 0, "port.length() > 0");
    const wxCharBuffer portName = port.mb_str(wxConvLibc);
    // The whole table of four places is sent, including unchanged ones, then read back by the
    // rescan.
    device_exchange_links(portName.data(), links, nullptr, nullptr, true);
    ScanDevice();
}

void K5194ConfigAppFrame::OnExit(wxCommandEvent&) { Close(false); }

// The relay configurator's windows against the relay simulator, discovered through a fake USB
// device tree.
#include "GuiTest.h"
#include "K5194ConfigApp.h"
#include "K5194ConfigAppFrame.h"
#include "K5194ConfigSwitches.h"
#include "RelaySim.h"
#include "device.h"
#include "tlapi.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <memory>

using namespace guitest;

namespace
{

// The modalias given to every fake interface in these tests.
const char* const Modalias = "usb:v4B35p5194d0100dc02dsc00dp00ic02isc02ip01in00\n";

// Depth-first over the window tree: the first descendant of type T in child order, or null.
template <class T> T* FindChild(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (T* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = FindChild<T>(child))
            return found;
    }
    return nullptr;
}

wxButton* ButtonOf(wxWindow* window, const char* label)
{
    // FindWindowByLabel searches `window` and its descendants; the cast gives null for no match or
    // a non-button, which Press then reports.
    return dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, window));
}

void Press(wxButton* button)
{
    // ASSERT in a void helper returns from Press only; the test goes on.
    ASSERT_NE(nullptr, button);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The click reaches the button's handlers directly and they run before Press returns, so a
    // handler's dialogs and scans are over by then.
    button->ProcessWindowEvent(click);
}

struct Deleter {
    void operator()(wxWindow* w) const { w->Destroy(); }
};

class ConfiguratorTest : public ::testing::Test
{
protected:
    // An interface on the simulator, listed as ttyACM0 in the fake tree.
    void Connect(const std::vector<std::string>& switches)
    {
        // Replacing an earlier simulator stops its process and removes its folder.
        sim.reset(new RelaySim(switches));
        ASSERT_FALSE(sim->Port().empty());
        const std::vector<std::string> ttys = {"ttyACM0"};
        // Bus entry "1-1" lists ttyACM0, and dev/ttyACM0 leads to the simulator's terminal, so
        // discovery finds the simulator under that name.
        tree.AddDevice("1-1", Modalias, &ttys);
        tree.LinkPort("ttyACM0", sim->Port());
    }

    K5194ConfigAppFrame* Open()
    {
        // Made without a parent; TearDown destroys it.
        frame = new K5194ConfigAppFrame(nullptr);
        EXPECT_TRUE(ShowAndWait(frame));
        // Row() and WaitForFirstScan read this grid.
        grid = FindChild<wxGrid>(frame);
        return frame;
    }

    // The start-up timer runs the first scan.
    ::testing::AssertionResult WaitForFirstScan()
    {
        // Cell (0,0) stays empty until a scan writes a port path or "Not detected".
        return Await("the first scan shown", [&] { return !grid->GetCellValue(0, 0).empty(); });
    }

    // What the interface has received since line `before` of its log, once a scan has followed
    // everything sent so far: the scan's own request comes last, and what came before it was sent
    // earlier.
    std::vector<std::string> ReceivedBeforeAScan(size_t before)
    {
        Press(ButtonOf(frame, "Refresh")); // a scan runs to its end within the press
        std::vector<std::string> log = sim->Log();
        // A log no longer than `before` means the press ran no scan.
        EXPECT_GT(log.size(), before);
        if (log.size() <= before)
            return {"<no scan>"};
        // rfind with position 0 checks that the last line starts with "read ".
        EXPECT_EQ(0u, log.back().rfind("read ", 0)) << "the scan's request: " << log.back();
        return std::vector<std::string>(log.begin() + (long)before, log.end() - 1);
    }

    wxString Row(int r) const { return grid->GetCellValue(r, 0); }
    size_t LogLines() const { return sim->Log().size(); }

    void TearDown() override
    {
        // A test that never calls Open leaves frame null.
        if (frame) {
            EXPECT_TRUE(DestroyAndWait(frame));
        }
    }

    // Made before each test, so a test without Connect scans an empty fake tree, not the
    // machine's; declared first, it is destroyed last.
    FakeUsbTree tree;
    std::unique_ptr<RelaySim> sim;
    K5194ConfigAppFrame* frame = nullptr;
    wxGrid* grid = nullptr;
};

} // namespace

TEST_F(ConfiguratorTest, FirstScanShowsTheInterface)
{
    // Of the four links the zero is left out of Row(4).
    Connect({"--links", "5,2005,0,10999", "--firmware", "321", "--script"});
    Open();
    ASSERT_TRUE(WaitForFirstScan());
    // Row(0) is the port path built from the fake dev folder.
    EXPECT_EQ(wxString(tree.Dev() + "ttyACM0"), Row(0));
    EXPECT_EQ("", Row(1));
    EXPECT_EQ("321", Row(2));
    EXPECT_EQ("active", Row(3));
    EXPECT_EQ("P5, R5, Z999", Row(4));
    EXPECT_TRUE(ButtonOf(frame, "Clear All")->IsEnabled());
    EXPECT_TRUE(ButtonOf(frame, "Edit Links")->IsEnabled());
    // The frame also keeps that port in `port`.
    EXPECT_EQ(wxString(tree.Dev() + "ttyACM0"), frame->port);
}

TEST_F(ConfiguratorTest, NoInterfaceDisablesTheCommands)
{
    // Without Connect the fake tree is empty and no interface is found.
    Open();
    ASSERT_TRUE(WaitForFirstScan());
    EXPECT_EQ("Not detected", Row(0));
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ("-", Row(r));
    EXPECT_FALSE(ButtonOf(frame, "Clear All")->IsEnabled());
    EXPECT_FALSE(ButtonOf(frame, "Edit Links")->IsEnabled());
}

TEST_F(ConfiguratorTest, BusyPortIsReportedAndTheScanGoesOn)
{
    // Listed by the USB tree, but its device cannot be opened (not even by root).
    const std::vector<std::string> ttys = {"ttyACM7"};
    // dev/ttyACM7 is never linked, so the port is listed but opening it fails.
    tree.AddDevice("1-2", Modalias, &ttys);
    ModalAnswers answers;
    // The one expected error box is answered with OK so the scan goes on.
    answers.Then(wxID_OK);
    Open();
    ASSERT_TRUE(WaitForFirstScan());
    ASSERT_EQ(1u, answers.Seen().size());
    const wxString port = tree.Dev() + "ttyACM7";
    EXPECT_EQ("The port " + port +
                  " cannot be opened.\nPlease check whether another program keeps this port open.",
              answers.Seen()[0].message);
    EXPECT_EQ("K5194 Configuration", answers.Seen()[0].title);
    EXPECT_EQ(port, Row(0));
    // Nothing was read from the port: firmware 0, no script, no links.
    EXPECT_EQ("0", Row(2));
    EXPECT_EQ("not present", Row(3));
    EXPECT_EQ("none", Row(4));
    // A listed port keeps Edit Links enabled even though it could not be read.
    EXPECT_TRUE(ButtonOf(frame, "Edit Links")->IsEnabled());
}

TEST_F(ConfiguratorTest, RefreshScansAgain)
{
    Open();
    ASSERT_TRUE(WaitForFirstScan());
    EXPECT_EQ("Not detected", Row(0));
    // Added after the first scan, so only Refresh can find it.
    Connect({"--links", "1,0,0,0"});
    Press(ButtonOf(frame, "Refresh"));
    EXPECT_EQ("P1", Row(4));
}

TEST_F(ConfiguratorTest, EditLinksWithAChangeWritesAndRescans)
{
    Connect({"--links", "5,0,0,0"});
    Open();
    ASSERT_TRUE(WaitForFirstScan());
    // Waits for the first scan's read to reach the log, so `before` counts it.
    ASSERT_TRUE(sim->WaitForLog("read").size());
    const size_t before = LogLines();

    ModalAnswers answers;
    answers.Then([](wxDialog* dialog) {
        // The handler runs as the dialog is shown; CallAfter holds the edits until its modal loop
        // handles events.
        dialog->CallAfter([dialog] {
            wxGrid* links = FindChild<wxGrid>(dialog);
            EXPECT_EQ("P5", links->GetCellValue(0, 0));
            // A known link shows the pin mask, not its pin.
            EXPECT_EQ(PinMask(), links->GetCellValue(0, 1));
            links->SetCellValue(1, 0, "r5");
            links->SetCellValue(1, 1,
                                wxString::Format("%u", (unsigned)device_pin_for_serial(2005)));
            Press(ButtonOf(dialog, "OK"));
        });
        return wxID_NONE; // shown for real; the call above ends it
    });
    Press(ButtonOf(frame, "Edit Links"));
    // None pending means the dialog was shown and answered.
    EXPECT_EQ(0u, answers.Pending());
    // The write carries P5 and R5 (2005 = d5 07), then the scan reads them back.
    const std::vector<std::string> log = sim->Log();
    ASSERT_GE(log.size(), before + 2);
    EXPECT_EQ("write 94 51 ff ff 05 00 d5 07 00 00 00 00", log[before]);
    EXPECT_EQ("read 94 51 ff ff", log[before + 1]);
    EXPECT_EQ("P5, R5", Row(4));
}

TEST_F(ConfiguratorTest, EditLinksWithoutAChangeOrCancelledWritesNothing)
{
    Connect({"--links", "5,0,0,0"});
    Open();
    ASSERT_TRUE(WaitForFirstScan());
    ASSERT_TRUE(sim->WaitForLog("read").size());
    const size_t before = LogLines();

    // OK with no cell changed, then Cancel; each closes the dialog.
    for (const char* button : {"OK", "Cancel"}) {
        ModalAnswers answers;
        answers.Then([button](wxDialog* dialog) {
            dialog->CallAfter([dialog, button] { Press(ButtonOf(dialog, button)); });
            return wxID_NONE;
        });
        Press(ButtonOf(frame, "Edit Links"));
    }
    // Only the scan's read follows `before`.
    EXPECT_TRUE(ReceivedBeforeAScan(before).empty());
    EXPECT_EQ("P5", Row(4));
}

TEST_F(ConfiguratorTest, ClearAllSendsTheClearingCommandThenAnEmptyTable)
{
    Connect({"--links", "5,6,0,0", "--script"});
    Open();
    ASSERT_TRUE(WaitForFirstScan());
    ASSERT_TRUE(sim->WaitForLog("read").size());
    EXPECT_EQ("active", Row(3));
    const size_t before = LogLines();

    {
        // In its own scope, so these answers are gone before the next ones are set up.
        ModalAnswers answers;
        answers.Then(wxID_NO);
        Press(ButtonOf(frame, "Clear All"));
        ASSERT_EQ(1u, answers.Seen().size());
        EXPECT_EQ("This clears all linked buttons and any user script.\nContinue?",
                  answers.Seen()[0].message);
    }
    EXPECT_TRUE(ReceivedBeforeAScan(before).empty()); // "No" sends nothing
    // Counted after the rescan, so the next lines belong to Clear All.
    const size_t afterScan = LogLines();

    ModalAnswers answers;
    answers.Then(wxID_YES);
    Press(ButtonOf(frame, "Clear All"));
    const std::vector<std::string> log = sim->Log();
    ASSERT_GE(log.size(), afterScan + 3);
    // The clearing command, then an all-zero link table written, then the scan reading it back.
    EXPECT_EQ("clear 00 00 00 00 e0 f1 0b 0b", log[afterScan]);
    EXPECT_EQ("write 94 51 ff ff 00 00 00 00 00 00 00 00", log[afterScan + 1]);
    EXPECT_EQ("read 94 51 ff ff", log[afterScan + 2]);
    EXPECT_EQ("none", Row(4));
    EXPECT_EQ("not present", Row(3));
}

TEST_F(ConfiguratorTest, SilentInterfaceLeavesTheWindowWorking)
{
    // A simulator started with --silent: the window stays enabled, shows the port and lists no
    // links.
    Connect({"--silent"});
    Open();
    ASSERT_TRUE(WaitForFirstScan());
    EXPECT_EQ(wxString(tree.Dev() + "ttyACM0"), Row(0));
    EXPECT_EQ("none", Row(4));
    EXPECT_TRUE(frame->IsEnabled());
}

TEST(ConfiguratorLinks, LinkListText)
{
    struct Case {
        uint16_t links[4];
        const char* text;
    } cases[] = {
        {{5, 0, 10999, 0}, "P5, Z999"}, {{5, 2005, 10999, 0}, "P5, R5, Z999"},
        {{1000, 0, 0, 0}, "Q0"},        {{0, 0, 0, 0}, "none"},
        {{11000, 0, 0, 0}, "[0"}, // beyond Z: the next character
    };
    // Each link value is (letter − 'P') × 1000 + number: 10999 gives 'P' + 10 = Z and 999, 2005
    // gives R5, 1000 gives Q0; zeros are left out.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, LinkListText(c.links));
}

// ---------------------------------------------------------------------------------------------
// The link-table dialog, run modally for real.

namespace
{

struct RowInput {
    const char* serial;
    const char* pin; // "#" stands for the right pin of the serial, "mask" for the pin mask
};

// A row's pin as typed into the cell: "mask" gives PinMask(), "#" the pin that
// device_pin_for_serial computes for the serial, anything else itself.
wxString PinText(const char* serial, const char* pin)
{
    if (wxString(pin) == "mask")
        return PinMask();
    if (wxString(pin) != "#")
        return pin;
    const wxString s = wxString(serial).Upper();
    long n = 0;
    s.Mid(1).ToLong(&n);
    // The serial number from letter and digits: "r5" becomes "R5", then ('R' − 'P') × 1000 + 5 =
    // 2005.
    return wxString::Format(
        "%u", (unsigned)device_pin_for_serial((uint16_t)((s[0].GetValue() - 'P') * 1000 + n)));
}

// Fills the rows, presses OK, and returns the message shown ("" when the dialog ended with OK).
// A failing row shows one message, answered with OK; the dialog is then cancelled.
wxString RunRows(K5194ConfigSwitches& dialog, const std::vector<RowInput>& rows, bool failing,
                 int* result)
{
    ModalAnswers answers;
    // The first box shown is the dialog itself; its rows are filled once its modal loop runs.
    answers.Then([&](wxDialog*) {
        dialog.CallAfter([&] {
            wxGrid* grid = FindChild<wxGrid>(&dialog);
            for (size_t r = 0; r < rows.size(); ++r) {
                grid->SetCellValue((int)r, 0, rows[r].serial);
                grid->SetCellValue((int)r, 1, PinText(rows[r].serial, rows[r].pin));
            }
            Press(ButtonOf(&dialog, "OK"));
            // Still modal means OK was refused with an error box; Cancel then ends the dialog.
            if (dialog.IsModal())
                Press(ButtonOf(&dialog, "Cancel"));
        });
        return wxID_NONE;
    });
    // A failing case expects exactly one error box, answered with OK.
    if (failing)
        answers.Then(wxID_OK);
    *result = dialog.ShowModal();
    wxString message;
    // The dialog's own record has no message; the last one with a message is the error.
    for (const ModalRecord& r : answers.Seen())
        if (!r.message.empty()) {
            EXPECT_EQ("Button Assignments", r.title);
            message = r.message;
        }
    return message;
}

} // namespace

TEST(LinkTableDialog, RowChecks)
{
    struct Case {
        std::vector<RowInput> rows;
        const char* message;
        uint16_t links[4];
    } cases[] = {
        {{{"P5", "#"}, {"r5", "#"}, {"", ""}, {"Z999", "#"}}, "", {5, 2005, 0, 10999}},
        {{{"P5", ""}}, "Row 1 has no pin code.", {}},
        {{{"P0", "1"}}, "Invalid serial number on row 1.", {}},
        {{{"P1000", "1"}}, "Invalid serial number on row 1.", {}},
        {{{"O5", "1"}}, "Invalid serial number on row 1.", {}},
        {{{"[5", "1"}}, "Invalid serial number on row 1.", {}},
        {{{"P5x", "1"}}, "Invalid serial number on row 1.", {}},
        {{{"P5", "#"}, {"Q7", "0"}}, "Serial number and pin code do not match (row 2).", {}},
        {{{"", ""}, {"", "1234"}},
         "Row 2 has no serial number, but contains a pin code.\nPlease either specify a serial "
         "number "
         "or clear the pin code field.",
         {}},
        {{{"P0", "1"}, {"P5", "#"}, {"X1", ""}}, "Invalid serial number on row 1.", {}},
    };
    for (const Case& c : cases) {
        K5194ConfigSwitches dialog(nullptr);
        int result = 0;
        // An empty message marks rows the dialog must accept.
        const bool failing = *c.message != '\0';
        const wxString message = RunRows(dialog, c.rows, failing, &result);
        EXPECT_EQ(wxString::FromUTF8(c.message), message) << c.rows[0].serial;
        if (!failing) {
            // In the accepted case the empty third row gives link 0.
            EXPECT_EQ(wxOK, result);
            for (unsigned p = 0; p < 4; ++p)
                EXPECT_EQ(c.links[p], dialog.GetButton(p)) << p;
        } else {
            // Refused rows end with Cancel from RunRows.
            EXPECT_EQ(wxCANCEL, result);
        }
    }
}

TEST(LinkTableDialog, KnownLinksKeepTheirValueWithoutAPin)
{
    K5194ConfigSwitches dialog(nullptr);
    // Index 4 lies beyond the four links and is refused.
    EXPECT_FALSE(dialog.SetButton(4, 7));
    EXPECT_TRUE(dialog.SetButton(1, 2005));
    wxGrid* grid = FindChild<wxGrid>(&dialog);
    EXPECT_EQ("R5", grid->GetCellValue(1, 0));
    EXPECT_EQ(PinMask(), grid->GetCellValue(1, 1));
    EXPECT_FALSE(PinMask().empty());
    EXPECT_EQ(4u, PinMask().length());
    EXPECT_EQ(2005, dialog.GetButton(1));
    // An index beyond the links reads as 0.
    EXPECT_EQ(0, dialog.GetButton(9));
    int result = 0;
    // Leaving the mask in place keeps 2005 without typing its pin.
    EXPECT_EQ("", RunRows(dialog, {{"", ""}, {"R5", "mask"}}, false, &result));
    EXPECT_EQ(wxOK, result);
    EXPECT_EQ(2005, dialog.GetButton(1));
}

TEST(LinkTableDialog, ChangedSerialOfAKnownLinkNeedsItsPinAgain)
{
    K5194ConfigSwitches dialog(nullptr);
    dialog.SetButton(0, 5);
    wxGrid* grid = FindChild<wxGrid>(&dialog);
    grid->SetCellValue(0, 0, "P6");
    // SetCellValue sends no change event, so the one an edit would send is made by hand.
    wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 0, 0);
    grid->ProcessWindowEvent(changed);
    // Changing a known link's serial clears its masked pin.
    EXPECT_EQ("", grid->GetCellValue(0, 1));
    // Another column's change leaves a mask alone.
    dialog.SetButton(1, 7);
    wxGridEvent other(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 1, 1);
    grid->ProcessWindowEvent(other);
    EXPECT_EQ(PinMask(), grid->GetCellValue(1, 1));
}

TEST(LinkTableDialog, EachPinCellHasItsOwnEditor)
{
    K5194ConfigSwitches dialog(nullptr);
    wxGrid* grid = FindChild<wxGrid>(&dialog);
    wxGridCellEditor* first = grid->GetCellEditor(0, 1);
    wxGridCellEditor* second = grid->GetCellEditor(1, 1);
    EXPECT_NE(first, second);
    // GetCellEditor adds a reference; DecRef gives each back.
    first->DecRef();
    second->DecRef();
    // The edit control needs the dialog on screen.
    dialog.Show();
    grid->SetCellValue(0, 1, "1234");
    grid->SetCellValue(1, 1, "42");
    grid->SetGridCursor(0, 1);
    grid->EnableCellEditControl();
    Pump();
    // Saving and hiding per cell checks that one cell's editor does not carry another cell's
    // value.
    grid->SaveEditControlValue();
    grid->HideCellEditControl();
    grid->SetGridCursor(1, 1);
    grid->EnableCellEditControl();
    Pump();
    grid->SaveEditControlValue();
    grid->HideCellEditControl();
    EXPECT_EQ("1234", grid->GetCellValue(0, 1));
    EXPECT_EQ("42", grid->GetCellValue(1, 1));
}

// ---------------------------------------------------------------------------------------------

TEST(ConfiguratorApp, StartsHalfwayUpAndOpensItsHelp)
{
    // A second application object takes over the toolkit's instance pointer; the test's own is put
    // back at the end.
    wxAppConsole* const testApp = wxApp::GetInstance();
    theApp = new K5194Config;
    wxApp::SetInstance(testApp);
    ASSERT_TRUE(theApp->OnInit());
    K5194ConfigAppFrame* frame = nullptr;
    // The last application frame among the top-level windows.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<K5194ConfigAppFrame*>(w))
            frame = f;
    ASSERT_NE(nullptr, frame);
    const wxPoint started = frame->GetPosition();
    frame->Centre(wxBOTH);
    const wxPoint centred = frame->GetPosition();
    // Started at the centred x and half the centred y: centred at (300, 200) means started at
    // (300, 100).
    EXPECT_EQ(wxPoint(centred.x, centred.y / 2), started);

    EXPECT_FALSE(tl_IsOpen());
    Press(ButtonOf(frame, "Help"));
    EXPECT_TRUE(tl_IsOpen());
    EXPECT_TRUE(DestroyAndWait(frame));
    EXPECT_FALSE(tl_IsOpen()); // the help window went with its parent
    delete theApp;
    theApp = nullptr;
    wxApp::SetInstance(testApp);
}

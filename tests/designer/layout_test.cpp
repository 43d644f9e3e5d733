// The main-window layout: widgets, texts, identifiers and the binding of every handler.
#include "GuiTest.h"
#include "bx_gui.h"

#include <wx/toplevel.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace guitest;

namespace
{

// Records every handler that runs; each still skips, as the layout's defaults do.
class Probe : public AppFrame
{
public:
    // Passes no parent, so the probe is a top-level window of its own and appears in
    // wxTopLevelWindows, which TearDown relies on.
    Probe() : AppFrame(nullptr) {}
    // Handler names in the order they ran; the tests clear it before raising each event so that
    // only that event's handlers are seen.
    std::vector<std::string> calls;
    // Gives an empty string when nothing ran, so comparing it with a handler name fails cleanly
    // instead of reading past an empty vector.
    std::string Last() const { return calls.empty() ? "" : calls.back(); }
    // Searches the whole record, for tests where other handlers such as paint or update-UI may run
    // after the wanted one and Last would not be reliable.
    bool Saw(const std::string& name) const
    {
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }

// Stringizes the method name, so the recorded text is exactly the name the tests compare against;
// the override keyword makes the build fail if AppFrame has no virtual with that name and event
// type.
#define PROBE(name, type)                                                                          \
    void name(type& e) override                                                                    \
    {                                                                                              \
        calls.push_back(#name);                                                                    \
        e.Skip();                                                                                  \
    }
    PROBE(OnCloseApp, wxCloseEvent)
    PROBE(OnFrameMouseEvent, wxMouseEvent)
    PROBE(OnNew, wxCommandEvent)
    PROBE(OnOpen, wxCommandEvent)
    void OnSaveMenu(wxAuiToolBarEvent& e) override
    {
        // Records the plain name only when the arrow part was clicked; otherwise it records the
        // "(icon)" form, so the arrow test can tell an arrow click from an icon click even when
        // this handler runs for both.
        calls.push_back(e.IsDropDownClicked() ? "OnSaveMenu" : "OnSaveMenu(icon)");
        e.Skip();
    }
    PROBE(OnSave, wxCommandEvent)
    PROBE(OnToolbarUI, wxUpdateUIEvent)
    PROBE(OnExport, wxCommandEvent)
    PROBE(OnUndo, wxCommandEvent)
    PROBE(OnRedo, wxCommandEvent)
    PROBE(OnProperties, wxCommandEvent)
    void OnHelpMenu(wxAuiToolBarEvent& e) override
    {
        // Same split as for Save: "OnHelpMenu" only for an arrow click, "OnHelpMenu(icon)"
        // otherwise.
        calls.push_back(e.IsDropDownClicked() ? "OnHelpMenu" : "OnHelpMenu(icon)");
        e.Skip();
    }
    PROBE(OnHelp, wxCommandEvent)
    PROBE(OnInfoText, wxCommandEvent)
    PROBE(OnPropertyChanged, wxPropertyGridEvent)
    PROBE(OnPanelMouseEvent, wxMouseEvent)
    PROBE(OnPanelScrollDragStart, wxMouseEvent)
    PROBE(OnPanelScrollDragEnd, wxMouseEvent)
    PROBE(OnPaint, wxPaintEvent)
    PROBE(OnSize, wxSizeEvent)
#undef PROBE
};

// Each test gets a fresh probe frame that is already shown; none shares a window with another
// test.
class LayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Allocated with new and never deleted directly: a top-level window is removed with
        // Destroy in TearDown.
        frame = new Probe;
        // An assertion in SetUp ends the test before its body runs if the window never comes up.
        ASSERT_TRUE(ShowAndWait(frame));
    }
    void TearDown() override
    {
        // Destroys the frame only while it is still a top-level window, so a frame that has
        // already gone is not destroyed twice.
        if (wxTopLevelWindows.Find(frame))
            frame->Destroy();
        // Destroy is deferred to the event loop, so the test waits until the window has really
        // left the list before the next test makes a new one.
        EXPECT_TRUE(Await("the window destroyed",
                          [&] { return wxTopLevelWindows.Find(frame) == nullptr; }));
    }
    Probe* frame = nullptr;
};

} // namespace

// The table follows the toolbar's display order; rows with id -1 stand for separators.
TEST_F(LayoutTest, ToolbarHasTheEightToolsWithTheirTextsAndDropDowns)
{
    struct Tool {
        int id;
        const char* label;
        const char* tip;
        bool dropDown;
    };
    const Tool tools[] = {
        {wxID_NEW, "New script", "Create a new script.", false},
        {wxID_OPEN, "Open", "Open a script file (Ctrl+O).", false},
        {wxID_SAVE, "Save", "Save the current script (Ctrl+S).", true},
        {1000, "Export", "Build & Export the script to the device (F7).", false},
        {-1, "", "", false},
        {wxID_UNDO, "Undo", "Undo recent action (Ctrl+Z).", false},
        {wxID_REDO, "Redo", "Redo an action that was undone (Ctrl+Y).", false},
        {-1, "", "", false},
        {wxID_PROPERTIES, "Properties", "View and set device-specific properies and options.",
         false},
        {-1, "", "", false},
        {wxID_HELP, "Help", "Show help (F1).", true},
    };
    wxAuiToolBar* bar = frame->m_toolBar;
    // The count includes separators: eight tools plus three separators, 11 items in all.
    ASSERT_EQ(bar->GetToolCount(), (int)WXSIZEOF(tools));
    for (size_t i = 0; i < WXSIZEOF(tools); i++) {
        // Row i of the table is checked against the item at position i, so the order of tools is
        // tested as well as their contents.
        wxAuiToolBarItem* item = bar->FindToolByIndex((int)i);
        SCOPED_TRACE(tools[i].label);
        // A separator row checks only the item's kind; it has no id, text or bitmap to check.
        if (tools[i].id == -1) {
            EXPECT_EQ(item->GetKind(), wxITEM_SEPARATOR);
            continue;
        }
        EXPECT_EQ(item->GetId(), tools[i].id);
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
        EXPECT_EQ(item->GetLabel(), tools[i].label);
        EXPECT_EQ(item->GetShortHelp(), tools[i].tip);
        EXPECT_EQ(item->GetLongHelp(), "");
        EXPECT_EQ(item->HasDropDown(), tools[i].dropDown);
        EXPECT_TRUE(item->GetBitmapBundle().IsOk());
    }
    EXPECT_EQ(frame->m_toolNew->GetId(), wxID_NEW);
    EXPECT_EQ(frame->m_toolExport->GetId(), 1000);
    EXPECT_EQ(frame->m_toolHelp->GetId(), wxID_HELP);
    // None of the text, gripper or overflow style bits may be set; the mask is zero only when all
    // three are off.
    EXPECT_EQ(bar->GetWindowStyleFlag() & (wxAUI_TB_TEXT | wxAUI_TB_GRIPPER | wxAUI_TB_OVERFLOW),
              0);
}

TEST_F(LayoutTest, NotebookHoldsFourPalettesAndNotesWithEventsSelected)
{
    const char* const texts[] = {"Events", "Actions", "Flow", "Store", "Notes"};
    const char* const tips[] = {
        "Catch and respond to signals from the device.",
        "Start or stop activity, toggle I/O pins or relays, ...",
        "Program flow, conditional execution, loops.",
        "Variables and querying device information.",
        "A general purpose description, or other notes about the script.",
    };
    wxWindow* const pages[] = {frame->m_panelEvents, frame->m_panelActions, frame->m_panelFlow,
                               frame->m_panelStore, frame->m_panelNotes};
    wxAuiNotebook* book = frame->m_notebook;
    // Four palette pages followed by the notes page.
    ASSERT_EQ(book->GetPageCount(), 5u);
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(book->GetPage(i), pages[i]);
        EXPECT_EQ(book->GetPageText(i), texts[i]);
        EXPECT_EQ(book->GetPageToolTip(i), tips[i]);
    }
    // The first page, Events, is the one selected at start.
    EXPECT_EQ(book->GetSelection(), 0);
    // HasFlag is true if any bit of the mask is set, so false here means that none of the three
    // close-button styles is on.
    EXPECT_FALSE(book->HasFlag(wxAUI_NB_CLOSE_BUTTON | wxAUI_NB_CLOSE_ON_ACTIVE_TAB |
                               wxAUI_NB_CLOSE_ON_ALL_TABS));
    EXPECT_TRUE(book->HasFlag(wxAUI_NB_TAB_MOVE));
    // Each palette scrolls 5 pixels per unit and starts with a sizer that holds no items.
    for (wxScrolledWindow* page :
         {frame->m_panelEvents, frame->m_panelActions, frame->m_panelFlow, frame->m_panelStore}) {
        int x = 0, y = 0;
        page->GetScrollPixelsPerUnit(&x, &y);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 5);
        ASSERT_NE(page->GetSizer(), nullptr);
        EXPECT_EQ(page->GetSizer()->GetItemCount(), 0u);
    }
    // The notes start with this default text, and the field is a multi-line control.
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "Created with Tessel Designer.");
    EXPECT_TRUE(frame->m_txtNotes->IsMultiLine());
    EXPECT_EQ(frame->m_txtNotes->GetToolTipText(), tips[4]);
}

TEST_F(LayoutTest, FrameSplittersGridWorksheetAndStatusBar)
{
    EXPECT_EQ(frame->GetTitle(), "Tessel");
    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
    // The display is taken to be 1600 by 1200; the frame's centre must lie within 2 pixels of the
    // screen's centre at 800, 600.
    const wxRect screen(0, 0, 1600, 1200);
    const wxRect r = frame->GetRect();
    EXPECT_NEAR(r.x + r.width / 2, screen.width / 2, 2);
    EXPECT_NEAR(r.y + r.height / 2, screen.height / 2, 2);

    // The outer splitter puts tools and worksheet side by side; the inner one stacks palette above
    // properties.
    EXPECT_EQ(frame->m_splitterFrame->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(frame->m_splitterFrame->GetWindow1(), frame->m_panelTools);
    EXPECT_EQ(frame->m_splitterFrame->GetWindow2(), frame->m_panelWorksheet);
    EXPECT_EQ(frame->m_splitterPanel->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(frame->m_splitterPanel->GetWindow1(), frame->m_panelPalette);
    EXPECT_EQ(frame->m_splitterPanel->GetWindow2(), frame->m_panelProperties);
    EXPECT_EQ(frame->m_splitterFrame->GetName(), "splitter");
    // The idle handlers centre both sashes once the window is up.
    EXPECT_TRUE(WaitFor([&] {
        const int w = frame->m_splitterFrame->GetClientSize().x;
        return std::abs(frame->m_splitterFrame->GetSashPosition() - w / 2) <= 4;
    }));
    EXPECT_TRUE(WaitFor([&] {
        const int h = frame->m_splitterPanel->GetClientSize().y;
        return std::abs(frame->m_splitterPanel->GetSashPosition() - h / 2) <= 4;
    }));

    // Modified values in the grid are shown in bold.
    EXPECT_TRUE(frame->m_propertyGrid->HasFlag(wxPG_BOLD_MODIFIED));
    EXPECT_EQ(frame->m_panelWorksheet->GetBackgroundColour(), wxColour(255, 255, 255));
    int ux = 0, uy = 0;
    frame->m_panelWorksheet->GetScrollPixelsPerUnit(&ux, &uy);
    EXPECT_EQ(ux, 5);
    EXPECT_EQ(uy, 5);
    ASSERT_NE(frame->m_statusBar, nullptr);
    // There is a single status field, and it is the frame's own status bar.
    EXPECT_EQ(frame->m_statusBar->GetFieldsCount(), 1);
    EXPECT_EQ(frame->GetStatusBar(), frame->m_statusBar);
}

// Events are raised directly with ProcessWindowEvent rather than as real input, so each case
// checks only which handler the event table reaches.
TEST_F(LayoutTest, EveryEventReachesItsHandler)
{
    struct Case {
        const char* handler;
        std::function<void()> raise;
    };
    // Command events are sent to the frame itself, with the frame as their source.
    auto command = [this](wxEventType type, int id) {
        wxCommandEvent e(type, id);
        e.SetEventObject(frame);
        frame->ProcessWindowEvent(e);
    };
    // Sent to the toolbar with the drop-down flag set, so the probe records the plain menu name
    // and not the "(icon)" form.
    auto dropDown = [this](int id) {
        wxAuiToolBarEvent e(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, id);
        e.SetEventObject(frame->m_toolBar);
        e.SetDropDownClicked(true);
        frame->m_toolBar->ProcessWindowEvent(e);
    };
    auto mouse = [](wxWindow* w, wxEventType type) {
        wxMouseEvent e(type);
        e.SetEventObject(w);
        w->ProcessWindowEvent(e);
    };
    // Update-UI events for the Save, Undo and Redo ids must all reach the same handler.
    auto ui = [this](int id) {
        wxUpdateUIEvent e(id);
        e.SetEventObject(frame);
        frame->ProcessWindowEvent(e);
    };
    wxWindow* sheet = frame->m_panelWorksheet;
    const Case cases[] = {
        {"OnNew", [&] { command(wxEVT_TOOL, wxID_NEW); }},
        {"OnOpen", [&] { command(wxEVT_TOOL, wxID_OPEN); }},
        {"OnSave", [&] { command(wxEVT_TOOL, wxID_SAVE); }},
        {"OnSaveMenu", [&] { dropDown(wxID_SAVE); }},
        {"OnExport", [&] { command(wxEVT_TOOL, 1000); }},
        {"OnUndo", [&] { command(wxEVT_TOOL, wxID_UNDO); }},
        {"OnRedo", [&] { command(wxEVT_TOOL, wxID_REDO); }},
        {"OnProperties", [&] { command(wxEVT_TOOL, wxID_PROPERTIES); }},
        {"OnHelp", [&] { command(wxEVT_TOOL, wxID_HELP); }},
        {"OnHelpMenu", [&] { dropDown(wxID_HELP); }},
        {"OnToolbarUI", [&] { ui(wxID_SAVE); }},
        {"OnToolbarUI", [&] { ui(wxID_UNDO); }},
        {"OnToolbarUI", [&] { ui(wxID_REDO); }},
        {"OnInfoText", [&] { frame->m_txtNotes->SetValue("changed"); }},
        {"OnPropertyChanged",
         [&] {
             // Uses the grid's own id and sends the event to the grid, so it reaches the frame's
             // binding the way a real change would.
             wxPropertyGridEvent e(wxEVT_PG_CHANGED, frame->m_propertyGrid->GetId());
             e.SetEventObject(frame->m_propertyGrid);
             frame->m_propertyGrid->ProcessWindowEvent(e);
         }},
        {"OnPanelMouseEvent", [&] { mouse(sheet, wxEVT_LEFT_DOWN); }},
        {"OnPanelMouseEvent", [&] { mouse(sheet, wxEVT_LEFT_UP); }},
        {"OnPanelMouseEvent", [&] { mouse(sheet, wxEVT_MOTION); }},
        {"OnPanelScrollDragStart", [&] { mouse(sheet, wxEVT_MIDDLE_DOWN); }},
        {"OnPanelScrollDragEnd", [&] { mouse(sheet, wxEVT_MIDDLE_UP); }},
        {"OnSize",
         [&] {
             // The size event goes to the worksheet panel, not to the frame.
             wxSizeEvent e(wxSize(10, 10), sheet->GetId());
             e.SetEventObject(sheet);
             sheet->ProcessWindowEvent(e);
         }},
    };
    // The expected handler must be the last one to run for each event, not merely one of those
    // that ran.
    for (const Case& c : cases) {
        frame->calls.clear();
        c.raise();
        EXPECT_EQ(frame->Last(), c.handler);
    }

    // The frame's own mouse events, each bound singly.
    for (wxEventType type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_RIGHT_DOWN,
          wxEVT_RIGHT_UP, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP,
          wxEVT_MOTION, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK,
          wxEVT_AUX1_DCLICK, wxEVT_AUX2_DCLICK, wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,
          wxEVT_MOUSEWHEEL}) {
        // On failure the message shows the numeric event type that missed its handler.
        frame->calls.clear();
        mouse(frame, type);
        EXPECT_EQ(frame->Last(), "OnFrameMouseEvent") << type;
    }

    // Painting the worksheet reaches OnPaint.
    frame->calls.clear();
    // Refresh only queues a repaint, which runs later in the event loop, so the test waits and
    // uses Saw instead of Last.
    sheet->Refresh();
    EXPECT_TRUE(WaitFor([&] { return frame->Saw("OnPaint"); }));
}

TEST_F(LayoutTest, ArrowOfSaveAndHelpOpensTheMenuAndTheIconRunsTheCommand)
{
    // Tool rectangles are only meaningful once the toolbar has been painted.
    ASSERT_TRUE(AwaitPainted(frame->m_toolBar));
    for (int id : {wxID_SAVE, wxID_HELP}) {
        const wxRect r = frame->m_toolBar->GetToolRect(id);
        ASSERT_FALSE(r.IsEmpty());
        frame->calls.clear();
        // Three pixels inside the right edge is taken as the arrow, and 20 pixels from the left as
        // the icon; each click must reach only its own handler.
        Click(frame->m_toolBar, wxPoint(r.GetRight() - 3, r.y + r.height / 2));
        EXPECT_TRUE(
            WaitFor([&] { return frame->Saw(id == wxID_SAVE ? "OnSaveMenu" : "OnHelpMenu"); }));
        EXPECT_FALSE(frame->Saw(id == wxID_SAVE ? "OnSave" : "OnHelp"));
        frame->calls.clear();
        Click(frame->m_toolBar, wxPoint(r.x + 20, r.y + r.height / 2));
        EXPECT_TRUE(WaitFor([&] { return frame->Saw(id == wxID_SAVE ? "OnSave" : "OnHelp"); }));
        EXPECT_FALSE(frame->Saw(id == wxID_SAVE ? "OnSaveMenu" : "OnHelpMenu"));
    }
}

TEST_F(LayoutTest, WithoutOverridesClosingClosesTheWindow)
{
    // A plain AppFrame with no overrides, separate from the fixture's probe; its default close
    // handling alone must take it off the top-level list.
    auto* plain = new AppFrame(nullptr);
    ASSERT_TRUE(ShowAndWait(plain));
    plain->Close();
    EXPECT_TRUE(WaitFor([&] { return wxTopLevelWindows.Find(plain) == nullptr; }));
}

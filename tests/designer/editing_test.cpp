// Editing a saved script as a user does, by keyboard and pointer: what Save, Undo and Redo offer
// after each step, what every Ctrl+Z and Ctrl+Y shows, and what a refused value in the property
// grid shows while the user still looks at it. Results are read from the saved file, the toolbar
// and the screen.
#include "UserRoad.h"

#include <wx/propgrid/propgrid.h>

using namespace guitest;

namespace
{

const wxColour kRefused(255, 128, 128);

} // namespace

class Editing : public UserRoad
{
protected:
    // Save, Undo and Redo as the toolbar shows them once the window has caught up.
    std::string Tools()
    {
        Pump();
        Pump();
        std::string s;
        s += frame->m_toolBar->GetToolEnabled(wxID_SAVE) ? 'S' : '-';
        s += frame->m_toolBar->GetToolEnabled(wxID_UNDO) ? 'U' : '-';
        s += frame->m_toolBar->GetToolEnabled(wxID_REDO) ? 'R' : '-';
        return s;
    }

    ::testing::AssertionResult ToolsShow(const std::string& expected)
    {
        return Await(
            "the toolbar showing " + expected, [&] { return Tools() == expected; },
            [&] { return Tools(); });
    }

    wxString Status() const { return frame->m_statusBar->GetStatusText(0); }

    // A key in the main window, and the status text it must leave.
    ::testing::AssertionResult Key(int key, int modifiers, const wxString& status)
    {
        frame->m_statusBar->SetStatusText("-", 0);
        PressKey(key, modifiers);
        return Await(
            "the status \"" + status.ToStdString() + "\"", [&] { return Status() == status; },
            [&] { return Status().ToStdString(); });
    }

    // A real click on a block's caption, away from its value boxes.
    void ClickBlock(RoadChild n)
    {
        Block* b = ChildBlock(n);
        ASSERT_NE(b, nullptr);
        const wxPoint at = frame->BlockAbsPos(b) + wxPoint(6, 6);
        ASSERT_LT(frame->BlockParamIndex(b, wxPoint(6, 6), nullptr), 0) << "not a value box";
        Click(sheet, sheet->CalcScrolledPosition(at));
    }

    // A real click on the worksheet where no block lies.
    void ClickEmpty()
    {
        const wxSize size = sheet->GetClientSize();
        Click(sheet, wxPoint(size.x - 30, size.y - 30));
    }

    // The property grid row of a parameter of the focused block: where its value shows on screen.
    wxRect ValueCell(const char* name)
    {
        wxPropertyGrid* grid = frame->m_propertyGrid;
        wxPGProperty* row = grid->GetPropertyByName(name);
        if (!row)
            return wxRect();
        wxRect r = grid->GetPropertyRect(row, row);
        r.x = grid->GetSplitterPosition() + 1;
        r.width = grid->GetClientSize().x - r.x;
        return r;
    }

    // Clicks a row's value, types over it and presses Enter, as the user edits in the grid.
    void TypeIntoRow(const char* name, const char* text)
    {
        wxPropertyGrid* grid = frame->m_propertyGrid;
        const wxRect cell = ValueCell(name);
        ASSERT_FALSE(cell.IsEmpty()) << "no row " << name;
        Click(grid, wxPoint(cell.x + 30, cell.y + cell.height / 2));
        ASSERT_TRUE(
            Await("the row's editor taking the keyboard", [&] { return grid->IsEditorFocused(); }));
        PressKey('A', wxMOD_CONTROL);
        TypeText(text);
        PressKey(WXK_RETURN);
    }

    // How many pixels of a cell's middle band show the refusal colour on screen.
    int RefusedPixels(const wxRect& cell)
    {
        const wxImage shot = GrabWindow(frame->m_propertyGrid).ConvertToImage();
        int n = 0;
        for (int x = cell.x + 2; x < cell.GetRight() - 2 && x < shot.GetWidth(); ++x) {
            const int y = cell.y + cell.height / 2;
            if (y < shot.GetHeight() && shot.GetRed(x, y) == kRefused.Red() &&
                shot.GetGreen(x, y) == kRefused.Green() && shot.GetBlue(x, y) == kRefused.Blue())
                ++n;
        }
        return n;
    }
};

// Opening a script and looking at its blocks changes nothing: Save and Undo stay off, Ctrl+Z does
// nothing and closing asks no question.
TEST_F(Editing, OpeningAndSelectingBlocksIsNoChange)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    EXPECT_TRUE(ToolsShow("---"));
    for (RoadChild n : {kSay, kPlay, kRelay, kCopy})
        ClickBlock(n);
    ClickEmpty(); // the empty worksheet
    EXPECT_EQ(Tools(), "---") << "selecting blocks is no change";
    ASSERT_TRUE(GiveFocus(frame));
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, ""));
    EXPECT_EQ(Tools(), "---") << "Ctrl+Z with nothing to undo changes nothing";
    ModalAnswers noQuestion; // any dialog fails the test
    EXPECT_TRUE(Close(frame));
    EXPECT_TRUE(noQuestion.Seen().empty());
    frame = nullptr;
}

// An edit in an in-place editor is a step like any other: Save is offered at once, Ctrl+Z takes it
// back (the first Ctrl+Z too, also right after a save), Ctrl+Y brings it again.
TEST_F(Editing, EveryUndoTakesBackOneEditAndRedoBringsItBack)
{
    ASSERT_NE(StartWithScript("x", "millis()", "hello", "2500"), nullptr);
    EditValue(kWait, 0, "3000");
    EXPECT_TRUE(ToolsShow("SU-")) << "the file differs from the worksheet";
    EditValue(kSay, 0, "bye");

    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_EQ(SavedValue(kSay, 0), "hello") << "the first Ctrl+Z undid the newest edit";
    EXPECT_EQ(SavedValue(kWait, 0), "3000");
    EXPECT_TRUE(ToolsShow("-UR"));

    // Right after the save, the first Ctrl+Z still takes one edit back.
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_TRUE(ToolsShow("S-R"));
    EXPECT_EQ(SavedValue(kWait, 0), "2500");
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "")) << "nothing further back";

    EXPECT_TRUE(Key('Y', wxMOD_CONTROL, "Recently \"undone\" action re-done"));
    EXPECT_TRUE(Key('Y', wxMOD_CONTROL, "Recently \"undone\" action re-done"));
    EXPECT_TRUE(ToolsShow("SU-"));
    EXPECT_EQ(SavedValue(kSay, 0), "bye");
    EXPECT_EQ(SavedValue(kWait, 0), "3000");
    EXPECT_TRUE(Key('Y', wxMOD_CONTROL, "")) << "nothing further forward";
}

// Build & Export writes the script before it builds: for the history that is a save. Ctrl+Z after
// it takes the worksheet away from what the file holds, so Save is offered and closing asks.
TEST_F(Editing, BuildAndExportWritesTheScriptAsASave)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    EditValue(kSay, 0, "bye");
    EXPECT_TRUE(ToolsShow("SU-"));
    {
        ChooserAnswers chooser;
        chooser.Then(""); // no card: the script is written and built all the same
        PressKey(WXK_F7);
        ASSERT_TRUE(Await(
            "the export folder asked for", [&] { return chooser.Asked() == 1; }, {}, 30000));
    }
    const wxString written = LoadScript(script, nullptr);
    EXPECT_TRUE(written.Contains("\t\"bye\"\n")) << written;
    EXPECT_TRUE(ToolsShow("-U-")) << "the file holds the worksheet";

    ASSERT_TRUE(GiveFocus(frame));
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_EQ(ChildBlock(kSay)->GetParameter(0), "hello");
    EXPECT_TRUE(ToolsShow("S-R")) << "the worksheet differs from the file again";
    ModalAnswers answers;
    answers.Then(wxID_CANCEL);
    frame->Close();
    ASSERT_EQ(answers.Seen().size(), 1u) << "closing asked nothing";
    EXPECT_EQ(answers.Seen()[0].message, "Do you wish to save changes?");
    EXPECT_EQ(LoadScript(script, nullptr), written);
}

// The same for a value typed into the property grid; a refused one shows in the refusal colour at
// once, while its row is still selected, and is never saved.
TEST_F(Editing, GridEditsAreUndoneAndARefusedValueShowsAtOnce)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    ClickBlock(kPlay);
    ASSERT_TRUE(Await("the grid showing the play block's rows",
                      [&] { return !ValueCell("Volume").IsEmpty(); }));

    TypeIntoRow("Volume", "750");
    EXPECT_TRUE(ToolsShow("SU-")) << "the edit is a change at once";
    ClickEmpty(); // back to the worksheet, as the user goes
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_EQ(SavedValue(kPlay, 1), "500");
    EXPECT_TRUE(Key('Y', wxMOD_CONTROL, "Recently \"undone\" action re-done"));
    EXPECT_EQ(SavedValue(kPlay, 1), "750");

    ClickBlock(kPlay);
    ASSERT_TRUE(Await("the grid showing the play block's rows",
                      [&] { return !ValueCell("Volume").IsEmpty(); }));
    const wxRect cell = ValueCell("Volume");
    EXPECT_EQ(RefusedPixels(cell), 0);
    TypeIntoRow("Volume", "20000");
    EXPECT_TRUE(Await(
        "the refused value in the refusal colour on screen",
        [&] { return RefusedPixels(cell) > cell.width / 2; },
        [&] { return std::to_string(RefusedPixels(cell)) + " pixels of it"; }));
    EXPECT_TRUE(frame->m_propertyGrid->GetSelection()) << "the row is still selected";
    EXPECT_EQ(Tools(), "-U-") << "nothing was stored";

    // Corrected, the colour goes.
    TypeIntoRow("Volume", "9000");
    EXPECT_TRUE(Await("the corrected value without the refusal colour",
                      [&] { return RefusedPixels(cell) == 0; }));
    TypeIntoRow("Volume", "-1");
    EXPECT_TRUE(Await("the refused value in the refusal colour on screen",
                      [&] { return RefusedPixels(cell) > cell.width / 2; }));
    ClickEmpty();
    EXPECT_EQ(SavedValue(kPlay, 1), "9000") << "the refused value is never saved";
}

// Editing a saved script as a user does, by keyboard and pointer: what Save, Undo and Redo offer
// after each step, what every Ctrl+Z and Ctrl+Y shows, and what a refused value in the property
// grid shows while the user still looks at it. Results are read from the saved file, the toolbar
// and the screen.
#include "UserRoad.h"

using namespace guitest;

// The helpers of the road (the toolbar, keys, clicks, typing into the grid) are UserRoad's.
class Editing : public UserRoad
{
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

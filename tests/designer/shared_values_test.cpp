// Shared values as the user meets them on the shipped memory-card board, whose target shares the
// volume among all blocks and a dim level among the blocks of one relay: an edit shows in every
// block that shares the value at once, the edit with its spreading is one step of Undo, looking at
// blocks changes nothing whatever the file holds, and a level typed into the grid stays. Results
// are read from the saved file, the toolbar and the screen.
#include "UserRoad.h"

#include <wx/image.h>

using namespace guitest;

namespace
{

// The children of the script's start-up event.
enum SharedChild {
    kPlay1,
    kVolume,
    kPlay2,
    kDimRelay1,
    kDimRelay2,
    kDimRelay1Again,
    kSharedChildren
};

} // namespace

class SharedValues : public UserRoad
{
protected:
    // The designer on the shipped memory-card board with a saved script: two play blocks and a
    // volume block (volume shared among all), and dim blocks on relay 1, relay 2 and relay 1
    // (level shared per relay), with these volumes and levels.
    BXFrame* StartOnBoard(const char* volume1, const char* volume, const char* volume2,
                          const char* level1, const char* level2, const char* level1again)
    {
        // The blocks name a sound that exists, so that no block shows a warning.
        const wxString folder = stage.root + "/work";
        wxMkdir(folder);
        bell = folder + "/bell.wav";
        WriteBytes(bell, "RIFF bell");
        const std::string sound = bell.ToStdString();
        return StartWithRecords("srboard",
                                ReadFileBytes(wxString(TESSEL_SOURCE_DIR) + "/target/srboard.zpd"),
                                Record("event", "Startup", kSharedChildren, {}, 40, 40) +
                                    Record("action", "Play", 0, {sound.c_str(), volume1}, 8, 26) +
                                    Record("action", "Volume", 0, {volume}, 8, 58) +
                                    Record("action", "Play", 0, {sound.c_str(), volume2}, 8, 90) +
                                    Record("action", "Dim", 0, {"1", level1}, 8, 122) +
                                    Record("action", "Dim", 0, {"2", level2}, 8, 154) +
                                    Record("action", "Dim", 0, {"1", level1again}, 8, 186));
    }

    // What the worksheet shows inside a value box of a child block right now (without the box's
    // edge, which blends into the block's shade).
    wxImage Box(int child, int index)
    {
        const wxRect box = ValueBox(ChildBlock(child), index).Deflate(2);
        if (box.IsEmpty())
            return wxImage();
        const wxImage shot = GrabWindow(sheet).ConvertToImage();
        const wxRect onScreen(sheet->CalcScrolledPosition(box.GetPosition()), box.GetSize());
        if (!wxRect(shot.GetSize()).Contains(onScreen))
            return wxImage();
        return shot.GetSubImage(onScreen);
    }

    // Waits until the worksheet shows in value box `index` of child `child` what `expected`
    // holds (the pictures taken of a box while it showed a value).
    ::testing::AssertionResult Shows(int child, int index, const wxImage& expected,
                                     const std::string& what)
    {
        return Await(what, [&] { return SamePixels(Box(child, index), expected); });
    }

    // The three volumes as the saved file holds them.
    std::string SavedVolumes()
    {
        return (SavedValue(kPlay1, 1) + " " + SavedValue(kVolume, 0) + " " + SavedValue(kPlay2, 1))
            .ToStdString();
    }

    wxString bell;
};

// An edit of a shared value in an in-place editor: every block that shows the value shows the new
// one at once; the edit and its spreading are one step, which one Ctrl+Z takes back everywhere, in
// the file and on the screen, and one Ctrl+Y brings again.
TEST_F(SharedValues, AnEditorEditShowsEverywhereAndIsOneStep)
{
    ASSERT_NE(StartOnBoard("80", "80", "80", "100", "40", "100"), nullptr);
    const wxImage play80 = Box(kPlay2, 1);
    const wxImage volume80 = Box(kVolume, 0);
    ASSERT_TRUE(play80.IsOk() && volume80.IsOk());
    ASSERT_TRUE(SamePixels(Box(kPlay1, 1), play80));

    EditValue(kPlay1, 1, "50");
    ClickEmpty();
    EXPECT_TRUE(Await("the other play block showing the new volume as the edited one does", [&] {
        return SamePixels(Box(kPlay2, 1), Box(kPlay1, 1)) && !SamePixels(Box(kPlay2, 1), play80);
    }));
    EXPECT_TRUE(Await("the volume block showing the new volume",
                      [&] { return !SamePixels(Box(kVolume, 0), volume80); }));
    const wxImage play50 = Box(kPlay2, 1);
    const wxImage volume50 = Box(kVolume, 0);
    EXPECT_EQ(SavedVolumes(), "50 50 50");
    const std::string saved = ReadFileBytes(script);
    EXPECT_NE(saved.find("volume(50);"), std::string::npos) << saved;

    // 50 to 20, and Ctrl+Z at once, the block still focused.
    EditValue(kPlay1, 1, "20");
    EXPECT_TRUE(Await("the other play block showing 20 while the edited block keeps the focus",
                      [&] { return !SamePixels(Box(kPlay2, 1), play50); }));
    EXPECT_TRUE(ToolsShow("SU-"));
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_TRUE(Shows(kPlay2, 1, play50, "the other play block showing 50 again"));
    EXPECT_TRUE(Shows(kVolume, 0, volume50, "the volume block showing 50 again"));
    EXPECT_TRUE(Shows(kPlay1, 1, play50, "the edited play block showing 50 again"));
    EXPECT_EQ(SavedVolumes(), "50 50 50") << "one Ctrl+Z took back the edit everywhere";
    EXPECT_TRUE(ToolsShow("-UR"));

    EXPECT_TRUE(Key('Y', wxMOD_CONTROL, "Recently \"undone\" action re-done"));
    EXPECT_TRUE(Await("every play block showing 20 again", [&] {
        return SamePixels(Box(kPlay2, 1), Box(kPlay1, 1)) && !SamePixels(Box(kPlay2, 1), play50);
    }));
    EXPECT_EQ(SavedVolumes(), "20 20 20");

    // Two steps back is the script as it was opened.
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_TRUE(Shows(kPlay2, 1, play80, "the other play block showing 80 again"));
    EXPECT_TRUE(Shows(kVolume, 0, volume80, "the volume block showing 80 again"));
    EXPECT_EQ(SavedVolumes(), "80 80 80");
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "")) << "nothing further back";
}

// The same for a value typed into the property grid: the other blocks show it before the focus
// leaves the block, and one Ctrl+Z takes it back everywhere.
TEST_F(SharedValues, AGridEditShowsEverywhereAtOnceAndIsOneStep)
{
    ASSERT_NE(StartOnBoard("80", "80", "80", "100", "40", "100"), nullptr);
    const wxImage play80 = Box(kPlay2, 1);
    const wxImage volume80 = Box(kVolume, 0);
    ASSERT_TRUE(play80.IsOk() && volume80.IsOk());

    ClickBlock(kPlay1);
    ASSERT_TRUE(Await("the grid showing the play block's rows",
                      [&] { return !ValueCell("Volume").IsEmpty(); }));
    TypeIntoRow("Volume", "30");
    EXPECT_TRUE(
        Await("the other blocks showing the new volume while the grid has the keyboard", [&] {
            return !SamePixels(Box(kPlay2, 1), play80) && !SamePixels(Box(kVolume, 0), volume80);
        }));
    ClickEmpty();
    EXPECT_TRUE(Await("the other play block showing what the edited one shows",
                      [&] { return SamePixels(Box(kPlay2, 1), Box(kPlay1, 1)); }));
    EXPECT_EQ(SavedVolumes(), "30 30 30");

    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_TRUE(Shows(kPlay2, 1, play80, "the other play block showing 80 again"));
    EXPECT_TRUE(Shows(kVolume, 0, volume80, "the volume block showing 80 again"));
    EXPECT_TRUE(Shows(kPlay1, 1, play80, "the edited play block showing 80 again"));
    EXPECT_EQ(SavedVolumes(), "80 80 80");
    EXPECT_TRUE(ToolsShow("--R")) << "the edit was the only step";
}

// Looking at the blocks of a script just opened changes nothing, whatever its file holds: shared
// values that differ, a level beyond its range, an empty volume. Save and Undo stay off, Ctrl+Z
// does nothing and closing asks no question.
TEST_F(SharedValues, SelectingBlocksOfAnOpenedScriptIsNoChange)
{
    ASSERT_NE(StartOnBoard("30", "80", "", "100", "40", "150"), nullptr);
    EXPECT_TRUE(ToolsShow("---"));
    for (int n = 0; n < kSharedChildren; ++n) {
        ClickBlock(n);
        ClickBlock(n); // a second click on the block that has the focus
    }
    ClickEmpty();
    ClickBlock(kVolume);
    ClickBlock(kDimRelay1Again);
    ClickEmpty();
    EXPECT_EQ(Tools(), "---") << "selecting blocks is no change";
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, ""));
    EXPECT_EQ(Tools(), "---");
    ModalAnswers noQuestion; // any dialog fails the test
    EXPECT_TRUE(Close(frame));
    EXPECT_TRUE(noQuestion.Seen().empty());
    frame = nullptr;
}

// A level typed into the grid stays, though a level is remembered for the block's relay; it goes
// to the other block of that relay.
TEST_F(SharedValues, ALevelTypedIntoTheGridStays)
{
    ASSERT_NE(StartOnBoard("80", "80", "80", "100", "40", "100"), nullptr);
    const wxImage level40 = Box(kDimRelay2, 1);
    ASSERT_TRUE(level40.IsOk());
    // Looked at once, the block's relay has its level remembered.
    ClickBlock(kDimRelay1);
    ClickEmpty();
    ClickBlock(kDimRelay1);
    ASSERT_TRUE(Await("the grid showing the dim block's rows",
                      [&] { return !ValueCell("Level").IsEmpty(); }));

    TypeIntoRow("Level", "40");
    wxPGProperty* row = frame->m_propertyGrid->GetPropertyByName("Level");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(Await(
        "the row keeping the typed level", [&] { return row->GetValueAsString() == "40"; },
        [&] { return row->GetValueAsString().ToStdString(); }));
    ClickEmpty();
    EXPECT_TRUE(Shows(kDimRelay1, 1, level40, "the dim block showing the typed level"));
    EXPECT_TRUE(Shows(kDimRelay1Again, 1, level40, "the other block of relay 1 showing it too"));
    EXPECT_EQ(SavedValue(kDimRelay1, 1), "40");
    EXPECT_EQ(SavedValue(kDimRelay1Again, 1), "40");
}

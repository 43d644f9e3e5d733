// Values the user types, as the saved script keeps them: a sound path typed into the property
// grid is the path typed, shown so that the file can be told; a sign without digits is no number
// in the grid, in the in-place editors or in the worksheet's checks, and never reaches the
// program; a store-field mask's numbers are those of its range wherever the range stands, in the
// grid, in the in-place editor and in the checks. Results are read from the saved file, the
// toolbar and the screen.
#include "BXEditors.h"
#include "CardExport.h"
#include "UserRoad.h"

#include <wx/image.h>

using namespace guitest;

class TypedValues : public UserRoad
{
protected:
    // A click on the value box and `typed` typed over its value, then Enter: the editor that
    // opens must refuse it (stay open with its control in the refusal colour); Escape leaves it.
    void RefusedInEditor(int block, int index, const char* typed)
    {
        bool refused = false;
        ModalAnswers answers;
        answers.Then(ShownForReal([&](wxDialog* d) {
            wxWindow* control = nullptr;
            if (auto* number = dynamic_cast<BXEditValue*>(d))
                control = number->m_textCtrl;
            else if (auto* combo = dynamic_cast<BXEditCombo*>(d))
                control = combo->m_combo;
            if (!control || !GiveFocus(d)) {
                ADD_FAILURE() << "no number editor, or it never got the keyboard";
                EndDialog(d, wxID_CANCEL);
                return;
            }
            TypeText(typed);
            PressKey(WXK_RETURN);
            EXPECT_TRUE(Await("the editor ended or its value refused", [&] {
                return !d->IsModal() || control->GetBackgroundColour() == kRefused;
            }));
            if (!d->IsModal())
                return;
            refused = true;
            DialogEnd end(d);
            PressKey(WXK_ESCAPE);
            if (!end.Wait()) {
                ADD_FAILURE() << "Escape left the editor open";
                EndDialog(d, wxID_CANCEL);
            }
        }));
        ClickValueBox(ChildBlock(block), index);
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; })) << "no editor opened";
        EXPECT_TRUE(refused) << "\"" << typed << "\" was taken";
        ASSERT_TRUE(GiveFocus(frame)) << "main window never got the keyboard back";
    }

    // `typed` typed into a row of the property grid and Enter: the row must show the value in
    // the refusal colour on screen.
    void RefusedInGrid(const char* name, const char* typed)
    {
        const wxRect cell = ValueCell(name);
        TypeIntoRow(name, typed);
        EXPECT_TRUE(Await(
            std::string("\"") + typed + "\" in the refusal colour on screen",
            [&] { return RefusedPixels(cell) > cell.width / 2; },
            [&] { return std::to_string(RefusedPixels(cell)) + " pixels of it"; }));
    }

    // The width, in pixels, that the text in a grid cell takes on screen.
    int TextWidthOnScreen(const wxRect& cell)
    {
        const wxImage shot = GrabWindow(frame->m_propertyGrid).ConvertToImage();
        int left = -1, right = -1;
        for (int y = cell.y + 2; y < cell.GetBottom() - 1 && y < shot.GetHeight(); ++y)
            for (int x = cell.x + 1; x < cell.GetRight() && x < shot.GetWidth(); ++x)
                if (shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) < 3 * 128) {
                    if (left < 0 || x < left)
                        left = x;
                    right = std::max(right, x);
                }
        return left < 0 ? 0 : right - left + 1;
    }
};

// A sound path typed into the grid's file row is stored as typed, not joined to the folder of the
// old value, and the row shows the end of the path, with the file's name, whatever its start.
TEST_F(TypedValues, ASoundPathTypedIntoTheGridIsStoredAsTyped)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    wxMkdir(work + "/sounds");
    const wxString beep = work + "/sounds/beep.wav";
    WriteBytes(beep, "RIFF beep");

    ClickBlock(kPlay);
    ASSERT_TRUE(Await("the grid showing the play block's rows",
                      [&] { return !ValueCell("file").IsEmpty(); }));
    TypeIntoRow("file", beep.utf8_str());
    EXPECT_TRUE(ToolsShow("SU-"));
    EXPECT_EQ(SavedValue(kPlay, 0), beep);
    EXPECT_NE(ReadFileBytes(script).find("play(\"" + CardMediaPath("beep.wav").ToStdString() +
                                         "\", 500);"),
              std::string::npos);

    // Two paths too long for the cell, alike in their ends: the row shows the same end of each,
    // more than the file's name.
    const wxString paths[] = {"/one/recordings/of/the/band/live/beep.wav",
                              "/two/recordings/of/the/band/live/beep.wav"};
    wxImage shown[2];
    for (int n = 0; n < 2; ++n) {
        ClickBlock(kPlay);
        ASSERT_TRUE(Await("the grid showing the play block's rows",
                          [&] { return !ValueCell("file").IsEmpty(); }));
        TypeIntoRow("file", paths[n].utf8_str());
        EXPECT_EQ(SavedValue(kPlay, 0), paths[n]);
        // Looked at again, without the row's text field over the cell.
        ClickEmpty();
        ClickBlock(kPlay);
        ASSERT_TRUE(Await("the grid showing the play block's rows",
                          [&] { return !ValueCell("file").IsEmpty(); }));
        const wxRect cell = ValueCell("file");
        ASSERT_GT(frame->m_propertyGrid->GetTextExtent(paths[n]).x, cell.width)
            << "the path fits the cell";
        const int name = frame->m_propertyGrid->GetTextExtent("beep.wav").x;
        EXPECT_TRUE(Await(
            "the row showing more of the path than the file's name",
            [&] { return TextWidthOnScreen(cell) > 2 * name; },
            [&] { return std::to_string(TextWidthOnScreen(cell)) + " pixels of text"; }));
        shown[n] = GrabWindow(frame->m_propertyGrid).ConvertToImage().GetSubImage(cell);
    }
    EXPECT_TRUE(SamePixels(shown[0], shown[1]))
        << "the rows show different parts of paths that end alike";

    // A name alone is a name alone: no folder of the old value is put in front of it.
    TypeIntoRow("file", "song.mp3");
    EXPECT_EQ(SavedValue(kPlay, 0), "song.mp3");
}

// A sign without digits is no number: the grid refuses it in the refusal colour, the number and
// the store-field-or-number editors stay open on it, and nothing of it is saved; a script that
// holds one shows a warning on its block.
TEST_F(TypedValues, ASignWithoutDigitsIsNoNumber)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    ClickBlock(kWait);
    ASSERT_TRUE(Await("the grid showing the wait block's rows",
                      [&] { return !ValueCell("time").IsEmpty(); }));
    RefusedInGrid("time", "-");
    EXPECT_EQ(Tools(), "---") << "nothing was stored";
    ClickEmpty();

    RefusedInEditor(kWait, 0, "-");
    RefusedInEditor(kPlay, 1, "+");
    EXPECT_EQ(Tools(), "---") << "nothing was stored";
    EXPECT_EQ(SavedValue(kWait, 0), "500");
    EXPECT_EQ(SavedValue(kPlay, 1), "500");
    const std::string saved = ReadFileBytes(script);
    EXPECT_NE(saved.find("wait(500);"), std::string::npos) << saved;
}

// The worksheet's checks take a sign without digits in a script's file for what it is.
TEST_F(TypedValues, AScriptHoldingASignWithoutDigitsShowsAWarning)
{
    ASSERT_NE(StartWithScript("x", "millis()", "hello", "-"), nullptr);
    ClickBlock(kSay); // the worksheet is checked whenever the focus moves
    EXPECT_TRUE(Await("the wait block showing a warning",
                      [&] { return ShowsWarning(frame, ChildBlock(kWait)); }));
    EXPECT_FALSE(ShowsWarning(frame, ChildBlock(kSay)));
}

namespace
{

// A board whose store-field parameters have masks that are easy to misread: Level's numbers are
// ranged by its third item, not its second; Name's second item "-x" is no number.
const char* const kMaskTarget = "[Settings]\n"
                                "Label=Mask board\n"
                                "[Event]\n"
                                "Startup=[at start-up]Runs once.\n"
                                "[event:Startup]\n"
                                ".type=boot\n"
                                ".event=function main()\n"
                                "[Action]\n"
                                "Level=[level]Sets a level.\n"
                                "Name=[name]Names a field.\n"
                                "[action:Level]\n"
                                ".syntax=\"level($level);\"\n"
                                "Level=[level:_Low>0,_High>1,5~10@5]Level or a store field.\n"
                                "[action:Name]\n"
                                ".syntax=\"name($name);\"\n"
                                "Name=[name:_Off>0,-x@_Off]A store field.\n";

enum MaskChild { kLevel, kName };

} // namespace

class MaskValues : public TypedValues
{
protected:
    BXFrame* StartOnMaskBoard(const char* level)
    {
        return StartWithRecords("maskboard", kMaskTarget,
                                Record("event", "Startup", 2, {}, 40, 40) +
                                    Record("action", "Level", 0, {level}, 8, 26) +
                                    Record("action", "Name", 0, {"old"}, 8, 58));
    }
};

// The grid takes the numbers of the mask's range and no others, and the worksheet's checks mark
// a stored number outside it.
TEST_F(MaskValues, TheGridRowTakesTheNumbersOfTheRangeInTheThirdItem)
{
    ASSERT_NE(StartOnMaskBoard("12"), nullptr);
    ClickBlock(kName); // the worksheet is checked whenever the focus moves
    EXPECT_TRUE(Await("the level block showing a warning",
                      [&] { return ShowsWarning(frame, ChildBlock(kLevel)); }));
    EXPECT_FALSE(ShowsWarning(frame, ChildBlock(kName)));

    ClickBlock(kLevel);
    ASSERT_TRUE(Await("the grid showing the level block's row",
                      [&] { return !ValueCell("level").IsEmpty(); }));
    RefusedInGrid("level", "3");
    EXPECT_EQ(Tools(), "---") << "nothing was stored";
    const wxRect cell = ValueCell("level");
    TypeIntoRow("level", "7");
    EXPECT_TRUE(Await("7 taken", [&] { return RefusedPixels(cell) == 0; }));
    ClickEmpty();
    EXPECT_EQ(SavedValue(kLevel, 0), "7");
    EXPECT_FALSE(ShowsWarning(frame, ChildBlock(kLevel)));
}

// The in-place editor takes what the grid takes: numbers of the range (or names) where the mask
// has one, any name where its items hold no number, its blanks written as "_".
TEST_F(MaskValues, TheInPlaceEditorTakesWhatTheMaskTakes)
{
    ASSERT_NE(StartOnMaskBoard("5"), nullptr);
    RefusedInEditor(kLevel, 0, "4");
    RefusedInEditor(kLevel, 0, "11");
    EXPECT_EQ(Tools(), "---") << "nothing was stored";
    EditValue(kLevel, 0, "10");
    EditValue(kName, 0, "two words");
    EXPECT_EQ(SavedValue(kLevel, 0), "10");
    EXPECT_EQ(SavedValue(kName, 0), "two_words");
}

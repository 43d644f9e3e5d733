// Editing a saved script as a user does, by keyboard and pointer: what Save, Undo and Redo offer
// after each step, what every Ctrl+Z and Ctrl+Y shows, and what a refused value in the property
// grid shows while the user still looks at it. Results are read from the saved file, the toolbar
// and the screen.
#include "BXPropertiesAudio.h"
#include "UserRoad.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>

#include <functional>
#include <string>

using namespace guitest;

// The helpers of the road (the toolbar, keys, clicks, typing into the grid) are UserRoad's.
class Editing : public UserRoad
{
protected:
    // Ctrl+S as the user presses it, and the playlist lines of the saved file: "option: files".
    std::string SavedPlaylist()
    {
        WriteBytes(script, "");
        PressKey('S', wxMOD_CONTROL);
        if (!WaitFor([&] { return wxFileName::GetSize(script) > 0; }))
            return "<not saved>";
        std::string option = "none", files;
        for (const wxString& line : wxSplit(LoadScript(script, nullptr), '\n', '\0')) {
            if (line.StartsWith("-1\t"))
                option = line.Mid(3).ToStdString();
            else if (line.StartsWith("-2\t"))
                files += (files.empty() ? "" : " ") + line.Mid(3).ToStdString();
        }
        return option + ": " + files;
    }

    // The Properties tool clicked; in the dialog, shown for real, `edit` runs (with the dialog
    // holding the keyboard), then OK is clicked.
    void EditProperties(const std::function<void(BXPropertiesAudio*)>& edit)
    {
        ModalAnswers answers;
        answers.Then(ShownForReal([&](wxDialog* d) {
            auto* dialog = dynamic_cast<BXPropertiesAudio*>(d);
            if (!dialog || !GiveFocus(dialog)) {
                ADD_FAILURE() << "no properties dialog with the keyboard";
                EndDialog(d, wxID_CANCEL);
                return;
            }
            DialogEnd end(dialog);
            edit(dialog);
            wxWindow* ok = dialog->m_sdbSizerOK;
            Click(ok, wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2));
            if (!end.Wait()) {
                ADD_FAILURE() << "the dialog stayed open after OK";
                EndDialog(dialog, wxID_CANCEL);
            }
        }));
        const wxRect r = frame->m_toolBar->GetToolRect(wxID_PROPERTIES);
        Click(frame->m_toolBar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; })) << "no dialog opened";
        ASSERT_TRUE(GiveFocus(frame));
    }

    // How many pixels of the focus outline's yellow the worksheet shows on screen over a block's
    // header.
    int OutlinePixels(RoadChild n)
    {
        Block* b = ChildBlock(n);
        if (!b || !b->m_bitmap)
            return -1;
        const wxImage shot = GrabWindow(sheet).ConvertToImage();
        const wxRect header(sheet->CalcScrolledPosition(frame->BlockAbsPos(b)),
                            wxSize(b->m_bitmap->GetWidth(), 32));
        int count = 0;
        for (int y = header.y; y < header.GetBottom() && y < shot.GetHeight(); ++y)
            for (int x = header.x; x < header.GetRight() && x < shot.GetWidth(); ++x)
                if (y >= 0 && x >= 0 && shot.GetRed(x, y) == 255 && shot.GetGreen(x, y) == 255 &&
                    shot.GetBlue(x, y) == 0)
                    ++count;
        return count;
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

// A change in Project properties is one step: Ctrl+Z takes it back (the audio files and the
// playlist option), not an earlier edit of the worksheet, and Ctrl+Y brings it again. An OK that
// changed nothing is no step.
TEST_F(Editing, AProjectPropertiesChangeIsOneStep)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    // A script saved with two audio files and the playlist on, opened again.
    frame->OpenProject(frame->SerializeAll(false) + "-1\t1\n-2\t/m/a.wav\n-2\t/m/b.wav\n");
    ASSERT_TRUE(frame->WriteScript());
    frame->OpenScript(script);
    ASSERT_TRUE(GiveFocus(frame));
    EXPECT_TRUE(ToolsShow("---"));

    EditValue(kSay, 0, "bye"); // an earlier step that must stay
    EditProperties([&](BXPropertiesAudio* dialog) {
        wxListCtrl* list = dialog->m_listFiles;
        wxRect row;
        ASSERT_TRUE(list->GetItemRect(0, row));
        Click(list, wxPoint(row.x + 20, row.y + row.height / 2));
        ASSERT_TRUE(Await("the first file selected and Remove offered",
                          [&] { return dialog->m_btnRemove->IsEnabled(); }));
        wxWindow* remove = dialog->m_btnRemove;
        Click(remove, wxPoint(remove->GetSize().x / 2, remove->GetSize().y / 2));
        ASSERT_TRUE(Await("one file left", [&] { return list->GetItemCount() == 1; }));
        wxCheckBox* box = dialog->m_chkPlaylist;
        Click(box, wxPoint(8, box->GetSize().y / 2));
        ASSERT_TRUE(Await("the playlist unticked", [&] { return !box->GetValue(); }));
    });
    EXPECT_TRUE(ToolsShow("SU-"));
    EXPECT_EQ(SavedPlaylist(), "0: /m/b.wav");

    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_EQ(SavedPlaylist(), "1: /m/a.wav /m/b.wav") << "Ctrl+Z took the properties back";
    EXPECT_EQ(SavedValue(kSay, 0), "bye") << "and left the earlier edit alone";
    EXPECT_TRUE(ToolsShow("-UR"));

    EXPECT_TRUE(Key('Y', wxMOD_CONTROL, "Recently \"undone\" action re-done"));
    EXPECT_EQ(SavedPlaylist(), "0: /m/b.wav");
    EXPECT_EQ(SavedValue(kSay, 0), "bye");

    // OK without a change: no step, nothing to save.
    EXPECT_TRUE(ToolsShow("-U-"));
    EditProperties([](BXPropertiesAudio*) {});
    EXPECT_TRUE(ToolsShow("-U-")) << "an unchanged OK is no change";
    EXPECT_TRUE(Key('Z', wxMOD_CONTROL, "Recent action undone"));
    EXPECT_EQ(SavedPlaylist(), "1: /m/a.wav /m/b.wav") << "the step before is the properties'";

    // A new script keeps the project's audio files, and a click on its worksheet is no change.
    ModalAnswers noQuestion; // any dialog fails the test
    const wxRect tool = frame->m_toolBar->GetToolRect(wxID_NEW);
    Click(frame->m_toolBar, tool.GetPosition() + wxPoint(tool.width / 2, tool.height / 2));
    ASSERT_TRUE(Await("the new script", [&] { return frame->GetActiveScript().empty(); }));
    EXPECT_EQ(wxJoin(frame->GetPlaylistFiles(), ' '), "/m/a.wav /m/b.wav");
    ClickEmpty();
    EXPECT_TRUE(ToolsShow("---"));
}

// After Save and after Build & Export the block that had the focus no longer shows its outline,
// also when no block has a warning.
TEST_F(Editing, TheFocusOutlineGoesWithTheFocusOnSaveAndBuild)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    // A sound that exists: no block of the script has a warning.
    const wxString sound = work + "/beep.wav";
    WriteBytes(sound, "RIFF");
    EditValue(kPlay, 0, sound.utf8_str());
    ASSERT_EQ(frame->CheckAllBlocks(), 0);
    const wxString card = work + "/card";
    ASSERT_TRUE(wxMkdir(card));

    struct Case {
        const char* what;
        int key;
        int modifiers;
        const char* status;
        bool chooser; // the export folder is asked for
    } cases[] = {
        {"Ctrl+S", 'S', wxMOD_CONTROL, "Saved script", false},
        {"F7", WXK_F7, wxMOD_NONE, "Script was successfully exported", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooserAnswers chooser;
        if (c.chooser)
            chooser.Then(card);
        ClickBlock(kSay);
        ASSERT_TRUE(Await(
            "the outline around the focused block on screen",
            [&] { return OutlinePixels(kSay) > 100; },
            [&] { return std::to_string(OutlinePixels(kSay)) + " pixels of it"; }));
        EXPECT_TRUE(Key(c.key, c.modifiers, c.status));
        EXPECT_EQ(frame->m_propertyGrid->GetRoot()->GetChildCount(), 0u) << "the grid is empty";
        EXPECT_TRUE(Await(
            "the outline gone from the screen", [&] { return OutlinePixels(kSay) == 0; },
            [&] { return std::to_string(OutlinePixels(kSay)) + " pixels of it"; }));
    }
}

// The project properties dialog: its layout texts, the button rules, moving, adding and removing
// files, and what OK, Cancel and the Properties command hand back.
#include "BXPropertiesAudio.h"
#include "ScriptFixture.h"

#include <wx/bmpbuttn.h>

using namespace guitest;

namespace
{

// Sends a button's click event straight to its handler with the button as the event object. A
// disabled button is pressed this way too, so a move or remove can be tried where no click could
// reach it.
void Press(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Fakes the picker reporting a chosen path. The changed event carries the picker's id and the
// path, and goes to the picker's own handler the way a real choice would.
void Pick(BXPropertiesAudio& dialog, const wxString& path)
{
    wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, dialog.m_filePicker,
                               dialog.m_filePicker->GetId(), path);
    dialog.m_filePicker->GetEventHandler()->ProcessEvent(event);
}

// Joins the list's item texts with single spaces in row order, so a fresh list of Five() reads "1
// 2 3 4 5" and an empty list reads "".
wxString Rows(const BXPropertiesAudio& dialog)
{
    wxString rows;
    for (int i = 0; i < dialog.m_listFiles->GetItemCount(); ++i)
        rows += (i ? " " : "") + dialog.m_listFiles->GetItemText(i);
    return rows;
}

// Gives the indices of selected rows in ascending order, separated by spaces: rows 1 and 2
// selected give "1 2", and no selection gives "".
wxString Selected(const BXPropertiesAudio& dialog)
{
    wxString rows;
    for (int i = 0; i < dialog.m_listFiles->GetItemCount(); ++i)
        if (dialog.m_listFiles->GetItemState(i, wxLIST_STATE_SELECTED))
            rows += wxString::Format(rows.empty() ? "%d" : " %d", i);
    return rows;
}

// Clears the selection of every row first, so only the given rows end up selected; an empty list
// leaves nothing selected.
void Select(BXPropertiesAudio& dialog, std::initializer_list<int> rows)
{
    for (int i = 0; i < dialog.m_listFiles->GetItemCount(); ++i)
        dialog.m_listFiles->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (int r : rows)
        dialog.m_listFiles->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// "Remove, Move up, Move down" enabled states as three letters (y/n).
std::string Buttons(const BXPropertiesAudio& dialog)
{
    std::string s;
    s += dialog.m_btnRemove->IsEnabled() ? 'y' : 'n';
    s += dialog.m_btnMoveUp->IsEnabled() ? 'y' : 'n';
    s += dialog.m_btnMoveDown->IsEnabled() ? 'y' : 'n';
    return s;
}

// Builds five file names, "1" to "5", so the list's order can be read off as digits after a move
// or remove.
wxArrayString Five()
{
    wxArrayString files;
    for (const char* f : {"1", "2", "3", "4", "5"})
        files.Add(f);
    return files;
}

} // namespace

// TearDown destroys every top-level window a test left open and waits until none is left, so no
// dialog or frame carries over into the next test.
class PropertiesDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The window list is copied before the loop, because destroying a window can change the
        // list being walked.
        std::vector<wxWindow*> left(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* w : left)
            w->Destroy();
        WaitFor([] { return wxTopLevelWindows.empty(); });
    }
};

TEST_F(PropertiesDialogTest, StartsWithItsTextsAnEmptyListAndThePlaylistTicked)
{
    BXPropertiesAudio dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Project properties");
    EXPECT_EQ(dialog.m_staticText->GetLabel(), "Additional audio files");
    EXPECT_EQ(dialog.m_btnRemove->GetLabel(), "Remove files");
    EXPECT_EQ(dialog.m_chkPlaylist->GetLabel(), "Create playlist");
    // A picker passes its tip on to the control the pointer rests on.
    EXPECT_EQ(dialog.m_filePicker->GetPickerCtrl()->GetToolTipText(), "Add a track to the list");
    EXPECT_EQ(dialog.m_btnMoveUp->GetToolTipText(), "Move selected file(s) up.");
    EXPECT_EQ(dialog.m_btnMoveDown->GetToolTipText(), "Move selected file(s) down.");
    EXPECT_EQ(dialog.m_btnRemove->GetToolTipText(), "Remove selected files.");
    EXPECT_EQ(dialog.m_chkPlaylist->GetToolTipText(), "Writes a playlist for the tracks.");
    // The box and the dialog's playlist field both start set, before any call to
    // SetOptionPlaylist.
    EXPECT_TRUE(dialog.m_chkPlaylist->GetValue());
    EXPECT_TRUE(dialog.m_playlist);
    EXPECT_EQ(dialog.m_listFiles->GetColumnCount(), 1);
    EXPECT_EQ(dialog.m_listFiles->GetItemCount(), 0);
    // With an empty list nothing can be selected, so Remove, Move up and Move down are all off.
    EXPECT_EQ(Buttons(dialog), "nnn");
}

TEST_F(PropertiesDialogTest, ButtonsFollowTheSelection)
{
    BXPropertiesAudio dialog(nullptr);
    dialog.Show();
    dialog.SetFileList(Five());
    EXPECT_EQ(Rows(dialog), "1 2 3 4 5");
    EXPECT_EQ(Buttons(dialog), "nnn");
    struct Case {
        std::initializer_list<int> rows;
        const char* buttons;
    } cases[] = {
        {{0}, "yny"}, {{4}, "yyn"}, {{0, 4}, "ynn"}, {{2, 3}, "yyy"}, {{}, "nnn"},
    };
    // The first row alone cannot move up ("yny") and the last row alone cannot move down ("yyn").
    // With both ends selected neither move is possible ("ynn"); middle rows allow both moves, and
    // no selection turns all three off.
    for (const Case& c : cases) {
        Select(dialog, c.rows);
        EXPECT_EQ(Buttons(dialog), c.buttons) << Selected(dialog);
    }
}

TEST_F(PropertiesDialogTest, SelectedRowsMoveAsABlock)
{
    BXPropertiesAudio dialog(nullptr);
    dialog.Show();
    struct Case {
        std::initializer_list<int> rows;
        bool up;
        const char* order;
        const char* selected;
        const char* buttons;
    } cases[] = {
        {{2, 3}, true, "1 3 4 2 5", "1 2", "yyy"},  {{1, 2}, true, "2 3 1 4 5", "0 1", "yny"},
        {{1, 2}, false, "1 4 2 3 5", "2 3", "yyy"}, {{2, 3}, false, "1 2 5 3 4", "3 4", "yyn"},
        {{0}, true, "1 2 3 4 5", "0", "yny"}, // at the top already: nothing moves
    };
    // Each case starts again from "1 2 3 4 5". For rows {2, 3} moved up, the items "3" and "4" go
    // to rows 1 and 2 and "2" drops below them, giving "1 3 4 2 5"; the selection follows the
    // moved items to "1 2".
    for (const Case& c : cases) {
        dialog.SetFileList(Five());
        Select(dialog, c.rows);
        // Pressed through the handler, as a disabled button could not be clicked.
        Press(c.up ? (wxWindow*)dialog.m_btnMoveUp : dialog.m_btnMoveDown);
        EXPECT_EQ(Rows(dialog), c.order);
        EXPECT_EQ(Selected(dialog), c.selected);
        EXPECT_EQ(Buttons(dialog), c.buttons) << c.order;
    }
}

TEST_F(PropertiesDialogTest, AddingAndRemovingFiles)
{
    BXPropertiesAudio dialog(nullptr);
    dialog.Show();
    dialog.SetFileList(Five());
    Select(dialog, {1});
    // Each pick appends the path at the end and clears the selection, so after it all three
    // buttons are off.
    Pick(dialog, "/m/a.mp3");
    Pick(dialog, "/m/a.mp3"); // the same track twice is allowed
    EXPECT_EQ(Rows(dialog), "1 2 3 4 5 /m/a.mp3 /m/a.mp3");
    EXPECT_EQ(Selected(dialog), "");
    EXPECT_EQ(Buttons(dialog), "nnn");

    // Rows 0, 2 and 6 hold "1", "3" and the second "/m/a.mp3". Removing them leaves "2 4 5
    // /m/a.mp3" with nothing selected.
    Select(dialog, {0, 2, 6});
    Press(dialog.m_btnRemove);
    EXPECT_EQ(Rows(dialog), "2 4 5 /m/a.mp3");
    EXPECT_EQ(Buttons(dialog), "nnn");
}

TEST_F(PropertiesDialogTest, OkHandsBackTheListAndTheOptionCancelNothing)
{
    // Runs once ending with OK and once with Cancel, each time on a new dialog whose option starts
    // cleared.
    for (bool ok : {true, false}) {
        BXPropertiesAudio dialog(nullptr);
        dialog.SetOptionPlaylist(false);
        EXPECT_FALSE(dialog.m_chkPlaylist->GetValue());
        dialog.SetFileList(Five());
        // The queued actions run only once ShowModal's event loop is running, and pressing OK or
        // Cancel there ends the ShowModal call below.
        dialog.CallAfter([&] {
            Select(dialog, {4});
            // Row 4 holds "5". Moving it up gives "1 2 3 5 4", the order OK must hand back.
            Press(dialog.m_btnMoveUp);
            dialog.m_chkPlaylist->SetValue(true);
            Press(ok ? dialog.m_sdbSizerOK : dialog.m_sdbSizerCancel);
        });
        EXPECT_EQ(dialog.ShowModal(), ok ? wxID_OK : wxID_CANCEL);
        if (ok) {
            // On OK the dialog fills m_files and m_playlist from the list and the box. On Cancel
            // m_files stays empty and m_playlist keeps the false set at the start, although the
            // box was ticked.
            EXPECT_EQ(wxJoin(dialog.m_files, ' '), "1 2 3 5 4");
            EXPECT_TRUE(dialog.m_playlist);
        } else {
            EXPECT_TRUE(dialog.m_files.IsEmpty());
            EXPECT_FALSE(dialog.m_playlist);
        }
    }
}

class PropertiesCommandTest : public ScriptTest
{
};

TEST_F(PropertiesCommandTest, ATargetWithoutAToolEditsTheProjectsAudioFiles)
{
    BXFrame* frame = StartOn("board");
    ASSERT_NE(frame, nullptr);
    // A script with five audio files and the playlist on, opened.
    wxString lines = "-1\t1\n";
    // After the first line, one line is appended per file, giving the script five audio files.
    for (const wxString& f : Five())
        lines += "-2\t" + f + "\n";
    frame->OpenProject(lines);
    ModalAnswers answers;
    // The answer is given for each modal dialog the command opens. Another kind of dialog is
    // cancelled; the properties dialog is shown for real, with wxID_NONE.
    answers.Then([](wxDialog* d) {
        auto* dialog = dynamic_cast<BXPropertiesAudio*>(d);
        if (!dialog)
            return (int)wxID_CANCEL;
        EXPECT_EQ(Rows(*dialog), "1 2 3 4 5");
        // Inside the modal loop, the first file ("1") is removed, the playlist option is cleared,
        // and OK is pressed.
        dialog->CallAfter([dialog] {
            Select(*dialog, {0});
            Press(dialog->m_btnRemove);
            dialog->m_chkPlaylist->SetValue(false);
            Press(dialog->m_sdbSizerOK);
        });
        return (int)wxID_NONE; // shown for real
    });
    Command(frame, wxID_PROPERTIES);
    // The frame takes the dialog's list and option, counts the edit as a change, and sets its
    // status text.
    EXPECT_EQ(wxJoin(frame->GetPlaylistFiles(), ' '), "2 3 4 5");
    EXPECT_FALSE(frame->GetPlaylistOption());
    EXPECT_TRUE(frame->GetHistory().IsChanged());
    EXPECT_EQ(Status(frame), "Properties edited and saved");

    // Cancel: nothing changes, the status text goes.
    ASSERT_TRUE(SaveAs(frame, work + "/properties.zlk"));
    answers.Then([](wxDialog* d) {
        d->CallAfter([d] { d->Close(); }); // the window's frame counts as Cancel
        return (int)wxID_NONE;
    });
    Command(frame, wxID_PROPERTIES);
    EXPECT_EQ(wxJoin(frame->GetPlaylistFiles(), ' '), "2 3 4 5");
    EXPECT_FALSE(frame->GetHistory().IsChanged());
    // A cancelled dialog also clears the status text left by the earlier edit.
    EXPECT_EQ(Status(frame), "");
}

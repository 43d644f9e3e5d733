// File commands: New, Open, Save and Save as with their dialogs, titles, status texts and the
// saved state, and what happens when a file cannot be read or written.
#include "ProjectText.h"
#include "ScriptFile.h"
#include "ScriptFixture.h"
#include "SmallDisk.h"
#include "UserRoad.h"

#include <wx/dir.h>

using namespace guitest;

namespace
{

const std::string kWorksheet =
    Record("event", "Startup", 1) + Record("store", "Copy", 0, {"x", "millis()"}, 8, 26);

// Enter on a message box once it holds the keyboard, and its answer awaited. After the Save menu
// the toolkit still counts its main window as holding the keyboard, so the key cannot be awaited
// as delivered there.
ModalAnswers::Answer EnterOnMessage()
{
    return ShownForReal([](wxDialog* d) {
        if (!GiveFocus(d)) {
            ADD_FAILURE() << "the message never got the keyboard";
            EndDialog(d, wxID_CANCEL);
            return;
        }
        DialogEnd end(d);
        wxUIActionSimulator().Char(WXK_RETURN);
        if (!end.Wait()) {
            ADD_FAILURE() << "the message stayed open after Enter";
            EndDialog(d, wxID_CANCEL);
        }
    });
}

// A text as gtest shows it best.
std::string U8(const wxString& text)
{
    return std::string(text.utf8_str());
}

} // namespace

class FileCommandsTest : public ScriptTest
{
protected:
    BXFrame* StartWithWorksheet()
    {
        BXFrame* frame = StartOn("board");
        if (frame) {
            frame->UnSerializeAll(kWorksheet, false);
            frame->m_txtNotes->SetValue("my notes"); // changed
        }
        return frame;
    }

    // Ctrl+S, as the user saves, to the worksheet that has the keyboard focus; waits until the
    // file exists or a message came.
    void SaveByKey(BXFrame* frame, const wxString& path, const ModalAnswers& answers)
    {
        const size_t seen = answers.Seen().size();
        EXPECT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
        PressKey('S', wxMOD_CONTROL);
        EXPECT_TRUE(WaitFor(
            [&] { return answers.Seen().size() > seen || Status(frame) == "Saved script"; }, 20000))
            << "neither saved nor a message after Ctrl+S: " << U8(path);
    }
};

TEST_F(FileCommandsTest, SaveOfANewScriptAsksForThePathAndAddsTheExtension)
{
    BXFrame* frame = StartWithWorksheet();
    ASSERT_NE(frame, nullptr);
    ChooserAnswers chooser;
    chooser.Then(work + "/demo");
    Command(frame, wxID_SAVE);

    EXPECT_EQ(chooser.LastMessage(), "Save Script");
    EXPECT_EQ(frame->GetActiveScript(), work + "/demo.zlk");
    EXPECT_EQ(frame->GetSavePath(), work);
    EXPECT_EQ(frame->GetTitle(), "Tessel [board] - demo");
    EXPECT_EQ(Status(frame), "Saved script");
    EXPECT_TRUE(Unchanged(frame));
    wxString notes;
    EXPECT_EQ(LoadScript(work + "/demo.zlk", &notes), "[board]\n" + kWorksheet);
    EXPECT_EQ(notes, "my notes");

    // The file exists now: the next Save asks nothing.
    frame->m_txtNotes->SetValue("more notes");
    Command(frame, wxID_SAVE);
    EXPECT_EQ(chooser.Asked(), 1);
    EXPECT_TRUE(Unchanged(frame));
}

TEST_F(FileCommandsTest, SaveAsAsksBeforeItOverwritesAFileThatTheExtensionNames)
{
    BXFrame* frame = StartWithWorksheet();
    ASSERT_NE(frame, nullptr);
    WriteBytes(work + "/old.zlk", "keep me");
    ChooserAnswers chooser;
    ModalAnswers answers;
    chooser.Then(work + "/old");
    answers.Then(wxID_NO);
    Command(frame, wxID_SAVEAS);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Tessel Designer");
    EXPECT_EQ(answers.Seen()[0].message, "The file \"old.zlk\" already exists.\nDo you want to "
                                         "replace it?");
    EXPECT_EQ(ReadFileBytes(work + "/old.zlk"), "keep me");
    EXPECT_TRUE(frame->GetActiveScript().empty());
    EXPECT_FALSE(Unchanged(frame));

    chooser.Then(work + "/old");
    answers.Then(wxID_YES);
    Command(frame, wxID_SAVEAS);
    EXPECT_EQ(frame->GetActiveScript(), work + "/old.zlk");
    EXPECT_EQ(LoadScript(work + "/old.zlk", nullptr), "[board]\n" + kWorksheet);
    EXPECT_TRUE(Unchanged(frame));

    // A typed name that has its extension was asked about by the dialog itself.
    chooser.Then(work + "/old.zlk");
    Command(frame, wxID_SAVEAS);
    EXPECT_EQ(answers.Seen().size(), 2u);
}

TEST_F(FileCommandsTest, AFailedSaveIsReportedAndLeavesTheScriptUnsaved)
{
    BXFrame* frame = StartWithWorksheet();
    ASSERT_NE(frame, nullptr);
    WriteBytes(work + "/plain", "a regular file, not a folder");
    const int saved = frame->GetHistory().SavedPosition();
    ChooserAnswers chooser;
    ModalAnswers answers;
    chooser.Then(work + "/plain/demo.zlk");
    answers.Then(wxID_OK);
    Command(frame, wxID_SAVE);

    // What failed and why, in a plain sentence.
    ASSERT_EQ(answers.Seen().size(), 1u);
    const wxString path = work + "/plain/demo.zlk";
    EXPECT_EQ(U8("The script could not be saved to\n" + path + "\n\nCould not write the file '" +
                 path + "': Not a directory."),
              U8(answers.Seen()[0].message));
    EXPECT_NE(Status(frame), "Saved script");
    EXPECT_TRUE(frame->GetHistory().IsChanged());
    EXPECT_EQ(frame->GetHistory().SavedPosition(), saved);

    // The script is still new: Build & Export asks for a path again, and stops after the failed
    // save: only the save message, no compiler run.
    EXPECT_EQ(frame->GetActiveScript(), "");
    chooser.Then(work + "/plain/demo.zlk");
    answers.Then(wxID_OK);
    Command(frame, ID_EXPORT);
    EXPECT_EQ(chooser.Asked(), 2);
    EXPECT_EQ(answers.Seen().size(), 2u);
    EXPECT_TRUE(answers.Seen()[1].message.StartsWith("The script could not be saved to"));
    EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(FileCommandsTest, AFailedSaveAsLeavesTheScriptItsFileTitleAndUnsavedChanges)
{
    BXFrame* frame = StartWithWorksheet();
    ASSERT_NE(frame, nullptr);
    WriteBytes(work + "/plain", "a regular file, not a folder");
    ModalAnswers answers;
    ChooserAnswers chooser;
    chooser.Then(work + "/demo");
    SaveByKey(frame, work + "/demo.zlk", answers);
    ASSERT_EQ(frame->GetTitle(), "Tessel [board] - demo");
    frame->m_txtNotes->SetValue("later notes");

    // Save as into a place that cannot hold a file; Enter on the message.
    const wxString copy = work + "/plain/copy.zlk";
    chooser.Then(copy);
    answers.Then(EnterOnMessage());
    EXPECT_TRUE(PickFromSaveMenu(frame, wxID_SAVEAS, [&] { return answers.Pending() == 0u; }));
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Tessel Designer");
    EXPECT_EQ(U8("The script could not be saved to\n" + copy + "\n\nCould not write the file '" +
                 copy + "': Not a directory."),
              U8(answers.Seen()[0].message));

    EXPECT_EQ(frame->GetTitle(), "Tessel [board] - demo");
    EXPECT_EQ(frame->GetActiveScript(), work + "/demo.zlk");
    EXPECT_EQ(frame->GetSavePath(), work);
    EXPECT_TRUE(Await("the Save tool enabled",
                      [&] { return frame->m_toolBar->GetToolEnabled(wxID_SAVE); }));

    // Closing asks about the changes, and Yes saves them where the script was.
    answers.Then(EnterOnMessage());
    ASSERT_TRUE(Close(frame));
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_EQ(answers.Seen()[1].message, "Do you wish to save changes?");
    wxString notes;
    EXPECT_EQ(LoadScript(work + "/demo.zlk", &notes), "[board]\n" + kWorksheet);
    EXPECT_EQ(notes, "later notes");
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Recent", "active"), U8(work + "/demo.zlk"));
}

TEST_F(FileCommandsTest, ANewScriptThatCouldNotBeSavedOnClosingAsksForAPathAgain)
{
    BXFrame* frame = StartWithWorksheet();
    ASSERT_NE(frame, nullptr);
    WriteBytes(work + "/plain", "a regular file, not a folder");
    ModalAnswers answers;
    ChooserAnswers chooser;
    // Yes to saving the changes, a path that cannot be written, Enter on the message: the window
    // stays, still with a new script.
    answers.Then(PressIn(WXK_RETURN)).Then(PressIn(WXK_RETURN));
    chooser.Then(work + "/plain/demo");
    frame->Close();
    ASSERT_TRUE(Await("the question and the message", [&] { return answers.Pending() == 0u; }));
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_TRUE(answers.Seen()[1].message.StartsWith("The script could not be saved to"));
    Pump();
    ASSERT_NE(wxTopLevelWindows.Find(frame), nullptr) << "the window stays open";
    EXPECT_EQ(frame->GetTitle(), "Tessel [board] - (new script)");
    EXPECT_EQ(frame->GetActiveScript(), "");

    // The next close asks for a path again.
    answers.Then(PressIn(WXK_RETURN));
    chooser.Then(work + "/demo");
    ASSERT_TRUE(Close(frame));
    EXPECT_EQ(chooser.Asked(), 2);
    EXPECT_EQ(LoadScript(work + "/demo.zlk", nullptr), "[board]\n" + kWorksheet);
}

TEST_F(FileCommandsTest, AFirstSaveOnAFullDiskLeavesNoFile)
{
    BXFrame* frame = StartWithWorksheet();
    ASSERT_NE(frame, nullptr);
    const wxString disk = work + "/disk";
    ASSERT_TRUE(wxMkdir(disk));
    SmallDisk small(std::string(disk.fn_str()), 64 * 1024);
    if (!small.Ok())
        GTEST_SKIP() << small.Why();
    ASSERT_TRUE(small.Fill("filler"));
    ChooserAnswers chooser;
    ModalAnswers answers;
    chooser.Then(disk + "/demo");
    answers.Then(wxID_OK);
    SaveByKey(frame, disk + "/demo.zlk", answers);

    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(U8("The script could not be saved to\n" + disk +
                 "/demo.zlk\n\nCould not write the "
                 "file '" +
                 disk + "/demo.zlk': No space left on device."),
              U8(answers.Seen()[0].message));
    wxArrayString left;
    wxDir::GetAllFiles(disk, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(left, wxArrayString(1, disk + "/filler"));
    EXPECT_FALSE(Unchanged(frame));
}

TEST_F(FileCommandsTest, ANameOfTheLongestLengthSavesAndOpens)
{
    // 251 characters typed; with the extension the name has the 255 bytes a name can have.
    BXFrame* frame = StartWithWorksheet();
    ASSERT_NE(frame, nullptr);
    const wxString typed = work + "/" + wxString('n', 251);
    const wxString path = typed + ".zlk";
    ChooserAnswers chooser;
    ModalAnswers answers;
    chooser.Then(typed);
    SaveByKey(frame, path, answers);
    EXPECT_EQ(answers.Seen().size(), 0u);
    EXPECT_EQ(Status(frame), "Saved script");
    EXPECT_TRUE(Unchanged(frame));
    wxArrayString files;
    wxDir::GetAllFiles(work, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files, wxArrayString(1, &path));

    Command(frame, wxID_NEW); // saved: asks nothing
    ASSERT_EQ(frame->GetBlockRoot().m_next, nullptr);
    chooser.Then(path);
    Command(frame, wxID_OPEN);
    EXPECT_EQ(Status(frame), "Opened script");
    EXPECT_EQ(frame->SerializeAll(false), kWorksheet);
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "my notes");
}

TEST_F(FileCommandsTest, OpenReadsTheScriptAndStartsAFreshHistory)
{
    BXFrame* frame = StartOn("board");
    ASSERT_NE(frame, nullptr);
    // A script of the target "other", written as the designer writes one.
    Block blocks;
    ReadProjectText(kWorksheet, &frame->GetToolList(), &blocks, nullptr, nullptr);
    ASSERT_TRUE(SaveScript(work + "/two.zlk", "other", &blocks, &frame->GetToolList(),
                           frame->GetSystemFuncs(), kWorksheet + "-1\t0\n-2\t/a/song.mp3\n",
                           "line one\nline two"));
    blocks.DeleteTree();

    ChooserAnswers chooser;
    chooser.Then(work + "/two.zlk");
    Command(frame, wxID_OPEN);
    EXPECT_EQ(chooser.LastMessage(), "Load Script");
    EXPECT_EQ(frame->GetActiveScript(), work + "/two.zlk");
    EXPECT_EQ(frame->GetTargetName(), "other");
    EXPECT_EQ(frame->GetTitle(), "Tessel [other] - two");
    EXPECT_EQ(frame->SerializeAll(false), kWorksheet);
    ASSERT_EQ(frame->GetPlaylistFiles().GetCount(), 1u);
    EXPECT_EQ(frame->GetPlaylistFiles()[0], "/a/song.mp3");
    EXPECT_FALSE(frame->GetPlaylistOption());
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "line one\nline two");
    EXPECT_EQ(Status(frame), "Opened script");
    // The history starts with the project as read; the target stays with the file.
    EXPECT_EQ(frame->GetHistory().Entries().GetCount(), 1u);
    EXPECT_EQ(frame->GetHistory().Entries()[0], kWorksheet + "-1\t0\n-2\t/a/song.mp3\n");
    EXPECT_TRUE(Unchanged(frame));
}

TEST_F(FileCommandsTest, AFailedOpenLeavesANewUnnamedScript)
{
    BXFrame* frame = StartOn("board");
    ASSERT_NE(frame, nullptr);
    WriteBytes(work + "/notes.zlk", "just some text\nno designer data\n");
    ChooserAnswers chooser;
    ModalAnswers answers;
    chooser.Then(work + "/notes.zlk");
    answers.Then(wxID_OK);
    Command(frame, wxID_OPEN);

    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Error opening file");
    EXPECT_EQ(answers.Seen()[0].message, "This script could not be opened.\nThe file may not have "
                                         "been created with Tessel Designer");
    EXPECT_TRUE(frame->GetActiveScript().empty());
    EXPECT_EQ(frame->GetTitle(), "Tessel [board] - (new script)");
    EXPECT_NE(Status(frame), "Opened script");
    EXPECT_EQ(frame->GetBlockRoot().m_next, nullptr);

    // A later Save asks for a path: the unreadable file is never written.
    chooser.Then("");
    Command(frame, wxID_SAVE);
    EXPECT_EQ(chooser.Asked(), 2);
    EXPECT_EQ(ReadFileBytes(work + "/notes.zlk"), "just some text\nno designer data\n");
    ASSERT_TRUE(Close(frame));
    EXPECT_EQ(IniValue(stage.ReadSettings(), "Recent", "active"), "");
}

TEST_F(FileCommandsTest, AnOpenThatCannotReadTheFileSaysWhy)
{
    // A folder picked where a file was expected, and a script whose notes hold more than any
    // script can: the usual message and, below it, why.
    BXFrame* frame = StartOn("board");
    ASSERT_NE(frame, nullptr);
    const wxString folder = work + "/folder.zlk";
    ASSERT_TRUE(wxMkdir(folder));
    const wxString huge = work + "/huge.zlk";
    WriteBytes(huge, "// huge.zlk\n//\n// " + std::string(MaxScriptKeptChars + 1, 'n') +
                         "\n\n//-Begin [board]\n//- " + Record("event", "Startup", 0) + "//-End\n");
    const struct {
        wxString path;
        wxString reason;
    } cases[] = {
        {folder, "Could not open '" + folder + "': it is a folder, not a file."},
        {huge, "The file '" + huge +
                   "' holds more than 4 MiB of notes and blocks, more than any script; it is not "
                   "read."},
    };
    for (const auto& c : cases) {
        ChooserAnswers chooser;
        ModalAnswers answers;
        chooser.Then(c.path);
        answers.Then(wxID_OK);
        Command(frame, wxID_OPEN);
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(answers.Seen()[0].title, "Error opening file");
        EXPECT_EQ(U8("This script could not be opened.\nThe file may not have been created with "
                     "Tessel Designer\n\n" +
                     c.reason),
                  U8(answers.Seen()[0].message));
        EXPECT_TRUE(frame->GetActiveScript().empty());
        EXPECT_EQ(frame->GetBlockRoot().m_next, nullptr);
    }
}

TEST_F(FileCommandsTest, OpenWithBlocksThePalettesDoNotKnowSaysHowManyAndLeavesTheScriptUnnamed)
{
    BXFrame* frame = StartOn("board");
    ASSERT_NE(frame, nullptr);
    // An unknown event with one nested block, then a known one.
    WriteBytes(work + "/foreign.zlk",
               "// foreign.zlk\n//\n\n//-Begin [board]\n//- " + Record("event", "Unknown", 1) +
                   "//- " + Record("store", "Copy", 0, {"y", "5"}) + "//- " +
                   Record("event", "Startup", 1) + "//- " +
                   Record("store", "Copy", 0, {"x", "millis()"}, 8, 26) + "//-End\n");
    const std::string before = ReadFileBytes(work + "/foreign.zlk");
    ChooserAnswers chooser;
    ModalAnswers answers;
    chooser.Then(work + "/foreign.zlk");
    answers.Then(wxID_OK);
    Command(frame, wxID_OPEN);

    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_TRUE(answers.Seen()[0].message.StartsWith("2 block(s) of this script are not known"))
        << answers.Seen()[0].message;
    EXPECT_EQ(frame->SerializeAll(false), kWorksheet);
    EXPECT_TRUE(frame->GetActiveScript().empty());
    EXPECT_EQ(frame->GetTitle(), "Tessel [board] - (new script)");

    chooser.Then("");
    Command(frame, wxID_SAVE);
    EXPECT_EQ(ReadFileBytes(work + "/foreign.zlk"), before);
}

TEST_F(FileCommandsTest, NewAsksAboutUnsavedChanges)
{
    BXFrame* frame = StartWithWorksheet();
    ASSERT_NE(frame, nullptr);
    ModalAnswers answers;
    ChooserAnswers chooser;

    answers.Then(wxID_CANCEL);
    Command(frame, wxID_NEW);
    EXPECT_EQ(answers.Seen().back().message, "Do you wish to save changes?");
    EXPECT_EQ(answers.Seen().back().title, "Unsaved changes");
    EXPECT_EQ(frame->SerializeAll(false), kWorksheet);

    // Yes on a new script asks for a path; cancelling that stops New.
    answers.Then(wxID_YES);
    chooser.Then("");
    Command(frame, wxID_NEW);
    EXPECT_EQ(frame->SerializeAll(false), kWorksheet);

    answers.Then(wxID_NO);
    Command(frame, wxID_NEW);
    EXPECT_EQ(frame->GetBlockRoot().m_next, nullptr);
    EXPECT_EQ(frame->m_txtNotes->GetValue(), "Created with Tessel Designer [7116M]");
    EXPECT_EQ(Status(frame), "New script started");
    EXPECT_EQ(frame->GetTitle(), "Tessel [board] - (new script)");
    EXPECT_EQ(frame->GetHistory().Entries().GetCount(), 1u);
    EXPECT_TRUE(frame->GetHistory().Entries()[0].empty());
    EXPECT_TRUE(Unchanged(frame));

    // Unchanged now: New asks nothing.
    Command(frame, wxID_NEW);
    EXPECT_EQ(answers.Seen().size(), 3u);
}

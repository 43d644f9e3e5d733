// Build & Export: the compiler run with its arguments, messages mapped to blocks, the export to a
// folder with media and playlist, the transfer tool, the busy notice, and every way they fail.
#include "CardExport.h"
#include "Focus.h"
#include "HangingTool.h"
#include "ProgramRun.h"
#include "ScriptFile.h"
#include "ScriptFixture.h"
#include "SmallDisk.h"
#include "ZelkCheck.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <wx/regex.h>

#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace guitest;

namespace
{

// Copy a board value into x, play the bell, copy another into z; the broken Copy block between them
// ("buttons() +") leaves an empty operand.
std::string Worksheet(const wxString& bell, bool broken)
{
    return Record("event", "Startup", broken ? 4 : 3) +
           Record("store", "Copy", 0, {"x", "millis()"}, 8, 26) +
           (broken ? Record("store", "Copy", 0, {"y", "buttons() +"}, 8, 58) : std::string()) +
           Record("action", "Play", 0, {bell.utf8_str().data(), "80"}, 8, broken ? 90 : 58) +
           Record("store", "Copy", 0, {"z", "buttons()"}, 8, broken ? 122 : 90);
}

// The lines of the single-choice dialog that lists the compiler's output.
wxArrayString ListedLines(wxDialog* dialog)
{
    for (wxWindow* w : dialog->GetChildren())
        if (auto* list = dynamic_cast<wxListBox*>(w))
            return list->GetStrings();
    return wxArrayString();
}

Block* Child(BXFrame* frame, int n)
{
    Block* b = frame->GetBlockRoot().m_next->m_childroot->m_next;
    while (b && n-- > 0)
        b = b->m_next;
    return b;
}

// Build folders left in the temporary folder.
int BuildFoldersLeft()
{
    wxArrayString found;
    wxDir dir(wxFileName::GetTempDir());
    wxString name;
    int n = 0;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, "tessel-build-*"); more;
         more = dir.GetNext(&name))
        ++n;
    return n;
}

// Every file under a folder by its path below the folder, with its size and a digest of its
// bytes: what an export left on the card, temporary files included.
std::map<wxString, std::string> CardFiles(const wxString& card)
{
    std::map<wxString, std::string> files;
    wxArrayString found;
    wxDir::GetAllFiles(card, &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& f : found) {
        const std::string bytes = ReadFileBytes(f);
        files[f.Mid(card.length() + 1)] = std::to_string(bytes.size()) + " bytes #" +
                                          std::to_string(std::hash<std::string>()(bytes));
    }
    return files;
}

// Where an export puts the program, the media and the playlist on a card.
struct CardPlaces {
    explicit CardPlaces(const wxString& card)
        : program(card + "/" + ProgramFileName), media(card + "/" + CardMediaFolder),
          playlist(media + "/" + PlaylistFileName)
    {
    }
    wxString program, media, playlist;
};

// A text as gtest shows it best.
std::string U8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// What CardFiles() gives for a file of these bytes.
std::string Digest(const std::string& bytes)
{
    return std::to_string(bytes.size()) + " bytes #" +
           std::to_string(std::hash<std::string>()(bytes));
}

// The lines of a message that are neither time-stamped nor prefixed like the toolkit's log lines.
int LogLikeLines(const wxString& message)
{
    static const wxRegEx logLine("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]|Error: |\\(error [0-9]+",
                                 wxRE_EXTENDED);
    int n = 0;
    for (const wxString& line : wxSplit(message, '\n', '\0'))
        if (logLine.Matches(line))
            ++n;
    return n;
}

// A text of a window other than the main window that is shown now, by the start of its label
// (null: none).
wxStaticText* ShownText(BXFrame* frame, const wxString& start)
{
    for (wxWindow* top : wxTopLevelWindows) {
        if (top == frame || !top->IsShown())
            continue;
        wxWindowList pending(top->GetChildren());
        while (!pending.empty()) {
            wxWindow* w = pending.front();
            pending.pop_front();
            for (wxWindow* c : w->GetChildren())
                pending.push_back(c);
            auto* text = dynamic_cast<wxStaticText*>(w);
            if (text && text->GetLabelText().StartsWith(start))
                return text;
        }
    }
    return nullptr;
}

// Whether a label is on screen whole: as tall as its text and inside its window.
bool ShownWhole(wxStaticText* text)
{
    if (!text || !text->IsShownOnScreen())
        return false;
    wxWindow* top = wxGetTopLevelParent(text);
    const wxRect inside(wxPoint(0, 0), top->GetClientSize());
    const wxRect at(top->ScreenToClient(text->GetScreenPosition()), text->GetSize());
    return at.height >= text->GetBestSize().y && at.width >= text->GetBestSize().x &&
           inside.Contains(at);
}

} // namespace

class ExportTest : public ScriptTest
{
protected:
    BXFrame* StartWith(const char* target, bool broken)
    {
        InstallTool(stage, "zelkcc");
        InstallTool(stage, "srb-transfer");
        InstallTool(stage, "srb-properties");
        BXFrame* frame = StartOn(target);
        if (!frame)
            return nullptr;
        bell = work + "/bell.wav";
        WriteBytes(bell, "RIFF bell");
        frame->UnSerializeAll(Worksheet(bell, broken), false);
        EXPECT_TRUE(SaveAs(frame, work + "/my script.zlk"));
        return frame;
    }

    // The project's audio files and playlist option, as a script that holds them opens.
    static void SetPlaylist(BXFrame* frame, const std::vector<wxString>& files, bool option)
    {
        wxString lines = wxString::Format("-1\t%d\n", option ? 1 : 0);
        for (const wxString& f : files)
            lines += "-2\t" + f + "\n";
        frame->OpenProject(frame->SerializeAll(false) + lines);
    }

    // Build & Export with its key, as the user starts it; returns when the message about it has
    // been answered.
    void ExportByKey(BXFrame* frame, const ModalAnswers& answers)
    {
        const size_t seen = answers.Seen().size();
        EXPECT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
        PressKey(WXK_F7);
        EXPECT_TRUE(WaitFor([&] { return answers.Seen().size() > seen; }, 30000))
            << "no message after F7; status: " << Status(frame);
    }

    // Build & Export with its key and `card` chosen, for an export that fails: the text of the one
    // message that says what failed.
    wxString FailedExportMessage(BXFrame* frame, ChooserAnswers& chooser, const wxString& card)
    {
        ModalAnswers answers;
        chooser.Then(card);
        answers.Then(wxID_OK);
        ExportByKey(frame, answers);
        EXPECT_EQ(answers.Seen().size(), 1u);
        return answers.Seen().empty() ? wxString("<no message>") : answers.Seen()[0].message;
    }

    // Build & Export with its key, for a run that must end in success (told by this run's own
    // status text).
    ::testing::AssertionResult ExportsByKey(BXFrame* frame)
    {
        frame->m_statusBar->SetStatusText("-");
        EXPECT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
        PressKey(WXK_F7);
        return Await(
            "the export's success on the status bar",
            [&] { return Status(frame) == "Script was successfully exported"; },
            [&] { return "status \"" + U8(Status(frame)) + "\""; }, 30000);
    }

    wxString bell;
};

TEST_F(ExportTest, CompilerMessagesMarkTheBlocksAndStopTheExport)
{
    BXFrame* frame = StartWith("board", true);
    ASSERT_NE(frame, nullptr);
    ModalAnswers answers;
    wxArrayString listed;
    answers.Then([&](wxDialog* d) {
        listed = ListedLines(d);
        return wxID_OK;
    });
    Command(frame, ID_EXPORT); // no folder chooser is expected

    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Tessel Designer");
    const std::string script = ReadFileBytes(frame->GetActiveScript());
    const std::vector<zelk::Message> expected = zelk::Check(script);
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(listed.GetCount(), 1u);
    EXPECT_EQ(listed[0], zelk::Format(frame->GetActiveScript().utf8_str().data(), expected[0]));
    EXPECT_EQ(Child(frame, 1)->GetErrorString(), "A parameter has invalid content");
    EXPECT_EQ(Child(frame, 1)->m_firstline, expected[0].line);
    for (int n : {0, 2, 3})
        EXPECT_TRUE(Child(frame, n)->GetErrorString().empty()) << n;
    EXPECT_NE(Status(frame), "Script was successfully exported");
    EXPECT_EQ(BuildFoldersLeft(), 0);
}

TEST_F(ExportTest, MessageLinesGiveTheirBlocksTheTextOfTheirNumber)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    // Ranges as a save would leave them: Set 10, Play 11, Wait 12.
    for (int n = 0; n < 3; ++n)
        Child(frame, n)->m_firstline = Child(frame, n)->m_lastline = 10 + n;
    frame->GetBlockRoot().m_next->m_firstline = 10;
    frame->GetBlockRoot().m_next->m_lastline = 12;
    Child(frame, 2)->SetErrorString("The parameter must not be empty");

    const wxArrayString lines = [] {
        wxArrayString l;
        l.Add("s.zlk(10) : error 17: undefined symbol \"n_y\"");
        l.Add("Zelk compiler (stand-in)");                     // no message
        l.Add("/a (b)/s.zlk(11) : warning 213: tag mismatch"); // parenthesis in the path
        l.Add("s.zlk(12) : error 35: argument type mismatch (argument 1)");
        l.Add("s.zlk(99) : fatal error 100: cannot read from file");
        return l;
    }();
    EXPECT_EQ(frame->MarkCompilerMessages(lines), 4);
    EXPECT_EQ(Child(frame, 0)->GetErrorString(),
              "A store field (or \"variable\" has no name, or the name is invalid)");
    EXPECT_EQ(Child(frame, 1)->GetErrorString(),
              "A parameter does not have the correct type (string, number or true/false symbol)");
    // A text from the parameter checks stays.
    EXPECT_EQ(Child(frame, 2)->GetErrorString(), "The parameter must not be empty");

    // Other numbers: their own text after the last colon; a later message replaces an earlier one.
    Child(frame, 0)->SetErrorString("");
    wxArrayString more;
    more.Add("s.zlk(10) : error 100: undefined symbol");
    more.Add("s.zlk(11) : error 29: x");
    frame->MarkCompilerMessages(more);
    EXPECT_EQ(Child(frame, 0)->GetErrorString(), "Compiler error 100: undefined symbol");
    EXPECT_EQ(Child(frame, 1)->GetErrorString(),
              "A parameter does not have the correct type (string, number or true/false symbol)");
    more.Clear();
    more.Add("s.zlk(10) : error 35: x");
    frame->MarkCompilerMessages(more);
    EXPECT_EQ(Child(frame, 0)->GetErrorString(),
              "This block cannot mix text parameters and numeric parameters");
}

TEST_F(ExportTest, FindBlockLineFindsTheInnermostBlockAndTheFirstSibling)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    Block* event = frame->GetBlockRoot().m_next;
    event->m_firstline = 5;
    event->m_lastline = 20;
    Child(frame, 0)->m_firstline = Child(frame, 0)->m_lastline = 6;
    Child(frame, 1)->m_firstline = 7;
    Child(frame, 1)->m_lastline = 9;
    Child(frame, 2)->m_firstline = 8; // overlaps the sibling before it
    Child(frame, 2)->m_lastline = 8;
    EXPECT_EQ(frame->FindBlockLine(&frame->GetBlockRoot(), 6), Child(frame, 0));
    EXPECT_EQ(frame->FindBlockLine(&frame->GetBlockRoot(), 8), Child(frame, 1));
    EXPECT_EQ(frame->FindBlockLine(&frame->GetBlockRoot(), 15), event);
    EXPECT_EQ(frame->FindBlockLine(&frame->GetBlockRoot(), 21), nullptr);
    EXPECT_EQ(frame->FindBlockLine(&frame->GetBlockRoot(), 0), nullptr);
}

TEST_F(ExportTest, ExportWritesProgramMediaAndPlaylistToTheChosenFolder)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    wxMkdir(work + "/a");
    wxMkdir(work + "/b");
    WriteBytes(work + "/a/song.mp3", "ID3 song");
    WriteBytes(work + "/b/beep", "beep bytes");
    SetPlaylist(frame, {work + "/a/song.mp3", work + "/b/beep"}, true);
    const wxString card = work + "/card";
    const CardPlaces on(card);
    wxMkdir(card);
    wxMkdir(on.media);
    WriteBytes(on.playlist, "[Playlist]\nFile1=old\nFile9=stale\n");
    WriteBytes(on.program, "old program");

    ChooserAnswers chooser;
    chooser.Then(card);
    Command(frame, ID_EXPORT);

    EXPECT_EQ(chooser.LastMessage(), "Export folder (memory card)");
    EXPECT_EQ(frame->GetExportPath(), card);
    EXPECT_EQ(Status(frame), "Script was successfully exported");
    EXPECT_EQ(ReadFileBytes(on.program), zelk::Compile(ReadFileBytes(frame->GetActiveScript())));
    EXPECT_EQ(ReadFileBytes(on.media + "/bell.wav"), "RIFF bell");
    EXPECT_EQ(ReadFileBytes(on.media + "/song.mp3"), "ID3 song");
    EXPECT_EQ(ReadFileBytes(on.media + "/beep"), "beep bytes");
    EXPECT_EQ(ReadFileBytes(on.playlist),
              U8("[Playlist]\nFile1=" + CardMediaPath("song.mp3") +
                 "\nFile2=" + CardMediaPath("beep") + "\nNumberOfEntries=2\nVersion=2\n"));
    EXPECT_EQ(BuildFoldersLeft(), 0);

    // Playlist off: the old one goes and none is written; the media stay.
    SetPlaylist(frame, {work + "/a/song.mp3", work + "/b/beep"}, false);
    WriteBytes(on.playlist, "[Playlist]\nFile1=old\nNumberOfEntries=1\nVersion=2\n");
    chooser.Then(card + "/");
    Command(frame, ID_EXPORT);
    EXPECT_EQ(Status(frame), "Script was successfully exported");
    EXPECT_FALSE(wxFileExists(on.playlist));
    EXPECT_EQ(ReadFileBytes(on.media + "/beep"), "beep bytes");

    // A card without a media folder gets a new one.
    wxFileName::Rmdir(on.media, wxPATH_RMDIR_RECURSIVE);
    WriteBytes(card + "/x", "");
    chooser.Then(card);
    Command(frame, ID_EXPORT);
    EXPECT_TRUE(wxDirExists(on.media));
    EXPECT_FALSE(wxFileExists(on.playlist));
    EXPECT_EQ(ReadFileBytes(on.media + "/beep"), "beep bytes");

    // A cancelled folder choice exports nothing and reports nothing.
    frame->m_statusBar->SetStatusText("");
    chooser.Then("");
    Command(frame, ID_EXPORT);
    EXPECT_EQ(Status(frame), "");
}

TEST_F(ExportTest, AnExportThatCannotWriteSaysWhatFailed)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    // The bell that the Play block names is one of the audio files too: one file, named once.
    SetPlaylist(frame, {bell, work + "/missing.mp3"}, true);
    const wxString card = work + "/card";
    const CardPlaces on(card);
    wxMkdir(card);
    WriteBytes(on.media, "a file where the media folder should be");
    ChooserAnswers chooser;
    const wxString message = FailedExportMessage(frame, chooser, card);

    // Each step that failed, once, in plain sentences that say why.
    const wxString expected = "The script was not exported completely. These steps failed:\n"
                              "- Could not open the folder '" +
                              on.media +
                              "': Not a directory.\n"
                              "- Could not write the file '" +
                              on.media +
                              "/bell.wav': Not a "
                              "directory.\n"
                              "- Could not read the file '" +
                              work +
                              "/missing.mp3': No such file or directory.\n"
                              "- Could not write the file '" +
                              on.playlist + "': Not a directory.";
    EXPECT_EQ(U8(expected), U8(message));
    EXPECT_NE(Status(frame), "Script was successfully exported");
}

// A sound that the program plays and that was moved away since the last export: the export names
// it like any other file it could not copy, and the success of the export before does not stay.
TEST_F(ExportTest, ASoundMovedAwayIsReportedByNameAndNoSuccessStands)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    const wxString card = work + "/card";
    const CardPlaces on(card);
    ASSERT_TRUE(wxMkdir(card));
    ChooserAnswers chooser;
    chooser.Then(card);
    ASSERT_TRUE(ExportsByKey(frame));
    EXPECT_EQ(ReadFileBytes(on.media + "/bell.wav"), "RIFF bell");

    ASSERT_TRUE(wxRenameFile(bell, work + "/elsewhere.wav"));
    EXPECT_EQ(U8(FailedExportMessage(frame, chooser, card)),
              U8("The script was not exported completely. These steps failed:\n"
                 "- Could not read the file '" +
                 bell + "': No such file or directory."));
    EXPECT_EQ(U8(Status(frame)), "");
    // Everything else is on the card.
    EXPECT_EQ(ReadFileBytes(on.program), zelk::Compile(ReadFileBytes(frame->GetActiveScript())));
}

// Whichever way a build or an export fails after one that succeeded, the earlier success does not
// stay on the status bar.
TEST_F(ExportTest, NoEarlierSuccessStandsAfterAFailedBuildOrExport)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    const wxString card = work + "/card";
    ASSERT_TRUE(wxMkdir(card));
    WriteBytes(work + "/file", "");
    const struct {
        const char* what;
        const char* compiler; // the stand-in compiler's script; null: the stand-in itself
        bool chosen;          // a folder is asked for
        wxString folder;      // and this one is chosen ("": the choice cancelled)
        bool message;         // a message says what failed
    } cases[] = {
        {"messages from the compiler", "echo 'my script.zlk(1) : error 29: x' >&2\nexit 1\n", false,
         "", true},
        {"a compiler that writes no program", "exit 0\n", false, "", true},
        {"a card that cannot be written", nullptr, true, work + "/file/card", true},
        {"the folder choice cancelled", nullptr, true, "", false},
    };
    ChooserAnswers chooser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstallTool(stage, "zelkcc");
        chooser.Then(card);
        ASSERT_TRUE(ExportsByKey(frame));
        if (c.compiler)
            InstallScript(stage, "zelkcc", c.compiler);
        if (c.chosen)
            chooser.Then(c.folder);
        const int asked = chooser.Asked();
        ModalAnswers answers;
        if (c.message) {
            answers.Then(wxID_OK);
            ExportByKey(frame, answers);
        } else {
            ASSERT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
            PressKey(WXK_F7);
            ASSERT_TRUE(Await(
                "the export folder asked for", [&] { return chooser.Asked() > asked; }, {}, 30000));
        }
        EXPECT_EQ(chooser.Asked(), asked + (c.chosen ? 1 : 0));
        EXPECT_EQ(U8(Status(frame)), "");
    }
}

TEST_F(ExportTest, NoEarlierSuccessStandsAfterAFailedTransfer)
{
    BXFrame* frame = StartWith("board-usb", false);
    ASSERT_NE(frame, nullptr);
    const wxString board = work + "/board";
    ASSERT_TRUE(wxMkdir(board));
    wxSetEnv("SRB_TRANSFER_DIR", board);
    const bool transferred = ExportsByKey(frame);
    wxUnsetEnv("SRB_TRANSFER_DIR");
    ASSERT_TRUE(transferred);

    ModalAnswers answers;
    answers.Then(wxID_OK);
    ExportByKey(frame, answers);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].message,
              "Transfer failed with message:\nNo board found (SRB_TRANSFER_DIR is not set).");
    EXPECT_EQ(U8(Status(frame)), "");
}

TEST_F(ExportTest, AFullCardKeepsEveryOldFileWhole)
{
    // A card with an old program, sound and playlist and 16 KiB of room; the new program and the
    // new sound are larger than that.
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    InstallScript(stage, "zelkcc",
                  "out=${3#-o:}\nhead -c 50000 /dev/zero | tr '\\0' 'P' > \"$out\"\n");
    WriteBytes(bell, std::string(30000, 'B'));
    wxMkdir(work + "/a");
    WriteBytes(work + "/a/song.mp3", "ID3 song");
    SetPlaylist(frame, {work + "/a/song.mp3"}, true);
    const wxString card = work + "/card";
    ASSERT_TRUE(wxMkdir(card));
    SmallDisk disk(std::string(card.fn_str()), 64 * 1024);
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why();
    const CardPlaces on(card);
    wxMkdir(on.media);
    WriteBytes(on.program, std::string(20000, 'O'));
    WriteBytes(on.media + "/bell.wav", "old bell");
    WriteBytes(on.playlist, "[Playlist]\nFile1=old\n");
    ASSERT_TRUE(disk.Fill("filler", 16384));
    std::map<wxString, std::string> expected = CardFiles(card);

    ChooserAnswers chooser;
    ModalAnswers answers;
    chooser.Then(card);
    answers.Then(wxID_OK);
    ExportByKey(frame, answers);

    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].message,
              "The script was not exported completely. These steps failed:\n"
              "- Could not write the file '" +
                  on.program +
                  "': No space left on device.\n"
                  "- Could not write the file '" +
                  on.media + "/bell.wav': No space left on device.");
    EXPECT_NE(Status(frame), "Script was successfully exported");
    // The old program and sound stay whole; what fitted is new; no other file is left.
    expected[CardMediaPath("song.mp3")] = Digest("ID3 song");
    expected[CardMediaPath(PlaylistFileName)] = Digest(
        U8("[Playlist]\nFile1=" + CardMediaPath("song.mp3") + "\nNumberOfEntries=1\nVersion=2\n"));
    EXPECT_EQ(expected, CardFiles(card));

    // Quite full: a new playlist does not fit either, and the old one stays.
    ASSERT_TRUE(disk.Fill("filler2"));
    WriteBytes(work + "/a/beep", "beep");
    SetPlaylist(frame, {work + "/a/song.mp3", work + "/a/beep"}, true);
    expected = CardFiles(card);
    chooser.Then(card);
    answers.Then(wxID_OK);
    ExportByKey(frame, answers);
    ASSERT_EQ(answers.Seen().size(), 2u);
    const wxString message = answers.Seen()[1].message;
    EXPECT_TRUE(message.Contains("\n- Could not write the file '" + on.media + "/beep': "))
        << message;
    EXPECT_TRUE(message.Contains("\n- Could not write the file '" + on.playlist + "'")) << message;
    EXPECT_EQ(expected, CardFiles(card));
}

TEST_F(ExportTest, AnExportNeverWritesThroughALinkOnTheCard)
{
    // A prepared card whose program is a link to a file outside it and whose media folder is a
    // link to a folder outside it: the program lands on the card in the link's place, the media
    // are refused in a sentence, and nothing outside the card changes.
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    const wxString card = work + "/card";
    ASSERT_TRUE(wxMkdir(card));
    const CardPlaces on(card);
    const wxString outside = work + "/outside.vxe";
    WriteBytes(outside, "not the card's");
    ASSERT_TRUE(wxMkdir(work + "/elsewhere"));
    ASSERT_EQ(0, symlink(outside.fn_str(), on.program.fn_str()));
    ASSERT_EQ(0, symlink((work + "/elsewhere").fn_str(), on.media.fn_str()));

    ChooserAnswers chooser;
    EXPECT_EQ(U8(FailedExportMessage(frame, chooser, card)),
              U8("The script was not exported completely. These steps failed:\n"
                 "- Could not open the folder '" +
                 on.media +
                 "': it is a link, and an export never follows a link on the card.\n"
                 "- Could not write the file '" +
                 on.media +
                 "/bell.wav': its folder is a link, and an export never follows a link on "
                 "the card."));
    EXPECT_EQ(ReadFileBytes(outside), "not the card's");
    EXPECT_EQ(ReadFileBytes(on.program), zelk::Compile(ReadFileBytes(frame->GetActiveScript())));
    wxArrayString elsewhere;
    wxDir::GetAllFiles(work + "/elsewhere", &elsewhere, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_TRUE(elsewhere.IsEmpty());
}

TEST_F(ExportTest, OnlyTheStartOfAnEndlessCompilerOutputIsListed)
{
    // A compiler that writes far more messages than anyone reads: the list shows the first ones
    // and says that the rest is left out; the blocks are marked as always.
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    InstallScript(stage, "zelkcc",
                  "yes 'my script.zlk(1) : error 29: x' | head -n 100000 >&2\nexit 1\n");
    ModalAnswers answers;
    wxArrayString listed;
    answers.Then([&](wxDialog* d) {
        listed = ListedLines(d);
        return wxID_OK;
    });
    Command(frame, ID_EXPORT);
    ASSERT_EQ(answers.Seen().size(), 1u);
    ASSERT_EQ(listed.GetCount(), MaxKeptOutputLines + 1);
    EXPECT_EQ(listed[0], "my script.zlk(1) : error 29: x");
    EXPECT_EQ(listed.Last(), "(The rest of the compiler's output is left out.)");
}

TEST_F(ExportTest, ALockedCardIsReportedInPlainSentences)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    const wxString card = work + "/card";
    ASSERT_TRUE(wxMkdir(card));
    SmallDisk disk(std::string(card.fn_str()), 64 * 1024);
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why();
    const CardPlaces on(card);
    wxMkdir(on.media);
    WriteBytes(on.program, "old program");
    WriteBytes(on.playlist, "[Playlist]\nFile1=old\n");
    ASSERT_TRUE(disk.ReadOnly());
    const std::map<wxString, std::string> before = CardFiles(card);

    ChooserAnswers chooser;
    const wxString message = FailedExportMessage(frame, chooser, card);

    // The playlist that could not be deleted reads like the others.
    EXPECT_EQ(message, "The script was not exported completely. These steps failed:\n"
                       "- Could not write the file '" +
                           on.program +
                           "': Read-only file system.\n"
                           "- Could not write the file '" +
                           on.media +
                           "/bell.wav': Read-only file system.\n"
                           "- Could not delete the file '" +
                           on.playlist + "': Read-only file system.");
    EXPECT_EQ(0, LogLikeLines(message)) << message;
    EXPECT_EQ(before, CardFiles(card));
}

TEST_F(ExportTest, CompilerGetsEachArgumentAsItIsInAPrivateFolder)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    const wxString record = work + "/args";
    // Records its arguments and the mode of the output's folder, then writes a program.
    InstallScript(stage, "zelkcc",
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                      std::string(record.utf8_str()) +
                      "'\nout=${3#-o:}\nstat -c %a \"$(dirname \"$out\")\" >> '" +
                      std::string(record.utf8_str()) + "'\nprintf 'program' > \"$out\"\n");
    // A script of that target, saved under that name.
    frame->OpenProject("[my \"board\" 'x']\n" + frame->SerializeAll(false));
    ASSERT_EQ(frame->GetTargetName(), "my \"board\" 'x'");
    ASSERT_TRUE(SaveAs(frame, work + "/it's a \"script\".zlk"));
    ChooserAnswers chooser;
    chooser.Then(work);
    Command(frame, ID_EXPORT);

    wxArrayString args = wxSplit(wxString::FromUTF8(ReadFileBytes(record)), '\n');
    ASSERT_EQ(args.GetCount(), 6u) << ReadFileBytes(record);
    EXPECT_EQ(args[0], "-Tmy \"board\" 'x'");
    EXPECT_EQ(args[1], "-w206");
    EXPECT_TRUE(args[2].StartsWith("-o:" + wxFileName::GetTempDir() + "/tessel-build-"));
    EXPECT_TRUE(args[2].EndsWith(wxString("/") + ProgramFileName));
    EXPECT_EQ(args[3], frame->GetActiveScript());
    EXPECT_EQ(args[4], "700");
    EXPECT_EQ(ReadFileBytes(CardPlaces(work).program), "program");
    EXPECT_EQ(BuildFoldersLeft(), 0);
}

TEST_F(ExportTest, ACompilerThatDidNotStartOrWroteNothingIsAFailure)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    ModalAnswers answers;
    ChooserAnswers chooser; // no folder is asked for

    InstallScript(stage, "zelkcc", "echo 'all fine'\nexit 0\n");
    answers.Then(wxID_OK);
    Command(frame, ID_EXPORT);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_TRUE(answers.Seen()[0].message.StartsWith(
        "The Zelk compiler ended without writing the compiled program"))
        << answers.Seen()[0].message;

    wxRemoveFile(stage.bin + "/zelkcc");
    answers.Then(wxID_OK);
    Command(frame, ID_EXPORT);
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_EQ(answers.Seen()[1].message,
              "Zelk compiler could not be started.\nPlease check the installation.");
    EXPECT_EQ(answers.Seen()[1].title, "Tessel Designer");
    EXPECT_EQ(chooser.Asked(), 0);
    EXPECT_EQ(BuildFoldersLeft(), 0);
}

TEST_F(ExportTest, TransferToolGetsTheProgramAndItsFailuresAreReported)
{
    BXFrame* frame = StartWith("board-usb", false);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetTransferTool(), "srb-transfer");
    const wxString board = work + "/board";
    wxMkdir(board);
    wxSetEnv("SRB_TRANSFER_DIR", board);
    Command(frame, ID_EXPORT);
    EXPECT_EQ(Status(frame), "Script was successfully exported");
    EXPECT_EQ(ReadFileBytes(board + "/startup.vxe"),
              zelk::Compile(ReadFileBytes(frame->GetActiveScript())));
    EXPECT_EQ(BuildFoldersLeft(), 0);

    ModalAnswers answers;
    wxUnsetEnv("SRB_TRANSFER_DIR");
    frame->m_statusBar->SetStatusText("");
    answers.Then(wxID_OK);
    Command(frame, ID_EXPORT);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].message,
              "Transfer failed with message:\nNo board found (SRB_TRANSFER_DIR is not set).");

    // Only standard output: success. A failing status without a word: failure.
    InstallScript(stage, "srb-transfer", "echo 'copied'\nexit 0\n");
    Command(frame, ID_EXPORT);
    EXPECT_EQ(Status(frame), "Script was successfully exported");
    InstallScript(stage, "srb-transfer", "exit 3\n");
    frame->m_statusBar->SetStatusText("");
    answers.Then(wxID_OK);
    Command(frame, ID_EXPORT);
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_EQ(answers.Seen()[1].message,
              "Transfer failed with message:\nThe transfer utility ended with status 3.");
    EXPECT_EQ(Status(frame), "");

    wxRemoveFile(stage.bin + "/srb-transfer");
    answers.Then(wxID_OK);
    Command(frame, ID_EXPORT);
    ASSERT_EQ(answers.Seen().size(), 3u);
    EXPECT_EQ(answers.Seen()[2].message,
              "Transfer utility could not be started.\nPlease check the installation.");
}

// A tool that could not be started says so; one that started and failed says how it ended, with
// what it wrote, however it failed.
TEST_F(ExportTest, AToolThatStartedAndFailedIsNotCalledMissing)
{
    BXFrame* frame = StartWith("board-usb", false);
    ASSERT_NE(frame, nullptr);
    const wxString board = work + "/board";
    wxMkdir(board);
    wxSetEnv("SRB_TRANSFER_DIR", board);
    struct Case {
        const char* what;
        const char* tool;
        std::string file; // the whole file
        bool executable;
        const char* message;
    } cases[] = {
        {"compiler crashed", "zelkcc",
         "#!/bin/sh\necho 'zelkcc: internal error in pass 2' >&2\nkill -SEGV $$\n", true,
         "Zelk compiler stopped by signal 11 (Segmentation fault).\n\nIts error output:\n"
         "zelkcc: internal error in pass 2"},
        {"compiler ended with 255", "zelkcc", "#!/bin/sh\nexit 255\n", true,
         "The Zelk compiler ended without writing the compiled program (status 255)."},
        {"compiler's interpreter missing", "zelkcc", "#!/nonexistent/sh\nexit 0\n", true,
         "Zelk compiler could not be started.\nPlease check the installation."},
        {"transfer tool crashed", "srb-transfer",
         "#!/bin/sh\necho 'Board not answering' >&2\necho 'retrying' >&2\nkill -SEGV $$\n", true,
         "Transfer utility stopped by signal 11 (Segmentation fault).\n\nIts error output:\n"
         "Board not answering\nretrying"},
        {"transfer tool killed without a word", "srb-transfer", "#!/bin/sh\nkill -KILL $$\n", true,
         "Transfer utility stopped by signal 9 (Killed)."},
        {"transfer tool ended with 255", "srb-transfer", "#!/bin/sh\nexit 255\n", true,
         "Transfer failed with message:\nThe transfer utility ended with status 255."},
        {"transfer tool not executable", "srb-transfer", "#!/bin/sh\nexit 0\n", false,
         "Transfer utility could not be started.\nPlease check the installation."},
    };
    ModalAnswers answers;
    for (const Case& c : cases) {
        InstallTool(stage, "zelkcc");
        InstallTool(stage, "srb-transfer");
        WriteBytes(stage.bin + "/" + c.tool, c.file);
        wxChmod(stage.bin + "/" + c.tool, c.executable ? 0755 : 0644);
        if (wxFileExists(board + "/startup.vxe"))
            wxRemoveFile(board + "/startup.vxe");
        frame->m_statusBar->SetStatusText("");
        answers.Then(wxID_OK);
        const size_t seen = answers.Seen().size();
        ExportByKey(frame, answers);
        ASSERT_EQ(answers.Seen().size(), seen + 1) << c.what;
        EXPECT_EQ(U8(answers.Seen().back().message), U8(c.message)) << c.what;
        EXPECT_EQ(answers.Seen().back().title, "Tessel Designer") << c.what;
        EXPECT_NE(Status(frame), "Script was successfully exported") << c.what;
        EXPECT_FALSE(wxFileExists(board + "/startup.vxe")) << c.what;
        EXPECT_EQ(BuildFoldersLeft(), 0) << c.what;
    }
    wxUnsetEnv("SRB_TRANSFER_DIR");
}

// A tool that never ends (a transfer tool waiting for a board that never answers): Escape or the
// busy notice's Cancel button stops it and everything it started, the designer says so, and
// nothing of the stopped build reaches the board.
TEST_F(ExportTest, AHungToolIsStoppedFromTheBusyNotice)
{
    BXFrame* frame = StartWith("board-usb", false);
    ASSERT_NE(frame, nullptr);
    const wxString board = work + "/board";
    wxMkdir(board);
    WriteBytes(board + "/startup.vxe", "old program");
    wxSetEnv("SRB_TRANSFER_DIR", board);
    ASSERT_TRUE(frame->WriteScript());
    struct Case {
        const char* what;
        const char* tool;
        bool byKey; // Escape; else a click on Cancel
        const char* heading;
        const char* message;
    } cases[] = {
        {"compiler, Escape", "zelkcc", true, "Building my script",
         "The build was stopped.\nNothing was exported."},
        {"compiler, Cancel", "zelkcc", false, "Building my script",
         "The build was stopped.\nNothing was exported."},
        {"transfer tool, Escape", "srb-transfer", true, "Transferring my script",
         "The transfer was stopped.\nThe board may not hold the complete program."},
        {"transfer tool, Cancel", "srb-transfer", false, "Transferring my script",
         "The transfer was stopped.\nThe board may not hold the complete program."},
    };
    ModalAnswers answers;
    int n = 0;
    for (const Case& c : cases) {
        const std::string pids = std::string(work.utf8_str()) + "/pids" + std::to_string(++n);
        InstallTool(stage, "zelkcc");
        InstallTool(stage, "srb-transfer");
        // The compiler writes a part of its program before it hangs.
        InstallScript(stage, c.tool,
                      "case \"$3\" in -o:*) printf 'part' > \"${3#-o:}\";; esac\n" +
                          HangingToolBody(pids));
        const std::string script = ReadFileBytes(frame->GetActiveScript());

        bool frameDisabled = false, textShown = false, stopped = false;
        wxTimer probe;
        probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxStaticText* heading = ShownText(frame, c.heading);
            if (!heading || HangingToolPids(pids).size() < 2)
                return;
            probe.Stop();
            auto* notice = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(heading));
            frameDisabled = !frame->IsEnabled();
            textShown = WaitFor([&] { return ShownWhole(ShownText(frame, "Please wait...")); });
            if (c.byKey) {
                stopped = GiveFocus(notice) && PressKey(WXK_ESCAPE);
            } else {
                auto* cancel = dynamic_cast<wxButton*>(notice->FindWindow(wxID_CANCEL));
                stopped = cancel && AwaitPainted(notice) &&
                          Click(cancel, wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2));
            }
        });
        probe.Start(10);
        answers.Then(wxID_OK);
        const size_t seen = answers.Seen().size();
        ExportByKey(frame, answers);
        probe.Stop();

        EXPECT_TRUE(stopped) << c.what;
        ASSERT_EQ(answers.Seen().size(), seen + 1) << c.what;
        EXPECT_EQ(U8(answers.Seen().back().message), U8(c.message)) << c.what;
        EXPECT_TRUE(frameDisabled) << c.what << ": the main window stays disabled while it runs";
        EXPECT_TRUE(textShown) << c.what;
        EXPECT_TRUE(frame->IsEnabled()) << c.what;
        EXPECT_NE(Status(frame), "Script was successfully exported") << c.what;
        const std::vector<long> started = HangingToolPids(pids);
        ASSERT_EQ(started.size(), 2u) << c.what;
        for (long pid : started)
            EXPECT_TRUE(Await("process " + std::to_string(pid) + " ended", [&] {
                return !ProcessRuns(pid);
            })) << c.what;
        EXPECT_EQ(ReadFileBytes(board + "/startup.vxe"), "old program") << c.what;
        EXPECT_EQ(ReadFileBytes(frame->GetActiveScript()), script) << c.what;
        EXPECT_EQ(BuildFoldersLeft(), 0) << c.what;
    }
    wxUnsetEnv("SRB_TRANSFER_DIR");
}

TEST_F(ExportTest, BusyNoticeShowsTheEscapedScriptNameAndItsTextWhileEveryWindowIsDisabled)
{
    BXFrame* frame = StartWith("board", false);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(SaveAs(frame, work + "/a<b>&c.zlk"));
    // The compiler runs until the probe has seen the busy notice and lets it end (or a minute
    // has passed, so that a failing run still ends).
    const wxString go = work + "/go";
    InstallScript(stage, "zelkcc",
                  "i=0\nwhile [ ! -e '" + std::string(go.utf8_str()) +
                      "' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done\nexit 0\n");
    wxString title;
    bool frameEnabled = true, textShown = false;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxStaticText* heading = ShownText(frame, "Building"))
            title = heading->GetLabel();
        if (!title.empty()) {
            probe.Stop();
            frameEnabled = frame->IsEnabled();
            textShown = WaitFor([&] { return ShownWhole(ShownText(frame, "Please wait...")); });
            wxFFile(go, "w").Close();
        }
    });
    probe.Start(10);
    ModalAnswers answers;
    answers.Then(wxID_OK); // the compiler wrote nothing
    Command(frame, ID_EXPORT);
    EXPECT_EQ(title, "Building a<b>&c");
    EXPECT_TRUE(textShown) << "the notice shows \"Please wait...\" under its title";
    EXPECT_FALSE(frameEnabled);
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(ExportTest, PropertiesStartsTheTargetsToolOrSaysItCannot)
{
    BXFrame* frame = StartWith("board-usb", false);
    ASSERT_NE(frame, nullptr);
    const wxString log = work + "/properties.log";
    wxSetEnv("SRB_PROPERTIES_LOG", log);
    Command(frame, wxID_PROPERTIES);
    wxUnsetEnv("SRB_PROPERTIES_LOG");
    EXPECT_EQ(ReadFileBytes(log), "srb-properties started\n");

    wxRemoveFile(stage.bin + "/srb-properties");
    ModalAnswers answers;
    answers.Then(wxID_OK);
    Command(frame, wxID_PROPERTIES);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].message,
              "The \"Properties\" tool could not be started.\nPlease check the installation.");
}

// The example scripts shipped in examples/: one per demo target, in the stage tree as in the
// source, each opening in the designer without a warning, building without a compiler message and
// saved again byte for byte as it is, so that neither a target file nor the designer can drift
// away from them unnoticed. A fresh designer offers this folder to save into.
#include "Focus.h"
#include "ReplaceableChooser.h"
#include "ScriptFile.h"
#include "ScriptFixture.h"
#include "ZelkCheck.h"

#include <wx/dir.h>
#include <wx/menu.h>
#include <wx/regex.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace guitest;

namespace
{

// The source and stage trees are read at the same relative paths, so that a file such as
// examples/main-road.zlk can be compared between the two.
const wxString kSource = wxString(TESSEL_SOURCE_DIR);
const wxString kStage = wxString(TESSEL_STAGE_DIR);

// Lists the names of plain, non-hidden files in the folder that match the pattern. A folder that
// cannot be opened gives an empty array, because IsOpened() stops the loop before GetFirst runs.
wxArrayString FilesIn(const wxString& folder, const wxString& pattern)
{
    wxArrayString names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, pattern, wxDIR_FILES); more;
         more = dir.GetNext(&name))
        names.Add(name);
    // The names are sorted so that two listings made in different directory orders still compare
    // equal element by element.
    names.Sort();
    return names;
}

// The target an example script names in its data area's opening marker.
wxString TargetOf(const std::string& script)
{
    // With wxRE_NEWLINE, ^ and $ match at each line's ends, so the marker may sit on any line.
    // Group 1 is the text between the brackets. For example, a line "//-Begin [srboard]" gives
    // "srboard". A script without the marker gives an empty string.
    wxRegEx marker("^//-Begin \\[([^]]*)\\]$", wxRE_NEWLINE);
    const wxString text = wxString::FromUTF8(script.data(), script.size());
    return marker.Matches(text) ? marker.GetMatch(text, 1) : wxString();
}

// The head is a list head that is not counted itself: the walk starts at head->m_next. Each
// block's m_childroot is walked the same way. A null head, or an empty list, counts 0.
int Warnings(const Block* head)
{
    int n = 0;
    for (const Block* b = head ? head->m_next : nullptr; b; b = b->m_next)
        n += (b->m_error.empty() ? 0 : 1) + Warnings(b->m_childroot);
    return n;
}

// Counts every block below the head, nested ones included. For example, a head whose one event
// holds three blocks gives 4.
int Blocks(const Block* head)
{
    int n = 0;
    for (const Block* b = head ? head->m_next : nullptr; b; b = b->m_next)
        n += 1 + Blocks(b->m_childroot);
    return n;
}

} // namespace

TEST(Examples, EveryDemoTargetHasOneAndTheStageTreeHoldsThemAll)
{
    const wxArrayString examples = FilesIn(kSource + "/examples", "*.zlk");
    ASSERT_FALSE(examples.empty());
    std::map<wxString, int> perTarget;
    for (const wxString& name : examples) {
        SCOPED_TRACE(name.ToStdString());
        const std::string bytes = ReadFileBytes(kSource + "/examples/" + name);
        // A script without a marker is counted under the empty target, which no target file name
        // matches.
        ++perTarget[TargetOf(bytes)];
        EXPECT_EQ(ReadFileBytes(kStage + "/examples/" + name), bytes) << "staged as it is";
    }
    for (const wxString& target : FilesIn(kSource + "/target", "*.zpd"))
        EXPECT_EQ(perTarget[target.BeforeLast('.')], 1) << target << " has one example";
    // Both listings are sorted, so any extra or missing staged script makes them unequal.
    EXPECT_EQ(FilesIn(kStage + "/examples", "*.zlk"), examples) << "and nothing else";
}

class ExampleScripts : public DesignerTest
{
protected:
    // Gives the stage the compiler tool and this target's definition from the source tree, and
    // writes settings naming the target before the designer starts. Returns null if Start() fails;
    // otherwise it waits for StartUpDone() so that later commands reach a fully started frame.
    BXFrame* StartOn(const wxString& target)
    {
        InstallTool(stage, "zelkcc");
        stage.AddTarget(target, ReadFileBytes(kSource + "/target/" + target + ".zpd"));
        stage.WriteSettings(("[Settings]\nTargetModel=" + target + "\n").ToStdString());
        BXFrame* frame = Start();
        if (frame)
            WaitFor([&] { return frame->StartUpDone(); });
        return frame;
    }

    static void Command(BXFrame* frame, int id)
    {
        // The tool event is handled synchronously by ProcessWindowEvent, so any dialog the command
        // opens must already have its answers queued.
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }
};

TEST_F(ExampleScripts, EachOpensCleanBuildsCleanAndIsSavedAgainAsItIs)
{
    for (const wxString& name : FilesIn(kSource + "/examples", "*.zlk")) {
        SCOPED_TRACE(name.ToStdString());
        const std::string bytes = ReadFileBytes(kSource + "/examples/" + name);
        const wxString target = TargetOf(bytes);
        ASSERT_FALSE(target.empty()) << "the script names its target";
        EXPECT_EQ(zelk::Check(bytes).size(), 0u) << "the stand-in compiler finds nothing";

        BXFrame* frame = StartOn(target);
        ASSERT_NE(frame, nullptr);
        // The designer opens a copy in a folder of its own, so the source script is never written
        // to.
        const wxString opened = stage.root + "/opened", again = stage.root + "/again";
        wxMkdir(opened);
        wxMkdir(again);
        WriteBytes(opened + "/" + name, bytes);
        {
            ChooserAnswers chooser;
            chooser.Then(opened + "/" + name);
            Command(frame, wxID_OPEN);
        }
        // For example, target "srboard" and "main-road.zlk" give "Tessel [srboard] - main-road".
        EXPECT_EQ(frame->GetTitle(), "Tessel [" + target + "] - " + name.BeforeLast('.'));
        EXPECT_GT(Blocks(&frame->GetBlockRoot()), 1);
        EXPECT_EQ(frame->CheckAllBlocks(), 0) << "no block has a problem";
        frame->SetBlockFocus(nullptr, true);
        EXPECT_EQ(Warnings(&frame->GetBlockRoot()), 0) << "no block shows a warning";

        {
            ChooserAnswers chooser;
            // The answer has no extension, yet the file is expected at "again/main-road.zlk", so
            // Save As adds ".zlk" itself.
            chooser.Then(again + "/" + name.BeforeLast('.'));
            Command(frame, wxID_SAVEAS);
        }
        EXPECT_EQ(ReadFileBytes(again + "/" + name), bytes) << "saved again as it was";
        EXPECT_TRUE(Close(frame));
        // The folders and the settings file are removed so that the next example starts from an
        // empty stage; StartOn writes the settings again with that example's target.
        wxFileName::Rmdir(opened, wxPATH_RMDIR_RECURSIVE);
        wxFileName::Rmdir(again, wxPATH_RMDIR_RECURSIVE);
        wxRemoveFile(stage.settings);
    }
}

TEST_F(ExampleScripts, AFreshDesignerSavesAmongTheExamples)
{
    BXFrame* frame = StartOn("srboard");
    ASSERT_NE(frame, nullptr);
    wxArrayString folders;
    // Each request's default folder is recorded, and the empty answer cancels the dialog. A save
    // of an unnamed script and an open should therefore each ask exactly once.
    SetFileChooser([&](const FileChooserRequest& r) {
        folders.Add(r.defaultDir);
        return wxArrayString(); // cancelled
    });
    Command(frame, wxID_SAVE);
    Command(frame, wxID_OPEN);
    // The default chooser is restored before any ASSERT can return early, because the callback
    // refers to the local `folders`.
    SetFileChooser(FileChooserFunc());
    const wxString examples = stage.root + "/examples";
    ASSERT_EQ(folders.GetCount(), 2u);
    EXPECT_EQ(folders[0], examples) << "the save dialog";
    EXPECT_EQ(folders[1], examples) << "the open dialog";
    EXPECT_TRUE(Close(frame));
}

TEST_F(ExampleScripts, AnExampleJustOpenedIsSavedUnderANewNameFromTheArrowOfSave)
{
    BXFrame* frame = StartOn("srboard");
    ASSERT_NE(frame, nullptr);
    const std::string bytes = ReadFileBytes(kSource + "/examples/main-road.zlk");
    const wxString opened = stage.root + "/opened", saved = stage.root + "/saved";
    wxMkdir(opened);
    wxMkdir(saved);
    WriteBytes(opened + "/main-road.zlk", bytes);
    {
        ChooserAnswers chooser;
        chooser.Then(opened + "/main-road.zlk");
        Command(frame, wxID_OPEN);
    }
    ASSERT_EQ(frame->GetTitle(), "Tessel [srboard] - main-road");
    // Nothing to save: the Save tool is disabled.
    wxAuiToolBar* toolbar = frame->m_toolBar;
    ASSERT_TRUE(
        Await("the Save tool disabled", [&] { return !toolbar->GetToolEnabled(wxID_SAVE); }));
    ASSERT_TRUE(AwaitPainted(toolbar));

    // Its arrow looks as live as the arrow of the Help tool.
    const int arrow = toolbar->GetArtProvider()->GetElementSize(wxAUI_TBART_DROPDOWN_SIZE);
    // The dropdown part is taken to be the rightmost `arrow` pixels of the tool. For example, a
    // rect at x=100 with width 40 and an arrow of 14 gives x=126, width 14.
    auto arrowOf = [&](int id) {
        const wxRect r = toolbar->GetToolRect(id);
        return wxRect(r.GetRight() + 1 - arrow, r.y, arrow, r.height);
    };
    // Equal sizes are needed because the comparison below covers the same number of bytes in both
    // images.
    ASSERT_EQ(arrowOf(wxID_SAVE).GetSize(), arrowOf(wxID_HELP).GetSize());
    const wxImage shot = GrabWindow(toolbar).ConvertToImage();
    const wxImage saveArrow = shot.GetSubImage(arrowOf(wxID_SAVE));
    const wxImage helpArrow = shot.GetSubImage(arrowOf(wxID_HELP));
    // wxImage data holds 3 RGB bytes per pixel, so only colour is compared.
    EXPECT_EQ(0, memcmp(saveArrow.GetData(), helpArrow.GetData(),
                        3 * (size_t)saveArrow.GetWidth() * saveArrow.GetHeight()))
        << "the arrow of the disabled Save tool differs from the Help tool's";

    // The arrow beside the Save tool pressed with the pointer opens the Save menu; the press is let
    // go on "Save as...". Whether the menu offered Save is noted.
    bool saveOffered = false;
    auto saveAsFromTheArrow = [&](const wxString& answer) {
        SCOPED_TRACE(answer.ToStdString());
        ChooserAnswers chooser;
        chooser.Then(answer);
        EXPECT_TRUE(PickFromSaveMenu(
            frame, wxID_SAVEAS, [&] { return chooser.Asked() == 1; },
            [&] { saveOffered = frame->GetSaveMenu()->IsEnabled(wxID_SAVE); }));
        EXPECT_EQ(chooser.LastMessage(), "Save Script");
    };

    saveAsFromTheArrow(saved + "/copy");
    EXPECT_FALSE(saveOffered) << "Save is offered only when there is something to save";
    // The same script; its first line names the file.
    std::string copy = bytes;
    const std::string name = "// main-road.zlk\n";
    ASSERT_EQ(copy.compare(0, name.size(), name), 0);
    // "// main-road.zlk\n" becomes "// copy.zlk\n"; every later byte must stay the same.
    copy.replace(0, name.size(), "// copy.zlk\n");
    EXPECT_EQ(ReadFileBytes(saved + "/copy.zlk"), copy);
    EXPECT_EQ(frame->GetTitle(), "Tessel [srboard] - copy");
    EXPECT_EQ(frame->GetActiveScript(), saved + "/copy.zlk");

    // With something to save, the menu offers Save as well.
    frame->m_txtNotes->SetValue("changed notes");
    ASSERT_TRUE(Await("the Save tool enabled", [&] { return toolbar->GetToolEnabled(wxID_SAVE); }));
    // An empty answer cancels the dialog, so the active script stays copy.zlk.
    saveAsFromTheArrow(""); // cancelled
    EXPECT_TRUE(saveOffered);
    EXPECT_EQ(frame->GetActiveScript(), saved + "/copy.zlk");
    ModalAnswers answers;
    // Closing with the notes changed asks whether to save; this queued answer lets Close return
    // without saving.
    answers.Then(wxID_NO); // the changed notes are not saved
    EXPECT_TRUE(Close(frame));
}

// The example scripts shipped in examples/: one per demo target, in the stage tree as in the
// source, each opening in the designer without a warning, building without a compiler message and
// saved again byte for byte as it is, so that neither a target file nor the designer can drift
// away from them unnoticed. A fresh designer offers this folder to save into.
#include "ReplaceableChooser.h"
#include "ScriptFile.h"
#include "ScriptFixture.h"
#include "ZelkCheck.h"

#include <wx/dir.h>
#include <wx/regex.h>

#include <map>
#include <string>
#include <vector>

using namespace guitest;

namespace
{

const wxString kSource = wxString(TESSEL_SOURCE_DIR);
const wxString kStage = wxString(TESSEL_STAGE_DIR);

wxArrayString FilesIn(const wxString& folder, const wxString& pattern)
{
    wxArrayString names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, pattern, wxDIR_FILES); more;
         more = dir.GetNext(&name))
        names.Add(name);
    names.Sort();
    return names;
}

// The target an example script names in its data area's opening marker.
wxString TargetOf(const std::string& script)
{
    wxRegEx marker("^//-Begin \\[([^]]*)\\]$", wxRE_NEWLINE);
    const wxString text = wxString::FromUTF8(script.data(), script.size());
    return marker.Matches(text) ? marker.GetMatch(text, 1) : wxString();
}

int Warnings(const Block* head)
{
    int n = 0;
    for (const Block* b = head ? head->m_next : nullptr; b; b = b->m_next)
        n += (b->m_error.empty() ? 0 : 1) + Warnings(b->m_childroot);
    return n;
}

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
        ++perTarget[TargetOf(bytes)];
        EXPECT_EQ(ReadFileBytes(kStage + "/examples/" + name), bytes) << "staged as it is";
    }
    for (const wxString& target : FilesIn(kSource + "/target", "*.zpd"))
        EXPECT_EQ(perTarget[target.BeforeLast('.')], 1) << target << " has one example";
    EXPECT_EQ(FilesIn(kStage + "/examples", "*.zlk"), examples) << "and nothing else";
}

class ExampleScripts : public DesignerTest
{
protected:
    BXFrame* StartOn(const wxString& target)
    {
        InstallTool(stage, "zelkcc");
        stage.AddTarget(target, ReadFileBytes(kSource + "/target/" + target + ".zpd"));
        stage.WriteSettings(("[Settings]\nTargetModel=" + target + "\n").ToStdString());
        BXFrame* frame = Start();
        if (frame)
            WaitFor([&] { return frame->StartupTicks == 0; });
        return frame;
    }

    static void Command(BXFrame* frame, int id)
    {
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
        const wxString opened = stage.root + "/opened", again = stage.root + "/again";
        wxMkdir(opened);
        wxMkdir(again);
        WriteBytes(opened + "/" + name, bytes);
        {
            ChooserAnswers chooser;
            chooser.Then(opened + "/" + name);
            Command(frame, wxID_OPEN);
        }
        EXPECT_EQ(frame->GetTitle(), "Tessel [" + target + "] - " + name.BeforeLast('.'));
        EXPECT_GT(Blocks(&frame->BlockRoot), 1);
        EXPECT_EQ(frame->CheckAllBlocks(), 0) << "no block has a problem";
        frame->SetBlockFocus(nullptr, true);
        EXPECT_EQ(Warnings(&frame->BlockRoot), 0) << "no block shows a warning";

        {
            ChooserAnswers chooser;
            chooser.Then(again + "/" + name.BeforeLast('.'));
            Command(frame, wxID_SAVEAS);
        }
        EXPECT_EQ(ReadFileBytes(again + "/" + name), bytes) << "saved again as it was";
        EXPECT_TRUE(Close(frame));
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
    SetFileChooser([&](const FileChooserRequest& r) {
        folders.Add(r.defaultDir);
        return wxArrayString(); // cancelled
    });
    Command(frame, wxID_SAVE);
    Command(frame, wxID_OPEN);
    SetFileChooser(FileChooserFunc());
    const wxString examples = stage.root + "/examples";
    ASSERT_EQ(folders.GetCount(), 2u);
    EXPECT_EQ(folders[0], examples) << "the save dialog";
    EXPECT_EQ(folders[1], examples) << "the open dialog";
    EXPECT_TRUE(Close(frame));
}

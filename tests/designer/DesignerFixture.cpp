/*
 * Builds a throwaway installation tree for every test and starts the designer on it through one
 * BXApp made per process. TearDown destroys each top-level window and waits until none is left, so
 * tests cannot see each other's windows. The free helpers work on a running frame: a pixel probe
 * for the warning mark, Save as with the file chooser answered, and a line reader for the settings
 * text.
 */
#include "DesignerFixture.h"

#include "FileBytes.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include <sstream>
#include <vector>

BXApp* DesignerTest::app = nullptr;

const char* const kSmallTarget = "[Settings]\n"
                                 "Label=Small board\n"
                                 "[Event]\n"
                                 "Startup=[at start]Runs first.\n"
                                 "[Action]\n"
                                 "Beep=Makes a sound.\n"
                                 "[Flow]\n"
                                 "if=[if]Runs when true.\n"
                                 "[Store]\n"
                                 "Set=[set]Stores a value.\n";

namespace
{

void WriteBytes(const wxString& path, const std::string& text)
{
    wxFFile f(path, "wb");
    // A failing ASSERT in a void helper returns only from WriteBytes, and the test goes on with
    // the failure recorded.
    ASSERT_TRUE(f.IsOpened()) << path;
    f.Write(text.data(), text.size());
}

} // namespace

// The user folder lies under home but is left uncreated here: WriteSettings makes it when a test
// needs settings beforehand.
StageTree::StageTree()
{
    root = wxFileName::CreateTempFileName("stage");
    wxRemoveFile(root);
    wxFileName::Mkdir(root + "/bin", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(root + "/target", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    bin = root + "/bin";
    target = root + "/target";
    user = root + "/home/.tessel-designer";
    wxFileName::Mkdir(root + "/home", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    settings = user + "/Tessel.ini";
}

StageTree::~StageTree()
{
    // The recursive removal also takes whatever the designer wrote into the per-user folder.
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
}

void StageTree::AddTarget(const wxString& name, const std::string& text) const
{
    WriteBytes(target + "/" + name + ".zpd", text);
}

void StageTree::WriteSettings(const std::string& text) const
{
    wxFileName::Mkdir(user, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    WriteBytes(settings, text);
}

std::string StageTree::ReadSettings() const
{
    return ReadFileBytes(settings);
}

void DesignerTest::SetUpTestSuite()
{
    // The static pointer makes the application object once per process, however many suites use
    // this fixture.
    if (app)
        return;
    // A second application object for its folders and start-up; the test program's own stays the
    // running one.
    wxAppConsole* running = wxApp::GetInstance();
    app = new BXApp;
    wxApp::SetInstance(running);
}

void DesignerTest::TearDown()
{
    // Leave no window behind for the next test (without the close handler: it might ask).
    std::vector<wxWindow*> left(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    for (wxWindow* w : left)
        w->Destroy();
    EXPECT_TRUE(guitest::Await("every window gone", [] { return wxTopLevelWindows.empty(); }));
}

BXFrame* DesignerTest::Start()
{
    // The arguments are the executable path inside bin, which the start-up uses to find the
    // installation, and the per-user folder.
    EXPECT_TRUE(app->Start({stage.bin + "/tessel-designer", stage.user}));
    BXFrame* frame = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<BXFrame*>(w))
            frame = f;
    // A frame is used only after it is shown and painted at least once, so tests that grab pixels
    // see a drawn window.
    if (frame) {
        EXPECT_TRUE(guitest::Await("the main window shown and painted", [&] {
            return frame->IsShownOnScreen() && guitest::Paints(frame) > 0;
        }));
    }
    return frame;
}

bool DesignerTest::Close(BXFrame* frame)
{
    // The close handler may veto, and WaitFor reports whether the frame really left the top-level
    // list.
    frame->Close();
    return guitest::WaitFor([&] { return wxTopLevelWindows.Find(frame) == nullptr; });
}

// Every second pixel in each direction of ErrorMark is compared with the screenshot, skipping
// transparent and mask-coloured ones. More than 20 opaque probes are needed, and more than three
// quarters of them must match: with 40 probes, 31 matches pass and 30 do not.
bool ShowsWarning(BXFrame* frame, Block* block)
{
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    EXPECT_TRUE(guitest::Repaint(sheet));
    const wxImage shot = guitest::GrabWindow(sheet).ConvertToImage();
    const wxImage mark = frame->GetArt().ErrorMark->ConvertToImage();
    // BlockAbsPos is in worksheet coordinates; CalcScrolledPosition turns it into the window
    // coordinates of the grab.
    const wxPoint at = sheet->CalcScrolledPosition(frame->BlockAbsPos(block));
    int same = 0, probes = 0;
    for (int y = 0; y < mark.GetHeight(); y += 2)
        for (int x = 0; x < mark.GetWidth(); x += 2) {
            if ((mark.HasAlpha() && mark.GetAlpha(x, y) < 255) ||
                (mark.HasMask() && mark.GetRed(x, y) == mark.GetMaskRed() &&
                 mark.GetGreen(x, y) == mark.GetMaskGreen() &&
                 mark.GetBlue(x, y) == mark.GetMaskBlue()))
                continue;
            ++probes;
            if (shot.GetRed(at.x + x, at.y + y) == mark.GetRed(x, y) &&
                shot.GetGreen(at.x + x, at.y + y) == mark.GetGreen(x, y) &&
                shot.GetBlue(at.x + x, at.y + y) == mark.GetBlue(x, y))
                ++same;
        }
    return probes > 20 && same > probes * 3 / 4;
}

::testing::AssertionResult SaveAs(BXFrame* frame, const wxString& path)
{
    {
        // The answers exist only for this one Save as event and are gone before the checks below.
        guitest::ChooserAnswers chooser;
        chooser.Then(path);
        wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
        frame->ProcessWindowEvent(saveAs);
    }
    if (!wxFileExists(path))
        return ::testing::AssertionFailure() << "Save as wrote no " << path;
    if (frame->GetActiveScript() != path)
        return ::testing::AssertionFailure() << "the script is " << frame->GetActiveScript();
    return ::testing::AssertionSuccess();
}

// A section header is the text between "[" and the first "]". A key matches only as "key=" at the
// very start of a line, with no trimming. The first match wins, so "[Main]\nLang=de" gives "de"
// for Main and Lang.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        if (current == section && line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    }
    return "<missing>";
}

// A stage-like installation in a temporary folder, and the designer started from it through the
// application object's real start-up (with the executable path and per-user folder pointed there).
#pragma once

#include "BXApp.h"
#include "BXFrame.h"
#include "GuiTest.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class StageTree
{
public:
    StageTree();
    ~StageTree();

    // Writes target/<name>.zpd with the given text (bytes as given).
    void AddTarget(const wxString& name, const std::string& text) const;
    void WriteSettings(const std::string& text) const;
    std::string ReadSettings() const;
    wxString FilePath(const wxString& name) const { return root + "/" + name; }

    wxString root;     // the installation root (program folder)
    wxString bin;      // root + "/bin"
    wxString target;   // root + "/target"
    wxString user;     // the per-user folder (not created: the designer creates it)
    wxString settings; // user + "/Tessel.ini"
};

// Starts and closes the designer on a stage tree.
class DesignerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void TearDown() override;

    // BXApp::OnInit on the stage tree; the new main window (null when none was made).
    BXFrame* Start();
    // Closes the window through its close event; true when it was destroyed.
    bool Close(BXFrame* frame);

    StageTree stage;
    static BXApp* app;
};

// Reads one line of an INI text, "key=value", from a section; "<missing>" when absent.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key);

// Whether the worksheet shows the warning triangle at a block's corner (repainted first).
bool ShowsWarning(BXFrame* frame, Block* block);

// Saves the worksheet under `path` as Save as does, the file dialog answered with it; whether the
// script is there and is the window's script now.
::testing::AssertionResult SaveAs(BXFrame* frame, const wxString& path);

// A minimal target file: one kind per category.
extern const char* const kSmallTarget;

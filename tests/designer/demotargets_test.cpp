// The shipped demo targets as a user meets them: every default a new block gets is shown the same
// on the block, in the in-place editor's list and in the property grid, and picking it there
// stores it unchanged; and the README's main road names each thing as the program shows it.
#include "BXEditors.h"
#include "DesignerFixture.h"
#include "FileBytes.h"
#include "Serialize.h"
#include "TargetFile.h"
#include "cfgKit.h"

#include <wx/propgrid/propgrid.h>
#include <wx/regex.h>

#include <functional>
#include <map>
#include <set>

using namespace guitest;

namespace
{

// Each test runs once per target here, starting a fresh frame for each one in turn.
const char* const kTargets[] = {"srboard", "srboard-usb"};

wxString TargetPath(const wxString& name)
{
    // TESSEL_SOURCE_DIR is a compile-time definition, so "srboard" gives "<source
    // dir>/target/srboard.zpd".
    return wxString(TESSEL_SOURCE_DIR) + "/target/" + name + ".zpd";
}

// Runs an editor for real; once it shows, `fill` sets its control and its OK button is pressed.
// The value it hands back, or "<cancelled>".
template <class Editor> wxString RunForReal(Editor& editor, const std::function<void()>& fill)
{
    ModalAnswers answers;
    // The answer is registered before ShowModal so it is ready when the dialog appears; it returns
    // wxID_NONE, and the OK event posted below ends the dialog instead.
    answers.Then([&](wxDialog* dialog) {
        // CallAfter delays filling and pressing OK until the dialog's own event loop runs. `fill`
        // is captured by reference, which holds because RunForReal does not return until ShowModal
        // has finished.
        dialog->CallAfter([dialog, &fill] {
            fill();
            // Each child with wxID_OK is sent a button event through its own handler, so the
            // editor's OK handling runs before m_value is read.
            for (wxWindow* w : dialog->GetChildren())
                if (w->GetId() == wxID_OK) {
                    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                    ok.SetEventObject(w);
                    w->GetEventHandler()->ProcessEvent(ok);
                }
        });
        return (int)wxID_NONE;
    });
    // Any result other than wxID_OK gives "<cancelled>", so an editor that does not accept the
    // value fails the comparison with the stored value.
    return editor.ShowModal() == wxID_OK ? editor.m_value : wxString("<cancelled>");
}

} // namespace

class DemoTargets : public DesignerTest
{
protected:
    // This writes settings naming the target as TargetModel, then starts. The caller gets null
    // when no frame came up and must assert on it; the wait for StartUpDone runs only when there
    // is a frame.
    BXFrame* StartOn(const wxString& target)
    {
        stage.AddTarget(target, ReadFileBytes(TargetPath(target)));
        // For "srboard" this writes "[Settings]\nTargetModel=srboard\n".
        stage.WriteSettings(("[Settings]\nTargetModel=" + target + "\n").ToStdString());
        BXFrame* frame = Start();
        if (frame)
            WaitFor([&] { return frame->StartUpDone(); });
        return frame;
    }
};

TEST_F(DemoTargets, EveryDefaultIsShownAndListedAsItIsStored)
{
    // `checked` counts per target; the frame is closed and its settings removed at the end of each
    // pass.
    for (const char* target : kTargets) {
        SCOPED_TRACE(target);
        BXFrame* frame = StartOn(target);
        ASSERT_NE(frame, nullptr);
        int checked = 0;
        // The list root itself is skipped; iteration follows next until it reaches null.
        for (ToolInfo* tool = frame->GetToolList().next; tool; tool = tool->next) {
            // A block of the kind with the defaults a drop gives it, on the worksheet, focused.
            Block made(wxPoint(40, 40), tool, false);
            frame->SetDefaultParameters(&made);
            frame->UnSerializeAll(Serialize(&made, frame->GetSystemFuncs()), false);
            // The first block after the root is taken as the one just loaded.
            Block* block = frame->GetBlockRoot().m_next;
            ASSERT_NE(block, nullptr);
            frame->SetBlockFocus(block, false);
            for (int i = 0; i < tool->ParameterCount(); ++i) {
                const int type = tool->ParameterType(i);
                const wxString value = block->GetParameter((unsigned)i);
                // Only list and store parameters with a non-empty default are checked or counted.
                if (value.empty() || (type != PT_LIST && type != PT_STORE))
                    continue;
                SCOPED_TRACE((tool->key + " " + tool->plabel[i]).ToStdString());
                ++checked;
                // ValueAlias maps the stored value to the label the block shows; a list may show a
                // label that differs from what it stores, while a store must show it unchanged.
                const wxString shown = tool->ValueAlias(i, value, nullptr);
                // CleanKey gives the grid's property name for the parameter key; a missing row
                // fails the assert and stops the test.
                wxPGProperty* row = frame->m_propertyGrid->GetProperty(CleanKey(tool->pkey[i]));
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->GetValueAsString(), shown) << "the grid shows it as the block does";
                if (type == PT_STORE) {
                    EXPECT_EQ(shown, value) << "the block shows it as it is stored";
                    EXPECT_NE(row->GetChoices().Index(value), wxNOT_FOUND)
                        << "the grid's list offers it";
                    // The combo starts empty and is filled from the mask; FindString with true
                    // matches only the exact, case-sensitive text.
                    BXEditCombo editor(frame, wxPoint(0, 0), wxEmptyString, tool->pmask[i],
                                       wxArrayString());
                    const int entry = editor.m_combo->FindString(value, true);
                    EXPECT_NE(entry, wxNOT_FOUND) << "the editor's list offers it";
                    EXPECT_EQ(RunForReal(editor, [&] { editor.m_combo->SetSelection(entry); }),
                              value)
                        << "picked there, it is stored as it is";
                } else {
                    // The choice editor is opened on the stored value. The fill is empty, so OK
                    // hands back whatever item was preselected.
                    BXEditChoice editor(frame, wxPoint(0, 0), value, tool->pmask[i]);
                    EXPECT_EQ(editor.m_choice->GetStringSelection(), shown)
                        << "the editor opens on the item the block shows";
                    EXPECT_EQ(RunForReal(editor, [] {}), value) << "and stores it again";
                }
            }
            // Focus is cleared so the next tool's block starts from no focused block.
            frame->SetBlockFocus(nullptr, false);
        }
        // More than three checked parameters per target keeps a loop that skips nearly everything
        // from passing.
        EXPECT_GT(checked, 3);
        frame->ClearWorksheet();
        EXPECT_TRUE(Close(frame));
        // The settings file is removed so the next target's StartOn writes its own.
        wxRemoveFile(stage.settings);
    }
}

namespace
{

// What the program shows of the demo targets, by where it shows it.
struct ShownNames {
    std::map<wxString, std::set<wxString>> palettes; // page title -> entries
    std::set<wxString> captions;                     // on blocks, before their value boxes
    std::set<wxString> boxCaptions;                  // on blocks, before a value box
    std::set<wxString> rows;                         // property grid labels
    std::set<wxString> items;                        // list entries
    std::set<wxString> targets;                      // in the target choice

    // True when the name appears on any palette page or in any of the five sets; the catch-all
    // role uses it.
    bool Anywhere(const wxString& name) const
    {
        for (const auto& page : palettes)
            if (page.second.count(name))
                return true;
        for (const auto* set : {&captions, &boxCaptions, &rows, &items, &targets})
            if (set->count(name))
                return true;
        return false;
    }
};

} // namespace

TEST_F(DemoTargets, TheReadmeRoadNamesThingsAsTheProgramShowsThem)
{
    ShownNames shown;
    for (const char* target : kTargets) {
        BXFrame* frame = StartOn(target);
        ASSERT_NE(frame, nullptr);
        cfgKit file(TargetPath(target));
        // The Label in the target file's Settings section is what the target choice lists.
        shown.targets.insert(file.gets("Settings", "Label", ""));
        // Page indices 0 to 3 follow this order; a tool in none of these categories is on no page.
        const char* categories[] = {"event", "action", "flow", "store"};
        for (ToolInfo* tool = frame->GetToolList().next; tool; tool = tool->next) {
            for (size_t page = 0; page < 4; ++page)
                if (tool->category == categories[page])
                    shown.palettes[frame->m_notebook->GetPageText(page)].insert(tool->key);
            wxString caption, tip;
            // The tool's entry is read from the section named by its capitalised category (for
            // example "event" becomes "Event") and split; only the caption is kept.
            SplitKindValue(tool->key,
                           file.gets(wxString(tool->category).Capitalize(), tool->key, ""),
                           &caption, &tip);
            shown.captions.insert(caption);
            for (int i = 0; i < tool->ParameterCount(); ++i) {
                shown.rows.insert(tool->plabel[i]);
                const wxString key = tool->pkey[i];
                // Keys that are empty or begin with '*' or '!' give no box caption.
                if (!key.empty() && key[0] != '*' && key[0] != '!')
                    shown.boxCaptions.insert(key);
                if (tool->ParameterType(i) == PT_LIST || tool->ParameterType(i) == PT_STORE)
                    for (const wxString& item : wxSplit(tool->pmask[i], ',', '\0')) {
                        wxString label = item.BeforeFirst('>');
                        label.Replace("_", " ");
                        label.Trim();
                        if (!label.empty())
                            shown.items.insert(label);
                    }
            }
        }
        EXPECT_TRUE(Close(frame));
        wxRemoveFile(stage.settings);
    }
    // All four pages must have received at least one tool.
    ASSERT_EQ(shown.palettes.size(), 4u);

    // The README's main road, its lines joined.
    wxString readme = wxString::FromUTF8(ReadFileBytes(wxString(TESSEL_SOURCE_DIR) + "/README.md"));
    const int start = readme.Find("## Trying the main road");
    ASSERT_NE(start, wxNOT_FOUND);
    // Skipping "## " keeps the next search from finding this heading, so `road` ends at the
    // following one.
    wxString road = readme.Mid(start + 3);
    road = road.Left(road.Find("\n## "));
    // Runs of whitespace, newlines included, become one space, so a phrase split across lines
    // still matches.
    wxRegEx("[[:space:]]+").ReplaceAll(&road, " ");

    // Each pattern names where the program must show the italic name it holds.
    struct Role {
        const char* what;
        const char* pattern;
        std::function<bool(const wxString& name, const wxString& place)> shows;
    } roles[] = {
        {"a palette entry", "\\*([^*]+)\\* from the ([A-Za-z]+) palette",
         [&](const wxString& n, const wxString& p) {
             // count is checked first because the map's operator[] would add an empty page for an
             // unknown title.
             return shown.palettes.count(p) && shown.palettes[p].count(n);
         }},
        {"a block", "an? \\*([^*]+)\\* block",
         [&](const wxString& n, const wxString&) { return shown.captions.count(n) > 0; }},
        {"a value box's caption", "box after \\*([^*]+)\\*",
         [&](const wxString& n, const wxString&) { return shown.boxCaptions.count(n) > 0; }},
        {"a property grid row", "\\*([^*]+)\\* in the property grid",
         [&](const wxString& n, const wxString&) { return shown.rows.count(n) > 0; }},
        {"a list entry", "\\*([^*]+)\\* from its list",
         [&](const wxString& n, const wxString&) { return shown.items.count(n) > 0; }},
        {"a target", "[Cc]hoose \\*([^*]+)\\*",
         [&](const wxString& n, const wxString&) { return shown.targets.count(n) > 0; }},
        {"anything shown", "\\*([^*]+)\\*",
         [&](const wxString& n, const wxString&) { return shown.Anywhere(n); }},
    };
    int named = 0;
    for (const Role& role : roles) {
        wxRegEx re(role.pattern, wxRE_ADVANCED);
        ASSERT_TRUE(re.IsValid()) << role.pattern;
        wxString rest = road;
        // The match offset is relative to `rest`, which is then cut after the match. For example,
        // a match at 5 with length 12 leaves `rest` starting at 17.
        while (re.Matches(rest)) {
            size_t at = 0, length = 0;
            re.GetMatch(&at, &length, 0);
            const wxString name = re.GetMatch(rest, 1);
            // GetMatchCount includes the whole match, so a value above 2 means a second group
            // exists; only the palette pattern has one.
            const wxString place = re.GetMatchCount() > 2 ? re.GetMatch(rest, 2) : wxString();
            EXPECT_TRUE(role.shows(name, place))
                << "\"" << name << "\" is named as " << role.what << " (" << place
                << ") but the program shows no such thing there";
            ++named;
            rest = rest.Mid(at + length);
        }
    }
    // The count includes matches of the catch-all role.
    EXPECT_GT(named, 10);
}

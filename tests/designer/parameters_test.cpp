// Parameter editing in the main window: the warning checks over whole worksheets, the property
// grid's rows per parameter type, edits checked and stored (typed into a real grid, too), shared
// parameters following their selectors, and the defaults of a new block.
#include "../core/CheckTexts.h"
#include "BXFrame.h"
#include "BXImages.h"
#include "GuiTest.h"
#include "Serialize.h"
#include "cfgKit.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/propgrid/props.h>

#include <functional>
#include <string>
#include <vector>

using namespace guitest;

namespace
{

const wxColour kRefused(255, 128, 128);

using namespace checktexts;

struct Param {
    const char* label;
    const char* key;
    const char* mask;
    const char* def = nullptr;
};

class Parameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxLogNull quiet;
        frame = new BXFrame(nullptr);
        tempDir = wxFileName::CreateTempFileName("params");
        wxRemoveFile(tempDir);
        wxFileName::Mkdir(tempDir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        existing = tempDir + "/bell.wav";
        wxFFile(existing, "wb").Write("RIFF", 4);
    }

    void TearDown() override
    {
        frame->ClearWorksheet();
        sheet.DeleteTree();
        frame->Destroy();
        Pump();
        wxFileName::Rmdir(tempDir, wxPATH_RMDIR_RECURSIVE);
    }

    ToolInfo* Kind(const char* category, const char* key, std::vector<Param> params)
    {
        auto* t = new ToolInfo;
        t->category = category;
        t->key = key;
        t->id = KindIdentifier(category, key);
        t->width = 60;
        const bool event = wxString(category) == "event";
        t->image =
            png2bitmap(event ? event_png : action_png, event ? event_png_size : action_png_size);
        t->image2 = event ? nullptr : png2bitmap(action2_png, action2_png_size);
        for (const Param& p : params) {
            t->plabel.Add(p.label);
            t->pkey.Add(p.key);
            t->pmask.Add(p.mask);
            t->ptooltip.Add(wxString("Tip of ") + p.label);
            t->pdefault.Add(p.def ? p.def : "");
        }
        frame->AddKind(t, nullptr);
        return t;
    }

    // Blocks are put together on a sheet of the test's own, made the worksheet by Load() as Open
    // reads them, and found there by On().
    Block* Top(ToolInfo* kind, std::vector<wxString> values, int x = 20)
    {
        auto* b = new Block(wxPoint(x, 20), kind);
        for (const wxString& v : values)
            b->m_params.Add(v);
        sheet.Append(b, nullptr);
        return b;
    }

    static Block* Child(Block* parent, ToolInfo* kind, std::vector<wxString> values)
    {
        auto* b = new Block(wxPoint(0, 0), kind);
        for (const wxString& v : values)
            b->m_params.Add(v);
        parent->AppendChild(b);
        return b;
    }

    // The blocks of the sheet become the worksheet, as Open reads them from a script.
    void Load()
    {
        wxString text;
        for (const Block* top = sheet.m_next; top; top = top->m_next)
            text += Serialize(top, frame->GetSystemFuncs());
        frame->OpenProject(text);
    }

    // The worksheet's block that a block of the sheet became: the one at the same place.
    Block* On(const Block* built) const
    {
        std::vector<const Block*> order;
        std::vector<Block*> loaded;
        std::function<void(const Block*)> walkSheet = [&](const Block* head) {
            for (const Block* b = head ? head->m_next : nullptr; b; b = b->m_next) {
                order.push_back(b);
                walkSheet(b->m_childroot);
            }
        };
        std::function<void(const Block*)> walkWorksheet = [&](const Block* head) {
            for (Block* b = head ? head->m_next : nullptr; b; b = b->m_next) {
                loaded.push_back(b);
                walkWorksheet(b->m_childroot);
            }
        };
        walkSheet(&sheet);
        walkWorksheet(&frame->GetBlockRoot());
        for (size_t i = 0; i < order.size() && i < loaded.size(); ++i)
            if (order[i] == built)
                return loaded[i];
        ADD_FAILURE() << "a block that is not on the worksheet";
        return nullptr;
    }

    // A target file with these settings only (shared parameters), read by the window.
    void ReadTarget(const std::string& text)
    {
        const wxString path = tempDir + "/target.zpd";
        wxFFile(path, "wb").Write(text.data(), text.size());
        cfgKit target(path);
        frame->ReadTarget(target);
    }

    // Shows the window with the grid pane open, for tests that type into the grid.
    void ShowWindow()
    {
        frame->SetSize(wxSize(1000, 800));
        // Panes opened before the window shows: collapsed panes make the toolkit complain.
        frame->m_splitterFrame->SetSashPosition(350);
        frame->m_splitterPanel->SetSashPosition(200);
        ASSERT_TRUE(ShowAndWait(frame));
        ASSERT_TRUE(Await("the start-up ticks over", [&] { return frame->StartUpDone(); }));
        ASSERT_TRUE(FocusAndWait(frame));
    }

    wxPGProperty* Row(const char* name) { return frame->m_propertyGrid->GetPropertyByName(name); }

    wxColour RowColour(const char* name)
    {
        wxPGProperty* row = Row(name);
        return row ? frame->m_propertyGrid->GetPropertyBackgroundColour(row) : wxColour();
    }

    // Types into a row's editor as the user does; Enter confirms when asked.
    void TypeIntoRow(const char* name, const char* text, bool confirm)
    {
        wxPGProperty* row = Row(name);
        ASSERT_NE(row, nullptr) << name;
        frame->m_propertyGrid->SetFocus();
        frame->m_propertyGrid->SelectProperty(row, true);
        wxWindow* editor = frame->m_propertyGrid->GetEditorControl();
        ASSERT_NE(editor, nullptr);
        editor->SetFocus();
        ASSERT_TRUE(Await("the row's editor focused",
                          [&] { return frame->m_propertyGrid->IsEditorFocused(); }));
        if (auto* entry = dynamic_cast<wxTextEntry*>(editor))
            entry->SelectAll();
        ASSERT_TRUE(TypeText(text));
        if (confirm) {
            ASSERT_TRUE(PressKey(WXK_RETURN));
        }
    }

    BXFrame* frame = nullptr;
    Block sheet; // the test's own blocks, before Load()
    wxString tempDir;
    wxString existing;
};

// ---------------------------------------------------------------------------------------------
// Checks

struct CheckCase {
    const char* what;
    // The action's values: text, file, number, list, store field ("var" key), field or number.
    std::vector<wxString> values;
    const char* fieldElsewhere; // a store field set by another block, or nullptr
    const char* warning;
    int count;
};

TEST_F(Parameters, ValueChecksMarkTheBlocksWhoseValuesCannotWork)
{
    ToolInfo* ev = Kind("event", "button", {{"Button", "key", "A>1,B>2"}});
    ToolInfo* act = Kind("action", "play",
                         {{"Text", "text", ""},
                          {"File", "*file", "*.wav"},
                          {"Times", "times", "0~9"},
                          {"Mode", "mode", "Off>0,On>1"},
                          {"Field", "!VARname", ""},
                          {"Level", "level", "_Off>0,1~9"}});
    ToolInfo* set = Kind("store", "set", {{"Into", "var", ""}});
    const wxString ok = existing;
    const CheckCase cases[] = {
        {"all valid, empty text", {"", ok, "5", "1", "count", "7"}, nullptr, "", 0},
        {"empty number", {"t", ok, "", "1", "count", "7"}, nullptr, kEmpty, 1},
        {"empty list and field", {"t", ok, "5", "", "", "7"}, nullptr, kEmpty, 2},
        {"missing file path",
         {"t", "/no/such/file.wav", "5", "1", "count", "7"},
         nullptr,
         kNoFile,
         1},
        {"file names a field never set",
         {"t", "clip", "5", "1", "count", "7"},
         nullptr,
         kFieldNeverSet,
         1},
        {"file names a field set elsewhere", {"t", "clip", "5", "1", "count", "7"}, "clip", "", 0},
        {"field set elsewhere in other case",
         {"t", "clip", "5", "1", "count", "7"},
         "Clip",
         kFieldNeverSet,
         1},
        {"field key with a blank", {"t", ok, "5", "1", "my count", "7"}, nullptr, kBadFieldName, 1},
        {"field or number with a blank",
         {"t", ok, "5", "1", "count", "a b"},
         nullptr,
         kNotNumberOrName,
         1},
        {"signed number passes", {"t", ok, "5", "1", "count", "+7"}, nullptr, "", 0},
        // The field-or-number's range holds as in the grid and the editor.
        {"field or number out of range",
         {"t", ok, "5", "1", "count", "-12"},
         nullptr,
         kNotNumberOrName,
         1},
        {"lone sign fails", {"t", ok, "5", "1", "count", "+"}, nullptr, kNotNumberOrName, 1},
        {"name passes", {"t", ok, "5", "1", "count", "level_2"}, nullptr, "", 0},
        // A number parameter's range and list membership are the grid's business, not the
        // checks'.
        {"out of range number", {"t", ok, "77", "9", "count", "7"}, nullptr, "", 0},
        // Several failures: every one counts, the last one's text stays.
        {"several failures",
         {"t", "/no/file.wav", "", "1", "a-b", "a b"},
         nullptr,
         kNotNumberOrName,
         4},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.DeleteTree();
        Block* top = Top(ev, {"1"});
        Block* a = Child(top, act, c.values);
        if (c.fieldElsewhere)
            Child(top, set, {c.fieldElsewhere});
        Load();
        EXPECT_EQ(frame->CheckAllBlocks(), c.count);
        EXPECT_EQ(On(a)->m_error, c.warning);
    }
}

TEST_F(Parameters, NestedListsAreCheckedAndEventValuesOnlyConflict)
{
    ToolInfo* ev = Kind("event", "button", {{"Button", "key", "A>1,B>2"}});
    ToolInfo* loop = Kind("flow", "loop", {{"Times", "times", "1~9"}});
    ToolInfo* set = Kind("store", "set", {{"Into", "var", ""}});

    Block* first = Top(ev, {"1"});
    Block* l = Child(first, loop, {"3"});
    Block* inner = Child(l, set, {"bad name"});
    Block* second = Top(ev, {"1"}, 300);
    Block* third = Top(ev, {"1"}, 500);
    Block* otherCase = Top(ev, {"x"}, 700);
    Block* upper = Top(ev, {"X"}, 900);
    Block* emptyEvent = Top(ev, {""}, 1100);
    Child(emptyEvent, set, {"fine"});
    Load();
    for (Block** b : {&first, &l, &inner, &second, &third, &otherCase, &upper, &emptyEvent})
        *b = On(*b);

    EXPECT_EQ(frame->CheckAllBlocks(), 3);
    EXPECT_EQ(first->m_error, "");
    EXPECT_EQ(second->m_error, kConflict);
    EXPECT_EQ(third->m_error, kConflict);
    EXPECT_EQ(otherCase->m_error, "");
    EXPECT_EQ(upper->m_error, "");
    EXPECT_EQ(emptyEvent->m_error, ""); // top-level values only take part in the conflict key
    EXPECT_EQ(inner->m_error, kBadFieldName);

    // A block just dropped counts its problems but shows no text; a fixed value leaves the old
    // text standing until the block is edited.
    inner->m_showerror = false;
    inner->m_error.clear();
    EXPECT_EQ(frame->CheckAllBlocks(), 3);
    EXPECT_EQ(inner->m_error, "");
    inner->m_showerror = true;
    frame->CheckAllBlocks();
    inner->m_params.Set(0, "good_name");
    EXPECT_EQ(frame->CheckAllBlocks(), 2);
    EXPECT_EQ(inner->m_error, kBadFieldName);
    // Checking a list on its own.
    EXPECT_EQ(frame->CheckBlockParameters(first->m_childroot), 0);
}

// ---------------------------------------------------------------------------------------------
// Rows

struct RowCase {
    Param param;
    const char* value;
    const char* rowClass;
    const char* shown;
    const char* choices; // "label=number|..."
    const char* range;   // "low~high", or "" without Min and Max
};

std::string ChoicesText(wxPGProperty* row)
{
    std::string out;
    const wxPGChoices& choices = row->GetChoices();
    for (unsigned i = 0; i < choices.GetCount(); ++i) {
        if (!out.empty())
            out += "|";
        out +=
            (choices.GetLabel(i) + "=" + wxString::Format("%d", choices.GetValue(i))).ToStdString();
    }
    return out;
}

TEST_F(Parameters, RowsFollowTheParameterType)
{
    ToolInfo* set = Kind("store", "set", {{"Into", "var", ""}});
    Top(set, {"beta"});
    Top(set, {"Alpha"});
    Top(set, {"Zed"}); // sorted with case: before "beta"
    const RowCase cases[] = {
        {{"Name", "name", ""}, "hello", "wxStringProperty", "hello", "", ""},
        {{"Sound", "*sound", "*.mp3 *.wav"}, "/m/a.wav", "wxFileProperty", "/m/a.wav", "", ""},
        {{"Times", "times", "0~100"}, "42", "wxIntProperty", "42", "", "0~100"},
        {{"Times", "times", "0~100"}, "", "wxIntProperty", "0", "", "0~100"},
        {{"Times", "times", "5~10"}, "50", "wxIntProperty", "10", "", "5~10"},
        {{"Times", "times", "5~10"}, "3", "wxIntProperty", "5", "", "5~10"},
        {{"Times", "times", "10~99"}, "12abc", "wxIntProperty", "12", "", "10~99"},
        {{"Times", "times", "-5~5"}, "-9", "wxIntProperty", "-5", "", "-5~5"},
        {{"Times", "times", "7"}, "", "wxIntProperty", "7", "", ""},
        {{"Times", "times", "7"}, "123", "wxIntProperty", "123", "", ""},
        {{"Mode", "mode", "Off>0,Very_low>1,On>2"},
         "1",
         "wxEnumProperty",
         "Very low",
         "Off=0|Very low=1|On=2",
         ""},
        {{"Mode", "mode", "Off>0,On>1"}, "7", "wxEnumProperty", "", "Off=0|On=1", ""},
        {{"Mode", "mode", "Off>0,On>1"}, "abc", "wxEnumProperty", "Off", "Off=0|On=1", ""},
        {{"Target", "target", "_>0,Timer_A >1,__ >2,Lamp>3"},
         "Timer_A",
         "wxEditEnumProperty",
         "Timer_A",
         "Timer A=1|Lamp=3|Alpha=50|Zed=51|beta=52",
         ""},
        {{"Level", "level", "_Off>0,1~9"},
         "4",
         "wxEditEnumProperty",
         "4",
         "Alpha=50|Zed=51|beta=52",
         ""},
        {{"Var", "!var", ""}, "beta", "wxEditEnumProperty", "beta", "Alpha=50|Zed=51|beta=52", ""},
    };
    int n = 0;
    for (const RowCase& c : cases) {
        SCOPED_TRACE(wxString::Format("%s '%s'", c.param.mask, c.value));
        ToolInfo* kind = Kind("action", wxString::Format("k%d", n++).c_str(), {c.param});
        Block* b = Top(kind, {c.value});
        Load();
        frame->SetBlockFocus(On(b), false);
        ASSERT_EQ(frame->m_propertyGrid->GetRoot()->GetChildCount(), 1u);
        wxPGProperty* row = frame->m_propertyGrid->GetRoot()->Item(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetName(), CleanKey(c.param.key));
        EXPECT_EQ(row->GetLabel(), c.param.label);
        EXPECT_STREQ(row->GetClassInfo()->GetClassName(), wxString(c.rowClass).wc_str());
        // A file row shows the file's name; its value is the whole path.
        EXPECT_EQ(wxString(c.rowClass) == "wxFileProperty" ? row->GetValue().GetString()
                                                           : row->GetValueAsString(),
                  c.shown);
        EXPECT_EQ(ChoicesText(row), c.choices);
        const wxVariant min = row->GetAttribute("Min");
        const wxVariant max = row->GetAttribute("Max");
        EXPECT_EQ(min.IsNull() ? wxString() : min.GetString() + "~" + max.GetString(), c.range);
        EXPECT_EQ(row->GetHelpString(), wxString("Tip of ") + c.param.label);
        EXPECT_EQ(row->GetAttribute("Hint").GetString(), wxString("Tip of ") + c.param.label);
        frame->SetBlockFocus(nullptr, false);
        sheet.Delete(b);
    }
}

TEST_F(Parameters, FileRowsFilterByTheMaskAndRememberTheFolderOfAnExistingFile)
{
    ToolInfo* play = Kind("action", "play", {{"Sound", "*sound", "*.mp3 *.wav"}});
    Block* b = Top(play, {"/m/a.wav"});
    Load();
    b = On(b);
    frame->SetBlockFocus(b, false);
    wxPGProperty* row = Row("sound");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetAttribute(wxPG_FILE_WILDCARD).GetString(), "Sound (*.mp3;*.wav)|*.mp3;*.wav");
    // The media folder remembered from the settings, or the program's when there is none.
    const wxString start = frame->GetMediaPath();
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(row->GetAttribute(wxPG_FILE_INITIAL_PATH).GetString(), start);

    frame->m_propertyGrid->ChangePropertyValue(row, "/no/such/dir/x.wav");
    EXPECT_EQ(b->GetParameter(0), "/no/such/dir/x.wav");
    EXPECT_EQ(frame->GetMediaPath(), start);
    frame->m_propertyGrid->ChangePropertyValue(Row("sound"), existing);
    EXPECT_EQ(b->GetParameter(0), existing);
    EXPECT_EQ(frame->GetMediaPath(), tempDir);
    // The next file row starts there.
    frame->SetBlockFocus(nullptr, false);
    frame->SetBlockFocus(b, false);
    EXPECT_EQ(Row("sound")->GetAttribute(wxPG_FILE_INITIAL_PATH).GetString(), tempDir);
}

// ---------------------------------------------------------------------------------------------
// Edits

struct EditCase {
    const char* row;
    const char* entered;
    const char* stored; // block value afterwards
    bool refused;       // row coloured, value kept
};

TEST_F(Parameters, GridEditsAreCheckedStoredAndFlattened)
{
    ToolInfo* ev = Kind("event", "start", {});
    ToolInfo* set = Kind("store", "set", {{"Into", "var", ""}});
    ToolInfo* act = Kind("action", "act",
                         {{"Name", "name", ""},
                          {"Times", "times", "1~9"},
                          {"Mode", "mode", "Off>0,On>1"},
                          {"Target", "target", "_>0,My_field >1,Lamp>2"},
                          {"Level", "level", "_Off>0,1~9"}});
    Block* top = Top(ev, {});
    Child(top, set, {"counter"});
    Block* b = Child(top, act, {"n", "5", "0", "Lamp", "3"});
    Load();
    b = On(b);
    frame->SetBlockFocus(b, false);
    const EditCase cases[] = {
        {"name", "one\ttwo\r\nthree", "one two  three", false},
        {"times", "7", "7", false},
        {"times", "12", "7", true},
        {"times", "4x", "7", true},
        {"times", "3", "3", false},
        {"mode", "On", "1", false},
        // A label picked for a store field is stored as the mask writes it.
        {"target", "My field", "My_field", false},
        {"target", "counter", "counter", false},
        {"target", "free\ttext", "free text", false},
        {"level", "12", "3", true},
        {"level", "a b", "3", true},
        {"level", "counter", "counter", false},
        {"level", "+7", "+7", false},
        {"level", "-", "+7", true}, // reads as 0, outside the range
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(wxString::Format("%s <- '%s'", c.row, c.entered));
        wxPGProperty* row = Row(c.row);
        ASSERT_NE(row, nullptr);
        const int index = b->m_tool->ParameterIndex(c.row);
        b->m_error = "old warning";
        frame->m_propertyGrid->ChangePropertyValue(row, c.entered);
        EXPECT_EQ(b->GetParameter(index), c.stored);
        EXPECT_EQ(RowColour(c.row), c.refused ? kRefused : *wxWHITE);
        EXPECT_EQ(b->m_error, ""); // the edit empties the block's warning
    }
}

TEST_F(Parameters, TypedInvalidValuesAreColouredNeverStoredAndNoDialogOpens)
{
    ModalAnswers noDialog; // any dialog fails the test
    ShowWindow();
    ToolInfo* act = Kind("action", "act", {{"Times", "times", "1~9"}, {"Name", "name", ""}});
    Block* b = Top(act, {"5", "n"});
    Load();
    b = On(b);
    frame->SetBlockFocus(b, false);
    // The splitter moves left to just past the labels.
    const int splitter = frame->m_propertyGrid->GetSplitterPosition();
    EXPECT_GE(splitter, frame->m_propertyGrid->GetTextExtent("Times").x);
    EXPECT_LT(splitter, frame->m_propertyGrid->GetClientSize().x / 2);

    TypeIntoRow("times", "42", true);
    EXPECT_EQ(b->GetParameter(0), "5");
    EXPECT_TRUE(WaitFor([&] { return RowColour("times") == kRefused; }));
    TypeIntoRow("times", "1.5", true);
    EXPECT_EQ(b->GetParameter(0), "5");
    EXPECT_EQ(RowColour("times"), kRefused);
    TypeIntoRow("times", "8", true);
    EXPECT_TRUE(WaitFor([&] { return b->GetParameter(0) == "8"; }));
    EXPECT_EQ(RowColour("times"), *wxWHITE);

    // Leaving the block with a refused value keeps the block's value.
    TypeIntoRow("times", "0", true);
    frame->SetBlockFocus(nullptr, true);
    EXPECT_EQ(b->GetParameter(0), "8");
    EXPECT_TRUE(noDialog.Seen().empty());
}

TEST_F(Parameters, TypedTextIsCommittedBeforeTheFocusLeavesTheBlock)
{
    ShowWindow();
    ToolInfo* act = Kind("action", "act", {{"Name", "name", ""}, {"Times", "times", "1~9"}});
    Block* b = Top(act, {"old", "5"});
    Block* other = Top(act, {"x", "1"}, 300);
    Load();
    b = On(b);
    other = On(other);
    frame->SetBlockFocus(b, true);
    const size_t steps = frame->GetHistory().Entries().GetCount();

    // Typed, never confirmed: a focus change (as save, export and close make) stores it, and
    // the snapshot taken on the way holds it, so the unsaved-changes rule sees the edit.
    TypeIntoRow("name", "typed", false);
    EXPECT_EQ(b->GetParameter(0), "old");
    frame->SetBlockFocus(nullptr, true);
    EXPECT_EQ(b->GetParameter(0), "typed");
    ASSERT_GT(frame->GetHistory().Entries().GetCount(), steps);
    EXPECT_NE(frame->GetHistory().Entries().Last().Find("typed"), wxNOT_FOUND);

    // To another block, too.
    frame->SetBlockFocus(b, false);
    TypeIntoRow("times", "7", false);
    frame->SetBlockFocus(other, false);
    EXPECT_EQ(b->GetParameter(1), "7");
}

// ---------------------------------------------------------------------------------------------
// Shared parameters

TEST_F(Parameters, SharedParametersFollowTheirSelector)
{
    ReadTarget("[Settings]\nShared=Volume[Track] Speed\n");
    ToolInfo* play = Kind("action", "play",
                          {{"Track", "Track", "1~9", "1"},
                           {"Volume", "Volume", "0~100", "50"},
                           {"Speed", "Speed", "0~9", "2"}});
    ToolInfo* ev = Kind("event", "start", {});
    Block* top = Top(ev, {});
    Block* a = Child(top, play, {"1", "10", "2"});
    Block* b = Child(top, play, {"1", "20", "2"});
    Block* c = Child(top, play, {"2", "30", "2"});
    Load();
    a = On(a);
    b = On(b);
    c = On(c);
    auto values = [](const Block* x) {
        return (x->GetParameter(0) + "," + x->GetParameter(1) + "," + x->GetParameter(2))
            .ToStdString();
    };

    // Focusing and leaving blocks whose shared values differ changes none of them.
    frame->SetBlockFocus(a, false);
    frame->SetBlockFocus(b, false);
    frame->SetBlockFocus(c, false);
    EXPECT_EQ(values(a) + " " + values(b) + " " + values(c), "1,10,2 1,20,2 2,30,2");

    // An edit sets a shared value at once in the blocks whose selector value matches, and
    // remembers it for that selector value.
    frame->SetBlockFocus(a, false);
    frame->m_propertyGrid->ChangePropertyValue(Row("Volume"), 70L);
    EXPECT_EQ(values(b), "1,70,2");
    EXPECT_EQ(values(c), "2,30,2"); // other track
    frame->m_propertyGrid->ChangePropertyValue(Row("Speed"), 5L);
    EXPECT_EQ(values(b), "1,70,5");
    EXPECT_EQ(values(c), "2,30,5"); // no selector: every block

    // Changing the selector row shows the value remembered for the new selector value at once,
    // and stores it.
    frame->SetBlockFocus(c, false);
    frame->m_propertyGrid->ChangePropertyValue(Row("Track"), 1L);
    EXPECT_EQ(Row("Volume")->GetValueAsString(), "70");
    EXPECT_EQ(values(c), "1,70,5");
    // A selector value with nothing remembered keeps the row's text.
    frame->m_propertyGrid->ChangePropertyValue(Row("Track"), 3L);
    EXPECT_EQ(Row("Volume")->GetValueAsString(), "70");
    EXPECT_EQ(values(c), "3,70,5");

    // A value typed into a row tied to a selector is kept, whatever is remembered for the
    // selector value; the remembered value is read only when the selector row changes.
    frame->m_propertyGrid->ChangePropertyValue(Row("Track"), 1L);
    frame->m_propertyGrid->ChangePropertyValue(Row("Volume"), 40L);
    EXPECT_EQ(Row("Volume")->GetValueAsString(), "40");
    frame->m_propertyGrid->ChangePropertyValue(Row("Speed"), 6L);
    EXPECT_EQ(Row("Volume")->GetValueAsString(), "40");
    EXPECT_EQ(values(a) + " " + values(b) + " " + values(c), "1,40,6 1,40,6 1,40,6");

    // New blocks take the remembered value for their default selector value.
    Block* fresh = new Block(wxPoint(0, 0), play);
    frame->SetDefaultParameters(fresh);
    EXPECT_EQ(values(fresh), "1,40,6");
    delete fresh;
}

struct DefaultCase {
    std::vector<Param> params;
    std::vector<wxString> before;
    std::vector<wxString> after;
};

TEST_F(Parameters, DefaultsFillOnlyNewBlocks)
{
    ReadTarget("[Settings]\nShared=Volume[Track]\n");
    // 88 remembered for the track 2: a block with these values focused and left.
    ToolInfo* mixer = Kind("action", "mixer", {{"Track", "Track", ""}, {"Volume", "Volume", ""}});
    Top(mixer, {"2", "88"});
    Load();
    frame->SetBlockFocus(frame->GetBlockRoot().m_next, false);
    frame->SetBlockFocus(nullptr, false);
    ASSERT_EQ(frame->GetSharedParams().GetDefault("Volume", "2", ""), "88");
    const DefaultCase cases[] = {
        {{{"A", "a", "", "x"}, {"B", "b", "", "_"}, {"C", "c", "", "__"}}, {}, {"x", "", "__"}},
        {{{"A", "a", "", "x"}, {"B", "b", "", "y"}}, {"k"}, {"x", "y"}},
        {{{"A", "a", "", "x"}, {"B", "b", "", "y"}}, {"k", "l"}, {"k", "l"}},
        {{}, {}, {}},
        {{{"track", "t", "", "2"}, {"Volume", "v", "", "5"}}, {}, {"2", "88"}},
        {{{"Track", "t", "", "1"}, {"Volume", "v", "", "5"}}, {}, {"1", "5"}},
        {{{"Volume", "v", "", "5"}}, {}, {"5"}},
    };
    int n = 0;
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(n);
        ToolInfo* kind = Kind("action", wxString::Format("d%d", n++).c_str(), c.params);
        Block block(wxPoint(0, 0), kind);
        for (const wxString& v : c.before)
            block.m_params.Add(v);
        frame->SetDefaultParameters(&block);
        EXPECT_EQ(std::vector<wxString>(block.m_params.begin(), block.m_params.end()), c.after);
    }
}

} // namespace

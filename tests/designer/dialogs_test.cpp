// The dialogs of the main road as they come on screen: every one of them opened the user's way and
// ended with a key writes no toolkit warning, and every in-place editor is wide enough for what it
// edits. Run without and under a window manager, like the keyboard tests.
#include "BXEditors.h"
#include "TextFit.h"
#include "UserRoad.h"

#include <wx/filepicker.h>

#include <functional>

using namespace guitest;

namespace
{

// The control that takes the typing in an editor.
wxWindow* TypingControl(wxDialog* editor)
{
    if (auto* path = dynamic_cast<BXEditPath*>(editor))
        return path->m_pathPicker->GetTextCtrl();
    return editor->GetChildren().GetFirst()->GetData();
}

wxString TextOf(wxWindow* control)
{
    if (auto* entry = dynamic_cast<wxTextEntry*>(control))
        return entry->GetValue();
    return wxString();
}

} // namespace

// Each editor covers the value box it edits and shows 20 typed characters, or its longest list
// label, whole.
TEST_F(UserRoad, EditorsAreWideEnoughForTheirValues)
{
    struct WidthCase {
        const char* name;
        RoadChild block;
        int index;
        const char* typed; // 20 characters; nullptr for the list
    };
    const WidthCase cases[] = {
        {"store field with a long name", kCopy, 0, "counter_of_presses_x"},
        {"store field with board values", kCopy, 1, "buttons()+millis()+x"},
        {"number", kPlay, 1, "12345678901234567890"},
        {"file", kPlay, 0, "/media/sound/bel.wav"},
        {"text", kSay, 0, "a greeting of twenty"},
        {"list with a long label", kRelay, 0, nullptr},
        {"store field or number with a long name", kWait, 0, "presses_in_a_minute_"},
    };
    // A block shows a store field's name whole: these value boxes are far wider than 20
    // characters.
    ASSERT_NE(StartWithScript("number_of_presses_since_the_board_was_switched_on", "millis()",
                              "hello", "milliseconds_to_wait_after_the_last_press"),
              nullptr);
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const wxRect box = ValueBox(ChildBlock(c.block), c.index);
        int width = 0;
        bool whole = false;
        std::string measures;
        ModalAnswers answers;
        answers.Then(ShownForReal([&](wxDialog* editor) {
            width = editor->GetSize().x;
            if (GiveFocus(editor)) {
                wxWindow* control = TypingControl(editor);
                if (c.typed) {
                    TypeText(c.typed);
                    EXPECT_TRUE(WaitFor([&] { return TextOf(control) == c.typed; }))
                        << "typed text never arrived: \"" << TextOf(control) << "\"";
                }
                whole = ShowsWholeText(control, &measures);
            } else {
                ADD_FAILURE() << "editor never got the keyboard";
            }
            PressKey(WXK_ESCAPE);
            if (!WaitFor([&] { return !editor->IsModal(); })) {
                ADD_FAILURE() << "editor stayed open";
                editor->EndModal(wxID_CANCEL);
            }
        }));
        ClickValueBox(ChildBlock(c.block), c.index);
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; })) << "no editor opened";
        EXPECT_GE(width, box.width) << "the editor is narrower than its value box";
        EXPECT_GT(box.width, 0);
        EXPECT_TRUE(whole) << measures;
        ASSERT_TRUE(GiveFocus(frame));
    }
}

// Every dialog of the main road, shown for real and ended with a key, leaves the toolkit quiet.
struct QuietCase {
    const char* name;
    const char* field; // of the script's Copy block
    const char* source;
    int key;                                // ends the dialog
    std::function<void(UserRoad*)> prepare; // before the command (may be empty)
    std::function<void(UserRoad*)> command; // opens the dialog
};

void PrintTo(const QuietCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuietDialogs : public UserRoad, public ::testing::WithParamInterface<QuietCase>
{
public:
    // The tests reach the fixture's helpers through these.
    void ClickTool(int id)
    {
        const wxRect r = frame->m_toolBar->GetToolRect(id);
        Click(frame->m_toolBar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    }
    void ClickBox(RoadChild block, int index) { ClickValueBox(ChildBlock(block), index); }
    void RemoveCompiler() { ASSERT_TRUE(wxRemoveFile(stage.bin + "/zelkcc")); }
    void ChangeSay() { EditValue(kSay, 0, "changed"); }
};

TEST_P(QuietDialogs, WritesNoToolkitWarnings)
{
    const QuietCase& c = GetParam();
    ASSERT_NE(StartWithScript(c.field, c.source), nullptr);
    if (c.prepare)
        c.prepare(this);
    ToolkitMessages messages;
    {
        ModalAnswers answers;
        answers.Then(PressIn(c.key));
        c.command(this);
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; })) << "the dialog never came";
        ASSERT_EQ(answers.Seen().size(), 1u);
    }
    // Once the dialog is gone and the main window drawn again, whatever the toolkit had to say
    // about either has been said.
    ASSERT_TRUE(Await("every dialog gone", [] {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxDialog*>(w))
                return false;
        return true;
    }));
    ASSERT_TRUE(Repaint(frame->m_panelWorksheet));
    EXPECT_TRUE(messages.Seen().empty()) << messages.Text();
}

const QuietCase kQuietCases[] = {
    {"MessageListOfOneLine", "x", "buttons() +", WXK_RETURN, nullptr,
     [](UserRoad*) { PressKey(WXK_F7); }},
    {"MessageListOfTwoLines", "", "buttons() +", WXK_RETURN, nullptr,
     [](UserRoad*) { PressKey(WXK_F7); }},
    {"CompilerMissing", "x", "millis()", WXK_RETURN,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->RemoveCompiler(); },
     [](UserRoad*) { PressKey(WXK_F7); }},
    {"FolderDialog", "x", "millis()", WXK_ESCAPE, nullptr, [](UserRoad*) { PressKey(WXK_F7); }},
    {"ProjectProperties", "x", "millis()", WXK_ESCAPE, nullptr,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ClickTool(wxID_PROPERTIES); }},
    {"SaveQuestion", "x", "millis()", WXK_ESCAPE,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ChangeSay(); },
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ClickTool(wxID_NEW); }},
    {"StoreFieldEditor", "x", "millis()", WXK_ESCAPE, nullptr,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ClickBox(kCopy, 0); }},
    {"NumberEditor", "x", "millis()", WXK_ESCAPE, nullptr,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ClickBox(kPlay, 1); }},
    {"FileEditor", "x", "millis()", WXK_ESCAPE, nullptr,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ClickBox(kPlay, 0); }},
    {"TextEditor", "x", "millis()", WXK_ESCAPE, nullptr,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ClickBox(kSay, 0); }},
    {"ListEditor", "x", "millis()", WXK_ESCAPE, nullptr,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ClickBox(kRelay, 0); }},
    {"StoreFieldOrNumberEditor", "x", "millis()", WXK_ESCAPE, nullptr,
     [](UserRoad* t) { static_cast<QuietDialogs*>(t)->ClickBox(kWait, 0); }},
};

INSTANTIATE_TEST_SUITE_P(MainRoad, QuietDialogs, ::testing::ValuesIn(kQuietCases),
                         [](const ::testing::TestParamInfo<QuietCase>& info) {
                             return std::string(info.param.name);
                         });

// The target choice at the first start, with two boards to choose from.
TEST_F(DesignerTest, TargetChoiceWritesNoToolkitWarnings)
{
    stage.AddTarget("one", kSmallTarget);
    stage.AddTarget("two", kSmallTarget);
    ToolkitMessages messages;
    ModalAnswers answers;
    answers.Then(PressIn(WXK_RETURN));
    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_NE(IniValue(stage.ReadSettings(), "Settings", "TargetModel"), "");
    EXPECT_TRUE(messages.Seen().empty()) << messages.Text();
}

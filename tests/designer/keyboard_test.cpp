// The keyboard on the designer's main road, as a user has it: the X input focus is given to a
// top-level window the way a window manager gives it (no click, no focus call of the toolkit in a
// test's steps), keys and clicks are real X input, and results are read from the saved script or
// the windows on screen. The program runs once without a window manager and once under openbox.
#include "HangingTool.h"
#include "HelpWindowFinder.h"
#include "UserRoad.h"

#include <wx/button.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

using namespace guitest;

namespace
{

// What the user does in one editor and what the saved file must hold afterwards.
struct EditorCase {
    const char* name;
    RoadChild block;
    int index;
    const char* typed; // typed over the value (nullptr: nothing typed)
    int key;           // then this key (0: none), for the list: one item further or back
    int confirm;       // WXK_RETURN or WXK_ESCAPE
    bool refused;      // the confirming key leaves the editor open and marked; Escape leaves it
    const char* saved;
    int tabs = 0; // Tab presses before the confirming key: 1 reaches OK, 2 Cancel
};

bool HelpShown()
{
    return HelpWindow() && HelpWindow()->IsShownOnScreen();
}

} // namespace

// Click the value box, type, Enter or Escape, Ctrl+S: the saved file holds what was typed.
TEST_F(UserRoad, EditorsTakeTypedValuesAndEnterConfirmsThem)
{
    const EditorCase cases[] = {
        {"store field, typed name", kCopy, 0, "x", 0, WXK_RETURN, false, "x"},
        {"store field, Escape", kCopy, 0, "lost", 0, WXK_ESCAPE, false, "x"},
        {"number in range", kPlay, 1, "250", 0, WXK_RETURN, false, "250"},
        {"number out of range", kPlay, 1, "20000", 0, WXK_RETURN, true, "250"},
        {"text", kSay, 0, "bye", 0, WXK_RETURN, false, "bye"},
        {"text, Escape", kSay, 0, "lost", 0, WXK_ESCAPE, false, "bye"},
        {"file", kPlay, 0, "/media/new.wav", 0, WXK_RETURN, false, "/media/new.wav"},
        {"list, one further", kRelay, 0, nullptr, WXK_DOWN, WXK_RETURN, false, "2"},
        {"list, Escape", kRelay, 0, nullptr, WXK_UP, WXK_ESCAPE, false, "2"},
        {"store field or number", kWait, 0, "750", 0, WXK_RETURN, false, "750"},
        {"store field or number, refused", kWait, 0, "a b", 0, WXK_RETURN, true, "750"},
        {"text, Enter on Cancel", kSay, 0, "lost", 0, WXK_RETURN, false, "bye", 2},
        {"text, Enter on OK", kSay, 0, "kept", 0, WXK_RETURN, false, "kept", 1},
    };
    ASSERT_NE(StartWithScript("", "millis()"), nullptr);
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool markedRed = false, stayedOpen = false;
        ModalAnswers answers;
        answers.Then(ShownForReal([&](wxDialog* editor) {
            // The user's desktop gives the new window the keyboard.
            if (!GiveFocus(editor)) {
                ADD_FAILURE() << "editor never got the keyboard";
                editor->EndModal(wxID_CANCEL);
                return;
            }
            if (c.typed)
                TypeText(c.typed);
            if (c.key)
                PressKey(c.key);
            for (int i = 0; i < c.tabs; ++i)
                PressKey(WXK_TAB);
            PressKey(c.confirm);
            if (c.refused) {
                wxWindow* control = editor->GetChildren().GetFirst()->GetData();
                markedRed = WaitFor(
                    [&] { return control->GetBackgroundColour() == wxColour(255, 128, 128); });
                stayedOpen = editor->IsModal() && editor->IsShownOnScreen();
                PressKey(WXK_ESCAPE);
            }
            if (!WaitFor([&] { return !editor->IsModal(); })) {
                ADD_FAILURE() << "editor stayed open; keyboard focus: " << DescribeFocus();
                editor->EndModal(wxID_CANCEL);
            }
        }));
        ClickValueBox(ChildBlock(c.block), c.index);
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; })) << "no editor opened";
        if (c.refused) {
            EXPECT_TRUE(markedRed) << "a refused value marks the field";
            EXPECT_TRUE(stayedOpen) << "a refused value keeps the editor open";
        }
        // Back in the main window, as the desktop gives it back.
        ASSERT_TRUE(GiveFocus(frame));
        EXPECT_EQ(SavedValue(c.block, c.index).utf8_str().data(), std::string(c.saved));
    }
}

// After Build & Export ends in each of its ways, and after the other dialogs of the main road, the
// command keys reach the main window once the desktop has given it the keyboard back: F1 opens the
// help window.
class KeysAfter : public UserRoad
{
protected:
    // `command` in the main window (a key or a click), with `inDialogs` answering what it shows
    // and `cancelledChoosers` file or folder choosers cancelled (none: the toolkit's own dialogs
    // come); then F1.
    void ThenHelp(const std::function<void()>& command,
                  const std::function<void(ModalAnswers&)>& inDialogs, int cancelledChoosers = 0)
    {
        {
            std::unique_ptr<ChooserAnswers> chooser;
            if (cancelledChoosers > 0) {
                chooser.reset(new ChooserAnswers);
                for (int i = 0; i < cancelledChoosers; ++i)
                    chooser->Then(wxString());
            }
            ModalAnswers answers;
            inDialogs(answers);
            command();
            ASSERT_TRUE(WaitFor([&] {
                return answers.Pending() == 0u &&
                       (!chooser || chooser->Asked() == cancelledChoosers);
            })) << "the dialogs did not come";
        }
        ASSERT_TRUE(GiveFocus(frame));
        PressKey(WXK_F1);
        EXPECT_TRUE(WaitFor(HelpShown))
            << "F1 opened no help window; keyboard focus: " << DescribeFocus();
    }

    static void F7() { PressKey(WXK_F7); }
    void ClickTool(int id)
    {
        const wxRect r = frame->m_toolBar->GetToolRect(id);
        Click(frame->m_toolBar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    }
};

const auto kNoDialog = [](ModalAnswers&) {};

TEST_F(KeysAfter, BuildWithTheFolderChooserCancelled)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    ThenHelp(F7, kNoDialog, 1);
}

TEST_F(KeysAfter, BuildWithTheFolderDialogClosedWithEscape)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    ThenHelp(F7, [](ModalAnswers& answers) { answers.Then(PressIn(WXK_ESCAPE)); });
}

TEST_F(KeysAfter, BuildWithTheMessageListClosedWithEnter)
{
    ASSERT_NE(StartWithScript("x", "buttons() +"), nullptr);
    ThenHelp(F7, [](ModalAnswers& answers) { answers.Then(PressIn(WXK_RETURN)); });
}

TEST_F(KeysAfter, BuildWithoutACompiler)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    ASSERT_TRUE(wxRemoveFile(stage.bin + "/zelkcc"));
    ThenHelp(F7, [](ModalAnswers& answers) { answers.Then(PressIn(WXK_RETURN)); });
}

// A compiler that never ends: the busy notice has the keyboard as the desktop gives a new window
// to it, Escape stops the compiler and what it started, and the message about it closes with
// Enter.
TEST_F(KeysAfter, BuildOfAHungCompilerStoppedWithEscape)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    const std::string pids = std::string(work.utf8_str()) + "/pids";
    InstallScript(stage, "zelkcc", HangingToolBody(pids));
    bool escaped = false;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxTopLevelWindow* notice = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (top != frame && top->IsShown() &&
                dynamic_cast<wxButton*>(top->FindWindow(wxID_CANCEL)))
                notice = dynamic_cast<wxTopLevelWindow*>(top);
        if (!notice || HangingToolPids(pids).size() < 2)
            return;
        probe.Stop();
        // A window manager gives the new window the keyboard by itself.
        const bool focused = WindowManagerRuns() ? WaitFor([&] { return HoldsKeyboard(notice); })
                                                 : GiveFocus(notice);
        EXPECT_TRUE(focused) << "the busy notice never got the keyboard";
        escaped = focused && PressKey(WXK_ESCAPE);
    });
    probe.Start(10);
    ThenHelp(F7, [](ModalAnswers& answers) { answers.Then(PressIn(WXK_RETURN)); });
    EXPECT_TRUE(escaped);
    const std::vector<long> started = HangingToolPids(pids);
    ASSERT_EQ(started.size(), 2u);
    for (long pid : started)
        EXPECT_TRUE(
            Await("process " + std::to_string(pid) + " ended", [&] { return !ProcessRuns(pid); }));
}

TEST_F(KeysAfter, ProjectPropertiesClosedWithEscape)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    ThenHelp([this] { ClickTool(wxID_PROPERTIES); },
             [](ModalAnswers& answers) { answers.Then(PressIn(WXK_ESCAPE)); });
}

TEST_F(KeysAfter, AnEditorClosedWithEnter)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    ThenHelp([this] { ClickValueBox(ChildBlock(kSay), 0); },
             [](ModalAnswers& answers) { answers.Then(PressIn(WXK_RETURN)); });
}

// After the compiler's message list every command key reaches its handler, each seen where the
// user sees it.
TEST_F(KeysAfter, EveryCommandKeyAfterTheMessageList)
{
    ASSERT_NE(StartWithScript("x", "buttons() +"), nullptr);
    EditValue(kSay, 0, "bye");
    {
        ModalAnswers answers;
        answers.Then(PressIn(WXK_RETURN));
        F7();
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; })) << "no message list";
    }
    ASSERT_TRUE(GiveFocus(frame));
    const auto status = [this] { return frame->m_statusBar->GetStatusText(0); };

    // F7 builds again: the message list comes again.
    {
        ModalAnswers answers;
        answers.Then(wxID_OK);
        F7();
        EXPECT_TRUE(WaitFor([&] { return answers.Pending() == 0u; }))
            << "F7 built nothing; keyboard focus: " << DescribeFocus();
    }
    ASSERT_TRUE(GiveFocus(frame));
    // Ctrl+Z takes the edit back, Ctrl+Y brings it again.
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return status() == "Recent action undone"; }))
        << "Ctrl+Z undid nothing; keyboard focus: " << DescribeFocus();
    PressKey('Y', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return status() == "Recently \"undone\" action re-done"; }))
        << "Ctrl+Y redid nothing; keyboard focus: " << DescribeFocus();
    EXPECT_EQ(SavedValue(kSay, 0).utf8_str().data(), std::string("bye"));
    EXPECT_EQ(SavedValue(kCopy, 1).utf8_str().data(), std::string("buttons() +"));
    PressKey(WXK_F1);
    EXPECT_TRUE(WaitFor(HelpShown))
        << "F1 opened no help window; keyboard focus: " << DescribeFocus();
}

// A click on the worksheet takes the keyboard away from the control that had it.
TEST_F(UserRoad, AClickOnTheWorksheetTakesTheKeyboard)
{
    ASSERT_NE(StartWithScript("x", "millis()"), nullptr);
    wxTextCtrl* notes = frame->m_txtNotes;
    ASSERT_NO_FATAL_FAILURE(TypeInNotes("abc"));

    // Free space on the worksheet, right of the blocks.
    Click(sheet, wxPoint(sheet->GetClientSize().x - 20, sheet->GetClientSize().y - 20));
    TypeText("q");
    PressKey(WXK_F1);
    EXPECT_TRUE(WaitFor(HelpShown))
        << "F1 opened no help window; keyboard focus: " << DescribeFocus();
    EXPECT_FALSE(notes->GetValue().Contains("q")) << "typing after the click went to the notes";
}

// Ctrl+Z and Ctrl+Y typed into a field belong to it: the notes, a grid row being edited and an
// in-place editor keep them, and no step of the worksheet is undone, redone or dropped behind
// them. On the worksheet and on a grid row that is not being edited they are Undo and Redo.
TEST_F(UserRoad, UndoAndRedoKeysInAFieldStayInIt)
{
    ASSERT_NE(StartWithScript("x", "millis()", "hello", "500"), nullptr);
    const auto status = [this] { return frame->m_statusBar->GetStatusText(0); };
    EditValue(kSay, 0, "bye");   // a step that must stay
    EditValue(kWait, 0, "3000"); // undone now; Redo must still reach it at the end
    PressKey('Z', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return status() == "Recent action undone"; }))
        << "Ctrl+Z on the worksheet undid nothing; keyboard focus: " << DescribeFocus();

    // The keys in the field, then a character that shows they have all been handled there.
    const auto undoRedoIn = [&](wxTextEntry* field, const char* what) {
        SCOPED_TRACE(what);
        // A click on the worksheet empties the status text; the keys must leave this one.
        frame->m_statusBar->SetStatusText("-", 0);
        PressKey('Z', wxMOD_CONTROL);
        PressKey('Y', wxMOD_CONTROL);
        PressKey('Z', wxMOD_CONTROL);
        TypeText("9");
        EXPECT_TRUE(WaitFor([&] { return field->GetValue().EndsWith("9"); }))
            << "typing after the keys never reached the field; keyboard focus: " << DescribeFocus();
        EXPECT_EQ(status(), "-") << "the keys reached the worksheet";
    };

    // The notes.
    ASSERT_NO_FATAL_FAILURE(TypeInNotes(" hello"));
    undoRedoIn(frame->m_txtNotes, "notes");

    // A grid row being edited, with a value the row takes and one it refuses.
    wxPropertyGrid* grid = frame->m_propertyGrid;
    ClickBlock(kPlay);
    ASSERT_TRUE(Await("the grid showing the play block's rows",
                      [&] { return !ValueCell("Volume").IsEmpty(); }));
    const wxRect cell = ValueCell("Volume");
    Click(grid, wxPoint(cell.x + 30, cell.y + cell.height / 2));
    ASSERT_TRUE(
        Await("the row's editor taking the keyboard", [&] { return grid->IsEditorFocused(); }));
    auto* editor = dynamic_cast<wxTextEntry*>(grid->GetEditorControl());
    ASSERT_NE(editor, nullptr);
    for (const char* typed : {"750", "abc"}) {
        PressKey('A', wxMOD_CONTROL);
        TypeText(typed);
        undoRedoIn(editor, typed);
    }
    // Left refused: nothing of it is stored.
    ClickEmpty();

    // An in-place editor.
    {
        ModalAnswers answers;
        answers.Then(ShownForReal([&](wxDialog* dialog) {
            if (!GiveFocus(dialog)) {
                ADD_FAILURE() << "editor never got the keyboard";
                EndDialog(dialog, wxID_CANCEL);
                return;
            }
            DialogEnd end(dialog);
            TypeText("lost");
            undoRedoIn(dynamic_cast<wxTextEntry*>(dialog->GetChildren().GetFirst()->GetData()),
                       "in-place editor");
            PressKey(WXK_ESCAPE);
            if (!end.Wait()) {
                ADD_FAILURE() << "editor stayed open";
                EndDialog(dialog, wxID_CANCEL);
            }
        }));
        ClickValueBox(ChildBlock(kSay), 0);
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; })) << "no editor opened";
        ASSERT_TRUE(GiveFocus(frame));
    }

    // Nothing was undone, redone or dropped: the file holds both steps as they stood, and Redo on
    // a grid row that is not being edited brings the undone one.
    ClickEmpty();
    EXPECT_EQ(SavedValue(kSay, 0).utf8_str().data(), std::string("bye"));
    EXPECT_EQ(SavedValue(kWait, 0).utf8_str().data(), std::string("500"));
    EXPECT_EQ(SavedValue(kPlay, 1).utf8_str().data(), std::string("500"));
    ClickBlock(kPlay);
    ASSERT_TRUE(Await("the grid showing the play block's rows",
                      [&] { return !ValueCell("Volume").IsEmpty(); }));
    Click(grid, wxPoint(cell.x / 2, cell.y + cell.height / 2)); // the row's label
    ASSERT_TRUE(Await("the row selected, its editor without the keyboard", [&] {
        return grid->GetSelection() == grid->GetPropertyByName("Volume") &&
               !grid->IsEditorFocused();
    }));
    PressKey('Y', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return status() == "Recently \"undone\" action re-done"; }))
        << "Ctrl+Y on the grid redid nothing; keyboard focus: " << DescribeFocus();
    EXPECT_EQ(SavedValue(kWait, 0).utf8_str().data(), std::string("3000"));
    EXPECT_EQ(SavedValue(kSay, 0).utf8_str().data(), std::string("bye"));

    // In the help window, a window of its own beside the main window, they undo nothing either.
    PressKey(WXK_F1);
    ASSERT_TRUE(WaitFor(HelpShown)) << "F1 opened no help window";
    ASSERT_TRUE(GiveFocus(HelpWindow()));
    frame->m_statusBar->SetStatusText("-", 0);
    PressKey('Z', wxMOD_CONTROL);
    Pump();
    EXPECT_EQ(status(), "-") << "the key reached the worksheet";
    ASSERT_TRUE(GiveFocus(frame));
    EXPECT_EQ(SavedValue(kWait, 0).utf8_str().data(), std::string("3000"));
}

// The designer as a user walks its main road: started on a board with one kind for every in-place
// editor (or on another board) and a saved script open, the keyboard given to its window the way a
// desktop gives it, and the helpers to click blocks and value boxes, type into the property grid,
// press command keys, and read back what Ctrl+S saved, the toolbar and the screen.
#pragma once

#include "Focus.h"
#include "ScriptFile.h"
#include "ScriptFixture.h"

#include <wx/image.h>
#include <wx/propgrid/propgrid.h>
#include <wx/uiaction.h>

#include <cstring>
#include <string>

// The background of a refused value.
inline const wxColour kRefused(255, 128, 128);

// Two pictures with the same pixels.
inline bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           memcmp(a.GetData(), b.GetData(), (size_t)a.GetWidth() * a.GetHeight() * 3) == 0;
}

// A board with one kind for every in-place editor: text (Say), number and file (Play), list
// (Relay), store field (Copy) and store field or number (Wait).
inline const char* const kRoadTarget =
    "[Settings]\n"
    "Label=Road board\n"
    "SysFunc=millis random buttons\n"
    "[Event]\n"
    "Startup=[at start-up]Runs once.\n"
    "[event:Startup]\n"
    ".type=boot\n"
    ".event=function main()\n"
    "[Action]\n"
    "Play=[play]Plays a sound.\n"
    "Say=[print]Writes a line.\n"
    "Relay=[switch relay]Switches the relay.\n"
    "Wait=[wait]Waits.\n"
    "[action:Play]\n"
    ".syntax=\"play($file, $Volume);\"\n"
    "Sound=[file:*.wav *.mp3]Sound file.\n"
    "Volume=[Volume:0~10000@500]Loudness.\n"
    "[action:Say]\n"
    ".syntax=\"print($text);\"\n"
    "Text=[text]The text.\n"
    "[action:Relay]\n"
    ".syntax=\"relay(1, $state);\"\n"
    "State=[state:Off>0,On>1,Blink>2,Blink_fast_then_stay_off>3@1]Switch it.\n"
    "[action:Wait]\n"
    ".syntax=\"wait($time);\"\n"
    "Time=[time:_>0,0~600000@500]Milliseconds or a store field.\n"
    "[Flow]\n"
    "if=[if]Runs when true.\n"
    "[flow:if]\n"
    "Field=[var]Field.\n"
    "[Store]\n"
    "Copy=[copy]Copies a board value.\n"
    "[store:Copy]\n"
    ".syntax=\"[0]$var = $source;\"\n"
    "Field=[var]Field.\n"
    "From=[source:_millis()>0,_buttons()>1@_millis()]Board value.\n";

// The blocks of the script, in worksheet order under the event.
enum RoadChild { kCopy, kPlay, kSay, kRelay, kWait, kChildren };

// A dialog that the user ends with one key, once the desktop has given it the keyboard; `typed`,
// when given, is typed first (over the text an editor shows selected).
inline guitest::ModalAnswers::Answer PressIn(int key, const char* typed = nullptr)
{
    using namespace guitest;
    return ShownForReal([key, typed](wxDialog* d) {
        if (!GiveFocus(d)) {
            ADD_FAILURE() << "dialog never got the keyboard";
            EndDialog(d, wxID_CANCEL);
            return;
        }
        DialogEnd end(d);
        if (typed)
            TypeText(typed);
        PressKey(key);
        if (!end.Wait()) {
            ADD_FAILURE() << "dialog stayed open after the key; keyboard focus: "
                          << DescribeFocus();
            EndDialog(d, wxID_CANCEL);
        }
    });
}

class UserRoad : public DesignerTest
{
protected:
    // The designer on the road board with a saved script open; the Copy block copies `source` into
    // the store field `field` (an empty field or an operand such as "buttons() +" fails to
    // compile), the Say block writes `say` and the Wait block waits `wait`.
    BXFrame* StartWithScript(const char* field, const char* source, const char* say = "hello",
                             const char* wait = "500")
    {
        return StartWithRecords("road", kRoadTarget,
                                Record("event", "Startup", kChildren, {}, 40, 40) +
                                    Record("store", "Copy", 0, {field, source}, 8, 26) +
                                    Record("action", "Play", 0, {"/media/old.wav", "500"}, 8, 58) +
                                    Record("action", "Say", 0, {say}, 8, 90) +
                                    Record("action", "Relay", 0, {"1"}, 8, 122) +
                                    Record("action", "Wait", 0, {wait}, 8, 154));
    }

    // The designer on the board `target` (its target file's text) with a saved script of these
    // block records open; the children of its first event are the blocks ChildBlock counts.
    BXFrame* StartWithRecords(const wxString& target, const std::string& zpd,
                              const std::string& records)
    {
        // The run under a window manager must really have one, and the other none.
        EXPECT_EQ(guitest::ExpectedWindowManager().empty(), !guitest::WindowManagerRuns())
            << "window manager asked for: \"" << guitest::ExpectedWindowManager() << "\"";
        InstallTool(stage, "zelkcc");
        stage.AddTarget(target, zpd);
        stage.WriteSettings(
            ("[Settings]\nTargetModel=" + target + "\nframe=40 40 1000 760\nsplitter=300 300\n")
                .ToStdString());
        frame = Start();
        if (!frame)
            return nullptr;
        EXPECT_TRUE(guitest::WaitFor([&] { return frame->StartUpDone(); }));
        sheet = frame->m_panelWorksheet;
        work = stage.root + "/work";
        if (!wxDirExists(work))
            wxMkdir(work);
        script = work + "/road.zlk";
        // Set up as a script the user saved and opened again, so that the undo history starts
        // with it.
        frame->UnSerializeAll(wxString::FromUTF8(records), false);
        EXPECT_TRUE(SaveAs(frame, script));
        frame->OpenScript(script);
        EXPECT_EQ(frame->GetTitle(), "Tessel [" + target + "] - road");
        EXPECT_TRUE(guitest::Repaint(frame->m_panelWorksheet));
        // The user's desktop hands the keyboard to the new main window.
        EXPECT_TRUE(guitest::GiveFocus(frame)) << "main window never got the keyboard";
        return frame;
    }

    void TearDown() override
    {
        // A button left down by a failed step would reach the next test.
        if (wxGetMouseState().LeftIsDown())
            guitest::MouseUp();
        DesignerTest::TearDown();
    }

    Block* ChildBlock(int n) const
    {
        Block* e = frame->GetBlockRoot().m_next;
        Block* b = e && e->m_childroot ? e->m_childroot->m_next : nullptr;
        while (b && n-- > 0)
            b = b->m_next;
        return b;
    }

    // A real click on a block's caption, away from its value boxes.
    void ClickBlock(int n)
    {
        Block* b = ChildBlock(n);
        ASSERT_NE(b, nullptr);
        const wxPoint at = frame->BlockAbsPos(b) + wxPoint(6, 6);
        ASSERT_LT(frame->BlockParamIndex(b, wxPoint(6, 6), nullptr), 0) << "not a value box";
        guitest::Click(sheet, sheet->CalcScrolledPosition(at));
    }

    // A real click on the worksheet where no block lies.
    void ClickEmpty()
    {
        const wxSize size = sheet->GetClientSize();
        guitest::Click(sheet, wxPoint(size.x - 30, size.y - 30));
    }

    // The Notes page shown, a real click into its text and `text` typed there.
    void TypeInNotes(const char* text)
    {
        using namespace guitest;
        wxTextCtrl* notes = frame->m_txtNotes;
        frame->m_notebook->SetSelection(frame->m_notebook->GetPageIndex(frame->m_panelNotes));
        ASSERT_TRUE(WaitFor([&] { return notes->IsShownOnScreen(); }));
        Click(notes, wxPoint(notes->GetClientSize().x / 2, notes->GetClientSize().y / 2));
        TypeText(text);
        ASSERT_TRUE(WaitFor([&] { return notes->GetValue().Contains(text); }))
            << "the notes never took the typing; keyboard focus: " << DescribeFocus();
    }

    // The property grid row of a parameter of the focused block: where its value shows on screen.
    wxRect ValueCell(const char* name)
    {
        wxPropertyGrid* grid = frame->m_propertyGrid;
        wxPGProperty* row = grid->GetPropertyByName(name);
        if (!row)
            return wxRect();
        wxRect r = grid->GetPropertyRect(row, row);
        r.x = grid->GetSplitterPosition() + 1;
        r.width = grid->GetClientSize().x - r.x;
        return r;
    }

    // The value box of parameter `index` of a block, in worksheet coordinates.
    wxRect ValueBox(Block* block, int index)
    {
        wxRect field;
        for (int x = 0; block && x < block->m_bitmap->GetWidth() && field.IsEmpty(); ++x)
            if (frame->BlockParamIndex(block, wxPoint(x, 10), &field) != index)
                field = wxRect();
        if (!field.IsEmpty())
            field.Offset(frame->BlockAbsPos(block));
        return field;
    }

    // A real click on the middle of a value box.
    void ClickValueBox(Block* block, int index)
    {
        const wxRect box = ValueBox(block, index);
        ASSERT_FALSE(box.IsEmpty()) << "value box " << index;
        guitest::Click(sheet, sheet->CalcScrolledPosition(box.GetPosition()) +
                                  wxPoint(box.width / 2, box.height / 2));
    }

    // A click on the value box, `typed` typed over the value in the editor that opens and Enter;
    // then the keyboard back in the main window, as the desktop gives it back.
    void EditValue(int block, int index, const char* typed)
    {
        using namespace guitest;
        ModalAnswers answers;
        answers.Then(PressIn(WXK_RETURN, typed));
        ClickValueBox(ChildBlock(block), index);
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; })) << "no editor opened";
        ASSERT_TRUE(GiveFocus(frame)) << "main window never got the keyboard back";
    }

    // Ctrl+S as the user presses it in the main window, and the value of parameter `index` of
    // child block `n` as the saved file holds it.
    wxString SavedValue(int n, int index)
    {
        // An empty file still counts as existing, so Save writes it again without asking.
        WriteBytes(script, "");
        guitest::PressKey('S', wxMOD_CONTROL);
        if (!guitest::WaitFor([&] { return wxFileName::GetSize(script) > 0; })) {
            ADD_FAILURE() << "Ctrl+S saved nothing; keyboard focus: " << guitest::DescribeFocus();
            return "<not saved>";
        }
        const wxString text = LoadScript(script, nullptr);
        wxArrayString lines = wxSplit(text, '\n', '\0');
        // Target line, the event, then its children.
        const size_t line = 2 + (size_t)n;
        if (line >= lines.GetCount())
            return "<no block>";
        wxArrayString fields = wxSplit(lines[line], '\t', '\0');
        if (3 + (size_t)index >= fields.GetCount())
            return "<no value>";
        wxString value = fields[3 + index];
        if (value.StartsWith("\"") && value.EndsWith("\""))
            value = value.Mid(1, value.length() - 2);
        return value;
    }

    // Save, Undo and Redo as the toolbar shows them once the window has caught up.
    std::string Tools()
    {
        guitest::Pump();
        guitest::Pump();
        std::string s;
        s += frame->m_toolBar->GetToolEnabled(wxID_SAVE) ? 'S' : '-';
        s += frame->m_toolBar->GetToolEnabled(wxID_UNDO) ? 'U' : '-';
        s += frame->m_toolBar->GetToolEnabled(wxID_REDO) ? 'R' : '-';
        return s;
    }

    ::testing::AssertionResult ToolsShow(const std::string& expected)
    {
        return guitest::Await(
            "the toolbar showing " + expected, [&] { return Tools() == expected; },
            [&] { return Tools(); });
    }

    wxString Status() const { return frame->m_statusBar->GetStatusText(0); }

    // A key in the main window, and the status text it must leave.
    ::testing::AssertionResult Key(int key, int modifiers, const wxString& status)
    {
        frame->m_statusBar->SetStatusText("-", 0);
        guitest::PressKey(key, modifiers);
        return guitest::Await(
            "the status \"" + status.ToStdString() + "\"", [&] { return Status() == status; },
            [&] { return Status().ToStdString(); });
    }

    // Clicks a row's value, types over it and presses Enter, as the user edits in the grid.
    void TypeIntoRow(const char* name, const char* text)
    {
        wxPropertyGrid* grid = frame->m_propertyGrid;
        const wxRect cell = ValueCell(name);
        ASSERT_FALSE(cell.IsEmpty()) << "no row " << name;
        guitest::Click(grid, wxPoint(cell.x + 30, cell.y + cell.height / 2));
        ASSERT_TRUE(guitest::Await("the row's editor taking the keyboard",
                                   [&] { return grid->IsEditorFocused(); }));
        guitest::PressKey('A', wxMOD_CONTROL);
        guitest::TypeText(text);
        guitest::PressKey(WXK_RETURN);
    }

    // How many pixels of a cell's middle band show the refusal colour on screen.
    int RefusedPixels(const wxRect& cell)
    {
        const wxImage shot = guitest::GrabWindow(frame->m_propertyGrid).ConvertToImage();
        int n = 0;
        for (int x = cell.x + 2; x < cell.GetRight() - 2 && x < shot.GetWidth(); ++x) {
            const int y = cell.y + cell.height / 2;
            if (y < shot.GetHeight() && shot.GetRed(x, y) == kRefused.Red() &&
                shot.GetGreen(x, y) == kRefused.Green() && shot.GetBlue(x, y) == kRefused.Blue())
                ++n;
        }
        return n;
    }

    BXFrame* frame = nullptr;
    wxScrolledWindow* sheet = nullptr;
    wxString work;
    wxString script;
};

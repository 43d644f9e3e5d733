// The in-place parameter editors as modal dialogs in real windows: what each shows for a value and
// mask, what OK hands back, which values keep the dialog open, and that Cancel and Escape change
// nothing.
#include "BXEditors.h"
#include "GuiTest.h"

#include <wx/frame.h>
#include <wx/valtext.h>

#include <functional>
#include <memory>

using namespace guitest;

namespace
{

enum class Confirm { ClickOK, Enter, ClickCancel, Escape };

const wxColour kRefused(255, 128, 128);

// A modal editor on screen and painted (ShowModal has shown it).
::testing::AssertionResult OnScreen(wxDialog* dlg)
{
    return Await("the editor on screen", [&] { return dlg->IsShownOnScreen() && Paints(dlg) > 0; });
}

struct Outcome {
    int code = 0;            // what ShowModal returned
    bool stayedOpen = false; // OK did not end the dialog
    wxColour refusedColour;  // the control's background after a refused OK
    wxString value;          // m_value after the dialog ended
};

class EditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent =
            new wxFrame(nullptr, wxID_ANY, "editors parent", wxPoint(50, 50), wxSize(400, 300));
        ASSERT_TRUE(ShowAndWait(parent));
    }
    void TearDown() override { EXPECT_TRUE(DestroyAndWait(parent)); }

    // Runs the editor modally: once it is on screen, `input` fills its control (typing or picking),
    // then the dialog is confirmed as asked. When OK leaves it open, the refusal is recorded and
    // the dialog is left with its Cancel button.
    template <class Editor>
    Outcome Run(Editor* dlg, wxWindow* control, const std::function<void()>& input, Confirm how)
    {
        Outcome out;
        dlg->CallAfter([&] {
            if (!OnScreen(dlg) || !FocusAndWait(dlg, control)) {
                ADD_FAILURE() << "editor never shown with the focus in its control";
                dlg->EndModal(-1);
                return;
            }
            if (input)
                input();
            switch (how) {
            case Confirm::ClickOK:
                Click(dlg->m_btnOK,
                      wxPoint(dlg->m_btnOK->GetSize().x / 2, dlg->m_btnOK->GetSize().y / 2));
                break;
            case Confirm::ClickCancel:
                Click(dlg->m_btnCancel, wxPoint(dlg->m_btnCancel->GetSize().x / 2,
                                                dlg->m_btnCancel->GetSize().y / 2));
                break;
            case Confirm::Enter:
                PressKey(WXK_RETURN);
                break;
            case Confirm::Escape:
                PressKey(WXK_ESCAPE);
                break;
            }
            // OK has run once the dialog has ended or the control shows the refusal. (Enter
            // presses the default button, which the toolkit clicks a moment later.)
            EXPECT_TRUE(Await("the editor ended or its value refused", [&] {
                return !dlg->IsModal() || control->GetBackgroundColour() == kRefused;
            }));
            if (!dlg->IsModal())
                return;
            out.stayedOpen = true;
            out.refusedColour = control->GetBackgroundColour();
            wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
            cancel.SetEventObject(dlg->m_btnCancel);
            dlg->m_btnCancel->ProcessWindowEvent(cancel);
        });
        out.code = dlg->ShowModal();
        out.value = dlg->m_value;
        return out;
    }

    // Runs the text or number editor once for every case: types over its text control and
    // confirms as the case asks.
    template <class Editor, class Cases> void ExpectTypedCases(const Cases& cases);

    wxFrame* parent = nullptr;
};

// What the editor gets, what the user does and what comes back. An empty `typed` with a `pick`
// of -1 leaves the control as it opened.
struct Case {
    const char* mask;
    const char* in;
    const char* typed; // replaces the control's text, typed key by key
    Confirm how;
    const char* out; // m_value afterwards; nullptr: the dialog refused the value and stayed open
};

void ExpectOutcome(const Case& c, const Outcome& o)
{
    SCOPED_TRACE(
        wxString::Format("mask '%s' in '%s' typed '%s'", c.mask, c.in, c.typed ? c.typed : ""));
    if (!c.out) {
        EXPECT_TRUE(o.stayedOpen);
        EXPECT_EQ(o.refusedColour, kRefused);
        EXPECT_EQ(o.code, wxID_CANCEL);
        EXPECT_EQ(o.value, c.in);
        return;
    }
    EXPECT_FALSE(o.stayedOpen);
    const bool cancelled = c.how == Confirm::ClickCancel || c.how == Confirm::Escape;
    EXPECT_EQ(o.code, cancelled ? wxID_CANCEL : wxID_OK);
    EXPECT_EQ(o.value, c.out);
}

// Selects the control's whole text and types over it.
void TypeOver(wxTextEntry* entry, const char* text)
{
    if (!text)
        return;
    entry->SelectAll();
    if (*text)
        TypeText(text);
    else
        PressKey(WXK_DELETE);
}

template <class Editor, class Cases> void EditorsTest::ExpectTypedCases(const Cases& cases)
{
    for (const Case& c : cases) {
        auto* dlg = new Editor(parent, wxPoint(200, 200), c.in, c.mask);
        ExpectOutcome(
            c, Run(
                   dlg, dlg->m_textCtrl, [&] { TypeOver(dlg->m_textCtrl, c.typed); }, c.how));
        dlg->Destroy();
    }
}

} // namespace

TEST_F(EditorsTest, LayoutIsABorderlessRowWithDefaultOkAndCancelPictureButtons)
{
    const wxPoint at(300, 260);
    std::unique_ptr<BXEditString> s(new BXEditString(parent, at, "v", ""));
    std::unique_ptr<BXEditValue> v(new BXEditValue(parent, at, "7", "0~9"));
    std::unique_ptr<BXEditPath> p(new BXEditPath(parent, at, "/a/b.wav", ""));
    std::unique_ptr<BXEditChoice> ch(new BXEditChoice(parent, at, "1", "A>0,B>1"));
    std::unique_ptr<BXEditCombo> co(new BXEditCombo(parent, at, "x", "Off>0", wxArrayString()));
    const std::vector<
        std::pair<wxDialog*, std::pair<wxWindow*, std::pair<wxBitmapButton*, wxBitmapButton*>>>>
        all = {
            {s.get(), {s->m_textCtrl, {s->m_btnOK, s->m_btnCancel}}},
            {v.get(), {v->m_textCtrl, {v->m_btnOK, v->m_btnCancel}}},
            {p.get(), {p->m_pathPicker, {p->m_btnOK, p->m_btnCancel}}},
            {ch.get(), {ch->m_choice, {ch->m_btnOK, ch->m_btnCancel}}},
            {co.get(), {co->m_combo, {co->m_btnOK, co->m_btnCancel}}},
        };
    int index = 0;
    for (const auto& e : all) {
        wxDialog* dlg = e.first;
        wxBitmapButton* ok = e.second.second.first;
        wxBitmapButton* cancel = e.second.second.second;
        SCOPED_TRACE(index++);
        EXPECT_EQ(dlg->GetWindowStyleFlag() & (wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU), 0);
        EXPECT_TRUE(dlg->GetTitle().empty());
        EXPECT_EQ(ok->GetId(), 5100);
        EXPECT_EQ(cancel->GetId(), 5101);
        EXPECT_EQ(dlg->GetDefaultItem(), ok);
        EXPECT_TRUE(ok->GetBitmapLabel().IsOk());
        EXPECT_TRUE(cancel->GetBitmapLabel().IsOk());
        EXPECT_EQ(dlg->GetPosition(), at);
        // Control first, then OK, then Cancel, in one row.
        wxSizer* sizer = dlg->GetSizer();
        ASSERT_NE(sizer, nullptr);
        ASSERT_EQ(sizer->GetItemCount(), 3u);
        EXPECT_EQ(sizer->GetItem((size_t)0)->GetWindow(), e.second.first);
        EXPECT_EQ(sizer->GetItem((size_t)1)->GetWindow(), ok);
        EXPECT_EQ(sizer->GetItem((size_t)2)->GetWindow(), cancel);
        EXPECT_EQ(sizer->GetItem((size_t)0)->GetProportion(), 1);
    }
    // The number editor filters with the toolkit's numeric filter and shows the value at once.
    auto* validator = wxDynamicCast(v->m_textCtrl->GetValidator(), wxTextValidator);
    ASSERT_NE(validator, nullptr);
    EXPECT_TRUE(validator->HasFlag(wxFILTER_NUMERIC));
    EXPECT_EQ(v->m_textCtrl->GetValue(), "7");
    EXPECT_EQ(s->m_textCtrl->GetValue(), "v");
    EXPECT_EQ(p->m_pathPicker->GetPath(), "/a/b.wav");
}

TEST_F(EditorsTest, TextEditorHandsBackTheTypedTextAndCancelKeepsTheValue)
{
    const Case cases[] = {
        {"", "old", "new text", Confirm::ClickOK, "new text"},
        {"", "old", "typed", Confirm::Enter, "typed"},
        {"", "old", "", Confirm::ClickOK, ""},
        {"", "old", nullptr, Confirm::ClickOK, "old"},
        {"", "old", "lost", Confirm::ClickCancel, "old"},
        {"", "old", "lost", Confirm::Escape, "old"},
    };
    ExpectTypedCases<BXEditString>(cases);
}

TEST_F(EditorsTest, NumberEditorChecksTheRangeAndKeepsRefusedValuesOpen)
{
    const Case cases[] = {
        {"0~100", "5", "50", Confirm::ClickOK, "50"},
        {"0~100", "5", "100", Confirm::Enter, "100"},
        // A sign without digits is no number, though it would read as 0, inside the range.
        {"0~100", "5", "-", Confirm::ClickOK, nullptr},
        {"", "5", "+", Confirm::Enter, nullptr},
        {"0~100", "5", "", Confirm::ClickOK, ""},
        {"", "5", "-12", Confirm::ClickOK, "-12"},
        {"1~9", "5", "4a2", Confirm::ClickOK, nullptr}, // the filter drops "a": 42 is out of range
        {"0~100", "5", "4a2", Confirm::ClickOK, "42"},
        {"0~100", "5", "101", Confirm::ClickOK, nullptr},
        {"0~100", "5", "1.5", Confirm::ClickOK, nullptr},
        {"1~9", "5", "", Confirm::Enter, nullptr},
        {"0~100", "5", "77", Confirm::Escape, "5"},
        {"0~100", "5", "77", Confirm::ClickCancel, "5"},
    };
    ExpectTypedCases<BXEditValue>(cases);
}

TEST_F(EditorsTest, NumberEditorAcceptsACorrectedValueAfterARefusal)
{
    auto* dlg = new BXEditValue(parent, wxPoint(200, 200), "3", "1~9");
    wxColour afterRefusal;
    bool closedByFirstOK = true;
    dlg->CallAfter([&] {
        if (!OnScreen(dlg) || !FocusAndWait(dlg, dlg->m_textCtrl)) {
            ADD_FAILURE() << "editor never shown with the focus in its control";
            dlg->EndModal(-1);
            return;
        }
        TypeOver(dlg->m_textCtrl, "12");
        PressKey(WXK_RETURN);
        EXPECT_TRUE(Await("the editor ended or its value refused", [&] {
            return !dlg->IsModal() || dlg->m_textCtrl->GetBackgroundColour() == kRefused;
        }));
        closedByFirstOK = !dlg->IsModal();
        if (closedByFirstOK)
            return;
        TypeOver(dlg->m_textCtrl, "8");
        afterRefusal = dlg->m_textCtrl->GetBackgroundColour();
        PressKey(WXK_RETURN);
        if (!WaitFor([&] { return !dlg->IsModal(); }))
            dlg->EndModal(-1);
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    EXPECT_FALSE(closedByFirstOK);
    EXPECT_EQ(afterRefusal, kRefused); // the mark stays while the text is corrected
    EXPECT_EQ(dlg->m_value, "8");
    dlg->Destroy();
}

TEST_F(EditorsTest, PathEditorHandsBackThePickerPath)
{
    const Case cases[] = {
        {"", "/media/old.wav", "/media/new track.ogg", Confirm::ClickOK, "/media/new track.ogg"},
        {"", "/media/old.wav", nullptr, Confirm::ClickOK, "/media/old.wav"},
        {"", "/media/old.wav", "/x.mp3", Confirm::ClickCancel, "/media/old.wav"},
        {"", "/media/old.wav", "/x.mp3", Confirm::Escape, "/media/old.wav"},
    };
    for (const Case& c : cases) {
        auto* dlg = new BXEditPath(parent, wxPoint(200, 200), c.in, c.mask);
        wxTextCtrl* text = dlg->m_pathPicker->GetTextCtrl();
        ASSERT_NE(text, nullptr);
        ExpectOutcome(c, Run(
                             dlg, text, [&] { TypeOver(text, c.typed); }, c.how));
        dlg->Destroy();
    }
}

TEST_F(EditorsTest, ChoiceEditorShowsLabelsAndStoresTheItemNumber)
{
    struct ChoiceCase {
        const char* mask;
        const char* in;
        std::vector<wxString> labels;
        int shown; // selection on opening
        int pick;  // -1: leave as opened
        Confirm how;
        const char* out;
    };
    const ChoiceCase cases[] = {
        {"Low>1,Mid_level>2,High>3",
         "2",
         {"Low", "Mid level", "High"},
         1,
         -1,
         Confirm::ClickOK,
         "2"},
        {"Low>1,Mid_level>2,High>3",
         "2",
         {"Low", "Mid level", "High"},
         1,
         2,
         Confirm::ClickOK,
         "3"},
        // No item matches: the first is selected and OK stores its number.
        {"Low>1,High>3", "9", {"Low", "High"}, 0, -1, Confirm::ClickOK, "1"},
        // Texts are compared: "02" does not select the item written "2".
        {"A>1,B>2", "02", {"A", "B"}, 0, -1, Confirm::ClickOK, "1"},
        // Case is ignored, and the last match wins.
        {"A>x,B>X,C>7", "x", {"A", "B", "C"}, 1, 2, Confirm::ClickOK, "7"},
        // A lone "_" label stays in the list as a blank entry; "007" is stored as 7.
        {"_>0,On>007", "0", {" ", "On"}, 0, 1, Confirm::ClickOK, "7"},
        // An item without a number stores 0.
        {"Off,On>1", "1", {"Off", "On"}, 1, 0, Confirm::ClickOK, "0"},
        {"Low>1,High>3", "3", {"Low", "High"}, 1, 0, Confirm::ClickCancel, "3"},
        {"Low>1,High>3", "3", {"Low", "High"}, 1, 0, Confirm::Escape, "3"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(wxString::Format("mask '%s' in '%s'", c.mask, c.in));
        auto* dlg = new BXEditChoice(parent, wxPoint(200, 200), c.in, c.mask);
        std::vector<wxString> labels;
        for (unsigned i = 0; i < dlg->m_choice->GetCount(); i++)
            labels.push_back(dlg->m_choice->GetString(i));
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(dlg->m_choice->GetSelection(), c.shown);
        const Case asCase = {c.mask, c.in, nullptr, c.how, c.out};
        ExpectOutcome(asCase, Run(
                                  dlg, dlg->m_choice,
                                  [&] {
                                      if (c.pick >= 0)
                                          dlg->m_choice->SetSelection(c.pick);
                                  },
                                  c.how));
        dlg->Destroy();
    }
}

TEST_F(EditorsTest, ComboEditorListsLabelsThenFieldsAndChecksByKind)
{
    const wxArrayString fields = wxSplit("zeta,alpha", ',');
    struct ComboCase {
        const char* mask;
        const char* in;
        std::vector<wxString> items;
        const char* typed; // nullptr: pick `pick`
        int pick;
        Confirm how;
        const char* out;
    };
    const ComboCase cases[] = {
        // Kind 4: labels with blanks, empty labels left out; a picked label goes back with "_".
        {"_,My_field ,Other>1",
         "x",
         {"My field", "Other", "zeta", "alpha"},
         nullptr,
         0,
         Confirm::ClickOK,
         "My_field"},
        {"_,My_field ,Other>1",
         "x",
         {"My field", "Other", "zeta", "alpha"},
         "two words",
         -1,
         Confirm::ClickOK,
         "two_words"},
        {"Names", "x", {"Names", "zeta", "alpha"}, nullptr, 2, Confirm::Enter, "alpha"},
        // Kind 5: the range item is listed; numbers within it and valid names pass.
        {"_Off>0,1~9", "x", {" Off", "1~9", "zeta", "alpha"}, "5", -1, Confirm::ClickOK, "5"},
        {"_Off>0,1~9",
         "x",
         {" Off", "1~9", "zeta", "alpha"},
         "level_2",
         -1,
         Confirm::ClickOK,
         "level_2"},
        {"_Off>0,1~9", "x", {" Off", "1~9", "zeta", "alpha"}, "12", -1, Confirm::ClickOK, nullptr},
        {"_Off>0,1~9", "x", {" Off", "1~9", "zeta", "alpha"}, "a b", -1, Confirm::ClickOK, nullptr},
        {"_>0,0~600", "x", {"0~600", "zeta", "alpha"}, "-", -1, Confirm::ClickOK, nullptr},
        {"Off>0,-5~5", "x", {"Off", "-5~5", "zeta", "alpha"}, "-5", -1, Confirm::ClickOK, "-5"},
        // The range in the third item: numbers within it and names pass, nothing else.
        {"_A>0,_B>1,2~5",
         "x",
         {" A", " B", "2~5", "zeta", "alpha"},
         "3",
         -1,
         Confirm::ClickOK,
         "3"},
        {"_A>0,_B>1,2~5",
         "x",
         {" A", " B", "2~5", "zeta", "alpha"},
         "9",
         -1,
         Confirm::ClickOK,
         nullptr},
        {"_A>0,_B>1,2~5",
         "x",
         {" A", " B", "2~5", "zeta", "alpha"},
         "a b",
         -1,
         Confirm::ClickOK,
         nullptr},
        // "-x" is no number: kind 4, so blanks become "_" and nothing is refused.
        {"_A>0,-x", "x", {" A", "-x", "zeta", "alpha"}, "a b", -1, Confirm::ClickOK, "a_b"},
        {"_Off>0,1~9", "x", {" Off", "1~9", "zeta", "alpha"}, "12", -1, Confirm::Escape, "x"},
        {"_Off>0,1~9", "x", {" Off", "1~9", "zeta", "alpha"}, "12", -1, Confirm::ClickCancel, "x"},
    };
    for (const ComboCase& c : cases) {
        SCOPED_TRACE(
            wxString::Format("mask '%s' typed '%s'", c.mask, c.typed ? c.typed : "(pick)"));
        auto* dlg = new BXEditCombo(parent, wxPoint(200, 200), c.in, c.mask, fields);
        std::vector<wxString> items;
        for (unsigned i = 0; i < dlg->m_combo->GetCount(); i++)
            items.push_back(dlg->m_combo->GetString(i));
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(dlg->m_combo->GetValue(), c.in);
        const Case asCase = {c.mask, c.in, c.typed, c.how, c.out};
        ExpectOutcome(asCase, Run(
                                  dlg, dlg->m_combo,
                                  [&] {
                                      if (c.typed)
                                          TypeOver(dlg->m_combo, c.typed);
                                      else
                                          dlg->m_combo->SetSelection(c.pick);
                                  },
                                  c.how));
        dlg->Destroy();
    }
}

// The worksheet text keeps one value per field on one line: pasted line breaks and tabs must not
// reach a block.
TEST_F(EditorsTest, TabsAndLineBreaksBecomeBlanks)
{
    EXPECT_EQ(OneLineValue("a\tb\r\nc\nd"), "a b  c d");
    {
        auto* dlg = new BXEditString(parent, wxPoint(200, 200), "old", "");
        const Outcome o = Run(
            dlg, dlg->m_textCtrl, [&] { dlg->m_textCtrl->SetValue("one\ttwo\nthree"); },
            Confirm::ClickOK);
        EXPECT_EQ(o.code, wxID_OK);
        EXPECT_EQ(o.value.find_first_of("\t\r\n"), wxString::npos) << o.value;
        EXPECT_TRUE(o.value.StartsWith("one two")) << o.value;
        dlg->Destroy();
    }
    {
        auto* dlg = new BXEditCombo(parent, wxPoint(200, 200), "x", "Names", wxArrayString());
        const Outcome o = Run(
            dlg, dlg->m_combo, [&] { dlg->m_combo->SetValue("my\tfield"); }, Confirm::ClickOK);
        EXPECT_EQ(o.value, "my_field");
        dlg->Destroy();
    }
}

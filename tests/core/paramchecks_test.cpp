// The parameter checks' rules on worksheets built in the test, without a window: which block gets
// which warning, how many problems count, and what a check of one list sees of the worksheet.
#include "CheckTexts.h"
#include "CodeGenTarget.h"
#include "FileExistsCache.h"
#include "ParamChecks.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

namespace
{

using namespace checktexts;

// Each test gets its own target, cache and folder: SetUp makes the folder and bell.wav in it, and
// TearDown removes the folder with everything in it.
class ParamChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CreateTempFileName makes a file with a unique name; that file is removed and a folder is
        // made under the same name.
        dir = wxFileName::CreateTempFileName("checks");
        wxRemoveFile(dir);
        wxMkdir(dir);
        sound = dir + "/bell.wav";
        // The existing-file case plays this path, so the file must be there before any check runs.
        wxFFile(sound, "wb").Write("RIFF", 4);
    }
    void TearDown() override { wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE); }

    CodeGenTarget t;
    FileExistsCache files;
    SystemNames system; // the test target's: none
    wxString dir;
    wxString sound;
};

} // namespace

TEST_F(ParamChecksTest, EachRuleGivesItsWarning)
{
    struct Case {
        const char* what;
        // Selects the tool of the block under test; the loop applies it to t with .* to get that
        // tool.
        ToolInfo* CodeGenTarget::*kind;
        std::vector<wxString> values;
        // Expected text in the block's m_error; an empty text means no warning.
        const char* warning;
        int count;
    } cases[] = {
        {"empty text is fine", &CodeGenTarget::say, {""}, "", 0},
        {"empty number", &CodeGenTarget::wait, {""}, kEmpty, 1},
        {"number out of range is the grid's business", &CodeGenTarget::wait, {"500"}, "", 0},
        {"existing file", &CodeGenTarget::play, {"<sound>"}, "", 0},
        {"missing file", &CodeGenTarget::play, {"/no/such.wav"}, kNoFile, 1},
        {"file named by a field set elsewhere", &CodeGenTarget::play, {"clip"}, "", 0},
        {"file named by a field never set", &CodeGenTarget::play, {"Clip"}, kFieldNeverSet, 1},
        {"field name with a blank", &CodeGenTarget::set, {"my field", "1"}, kBadFieldName, 1},
        {"field or number: a name", &CodeGenTarget::add, {"n", "level_2"}, "", 0},
        {"field or number: a signed number", &CodeGenTarget::add, {"n", "+5"}, "", 0},
        // The grid and the editors refuse a number outside the mask's range; stored, it is
        // no number that the field can take.
        {"field or number: a number out of range",
         &CodeGenTarget::add,
         {"n", "-5"},
         kNotNumberOrName,
         1},
        {"field or number: a sign alone", &CodeGenTarget::add, {"n", "-"}, kNotNumberOrName, 1},
        {"field or number: a plus alone", &CodeGenTarget::add, {"n", "+"}, kNotNumberOrName, 1},
        {"field or number: neither", &CodeGenTarget::add, {"n", "a b"}, kNotNumberOrName, 1},
        {"every failure counts, the last text stays",
         &CodeGenTarget::add,
         {"", "a b"},
         kNotNumberOrName,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the previous case's button event with the same parameter would stay, and
        // the two equal events would add a conflict to the count.
        t.root.DeleteTree();
        Block* ev = t.Put(nullptr, t.button, {"1"});
        Block* b = t.Put(ev, t.*c.kind);
        for (size_t i = 0; i < c.values.size(); ++i)
            b->SetParameter((unsigned)i, c.values[i] == "<sound>" ? sound : c.values[i]);
        // The set block comes after b, so the "clip" case shows that a field set later in the list
        // still counts; "Clip" differs in case and gets kFieldNeverSet.
        t.Put(ev, t.set, {"clip", "1"});
        EXPECT_EQ(CheckWorksheet(&t.root, files, system), c.count);
        // In the last case both parameters fail: the count is 2, but m_error holds only the text
        // of the second failure.
        EXPECT_EQ(b->m_error, c.warning);
    }
}

TEST_F(ParamChecksTest, EqualEventsConflictAndAListIsCheckedAgainstTheWholeWorksheet)
{
    Block* first = t.Put(nullptr, t.button, {"1"});
    Block* play = t.Put(first, t.play, {"clip"});
    Block* second = t.Put(nullptr, t.button, {"1"});
    Block* other = t.Put(nullptr, t.button, {"2"});
    Block* third = t.Put(nullptr, t.button, {"1"});
    Block* setter = t.Put(other, t.set, {"clip", "bad value"});
    Block* loop = t.Put(other, t.loop, {"n", "0", ""});
    Block* nested = t.Put(loop, t.wait, {""});

    // Three problems: the second and third equal events each get kConflict, and the nested wait
    // has an empty number; the first of the equal events keeps no warning.
    EXPECT_EQ(CheckWorksheet(&t.root, files, system), 3);
    EXPECT_EQ(first->m_error, "");
    EXPECT_EQ(second->m_error, kConflict);
    EXPECT_EQ(third->m_error, kConflict);
    EXPECT_EQ(other->m_error, "");
    EXPECT_EQ(play->m_error, "") << "the field is set in another script";
    EXPECT_EQ(setter->m_error, "");
    EXPECT_EQ(nested->m_error, kEmpty) << "nested lists are checked";

    // One list on its own still finds the fields of the whole worksheet.
    play->m_error.clear();
    // play names clip, which only the list of other sets, so a check of first's list finds that
    // field only through the root it is given.
    EXPECT_EQ(CheckBlockList(&t.root, first->m_childroot, files, system), 0);
    // The one problem is the nested wait's empty number.
    EXPECT_EQ(CheckBlockList(&t.root, other->m_childroot, files, system), 1);
    EXPECT_EQ(CheckBlockList(&t.root, nullptr, files, system), 0);

    // A block that shows no warnings yet counts its problems all the same.
    nested->m_showerror = false;
    nested->m_error.clear();
    // With m_showerror false the nested wait is still counted, yet no text is written into its
    // m_error.
    EXPECT_EQ(CheckWorksheet(&t.root, files, system), 3);
    EXPECT_EQ(nested->m_error, "");
}

TEST_F(ParamChecksTest, AFileMadeOrRemovedIsSeenByTheNextCheck)
{
    Block* ev = t.Put(nullptr, t.button, {"1"});
    Block* play = t.Put(ev, t.play, {wxString(dir + "/later.wav").utf8_str()});
    // The same cache goes to all three checks, and each check sees whether the file is there at
    // that moment.
    EXPECT_EQ(CheckWorksheet(&t.root, files, system), 1);
    wxFFile(dir + "/later.wav", "wb").Write("RIFF", 4);
    play->m_error.clear();
    EXPECT_EQ(CheckWorksheet(&t.root, files, system), 0);
    wxRemoveFile(dir + "/later.wav");
    EXPECT_EQ(CheckWorksheet(&t.root, files, system), 1);
    EXPECT_EQ(play->m_error, kNoFile);
}

/*
 * Unit tests for tool kinds, the system name set and the block tree. The ToolInfo tests build
 * kinds through a ToolFixture, whose parameter entries give a name, a key and a mask. They check
 * how mask and key decide a parameter's type and shown alias, how key markers are stripped, how
 * kind ids come from a hash, and how the kind list is searched and freed. The BlockTree fixture
 * adds five kinds in SetUp and owns a root block whose tree TearDown deletes, so tests hand newly
 * allocated blocks to root and leave releasing them to the tree.
 */
#include "Blocks.h"
#include "MurmurHash3.h"
#include "ToolFixture.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <memory>
#include <vector>

namespace
{

// A fresh fixture per call with one parameter, so each table case is judged on its own.
int TypeOf(const char* mask, const char* key)
{
    ToolFixture tools;
    ToolInfo* t = tools.Add("action", "probe", {{"P", key, mask, ""}});
    return t->ParameterType(0);
}

wxString AliasOf(const char* mask, const char* key, const char* value)
{
    ToolFixture tools;
    ToolInfo* t = tools.Add("action", "probe", {{"P", key, mask, ""}});
    return t->ValueAlias(0, wxString::FromUTF8(value), nullptr);
}

} // namespace

// From the table: a range or plain number mask gives a number whatever the key. With no mask, keys
// such as var, *varname, Var2 or variable give a store field, while value and !va give text. A
// "_>0," prefix with a var key gives a store number when a range follows and a store field
// otherwise.
TEST(ToolInfo, ParameterTypeFromMaskAndKey)
{
    struct Case {
        const char* mask;
        const char* key;
        int type;
    } cases[] = {
        {"12~99", "value", PT_NUMBER},
        {"-5~5", "value", PT_NUMBER},
        {"0", "var", PT_NUMBER},
        {"-x", "value", PT_TEXT},
        {"-x", "var", PT_STORE},
        {"*.wav", "file", PT_FILE},
        {"", "var", PT_STORE},
        {"", "*varname", PT_STORE},
        {"", "Var2", PT_STORE},
        {"", "variable", PT_STORE},
        {"", "value", PT_TEXT},
        {"", "!va", PT_TEXT},
        {"Off>0,On>1", "value", PT_LIST},
        {">x", "value", PT_TEXT},
        {">x", "var", PT_STORE},
        {"_>0,Timer>1", "var", PT_STORE},
        {"_>0,5~10", "var", PT_STORE_NUMBER},
        {"_>0,-5~10", "var", PT_STORE_NUMBER},
        {"_>0,,5~10", "var", PT_STORE},
        {"_x", "value", PT_TEXT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, TypeOf(c.mask, c.key)) << "mask '" << c.mask << "' key '" << c.key << "'";
}

// From the table: a list value matches by number, so " +1" shows On, and an unlisted or
// non-numeric value shows as it is. Underscores become spaces, and a bare "_" label shows empty. A
// file shows its base name up to the first dot, and any shown text over 12 characters becomes 10
// plus "...", as "exactly13char" gives "exactly13c...".
TEST(ToolInfo, ValueAliasPerType)
{
    struct Case {
        const char* mask;
        const char* key;
        const char* value;
        const char* shown;
    } cases[] = {
        {"Off>0,On>1", "value", "1", "On"},
        {"Off>0,On>1", "value", "0", "Off"},
        {"Off>0,On>1", "value", " +1", "On"},
        {"Off>0,On>1", "value", "7", "7"},
        {"Off>0,On>1", "value", "abc", "abc"},
        {"Off>0,On>1", "value", "1x", "1x"},
        {"Very_low>1", "value", "1", "Very low"},
        {"Off>0,_>1", "value", "1", ""},
        {"Off>0,A_very_long_label_here>1", "value", "1", "A very long label here"},
        {"_>0,Timer>1", "var", "1", "1"},
        {"_>0,5~10", "var", "averyveryverylongname", "averyveryverylongname"},
        {"*.wav", "file", "/media/sounds/Welcome.wav", "Welcome"},
        {"*.wav", "file", "/x/averyveryverylongname.wav", "averyveryv..."},
        {"*.wav", "file", "C:\\snd\\Door.bell.wav", "Door"},
        {"*.wav", "file", "*.wav", ""},
        {"", "value", "exactly12chr", "exactly12chr"},
        {"", "value", "exactly13char", "exactly13c..."},
        {"0~9999", "value", "1234567890123", "1234567890..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.shown), AliasOf(c.mask, c.key, c.value))
            << "mask '" << c.mask << "' value '" << c.value << "'";
}

TEST(ToolInfo, ListItemWithoutGreaterSignHasNumberZero)
{
    EXPECT_EQ("Plain", AliasOf("Plain,On>1", "value", "0"));
}

// Only one leading ! or * is removed, a lone marker is kept, and a marker after the first
// character stays.
TEST(ToolInfo, CleanKeyRemovesOneMarker)
{
    EXPECT_EQ("x", CleanKey("!x"));
    EXPECT_EQ("x", CleanKey("*x"));
    EXPECT_EQ("*x", CleanKey("**x"));
    EXPECT_EQ("!", CleanKey("!"));
    EXPECT_EQ("*", CleanKey("*"));
    EXPECT_EQ("", CleanKey(""));
    EXPECT_EQ("a!", CleanKey("a!"));
}

// Lookup ignores case and the marker on the stored key, but the query itself is not stripped, so
// "*file" is not found.
TEST(ToolInfo, ParameterIndexIgnoresMarkerAndCase)
{
    ToolFixture tools;
    ToolInfo* t =
        tools.Add("action", "play",
                  {{"File", "*file", "*.wav", ""}, {"Var", "!Var", "", ""}, {"N", "n", "", ""}});
    EXPECT_EQ(0, t->ParameterIndex("FILE"));
    EXPECT_EQ(1, t->ParameterIndex("var"));
    EXPECT_EQ(2, t->ParameterIndex("n"));
    EXPECT_EQ(-1, t->ParameterIndex("*file")); // the name itself is compared unchanged
    EXPECT_EQ(-1, t->ParameterIndex("other"));
}

// The id is MurmurHash3 x86_32 with seed 0 over the UTF-8 of "category:key", keeping the low 14
// bits and setting bit 14, so every id lies in 16384..32767. "Tür" takes 4 bytes, making
// "event:Tür" 10, which the ASSERT checks.
TEST(ToolInfo, KindIdentifierIsMaskedHashWithBit14)
{
    const std::string utf8 = wxString("action:Play").utf8_string();
    uint32_t h = 0;
    MurmurHash3_x86_32(utf8.data(), (int)utf8.size(), 0, &h);
    EXPECT_EQ(int((h & 0x3FFF) | 0x4000), KindIdentifier("action", "Play"));
    // Non-ASCII keys are hashed as UTF-8.
    const wxString key = wxString::FromUTF8("Tür");
    const std::string u2 = ("event:" + key).utf8_string();
    ASSERT_EQ(10u, u2.size());
    MurmurHash3_x86_32(u2.data(), (int)u2.size(), 0, &h);
    EXPECT_EQ(int((h & 0x3FFF) | 0x4000), KindIdentifier("event", key));
    for (const char* k : {"a", "b", "start", "if", "else", "loop"}) {
        const int id = KindIdentifier("flow", k);
        EXPECT_GE(id, 16384);
        EXPECT_LE(id, 32767);
    }
}

// When ids collide, Find returns the kind added later; no kind here has id 1, so that lookup gives
// null.
TEST(ToolInfo, FindReturnsKindReadLastAmongEqualIds)
{
    ToolFixture tools;
    ToolInfo* first = tools.Add("action", "a");
    ToolInfo* second = tools.Add("action", "b");
    second->id = first->id; // a collision
    EXPECT_EQ(second, tools.head.Find(first->id));
    EXPECT_EQ(nullptr, tools.head.Find(1));
}

TEST(ToolInfo, TheListsTeardownFreesEveryKindWithItsImages)
{
    // Pictures that count their own ends; a kind may lack any of them.
    static int freed = 0;
    // freed is a static local because a local class may use one, but not an automatic variable.
    // The two kinds with images carry 2 and 3 bitmaps, so teardown must count 5; the bare kind
    // adds none.
    struct Counted : wxBitmap {
        ~Counted() override { ++freed; }
    };
    ToolFixture tools;
    ToolInfo* event = tools.Add("event", "start");
    event->image = new Counted;
    event->paletteimage = new Counted;
    ToolInfo* action = tools.Add("action", "say");
    action->image = new Counted;
    action->image2 = new Counted;
    action->paletteimage = new Counted;
    tools.Add("action", "bare");

    freed = 0;
    DeleteToolList(&tools.head);
    EXPECT_EQ(freed, 5);
    EXPECT_EQ(tools.head.next, nullptr);
    DeleteToolList(&tools.head); // an empty list stays empty
    EXPECT_EQ(freed, 5);
}

// Category and key compare without case; IsElse needs both the flow category and the else key.
TEST(ToolInfo, CategoryPredicates)
{
    ToolFixture tools;
    EXPECT_TRUE(tools.Add("EVENT", "start")->IsEvent());
    EXPECT_TRUE(tools.Add("Flow", "loop")->IsFlow());
    EXPECT_TRUE(tools.Add("flow", "ELSE")->IsElse());
    EXPECT_FALSE(tools.Add("action", "else")->IsElse());
    EXPECT_FALSE(tools.Add("flow", "if")->IsElse());
}

// Names compare without case. TRUE and FALSE are built in, and an added function also counts as a
// symbol.
TEST(SystemNames, SymbolsAndFunctions)
{
    SystemNames names;
    EXPECT_TRUE(names.IsSystemSymbol("TRUE"));
    EXPECT_TRUE(names.IsSystemSymbol("false"));
    EXPECT_FALSE(names.IsSystemSymbol("yes"));
    names.AddSystemFunction("Yes");
    EXPECT_TRUE(names.IsSystemFunction("yes"));
    EXPECT_TRUE(names.IsSystemSymbol("YES"));
    EXPECT_FALSE(names.IsSystemFunction("true"));
    // Another target's names are its own.
    EXPECT_FALSE(SystemNames().IsSystemSymbol("yes"));
}

// ---------------------------------------------------------------------------------------------

class BlockTree : public ::testing::Test
{
protected:
    // The action's second parameter is a file with mask *.wav; the store's first parameter has key
    // !varname.
    void SetUp() override
    {
        event = tools.Add("event", "start");
        flow = tools.Add("flow", "if");
        elseKind = tools.Add("flow", "else");
        action =
            tools.Add("action", "play", {{"Var", "var", "", ""}, {"File", "*file", "*.wav", ""}});
        store =
            tools.Add("store", "set", {{"Name", "!varname", "", ""}, {"Value", "value", "", ""}});
    }
    void TearDown() override { root.DeleteTree(); }

    // The caller owns the new block until it is appended to root or a child list.
    Block* New(ToolInfo* kind, int x = 0, int y = 0) { return new Block(wxPoint(x, y), kind); }

    ToolFixture tools;
    ToolInfo *event, *flow, *elseKind, *action, *store;
    Block root;
};

TEST_F(BlockTree, InsertAndAppendOnEmptyList)
{
    Block* a = New(action);
    // With nullptr as the position, Append adds at the end and Insert at the head.
    EXPECT_TRUE(root.Append(a, nullptr));
    EXPECT_EQ(a, root.Next());
    Block* b = New(action);
    EXPECT_TRUE(root.Insert(b, nullptr)); // on the head: becomes the first member
    EXPECT_EQ(b, root.Next());
    EXPECT_EQ(a, b->Next());
    Block* c = New(action);
    root.Append(c, nullptr);
    EXPECT_EQ(c, a->Next());
    EXPECT_EQ(nullptr, c->Next());
}

TEST_F(BlockTree, DeleteReleasesSubtreeAndRefusesStrangers)
{
    Block* top = New(event);
    root.Append(top, nullptr);
    Block* inner = New(flow);
    top->AppendChild(inner);
    inner->AppendChild(New(action));
    Block* second = New(event);
    root.Append(second, nullptr);

    // A block on the stack that is never in the list: Delete must refuse it, since deleting it
    // would free stack memory.
    Block stranger(wxPoint(0, 0), action);
    EXPECT_FALSE(root.Delete(&stranger));
    EXPECT_TRUE(root.Delete(top)); // ASan reports a leak if the child list survives
    EXPECT_EQ(second, root.Next());
    EXPECT_FALSE(root.Delete(top)); // no longer in the list
}

TEST_F(BlockTree, DeleteTreeEmptiesTheList)
{
    for (int i = 0; i < 3; ++i) {
        Block* top = New(event);
        root.Append(top, nullptr);
        top->AppendChild(New(action));
    }
    root.DeleteTree();
    EXPECT_EQ(nullptr, root.Next());
}

TEST_F(BlockTree, CountsLevelsAndSequence)
{
    Block* top = New(flow);
    root.Append(top, nullptr);
    EXPECT_EQ(0, top->ChildCount());
    Block* a1 = New(action);
    Block* s1 = New(store);
    Block* a2 = New(action);
    top->AppendChild(a1);
    top->AppendChild(s1);
    top->AppendChild(a2);
    Block* deep = New(action);
    a2->AppendChild(deep);

    EXPECT_EQ(3, top->ChildCount());
    EXPECT_EQ(0, top->NestLevel());
    EXPECT_EQ(2, deep->NestLevel());
    // Sequence counts the siblings of the same kind up to this one: a1 and a2 are actions 1 and 2,
    // s1 is the first store. NestLevel counts depth below the top list.
    EXPECT_EQ(1, top->BlockSequence());
    EXPECT_EQ(1, a1->BlockSequence());
    EXPECT_EQ(1, s1->BlockSequence());
    EXPECT_EQ(2, a2->BlockSequence());
    EXPECT_EQ(top, a1->GetParent());

    // A child list head that exists but is empty counts 0.
    a2->ChildRoot()->DeleteTree();
    EXPECT_EQ(0, a2->ChildCount());
}

TEST_F(BlockTree, OutlineTakesWidestChildButOwnHeight)
{
    Block* top = New(event);
    root.Append(top, nullptr);
    // Without a bitmap the outline is 160 by 32. The width takes the widest child, 300, but the
    // height stays the block's own, 32 until its 90 px bitmap is set.
    EXPECT_EQ(wxSize(160, 32), top->GetOutline());
    Block* child = New(action);
    top->AppendChild(child);
    wxBitmap wide(300, 40);
    child->SetBitmap(&wide);
    EXPECT_EQ(wxSize(300, 32), top->GetOutline());
    wxBitmap own(200, 90);
    top->SetBitmap(&own);
    EXPECT_EQ(wxSize(300, 90), top->GetOutline());
    top->SetBitmap(nullptr);
    EXPECT_EQ(nullptr, top->GetBitmap());
}

TEST_F(BlockTree, CollectVariablesSkipsNumbersBelowOneSymbolsAndRepeats)
{
    // Traced: "Count" repeats "count" ignoring case. "0", "-3" and "+0" are numbers below 1,
    // "true" is a symbol, "Beep" matches the added function, "" is empty and "x y" is already
    // listed. Only "count" and "7" are added from this list.
    const char* values[] = {"count", "Count", "0", "-3", "7", "true", "Beep", "", "+0", "x y"};
    for (const char* v : values) {
        Block* b = New(action);
        b->SetParameter(0, v);
        root.Append(b, nullptr);
    }
    Block* withChild = New(flow);
    root.Append(withChild, nullptr);
    Block* s = New(store);
    s->SetParameter(0, "nested"); // key "!varname" counts as a var parameter
    s->SetParameter(1, "notavar");
    // Child blocks are searched too; the store's value parameter does not count, so only "nested"
    // is added.
    withChild->AppendChild(s);

    wxArrayString names;
    names.Add("x y");
    SystemNames system;
    system.AddSystemFunction("beep");
    root.CollectVariables(&names, system);
    ASSERT_EQ(4u, names.GetCount());
    EXPECT_EQ("x y", names[0]); // already there: kept, not repeated
    EXPECT_EQ("count", names[1]);
    EXPECT_EQ("7", names[2]);
    EXPECT_EQ("nested", names[3]);
}

TEST_F(BlockTree, CollectFilesNamesEachFileOnceMissingOnesTooButNoStoreField)
{
    // CreateTempFileName makes a file, so it is removed and a directory made under that name.
    const wxString dir = wxFileName::CreateTempFileName("blk");
    wxRemoveFile(dir);
    ASSERT_TRUE(wxMkdir(dir));
    const wxString lower = dir + "/song.wav";
    const wxString upper = dir + "/SONG.wav";
    for (const wxString& p : {lower, upper}) {
        wxFFile f(p, "w");
        ASSERT_TRUE(f.IsOpened());
    }
    const wxString missing = dir + "/missing.wav";
    // A file moved away is still a file the program plays; "track" names no file and is read as
    // the store field that holds the file's name.
    const wxString paths[] = {lower, upper, lower, missing, "", "track", missing, "moved.mp3"};
    for (const wxString& p : paths) {
        Block* b = New(action);
        b->SetParameter(1, p);
        root.Append(b, nullptr);
    }
    wxArrayString files;
    root.CollectFiles(&files);
    const wxString expected[] = {lower, upper, missing, "moved.mp3"};
    ASSERT_EQ(WXSIZEOF(expected), files.GetCount());
    for (size_t n = 0; n < WXSIZEOF(expected); ++n)
        EXPECT_EQ(expected[n], files[n]) << n;
    wxRemoveFile(lower);
    wxRemoveFile(upper);
    wxRmdir(dir);
}

TEST_F(BlockTree, ParametersPadAndErrorsObeyTheFlag)
{
    Block* b = New(action);
    root.Append(b, nullptr);
    b->SetParameter(0, "first");
    // Setting index 3 pads indexes 1 and 2 with empty strings; reading past the end gives an empty
    // string.
    b->SetParameter(3, "v");
    ASSERT_EQ(4u, b->m_params.GetCount());
    EXPECT_EQ("first", b->GetParameter(0));
    EXPECT_EQ("", b->GetParameter(1));
    EXPECT_EQ("v", b->GetParameter(3));
    EXPECT_EQ("", b->GetParameter(10));

    b->SetErrorString("bad");
    EXPECT_EQ("bad", b->GetErrorString());
    b->SetShowError(false);
    b->SetErrorString("other");
    // With error showing off, GetErrorString gives empty.
    EXPECT_EQ("", b->GetErrorString());
}

// A block keeps its values in one piece of memory; replacing one with a longer or shorter one, or
// one holding a tab or a NUL, must leave every other value where it was.
TEST_F(BlockTree, ValuesKeepTheirNeighboursWhenOneChanges)
{
    // expected mirrors each step, growing like the block's list does. The explicit length 27 keeps
    // the embedded NUL inside the wxString.
    Block* b = New(action);
    root.Append(b, nullptr);
    std::vector<wxString> expected;
    const std::pair<unsigned, wxString> steps[] = {
        {2, "third"},
        {0, "a much longer first value than before"},
        {1, wxString(L"tab\there and a NUL \0 inside", 27)},
        {0, ""},
        {2, "3"},
        {5, "past the end"},
        {1, "x"},
        {5, ""},
    };
    for (const auto& [index, value] : steps) {
        SCOPED_TRACE(index);
        b->SetParameter(index, value);
        if (expected.size() <= index)
            expected.resize(index + 1);
        expected[index] = value;
        ASSERT_EQ(expected.size(), b->m_params.GetCount());
        EXPECT_EQ(expected, std::vector<wxString>(b->m_params.begin(), b->m_params.end()));
        for (unsigned i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], b->GetParameter(i));
    }
    EXPECT_EQ("", b->GetParameter((unsigned)expected.size()));
}

TEST_F(BlockTree, IfElsePredicates)
{
    Block* top = New(event);
    root.Append(top, nullptr);
    Block* ifBlock = New(flow);
    top->AppendChild(ifBlock);
    EXPECT_TRUE(ifBlock->IsIfNoElse());
    EXPECT_FALSE(ifBlock->IsIfElse());
    // An else sibling appended after the if turns it from IsIfNoElse into IsIfElse.
    top->AppendChild(New(elseKind));
    EXPECT_FALSE(ifBlock->IsIfNoElse());
    EXPECT_TRUE(ifBlock->IsIfElse());
    Block* plain = New(action);
    EXPECT_FALSE(plain->IsIfNoElse());
    // plain was never put in the tree, so the test frees it itself.
    delete plain;
}

TEST_F(BlockTree, KindAccessors)
{
    Block* b = New(store);
    root.Append(b, nullptr);
    EXPECT_TRUE(b->IsStore());
    EXPECT_FALSE(b->IsAction());
    EXPECT_EQ("store", b->GetToolCategory());
    EXPECT_EQ("set", b->GetToolKey());
    EXPECT_EQ(store->id, b->GetId());
    ToolInfo same;
    same.category = "STORE";
    same.key = "SET";
    // IsSameTool compares category and key without case; an upper-case copy matches.
    EXPECT_TRUE(b->IsSameTool(&same));
    EXPECT_FALSE(b->IsSameTool(action));
}

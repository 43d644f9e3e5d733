/*
 * Checks the tab-separated text form of block trees by writing blocks with Serialize and reading
 * them back with UnSerialize. Each record is one line: the tool id, the position as "x y", the
 * child count, then one field per parameter. A block's children follow its line as further
 * records. The fixture registers three tools in a ToolFixture, whose list head is what UnSerialize
 * resolves ids against, and holds a SystemNames that decides which words Serialize leaves
 * unquoted. Tests check the exact text, the tree a read returns and how many characters it
 * consumed, including on malformed, overlong or too deeply nested input.
 */
#include "Blocks.h"
#include "Serialize.h"
#include "ToolFixture.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <memory>

namespace
{

// Lets unique_ptr own the Block* that UnSerialize returns, so each tree a test reads is deleted
// when the test ends.
struct Deleter {
    void operator()(Block* b) const { delete b; }
};
using BlockPtr = std::unique_ptr<Block, Deleter>;

class WorksheetText : public ::testing::Test
{
protected:
    // Three kinds: one with no parameters, a flow kind with one, and an action with two. Tests
    // treat the action's first parameter as its value and its second as a number.
    void SetUp() override
    {
        bare = tools.Add("event", "start");
        flow = tools.Add("flow", "loop", {{"Var", "var", "", ""}});
        action = tools.Add("action", "say", {{"Text", "text", "", ""}, {"N", "n", "0~9", "0"}});
    }

    // Reads one top-level record and its subtree. consumed receives how many characters
    // UnSerialize used, and every read also checks that it never went past the end of the text.
    BlockPtr Read(const wxString& text, int* consumed = nullptr)
    {
        int length = 0;
        BlockPtr b(UnSerialize(text, &length, &tools.head));
        if (consumed)
            *consumed = length;
        EXPECT_LE(length, (int)text.length());
        return b;
    }

    // Builds one record line for tool t: its id, a tab, then rest (position, child count and
    // values, tab-separated), and a line feed.
    wxString Rec(const ToolInfo* t, const char* rest)
    {
        return wxString::Format("%d\t%s\n", t->id, rest);
    }

    ToolFixture tools;
    // Starts with no names, so every value that is not a number or "true" is quoted until a test
    // adds a function.
    SystemNames system;
    ToolInfo *bare, *flow, *action;
};

} // namespace

TEST_F(WorksheetText, BlockWithoutParametersIsThreeFields)
{
    Block b(wxPoint(-5, 12), bare);
    EXPECT_EQ(wxString::Format("%d\t-5 12\t0\n", bare->id), Serialize(&b, system));
}

TEST_F(WorksheetText, ValuesBareOrQuoted)
{
    // Values that read as whole numbers with an optional sign, "true", or a name known to system
    // are written bare. Anything else is wrapped in quotes. BEEP is written bare although the
    // function was added as beep. A quote inside a value is neither doubled nor escaped, so "\""
    // becomes three quotes, and reading back strips only the outer pair.
    system.AddSystemFunction("beep");
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"", ""},
        // A sign alone is no number: quoted, and read back as it was.
        {"+", "\"+\""},
        {"-", "\"-\""},
        {"+3", "+3"},
        {"42", "42"},
        {"-7", "-7"},
        {"true", "true"},
        {"BEEP", "BEEP"},
        {"hello", "\"hello\""},
        {"1.5", "\"1.5\""},
        {"a b", "\"a b\""},
        {"007x", "\"007x\""},
        {"\"", "\"\"\""},
        {"\"q\"", "\"\"q\"\""},
    };
    for (const Case& c : cases) {
        Block b(wxPoint(1, 2), action);
        b.SetParameter(0, wxString::FromUTF8(c.value));
        const wxString text = Serialize(&b, system);
        // The action's second parameter is still empty, so the line ends in a tab before the line
        // feed.
        EXPECT_EQ(wxString::Format("%d\t1 2\t0\t%s\t\n", action->id, c.written), text) << c.value;
        BlockPtr back = Read(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(wxString::FromUTF8(c.value), back->GetParameter(0)) << c.value;
    }
    // Written for a target without that function, the same value is text.
    Block b(wxPoint(1, 2), action);
    b.SetParameter(0, "BEEP");
    EXPECT_EQ(wxString::Format("%d\t1 2\t0\t\"BEEP\"\t\n", action->id),
              Serialize(&b, SystemNames()));
}

TEST_F(WorksheetText, QuotedEmptyReadsEmpty)
{
    // Two quotes with nothing between them read as an empty value, and the next field "5" still
    // lands in the second parameter.
    BlockPtr b = Read(Rec(action, "0 0\t0\t\"\"\t5"));
    ASSERT_TRUE(b);
    EXPECT_EQ("", b->GetParameter(0));
    EXPECT_EQ("5", b->GetParameter(1));
}

TEST_F(WorksheetText, TabOrLineFeedInAValueDoesNotSurvive)
{
    Block b(wxPoint(0, 0), action);
    b.SetParameter(0, "a\tb");
    BlockPtr back = Read(Serialize(&b, system));
    ASSERT_TRUE(back);
    EXPECT_NE("a\tb", back->GetParameter(0));
}

TEST_F(WorksheetText, LineBreaksAndTabsInValuesAreWrittenAsBlanks)
{
    // A loop holding two actions: whatever the first one's value holds, the second one and the
    // values after it come back.
    const struct {
        const char* value;
        const char* back;
    } cases[] = {
        {"a\rb", "a b"}, {"a\nb", "a b"}, {"a\tb", "a b"}, {"\r\n\t", "   "}, {"x\r\n", "x  "}};
    for (const auto& c : cases) {
        Block loop(wxPoint(0, 0), flow);
        Block* first = new Block(wxPoint(8, 26), action);
        first->SetParameter(0, c.value);
        first->SetParameter(1, "3");
        loop.AppendChild(first);
        Block* second = new Block(wxPoint(8, 52), action);
        second->SetParameter(0, "after");
        loop.AppendChild(second);

        const wxString text = Serialize(&loop, system);
        EXPECT_EQ(wxNOT_FOUND, text.Find('\r')) << c.back;
        // Three lines: the loop and its two actions. BeforeLast drops the final line feed so no
        // empty last piece is counted, and '\0' as escape character keeps wxSplit from treating
        // any character as an escape.
        EXPECT_EQ(3u, wxSplit(text.BeforeLast('\n'), '\n', '\0').GetCount()) << c.back;
        int consumed = 0;
        BlockPtr back = Read(text, &consumed);
        EXPECT_EQ((int)text.length(), consumed);
        ASSERT_TRUE(back);
        ASSERT_EQ(2, back->ChildCount()) << c.back;
        // ChildRoot() heads the child list, and its Next() is the first real child.
        const Block* b1 = back->ChildRoot()->Next();
        EXPECT_EQ(c.back, b1->GetParameter(0));
        EXPECT_EQ("3", b1->GetParameter(1));
        EXPECT_EQ("after", b1->Next()->GetParameter(0));
    }
}

TEST_F(WorksheetText, ThousandLevelsRoundTrip)
{
    // The deepest tree that the text carries is written and read back whole, without recursion
    // limits on either side.
    BlockPtr top(new Block(wxPoint(1, 2), flow));
    top->SetParameter(0, "v0");
    Block* deepest = top.get();
    for (int level = 1; level < MaxBlockNesting; ++level) {
        // The innermost block is an action, so the chain has MaxBlockNesting blocks from the top
        // down, with values v0 up to v(MaxBlockNesting-1).
        Block* b = new Block(wxPoint(8, 26), level + 1 == MaxBlockNesting ? action : flow);
        b->SetParameter(0, wxString::Format("v%d", level));
        deepest->AppendChild(b);
        deepest = b;
    }
    ASSERT_GE(MaxBlockNesting, 1000);
    const wxString text = Serialize(top.get(), system);
    int consumed = 0;
    BlockPtr back = Read(text, &consumed);
    ASSERT_TRUE(back);
    EXPECT_EQ((int)text.length(), consumed);
    int levels = 0;
    // Follows first children downward, counting levels and checking each value against its depth.
    for (const Block* p = back.get(); p; p = p->ChildRoot() ? p->ChildRoot()->Next() : nullptr) {
        EXPECT_EQ(wxString::Format("v%d", levels), p->GetParameter(0));
        ++levels;
    }
    EXPECT_EQ(MaxBlockNesting, levels);
    // Writing the tree that was read gives the same text, character for character.
    EXPECT_EQ(text, Serialize(back.get(), system));

    // One level more is cut at the limit, as any deeper text is.
    deepest->AppendChild(new Block(wxPoint(8, 26), action));
    consumed = 0;
    back = Read(Serialize(top.get(), system), &consumed);
    levels = 0;
    for (const Block* p = back.get(); p; p = p->ChildRoot() ? p->ChildRoot()->Next() : nullptr)
        ++levels;
    EXPECT_EQ(MaxBlockNesting, levels);
}

TEST_F(WorksheetText, ExtraFieldsAreKeptButNotWritten)
{
    // The line carries three values for a two-parameter tool. Reading keeps all three in m_params,
    // but writing emits only as many fields as the tool has, and the bare x from the input comes
    // out quoted.
    BlockPtr b = Read(Rec(action, "3 4\t0\tx\t1\textra"));
    ASSERT_TRUE(b);
    ASSERT_EQ(3u, b->m_params.GetCount());
    EXPECT_EQ("extra", b->GetParameter(2));
    EXPECT_EQ(Rec(action, "3 4\t0\t\"x\"\t1"), Serialize(b.get(), system));
}

TEST_F(WorksheetText, ThreeLevelsRoundTrip)
{
    Block top(wxPoint(10, 20), bare);
    Block* loop = new Block(wxPoint(5, 30), flow);
    loop->SetParameter(0, "count");
    top.AppendChild(loop);
    Block* say = new Block(wxPoint(7, 8), action);
    say->SetParameter(0, "hi there");
    say->SetParameter(1, "3");
    loop->AppendChild(say);
    top.AppendChild(new Block(wxPoint(-1, -2), action));

    const wxString text = Serialize(&top, system);
    int consumed = 0;
    // Text after the tree is not consumed: consumed equals the length of the written tree alone.
    BlockPtr back = Read(text + "trailing", &consumed);
    EXPECT_EQ((int)text.length(), consumed);
    ASSERT_TRUE(back);
    EXPECT_EQ(text, Serialize(back.get(), system));
    EXPECT_EQ(2, back->ChildCount());
    Block* l = back->ChildRoot()->Next();
    EXPECT_EQ(back.get(), l->GetParent());
    EXPECT_EQ(wxPoint(5, 30), l->GetPos());
    EXPECT_EQ("hi there", l->ChildRoot()->Next()->GetParameter(0));
    EXPECT_TRUE(l->ShowError());
}

TEST_F(WorksheetText, UnknownKindIsSkippedWithItsSubtree)
{
    // Kind 99 is not registered. Its count of 2 covers a (which has one child, b) and c, so four
    // lines are passed over and only the bare record remains.
    const wxString text = wxString("99\t0 0\t2\n") + Rec(action, "0 0\t1\ta\t1") +
                          Rec(action, "0 0\t0\tb\t2") + Rec(action, "0 0\t0\tc\t3") +
                          Rec(bare, "1 1\t0");
    int consumed = 0;
    BlockPtr none = Read(text, &consumed);
    EXPECT_FALSE(none);
    // consumed points at the first line after the skipped subtree, so reading can resume from
    // there.
    const wxString rest = text.Mid(consumed);
    EXPECT_EQ(Rec(bare, "1 1\t0"), rest);
    BlockPtr next = Read(rest);
    ASSERT_TRUE(next);
    EXPECT_EQ(bare, next->m_tool);
}

TEST_F(WorksheetText, MalformedLines)
{
    // Nothing is returned, and each malformed line is consumed up to and including its line feed;
    // for example "no tabs here\n" is 12 characters plus the feed, which makes 13.
    struct Case {
        wxString text;
        int consumed;
    } cases[] = {
        {"\nrest", 1}, // empty line: no tab
        {"no tabs here\n", 13},
        {"1\t2\n", 4},           // fewer than three fields
        {"abc\tdef\tghi\n", 12}, // unreadable id reads as 0: no kind
        {"", 0},
        {"7\t0 0\t0", 7}, // last line without line feed: never past the end
    };
    for (const Case& c : cases) {
        int consumed = 0;
        BlockPtr b = Read(c.text, &consumed);
        EXPECT_FALSE(b) << c.text;
        EXPECT_EQ(c.consumed, consumed) << c.text;
    }
}

TEST_F(WorksheetText, ChildCountBeyondTheTextStopsAtItsEnd)
{
    // A child count of 999999999999 with only one child present: reading stops at the end of the
    // text, keeps that one child and consumes the whole text.
    const wxString text = Rec(flow, "0 0\t999999999999\tv") + Rec(action, "0 0\t0\tx\t1");
    int consumed = 0;
    BlockPtr b = Read(text, &consumed);
    ASSERT_TRUE(b);
    EXPECT_EQ(1, b->ChildCount());
    EXPECT_EQ((int)text.length(), consumed);

    // The same with an unknown kind: skipped quickly, never past the end.
    const wxString unknown = wxString("99\t0 0\t9223372036854775807\n") + Rec(action, "0 0\t5");
    BlockPtr n = Read(unknown, &consumed);
    EXPECT_FALSE(n);
    EXPECT_EQ((int)unknown.length(), consumed);
}

TEST_F(WorksheetText, DeepNestingIsCutAndNeverCrashes)
{
    wxString text;
    // 100000 flow records, each claiming one child, nest far deeper than MaxBlockNesting.
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        text += Rec(flow, "0 0\t1\tv");
    int consumed = 0;
    BlockPtr b = Read(text, &consumed);
    ASSERT_TRUE(b);
    // Records below the limit are still consumed, so reading ends at the end of the text, but the
    // tree holds only MaxBlockNesting levels.
    EXPECT_EQ((int)text.length(), consumed);
    int levels = 0;
    for (Block* p = b.get(); p; p = p->ChildRoot() ? p->ChildRoot()->Next() : nullptr)
        ++levels;
    EXPECT_EQ(MaxBlockNesting, levels);
}

TEST_F(WorksheetText, PositionsAndCountsRead)
{
    // A missing y reads as 0, non-numbers read as 0, and a coordinate too large for int is held at
    // INT_MAX.
    struct Case {
        const char* pos;
        wxPoint expected;
    } cases[] = {
        {"10 20", wxPoint(10, 20)},
        {"-3 -4", wxPoint(-3, -4)},
        {"12", wxPoint(12, 0)},
        {"x y", wxPoint(0, 0)},
        {"99999999999 5", wxPoint(INT_MAX, 5)},
    };
    for (const Case& c : cases) {
        BlockPtr b = Read(Rec(bare, (wxString(c.pos) + "\t0").utf8_str()));
        ASSERT_TRUE(b) << c.pos;
        EXPECT_EQ(c.expected, b->GetPos()) << c.pos;
    }
}

TEST_F(WorksheetText, EachNumberEndsWithItsField)
{
    // A field's blanks, sign or emptiness never let the reading run on into the next field, whose
    // number would change the position or the count of children.
    struct Case {
        const char* rest; // after the kind: position, child count, value
        wxPoint pos;
        int children;
    } cases[] = {
        {"5 \t2\tv", wxPoint(5, 0), 2},
        {" \t2\tv", wxPoint(0, 0), 2},
        {"+5 -6\t +2\tv", wxPoint(5, -6), 2},
        {"1 2\t2x\tv", wxPoint(1, 2), 2},
        {"1 2\t\t3", wxPoint(1, 2), 0},
        {"1 2\t \t3", wxPoint(1, 2), 0},
        {"1 2\t-\t3", wxPoint(1, 2), 0},
        {"1 2\t-3\tv", wxPoint(1, 2), 0},
        {"1 2\t99999999999999999999\tv", wxPoint(1, 2), 0},
        {"99999999999999999999 -99999999999999999999\t1\tv", wxPoint(0, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        const wxString child = Rec(action, "0 0\t0\tx\t1");
        // Three children are always present, so any count of 0, 1 or 2 shows exactly. For example,
        // "1 2\t\t3" must give 0 children, not the 3 from the value field.
        BlockPtr b = Read(Rec(flow, c.rest) + child + child + child);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetPos(), c.pos);
        EXPECT_EQ(b->ChildCount(), c.children);
    }
}

#include "Blocks.h"
#include "CardExport.h"
#include "CodeGen.h"
#include "CodeGenTarget.h"

#include <gtest/gtest.h>
#include <wx/textfile.h>

#include <string>
#include <vector>

namespace
{

wxString Lines(const wxTextFile& file)
{
    wxString out;
    for (size_t n = 0; n < file.GetLineCount(); ++n)
        out += file.GetLine(n) + "\n";
    return out;
}

// The generated line that plays the sound of this (quoted) name from the card's media folder.
std::string Play(const char* name)
{
    return "play(\"" + std::string(CardMediaPath(wxString::FromUTF8(name)).utf8_str()) + "\");";
}

// A block's expected line range after generation.
struct Range {
    Block* block;
    int first, last;
};

void ExpectRanges(std::initializer_list<Range> ranges)
{
    int n = 0;
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << "range " << n++ << " (" << r.block->GetToolKey() << ")");
        EXPECT_EQ(r.first, r.block->m_firstline);
        EXPECT_EQ(r.last, r.block->m_lastline);
    }
}

// The flags of a store field in a table; -1 when it is none.
int Flags(const StoreFieldTable& fields, const char* name)
{
    const int at = fields.Index(name);
    return at < 0 ? -1 : fields.Flags()[at];
}

class CodeGen : public ::testing::Test
{
protected:
    void SetUp() override { system.AddSystemFunction("getkey"); }

    // The store-field table as a save would set it up for the worksheet built so far, with the
    // given fields' flags preset.
    void Fields(std::initializer_list<std::pair<const char*, int>> preset = {})
    {
        gen.fields.Reset(&t.root, system);
        wxArrayString names = gen.fields.Names();
        for (const auto& p : preset)
            if (gen.fields.Index(p.first) < 0)
                names.Add(p.first);
        gen.fields.Set(names);
        for (const auto& p : preset)
            gen.fields.AddFlags(gen.fields.Index(p.first), p.second);
    }

    int Flags(const char* name) const { return ::Flags(gen.fields, name); }

    // The line genFromTemplate writes for one block.
    wxString Expand(Block* b, bool useConfig = false)
    {
        wxTextFile file;
        if (!genFromTemplate(gen, file, b, 0, useConfig))
            return "<none>";
        EXPECT_EQ(1u, file.GetLineCount());
        return file.GetLine(0);
    }

    CodeGenTarget t;
    SystemNames system;
    Generation gen{system};
};

} // namespace

TEST_F(CodeGen, ResultKindPrefixesTheResultFieldAndSetsItsType)
{
    ToolInfo* n0 = t.tools.Add("store", "n0", {{"F", "var", "", ""}, {"V", "value", "0~100", ""}},
                               "[0]$var = $value");
    ToolInfo* na = t.tools.Add("store", "na", {{"F", "var", "", ""}, {"V", "value", "0~100", ""}},
                               "[a]$var = $value");
    ToolInfo* k =
        t.tools.Add("store", "k", {{"F", "var", "", ""}, {"O", "other", "", ""}}, "$var = $other");
    // The result field (the first value) takes the flag of the line's kind: number or text; a
    // symbol gives none.
    struct Case {
        const char* what;
        ToolInfo* tool;
        const char* field;
        const char* other;
        const char* line;
        int flag;
    } cases[] = {
        {"kind prefix [0]", n0, "speed", "12", "n_speed = 12", VARFLAG_NUMBER},
        {"kind prefix [a]", na, "pace", "12", "a_pace = 12", VARFLAG_TEXT},
        {"numeric field on the right", k, "speed", "x", "n_speed = n_x", VARFLAG_NUMBER},
        {"text on the right", k, "name", "abc", "a_name = \"abc\"", VARFLAG_TEXT},
        // A system symbol gives no type; its field keeps none and is written numeric.
        {"system symbol on the right", k, "flag", "TRUE", "n_flag = TRUE", 0},
        // An untyped field on the right is written bare and makes the line text.
        {"untyped field on the right", k, "plain", "y", "a_plain = y", VARFLAG_TEXT},
        // Store-field parameter on the right: its field's type, or number/text by the value.
        {"store-field parameter: numeric field", t.copy, "c1", "x", "n_c1 = x;", VARFLAG_NUMBER},
        {"store-field parameter: number", t.copy, "c2", "7", "n_c2 = 7;", VARFLAG_NUMBER},
        {"store-field parameter: text", t.copy, "c3", "Timer", "a_c3 = Timer;", VARFLAG_TEXT},
        // No kind from an untyped field: number.
        {"store-field parameter: untyped field", t.copy, "c4", "y", "n_c4 = y;", VARFLAG_NUMBER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block* b = t.Put(nullptr, c.tool, {c.field, c.other});
        Fields({{"x", VARFLAG_NUMBER}, {"y", 0}});
        EXPECT_EQ(std::string(c.line), Expand(b).ToStdString());
        EXPECT_EQ(c.flag, Flags(c.field));
    }
}

TEST_F(CodeGen, ValuesFormattedByType)
{
    struct Case {
        ToolInfo* tool;
        const char* value;
        std::string line;
    } cases[] = {
        {t.say, "", "say(0);"},
        // A sign alone is no number: the text is written as text.
        {t.say, "+", "say(\"+\");"},
        {t.say, "-", "say(\"-\");"},
        {t.say, "+5", "say(5);"},
        {t.say, "007", "say(7);"},
        {t.say, "-12", "say(-12);"},
        {t.say, "hello", "say(\"hello\");"},
        {t.say, "\"quoted\"", "say(\"quoted\");"},
        {t.say, "\"", "say(\"\\\"\");"},
        {t.say, "a\\b", "say(\"a\\\\b\");"},
        {t.say, "he said \"hi\"", "say(\"he said \\\"hi\\\"\");"},
        {t.say, "true", "say(true);"},
        {t.say, "GetKey", "say(GetKey);"},
        {t.say, "num", "say(n_num);"},
        {t.say, "txt", "say(a_txt);"},
        {t.say, "both", "say(n_both);"},
        {t.say, "untyped", "say(untyped);"},
        {t.say, "$text", "say(\"$text\");"},
        {t.play, "/home/u/sounds/bell.wav", Play("bell.wav")},
        {t.play, "bell", Play("bell")},
        {t.play, "clip", "play(a_clip);"},
        {t.play, "/snd/a\"b.mp3", Play("a\\\"b.mp3")},
        {t.play, "/snd/a\\b.wav", Play("a\\\\b.wav")},
        {t.play, "\"x\".wav", Play("\\\"x\\\".wav")},
        {t.wait, "", "wait(0);"},
        {t.wait, "42x", "wait(42);"},
        {t.wait, "abc", "wait(0);"},
        {t.led, "1", "led(1);"},
    };
    for (const Case& c : cases) {
        Block* b = t.Put(nullptr, c.tool, {c.value});
        Fields({{"num", VARFLAG_NUMBER},
                {"txt", VARFLAG_TEXT},
                {"both", VARFLAG_NUMBER | VARFLAG_TEXT},
                {"untyped", 0},
                {"clip", 0}});
        EXPECT_EQ(wxString::FromUTF8(c.line), Expand(b)) << c.value;
    }
    Block* clip = t.Put(nullptr, t.play, {"clip"});
    Fields({{"clip", 0}});
    Expand(clip);
    EXPECT_EQ(VARFLAG_TEXT, Flags("clip"));

    // Store-field-or-number parameter: numbers as they stand, anything else numeric.
    Block* a1 = t.Put(nullptr, t.add, {"n", "5"});
    Block* a2 = t.Put(nullptr, t.add, {"n", "step"});
    Block* a3 = t.Put(nullptr, t.add, {"n", ""});
    Fields({{"step", 0}});
    EXPECT_EQ("n_n += 5;", Expand(a1));
    EXPECT_EQ("n_n += n_step;", Expand(a2));
    EXPECT_EQ(VARFLAG_NUMBER, Flags("step"));
    EXPECT_EQ("n_n += ;", Expand(a3));
}

TEST_F(CodeGen, LineBreaksInValuesAreWrittenAsBlanks)
{
    // A raw line break would end the source line inside the value; each one is a blank, whatever
    // the parameter's type or where the value stands.
    struct Case {
        ToolInfo* tool;
        std::initializer_list<const char*> values;
        std::string line;
    } cases[] = {
        {t.say, {"a\nb"}, "say(\"a b\");"},
        {t.say, {"x\r\n//-End\r"}, "say(\"x  //-End \");"},
        {t.play, {"/snd/a\rb.wav"}, Play("a b.wav")},
        {t.set, {"f\nx", "1"}, "n_f x = 1;"},
        {t.settext, {"name", "line one\nline two"}, "a_name = \"line one line two\";"},
        {t.copy, {"c", "\n//-End"}, "a_c =  //-End;"},
    };
    for (const Case& c : cases) {
        Block* b = t.Put(nullptr, c.tool);
        unsigned n = 0;
        for (const char* v : c.values)
            b->SetParameter(n++, v);
        Fields();
        EXPECT_EQ(wxString(c.line), Expand(b)) << c.line;
    }

    Block* loop = t.Put(nullptr, t.loop, {"i\n", "6", "x\r//-End"});
    Block* cmp = t.Put(nullptr, t.iff, {"name", "0", "a\nb"});
    Fields({{"name", VARFLAG_TEXT}});
    bool isFor = false;
    EXPECT_EQ(wxString("n_i  = 1; n_i  <= x //-End; n_i  += 1"),
              ConditionalExpression(gen, loop, &isFor));
    EXPECT_EQ(wxString("equal(a_name, \"a b\")"), ConditionalExpression(gen, cmp, nullptr));
}

TEST_F(CodeGen, StoreFieldLookupFollowsEveryRefill)
{
    // Refilled with the same number of names, the lookup must not answer from the old names.
    wxArrayString first;
    first.Add("speed");
    first.Add("name");
    gen.fields.Set(first);
    gen.fields.AddFlags(0, VARFLAG_NUMBER);
    EXPECT_EQ(0, gen.fields.Index("Speed"));
    EXPECT_EQ(1, gen.fields.Index("name"));

    wxArrayString second;
    second.Add("name");
    second.Add("count");
    gen.fields.Set(second);
    EXPECT_EQ(-1, gen.fields.Index("speed"));
    EXPECT_EQ(0, gen.fields.Index("NAME"));
    EXPECT_EQ(1, gen.fields.Index("count"));
    EXPECT_EQ(0, gen.fields.Flags()[0]); // flags start cleared with every refill

    // What the generator writes follows the table: "name" is now a numeric field.
    gen.fields.AddFlags(0, VARFLAG_NUMBER);
    gen.fields.AddFlags(7, VARFLAG_TEXT); // outside: nothing
    Block* b = t.Put(nullptr, t.say, {"name"});
    EXPECT_EQ("say(n_name);", Expand(b));
    Block* s = t.Put(nullptr, t.say, {"speed"});
    EXPECT_EQ("say(\"speed\");", Expand(s));

    // A save of another worksheet with as many fields refills it as well.
    t.Put(nullptr, t.set, {"alpha", "1"});
    t.Put(nullptr, t.set, {"beta", "2"});
    gen.fields.Reset(&t.root, system);
    EXPECT_EQ(-1, gen.fields.Index("name"));
    EXPECT_EQ(1, gen.fields.Index("beta"));
}

TEST_F(CodeGen, EachGenerationHasItsOwnStoreFieldsAndSystemNames)
{
    // A generation for a target that knows "getkey" makes "x" a text field.
    Block* first = t.Put(nullptr, t.settext, {"x", "getkey"});
    Fields();
    EXPECT_EQ("a_x = getkey;", Expand(first));

    // Another worksheet, generated meanwhile for a target without system functions, where "x"
    // is no store field: nothing of the first generation reaches it.
    CodeGenTarget o;
    o.Put(nullptr, o.say, {"x"});
    o.Put(nullptr, o.say, {"getkey"});
    const SystemNames none;
    Generation other(none);
    other.fields.Reset(&o.root, none);
    wxTextFile file;
    genBlockList(other, file, &o.root, 0);
    EXPECT_EQ("say(\"x\");\nsay(\"getkey\");\n", Lines(file));
    EXPECT_EQ(-1, ::Flags(other.fields, "x"));

    // Nor does the second reach the first: its table is as it was.
    EXPECT_EQ(VARFLAG_TEXT, Flags("x"));
    EXPECT_EQ("a_x = getkey;", Expand(first));
}

TEST_F(CodeGen, PlaceholderScanning)
{
    struct Case {
        const char* syntax;
        const char* line;
    } cases[] = {
        // Inside a text literal of the template "$" is no placeholder; an escaped quote does not
        // end the literal.
        {"say(\"$text\", $text);", "say(\"$text\", \"hi\");"},
        {"say(\"a\\\"$text\", $text);", "say(\"a\\\"$text\", \"hi\");"},
        {"say(\\\"$text);", "say(\\\"\"hi\");"},
        // A placeholder used twice takes the same value.
        {"$text + $text", "\"hi\" + \"hi\""},
        // Unknown placeholders and a lone "$" stay as written; generation goes on.
        {"f($nope, $, $text$)", "f($nope, $, \"hi\"$)"},
        {"x$", "x$"},
        {"say(\"$text", "say(\"$text"},
        // Whole tokens only: "$t" is not the start of "$text", "$text2" is another token.
        {"$t $text $text2", "$t \"hi\" $text2"},
        {"if (0 == 0 || button == 0) {/} ignored", "if (true) {"},
        {"if (button == $TEXT) {/}", "if (button == \"hi\") {"},
        {"[x]$text", "\"hi\""},
        {"[]$text", "[]\"hi\""},
    };
    for (const Case& c : cases) {
        ToolInfo* k = t.tools.Add("action", "probe", {{"T", "text", "", ""}}, c.syntax);
        Block* b = t.Put(nullptr, k, {"hi"});
        Fields();
        EXPECT_EQ(wxString::FromUTF8(c.line), Expand(b)) << c.syntax;
    }

    // Values are never scanned again: a value holding a placeholder sign is written unchanged.
    ToolInfo* two =
        t.tools.Add("action", "two", {{"A", "a", "", ""}, {"B", "b", "_>0,X>1", ""}}, "$b $a");
    Block* b = t.Put(nullptr, two, {"x", "$a"});
    Fields();
    EXPECT_EQ("$a \"x\"", Expand(b));

    // "$val" is not the start of "$valb".
    ToolInfo* vals = t.tools.Add(
        "action", "vals", {{"V", "val", "0~9", ""}, {"W", "valb", "0~9", ""}}, "$val + $valb");
    Block* v = t.Put(nullptr, vals, {"1", "2"});
    EXPECT_EQ("1 + 2", Expand(v));
}

TEST_F(CodeGen, ResultFieldAndLineRange)
{
    // Without a value the result marker stays; with the template empty nothing is written.
    Block* s = t.Put(nullptr, t.set, {"", "1"});
    Fields();
    EXPECT_EQ("%var% = 1;", Expand(s));

    Block* empty = t.Put(nullptr, t.elsee);
    empty->m_firstline = 7;
    empty->m_lastline = 9;
    wxTextFile file;
    EXPECT_FALSE(genFromTemplate(gen, file, empty, 1, false));
    EXPECT_EQ(0u, file.GetLineCount());
    EXPECT_EQ(7, empty->m_firstline);
    EXPECT_EQ(9, empty->m_lastline);

    Block* w = t.Put(nullptr, t.wait, {"3"});
    file.AddLine("before");
    EXPECT_TRUE(genFromTemplate(gen, file, w, 2, false));
    EXPECT_TRUE(genFromTemplate(gen, file, w, -1, false));
    EXPECT_EQ("before\n        wait(3);\nwait(3);\n", Lines(file));
    EXPECT_EQ(3, w->m_firstline);
    EXPECT_EQ(3, w->m_lastline);

    Block* tm = t.Put(nullptr, t.timer, {"30"});
    EXPECT_EQ("settimer(30);", Expand(tm, true));
    EXPECT_EQ("<none>", Expand(tm, false));
}

TEST_F(CodeGen, Conditions)
{
    struct Case {
        const char* var;
        const char* oper;
        const char* value;
        bool withFor;
        const char* condition;
        bool isFor;
    } cases[] = {
        {"count", "3", "7", false, "n_count <= 7", false},
        {"count", "6", "7", true, "n_count = 1; n_count <= 7; n_count += 1", true},
        {"count", "6", "7", false, "n_count <= 7", false},
        {"count", "9", "max", true, "n_count = 1; n_count <= n_max; n_count += 1", true},
        {"count", "0", "", false, "n_count == ", false},
        {"count", "==", "1", false, "n_count == 1", false},
        {"count", "3abc", "1", false, "n_count <= 1", false},
        {"count", "-1", "1", false, "n_count == 1", false},
        {"count", "1", "TRUE", false, "n_count != TRUE", false},
        {"count", "0", "max", false, "n_count == n_max", false},
        {"count", "4", "getkey", false, "n_count > getkey", false},
        {"name", "0", "abc", false, "equal(a_name, \"abc\")", false},
        {"name", "1", "abc", false, "!equal(a_name, \"abc\")", false},
        {"name", "2", "abc", false, "equal(a_name, \"abc\")", false},
        {"name", "5", "abc", false, "equal(a_name, \"abc\")", false},
        {"name", "0", "a\"b\\c", false, "equal(a_name, \"a\\\"b\\\\c\")", false},
        {"name", "0", "\"); evil(\"", false, "equal(a_name, \"); evil(\")", false},
        {"name", "0", "label", false, "equal(a_name, a_label)", false},
        {"name", "1", "untyped", false, "!equal(a_name, a_untyped)", false},
        {"other", "0", "untyped", false, "n_other == untyped", false},
        {"", "0", "1", false, "n_ == 1", false},
        {"getkey", "1", "0", false, "getkey() != 0", false},
        {"getkey", "0", "abc", false, "equal(getkey(), \"abc\")", false},
        {"getkey", "1", "abc", false, "!equal(getkey(), \"abc\")", false},
        {"getkey", "0", "max", false, "getkey() == n_max", false},
        {"getkey", "0", "label", false, "getkey() == a_label", false},
        {"getkey", "0", "untyped", false, "getkey() == untyped", false},
        {"getkey", "7", "3", true, "getkey() = 1; getkey() <= 3; getkey() += 1", true},
    };
    for (const Case& c : cases) {
        Block* b = t.Put(nullptr, t.loop, {c.var, c.oper, c.value});
        Fields({{"count", 0},
                {"name", VARFLAG_TEXT},
                {"max", VARFLAG_NUMBER},
                {"label", VARFLAG_TEXT},
                {"untyped", 0},
                {"other", 0}});
        bool isFor = !c.isFor;
        const wxString got = ConditionalExpression(gen, b, c.withFor ? &isFor : nullptr);
        EXPECT_EQ(wxString::FromUTF8(c.condition), got) << c.var << " " << c.oper << " " << c.value;
        if (c.withFor) {
            EXPECT_EQ(c.isFor, isFor) << c.var << " " << c.oper << " " << c.value;
        }
    }
}

TEST_F(CodeGen, ConditionsTypeTheirFields)
{
    Block* num = t.Put(nullptr, t.iff, {"count", "0", "5"});
    Block* txt = t.Put(nullptr, t.iff, {"name", "0", "abc"});
    Block* copyType = t.Put(nullptr, t.iff, {"label", "0", "other"});
    Block* sys = t.Put(nullptr, t.iff, {"getkey", "0", "seen"});
    Fields({{"label", VARFLAG_TEXT}, {"other", 0}, {"seen", 0}});
    ConditionalExpression(gen, num, nullptr);
    ConditionalExpression(gen, txt, nullptr);
    EXPECT_EQ(VARFLAG_NUMBER, Flags("count"));
    EXPECT_EQ(VARFLAG_TEXT, Flags("name"));
    // The right field takes the left field's type.
    EXPECT_EQ("equal(a_label, a_other)", ConditionalExpression(gen, copyType, nullptr));
    EXPECT_EQ(VARFLAG_TEXT, Flags("other"));
    // Next to a function call nothing is typed.
    EXPECT_EQ("getkey() == seen", ConditionalExpression(gen, sys, nullptr));
    EXPECT_EQ(0, Flags("seen"));
}

TEST_F(CodeGen, FindBlockInTreeOrder)
{
    Block* e1 = t.Put(nullptr, t.button, {"1"});
    Block* l = t.Put(e1, t.loop);
    Block* s1 = t.Put(l, t.say, {"a"});
    Block* e2 = t.Put(nullptr, t.button, {"2"});
    Block* s2 = t.Put(e2, t.say, {"b"});
    Block* s3 = t.Put(nullptr, t.say, {"c"});

    const struct {
        const char* category;
        const char* key;
        bool inChildren;
        Block* after;
        Block* found;
    } cases[] = {
        {"EVENT", "Button", false, nullptr, e1}, {"event", "button", false, e1, e2},
        {"event", "button", false, e2, nullptr}, {"action", "say", false, nullptr, s3},
        {"action", "say", true, nullptr, s1},    {"action", "say", true, s1, s2},
        {"action", "say", true, l, s1},          {"action", "say", true, s2, s3},
        {"action", "say", true, s3, nullptr},    {"flow", "else", true, nullptr, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n++ << ": " << c.category << ":" << c.key);
        EXPECT_EQ(c.found, FindBlock(&t.root, c.category, c.key, c.inChildren, c.after));
    }
}

TEST_F(CodeGen, FlowConstructsAndRanges)
{
    Block* ev = t.Put(nullptr, t.button, {"1"});
    Block* w = t.Put(ev, t.loop, {"x", "0", "5"});
    Block* wa = t.Put(w, t.wait, {"1"});
    Block* f = t.Put(ev, t.loop, {"i", "6", "3"});
    Block* i = t.Put(ev, t.iff, {"x", "4", "2"});
    Block* ia = t.Put(i, t.say, {"big"});
    Block* e = t.Put(ev, t.elsee);
    Block* ea = t.Put(e, t.led, {"0"});
    Block* g = t.Put(ev, t.group);
    Block* ga = t.Put(g, t.say, {"never"});
    ga->m_firstline = ga->m_lastline = 99;
    Fields();

    wxTextFile file;
    file.AddLine("head");
    genBlockList(gen, file, ev->ChildRoot(), 1);
    EXPECT_EQ("head\n"
              "    while (n_x == 5) {\n"
              "        wait(1);\n"
              "    }\n"
              "    for (n_i = 1; n_i <= 3; n_i += 1) {\n"
              "    }\n"
              "    if (n_x > 2) {\n"
              "        say(\"big\");\n"
              "    }\n"
              "    else {\n"
              "        led(0);\n"
              "    }\n",
              Lines(file));
    ExpectRanges({{w, 2, 4},
                  {wa, 3, 3},
                  {f, 5, 6},
                  {i, 7, 9},
                  {ia, 8, 8},
                  {e, 10, 12},
                  {ea, 11, 11},
                  {g, 13, 12},
                  {ga, 99, 99}});
}

TEST_F(CodeGen, EventFunctionsMergeBlocksOfOneKind)
{
    ToolInfo* plain = t.tools.Add("event", "plain", {{"Key", "key", "0~9", ""}}, "x = $key;", "",
                                  "function @plain()");
    Block* p1 = t.Put(nullptr, plain, {"1"});
    t.Put(p1, t.wait, {"1"});
    Block* b1 = t.Put(nullptr, t.button, {"1"});
    t.Put(b1, t.wait, {"2"});
    t.Put(b1, t.wait, {"3"});
    Block* loose = t.Put(nullptr, t.wait, {"4"});
    loose->m_firstline = 5;
    loose->m_lastline = 6;
    Block* b2 = t.Put(nullptr, t.button, {"2"});
    Block* p2 = t.Put(nullptr, plain, {"2"});
    Fields();

    wxTextFile file;
    genProgram(gen, file, &t.root, &t.tools.head);
    EXPECT_EQ("function @plain() {\n"
              "    x = 1;\n"
              "    wait(1);\n"
              "    x = 2;\n"
              "}\n"
              "\n"
              "function @button(button) {\n"
              "    if (button == 1) {\n"
              "        wait(2);\n"
              "        wait(3);\n"
              "    }\n"
              "    if (button == 2) {\n"
              "    }\n"
              "}\n"
              "\n",
              Lines(file));
    ExpectRanges({{p1, 3, 3},
                  {p2, 5, 4}, // nothing after its template line: empty range
                  {b1, 9, 11},
                  {b2, 13, 13},
                  {loose, 5, 6}});
}

TEST_F(CodeGen, BootFunction)
{
    // Beside a loose action, which no function takes, the worksheet holds at most one block.
    struct Case {
        const char* what;
        ToolInfo* kind; // the block's kind, or null for none
        std::initializer_list<const char*> values;
        const char* program;
        int first, last; // the block's range
    } cases[] = {
        {"only loose actions: no function at all", nullptr, {}, "", 0, 0},
        // The block's event function then takes over its range.
        {"a configuration line without a boot block still makes the boot function",
         t.timer,
         {"5"},
         "function @boot() {\n"
         "    settimer(5);\n"
         "}\n"
         "\n"
         "function @timer() {\n"
         "}\n"
         "\n",
         6,
         5},
        {"a boot block without children and without configuration lines: empty range",
         t.boot,
         {},
         "function @boot() {\n}\n\n",
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.root.DeleteTree();
        t.Put(nullptr, t.say, {"x"});
        Block* b = c.kind ? t.Put(nullptr, c.kind, c.values) : nullptr;
        wxTextFile file;
        genProgram(gen, file, &t.root, &t.tools.head);
        EXPECT_EQ(std::string(c.program), Lines(file).ToStdString());
        if (b) {
            ExpectRanges({{b, c.first, c.last}});
            EXPECT_TRUE(b->m_generated);
        }
    }
}

TEST_F(CodeGen, BootBlockOfEachBootKind)
{
    struct Kind {
        const char* key;
        const char* header;
    };
    struct Case {
        const char* what;
        std::vector<Kind> kinds; // each added in front: the last is the first in tool-list order
        const char* blockKind;
        const char* wait;
        const char* program;
    } cases[] = {
        {"the header comes from the first boot kind in tool-list order; the worksheet only holds a "
         "block of the other one: that block is the boot block",
         {{"second", "function @second()"}, {"first", "function @first()"}},
         "second",
         "1",
         "function @first() {\n    wait(1);\n}\n\n"},
        {"no boot kind gives a header: the function opens with the bare brace, as an event kind "
         "without header does, and the boot block is still written",
         {{"boot", ""}},
         "boot",
         "4",
         " {\n    wait(4);\n}\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolFixture tools;
        ToolInfo* bootKind = nullptr;
        for (const Kind& k : c.kinds) {
            ToolInfo* kind = tools.Add("event", k.key, {}, "", "", k.header, TOOL_BOOT);
            if (wxString(k.key) == c.blockKind)
                bootKind = kind;
        }
        ASSERT_NE(bootKind, nullptr);
        ToolInfo* wait = tools.Add("action", "wait", {{"T", "t", "0~9", ""}}, "wait($t);");
        Block root;
        Block* b = new Block(wxPoint(0, 0), bootKind);
        root.Append(b, nullptr);
        Block* w = new Block(wxPoint(0, 0), wait);
        w->SetParameter(0, c.wait);
        b->AppendChild(w);
        gen.fields.Reset(&root, system);

        wxTextFile file;
        genProgram(gen, file, &root, &tools.head);
        EXPECT_EQ(std::string(c.program), Lines(file).ToStdString());
        ExpectRanges({{b, 2, 2}}); // the child's line
        root.DeleteTree();
    }
}

TEST_F(CodeGen, ConditionOfAKindWithoutItsParameters)
{
    // A target whose loop lacks "var", "oper" and "value": the missing values count as empty.
    ToolInfo* bare = t.tools.Add("flow", "loop");
    Block* ev = t.Put(nullptr, t.button, {"1"});
    Block* l = t.Put(ev, bare);
    Fields();
    wxTextFile file;
    genControl(gen, file, l, 1);
    EXPECT_EQ("    while (n_ == ) {\n    }\n", Lines(file));
}

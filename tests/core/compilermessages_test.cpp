// The compiler's message lines mapped to the blocks whose generated lines they name.
#include "CodeGenTarget.h"
#include "CompilerMessages.h"

#include <gtest/gtest.h>

namespace
{

// Fixture worksheet: a button event holding a loop with one say inside it, a say after the loop,
// and a loose say that is never generated. The line ranges are set by hand, as a generation would
// leave them, so the tests depend only on FindBlockLine and MarkCompilerMessages. FindBlockLine
// maps a line number to a block. MarkCompilerMessages parses compiler output lines, gives the
// named block its message text, and returns how many lines matched.
class CompilerMessagesTest : public ::testing::Test
{
public:
    CompilerMessagesTest()
    {
        // Lines 10-20: an event; 12-18 a loop inside it; 14 a block inside the loop.
        ev = t.Put(nullptr, t.button, {"1"});
        loop = t.Put(ev, t.loop, {"n", "0", "3"});
        inner = t.Put(loop, t.say, {"x"});
        after = t.Put(ev, t.say, {"y"});
        // The ranges nest, 14-14 inside 12-18 inside 10-20, so a line can fall in several blocks
        // at once.
        Lines(ev, 10, 20);
        Lines(loop, 12, 18);
        Lines(inner, 14, 14);
        Lines(after, 19, 19);
        never = t.Put(nullptr, t.say, {"z"}); // never generated: range 0-0
    }

    // Sets both ends of a block's range directly, bypassing generation.
    static void Lines(Block* b, int first, int last)
    {
        b->m_firstline = first;
        b->m_lastline = last;
    }

    CodeGenTarget t;
    Block *ev, *loop, *inner, *after, *never;
};

} // namespace

TEST_F(CompilerMessagesTest, TheInnermostBlockHoldingTheLine)
{
    EXPECT_EQ(FindBlockLine(&t.root, 14), inner);
    EXPECT_EQ(FindBlockLine(&t.root, 13), loop);
    EXPECT_EQ(FindBlockLine(&t.root, 19), after);
    EXPECT_EQ(FindBlockLine(&t.root, 10), ev);
    EXPECT_EQ(FindBlockLine(&t.root, 0), never);
    EXPECT_EQ(FindBlockLine(&t.root, 21), nullptr);
}

TEST_F(CompilerMessagesTest, MatchingLinesGiveTheirBlocksTheirTexts)
{
    struct Case {
        const char* line;
        bool matches;
        // A pointer to member lets the static table name fixture fields; it is resolved with
        // this->* on each case.
        Block* CompilerMessagesTest::*block; // the block that gets the text, or null
        const char* text;
    } cases[] = {
        {"s.zlk(14) : error 17: x", true, &CompilerMessagesTest::inner,
         "A store field (or \"variable\" has no name, or the name is invalid)"},
        {"s.zlk(13): warning 29: x", true, &CompilerMessagesTest::loop,
         "A parameter has invalid content"},
        {"s.zlk(19) : fatal error 35 : x", true, &CompilerMessagesTest::after,
         "This block cannot mix text parameters and numeric parameters"},
        {"s.zlk(11) : error 213: x", true, &CompilerMessagesTest::ev,
         "A parameter does not have the correct type (string, number or true/false symbol)"},
        {"s.zlk(14) : error 99: bad: thing", true, &CompilerMessagesTest::inner,
         "Compiler error 99: thing"},
        {"s.zlk(14) : error 0099:", true, &CompilerMessagesTest::inner, "Compiler error 99:"},
        {"s.zlk(14) : error 99999999999999999999: big", true, &CompilerMessagesTest::inner,
         "Compiler error 9223372036854775807: big"},
        // A line number too long to hold lies beyond every block, not at line 0.
        {"s.zlk(99999999999999999999) : error 5: x", true, nullptr, ""},
        {"s.zlk(0) : error 5: x", true, &CompilerMessagesTest::never, "Compiler error 5: x"},
        {"s.zlk(14) : Error 5: x", false, nullptr, ""},
        {"s.zlk(14) : note 5: x", false, nullptr, ""},
        {"s.zlk(14) error 5: x", false, nullptr, ""},
        {"nothing", false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Errors are cleared so that a text left by an earlier case cannot satisfy this one.
        for (Block* b : {ev, loop, inner, after, never})
            b->m_error.clear();
        wxArrayString lines;
        lines.Add(c.line);
        EXPECT_EQ(MarkCompilerMessages(&t.root, lines), c.matches ? 1 : 0);
        for (Block* b : {ev, loop, inner, after, never})
            EXPECT_EQ(b->m_error, c.block && b == this->*c.block ? c.text : "");
    }
}

TEST_F(CompilerMessagesTest, AnOwnWarningStaysAndAnEarlierCompilerTextIsReplaced)
{
    // A text not starting with "Compiler error" is kept even though its line matches, and that
    // line still counts toward the returned 2.
    inner->m_error = "The parameter must not be empty";
    after->m_error = "Compiler error 1: old";
    wxArrayString lines;
    lines.Add("s.zlk(14) : error 29: x");
    lines.Add("s.zlk(19) : error 7: new");
    lines.Add("unrelated output");
    EXPECT_EQ(MarkCompilerMessages(&t.root, lines), 2);
    EXPECT_EQ(inner->m_error, "The parameter must not be empty");
    EXPECT_EQ(after->m_error, "Compiler error 7: new");
}

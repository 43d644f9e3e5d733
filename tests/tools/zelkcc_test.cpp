// The stand-in compiler's front end: what it reports, at which line, and the program it writes.
#include "ZelkCheck.h"

#include <gtest/gtest.h>

namespace
{

// Declarations as the designer writes them, then the body of one function; line 5 is the first
// line of the body.
std::string Script(const std::string& body)
{
    return "// demo.zlk\n//\nvar n_count\nfunction main() {\n" + body + "}\n//-Begin [x]\n//-End\n";
}

struct Case {
    const char* body;
    int line; // 0: no message
    int number;
    bool warning;
};

} // namespace

TEST(ZelkCheck, ReportsWhatAFrontEndCanFindAtTheRealLine)
{
    const Case cases[] = {
        // Clean lines, the forms the designer generates.
        {"    n_count = 5;\n    wait(n_count);\n", 0, 0, false},
        {"    play(\"media/bell.wav\", 80);\n    print(\"a \\\"q\\\" b\");\n", 0, 0, false},
        {"    for (n_count = 1; n_count <= 10; n_count += 1) {\n        relay(1, 0);\n    }\n", 0,
         0, false},
        {"    if (n_count == 5) {\n    }\n    else {\n        stop();\n    }\n", 0, 0, false},
        {"    n_count = millis();\n    n_count = n_count + 1;\n", 0, 0, false},
        // Undeclared or invalid store fields: 17.
        {"    n_other = 1;\n", 5, 17, false},
        {"    n_ = 1;\n", 5, 17, false},
        {"    wait(5);\n    if (count == 1) {\n    }\n", 6, 17, false},
        // Empty operands: 29.
        {"    if (n_count == ) {\n    }\n", 5, 29, false},
        {"    n_count = ;\n", 5, 29, false},
        // Text and numbers in one call: 35.
        {"    relay(1, \"on\");\n", 5, 35, false},
        {"    wait(1);\n    custom(\"a\", 2);\n", 6, 35, false},
        // A value of the wrong kind: warning 213.
        {"    n_count = \"text\";\n", 5, 213, true},
        {"    if (n_count == \"abc\") {\n    }\n", 5, 213, true},
        // Brackets, braces and strings.
        {"    n_count = (1 + 2;\n", 5, 1, false},
        {"    n_count = millis(;\n", 5, 1, false},
        {"    n_count = 1);\n", 5, 1, false},
        {"    print(\"open);\n", 5, 37, false},
        // An open brace is reported where the block that stays open begins: here the function.
        {"    if (n_count == 1) {\n", 4, 30, false},
        {"    }\n", 6, 54, false},
    };
    for (const Case& c : cases) {
        const std::vector<zelk::Message> messages = zelk::Check(Script(c.body));
        if (c.line == 0) {
            EXPECT_TRUE(messages.empty())
                << c.body << " gave " << zelk::Format("f", messages.front());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.body;
        EXPECT_EQ(messages[0].line, c.line) << c.body;
        EXPECT_EQ(messages[0].number, c.number) << c.body;
        EXPECT_EQ(messages[0].warning, c.warning) << c.body;
    }
}

TEST(ZelkCheck, DeclarationsNeedValidNames)
{
    const auto m = zelk::Check("var n_ok\nvar a_text{100}\nvar n_bad-name\nvar n_\n");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].line, 3);
    EXPECT_EQ(m[0].number, 17);
    EXPECT_EQ(m[0].text, "invalid symbol name \"n_bad-name\"");
    EXPECT_EQ(m[1].line, 4);
    EXPECT_EQ(m[1].number, 17);
}

TEST(ZelkCheck, MessagesHaveTheCompilerForm)
{
    EXPECT_EQ(
        zelk::Format("/a b/(x)/s.zlk", {12, false, 35, "argument type mismatch (argument 2)"}),
        "/a b/(x)/s.zlk(12) : error 35: argument type mismatch (argument 2)");
    EXPECT_EQ(zelk::Format("s.zlk", {3, true, 213, "tag mismatch"}),
              "s.zlk(3) : warning 213: tag mismatch");
}

TEST(ZelkCheck, CompiledProgramStartsWithTheRelayHeader)
{
    const std::string program = zelk::Compile(Script("    n_count = 5; // set\n"));
    ASSERT_GE(program.size(), 8u);
    const unsigned char* p = (const unsigned char*)program.data();
    const unsigned long size = p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned long)p[3] << 24);
    EXPECT_EQ(size, program.size());
    EXPECT_EQ(p[4], 0xE0);
    EXPECT_EQ(p[5], 0xF1);
    EXPECT_EQ(p[6], 11);
    EXPECT_EQ(p[7], 11);
    // Comments are not part of the program.
    EXPECT_EQ(program.substr(8), "var n_count\nfunction main ( ) {\nn_count = 5 ;\n}\n");
}

TEST(ZelkCheck, DeepNestingIsAnErrorNotACrash)
{
    for (const std::string& deep :
         {std::string(100000, '(') + "1", std::string(100000, '-') + "1"}) {
        const auto m = zelk::Check(Script("    n_count = " + deep + ";\n"));
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].line, 5);
        EXPECT_EQ(m[0].number, 52);
    }
}

TEST(ZelkCheck, AnErrorAtTheStartOfALineIsReportedOnceAndReadingGoesOn)
{
    // "else" outside any function: refused where it stands, then the next lines are read.
    const auto m = zelk::Check("function main() {\n}\nelse {\n}\nn_x = 1;\n");
    ASSERT_GE(m.size(), 1u);
    EXPECT_EQ(m[0].line, 3);
    EXPECT_EQ(m[0].number, 10);
    EXPECT_LE(m.size(), 3u);
}

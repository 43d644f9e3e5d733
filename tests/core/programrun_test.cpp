// External programs as the designer runs the compiler and the transfer tool: arguments as they
// stand, the exit status, the error output line by line, and only a bounded part of an endless
// output kept.
#include "MemoryLimit.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

TEST(ProgramRun, ArgumentsStatusAndErrorLines)
{
    int waited = 0;
    const ProgramRun run = RunProgram(
        {"/bin/sh", "-c",
         "printf '%s\\n' \"$1\" >&2; echo on standard output; printf 'second\\r\\nthird' >&2; "
         "sleep 0.1; exit 3",
         "sh", "a b \"c\" 'd' $e"},
        [&] { ++waited; });
    EXPECT_EQ(3, run.status);
    EXPECT_FALSE(run.NotStarted());
    EXPECT_FALSE(run.cut);
    wxArrayString expected;
    expected.Add("a b \"c\" 'd' $e");
    expected.Add("second");
    expected.Add("third");
    EXPECT_EQ(expected, run.errors);
    EXPECT_GT(waited, 0);

    EXPECT_TRUE(RunProgram({"/nonexistent/zelkcc"}, nullptr).NotStarted());
    EXPECT_TRUE(RunProgram({}, nullptr).NotStarted());
    // Its input is empty: a program that reads it ends at once.
    EXPECT_EQ(0, RunProgram({"/bin/cat"}, nullptr).status);
}

TEST(ProgramRun, OnlyABoundedPartOfTheErrorOutputIsKept)
{
    struct Case {
        const char* what;
        const char* script;
    } cases[] = {
        {"one line of 200 MB", "head -c 200000000 /dev/zero | tr '\\0' x >&2; echo >&2"},
        {"200 MB of short lines", "yes 's.zlk(1) : error 29: x' | head -c 200000000 >&2"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram({"/bin/sh", "-c", c.script}, nullptr);
        EXPECT_EQ(0, run.status) << c.what;
        EXPECT_TRUE(run.cut) << c.what;
        EXPECT_LE(run.errors.GetCount(), MaxKeptOutputLines) << c.what;
        size_t chars = 0;
        for (const wxString& line : run.errors)
            chars += line.length() + 1;
        EXPECT_LE(chars, MaxKeptOutputBytes + 1) << c.what;
        // Kept up to one of the bounds.
        EXPECT_TRUE(chars == MaxKeptOutputBytes + 1 || run.errors.GetCount() == MaxKeptOutputLines)
            << c.what;
    }
}

#if TESSEL_ADDRESS_SPACE_CAN_BE_LIMITED
TEST(ProgramRun, AnEndlessOutputCannotTakeTheMemory)
{
    // 200 MB on the error output, read by a process that may take only 64 MB more address space
    // than it has: it must end normally with what it kept.
    const int code = RunWithMemoryLimit(64u << 20, [] {
        const ProgramRun run =
            RunProgram({"/bin/sh", "-c", "head -c 200000000 /dev/zero | tr '\\0' x >&2"}, nullptr);
        return run.status == 0 && run.cut && run.errors.GetCount() == 1 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}
#endif

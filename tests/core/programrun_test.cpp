// External programs as the designer runs the compiler and the transfer tool: arguments as they
// stand, how the program ended (exit code, signal, or not started at all), the error output line
// by line, only a bounded part of an endless output kept, and a run stopped with everything it
// started.
#include "HangingTool.h"
#include "MemoryLimit.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// Polls a run until it has ended; a run that is still going after a minute fails the test (and
// is killed when the runner goes).
const ProgramRun& RunToEnd(ProgramRunner& runner)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!runner.Poll(100) && std::chrono::steady_clock::now() < until) {
    }
    EXPECT_TRUE(runner.Poll(0)) << "the program is still running after a minute";
    return runner.Result();
}

// Whether a process ends within ten seconds: a killed process is gone once the system has
// scheduled it to die, which on a busy machine takes a moment.
bool Ends(long pid)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ProcessRuns(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !ProcessRuns(pid);
}

ProgramRun RunAll(const std::vector<wxString>& args)
{
    ProgramRunner runner(args);
    return RunToEnd(runner);
}

class ProgramRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/programrun-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A shell script with the given body, made executable (mode 0755) or not.
    std::string Script(const std::string& name, const std::string& text, bool executable = true)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    // The numbers of the processes that a hanging script wrote down, once it has written both.
    std::vector<long> Pids(ProgramRunner& runner, const std::string& file)
    {
        std::vector<long> pids;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pids.size() < 2 && std::chrono::steady_clock::now() < until) {
            runner.Poll(20);
            pids = HangingToolPids(file);
        }
        return pids;
    }

    std::string dir;
};

} // namespace

TEST(ProgramRun, ArgumentsStatusAndErrorLines)
{
    const ProgramRun run = RunAll({"/bin/sh", "-c",
                                   "printf '%s\\n' \"$1\" >&2; echo on standard output; printf "
                                   "'second\\r\\nthird' >&2; sleep 0.1; exit 3",
                                   "sh", "a b \"c\" 'd' $e"});
    EXPECT_EQ(3, run.status);
    EXPECT_EQ(0, run.signal);
    EXPECT_FALSE(run.NotStarted());
    EXPECT_FALSE(run.stopped);
    EXPECT_FALSE(run.cut);
    wxArrayString expected;
    expected.Add("a b \"c\" 'd' $e");
    expected.Add("second");
    expected.Add("third");
    EXPECT_EQ(expected, run.errors);

    EXPECT_TRUE(RunAll({}).NotStarted());
    // Its input is empty: a program that reads it ends at once.
    EXPECT_EQ(0, RunAll({"/bin/cat"}).status);
}

// Not started means the system could not start it; a program that started and failed, however
// it failed, was started.
TEST_F(ProgramRunTest, HowAProgramEnded)
{
    struct Case {
        const char* what;
        std::string path;
        bool started;
        long status;
        int signal;
        const char* wrote;
    } cases[] = {
        {"missing", dir + "/none", false, -1, 0, nullptr},
        {"not executable", Script("plain", "#!/bin/sh\nexit 0\n", false), false, -1, 0, nullptr},
        {"its interpreter missing", Script("orphan", "#!/nonexistent/sh\nexit 0\n"), false, -1, 0,
         nullptr},
        {"a folder", dir, false, -1, 0, nullptr},
        {"exit code 255", Script("x255", "#!/bin/sh\necho failing >&2\nexit 255\n"), true, 255, 0,
         "failing"},
        {"crashed", Script("crash", "#!/bin/sh\necho 'internal error' >&2\nkill -SEGV $$\n"), true,
         -1, SIGSEGV, "internal error"},
        {"aborted", Script("abort", "#!/bin/sh\nkill -ABRT $$\n"), true, -1, SIGABRT, nullptr},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunAll({c.path, "arg"});
        EXPECT_EQ(c.started, !run.NotStarted()) << c.what;
        EXPECT_EQ(c.status, run.status) << c.what;
        EXPECT_EQ(c.signal, run.signal) << c.what;
        EXPECT_FALSE(run.stopped) << c.what;
        ASSERT_EQ(c.wrote ? 1u : 0u, run.errors.GetCount()) << c.what;
        if (c.wrote) {
            EXPECT_EQ(c.wrote, run.errors[0]) << c.what;
        }
    }
}

// Stopped: the program and what it started end, with what it wrote before; a program that does
// not end when asked is killed.
TEST_F(ProgramRunTest, AStoppedRunEndsWithEverythingItStarted)
{
    struct Case {
        const char* what;
        const char* prelude;
        int signal; // what ended it
    } cases[] = {
        {"ends when asked", "", SIGTERM},
        {"ignores the request", "trap '' TERM\n", SIGKILL},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string pids = dir + "/pids" + std::to_string(++n);
        ProgramRunner runner(
            {Script("hang" + std::to_string(n),
                    "#!/bin/sh\necho started >&2\n" + HangingToolBody(pids, c.prelude))});
        ASSERT_TRUE(runner.Started()) << c.what;
        const std::vector<long> started = Pids(runner, pids);
        ASSERT_EQ(2u, started.size()) << c.what;
        EXPECT_FALSE(runner.Poll(0)) << c.what;
        for (long pid : started)
            EXPECT_TRUE(ProcessRuns(pid)) << c.what;

        runner.Stop();
        EXPECT_TRUE(runner.Stopping()) << c.what;
        const ProgramRun& run = RunToEnd(runner);
        EXPECT_TRUE(run.stopped) << c.what;
        EXPECT_EQ(c.signal, run.signal) << c.what;
        ASSERT_EQ(1u, run.errors.GetCount()) << c.what;
        EXPECT_EQ("started", run.errors[0]) << c.what;
        for (long pid : started)
            EXPECT_TRUE(Ends(pid)) << c.what << ": process " << pid << " is left";
    }
}

// A runner that goes while its program runs takes the program and what it started along.
TEST_F(ProgramRunTest, ARunThatIsLeftEndsWithItsRunner)
{
    const std::string pids = dir + "/pids";
    std::vector<long> started;
    {
        ProgramRunner runner(
            {Script("hang", "#!/bin/sh\n" + HangingToolBody(pids, "trap '' TERM\n"))});
        started = Pids(runner, pids);
        ASSERT_EQ(2u, started.size());
        for (long pid : started)
            EXPECT_TRUE(ProcessRuns(pid));
    }
    for (long pid : started)
        EXPECT_TRUE(Ends(pid)) << "process " << pid << " is left";
}

TEST(ProgramRun, MessagesAboutTheEndSayWhatHappened)
{
    EXPECT_EQ("Zelk compiler stopped by signal 11 (Segmentation fault).",
              EndedBySignal("Zelk compiler", SIGSEGV));
    EXPECT_EQ("Transfer utility stopped by signal 9 (Killed).",
              EndedBySignal("Transfer utility", SIGKILL));
    EXPECT_EQ("x stopped by signal 200 (unknown signal).", EndedBySignal("x", 200));

    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool cut;
        std::string excerpt;
    } cases[] = {
        {"nothing", {}, false, ""},
        {"two lines", {"one", "two"}, false, "one\ntwo"},
        {"three lines of which two are shown",
         {"a", "b", "c"},
         false,
         "a\nb\n(The rest of its output is left out.)"},
        {"cut by the bounds", {"a"}, true, "a\n(The rest of its output is left out.)"},
        {"a long line", {std::string(500, 'x')}, false, std::string(200, 'x') + "..."},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        for (const std::string& l : c.lines)
            run.errors.Add(l);
        run.cut = c.cut;
        EXPECT_EQ(c.excerpt, OutputExcerpt(run, 2)) << c.what;
    }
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
        const ProgramRun run = RunAll({"/bin/sh", "-c", c.script});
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
            RunAll({"/bin/sh", "-c", "head -c 200000000 /dev/zero | tr '\\0' x >&2"});
        return run.status == 0 && run.cut && run.errors.GetCount() == 1 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}
#endif

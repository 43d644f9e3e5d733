// An external program run to its end with its error output captured (the compiler, the transfer
// tool). Only a bounded part of what it writes is kept, so that a program that writes without end
// costs no more memory than that, and its standard output is read and dropped as it comes. A run
// can be stopped: the program and everything it started end with it.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

// What is kept of a program's error output at most: far more than any compiler's messages.
constexpr size_t MaxKeptOutputBytes = 256 * 1024;
constexpr size_t MaxKeptOutputLines = 2000;

// How long a stopped program and the programs it started have to end on their own before they
// are killed.
constexpr int StopGraceMs = 2000;

struct ProgramRun {
    bool started = false; // the system started the program (it exists, may be run, was let run)
    long status = -1;     // the exit code when it ended by itself; -1 otherwise
    int signal = 0;       // the signal that ended it; 0 when it ended by itself
    bool stopped = false; // it was stopped on request (ProgramRunner::Stop)
    wxArrayString errors; // the error output, line by line (UTF-8, else single-byte)
    bool cut = false;     // the program wrote more error output than was kept
    bool NotStarted() const { return !started; }
};

// Runs the program args[0] with the other arguments, each passed on as it stands (no shell), its
// input empty, in a process group of its own so that whatever it starts can be stopped with it.
// The caller polls it until it has ended; nothing here waits for the windows or blocks them.
class ProgramRunner
{
public:
    explicit ProgramRunner(const std::vector<wxString>& args);
    // A run that has not ended is killed (with all it started) and waited for.
    ~ProgramRunner();
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    bool Started() const { return m_result.started; }

    // Reads what the program writes and sees whether it has ended, for at most timeoutMs (0: only
    // what is there now). True once it has ended (or never started).
    bool Poll(int timeoutMs);

    // Asks the program and everything it started to end (SIGTERM to its process group); what is
    // still there after StopGraceMs is killed (SIGKILL). Poll on until the run has ended.
    void Stop();
    bool Stopping() const { return m_stopping; }

    // The result, complete once Poll has returned true.
    const ProgramRun& Result() const { return m_result; }

private:
    void Read();
    void Keep(const char* data, size_t n);
    bool Ended();
    void Finish(int waitStatus);

    ProgramRun m_result;
    pid_t m_pid = -1;
    int m_out = -1; // its standard output, read and dropped
    int m_err = -1; // its error output, kept within the bounds
    bool m_ended = false;
    bool m_stopping = false;
    bool m_killed = false;
    std::chrono::steady_clock::time_point m_killAt;
    std::string m_kept;
    size_t m_keptLines = 0;
};

// "<program> stopped by signal 11 (Segmentation fault)." for a program that a signal ended.
wxString EndedBySignal(const wxString& program, int signal);

// The first lines of what a program wrote, for a message: at most `lines` of them, and a note
// when more was written.
wxString OutputExcerpt(const ProgramRun& run, size_t lines = 20);

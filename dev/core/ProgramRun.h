// An external program run to its end with its error output captured (the compiler, the transfer
// tool). Only a bounded part of what it writes is kept, so that a program that writes without end
// costs no more memory than that, and its standard output is read and dropped as it comes.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <vector>

// What is kept of a program's error output at most: far more than any compiler's messages.
constexpr size_t MaxKeptOutputBytes = 256 * 1024;
constexpr size_t MaxKeptOutputLines = 2000;

struct ProgramRun {
    long status = -1;     // the exit code; -N when signal N ended it; -1 when it did not start
    wxArrayString errors; // the error output, line by line (UTF-8, else single-byte)
    bool cut = false;     // the program wrote more error output than was kept
    bool NotStarted() const { return (unsigned long)status > 254; }
};

// Runs the program args[0] with the other arguments, each passed on as it stands (no shell), its
// input empty. `waiting`, when given, is called again and again while the program runs (at
// least every 20 ms), so that the windows stay painted and timers run.
ProgramRun RunProgram(const std::vector<wxString>& args, const std::function<void()>& waiting);

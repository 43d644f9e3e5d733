// A stand-in tool that never ends, as a tool waiting for a board that never answers: it starts a
// program of its own that never ends either, notes both their process numbers and waits. Tests
// stop it and check that nothing is left behind.
#pragma once

#include <fstream>
#include <string>
#include <vector>

// The body of the shell script (after its first line); `prelude` runs first. The numbers appear
// in `pidsFile` together, once both run.
inline std::string HangingToolBody(const std::string& pidsFile, const std::string& prelude = "")
{
    return prelude + "sleep 1000 &\necho $! > '" + pidsFile + ".part'\necho $$ >> '" + pidsFile +
           ".part'\nmv '" + pidsFile + ".part' '" + pidsFile + "'\nsleep 1000\n";
}

// The process numbers that a hanging tool noted; empty until it has noted them.
inline std::vector<long> HangingToolPids(const std::string& pidsFile)
{
    std::vector<long> pids;
    std::ifstream in(pidsFile);
    for (long pid; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// Whether a process is still running. A zombie has ended: only its parent has not looked yet.
inline bool ProcessRuns(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(") ");
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z' &&
           text[close + 2] != 'X';
}

/*
 * Starts the relay simulator as a child process, takes its terminal path from the first line of
 * its standard output, and reads back the log file it writes into a temporary folder; also builds
 * a temporary fake USB tree and points FakeFolders at it while the object lives. The port is known
 * only once the constructor has read that first line, and the destructor terminates and reaps the
 * child before the folder with its log is removed. FakeUsbTree hands the machine's folders back
 * before deleting its own. WaitForLog uses PollUntil, re-reading the whole log on each check.
 */
#include "RelaySim.h"

#include "FakeSystem.h"
#include "device.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef TESSEL_STAGE_DIR
#error "TESSEL_STAGE_DIR must name the stage tree that holds bin/k5194-sim"
#endif

namespace
{

long long NowMs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Monotonic time, so the deadlines below ignore changes to the wall clock.
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

} // namespace

std::string MakeTempFolder()
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/relay-XXXXXX";
    // mkdtemp rewrites the trailing Xs in place, hence the writable copy ending in a NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Empty when no folder could be made; RelaySim then starts nothing.
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

void RemoveTree(const std::string& path)
{
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

RelaySim::RelaySim(const std::vector<std::string>& switches)
{
    m_dir = MakeTempFolder();
    const std::string sim = TESSEL_STAGE_DIR "/bin/k5194-sim";
    std::vector<std::string> args = {sim, "--log", m_dir + "/log"};
    args.insert(args.end(), switches.begin(), switches.end());
    std::vector<char*> argv;
    // execv takes mutable pointers ending in null; they point into `args`, which lives until the
    // exec.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (m_dir.empty() || pipe(out) != 0)
        return;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Never outlive the test program, even when it crashes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect would send no signal, so the child quits
        // instead.
        if (getppid() != parent)
            _exit(1);
        // Only stdout keeps the pipe's write end, after both original ends are closed.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 once the child's stdout closes, instead
    // of blocking.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return;
    }
    m_pid = pid;

    // The first line is the terminal's path; wait for it a bounded time.
    std::string line;
    const long long end = NowMs() + 5000;
    while (line.find('\n') == std::string::npos && NowMs() < end) {
        struct pollfd p = {out[0], POLLIN, 0};
        // Each poll waits only the time left; a timeout or error ends the wait.
        if (poll(&p, 1, (int)(end - NowMs())) <= 0)
            break;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, (size_t)n);
    }
    close(out[0]);
    // Text after the first newline is dropped; without a newline in 5 s, Port() stays empty.
    if (line.find('\n') != std::string::npos)
        m_port = line.substr(0, line.find('\n'));
}

RelaySim::~RelaySim()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    RemoveTree(m_dir);
}

std::vector<std::string> RelaySim::Log() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_dir + "/log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool PollUntil(const std::function<bool()>& cond, int ms)
{
    const long long end = NowMs() + ms;
    for (;;) {
        if (cond())
            return true;
        // cond runs before the deadline check, so it is tried at least once even with ms of 0.
        if (NowMs() >= end)
            return false;
        usleep(2000); // spaces the checks; decides nothing
    }
}

std::string RelaySim::WaitForLog(const std::string& prefix, int ms) const
{
    std::string found;
    PollUntil(
        [&] {
            for (const std::string& line : Log())
                if (line.compare(0, prefix.size(), prefix) == 0) {
                    found = line;
                    return true;
                }
            return false;
        },
        ms);
    return found;
}

FakeUsbTree::FakeUsbTree()
{
    m_dir = MakeTempFolder();
    mkdir((m_dir + "/sysfs").c_str(), 0755);
    mkdir((m_dir + "/devices").c_str(), 0755);
    mkdir((m_dir + "/dev").c_str(), 0755);
    FakeFolders(Sysfs().c_str(), (m_dir + "/dev").c_str());
}

FakeUsbTree::~FakeUsbTree()
{
    FakeFolders(nullptr, nullptr);
    RemoveTree(m_dir);
}

void FakeUsbTree::Fill(const std::string& folder, const std::string& modalias,
                       const std::vector<std::string>* ttys)
{
    mkdir(folder.c_str(), 0755);
    // An empty modalias leaves no file rather than an empty one.
    if (!modalias.empty())
        WriteFile(folder + "/modalias", modalias);
    if (ttys != nullptr) {
        mkdir((folder + "/tty").c_str(), 0755);
        for (const std::string& t : *ttys)
            mkdir((folder + "/tty/" + t).c_str(), 0755);
    }
}

void FakeUsbTree::AddDevice(const std::string& name, const std::string& modalias,
                            const std::vector<std::string>* ttys)
{
    // As in the kernel's tree, the bus folder holds links to the device folders.
    const std::string target = m_dir + "/devices/" + name;
    Fill(target, modalias, ttys);
    symlink(target.c_str(), (Sysfs() + "/" + name).c_str());
}

void FakeUsbTree::AddFolderDevice(const std::string& name, const std::string& modalias,
                                  const std::vector<std::string>& ttys)
{
    Fill(Sysfs() + "/" + name, modalias, &ttys);
}

void FakeUsbTree::LinkPort(const std::string& name, const std::string& target)
{
    // Dev() ends with the separator already.
    symlink(target.c_str(), (Dev() + name).c_str());
}

std::vector<std::string> FakeUsbTree::ListingOrder() const
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(Sysfs().c_str())) {
        while (const struct dirent* e = readdir(dir))
            names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

int OpenPseudoTerminal(std::string* path)
{
    // O_NOCTTY keeps the terminal from becoming the test program's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0)
        return -1;
    const char* name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || !(name = ptsname(master))) {
        close(master);
        return -1;
    }
    *path = name;
    return master;
}

#include "ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

void SplitLines(const std::string& bytes, wxArrayString& lines)
{
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString::From8BitData(bytes.data(), bytes.size());
    size_t start = 0;
    while (start < text.length()) {
        size_t lf = text.find('\n', start);
        if (lf == wxString::npos)
            lf = text.length();
        wxString line = text.substr(start, lf - start);
        if (line.EndsWith("\r"))
            line.RemoveLast();
        lines.Add(line);
        start = lf + 1;
    }
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int MsUntil(Clock::time_point t)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
    return (int)std::max<long long>(0, left.count());
}

} // namespace

ProgramRunner::ProgramRunner(const std::vector<wxString>& args)
{
    if (args.empty())
        return;
    std::vector<std::string> bytes;
    for (const wxString& a : args)
        bytes.emplace_back(a.fn_str());
    std::vector<char*> argv;
    for (std::string& b : bytes)
        argv.push_back(&b[0]);
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Nothing else of ours (the display's connection, files being written) reaches the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A group of its own: stopping the run reaches whatever the program has started too.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                        POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    // The system says here whether the program could be started at all: missing, not executable,
    // an interpreter that is not there, or refused.
    const int started = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    ::close(err[1]);
    if (started != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return;
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    m_pid = pid;
    m_out = out[0];
    m_err = err[0];
    m_result.started = true;
}

ProgramRunner::~ProgramRunner()
{
    if (m_result.started && !m_ended) {
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseFd(m_out);
    CloseFd(m_err);
}

// Takes what the pipes hold now; a pipe that is closed (or broken) is read no more.
void ProgramRunner::Read()
{
    char buf[64 * 1024];
    for (int* fd : {&m_out, &m_err}) {
        while (*fd >= 0) {
            const ssize_t n = ::read(*fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            if (n <= 0) {
                CloseFd(*fd);
                break;
            }
            if (fd == &m_err)
                Keep(buf, (size_t)n);
        }
    }
}

void ProgramRunner::Keep(const char* data, size_t n)
{
    for (size_t i = 0; i < n && !m_result.cut; ++i) {
        if (m_kept.size() >= MaxKeptOutputBytes || m_keptLines >= MaxKeptOutputLines) {
            m_result.cut = true;
            // A character cut in two would make the whole text read as single-byte.
            size_t end = m_kept.size();
            while (end > 0 && ((unsigned char)m_kept[end - 1] & 0xC0) == 0x80)
                --end;
            if (end > 0 && (unsigned char)m_kept[end - 1] >= 0xC0)
                m_kept.resize(end - 1);
            break;
        }
        m_kept += data[i];
        if (data[i] == '\n')
            ++m_keptLines;
    }
}

bool ProgramRunner::Ended()
{
    if (m_ended)
        return true;
    if (m_stopping && !m_killed) {
        // The group is killed by the number of its first program, which stays taken until that
        // program is waited for: look without waiting for it, then kill what is left.
        siginfo_t info = {};
        if (::waitid(P_PID, (id_t)m_pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == m_pid) {
            ::kill(-m_pid, SIGKILL);
            m_killed = true;
        }
    }
    int status = 0;
    const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR))
        return false;
    if (ended < 0)
        status = 0; // reaped by someone else: nothing more is known
    Finish(status);
    return true;
}

void ProgramRunner::Finish(int waitStatus)
{
    // What the program wrote before it ended is in the pipes still; whatever it left running
    // may hold them open, so only what is there now is taken.
    Read();
    CloseFd(m_out);
    CloseFd(m_err);
    if (WIFEXITED(waitStatus))
        m_result.status = WEXITSTATUS(waitStatus);
    else if (WIFSIGNALED(waitStatus))
        m_result.signal = WTERMSIG(waitStatus);
    m_result.stopped = m_stopping;
    SplitLines(m_kept, m_result.errors);
    m_kept.clear();
    m_ended = true;
}

bool ProgramRunner::Poll(int timeoutMs)
{
    if (!m_result.started)
        return true;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Ended())
            return true;
        if (m_stopping && !m_killed && Clock::now() >= m_killAt) {
            ::kill(-m_pid, SIGKILL);
            m_killed = true;
        }
        // The end of the program is seen at the latest 20 ms after it, when what it started keeps
        // its output open.
        int wait = std::min(MsUntil(deadline), 20);
        if (m_stopping && !m_killed)
            wait = std::min(wait, MsUntil(m_killAt));
        pollfd fds[2];
        nfds_t n = 0;
        for (int fd : {m_out, m_err})
            if (fd >= 0)
                fds[n++] = {fd, POLLIN, 0};
        if (wait > 0)
            ::poll(n > 0 ? fds : nullptr, n, wait);
        Read();
        if (Clock::now() >= deadline)
            return Ended();
    }
}

void ProgramRunner::Stop()
{
    if (!m_result.started || m_ended || m_stopping)
        return;
    m_stopping = true;
    m_killAt = Clock::now() + std::chrono::milliseconds(StopGraceMs);
    ::kill(-m_pid, SIGTERM);
}

wxString EndedBySignal(const wxString& program, int signal)
{
    const char* name = ::sigdescr_np(signal);
    return wxString::Format("%s stopped by signal %d (%s).", program, signal,
                            name ? wxString(name) : wxString("unknown signal"));
}

wxString OutputExcerpt(const ProgramRun& run, size_t lines)
{
    // A line as long as the whole kept output would make a message box wider than any screen.
    constexpr size_t maxLineLength = 200;
    wxString text;
    for (size_t i = 0; i < run.errors.GetCount() && i < lines; ++i) {
        wxString line = run.errors[i];
        if (line.length() > maxLineLength)
            line = line.Left(maxLineLength) + "...";
        text += (i > 0 ? "\n" : "") + line;
    }
    if (run.errors.GetCount() > lines || run.cut)
        text += "\n(The rest of its output is left out.)";
    return text;
}

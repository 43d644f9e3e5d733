#include "ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// The error output kept so far, up to the bounds.
struct Kept {
    std::string bytes;
    size_t lines = 0;
    bool cut = false;

    void Add(const char* data, size_t n)
    {
        for (size_t i = 0; i < n && !cut; ++i) {
            if (bytes.size() >= MaxKeptOutputBytes || lines >= MaxKeptOutputLines) {
                cut = true;
                // A character cut in two would make the whole text read as single-byte.
                size_t end = bytes.size();
                while (end > 0 && ((unsigned char)bytes[end - 1] & 0xC0) == 0x80)
                    --end;
                if (end > 0 && (unsigned char)bytes[end - 1] >= 0xC0)
                    bytes.resize(end - 1);
                break;
            }
            bytes += data[i];
            if (data[i] == '\n')
                ++lines;
        }
    }
};

// Reads what a pipe holds now. False once it is closed (or broken).
bool Drain(int fd, Kept* keep)
{
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            if (keep)
                keep->Add(buf, (size_t)n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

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

} // namespace

ProgramRun RunProgram(const std::vector<wxString>& args, const std::function<void()>& waiting)
{
    ProgramRun result;
    if (args.empty())
        return result;
    std::vector<std::string> bytes;
    for (const wxString& a : args)
        bytes.emplace_back(a.fn_str());
    std::vector<char*> argv;
    for (std::string& b : bytes)
        argv.push_back(&b[0]);
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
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
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    ::close(err[1]);
    if (started != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);

    Kept kept;
    bool outOpen = true, errOpen = true;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) {
            if (ended < 0)
                status = 0; // reaped by someone else: nothing more is known
            break;
        }
        pollfd fds[2];
        nfds_t n = 0;
        if (outOpen)
            fds[n++] = {out[0], POLLIN, 0};
        if (errOpen)
            fds[n++] = {err[0], POLLIN, 0};
        ::poll(n > 0 ? fds : nullptr, n, 20);
        if (outOpen)
            outOpen = Drain(out[0], nullptr);
        if (errOpen)
            errOpen = Drain(err[0], &kept);
        if (waiting)
            waiting();
    }
    // What the program wrote before it ended is in the pipes still.
    if (errOpen)
        Drain(err[0], &kept);
    ::close(out[0]);
    ::close(err[0]);

    result.status = WIFEXITED(status)     ? WEXITSTATUS(status)
                    : WIFSIGNALED(status) ? -(long)WTERMSIG(status)
                                          : -1;
    result.cut = kept.cut;
    SplitLines(kept.bytes, result.errors);
    return result;
}

// The system calls behind replacing a file, wrapped at link time in this program of its own: a
// file system that refuses to change permissions (a FAT card through FUSE answers ENOSYS, the
// kernel's vfat EPERM), the syncs and renames that an export makes, a file that fails a write in
// the middle, and writers in child processes held at a chosen call of a write in place, to be
// killed there or to meet another writer of the same file.
#include "CardExport.h"
#include "CodeGenTarget.h"
#include "FolderNames.h"
#include "ReplacingFile.h"
#include "ScriptFile.h"
#include "cfgKit.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern "C" {
int __real_fchmod(int fd, mode_t mode);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat(int fromDir, const char* from, int toDir, const char* to);
ssize_t __real_pwrite64(int fd, const void* data, size_t size, off_t at);
int __real_ftruncate64(int fd, off_t size);
int __real_unlinkat(int dir, const char* name, int flags);
int __real_flock(int fd, int operation);

int g_refuseModes = 0; // the error a refused permission change gives; 0: none refused
int g_fchmods = 0;
int g_fsyncs = 0;
int g_renames = 0;

// Where a writer in a child process stops: at the nth call of `call` (on the file `inode` where
// that is given, with the lock operation `operation` where that is given), before or after it is
// made. There it tells the parent through `reached` and waits until `go` says to go on (or it is
// killed).
struct Stop {
    const char* call = nullptr;
    bool before = false;
    int nth = 1;
    ino_t inode = 0;
    int operation = -1;
    int reached = -1;
    int go = -1;
    int seen = 0;
} g_stop;

// From its nth write on, the file `inode` fails every write as a disk with a bad sector does.
struct Failure {
    ino_t inode = 0;
    int from = 1;
    int seen = 0;
} g_failWrites;

bool OnFile(int fd, ino_t inode)
{
    struct stat st;
    return inode == 0 || (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_ino == inode);
}

void Reach(const char* call, bool before, int fd, int operation = -1)
{
    Stop& s = g_stop;
    if (!s.call || s.before != before || std::strcmp(call, s.call) != 0 ||
        (s.operation >= 0 && operation != s.operation) || !OnFile(fd, s.inode) || ++s.seen != s.nth)
        return;
    const int error = errno;
    char c = 1;
    if (::write(s.reached, &c, 1) == 1)
        while (::read(s.go, &c, 1) < 0 && errno == EINTR) {
        }
    errno = error;
}

int __wrap_fchmod(int fd, mode_t mode)
{
    ++g_fchmods;
    if (g_refuseModes != 0) {
        errno = g_refuseModes;
        return -1;
    }
    return __real_fchmod(fd, mode);
}

int __wrap_fsync(int fd)
{
    ++g_fsyncs;
    Reach("fsync", true, fd);
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to)
{
    ++g_renames;
    return __real_rename(from, to);
}

int __wrap_renameat(int fromDir, const char* from, int toDir, const char* to)
{
    ++g_renames;
    const int r = __real_renameat(fromDir, from, toDir, to);
    Reach("renameat", false, -1);
    return r;
}

ssize_t __wrap_pwrite64(int fd, const void* data, size_t size, off_t at)
{
    if (g_failWrites.inode != 0 && OnFile(fd, g_failWrites.inode) &&
        ++g_failWrites.seen >= g_failWrites.from) {
        errno = EIO;
        return -1;
    }
    const ssize_t r = __real_pwrite64(fd, data, size, at);
    Reach("pwrite", false, fd);
    return r;
}

int __wrap_ftruncate64(int fd, off_t size)
{
    Reach("ftruncate", true, fd);
    return __real_ftruncate64(fd, size);
}

int __wrap_unlinkat(int dir, const char* name, int flags)
{
    const int r = __real_unlinkat(dir, name, flags);
    Reach("unlinkat", false, -1);
    return r;
}

int __wrap_flock(int fd, int operation)
{
    Reach("flock", true, fd, operation);
    return __real_flock(fd, operation);
}
}

namespace
{

std::string Read(const std::string& path)
{
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0)
        data.append(buf, (size_t)n);
    if (fd >= 0)
        ::close(fd);
    return data;
}

void Write(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ((ssize_t)bytes.size(), ::write(fd, bytes.data(), bytes.size()));
    ::close(fd);
    ASSERT_EQ(0, ::chmod(path.c_str(), mode));
}

// A card in the folder `dir`, and where an export puts the program, the media and the playlist.
struct Card {
    explicit Card(const std::string& dir)
        : path(dir + "/card"), program(path + "/" + ProgramFileName),
          media(path + "/" + CardMediaFolder), playlist(media + "/" + PlaylistFileName)
    {
    }
    std::string path, program, media, playlist;
};

// The entry of the folder whose name holds `part` ("" when there is none).
std::string Entry(const std::string& dir, const std::string& part)
{
    for (const std::string& name : Names(dir))
        if (name.find(part) != std::string::npos)
            return dir + "/" + name;
    return std::string();
}

struct stat StatOf(const std::string& path)
{
    struct stat st {
    };
    ::stat(path.c_str(), &st);
    return st;
}

// Another user and group than the one the tests run as, and a user who belongs to that group.
const uid_t OtherUser = 4321;
const gid_t OtherGroup = 4322;
const uid_t GroupMember = 1234;

// A process of its own that runs `body`, as another user and group where `uid` is given and with
// its own temporary folder where `tmpdir` is, and waits where `stop` says.
class Child
{
public:
    Child(Stop stop, const std::function<int()>& body, uid_t uid = 0, gid_t gid = 0,
          const std::string& tmpdir = std::string())
    {
        int reached[2], go[2];
        if (::pipe(reached) != 0)
            return;
        if (::pipe(go) != 0) {
            ::close(reached[0]);
            ::close(reached[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(reached[0]);
            ::close(go[1]);
            stop.reached = reached[1];
            stop.go = go[0];
            stop.seen = 0;
            g_stop = stop;
            const gid_t groups[] = {gid};
            if (uid != 0 &&
                (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(99);
            if (!tmpdir.empty())
                ::setenv("TMPDIR", tmpdir.c_str(), 1);
            // An exception must end the child here, not carry on in the test runner.
            try {
                ::_exit(body());
            } catch (...) {
                ::_exit(98);
            }
        }
        ::close(reached[1]);
        ::close(go[0]);
        m_reached = reached[0];
        m_go = go[1];
    }
    ~Child()
    {
        if (m_pid > 0)
            Kill();
        if (m_reached >= 0)
            ::close(m_reached);
        if (m_go >= 0)
            ::close(m_go);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until the child is at its stop (true), or has ended without reaching it (false).
    bool Reached()
    {
        char c = 0;
        ssize_t n;
        do
            n = ::read(m_reached, &c, 1);
        while (n < 0 && errno == EINTR);
        m_stopped = n == 1;
        return m_stopped;
    }
    // Lets it go on from its stop (a child that ended has nothing to be told).
    void Go()
    {
        const char c = 1;
        if (m_stopped) {
            EXPECT_EQ(1, ::write(m_go, &c, 1));
        }
        m_stopped = false;
    }
    // Kills it where it stands; true when that is what ended it.
    bool Kill()
    {
        ::kill(m_pid, SIGKILL);
        return End() == -SIGKILL;
    }
    // Its exit code once it has ended; -1 when it was not started or did not end normally.
    int Wait()
    {
        const int code = End();
        return code < 0 ? -1 : code;
    }

private:
    // The exit code, or minus the signal that ended it.
    int End()
    {
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = -1;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    pid_t m_pid = -1;
    int m_reached = -1;
    int m_go = -1;
    bool m_stopped = false;
};

// Runs body in a child process as another user (a member of `group`); its exit code.
int AsUser(uid_t uid, gid_t group, const std::function<int()>& body,
           const std::string& tmpdir = std::string())
{
    Child child(Stop(), body, uid, group, tmpdir);
    return child.Wait();
}

// Gathers what the core logs while it lives (the tests log nothing otherwise).
class Logged : public wxLog
{
public:
    Logged() : m_previous(wxLog::SetActiveTarget(this)) { wxLog::EnableLogging(true); }
    ~Logged() override
    {
        wxLog::EnableLogging(false);
        wxLog::SetActiveTarget(m_previous);
    }
    Logged(const Logged&) = delete;
    Logged& operator=(const Logged&) = delete;

    std::string text;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override
    {
        text += std::string(msg.utf8_str()) + "\n";
    }

private:
    wxLog* m_previous;
};

// A project text of about `bytes` bytes whose every record names `tag`.
std::string Worksheet(char tag, size_t bytes)
{
    std::string text;
    for (int n = 0; text.size() < bytes; ++n)
        text += "1\t0 0\t0\t" + std::string(1, tag) + std::to_string(n) + "\n";
    return text;
}

// Saves the worksheet text as the designer saves a script, and reads it back as it opens one.
bool Save(const std::string& path, const std::string& text)
{
    CodeGenTarget t;
    return SaveScript(wxString(path.c_str(), wxConvFile), "t", &t.root, &t.tools.head,
                      SystemNames(), wxString::FromUTF8(text.c_str()), "notes");
}

std::string Loaded(const std::string& path)
{
    return std::string(LoadScript(wxString(path.c_str(), wxConvFile), nullptr).utf8_str());
}

// What the designer reads back of a script that holds the worksheet text.
std::string Opened(const std::string& text)
{
    return "[t]\n" + text;
}

// Whether two contents of a megabyte are the same; says where they part when they are not (the
// test framework's own comparison would print, and diff, both whole).
::testing::AssertionResult Same(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    return ::testing::AssertionFailure()
           << actual.size() << " bytes instead of " << expected.size() << ", apart from byte " << at
           << ": \"" << actual.substr(at, 40) << "\" instead of \"" << expected.substr(at, 40)
           << "\"";
}

// Writes the bytes over the file at path as every writer does.
bool Replace(const std::string& path, const std::string& bytes)
{
    ReplacingFile out;
    return out.Create(wxString(path.c_str(), wxConvFile)) &&
           out.Write(bytes.data(), bytes.size()) && out.Commit();
}

class ReplacingCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/calls-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(&pattern[0]));
        dir = pattern;
        // Other users of the tests must reach into it.
        ASSERT_EQ(0, ::chmod(dir.c_str(), 0755));
        oldMask = ::umask(022);
    }
    void TearDown() override
    {
        g_refuseModes = 0;
        g_failWrites = Failure();
        ::umask(oldMask);
        EXPECT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    }

    // A new folder of the test's own.
    std::string Folder(const std::string& name, mode_t mode = 0777)
    {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(0, ::mkdir(path.c_str(), 0700));
        EXPECT_EQ(0, ::chmod(path.c_str(), mode));
        return path;
    }

    std::string dir;
    mode_t oldMask = 0;
};

} // namespace

TEST_F(ReplacingCalls, AFileSystemWithoutPermissionsIsNoError)
{
    g_fchmods = 0;
    for (const int refusal : {ENOSYS, EPERM}) {
        g_refuseModes = refusal;
        // The INI writer's rewrite succeeds and the file keeps its permissions, whether or not
        // the new content's file needed them changed.
        for (const mode_t mode : {0644, 0600}) {
            const std::string path = dir + "/Tessel.ini";
            Write(path, "[Settings]\nframe=1\n", mode);
            EXPECT_EQ(1, ini_puts("Settings", "frame", "10 20 300 400", path.c_str()))
                << refusal << " " << mode;
            EXPECT_EQ("[Settings]\nframe=10 20 300 400\n", Read(path)) << refusal << " " << mode;
            struct stat after;
            ASSERT_EQ(0, ::stat(path.c_str(), &after));
            EXPECT_EQ(mode, after.st_mode & 07777);
            ::unlink(path.c_str());
        }

        // The playlist arrives on the card like the program.
        const Card card(dir);
        ASSERT_EQ(0, ::mkdir(card.path.c_str(), 0755));
        ASSERT_EQ(0, ::mkdir(card.media.c_str(), 0755));
        Write(card.playlist, "[Playlist]\nFile1=old.mp3\n");
        Write(card.program, "old program", 0755);
        Write(dir + "/program", "program");
        CardContent content;
        content.program = wxString(dir + "/program");
        content.playlist.Add("/music/new.mp3");
        content.withPlaylist = true;
        EXPECT_EQ(wxArrayString(), ExportToCard(card.path, content)) << refusal;
        EXPECT_EQ("program", Read(card.program));
        EXPECT_EQ("[Playlist]\nFile1=" + std::string(CardMediaPath("new.mp3").utf8_str()) +
                      "\nNumberOfEntries=1\nVersion=2\n",
                  Read(card.playlist));
        EXPECT_EQ(0, std::system(("rm -rf '" + card.path + "'").c_str()));
    }
    EXPECT_GT(g_fchmods, 0) << "no permission change was refused";
}

TEST_F(ReplacingCalls, ALongPlaylistCostsTheCardAHandfulOfSyncs)
{
    // An export of the program and a playlist of 3 or of 300 entries onto a card that holds old
    // ones: the same few syncs and renames, however long the list.
    const Card card(dir);
    ASSERT_EQ(0, ::mkdir(card.path.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir(card.media.c_str(), 0755));
    Write(dir + "/program", "program");
    int fsyncs[2], renames[2];
    const int lengths[2] = {3, 300};
    for (int n = 0; n < 2; ++n) {
        Write(card.program, "old program");
        Write(card.playlist, "[Playlist]\nFile1=old.mp3\n");
        CardContent content;
        content.program = wxString(dir + "/program");
        for (int i = 0; i < lengths[n]; ++i)
            content.playlist.Add(wxString::Format("/music/song %03d.mp3", i));
        content.withPlaylist = true;
        g_fsyncs = g_renames = 0;
        EXPECT_EQ(wxArrayString(), ExportToCard(card.path, content));
        fsyncs[n] = g_fsyncs;
        renames[n] = g_renames;
        const std::string written = Read(card.playlist);
        EXPECT_EQ(std::to_string(lengths[n]) + "\nVersion=2\n",
                  written.substr(written.find("NumberOfEntries=") + 16));
    }
    EXPECT_EQ(fsyncs[0], fsyncs[1]);
    EXPECT_EQ(renames[0], renames[1]);
    // Each file: its content, then its folder once it is in place; and one rename.
    EXPECT_LE(fsyncs[1], 4);
    EXPECT_LE(renames[1], 2);
    EXPECT_GE(fsyncs[1], 2) << "the wrapped calls were not seen";
}

TEST_F(ReplacingCalls, AFileNamedTwiceIsCopiedOnceAndReportedOnce)
{
    // A sound that a block plays and that the project lists as an audio file too, and a missing
    // one named both ways: the card gets one copy of each file there is, and one sentence for the
    // one that is not there. The same export with each file named once is the measure.
    const Card card(dir);
    ASSERT_EQ(0, ::mkdir(card.path.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir(card.media.c_str(), 0755));
    Write(dir + "/program", "program");
    Write(dir + "/bell.wav", "bell");
    const wxString bell(dir + "/bell.wav"), missing(dir + "/gone.mp3");
    const wxString reason = "Could not read the file '" + missing + "': No such file or directory.";
    int renames[2] = {0, 0};
    for (int twice = 0; twice < 2; ++twice) {
        // Both exports replace what an export before them left.
        for (const std::string& name : {card.program, card.media + "/bell.wav", card.playlist})
            Write(name, "old");
        CardContent content;
        content.program = wxString(dir + "/program");
        for (int n = 0; n <= twice; ++n) {
            content.media.Add(bell);
            content.media.Add(missing);
        }
        content.playlist = content.media;
        content.withPlaylist = true;
        g_renames = 0;
        const wxArrayString failures = ExportToCard(card.path, content);
        renames[twice] = g_renames;
        ASSERT_EQ(1u, failures.GetCount()) << twice;
        EXPECT_EQ(std::string(reason.utf8_str()), std::string(failures[0].utf8_str()));
        EXPECT_EQ("bell", Read(card.media + "/bell.wav"));
    }
    EXPECT_GT(renames[0], 0) << "the wrapped calls were not seen";
    EXPECT_EQ(renames[0], renames[1]);
}

TEST_F(ReplacingCalls, AWriteInPlaceKilledAtAnyMomentLeavesAWholeFile)
{
    // A script of two names is saved in place by the designer's writer, which is killed at one
    // moment of the write. The designer's reader then finds the script whole (old or new), and
    // the next save goes through as ever and leaves no copy behind. Where the tests run as root,
    // the script is a group's (another owner's, 0660) and the writer a member of the group: the
    // copies beside it are readable by the file's owner too.
    const bool shared = ::geteuid() == 0;
    const std::string old = Worksheet('o', 600 * 1024);
    const std::string bigger = Worksheet('n', 900 * 1024);
    const std::string smaller = Worksheet('s', 400 * 1024);
    const std::string third = Worksheet('t', 300 * 1024);
    struct Case {
        const char* what;
        Stop stop;
        bool onFile;    // the stop counts only calls on the script itself
        bool shrink;    // the new content is shorter than the old one
        bool isNew;     // what the script holds when it is opened again
        bool twoCopies; // both copies stand beside it when it is killed
    } cases[] = {
        {"the old content's copy named", {"renameat", false, 1}, false, false, false, false},
        {"both copies named", {"renameat", false, 2}, false, false, true, true},
        {"the first new piece in the file", {"pwrite", false, 1}, true, false, true, true},
        {"half of the new content in the file", {"pwrite", false, 7}, true, false, true, true},
        {"the old tail not yet cut off", {"ftruncate", true, 1}, true, true, true, true},
        {"the file whole, not yet on the disk", {"fsync", true, 1}, true, false, true, true},
        {"the new content's copy removed", {"unlinkat", false, 1}, false, false, true, false},
    };
    for (const Case& c : cases) {
        const std::string folder = Folder(c.what);
        const std::string a = folder + "/f.zlk", b = folder + "/g.zlk";
        ASSERT_TRUE(Save(a, old)) << c.what;
        ASSERT_EQ(0, ::link(a.c_str(), b.c_str()));
        if (shared) {
            ASSERT_EQ(0, ::chown(a.c_str(), OtherUser, OtherGroup));
            ASSERT_EQ(0, ::chmod(a.c_str(), 0660));
        }
        const std::string oldBytes = Read(a);
        const std::string& next = c.shrink ? smaller : bigger;
        // The file as the new content makes it (the script names its file in its first line).
        const std::string model = Folder(std::string(c.what) + " as saved");
        ASSERT_TRUE(Save(model + "/f.zlk", next));
        const std::string newBytes = Read(model + "/f.zlk");
        Stop stop = c.stop;
        if (c.onFile)
            stop.inode = StatOf(a).st_ino;
        Child writer(
            stop, [&] { return Save(a, next) ? 0 : 1; }, shared ? GroupMember : 0, OtherGroup);
        if (!writer.Reached()) {
            ADD_FAILURE() << "the writer ended before " << c.what;
            continue;
        }

        const std::string newCopy = Entry(folder, TESSEL_TEMP_MARKER "new_");
        const std::string oldCopy = Entry(folder, TESSEL_TEMP_MARKER "old_");
        EXPECT_EQ(c.twoCopies, !newCopy.empty()) << c.what;
        EXPECT_FALSE(oldCopy.empty()) << c.what;
        if (c.twoCopies) {
            EXPECT_TRUE(Same(newBytes, Read(newCopy))) << c.what;
            EXPECT_TRUE(Same(oldBytes, Read(oldCopy))) << c.what;
            for (const std::string& copy : {newCopy, oldCopy}) {
                if (!shared)
                    continue;
                EXPECT_EQ(OtherGroup, StatOf(copy).st_gid) << copy;
                EXPECT_EQ(0660u, StatOf(copy).st_mode & 07777) << copy;
                EXPECT_EQ(0, AsUser(OtherUser, OtherGroup,
                                    [&] { return ::open(copy.c_str(), O_RDONLY) >= 0 ? 0 : 1; }))
                    << "the file's owner cannot read " << copy;
            }
        }
        ASSERT_TRUE(writer.Kill()) << c.what;

        EXPECT_TRUE(Same(Opened(c.isNew ? next : old), Loaded(a))) << c.what;
        EXPECT_TRUE(Same(Read(a), Read(b))) << c.what;
        EXPECT_EQ(StatOf(a).st_ino, StatOf(b).st_ino) << c.what;
        ASSERT_TRUE(Save(a, third)) << c.what;
        EXPECT_TRUE(Same(Opened(third), Loaded(b))) << c.what;
        EXPECT_EQ((std::vector<std::string>{"f.zlk", "g.zlk"}), Names(folder)) << c.what;
        if (shared) {
            EXPECT_EQ(OtherUser, StatOf(b).st_uid) << c.what;
            EXPECT_EQ(0660u, StatOf(b).st_mode & 07777) << c.what;
        }
    }
}

TEST_F(ReplacingCalls, AKilledWriteFromTheTemporaryFolderIsFinishedByItsUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another owner in a folder of root needs root";
    // A group's file in a folder of root: a member can write the file but make no file beside
    // it, so the new content and the copies wait in the member's temporary folder. A write
    // killed half-way is finished when the same user opens the script again.
    const std::string folder = Folder("root's", 0755);
    const std::string temporary = Folder("member's temporary files", 01777);
    const std::string path = folder + "/f.zlk";
    const std::string old = Worksheet('o', 600 * 1024), next = Worksheet('n', 900 * 1024),
                      third = Worksheet('t', 300 * 1024);
    ASSERT_TRUE(Save(path, old));
    ASSERT_EQ(0, ::chown(path.c_str(), OtherUser, OtherGroup));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0660));
    Stop stop{"pwrite", false, 1};
    stop.inode = StatOf(path).st_ino;
    Child writer(
        stop, [&] { return Save(path, next) ? 0 : 1; }, GroupMember, OtherGroup, temporary);
    ASSERT_TRUE(writer.Reached()) << "the writer ended before it wrote into the file";
    const std::string newCopy = Entry(temporary, TESSEL_TEMP_MARKER "new_");
    ASSERT_FALSE(newCopy.empty());
    EXPECT_FALSE(Entry(temporary, TESSEL_TEMP_MARKER "old_").empty());
    ASSERT_TRUE(writer.Kill());

    EXPECT_EQ(0, AsUser(
                     GroupMember, OtherGroup,
                     [&] { return Loaded(path) == Opened(next) && Save(path, third) ? 0 : 1; },
                     temporary));
    EXPECT_TRUE(Same(Opened(third), Loaded(path)));
    EXPECT_EQ(std::vector<std::string>{"f.zlk"}, Names(folder));
    EXPECT_EQ(std::vector<std::string>(), Names(temporary));
    EXPECT_EQ(OtherUser, StatOf(path).st_uid);
    EXPECT_EQ(OtherGroup, StatOf(path).st_gid);
    EXPECT_EQ(0660u, StatOf(path).st_mode & 07777);
}

TEST_F(ReplacingCalls, AFileThatFailsAWriteInPlaceKeepsTheNamedCopiesUntilItIsWhole)
{
    // A script of two names whose disk fails every write from the second piece on: the save
    // fails with the file mixed and its old content not put back. Every copy the message names
    // stays while the file is not whole, through a retry that fails the same way and an opening
    // through the file's other name. Once the disk works again, opening the script finds it
    // whole, and the next save leaves no copy behind.
    const std::string folder = Folder("bad sector");
    const std::string a = folder + "/f.zlk", b = folder + "/g.zlk";
    const std::string old = Worksheet('o', 300 * 1024), next = Worksheet('n', 400 * 1024),
                      third = Worksheet('t', 200 * 1024);
    ASSERT_TRUE(Save(a, old));
    ASSERT_EQ(0, ::link(a.c_str(), b.c_str()));
    const std::string oldBytes = Read(a);
    g_failWrites = Failure{StatOf(a).st_ino, 2};
    std::string message;
    {
        Logged log;
        EXPECT_FALSE(Save(a, next));
        message = log.text;
    }
    EXPECT_FALSE(oldBytes == Read(a)) << "the old content was put back";
    // The files the message names, besides the script, as they are now.
    std::vector<std::pair<std::string, std::string>> named;
    for (size_t open = message.find('\''); open != std::string::npos;) {
        const size_t close = message.find('\'', open + 1);
        const std::string path = message.substr(open + 1, close - open - 1);
        if (path != a)
            named.emplace_back(path, Read(path));
        open = close == std::string::npos ? close : message.find('\'', close + 1);
    }
    ASSERT_FALSE(named.empty()) << message;
    auto namedStay = [&](const char* when) {
        for (const auto& n : named)
            EXPECT_TRUE(Same(n.second, Read(n.first))) << n.first << " " << when;
    };

    const std::string newCopy = Entry(folder, TESSEL_TEMP_MARKER "new_");
    const std::string oldCopy = Entry(folder, TESSEL_TEMP_MARKER "old_");
    EXPECT_EQ("Could not write the file '" + a +
                  "': Input/output error. The file is not whole; its new content is kept in '" +
                  newCopy + "' and its old content in '" + oldCopy +
                  "', and the next save or opening of the file finishes it.\n",
              message);
    EXPECT_TRUE(Same(Opened(next), Loaded(newCopy)));
    EXPECT_TRUE(Same(oldBytes, Read(oldCopy)));

    // While the disk still fails, a retry and an opening (through the other name) say where
    // the content is.
    auto notFinished = [&](const std::string& name) {
        return "A save of the file '" + name +
               "' was interrupted and could not be finished: Input/output error. The file is "
               "not whole; its new content is kept in '" +
               newCopy + "' and its old content in '" + oldCopy + "'.\n";
    };
    {
        Logged log;
        EXPECT_FALSE(Save(a, third));
        EXPECT_EQ(notFinished(a), log.text);
    }
    namedStay("after a retry");
    {
        Logged log;
        EXPECT_TRUE(Loaded(b).empty());
        EXPECT_EQ(notFinished(b), log.text);
    }
    namedStay("after an opening");

    g_failWrites = Failure();
    EXPECT_TRUE(Same(Opened(next), Loaded(a)));
    EXPECT_EQ((std::vector<std::string>{"f.zlk", "g.zlk"}), Names(folder));
    ASSERT_TRUE(Save(a, third));
    EXPECT_TRUE(Same(Opened(third), Loaded(b)));
    EXPECT_EQ((std::vector<std::string>{"f.zlk", "g.zlk"}), Names(folder));
}

TEST_F(ReplacingCalls, AWriteWhoseNewTemporaryFileIsSweptAwayMakesAnother)
{
    // Writer A has made its temporary file but not yet locked it when writer B of the same file
    // takes it for a stale one and removes it: both saves succeed, the last one wins.
    const std::string path = dir + "/x.zlk";
    Write(path, "old\n");
    Child a(Stop{"flock", true, 1}, [&] { return Replace(path, "from A\n") ? 0 : 1; });
    ASSERT_TRUE(a.Reached()) << "writer A ended before it locked its temporary file";
    EXPECT_TRUE(Replace(path, "from B\n"));
    EXPECT_EQ("from B\n", Read(path));
    a.Go();
    EXPECT_EQ(0, a.Wait());
    EXPECT_EQ("from A\n", Read(path));
    EXPECT_EQ(std::vector<std::string>{"x.zlk"}, Names(dir));
}

TEST_F(ReplacingCalls, TwoAndFourWritersOfOneFileAllSucceed)
{
    // Writers that replace one file at the same time, 300 times each: none fails, and the file
    // ends whole, holding one writer's content.
    for (const int writers : {2, 4}) {
        const std::string folder = Folder(std::to_string(writers) + " writers");
        const std::string path = folder + "/x.zlk";
        Write(path, "old\n");
        auto content = [](int w) { return std::string(100 + 37 * w, (char)('a' + w)); };
        std::vector<std::unique_ptr<Child>> children;
        for (int w = 0; w < writers; ++w)
            children.emplace_back(new Child(Stop(), [&, w] {
                int failed = 0;
                for (int i = 0; i < 300; ++i)
                    failed += Replace(path, content(w)) ? 0 : 1;
                return std::min(failed, 100);
            }));
        for (const auto& child : children)
            EXPECT_EQ(0, child->Wait()) << writers << " writers: saves failed";
        const std::string now = Read(path);
        bool whole = false;
        for (int w = 0; w < writers; ++w)
            whole = whole || now == content(w);
        EXPECT_TRUE(whole) << writers << " writers: " << now.substr(0, 200);
        EXPECT_EQ(std::vector<std::string>{"x.zlk"}, Names(folder));
    }
}

TEST_F(ReplacingCalls, TwoWritesInPlaceOfOneFileTakeTurns)
{
    // Writer A is half-way through writing a file of two names in place (3 MB) when writer B
    // (2 MB) starts on it: B waits until A is done, and the file ends whole with B's content.
    const std::string a = dir + "/f.zlk", b = dir + "/g.zlk";
    Write(a, "old\n");
    ASSERT_EQ(0, ::link(a.c_str(), b.c_str()));
    const std::string first(3 << 20, 'A'), second(2 << 20, 'B');
    const ino_t file = StatOf(a).st_ino;
    Stop inFile{"pwrite", false, 1};
    inFile.inode = file;
    Child writerA(inFile, [&] { return Replace(a, first) ? 0 : 1; });
    ASSERT_TRUE(writerA.Reached()) << "writer A ended before it wrote into the file";
    Stop waits{"flock", true, 1};
    waits.inode = file;
    waits.operation = LOCK_EX;
    Child writerB(waits, [&] { return Replace(a, second) ? 0 : 1; });
    // B stops where it would wait for the file, or ends at once when it does not wait.
    const bool waited = writerB.Reached();
    writerB.Go();
    writerA.Go();
    EXPECT_EQ(0, writerA.Wait());
    EXPECT_EQ(0, writerB.Wait());
    EXPECT_TRUE(waited) << "writer B did not wait for the file";
    const std::string now = Read(a);
    EXPECT_TRUE(Same(second, now)) << std::count(now.begin(), now.end(), 'A') << " bytes of A's";
    EXPECT_TRUE(Same(now, Read(b)));
    EXPECT_EQ((std::vector<std::string>{"f.zlk", "g.zlk"}), Names(dir));
}

TEST_F(ReplacingCalls, TwoAndFourWritesInPlaceAtOnceLeaveOneWhole)
{
    // Rounds of writers that write one file of two names in place at the same time, each its
    // own content of its own length: after every round the file holds one of them, whole.
    for (const int writers : {2, 4}) {
        const std::string folder = Folder(std::to_string(writers) + " in place");
        const std::string a = folder + "/f.zlk", b = folder + "/g.zlk";
        Write(a, "old\n");
        ASSERT_EQ(0, ::link(a.c_str(), b.c_str()));
        auto content = [](int w) { return std::string((size_t)(768 + 256 * w) << 10, 'A' + w); };
        for (int round = 0; round < 8; ++round) {
            std::vector<std::unique_ptr<Child>> children;
            for (int w = 0; w < writers; ++w)
                children.emplace_back(
                    new Child(Stop(), [&, w] { return Replace(a, content(w)) ? 0 : 1; }));
            for (const auto& child : children)
                EXPECT_EQ(0, child->Wait()) << writers << " writers, round " << round;
            const std::string now = Read(a);
            bool whole = false;
            for (int w = 0; w < writers; ++w)
                whole = whole || now == content(w);
            ASSERT_TRUE(whole) << writers << " writers, round " << round << ": " << now.size()
                               << " bytes, a mixture";
            EXPECT_EQ((std::vector<std::string>{"f.zlk", "g.zlk"}), Names(folder));
        }
    }
}

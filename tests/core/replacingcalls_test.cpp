// The system calls behind replacing a file, wrapped at link time in this program of its own: a
// file system that refuses to change permissions (a FAT card through FUSE answers ENOSYS, the
// kernel's vfat EPERM), and the syncs and renames that an export makes.
#include "CardExport.h"
#include "ReplacingFile.h"
#include "cfgKit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
int __real_fchmod(int fd, mode_t mode);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat(int fromDir, const char* from, int toDir, const char* to);

int g_refuseModes = 0; // the error a refused permission change gives; 0: none refused
int g_fchmods = 0;
int g_fsyncs = 0;
int g_renames = 0;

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
    return __real_renameat(fromDir, from, toDir, to);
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

class ReplacingCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/calls-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(&pattern[0]));
        dir = pattern;
        oldMask = ::umask(022);
    }
    void TearDown() override
    {
        g_refuseModes = 0;
        ::umask(oldMask);
        EXPECT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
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
        const std::string card = dir + "/card";
        ASSERT_EQ(0, ::mkdir(card.c_str(), 0755));
        ASSERT_EQ(0, ::mkdir((card + "/media").c_str(), 0755));
        Write(card + "/media/playlist.pls", "[Playlist]\nFile1=media/old.mp3\n");
        Write(card + "/startup.vxe", "old program", 0755);
        Write(dir + "/program", "program");
        CardContent content;
        content.program = wxString(dir + "/program");
        content.playlist.Add("/music/new.mp3");
        content.withPlaylist = true;
        EXPECT_EQ(wxArrayString(), ExportToCard(card, content)) << refusal;
        EXPECT_EQ("program", Read(card + "/startup.vxe"));
        EXPECT_EQ("[Playlist]\nFile1=media/new.mp3\nNumberOfEntries=1\nVersion=2\n",
                  Read(card + "/media/playlist.pls"));
        EXPECT_EQ(0, std::system(("rm -rf '" + card + "'").c_str()));
    }
    EXPECT_GT(g_fchmods, 0) << "no permission change was refused";
}

TEST_F(ReplacingCalls, ALongPlaylistCostsTheCardAHandfulOfSyncs)
{
    // An export of the program and a playlist of 3 or of 300 entries onto a card that holds old
    // ones: the same few syncs and renames, however long the list.
    const std::string card = dir + "/card";
    ASSERT_EQ(0, ::mkdir(card.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((card + "/media").c_str(), 0755));
    Write(dir + "/program", "program");
    int fsyncs[2], renames[2];
    const int lengths[2] = {3, 300};
    for (int n = 0; n < 2; ++n) {
        Write(card + "/startup.vxe", "old program");
        Write(card + "/media/playlist.pls", "[Playlist]\nFile1=media/old.mp3\n");
        CardContent content;
        content.program = wxString(dir + "/program");
        for (int i = 0; i < lengths[n]; ++i)
            content.playlist.Add(wxString::Format("/music/song %03d.mp3", i));
        content.withPlaylist = true;
        g_fsyncs = g_renames = 0;
        EXPECT_EQ(wxArrayString(), ExportToCard(card, content));
        fsyncs[n] = g_fsyncs;
        renames[n] = g_renames;
        EXPECT_EQ(std::to_string(lengths[n]) + "\nVersion=2\n",
                  Read(card + "/media/playlist.pls")
                      .substr(Read(card + "/media/playlist.pls").find("NumberOfEntries=") + 16));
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
    const std::string card = dir + "/card";
    ASSERT_EQ(0, ::mkdir(card.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((card + "/media").c_str(), 0755));
    Write(dir + "/program", "program");
    Write(dir + "/bell.wav", "bell");
    const wxString bell(dir + "/bell.wav"), missing(dir + "/gone.mp3");
    const wxString reason = "Could not read the file '" + missing + "': No such file or directory.";
    int renames[2] = {0, 0};
    for (int twice = 0; twice < 2; ++twice) {
        // Both exports replace what an export before them left.
        for (const char* name : {"/startup.vxe", "/media/bell.wav", "/media/playlist.pls"})
            Write(card + name, "old");
        CardContent content;
        content.program = wxString(dir + "/program");
        for (int n = 0; n <= twice; ++n) {
            content.media.Add(bell);
            content.media.Add(missing);
        }
        content.playlist = content.media;
        content.withPlaylist = true;
        g_renames = 0;
        const wxArrayString failures = ExportToCard(card, content);
        renames[twice] = g_renames;
        ASSERT_EQ(1u, failures.GetCount()) << twice;
        EXPECT_EQ(std::string(reason.utf8_str()), std::string(failures[0].utf8_str()));
        EXPECT_EQ("bell", Read(card + "/media/bell.wav"));
    }
    EXPECT_GT(renames[0], 0) << "the wrapped calls were not seen";
    EXPECT_EQ(renames[0], renames[1]);
}

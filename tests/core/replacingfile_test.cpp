// A file that is written over stays what it was, and nothing outside is touched: its other links,
// owner, group, permissions, ACL and extended attributes; links planted in shared folders and on a
// memory card; temporary files of killed writes; temporary names where a folder reports a long
// name limit. Every writer of the designer is tried on the real mechanism: the script, the INI
// writer, a copy, a copy onto a card and the replacing file itself.
#include "CardExport.h"
#include "CodeGenTarget.h"
#include "FolderNames.h"
#include "ReplacingFile.h"
#include "ScriptFile.h"
#include "SmallDisk.h"
#include "cfgKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{

// Another user and group than the one the tests run as, and a user who belongs to that group.
const uid_t OtherUser = 4321;
const gid_t OtherGroup = 4322;
const uid_t GroupMember = 1234;

std::string Read(const std::string& path)
{
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        data.append(buf, (size_t)n);
    ::close(fd);
    return data;
}

void Write(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ((ssize_t)bytes.size(), ::write(fd, bytes.data(), bytes.size())) << path;
    ::close(fd);
}

// An extended attribute's bytes, or "<none>".
std::string Attribute(const std::string& path, const char* name)
{
    char value[4096];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, (size_t)n);
}

bool IsLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string Folder(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

std::string Base(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// The name of a temporary file of `name`, with these four characters and their check.
std::string TemporaryNameOf(const std::string& name, const std::string& four)
{
    const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (const char a : chars)
        for (const char b : chars) {
            const std::string entry = TemporaryPrefix(name, 255) + four + a + b;
            if (IsTemporaryOf(entry, name, 255))
                return entry;
        }
    return std::string();
}

// Runs `body` in a child process as another user (with the given group among its groups) and
// gives its exit code; -1 when it did not end normally.
int AsUser(uid_t uid, gid_t group, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {group};
        if (::setgroups(1, groups) != 0 || ::setgid(group) != 0 || ::setuid(uid) != 0)
            ::_exit(99);
        // An exception must end the child here, not carry on in the test runner.
        try {
            ::_exit(body());
        } catch (...) {
            ::_exit(98);
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The content every writer finds before it writes: a small INI file, so that the INI writer can
// change it too.
const std::string OldContent = "[s]\nkey=old\n";

// One way of the designer's to write over a file. `write` replaces the file at a path; `isNew`
// tells whether a content is what that writer wrote. Below a card folder no link is followed,
// so `followsLinks` is false for the card's writer.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path)> write;
    std::function<bool(const std::string& content)> isNew;
    bool followsLinks = true;
};

std::vector<Writer> Writers(const std::string& source)
{
    return {
        {"ReplacingFile",
         [](const std::string& path) {
             ReplacingFile out;
             const std::string text = "new content\n";
             return out.Create(wxString(path.c_str(), wxConvFile)) &&
                    out.Write(text.data(), text.size()) && out.Commit();
         },
         [](const std::string& content) { return content == "new content\n"; }},
        {"SaveScript",
         [](const std::string& path) {
             CodeGenTarget t;
             t.Put(nullptr, t.button, {"1"});
             return SaveScript(wxString(path.c_str(), wxConvFile), "t", &t.root, &t.tools.head,
                               SystemNames(), "1\t0 0\t0\n", "notes");
         },
         [](const std::string& content) {
             return content.find("//-Begin [t]\n//- 1\t0 0\t0\n//-End\n") != std::string::npos;
         }},
        {"ini_puts",
         [](const std::string& path) {
             return ini_puts("s", "key", "a longer value", path.c_str()) == 1;
         },
         [](const std::string& content) { return content == "[s]\nkey=a longer value\n"; }},
        {"CopyReplacing",
         [source](const std::string& path) {
             wxString why;
             return CopyReplacing(wxString(source.c_str(), wxConvFile),
                                  wxString(path.c_str(), wxConvFile), &why);
         },
         [](const std::string& content) { return content == "copied content\n"; }},
        {"CopyReplacing onto a card",
         [source](const std::string& path) {
             WriteFolder card;
             wxString why;
             return card.Open(wxString(Folder(path).c_str(), wxConvFile)) &&
                    CopyReplacing(wxString(source.c_str(), wxConvFile), card,
                                  wxString(Base(path).c_str(), wxConvFile), &why);
         },
         [](const std::string& content) { return content == "copied content\n"; }, false},
    };
}

class ReplacingFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/replacing-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(&pattern[0]));
        dir = pattern;
        // Other users of the tests must reach into it.
        ASSERT_EQ(0, ::chmod(dir.c_str(), 0755));
        source = dir + "/source.bin";
        Write(source, "copied content\n");
        ASSERT_EQ(0, ::chmod(source.c_str(), 0644));
    }
    void TearDown() override
    {
        const std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }

    // A new folder of the test's own that everyone may write to.
    std::string Folder(const std::string& name, mode_t mode = 0777)
    {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(0, ::mkdir(path.c_str(), 0700));
        EXPECT_EQ(0, ::chmod(path.c_str(), mode));
        return path;
    }

    std::string dir;
    std::string source;
};

} // namespace

TEST_F(ReplacingFileTest, AFileWithASecondLinkStaysOneFile)
{
    for (const Writer& w : Writers(source)) {
        const std::string folder = Folder(std::string("links ") + w.name);
        const std::string a = folder + "/a.zlk", b = folder + "/b.zlk";
        Write(a, OldContent);
        ASSERT_EQ(0, ::link(a.c_str(), b.c_str()));
        ASSERT_TRUE(w.write(a)) << w.name;

        struct stat sa, sb;
        ASSERT_EQ(0, ::stat(a.c_str(), &sa));
        ASSERT_EQ(0, ::stat(b.c_str(), &sb));
        EXPECT_EQ(sa.st_ino, sb.st_ino) << w.name;
        EXPECT_EQ(2u, (unsigned)sa.st_nlink) << w.name;
        EXPECT_TRUE(w.isNew(Read(b))) << w.name << ": " << Read(b);
        EXPECT_EQ(Read(a), Read(b)) << w.name;
        EXPECT_EQ((std::vector<std::string>{"a.zlk", "b.zlk"}), Names(folder)) << w.name;
    }
}

TEST_F(ReplacingFileTest, AFullDiskLeavesBothLinksWithTheOldContent)
{
    // Written in place, a file of two names needs room for its new content beside it, for a copy
    // of its old content and for its growth. Whatever does not fit, both names keep the old
    // content whole and no temporary file stays.
    const std::string disk = Folder("disk");
    SmallDisk small(disk, 256 * 1024);
    if (!small.Ok())
        GTEST_SKIP() << small.Why();
    const std::string a = disk + "/a.zlk", b = disk + "/b.zlk";
    const std::string old(2 * 4096, 'O');
    Write(a, old);
    ASSERT_EQ(0, ::link(a.c_str(), b.c_str()));
    const std::string bigger(10 * 4096, 'N');
    struct Case {
        const char* what;
        size_t room; // bytes left free on the disk
    } cases[] = {
        {"no room for the new content", 4 * 4096},
        // The new content and the old one's copy fit, the file's growth does not: the new
        // content is already partly in the file and must be taken back out.
        {"no room for the growth", 14 * 4096},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(small.Fill("filler", c.room)) << c.what;
        {
            ReplacingFile out;
            ASSERT_TRUE(out.Create(wxString(a.c_str(), wxConvFile))) << c.what;
            const bool written = out.Write(bigger.data(), bigger.size()) && out.Commit();
            EXPECT_FALSE(written) << c.what;
            EXPECT_TRUE(out.Error().EndsWith(": No space left on device.")) << out.Error();
        }
        EXPECT_TRUE(Read(a) == old && Read(b) == old) << c.what;
        struct stat sa, sb;
        ASSERT_EQ(0, ::stat(a.c_str(), &sa));
        ASSERT_EQ(0, ::stat(b.c_str(), &sb));
        EXPECT_EQ(sa.st_ino, sb.st_ino) << c.what;
        ::unlink((disk + "/filler").c_str());
        EXPECT_EQ((std::vector<std::string>{"a.zlk", "b.zlk"}), Names(disk)) << c.what;
    }
    // With room, the same write reaches both names.
    ReplacingFile out;
    ASSERT_TRUE(out.Create(wxString(a.c_str(), wxConvFile)));
    ASSERT_TRUE(out.Write(bigger.data(), bigger.size()) && out.Commit()) << out.Error();
    EXPECT_TRUE(Read(a) == bigger && Read(b) == bigger);
}

TEST_F(ReplacingFileTest, OwnerGroupModeAclAndAttributesStay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    ASSERT_EQ(0, std::system("command -v setfacl >/dev/null"))
        << "setfacl is missing (package acl; scripts/deps installs it)";
    // A group-shared file of another owner, with an ACL (user:1234:rw-, group::r--, mask rw-)
    // and an attribute of its own. Saved by root, who can give the new file its owner, and by a
    // member of its group, who cannot: both keep the file as it was.
    for (const bool byRoot : {true, false}) {
        for (const Writer& w : Writers(source)) {
            const std::string what = std::string(w.name) + (byRoot ? " by root" : " by a member");
            const std::string folder = Folder(what);
            const std::string path = folder + "/shared.zlk";
            Write(path, OldContent);
            ASSERT_EQ(0, ::chown(path.c_str(), OtherUser, OtherGroup));
            ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
            const std::string setfacl =
                "setfacl -m u:" + std::to_string(GroupMember) + ":rw- '" + path + "' 2>/dev/null";
            if (std::system(setfacl.c_str()) != 0)
                GTEST_SKIP() << "no ACLs on the file system of " << dir;
            if (::setxattr(path.c_str(), "user.tessel", "kept", 4, 0) != 0)
                GTEST_SKIP() << "no user attributes on the file system of " << dir;
            struct stat before;
            ASSERT_EQ(0, ::stat(path.c_str(), &before));
            ASSERT_EQ(0660u, before.st_mode & 07777) << "the mask shows as the group's bits";
            const std::string acl = Attribute(path, "system.posix_acl_access");
            ASSERT_NE("<none>", acl);

            const bool written = byRoot ? w.write(path) : AsUser(GroupMember, OtherGroup, [&] {
                                                              return w.write(path) ? 0 : 1;
                                                          }) == 0;
            ASSERT_TRUE(written) << what;
            struct stat after;
            ASSERT_EQ(0, ::stat(path.c_str(), &after));
            EXPECT_TRUE(w.isNew(Read(path))) << what;
            EXPECT_EQ(OtherUser, after.st_uid) << what;
            EXPECT_EQ(OtherGroup, after.st_gid) << what;
            EXPECT_EQ(before.st_mode, after.st_mode) << what;
            EXPECT_EQ(acl, Attribute(path, "system.posix_acl_access")) << what;
            EXPECT_EQ("kept", Attribute(path, "user.tessel")) << what;
            EXPECT_EQ(std::vector<std::string>{"shared.zlk"}, Names(folder)) << what;
        }
    }
}

TEST_F(ReplacingFileTest, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another owner in a folder of root needs root";
    // A group's file (another owner's, 0660) in a folder of root (0755), saved by a member of
    // the group, who may write the file but make no file beside it: every writer saves it in
    // place, keeping its owner, group and permissions, and leaves nothing in the member's
    // temporary folder either.
    const std::string temporary = Folder("member's temporary files", 01777);
    for (const Writer& w : Writers(source)) {
        const std::string folder = Folder(std::string("root's ") + w.name, 0755);
        const std::string path = folder + "/shared.zlk";
        Write(path, OldContent);
        ASSERT_EQ(0, ::chown(path.c_str(), OtherUser, OtherGroup));
        ASSERT_EQ(0, ::chmod(path.c_str(), 0660));
        EXPECT_EQ(0, AsUser(GroupMember, OtherGroup,
                            [&] {
                                ::setenv("TMPDIR", temporary.c_str(), 1);
                                return w.write(path) ? 0 : 1;
                            }))
            << w.name;
        struct stat after;
        ASSERT_EQ(0, ::stat(path.c_str(), &after));
        EXPECT_TRUE(w.isNew(Read(path))) << w.name << ": " << Read(path);
        EXPECT_EQ(OtherUser, after.st_uid) << w.name;
        EXPECT_EQ(OtherGroup, after.st_gid) << w.name;
        EXPECT_EQ(0660u, after.st_mode & 07777) << w.name;
        EXPECT_EQ(std::vector<std::string>{"shared.zlk"}, Names(folder)) << w.name;
        EXPECT_EQ(std::vector<std::string>(), Names(temporary)) << w.name;
    }
}

TEST_F(ReplacingFileTest, ALinkPlantedInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link of another user needs root";
    // A folder everyone may write to, sticky like /tmp, and the saver's own file elsewhere.
    const std::string shared = Folder("shared", 01777);
    const std::string own = Folder("own", 0755);
    const std::string victim = own + "/settings.ini";
    const std::string link = shared + "/x.zlk";
    for (const Writer& w : Writers(source)) {
        if (!w.followsLinks)
            continue;
        Write(victim, OldContent);
        ::unlink(link.c_str());
        ASSERT_EQ(0, ::symlink(victim.c_str(), link.c_str()));

        // Another user's link: refused, the saver's file untouched.
        ASSERT_EQ(0, ::lchown(link.c_str(), OtherUser, OtherGroup));
        EXPECT_FALSE(w.write(link)) << w.name;
        EXPECT_EQ(OldContent, Read(victim)) << w.name;
        EXPECT_TRUE(IsLink(link)) << w.name;
        EXPECT_EQ(std::vector<std::string>{"x.zlk"}, Names(shared)) << w.name;

        // The saver's own link (the writer is root here) works as every link the user made.
        ASSERT_EQ(0, ::lchown(link.c_str(), 0, 0));
        EXPECT_TRUE(w.write(link)) << w.name;
        EXPECT_TRUE(w.isNew(Read(victim))) << w.name;
        EXPECT_TRUE(IsLink(link)) << w.name;
    }

    // The sentence says why.
    Write(victim, OldContent);
    ASSERT_EQ(0, ::lchown(link.c_str(), OtherUser, OtherGroup));
    ReplacingFile out;
    EXPECT_FALSE(out.Create(wxString(link.c_str(), wxConvFile)));
    EXPECT_EQ("Could not write the file '" + link + "': the link '" + link +
                  "' was made by another user in a folder that everyone may write to, and such "
                  "a link is not followed.",
              std::string(out.Error().utf8_str()));

    // A link of the folder's owner is followed; and one planted link further along a chain of
    // the saver's own links is still refused.
    const std::string theirs = Folder("theirs", 01777);
    ASSERT_EQ(0, ::chown(theirs.c_str(), OtherUser, OtherGroup));
    const std::string ownersLink = theirs + "/y.zlk";
    ASSERT_EQ(0, ::symlink(victim.c_str(), ownersLink.c_str()));
    ASSERT_EQ(0, ::lchown(ownersLink.c_str(), OtherUser, OtherGroup));
    ReplacingFile followed;
    EXPECT_TRUE(followed.Create(wxString(ownersLink.c_str(), wxConvFile)) && followed.Commit());
    EXPECT_EQ("", Read(victim));
    Write(victim, OldContent);
    const std::string chain = own + "/chain.zlk";
    ASSERT_EQ(0, ::symlink(link.c_str(), chain.c_str()));
    ReplacingFile refused;
    EXPECT_FALSE(refused.Create(wxString(chain.c_str(), wxConvFile)));
    EXPECT_EQ(OldContent, Read(victim));
}

TEST_F(ReplacingFileTest, ACardsLinksAreNeverFollowed)
{
    // A prepared card: its program and a sound are links to files outside it, its playlist a
    // link too; nothing outside the card may change. A link in a file's place becomes the file.
    const std::string outside = Folder("outside");
    const std::string card = Folder("card");
    const std::string program = card + "/" + ProgramFileName;
    const std::string media = card + "/" + CardMediaFolder;
    const std::string playlist = media + "/" + PlaylistFileName;
    ASSERT_EQ(0, ::mkdir(media.c_str(), 0777));
    for (const char* name : {"program", "sound", "playlist"})
        Write(outside + "/" + name, "outside\n");
    ASSERT_EQ(0, ::symlink((outside + "/program").c_str(), program.c_str()));
    ASSERT_EQ(0, ::symlink("../../outside/sound", (media + "/bell.wav").c_str()));
    ASSERT_EQ(0, ::symlink((outside + "/playlist").c_str(), playlist.c_str()));
    Write(dir + "/bell.wav", "bell\n");
    Write(dir + "/song.mp3", "song\n");

    CardContent content;
    content.program = wxString(source.c_str(), wxConvFile);
    content.media.Add(wxString((dir + "/bell.wav").c_str(), wxConvFile));
    content.playlist.Add(wxString((dir + "/song.mp3").c_str(), wxConvFile));
    content.withPlaylist = true;
    EXPECT_EQ(wxArrayString(), ExportToCard(wxString(card.c_str(), wxConvFile), content));
    for (const char* name : {"program", "sound", "playlist"})
        EXPECT_EQ("outside\n", Read(outside + "/" + name)) << name;
    for (const std::string& name : {program, media + "/bell.wav", playlist})
        EXPECT_FALSE(IsLink(name)) << name;
    EXPECT_EQ("copied content\n", Read(program));
    EXPECT_EQ("bell\n", Read(media + "/bell.wav"));
    EXPECT_EQ("[Playlist]\nFile1=" + std::string(CardMediaPath("song.mp3").utf8_str()) +
                  "\nNumberOfEntries=1\nVersion=2\n",
              Read(playlist));

    // An old playlist that is a link goes as a link; its file outside stays.
    ASSERT_EQ(0, ::unlink(playlist.c_str()));
    ASSERT_EQ(0, ::symlink((outside + "/playlist").c_str(), playlist.c_str()));
    content.withPlaylist = false;
    EXPECT_EQ(wxArrayString(), ExportToCard(wxString(card.c_str(), wxConvFile), content));
    EXPECT_EQ(std::vector<std::string>{"bell.wav"}, Names(media));
    EXPECT_EQ("outside\n", Read(outside + "/playlist"));

    // A media folder that is a link to a folder outside: refused with a sentence, and nothing is
    // written there.
    ASSERT_EQ(0, std::system(("rm -rf '" + media + "'").c_str()));
    const std::string elsewhere = Folder("elsewhere");
    ASSERT_EQ(0, ::symlink(elsewhere.c_str(), media.c_str()));
    content.withPlaylist = true;
    const wxArrayString failures = ExportToCard(wxString(card.c_str(), wxConvFile), content);
    ASSERT_EQ(3u, failures.GetCount());
    EXPECT_EQ("Could not open the folder '" + media +
                  "': it is a link, and an export never follows a link on the card.",
              std::string(failures[0].utf8_str()));
    EXPECT_EQ("Could not write the file '" + media +
                  "/bell.wav': its folder is a link, and an export never follows a link "
                  "on the card.",
              std::string(failures[1].utf8_str()));
    EXPECT_TRUE(failures[2].StartsWith("Could not write the file '" + playlist + "'"))
        << failures[2];
    EXPECT_EQ(std::vector<std::string>(), Names(elsewhere));
    EXPECT_TRUE(IsLink(media));
}

TEST_F(ReplacingFileTest, TheNextWriteRemovesWhatAKilledWriteLeft)
{
    for (const Writer& w : Writers(source)) {
        const std::string folder = Folder(std::string("killed ") + w.name);
        const std::string path = folder + "/x.zlk";
        Write(path, OldContent);
        // A write of another designer, in use right now.
        ReplacingFile inUse;
        ASSERT_TRUE(inUse.Create(wxString(path.c_str(), wxConvFile)));
        const std::vector<std::string> before = Names(folder);
        // A write killed half-way: its temporary file stays behind.
        const pid_t child = ::fork();
        if (child == 0) {
            ReplacingFile out;
            const std::string half(100000, 'h');
            if (out.Create(wxString(path.c_str(), wxConvFile)) &&
                out.Write(half.data(), half.size()))
                ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status)) << w.name;
        std::vector<std::string> stale;
        for (const std::string& name : Names(folder))
            if (std::find(before.begin(), before.end(), name) == before.end())
                stale.push_back(name);
        ASSERT_EQ(1u, stale.size()) << w.name;
        EXPECT_TRUE(IsTemporaryOf(stale[0], "x.zlk", 255)) << stale[0];

        // Files that are not stale temporary files of x.zlk: another program's of the same
        // look, one of our form with a wrong check, and another file's.
        std::string wrongCheck = TemporaryNameOf("x.zlk", "Frgn");
        wrongCheck.back() = wrongCheck.back() == 'A' ? 'B' : 'A';
        const std::vector<std::string> foreign = {"x.zlk.Ab12Cd", "x.zlk.tessel-bak", wrongCheck,
                                                  TemporaryNameOf("y.zlk", "Othr")};
        for (const std::string& f : foreign)
            Write(folder + "/" + f, "not ours to remove\n");
        const std::vector<std::string> withInUse = Names(folder);

        ASSERT_TRUE(w.write(path)) << w.name;
        EXPECT_TRUE(w.isNew(Read(path))) << w.name;
        std::vector<std::string> expected = withInUse;
        expected.erase(std::find(expected.begin(), expected.end(), stale[0]));
        EXPECT_EQ(expected, Names(folder)) << w.name;
        for (const std::string& f : foreign)
            EXPECT_EQ("not ours to remove\n", Read(folder + "/" + f)) << f;
    }
}

TEST_F(ReplacingFileTest, TemporaryNamesNeverPass255Bytes)
{
    // vfat reports 1,530 bytes (255 characters of six bytes) and refuses more than 255; other
    // file systems report less, or nothing.
    const std::string e = "\xC3\xA9"; // two bytes
    std::string accented;
    for (int i = 0; i < 125; ++i)
        accented += e;
    struct Case {
        std::string name;
        long reported;
        size_t longest; // of the whole temporary name
    } cases[] = {
        {std::string(250, 'a'), 1530, 255},
        {std::string(250, 'a'), 255, 255},
        {std::string(250, 'a'), 0, 255},
        {std::string(250, 'a'), -1, 255},
        {std::string(250, 'a'), 143, 143},
        {accented, 1530, 255},
        {"a.zlk", 1530, 255},
    };
    for (const Case& c : cases) {
        const std::string prefix = TemporaryPrefix(c.name, c.reported);
        const std::string what =
            std::to_string(c.name.size()) + " bytes, limit " + std::to_string(c.reported);
        EXPECT_LE(prefix.size() + 6, c.longest) << what;
        EXPECT_EQ(TESSEL_TEMP_MARKER, prefix.substr(prefix.size() - 8)) << what;
        const std::string kept = prefix.substr(0, prefix.size() - 8);
        EXPECT_EQ(0u, c.name.compare(0, kept.size(), kept)) << what;
        // Cut at a character boundary, and only as far as needed.
        EXPECT_TRUE(kept.size() == c.name.size() || (unsigned char)c.name[kept.size()] < 0x80 ||
                    ((unsigned char)c.name[kept.size()] & 0xC0) == 0xC0)
            << what;
        EXPECT_GE(kept.size() + 1 + 14, std::min(c.longest, c.name.size() + 14)) << what;
    }
    // A 250-byte name is saved and saved again without a temporary file left.
    const std::string path = dir + "/" + std::string(246, 'n') + ".zlk";
    for (int round = 0; round < 2; ++round) {
        ReplacingFile out;
        ASSERT_TRUE(out.Create(wxString(path.c_str(), wxConvFile)) && out.Write("x", 1) &&
                    out.Commit())
            << out.Error();
    }
    EXPECT_EQ((std::vector<std::string>{Base(path), "source.bin"}), Names(dir));
}

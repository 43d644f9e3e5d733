#include "ReplacingFile.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{

// The longest name any of the file systems we write takes, in bytes. vfat reports 1,530 (255
// characters of up to six bytes each) but refuses more than 255 bytes all the same.
const size_t LongestName = NAME_MAX;
const char Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const size_t CharCount = sizeof Chars - 1;
const size_t MarkerLength = sizeof TESSEL_TEMP_MARKER - 1;
const size_t UniqueLength = 6;
// How many links one path may lead through, as the kernel allows.
const int MostLinks = 40;
// The roles of the two copies of a write in place, between the marker and their check.
const char NewRole[] = "new_";
const char OldRole[] = "old_";
const size_t RoleLength = sizeof NewRole - 1;
// How often a write starts again when the file it waited for was replaced meanwhile.
const int MostTurns = 100;

wxString SystemReason(int error)
{
    return wxSysErrorMsgStr((unsigned long)error);
}

wxString FromBytes(const std::string& bytes)
{
    wxString text(bytes.c_str(), wxConvFile);
    if (text.empty() && !bytes.empty())
        text = wxString::FromUTF8(bytes.c_str());
    return text;
}

void CloseKeepingErrno(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += (size_t)n;
    }
    return true;
}

// Copies the content of `from` over `to`, both from their start, without changing either's
// position; *size receives the length copied. The tail of a longer `to` stays.
bool CopyContent(int from, int to, off_t* size)
{
    char buf[64 * 1024];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buf + done, (size_t)(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
        at += n;
    }
    *size = at;
    return true;
}

// The check characters of a temporary name: of the file's whole name and the four characters
// before them, so that a name cut short still belongs to one file, and a file of another
// program that happens to have the same form is not taken for ours.
unsigned Check(const std::string& name, const char* four)
{
    std::uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= (unsigned char)c;
        h *= 16777619u;
    }
    for (int i = 0; i < 4; ++i) {
        h ^= (unsigned char)four[i];
        h *= 16777619u;
    }
    return h % (unsigned)(CharCount * CharCount);
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in the folder is still the file `st`.
bool StillThere(int dir, const std::string& name, const struct stat& st)
{
    struct stat now;
    return ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, st);
}

// Waits for a lock of an open file (LOCK_EX or LOCK_SH). A file system without locks gives none,
// and its writers are not kept apart.
void Lock(int fd, int how)
{
    while (::flock(fd, how) != 0 && errno == EINTR) {
    }
}

// The part of a name before `tail` characters of its own: the file's name, cut where needed so
// that the whole stays within the folder's longest name, and the marker.
std::string Prefix(const std::string& name, long reportedLimit, size_t tail)
{
    size_t longest = LongestName;
    if (reportedLimit > 0 && (unsigned long)reportedLimit < longest)
        longest = (size_t)reportedLimit;
    const size_t room = longest > MarkerLength + tail ? longest - MarkerLength - tail : 0;
    size_t keep = std::min(name.size(), room);
    if (keep < name.size())
        while (keep > 0 && ((unsigned char)name[keep] & 0xC0) == 0x80)
            --keep;
    return name.substr(0, keep) + TESSEL_TEMP_MARKER;
}

// What tells a file from one that later takes its name or its inode number: the inode and, where
// the file system keeps it, the time the file was made; and its device, where that counts.
struct Identity {
    unsigned long long device = 0, inode = 0, bornSec = 0, bornNsec = 0;
};

Identity IdentityOf(const struct statx& sx)
{
    Identity id;
    id.device = ((unsigned long long)sx.stx_dev_major << 32) | sx.stx_dev_minor;
    id.inode = sx.stx_ino;
    if (sx.stx_mask & STATX_BTIME) {
        id.bornSec = (unsigned long long)sx.stx_btime.tv_sec;
        id.bornNsec = sx.stx_btime.tv_nsec;
    }
    return id;
}

bool IdentityAt(int dir, const char* name, int flags, Identity* id)
{
    struct statx sx {
    };
    if (::statx(dir, name, flags, STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    *id = IdentityOf(sx);
    return true;
}

// Six characters of a check of a file's identity and a copy's role: they tie the copies of a write
// in place to the one file they belong to, so that no file is ever taken for such a copy, nor a
// copy for another file's.
std::string CopyCheck(const Identity& id, const char* role, bool withDevice)
{
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](unsigned long long v, int bytes) {
        for (int i = 0; i < bytes; ++i, v >>= 8) {
            h ^= v & 0xFF;
            h *= 1099511628211ull;
        }
    };
    for (const char* r = role; *r; ++r)
        add((unsigned char)*r, 1);
    add(id.inode, 8);
    add(id.bornSec, 8);
    add(id.bornNsec, 8);
    if (withDevice)
        add(id.device, 8);
    std::string check(UniqueLength, ' ');
    for (char& c : check) {
        c = Chars[h % CharCount];
        h /= CharCount;
    }
    return check;
}

// The name of a copy of a write in place: the name it goes by (the file's own beside it), cut
// where needed, the marker, the copy's role and the check.
std::string CopyName(const std::string& key, long limit, const char* role, const Identity& id,
                     bool withDevice)
{
    return Prefix(key, limit, RoleLength + UniqueLength) + role + CopyCheck(id, role, withDevice);
}

// In the system's temporary folder the copies of a file are named after its identity: files of
// one name in many folders meet there.
std::string TemporaryKey(const Identity& id)
{
    char key[64];
    std::snprintf(key, sizeof key, "tessel-%llx-%llx", id.device, id.inode);
    return key;
}

const char* TemporaryFolder()
{
    const char* env = std::getenv("TMPDIR");
    return env && env[0] == '/' ? env : "/tmp";
}

// The system's temporary folder, opened for listing (-1 when there is none).
int OpenTemporaryFolder()
{
    return ::open(TemporaryFolder(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether a copy of new content of the file `name` in the folder at `folder` (identity id, a
// single name) stands beside it or in the system's temporary folder: the look every reader takes,
// path by path, so that it costs two lookups.
bool NewCopyStands(const std::string& folder, const std::string& name, long limit,
                   const Identity& id)
{
    struct stat st;
    const std::string beside = folder + "/" + CopyName(name, limit, NewRole, id, false);
    const std::string temporary =
        std::string(TemporaryFolder()) + "/" + CopyName(TemporaryKey(id), 0, NewRole, id, true);
    return ::fstatat(AT_FDCWD, beside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
           ::fstatat(AT_FDCWD, temporary.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Makes a new temporary file for `name` in the folder with the permissions `mode` (as the
// process's mask allows), locked while this process holds it. Never opens an existing file or
// follows a link. The descriptor, or -1 with errno set.
int CreateTemp(int dir, const std::string& name, long limit, std::string* tempName, mode_t mode)
{
    static unsigned long long counter = 0;
    const std::string prefix = TemporaryPrefix(name, limit);
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        unsigned long long v = (unsigned long long)now.tv_nsec * 6364136223846793005ULL +
                               (unsigned long long)::getpid() * 1442695040888963407ULL +
                               ++counter * 0x9E3779B97F4A7C15ULL;
        char unique[UniqueLength + 1] = {};
        for (size_t i = 0; i < 4; ++i, v /= CharCount)
            unique[i] = Chars[v % CharCount];
        const unsigned check = Check(name, unique);
        unique[4] = Chars[check / CharCount];
        unique[5] = Chars[check % CharCount];
        const std::string candidate = prefix + unique;
        const int fd = ::openat(dir, candidate.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // The lock tells a later write that this file is in use (a file system without locks
        // only loses the clean-up). Another write's sweep may have taken the file for a stale
        // one before it was locked, and removed it or is about to: then another name is tried.
        struct stat held;
        if ((::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) &&
            ::fstat(fd, &held) == 0 && StillThere(dir, candidate, held)) {
            *tempName = candidate;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary files of `name` that no one holds: what a killed write left behind.
void RemoveStaleTemporaries(int dir, const std::string& name, long limit)
{
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(folder)) {
        if (!IsTemporaryOf(e->d_name, name, limit))
            continue;
        const int t = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (t < 0)
            continue;
        struct stat held, there;
        if (::fstat(t, &held) == 0 && S_ISREG(held.st_mode) && ::flock(t, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir, e->d_name, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            there.st_dev == held.st_dev && there.st_ino == held.st_ino)
            ::unlinkat(dir, e->d_name, 0);
        ::close(t);
    }
    ::closedir(folder);
}

// Whether a link found in the folder may be followed: not in a sticky folder that everyone may
// write to, unless the link is the writer's own or the folder owner's.
bool MayFollow(int folder, const struct stat& link)
{
    struct stat st;
    if (::fstat(folder, &st) != 0)
        return false;
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

// A folder opened for reading where it can be, so that it can be listed and synced.
int Readable(int dir)
{
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return dir;
    ::close(dir);
    return fd;
}

// Walks a path one name at a time, each folder held open, following links by the rule. Gives the
// open folder that holds the last name and that name (which is no link, or nothing yet); with
// `folder`, the open folder the whole path names. False with *error set; *refused names a link
// that the rule does not let us follow.
bool WalkPath(const std::string& path, bool folder, int* dirOut, std::string* nameOut,
              std::string* refused, int* error)
{
    if (path.empty()) {
        *error = ENOENT;
        return false;
    }
    std::string rest = path;
    std::string walked; // the path as walked so far, for the message about a refused link
    int dir = -1;
    auto restart = [&](bool absolute) {
        const int fd = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        if (dir >= 0)
            ::close(dir);
        dir = fd;
        walked = absolute ? "/" : "";
        return true;
    };
    auto fail = [&](int e) {
        if (dir >= 0)
            ::close(dir);
        *error = e;
        return false;
    };
    if (!restart(rest[0] == '/'))
        return fail(errno);
    int links = 0;
    size_t at = 0;
    for (;;) {
        while (at < rest.size() && rest[at] == '/')
            ++at;
        if (at == rest.size()) {
            if (!folder)
                return fail(EISDIR);
            *dirOut = dir;
            return true;
        }
        size_t end = rest.find('/', at);
        if (end == std::string::npos)
            end = rest.size();
        const std::string name = rest.substr(at, end - at);
        const bool last = !folder && end == rest.size();
        if (last && (name == "." || name == ".."))
            return fail(EISDIR);
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (last && errno == ENOENT) {
                *dirOut = dir;
                *nameOut = name;
                return true;
            }
            return fail(errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (!MayFollow(dir, st)) {
                *refused = walked + name;
                return fail(EACCES);
            }
            if (++links > MostLinks)
                return fail(ELOOP);
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(dir, name.c_str(), target, sizeof target);
            if (n < 0)
                return fail(errno);
            if (n == 0 || (size_t)n >= sizeof target)
                return fail(n == 0 ? ENOENT : ENAMETOOLONG);
            rest = std::string(target, (size_t)n) + rest.substr(end);
            at = 0;
            // A relative target goes on from the link's own folder.
            if (target[0] == '/' && !restart(true))
                return fail(errno);
            continue;
        }
        if (last) {
            *dirOut = dir;
            *nameOut = name;
            return true;
        }
        const int fd = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        ::close(dir);
        dir = fd;
        walked += name + "/";
        at = end;
    }
}

wxString RefusedLink(const std::string& link)
{
    return wxString::Format("the link '%s' was made by another user in a folder that everyone may "
                            "write to, and such a link is not followed",
                            FromBytes(link));
}

// The extended attribute names of a file, each ended by a zero byte. False when they cannot be
// read; a file system without extended attributes has none.
bool AttributeNames(int fd, std::vector<char>* names)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t n = ::flistxattr(fd, nullptr, 0);
        if (n < 0)
            return errno == ENOTSUP || errno == ENOSYS;
        names->resize((size_t)n);
        if (n == 0)
            return true;
        const ssize_t got = ::flistxattr(fd, names->data(), names->size());
        if (got >= 0) {
            names->resize((size_t)got);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// The value of one extended attribute; false when it is not there or cannot be read.
bool AttributeValue(int fd, const char* name, std::vector<char>* value)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t n = ::fgetxattr(fd, name, nullptr, 0);
        if (n < 0)
            return false;
        value->resize((size_t)n);
        const ssize_t got = ::fgetxattr(fd, name, value->data(), value->size());
        if (got >= 0) {
            value->resize((size_t)got);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

bool HasName(const std::vector<char>& names, const char* name)
{
    for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1)
        if (std::strcmp(&names[at], name) == 0)
            return true;
    return false;
}

// Gives `to` every extended attribute of `from` (the ACL is one) and takes away those `from`
// lacks: a folder's default ACL gives a new file an ACL of its own.
bool CopyAttributes(int from, int to)
{
    std::vector<char> names, own, value, there;
    if (!AttributeNames(from, &names) || !AttributeNames(to, &own))
        return false;
    for (size_t at = 0; at < own.size(); at += std::strlen(&own[at]) + 1)
        if (!HasName(names, &own[at]) && ::fremovexattr(to, &own[at]) != 0)
            return false;
    for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
        const char* name = &names[at];
        if (!AttributeValue(from, name, &value)) {
            if (errno == ENODATA)
                continue; // gone meanwhile
            return false;
        }
        if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0 &&
            !(AttributeValue(to, name, &there) && there == value))
            return false;
    }
    return true;
}

// Gives the temporary file the old file's owner, group, extended attributes and permissions;
// false when any of them cannot be given.
bool GiveIdentity(int old, const struct stat& want, int temp)
{
    struct stat have;
    if (::fstat(temp, &have) != 0)
        return false;
    if ((have.st_uid != want.st_uid || have.st_gid != want.st_gid) &&
        ::fchown(temp, want.st_uid, want.st_gid) != 0)
        return false;
    if (!CopyAttributes(old, temp) || ::fstat(temp, &have) != 0)
        return false;
    // Changed only where they differ: a file system without Unix permissions (a memory card's)
    // refuses any change, and gives every file the same ones anyway.
    if ((have.st_mode & 07777) != (want.st_mode & 07777) &&
        ::fchmod(temp, want.st_mode & 07777) != 0)
        return false;
    return ::fstat(temp, &have) == 0 && have.st_uid == want.st_uid && have.st_gid == want.st_gid &&
           (have.st_mode & 07777) == (want.st_mode & 07777);
}

// The folder's path as the system knows it, for a message.
wxString FolderPath(int dir)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? FromBytes(std::string(target, (size_t)n)) : wxString(".");
}

// Lets whoever may read the file read a copy of its content, and, where that can be helped, no one
// else: the copy takes the file's owner and group where it can (its group alone where only that can
// be given), the file's read and write permissions (the group's only with the file's group) and,
// with its group, its ACL.
void ShareLikeFile(int copy, int file, const struct stat& st)
{
    struct stat have;
    if (::fstat(copy, &have) != 0)
        return;
    if ((have.st_uid != st.st_uid || have.st_gid != st.st_gid) &&
        ::fchown(copy, st.st_uid, st.st_gid) != 0)
        ::fchown(copy, (uid_t)-1, st.st_gid);
    if (::fstat(copy, &have) != 0)
        return;
    const bool group = have.st_gid == st.st_gid;
    mode_t mode = st.st_mode & 0666;
    if (have.st_uid != st.st_uid)
        mode = (mode & 0066) | 0600;
    if (!group)
        mode &= ~(mode_t)0060;
    if ((have.st_mode & 07777) != mode)
        ::fchmod(copy, mode);
    std::vector<char> acl;
    if (group && AttributeValue(file, "system.posix_acl_access", &acl))
        ::fsetxattr(copy, "system.posix_acl_access", acl.data(), acl.size(), 0);
}

// Whether a copy may go into the file: a regular file of one name, made by a user who may write
// the file anyway (this one, its owner, root, or its group or anyone where they may write it), so
// that no one can have a file of theirs copied into another's.
bool Trusted(const struct stat& copy, const struct stat& file)
{
    if (!S_ISREG(copy.st_mode) || copy.st_nlink != 1)
        return false;
    return copy.st_uid == ::geteuid() || copy.st_uid == file.st_uid || copy.st_uid == 0 ||
           ((file.st_mode & S_IWGRP) && copy.st_gid == file.st_gid) || (file.st_mode & S_IWOTH);
}

// The copies of a write in place of one file: its complete new content and its old content.
struct Copies {
    Copies() = default;
    ~Copies()
    {
        if (ownDir >= 0)
            ::close(ownDir);
    }
    Copies(const Copies&) = delete;
    Copies& operator=(const Copies&) = delete;

    // Names them for the file `key` in `folder` (the file's own name beside it, its identity's in
    // the system's temporary folder), and sees which of them are there.
    bool Look(int folder, const std::string& key, long limit, const Identity& id, bool withDevice)
    {
        dir = folder;
        newName = CopyName(key, limit, NewRole, id, withDevice);
        oldName = CopyName(key, limit, OldRole, id, withDevice);
        return See();
    }
    bool See()
    {
        hasNew = ::fstatat(dir, newName.c_str(), &newSt, AT_SYMLINK_NOFOLLOW) == 0;
        hasOld = ::fstatat(dir, oldName.c_str(), &oldSt, AT_SYMLINK_NOFOLLOW) == 0;
        return hasNew || hasOld;
    }

    // A copy of the new content under another name of a file of several names, written through
    // that name.
    bool LookForOtherName(const Identity& id)
    {
        const std::string tail =
            std::string(TESSEL_TEMP_MARKER) + NewRole + CopyCheck(id, NewRole, false);
        const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* folder = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!folder) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        bool found = false;
        while (const dirent* e = ::readdir(folder)) {
            const std::string entry = e->d_name;
            if (entry.size() <= tail.size() ||
                entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            newName = entry;
            oldName = entry.substr(0, entry.size() - RoleLength - UniqueLength) + OldRole +
                      CopyCheck(id, OldRole, false);
            found = See() && hasNew;
            if (found)
                break;
        }
        ::closedir(folder);
        return found;
    }

    // Where a copy is, for a message.
    wxString PathOf(const std::string& name) const
    {
        return FolderPath(dir) + "/" + FromBytes(name);
    }
    wxString KeptIn() const
    {
        wxString text = wxString::Format("its new content is kept in '%s'", PathOf(newName));
        if (hasOld)
            text += wxString::Format(" and its old content in '%s'", PathOf(oldName));
        return text;
    }

    int dir = -1;
    int ownDir = -1; // the system's temporary folder, when that is where they are
    std::string newName, oldName;
    bool hasNew = false, hasOld = false;
    struct stat newSt {
    };
    struct stat oldSt {
    };
};

// Looks for the copies of a write in place of the file `name` in `dir` (open, st): beside it under
// its name or, for a file of several names, under another; then in the system's temporary folder.
bool FindCopies(int dir, const std::string& name, int file, const struct stat& st, Copies* c)
{
    Identity id;
    if (!IdentityAt(file, "", AT_EMPTY_PATH, &id))
        return false;
    const long limit = ::fpathconf(dir, _PC_NAME_MAX);
    if (c->Look(dir, name, limit, id, false) && c->hasNew)
        return true;
    // A copy of the old content alone (what a write killed at its very end leaves) counts only
    // where no copy of new content stands anywhere.
    const bool oldAlone = c->hasOld;
    if (st.st_nlink > 1 && c->LookForOtherName(id))
        return true;
    c->ownDir = OpenTemporaryFolder();
    if (c->ownDir >= 0 && c->Look(c->ownDir, TemporaryKey(id), 0, id, true))
        return true;
    return oldAlone && c->Look(dir, name, limit, id, false);
}

// Copies the copy `name` of the folder, which must still be `st`, over the file: whole and on the
// disk.
bool CopyBack(int dir, const std::string& name, const struct stat& st, int file)
{
    const int from = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat now;
    off_t size = 0;
    const bool ok = ::fstat(from, &now) == 0 && SameFile(now, st) &&
                    CopyContent(from, file, &size) && ::ftruncate(file, size) == 0 &&
                    ::fsync(file) == 0;
    CloseKeepingErrno(from);
    return ok;
}

// Makes the file `name` of `dir` (st, locked by the caller) whole again after a write in place
// that was interrupted: its new content is copied in once more or, where that fails, its old
// content put back; then both copies go. A copy of the old content alone means that the file is
// whole (it goes last), and it goes. False, with the reason in *reason and the copies kept, when
// the file cannot be made whole.
bool FinishCopies(int dir, const std::string& name, const struct stat& st, const Copies& c,
                  wxString* reason)
{
    if (!c.hasNew) {
        if (c.hasOld && Trusted(c.oldSt, st))
            ::unlinkat(c.dir, c.oldName.c_str(), 0);
        return true;
    }
    if (!Trusted(c.newSt, st)) {
        *reason = "its copies were made by a user who may not write it";
        return false;
    }
    const int file = ::openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat now;
    int error = file < 0 ? errno : 0;
    bool whole = false;
    if (file >= 0 && ::fstat(file, &now) == 0 && SameFile(now, st)) {
        whole = CopyBack(c.dir, c.newName, c.newSt, file);
        error = errno;
        whole = whole ||
                (c.hasOld && Trusted(c.oldSt, st) && CopyBack(c.dir, c.oldName, c.oldSt, file));
    } else if (file >= 0) {
        error = EAGAIN;
    }
    if (file >= 0)
        ::close(file);
    if (!whole) {
        *reason = SystemReason(error);
        return false;
    }
    ::unlinkat(c.dir, c.newName.c_str(), 0);
    if (c.hasOld)
        ::unlinkat(c.dir, c.oldName.c_str(), 0);
    return true;
}

// The sentence for a file that an interrupted write left mixed.
wxString NotFinished(const wxString& path, const wxString& reason, const Copies& c)
{
    return wxString::Format("A save of the file '%s' was interrupted and could not be finished: "
                            "%s. The file is not whole; %s.",
                            path, reason, c.KeptIn());
}

// The source of a copy, open for reading: a regular file only.
int OpenSource(const wxString& source, wxString* error)
{
    const std::string name(source.fn_str());
    const int in = name.empty() ? -1 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (in >= 0 && ::fstat(in, &st) == 0 && S_ISREG(st.st_mode))
        return in;
    const int reason = in < 0 ? (name.empty() ? ENOENT : errno) : 0;
    if (in >= 0)
        ::close(in);
    *error =
        reason != 0
            ? wxString::Format("Could not read the file '%s': %s.", source, SystemReason(reason))
            : wxString::Format("Could not read the file '%s': it is not a regular file.", source);
    return -1;
}

bool CopyInto(int in, const wxString& source, ReplacingFile& out, bool created, wxString* error)
{
    bool ok = created;
    char buf[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error =
                wxString::Format("Could not read the file '%s': %s.", source, SystemReason(errno));
            ::close(in);
            return false;
        }
        if (n == 0)
            break;
        ok = out.Write(buf, (size_t)n);
    }
    ::close(in);
    if (ok && out.Commit())
        return true;
    *error = out.Error();
    return false;
}

} // namespace

std::string TemporaryPrefix(const std::string& name, long reportedLimit)
{
    return Prefix(name, reportedLimit, UniqueLength);
}

bool IsTemporaryOf(const std::string& entry, const std::string& name, long reportedLimit)
{
    const std::string prefix = TemporaryPrefix(name, reportedLimit);
    if (entry.size() != prefix.size() + UniqueLength || entry.compare(0, prefix.size(), prefix))
        return false;
    const char* unique = entry.c_str() + prefix.size();
    for (size_t i = 0; i < UniqueLength; ++i)
        if (!std::memchr(Chars, unique[i], CharCount))
            return false;
    const unsigned check = Check(name, unique);
    return unique[4] == Chars[check / CharCount] && unique[5] == Chars[check % CharCount];
}

// ---- WriteFolder

WriteFolder::~WriteFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WriteFolder::Fail(const wxString& sentence, const wxString& reason)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_error = sentence;
    m_reason = reason;
    return false;
}

bool WriteFolder::Open(const wxString& path)
{
    m_path = path;
    const std::string bytes(path.fn_str());
    int dir = -1, error = 0;
    std::string name, refused;
    if (!WalkPath(bytes, true, &dir, &name, &refused, &error)) {
        const wxString reason = refused.empty() ? SystemReason(error) : RefusedLink(refused);
        return Fail(wxString::Format("Could not open the folder '%s': %s.", path, reason), reason);
    }
    m_fd = Readable(dir);
    m_error.clear();
    m_reason.clear();
    return true;
}

bool WriteFolder::Open(const WriteFolder& parent, const wxString& name)
{
    m_path = parent.PathOf(name);
    if (!parent.Ok())
        return Fail(
            wxString::Format("Could not open the folder '%s': %s.", m_path, parent.Reason()),
            parent.Reason());
    const std::string bytes(name.fn_str());
    if (!IsPlainName(bytes))
        return Fail(
            wxString::Format("Could not open the folder '%s': %s.", m_path, SystemReason(EINVAL)),
            SystemReason(EINVAL));
    if (::mkdirat(parent.m_fd, bytes.c_str(), 0777) != 0 && errno != EEXIST) {
        const wxString reason = SystemReason(errno);
        return Fail(wxString::Format("Could not create the folder '%s': %s.", m_path, reason),
                    reason);
    }
    struct stat st;
    if (::fstatat(parent.m_fd, bytes.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return Fail(wxString::Format("Could not open the folder '%s': it is a link, and an "
                                     "export never follows a link on the card.",
                                     m_path),
                    "its folder is a link, and an export never follows a link on the card");
    const int fd =
        ::openat(parent.m_fd, bytes.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const wxString reason = SystemReason(errno);
        return Fail(wxString::Format("Could not open the folder '%s': %s.", m_path, reason),
                    reason);
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_error.clear();
    m_reason.clear();
    return true;
}

bool WriteFolder::Remove(const wxString& name)
{
    const wxString path = PathOf(name);
    if (!Ok()) {
        m_error = wxString::Format("Could not delete the file '%s': %s.", path, m_reason);
        return false;
    }
    const std::string bytes(name.fn_str());
    if (!IsPlainName(bytes)) {
        m_error =
            wxString::Format("Could not delete the file '%s': %s.", path, SystemReason(EINVAL));
        return false;
    }
    if (::unlinkat(m_fd, bytes.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    m_error = wxString::Format("Could not delete the file '%s': %s.", path, SystemReason(errno));
    return false;
}

wxString WriteFolder::PathOf(const wxString& name) const
{
    return m_path.EndsWith("/") ? m_path + name : m_path + "/" + name;
}

// ---- ReplacingFile

ReplacingFile::~ReplacingFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.empty())
        ::unlinkat(m_aside, m_temp.c_str(), 0);
    if (m_aside >= 0 && m_aside != m_dir)
        ::close(m_aside);
    if (m_dir >= 0)
        ::close(m_dir);
}

bool ReplacingFile::Fail(const char* what, int error)
{
    m_error = wxString::Format("Could not %s '%s': %s.", what, m_path, SystemReason(error));
    m_errno = error;
    errno = error;
    return false;
}

bool ReplacingFile::FailBecause(const wxString& reason, int error)
{
    m_error = wxString::Format("Could not write the file '%s': %s.", m_path, reason);
    m_errno = error;
    errno = error;
    return false;
}

bool ReplacingFile::Create(const wxString& path)
{
    m_path = path;
    const std::string bytes(path.fn_str());
    if (bytes.empty())
        return Fail("write the file", path.empty() ? ENOENT : EILSEQ);
    return Open(bytes);
}

bool ReplacingFile::CreateBytes(const char* path)
{
    const std::string bytes(path ? path : "");
    m_path = FromBytes(bytes);
    return Open(bytes);
}

bool ReplacingFile::Open(const std::string& bytes)
{
    int dir = -1, error = 0;
    std::string name, refused;
    if (!WalkPath(bytes, false, &dir, &name, &refused, &error))
        return refused.empty() ? Fail("write the file", error)
                               : FailBecause(RefusedLink(refused), EACCES);
    return Start(Readable(dir), name);
}

bool ReplacingFile::Create(const WriteFolder& folder, const wxString& name)
{
    m_path = folder.PathOf(name);
    if (!folder.Ok())
        return FailBecause(folder.Reason(), ENOTDIR);
    const std::string bytes(name.fn_str());
    if (!IsPlainName(bytes))
        return Fail("write the file", EINVAL);
    const int dir = ::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (dir < 0)
        return Fail("write the file", errno);
    return Start(dir, bytes);
}

bool ReplacingFile::Start(int dir, const std::string& name)
{
    m_dir = dir;
    m_aside = dir;
    m_name = name;
    struct stat st;
    if (::fstatat(m_dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail("write the file", EISDIR);
        // A link here (only below a WriteFolder) is replaced by the file.
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return FailBecause("it is not a regular file", EINVAL);
        m_old = S_ISREG(st.st_mode);
    } else if (errno != ENOENT) {
        return Fail("write the file", errno);
    }
    // A write of the file that was interrupted is finished first: nothing may take a mixed file
    // for the old content, nor a later step lose its copies.
    if (m_old) {
        const int old =
            ::openat(m_dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        Copies found;
        struct stat now;
        bool ok = true;
        if (old >= 0 && ::fstat(old, &now) == 0 && FindCopies(m_dir, name, old, now, &found)) {
            Lock(old, LOCK_EX);
            ok = !StillThere(m_dir, name, now) || FinishInterrupted(old, now);
        }
        if (old >= 0)
            ::close(old);
        if (!ok)
            return false;
    }
    const long limit = ::fpathconf(m_dir, _PC_NAME_MAX);
    RemoveStaleTemporaries(m_dir, name, limit);
    // A new file gets the permissions the process's mask allows. One that replaces a file is
    // readable by the writer alone until it has that file's owner, group and permissions.
    m_fd = CreateTemp(m_dir, name, limit, &m_temp, m_old ? 0600 : 0666);
    if (m_fd >= 0)
        return true;
    const int error = errno;
    if (m_old && (error == EACCES || error == EPERM) &&
        ::faccessat(m_dir, name.c_str(), W_OK, AT_EACCESS) == 0)
        return UseTemporaryFolder(error);
    return Fail("write the file", error);
}

// The file's folder takes no new file, but the file itself may be written: the new content is
// gathered in the system's temporary folder, and the file is written in place from there.
bool ReplacingFile::UseTemporaryFolder(int error)
{
    Identity id;
    const int folder = OpenTemporaryFolder();
    if (folder < 0 || !IdentityAt(m_dir, m_name.c_str(), AT_SYMLINK_NOFOLLOW, &id)) {
        if (folder >= 0)
            ::close(folder);
        return Fail("write the file", error);
    }
    const std::string key = TemporaryKey(id);
    RemoveStaleTemporaries(folder, key, 0);
    m_fd = CreateTemp(folder, key, 0, &m_temp, 0600);
    if (m_fd < 0) {
        ::close(folder);
        return Fail("write the file", error);
    }
    m_aside = folder;
    return true;
}

// Finishes a write in place of the file that was interrupted; the caller holds the file (old, st)
// locked.
bool ReplacingFile::FinishInterrupted(int old, const struct stat& st)
{
    Copies found;
    wxString reason;
    if (!FindCopies(m_dir, m_name, old, st, &found) ||
        FinishCopies(m_dir, m_name, st, found, &reason))
        return true;
    m_error = NotFinished(m_path, reason, found);
    m_errno = EIO;
    errno = EIO;
    return false;
}

bool ReplacingFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return Fail("write the file", EBADF);
    if (!WriteAll(m_fd, (const char*)data, size))
        return Fail("write the file", errno);
    return true;
}

int ReplacingFile::OpenOld() const
{
    if (!m_old || m_dir < 0)
        return -1;
    return ::openat(m_dir, m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool ReplacingFile::Commit()
{
    if (m_fd < 0 || m_temp.empty())
        return Fail("write the file", EBADF);
    // The new content is on the disk before it counts, whichever way it reaches the file.
    if (::fsync(m_fd) != 0)
        return Fail("write the file", errno);
    for (int turn = 0; turn < MostTurns; ++turn) {
        const int old =
            ::openat(m_dir, m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (old < 0) {
            // Nothing there (or gone meanwhile), or a link below a WriteFolder: the new file
            // takes the name.
            if ((errno == ENOENT || (errno == ELOOP && !m_old)) && m_aside == m_dir)
                return Replace();
            return Fail(errno == ENOENT ? "write the file" : "read the file", errno);
        }
        struct stat st;
        if (::fstat(old, &st) != 0) {
            const int error = errno;
            ::close(old);
            return Fail("read the file", error);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(old);
            return FailBecause("it is not a regular file", EINVAL);
        }
        // Another write of the file that is under way goes first; the last to finish wins. A file
        // replaced meanwhile is looked at afresh.
        Lock(old, LOCK_EX);
        if (!StillThere(m_dir, m_name, st)) {
            ::close(old);
            continue;
        }
        // A file of one name whose identity the new file can take is replaced in one step; any
        // other is written in place, so that it stays the one file with every name, owner and
        // ACL it had.
        const bool ok = FinishInterrupted(old, st) &&
                        (m_aside == m_dir && st.st_nlink == 1 && GiveIdentity(old, st, m_fd)
                             ? Replace()
                             : WriteInPlace(old, st));
        ::close(old);
        return ok;
    }
    return Fail("write the file", EAGAIN);
}

bool ReplacingFile::Replace()
{
    // Renamed while it is still held, so that no other write takes it for a stale one; its
    // content is on the disk already (a close can report nothing the sync did not).
    if (::renameat(m_dir, m_temp.c_str(), m_dir, m_name.c_str()) != 0)
        return Fail("replace the file", errno);
    m_temp.clear();
    ::close(m_fd);
    m_fd = -1;
    // The rename itself goes to the disk.
    ::fsync(m_dir);
    return true;
}

bool ReplacingFile::WriteInPlace(int old, const struct stat& st)
{
    const int file = ::openat(m_dir, m_name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat now;
    Identity id;
    if (file < 0 || ::fstat(file, &now) != 0 || !SameFile(now, st) ||
        !IdentityAt(file, "", AT_EMPTY_PATH, &id)) {
        // Not the file that was read (replaced by a program that does not wait its turn):
        // nothing is written.
        const int error = file < 0 ? errno : EAGAIN;
        if (file >= 0)
            ::close(file);
        return Fail("write the file", error);
    }
    // The copies' names: beside the file after its name, or after its identity in the system's
    // temporary folder.
    const bool beside = m_aside == m_dir;
    const long limit = beside ? ::fpathconf(m_aside, _PC_NAME_MAX) : 0;
    const std::string key = beside ? m_name : TemporaryKey(id);
    Copies copies;
    copies.Look(m_aside, key, limit, id, !beside);

    // The old content aside first, complete and on the disk.
    std::string backupName;
    const int backup = CreateTemp(m_aside, key, limit, &backupName, 0600);
    if (backup < 0) {
        const int error = errno;
        ::close(file);
        return Fail("write the file", error);
    }
    auto giveUp = [&](int error) {
        ::close(backup);
        ::unlinkat(m_aside, backupName.c_str(), 0);
        ::close(file);
        return Fail("write the file", error);
    };
    off_t oldSize = 0;
    if (!CopyContent(old, backup, &oldSize) || ::fsync(backup) != 0)
        return giveUp(errno);
    ShareLikeFile(backup, old, st);
    ShareLikeFile(m_fd, old, st);
    // Both copies under the names that say a write is under way, the old content first, so that
    // the new content never stands without it; and the names on the disk before the file changes.
    if (::renameat(m_aside, backupName.c_str(), m_aside, copies.oldName.c_str()) != 0)
        return giveUp(errno);
    backupName = copies.oldName;
    if (::renameat(m_aside, m_temp.c_str(), m_aside, copies.newName.c_str()) != 0)
        return giveUp(errno);
    m_temp.clear();
    ::fsync(m_aside);

    off_t newSize = 0;
    const bool written =
        CopyContent(m_fd, file, &newSize) && ::ftruncate(file, newSize) == 0 && ::fsync(file) == 0;
    const int error = errno;
    off_t size = 0;
    const bool restored = !written && CopyContent(backup, file, &size) &&
                          ::ftruncate(file, oldSize) == 0 && ::fsync(file) == 0;
    ::close(file);
    ::close(backup);
    if (written || restored) {
        // The file is whole: the copies go, the new content first.
        ::unlinkat(m_aside, copies.newName.c_str(), 0);
        ::unlinkat(m_aside, copies.oldName.c_str(), 0);
        return written || Fail("write the file", error);
    }
    // The file is not whole, and both copies stay until it is.
    copies.See();
    m_error = wxString::Format("Could not write the file '%s': %s. The file is not whole; %s, and "
                               "the next save or opening of the file finishes it.",
                               m_path, SystemReason(error), copies.KeptIn());
    m_errno = error;
    errno = error;
    return false;
}

bool CopyReplacing(const wxString& source, const wxString& destination, wxString* error)
{
    const int in = OpenSource(source, error);
    if (in < 0)
        return false;
    ReplacingFile out;
    const bool created = out.Create(destination);
    return CopyInto(in, source, out, created, error);
}

bool CopyReplacing(const wxString& source, const WriteFolder& folder, const wxString& name,
                   wxString* error)
{
    const int in = OpenSource(source, error);
    if (in < 0)
        return false;
    ReplacingFile out;
    const bool created = out.Create(folder, name);
    return CopyInto(in, source, out, created, error);
}

int OpenWhole(const char* path, wxString* error)
{
    if (error)
        error->clear();
    const int fd = ::open(path ? path : "", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct statx sx {
    };
    if (fd < 0 ||
        ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_NLINK | STATX_INO | STATX_BTIME, &sx) !=
            0 ||
        !S_ISREG(sx.stx_mode))
        return fd; // only regular files are written here; the caller says what else it is
    // Whoever writes the file in place holds it locked until it is whole.
    Lock(fd, LOCK_SH);
    // The folder and name the file was reached by, as its writers name it.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    const std::string reached = n > 0 ? std::string(target, (size_t)n) : std::string();
    const size_t slash = reached.rfind('/');
    if (slash == std::string::npos)
        return fd;
    const std::string folder = slash == 0 ? std::string("/") : reached.substr(0, slash);
    const std::string name = reached.substr(slash + 1);
    // A file of several names may have its copies under another name: those are looked for in
    // its folder's list.
    if (sx.stx_nlink == 1 &&
        !NewCopyStands(folder, name, ::fpathconf(fd, _PC_NAME_MAX), IdentityOf(sx)))
        return fd;
    struct stat st;
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fstat(fd, &st) != 0) {
        if (dir >= 0)
            ::close(dir);
        return fd;
    }
    Copies found;
    bool whole = true;
    wxString reason;
    if (FindCopies(dir, name, fd, st, &found) && found.hasNew) {
        // No write holds the file (the shared lock says so): this one was interrupted.
        Lock(fd, LOCK_EX);
        Copies now;
        whole = !FindCopies(dir, name, fd, st, &now) || FinishCopies(dir, name, st, now, &reason);
        if (!whole && error)
            *error = NotFinished(FromBytes(path), reason, now);
        Lock(fd, LOCK_SH);
    }
    ::close(dir);
    if (whole)
        return fd;
    ::close(fd);
    errno = EIO;
    return -1;
}

int OpenFollowingOwnLinks(const char* path, int flags, mode_t mode)
{
    int dir = -1, error = 0;
    std::string name, refused;
    if (!WalkPath(path ? path : "", false, &dir, &name, &refused, &error)) {
        errno = error;
        return -1;
    }
    const int fd = ::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    CloseKeepingErrno(dir);
    return fd;
}

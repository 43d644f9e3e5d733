#include "ReplacingFile.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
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
        if (fd >= 0) {
            // The lock tells a later write that this file is in use (a file system without
            // locks only loses the clean-up).
            ::flock(fd, LOCK_EX | LOCK_NB);
            *tempName = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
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
    size_t longest = LongestName;
    if (reportedLimit > 0 && (unsigned long)reportedLimit < longest)
        longest = (size_t)reportedLimit;
    const size_t room =
        longest > MarkerLength + UniqueLength ? longest - MarkerLength - UniqueLength : 0;
    size_t keep = std::min(name.size(), room);
    if (keep < name.size())
        while (keep > 0 && ((unsigned char)name[keep] & 0xC0) == 0x80)
            --keep;
    return name.substr(0, keep) + TESSEL_TEMP_MARKER;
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
        ::unlinkat(m_dir, m_temp.c_str(), 0);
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
    const long limit = ::fpathconf(m_dir, _PC_NAME_MAX);
    RemoveStaleTemporaries(m_dir, name, limit);
    // A new file gets the permissions the process's mask allows. One that replaces a file is
    // readable by the writer alone until it has that file's owner, group and permissions.
    m_fd = CreateTemp(m_dir, name, limit, &m_temp, m_old ? 0600 : 0666);
    if (m_fd < 0)
        return Fail("write the file", errno);
    return true;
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
    if (!m_old)
        return Replace();
    const int old = OpenOld();
    if (old < 0)
        return errno == ENOENT ? Replace() : Fail("read the file", errno); // gone meanwhile
    struct stat st;
    if (::fstat(old, &st) != 0) {
        const int error = errno;
        ::close(old);
        return Fail("read the file", error);
    }
    // A file of one name whose identity the new file can take is replaced in one step; any other
    // is written in place, so that it stays the one file with every name, owner and ACL it had.
    const bool ok =
        st.st_nlink == 1 && GiveIdentity(old, st, m_fd) ? Replace() : WriteInPlace(old, st);
    ::close(old);
    return ok;
}

bool ReplacingFile::Replace()
{
    bool ok = ::fsync(m_fd) == 0;
    int error = errno;
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    m_fd = -1;
    if (!ok)
        return Fail("write the file", error);
    if (::renameat(m_dir, m_temp.c_str(), m_dir, m_name.c_str()) != 0)
        return Fail("replace the file", errno);
    m_temp.clear();
    // The rename itself goes to the disk.
    ::fsync(m_dir);
    return true;
}

bool ReplacingFile::WriteInPlace(int old, const struct stat& st)
{
    // The old content goes aside first, onto the disk, so that it can be put back.
    std::string backupName;
    const int backup =
        CreateTemp(m_dir, m_name, ::fpathconf(m_dir, _PC_NAME_MAX), &backupName, 0600);
    if (backup < 0)
        return Fail("write the file", errno);
    auto dropBackup = [&] {
        ::close(backup);
        ::unlinkat(m_dir, backupName.c_str(), 0);
    };
    off_t oldSize = 0;
    if (!CopyContent(old, backup, &oldSize) || ::fsync(backup) != 0) {
        const int error = errno;
        dropBackup();
        return Fail("write the file", error);
    }
    const int file = ::openat(m_dir, m_name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat now;
    if (file < 0 || ::fstat(file, &now) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino) {
        // Not the file that was read (replaced meanwhile): nothing is written.
        const int error = file < 0 ? errno : EAGAIN;
        if (file >= 0)
            ::close(file);
        dropBackup();
        return Fail("write the file", error);
    }
    off_t newSize = 0;
    if (CopyContent(m_fd, file, &newSize) && ::ftruncate(file, newSize) == 0 &&
        ::fsync(file) == 0) {
        ::close(file);
        dropBackup();
        return true; // the destructor removes the temporary file
    }
    const int error = errno;
    off_t size = 0;
    const bool restored =
        CopyContent(backup, file, &size) && ::ftruncate(file, oldSize) == 0 && ::fsync(file) == 0;
    ::close(file);
    if (restored) {
        dropBackup();
        return Fail("write the file", error);
    }
    // The old content cannot be put back: its copy stays where the user can find it.
    ::close(backup);
    m_error =
        wxString::Format("Could not write the file '%s': %s. Its old content is kept in "
                         "'%s/%s'.",
                         m_path, SystemReason(error), FolderPath(m_dir), FromBytes(backupName));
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

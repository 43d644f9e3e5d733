#include "ReplacingFile.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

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

// The file that is replaced: a symbolic link is followed to the file it names.
bool ResolveTarget(const std::string& path, std::string* target)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        *target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return false;
    *target = resolved;
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

// Makes the rename in the folder of path durable.
void SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The pattern of the temporary name: the file's name and ".XXXXXX", the name cut (never inside a
// UTF-8 character) so that the whole fits the longest name the folder allows and the longest
// path. A valid name of 249 to 255 bytes must not make every write fail.
std::string TempPattern(const std::string& target)
{
    static const char suffix[] = ".XXXXXX";
    const size_t suffixLength = sizeof suffix - 1;
    const size_t slash = target.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    long longest = ::pathconf(FolderOf(target).c_str(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    size_t room = (size_t)longest > suffixLength ? (size_t)longest - suffixLength : 0;
    const size_t pathRoom = PATH_MAX - 1 - suffixLength;
    room = std::min(room, pathRoom > nameAt ? pathRoom - nameAt : 0);
    size_t keep = std::min(target.size() - nameAt, room);
    if (keep < target.size() - nameAt)
        while (keep > 0 && ((unsigned char)target[nameAt + keep] & 0xC0) == 0x80)
            --keep;
    return target.substr(0, nameAt + keep) + suffix;
}

// Creates a new file of the pattern's name, its "XXXXXX" replaced by characters that make it
// unique, with the permissions the process's mask allows (mkstemp would give 0600). Never opens an
// existing file or follows a link. Returns the descriptor, or -1 with errno set.
int CreateUnique(std::string* pattern)
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned long long counter = 0;
    const size_t at = pattern->size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        unsigned long long v = (unsigned long long)now.tv_nsec * 6364136223846793005ULL +
                               (unsigned long long)::getpid() * 1442695040888963407ULL +
                               ++counter * 0x9E3779B97F4A7C15ULL;
        for (size_t i = 0; i < 6; ++i, v /= 62)
            (*pattern)[at + i] = chars[v % 62];
        const int fd =
            ::open(pattern->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

ReplacingFile::~ReplacingFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool ReplacingFile::Fail(const char* what, int error)
{
    m_error = wxString::Format("Could not %s '%s': %s.", what, m_path,
                               wxSysErrorMsgStr((unsigned long)error));
    return false;
}

bool ReplacingFile::Create(const wxString& path)
{
    m_path = path;
    const std::string name(path.fn_str());
    if (name.empty())
        return Fail("write the file", path.empty() ? ENOENT : EILSEQ);
    if (!ResolveTarget(name, &m_target))
        return Fail("write the file", errno);
    struct stat st;
    m_replaces = ::stat(m_target.c_str(), &st) == 0;
    if (m_replaces) {
        if (S_ISDIR(st.st_mode))
            return Fail("write the file", EISDIR);
        m_mode = st.st_mode & 07777;
    }
    std::string temp = TempPattern(m_target);
    m_fd = CreateUnique(&temp);
    if (m_fd < 0)
        return Fail("write the file", errno);
    m_temp = temp;
    // A new file has the permissions that the process's mask gives; one that replaces a file
    // gets that file's own, set now so that a writer that rewrites it by name keeps them too.
    if (!KeepMode(m_fd))
        return Fail("write the file", errno);
    return true;
}

bool ReplacingFile::KeepMode(int fd) const
{
    if (!m_replaces)
        return true;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    // Changed only where they differ: a file system without permissions (a memory card's)
    // refuses any change, and gives every file the same ones anyway.
    return (st.st_mode & 07777) == m_mode || ::fchmod(fd, m_mode) == 0;
}

bool ReplacingFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return Fail("write the file", EBADF);
    if (!WriteAll(m_fd, (const char*)data, size))
        return Fail("write the file", errno);
    return true;
}

void ReplacingFile::HandOver()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool ReplacingFile::Commit()
{
    if (m_temp.empty())
        return Fail("write the file", EBADF);
    // A handed-over file is the writer's: it gets the permissions here, and goes to the disk.
    const bool handedOver = m_fd < 0;
    if (handedOver) {
        m_fd = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0 || !KeepMode(m_fd))
            return Fail("write the file", errno);
    }
    bool ok = ::fsync(m_fd) == 0;
    int error = errno;
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    m_fd = -1;
    if (!ok)
        return Fail("write the file", error);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return Fail("replace the file", errno);
    m_temp.clear();
    SyncFolder(m_target);
    return true;
}

bool CopyReplacing(const wxString& source, const wxString& destination, wxString* error)
{
    const std::string name(source.fn_str());
    const int in = name.empty() ? -1 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int reason = in < 0 ? (name.empty() ? ENOENT : errno) : 0;
        if (in >= 0)
            ::close(in);
        *error = reason != 0
                     ? wxString::Format("Could not read the file '%s': %s.", source,
                                        wxSysErrorMsgStr((unsigned long)reason))
                     : wxString::Format("Could not read the file '%s': it is not a regular file.",
                                        source);
        return false;
    }
    ReplacingFile out;
    bool ok = out.Create(destination);
    char buf[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = wxString::Format("Could not read the file '%s': %s.", source,
                                      wxSysErrorMsgStr((unsigned long)errno));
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

// A small file system for tests of full disks and memory cards: a tmpfs of a few kilobytes,
// mounted on a folder of the test. It is mounted in a mount namespace of the calling thread's own
// (made once, with every mount private to it), so that nothing outside the test sees it and a test
// that dies leaves nothing mounted. Where mounting is not allowed, Ok() is false and Why() says so.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk
{
public:
    SmallDisk(const std::string& folder, size_t bytes) : m_folder(folder)
    {
        static int privateNamespace = -1; // errno of the first attempt, 0 when it worked
        if (privateNamespace < 0) {
            privateNamespace = 0;
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                privateNamespace = errno;
        }
        if (privateNamespace != 0) {
            m_why = std::string("no private mount namespace: ") + std::strerror(privateNamespace);
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tessel-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            m_why = "cannot mount a tmpfs on " + folder + ": " + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ok() const { return m_mounted; }

    // From now on nothing can be written to it, as on a card whose lock is set.
    bool ReadOnly()
    {
        return m_mounted && ::mount(nullptr, m_folder.c_str(), nullptr,
                                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }
    const std::string& Why() const { return m_why; }

    // Fills the disk to its last byte with the file `name`, leaving `spare` bytes of that file
    // to be removed again, so that exactly that much room is free. True when the disk is full.
    bool Fill(const std::string& name, size_t spare = 0)
    {
        const std::string path = m_folder + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        size_t written = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block, sizeof block);
            if (n > 0) {
                written += (size_t)n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        const bool full = errno == ENOSPC;
        const bool ok = full && spare <= written &&
                        (spare == 0 || ::ftruncate(fd, (off_t)(written - spare)) == 0);
        ::close(fd);
        return ok;
    }

private:
    std::string m_folder;
    std::string m_why;
    bool m_mounted = false;
};

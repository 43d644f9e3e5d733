// Test helpers for the relay interface: the simulator as a child process, and a fake USB device
// tree that device discovery is pointed at.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Checks `cond` every few milliseconds until it holds or `ms` have passed; whether it holds. The
// bound is generous: it only decides how long a real failure takes to report.
bool PollUntil(const std::function<bool()>& cond, int ms = 10000);

// Runs tools/k5194-sim from the stage tree with the given switches, logging what it receives.
// The process ends with this object (and with the test program, should that die first).
class RelaySim
{
public:
    explicit RelaySim(const std::vector<std::string>& switches = {});
    ~RelaySim();
    RelaySim(const RelaySim&) = delete;
    RelaySim& operator=(const RelaySim&) = delete;

    // The simulator's terminal, for example "/dev/pts/3"; empty when it did not start.
    const std::string& Port() const { return m_port; }

    // Lines logged so far.
    std::vector<std::string> Log() const;

    // Waits (at most `ms`) until a logged line starts with `prefix`; returns that line or "".
    std::string WaitForLog(const std::string& prefix, int ms = 10000) const;

private:
    int m_pid = -1;
    std::string m_dir;
    std::string m_port;
};

// A folder holding sysfs/ (in place of /sys/bus/usb/devices) and dev/ (in place of /dev), the
// folders of the made-up machine (FakeSystem.h) for the lifetime of this object.
class FakeUsbTree
{
public:
    FakeUsbTree();
    ~FakeUsbTree();
    FakeUsbTree(const FakeUsbTree&) = delete;
    FakeUsbTree& operator=(const FakeUsbTree&) = delete;

    // A USB entry as the kernel shows it: a link in sysfs/ to a device folder holding `modalias`
    // (none when empty) and, unless `ttys` is null, a "tty" folder with one folder per name.
    void AddDevice(const std::string& name, const std::string& modalias,
                   const std::vector<std::string>* ttys);
    // The same as a plain folder in sysfs/ instead of a link.
    void AddFolderDevice(const std::string& name, const std::string& modalias,
                         const std::vector<std::string>& ttys);
    // dev/<name> leading to `target` (the simulator's terminal).
    void LinkPort(const std::string& name, const std::string& target);

    std::string Root() const { return m_dir; }
    std::string Sysfs() const { return m_dir + "/sysfs"; }
    std::string Dev() const { return m_dir + "/dev/"; } // with the separator, for port names

    // Entries of sysfs/ in the order the folder lists them, as discovery sees them.
    std::vector<std::string> ListingOrder() const;

private:
    void Fill(const std::string& folder, const std::string& modalias,
              const std::vector<std::string>* ttys);
    std::string m_dir;
};

// A new pseudo-terminal pair: returns its master side (non-blocking) and puts the path of its
// terminal side in *path; -1 when none could be made.
int OpenPseudoTerminal(std::string* path);

// A fresh temporary folder; removed with its contents by RemoveTree.
std::string MakeTempFolder();
void RemoveTree(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

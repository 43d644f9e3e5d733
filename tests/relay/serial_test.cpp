/*
 * Tests the serial port layer against pseudo-terminals, where the test holds the master side and
 * plays the other end of the line. serial_settings is checked first on its own, as a pure mapping
 * from rate, data bits, stop bits, parity and flow to termios fields. The other tests go through
 * serial_open and its HSERIAL handle: read, write, available, flush, parity check and close, plus
 * what each does on a closed, null or foreign handle. FakeUnsentOutput replaces the driver's
 * unsent-output count so write timeouts can be tested, and FakeFolders points port listing at a
 * temporary folder. Open descriptors are counted to check that refused or failed opens leave
 * nothing behind.
 */
#include "FakeSystem.h"
#include "RelaySim.h"
#include "serial.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace
{

TEST(SerialSettings, LineSettingsByTable)
{
    // Each row gives the arguments, then the expected speed constant, the cflag bits beyond CREAD,
    // CLOCAL and the speed, and the iflag.
    struct Case {
        long rate;
        int data, stop, parity, flow;
        speed_t speed;
        tcflag_t cflag; // beyond CREAD, CLOCAL and the speed
        tcflag_t iflag;
    } cases[] = {
        {115200, 8, 1, SERIAL_PARITY_NONE, SERIAL_FLOW_NONE, B115200, CS8, IGNBRK | IGNPAR},
        {9600, 7, 2, SERIAL_PARITY_ODD, SERIAL_FLOW_HARDWARE, B9600,
         CS7 | CSTOPB | PARENB | PARODD | CRTSCTS, IGNBRK | IGNPAR},
        {19200, 8, 1, SERIAL_PARITY_EVEN, SERIAL_FLOW_SOFTWARE, B19200, CS8 | PARENB,
         IGNBRK | IGNPAR | IXON | IXOFF},
        {38400, 5, 0, SERIAL_PARITY_MARK, SERIAL_FLOW_NONE, B38400, CS8 | PARENB | PARODD | CMSPAR,
         IGNBRK | IGNPAR},
        {57600, 6, 3, SERIAL_PARITY_SPACE, 9, B57600, CS8 | PARENB | CMSPAR, IGNBRK | IGNPAR},
        {230400, 8, 1, 7, SERIAL_FLOW_NONE, B230400, CS8, IGNBRK | IGNPAR},
        {576000, 8, 1, SERIAL_PARITY_NONE, SERIAL_FLOW_NONE, B576000, CS8, IGNBRK | IGNPAR},
        {1152000, 8, 1, SERIAL_PARITY_NONE, SERIAL_FLOW_NONE, B1152000, CS8, IGNBRK | IGNPAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        struct termios t;
        // The structure is filled with 0xA5, so any field that serial_settings leaves unset shows
        // up as a mismatch.
        memset(&t, 0xA5, sizeof t);
        ASSERT_TRUE(serial_settings(&t, c.rate, c.data, c.stop, c.parity, c.flow));
        EXPECT_EQ(CREAD | CLOCAL | c.speed | c.cflag, t.c_cflag);
        EXPECT_EQ(c.iflag, t.c_iflag);
        EXPECT_EQ(0u, t.c_oflag);
        EXPECT_EQ(0u, t.c_lflag);
        // The input and output speeds are both set to the speed from the table.
        EXPECT_EQ(c.speed, cfgetispeed(&t));
        EXPECT_EQ(c.speed, cfgetospeed(&t));
        for (cc_t cc : t.c_cc)
            EXPECT_EQ(0, cc); // VMIN and VTIME 0: reads return at once
    }
}

TEST(SerialSettings, UnlistedRateIsRefused)
{
    // Zero, a rate not in the table, a rate one above a listed one, and a negative rate are all
    // refused.
    for (long rate : {0L, 300L, 115201L, -9600L}) {
        struct termios t;
        EXPECT_FALSE(serial_settings(&t, rate, 8, 1, 0, 0)) << rate;
        // serial_open checks the rate too, even for a path that opens.
        EXPECT_EQ(nullptr, serial_open("/dev/null", rate, 8, 1, 0, 0)) << rate;
    }
}

int OpenDescriptors()
{
    // Counts entries in /proc/self/fd; this includes "." and ".." and the directory's own
    // descriptor, so only differences between two counts are meaningful.
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    return count;
}

// A pseudo-terminal pair made in the test: the port is its terminal side, the test plays the other
// end through the master.
class SerialPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // path gets the terminal side's name, and master is the test's end of the pair.
        master = OpenPseudoTerminal(&path);
        ASSERT_GE(master, 0);
        // A side held open by the test, so the terminal's settings can be looked at any time.
        keep = open(path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(keep, 0);
    }
    void TearDown() override
    {
        close(keep);
        close(master);
    }

    // What the other end has received, once it is `want` bytes (or what came in time).
    std::string MasterRead(size_t want)
    {
        std::string got;
        // Reads what is there on each poll and stops once want bytes have arrived; if they do not,
        // it returns what came in time.
        PollUntil([&] {
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, (size_t)n);
            return got.size() >= want;
        });
        return got;
    }

    int master = -1, keep = -1;
    std::string path;
};

TEST_F(SerialPort, OpenSetsRawLineAndCloseRestoresTheSettingsBefore)
{
    struct termios before;
    ASSERT_EQ(0, tcgetattr(keep, &before));
    // Sets canonical mode, echo and 9600 output speed, so there is a non-raw state to restore.
    before.c_lflag |= ICANON | ECHO;
    cfsetospeed(&before, B9600);
    ASSERT_EQ(0, tcsetattr(keep, TCSANOW, &before));
    // Read back, so before holds what the driver actually stored rather than what was asked for.
    ASSERT_EQ(0, tcgetattr(keep, &before));

    HSERIAL h = serial_open(path.c_str(), 115200, 8, 1, 0, 0);
    ASSERT_NE(nullptr, h);
    EXPECT_TRUE(serial_isopen(h));
    struct termios during;
    ASSERT_EQ(0, tcgetattr(keep, &during));
    // While the port is open, the line is raw at 115200, and VMIN is 0 so reads do not wait.
    EXPECT_EQ(0u, during.c_lflag & (ICANON | ECHO));
    EXPECT_EQ((speed_t)B115200, cfgetospeed(&during));
    EXPECT_EQ(0, during.c_cc[VMIN]);

    serial_close(h);
    EXPECT_FALSE(serial_isopen(h));
    struct termios after;
    ASSERT_EQ(0, tcgetattr(keep, &after));
    // Closing puts back the flags that were read before the open.
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
}

TEST_F(SerialPort, WriteReadAvailableAndClose)
{
    HSERIAL h = serial_open(path.c_str(), 115200, 8, 1, 0, 0);
    ASSERT_NE(nullptr, h);

    const unsigned char out[] = {0x00, 0x41, 0xFF};
    EXPECT_EQ(3, serial_write(h, out, 3));
    EXPECT_EQ(std::string("\x00\x41\xFF", 3), MasterRead(3));

    // Nothing received: 0 at once, and the port stays open.
    unsigned char in[8];
    // VMIN and VTIME are 0, so a read with nothing waiting returns 0 straight away instead of
    // blocking.
    EXPECT_EQ(0, serial_read(h, in, sizeof in));
    EXPECT_TRUE(serial_isopen(h));

    ASSERT_EQ(4, write(master, "\r\nxy", 4));
    EXPECT_TRUE(PollUntil([&] { return serial_available(h) >= 4; }));
    EXPECT_EQ(4, serial_available(h));
    EXPECT_EQ(3, serial_read(h, in, 3));  // never more than asked for
    // CR and LF arrive as sent, which shows no line-end translation.
    EXPECT_EQ(0, memcmp(in, "\r\nx", 3)); // raw: no line-end translation
    EXPECT_EQ(1, serial_read(h, in, sizeof in));
    EXPECT_EQ('y', in[0]);

    serial_close(h);
    // Calling close twice is harmless; after that, every call returns 0 or false.
    serial_close(h); // a second close does nothing
    EXPECT_FALSE(serial_isopen(h));
    EXPECT_EQ(0, serial_write(h, out, 3));
    EXPECT_EQ(0, serial_read(h, in, sizeof in));
    EXPECT_EQ(0, serial_available(h));
    EXPECT_EQ(0u, serial_getlines(h));
}

TEST_F(SerialPort, BytesJustWrittenSurviveTheClose)
{
    HSERIAL h = serial_open(path.c_str(), 115200, 8, 1, 0, 0);
    ASSERT_NE(nullptr, h);
    const unsigned char out[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(8, serial_write(h, out, 8));
    // Close happens before the master reads; the 8 bytes must still arrive.
    serial_close(h); // before the other end has read anything
    EXPECT_EQ(std::string("\1\2\3\4\5\6\7\10"), MasterRead(8));
}

TEST_F(SerialPort, ParityCheckAndFlush)
{
    HSERIAL h = serial_open(path.c_str(), 115200, 8, 1, 0, 0);
    ASSERT_NE(nullptr, h);
    struct termios t;
    // Turning the check on sets INPCK and PARMRK and clears IGNBRK and IGNPAR; turning it off goes
    // back to IGNBRK|IGNPAR with neither check bit.
    serial_paritycheck(h, true);
    ASSERT_EQ(0, tcgetattr(keep, &t));
    EXPECT_EQ(tcflag_t(INPCK | PARMRK), t.c_iflag & (IGNBRK | IGNPAR | PARMRK | INPCK));
    serial_paritycheck(h, false);
    ASSERT_EQ(0, tcgetattr(keep, &t));
    EXPECT_EQ(tcflag_t(IGNBRK | IGNPAR), t.c_iflag & (IGNBRK | IGNPAR | PARMRK | INPCK));

    // Puts five bytes in the input queue, which flush must then drop.
    ASSERT_EQ(5, write(master, "stale", 5));
    EXPECT_TRUE(PollUntil([&] { return serial_available(h) >= 5; }));
    ASSERT_EQ(5, serial_available(h));
    EXPECT_TRUE(serial_flush(h)); // received bytes are dropped
    EXPECT_EQ(0, serial_available(h));
    unsigned char in[8];
    EXPECT_EQ(0, serial_read(h, in, sizeof in));
    serial_close(h);
}

TEST_F(SerialPort, OutputThatNeverLeavesIsDiscardedAfterALimit)
{
    // An interface that stops taking data: its output queue never empties. (A pseudo-terminal
    // reports its output as sent at once, so the driver's count is replaced here.)
    static int polls;
    // polls is static because the callbacks are lambdas without captures, and these can reach
    // static variables.
    polls = 0;
    FakeUnsentOutput(
        [](int) {
            ++polls;
            // The fake always reports 64 unsent bytes, so the output never drains.
            return 64;
        },
        200);
    HSERIAL h = serial_open(path.c_str(), 115200, 8, 1, 0, 0);
    ASSERT_NE(nullptr, h);
    const unsigned char out[] = {1, 2, 3};
    // After the wait gives up the write returns -1, and the port stays open.
    EXPECT_EQ(-1, serial_write(h, out, 3)); // the caller learns that nothing was sent
    EXPECT_GT(polls, 2);                    // after waiting, not at once
    EXPECT_TRUE(serial_isopen(h));
    polls = 0;
    EXPECT_FALSE(serial_flush(h));
    EXPECT_GT(polls, 2);
    polls = 0;
    // Close waits for the same limit and then closes anyway.
    serial_close(h); // returns all the same
    EXPECT_GT(polls, 2);
    EXPECT_FALSE(serial_isopen(h));

    // A queue that empties after a few looks: the write waited for it and succeeded.
    polls = 0;
    // Reports 16 for polls 0, 1 and 2 and 0 on the fourth look, so polls ends at exactly 4.
    FakeUnsentOutput([](int) { return polls++ < 3 ? 16 : 0; }, 200);
    h = serial_open(path.c_str(), 115200, 8, 1, 0, 0);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(3, serial_write(h, out, 3));
    EXPECT_EQ(4, polls);
    EXPECT_TRUE(serial_flush(h));
    serial_close(h);
    // Puts the driver's real count back for the tests after this one.
    FakeUnsentOutput(nullptr, 0);
}

TEST_F(SerialPort, FourSlotsAndNoMore)
{
    // Baseline taken before any open, compared at the end to show every descriptor was closed.
    const int descriptors = OpenDescriptors();
    HSERIAL h[SERIAL_SLOTS];
    for (HSERIAL& s : h) {
        s = serial_open(path.c_str(), 115200, 8, 1, 0, 0);
        ASSERT_NE(nullptr, s);
    }
    // Each of the SERIAL_SLOTS handles is different from the others.
    for (int i = 0; i < SERIAL_SLOTS; ++i)
        for (int j = 0; j < i; ++j)
            EXPECT_NE(h[i], h[j]);
    const int open4 = OpenDescriptors();
    EXPECT_EQ(nullptr, serial_open(path.c_str(), 115200, 8, 1, 0, 0));
    // The refused extra open must not leave a descriptor behind.
    EXPECT_EQ(open4, OpenDescriptors()); // nothing opened for the refused fifth

    serial_close(h[2]);
    HSERIAL again = serial_open(path.c_str(), 115200, 8, 1, 0, 0);
    // Reopening after closing h[2] reuses that slot, so the new handle is equal to h[2] and the
    // old handle counts as open again.
    EXPECT_EQ(h[2], again); // the first free slot, and the old handle refers to it
    EXPECT_TRUE(serial_isopen(h[2]));
    for (HSERIAL s : h)
        serial_close(s);
    EXPECT_EQ(descriptors, OpenDescriptors());
}

TEST_F(SerialPort, BareNameIsLookedForUnderDev)
{
    // OpenPseudoTerminal gives a path under /dev/; passing just the part after "/dev/" must still
    // open it.
    ASSERT_EQ(0, path.compare(0, 5, "/dev/"));
    HSERIAL h = serial_open(path.c_str() + 5, 115200, 8, 1, 0, 0); // "pts/N"
    ASSERT_NE(nullptr, h);
    serial_close(h);
}

TEST(SerialOpen, FailuresLeaveNothingOpen)
{
    const std::string dir = MakeTempFolder();
    WriteFile(dir + "/file", "not a terminal");
    const int descriptors = OpenDescriptors();
    // The ports are: a path beneath a plain file, a missing file, a plain file that is not a
    // terminal, an empty name, and a 200-character name.
    for (const std::string& port : {dir + "/file/ttyACM0", dir + "/missing", dir + "/file",
                                    std::string(), std::string(200, 'x')}) {
        EXPECT_EQ(nullptr, serial_open(port.c_str(), 115200, 8, 1, 0, 0)) << port;
        // After each failure the descriptor count is back at the baseline.
        EXPECT_EQ(descriptors, OpenDescriptors()) << port;
    }
    EXPECT_EQ(nullptr, serial_open(nullptr, 115200, 8, 1, 0, 0));
    RemoveTree(dir);
}

TEST(SerialHandle, NullAndForeignHandlesAreNotOpen)
{
    int elsewhere = 0;
    // A null handle and a pointer that serial_open never returned are both treated as not open.
    for (HSERIAL h : {HSERIAL(nullptr), &elsewhere}) {
        unsigned char b[4] = {};
        EXPECT_FALSE(serial_isopen(h));
        EXPECT_EQ(0, serial_write(h, b, 4));
        EXPECT_EQ(0, serial_read(h, b, 4));
        EXPECT_EQ(0, serial_available(h));
        EXPECT_EQ(0u, serial_getlines(h));
        serial_close(h);
        serial_flush(h);
        serial_setline(h, SERIAL_LINE_DTR, true);
        serial_paritycheck(h, true);
    }
    // Nothing was written through the foreign handle.
    EXPECT_EQ(0, elsewhere);
}

class SerialList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = MakeTempFolder();
        // Empty files named like ports: only names made of ttyACM, ttyUSB or ttyS followed by
        // digits count, so ttyS, ttySx, tty0, console and ttyAMA0 are left out.
        for (const char* name : {"ttyS10", "ttyUSB10", "ttyS2", "ttyACM1", "ttyUSB2", "ttyS0",
                                 "ttyACM0", "ttyS", "ttySx", "tty0", "console", "ttyAMA0"})
            WriteFile(dir + "/" + name, "");
        // Port listing looks in this folder instead of /dev.
        FakeFolders(nullptr, dir.c_str());
    }
    void TearDown() override
    {
        FakeFolders(nullptr, nullptr);
        RemoveTree(dir);
    }
    std::string dir;
};

TEST_F(SerialList, PortsSortedUsbFirstAndByNumber)
{
    char* list[10];
    // The array is filled with 0x55 bytes, so the slots after the last name must be set to null
    // explicitly.
    memset(list, 0x55, sizeof list);
    ASSERT_EQ(7, serial_listports(list, 10));
    // ttyACM comes first, then ttyUSB, then ttyS, and numbers sort by value, so ttyUSB2 comes
    // before ttyUSB10.
    const char* expected[] = {"ttyACM0", "ttyACM1", "ttyUSB2", "ttyUSB10",
                              "ttyS0",   "ttyS2",   "ttyS10"};
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(nullptr, list[i]);
        EXPECT_STREQ(expected[i], list[i]);
        // Each name is allocated separately and the caller frees it.
        free(list[i]);
    }
    for (int i = 7; i < 10; ++i)
        EXPECT_EQ(nullptr, list[i]);
}

TEST_F(SerialList, ShortArrayGetsSomeAndCountsAll)
{
    // With no room, the total is still counted and nothing is written.
    EXPECT_EQ(7, serial_listports(nullptr, 0));
    char* one[1] = {nullptr};
    EXPECT_EQ(7, serial_listports(one, 0));
    EXPECT_EQ(nullptr, one[0]);

    char* three[3];
    ASSERT_EQ(7, serial_listports(three, 3));
    for (char* name : three)
        ASSERT_NE(nullptr, name);
    // Whichever three the folder listed first, they come back in port order.
    auto rank = [](const char* n) {
        const char* order[] = {"ttyACM0", "ttyACM1", "ttyUSB2", "ttyUSB10",
                               "ttyS0",   "ttyS2",   "ttyS10"};
        for (int i = 0; i < 7; ++i)
            if (strcmp(order[i], n) == 0)
                return i;
        return -1;
    };
    // The three names come back in rising rank, so they are sorted among themselves.
    EXPECT_LT(rank(three[0]), rank(three[1]));
    EXPECT_LT(rank(three[1]), rank(three[2]));
    EXPECT_GE(rank(three[0]), 0);
    for (char* name : three)
        free(name);
}

TEST(SerialListFolder, UnreadableFolderGivesNone)
{
    const std::string dir = MakeTempFolder();
    WriteFile(dir + "/file", "");
    FakeFolders(nullptr, (dir + "/file").c_str());
    // The slots start at a non-null value, to show they are set to null on failure.
    char* list[2] = {reinterpret_cast<char*>(1), reinterpret_cast<char*>(1)};
    // A plain file in place of the folder cannot be listed, so the count is 0.
    EXPECT_EQ(0, serial_listports(list, 2));
    EXPECT_EQ(nullptr, list[0]);
    EXPECT_EQ(nullptr, list[1]);
    FakeFolders(nullptr, nullptr);
    RemoveTree(dir);
}

} // namespace

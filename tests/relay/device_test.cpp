// Relay interface access, end to end against the simulator on a pseudo-terminal, with discovery
// pointed at a fake USB device tree.
#include "FakeSystem.h"
#include "RelaySim.h"
#include "device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A modalias line naming the interface's vendor and product; it ends in a newline, and every test
// that expects a match uses it as is.
const char* const kModalias = "usb:v4B35p5194d0100dc02dsc00dp00ic02isc02ip01in00\n";

TEST(DevicePin, FixedValuesInRange)
{
    // Pins are printed on buttons: these values must never change.
    struct Case {
        // Expected pin for each serial, including both ends of the uint16_t range, 0 and 65535.
        uint16_t serial, pin;
    } known[] = {{1, 4908}, {2005, 9239}, {10999, 8186}, {0, 317}, {65535, 1107}};
    for (const Case& c : known)
        EXPECT_EQ(c.pin, device_pin_for_serial(c.serial)) << c.serial;

    // Tally of how many serials map to each pin, indexed by pin, so the pin must stay below 10000
    // to index safely.
    std::vector<int> seen(10000, 0);
    // Walks every one of the 65536 serials; unsigned is used because a uint16_t counter could
    // never exceed 65535 and the loop would not end.
    for (unsigned s = 0; s <= 65535; ++s) {
        const uint16_t pin = device_pin_for_serial((uint16_t)s);
        ASSERT_GE(pin, 1) << s;
        ASSERT_LE(pin, 9999) << s;
        // With 65536 serials over 9999 pins the average is about 6.6 per pin, so a limit of 25
        // leaves room while still catching clustering.
        ++seen[pin];
    }
    // Spread out: no pin is shared by a crowd of serials.
    EXPECT_LT(*std::max_element(seen.begin(), seen.end()), 25);
}

TEST(DeviceModalias, MatchesTheInterfaceOnly)
{
    // Each case is a modalias text and whether it should match; a match needs the text to start
    // with lowercase "usb:" and to hold both a "v" and a "p" marker, in either order, each
    // followed by exactly four hexadecimal digits equal to the expected value.
    struct Case {
        const char* text;
        bool match;
    } cases[] = {
        {kModalias, true},
        {"usb:v4b35p5194d0100", true}, // either case of hexadecimal digits
        {"usb:v4B35p5194", true},
        {"usb:p5194v4B35", true}, // the markers are found anywhere
        {"usb:v4B36p5194d0100", false},
        {"usb:v4B35p5195d0100", false},
        {"usb:v4B3p5194", false}, // three digits
        {"usb:v4B35p519", false},
        {"usb:v 4B35p5194", false},
        {"usb:v+B35p5194", false},
        {"usb:v0x4Bp5194", false},
        {"usb:v4B35", false},
        {"usb:p5194", false},
        {"USB:v4B35p5194", false},
        {"pci:v4B35p5194", false},
        {" usb:v4B35p5194", false},
        {"usb:", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, device_modalias_matches(c.text, K5194_USB_VENDOR, K5194_USB_PRODUCT))
            << c.text;
    // A null text is a non-match rather than a crash.
    EXPECT_FALSE(device_modalias_matches(nullptr, K5194_USB_VENDOR, K5194_USB_PRODUCT));
}

// Links 5, 2001, 0, 10999; firmware 0x1234; script flag 0x0100 (any non-zero value counts).
const unsigned char kReply[12] = {0x05, 0x00, 0xD1, 0x07, 0x00, 0x00,
                                  0xF7, 0x2A, 0x34, 0x12, 0x00, 0x01};

TEST(DeviceReply, AssembledFromPiecesAndDecoded)
{
    struct Case {
        // Sizes handed to device_reply_add one after another; a zero or negative size must take
        // nothing.
        std::vector<int> pieces;
        bool complete;
    } cases[] = {
        {{12}, true},       {{5, 7}, true},   {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true},
        {{0, 0, 12}, true}, {{11}, false},    {{}, false},
        {{6, 5}, false},    {{-3, 12}, true},
    };
    for (const Case& c : cases) {
        // Starts with an empty buffer and a count of zero, which is the state device_reply_add
        // expects.
        device_reply reply = {{0}, 0};
        size_t offset = 0;
        for (int piece : c.pieces) {
            // No case offers more than is still missing, so every positive piece is taken whole.
            EXPECT_LE(piece, device_reply_missing(&reply));
            const int took = device_reply_add(&reply, kReply + offset, piece);
            // A positive piece is taken in full; zero and negative pieces are taken as 0, so the
            // offset into kReply does not move for them.
            EXPECT_EQ(piece > 0 ? piece : 0, took);
            offset += (size_t)took;
        }
        // Sentinel 9s show whether decode wrote to the outputs; an incomplete reply must leave
        // every one of them untouched.
        uint16_t links[4] = {9, 9, 9, 9}, firmware = 9;
        bool script = false;
        EXPECT_EQ(c.complete, device_reply_decode(&reply, links, &firmware, &script));
        if (c.complete) {
            EXPECT_EQ(0, device_reply_missing(&reply));
            EXPECT_EQ((std::vector<uint16_t>{5, 2001, 0, 10999}),
                      std::vector<uint16_t>(links, links + 4));
            EXPECT_EQ(0x1234, firmware);
            EXPECT_TRUE(script);
        } else {
            EXPECT_EQ((std::vector<uint16_t>{9, 9, 9, 9}), std::vector<uint16_t>(links, links + 4));
            EXPECT_EQ(9, firmware);
            EXPECT_FALSE(script);
        }
    }
}

TEST(DeviceReply, NeverTakesMoreThanTwelve)
{
    // Forty bytes of 0xAB, more than a reply can hold, to check that the count stops at twelve.
    unsigned char big[40];
    memset(big, 0xAB, sizeof big);
    device_reply reply = {{0}, 0};
    EXPECT_EQ(5, device_reply_add(&reply, big, 5));
    // After 5 bytes, only 7 are missing, so an offer of 40 takes 7; a further offer takes 0.
    EXPECT_EQ(7, device_reply_add(&reply, big, 40));
    EXPECT_EQ(0, device_reply_add(&reply, big, 40));
    EXPECT_EQ(12, reply.count);
    uint16_t links[4] = {};
    // Null firmware and script pointers are skipped, and the links are still decoded.
    EXPECT_TRUE(device_reply_decode(&reply, links, nullptr, nullptr)); // outputs are optional
    // The fourth link is built from two 0xAB bytes, giving 0xABAB whatever the byte order.
    EXPECT_EQ(0xABAB, links[3]);
}

// --- discovery --------------------------------------------------------------------------------

TEST(DeviceFind, MissingTreeGivesNothingAndClearsBoth)
{
    // The fake tree is made but nothing is added; discovery is then pointed at a folder that does
    // not exist.
    FakeUsbTree tree;
    FakeFolders((tree.Root() + "/nowhere").c_str(), (tree.Root() + "/dev").c_str());
    // Both buffers start filled with text, to check that a failed search empties them.
    char port[64] = "stale", serial[32] = "stale";
    EXPECT_FALSE(device_find_port(0, port, sizeof port, serial, sizeof serial));
    EXPECT_STREQ("", port);
    EXPECT_STREQ("", serial);
}

TEST(DeviceFind, SkipsDecoysAndFindsTheInterface)
{
    // Each device from 1-1 to 1-11 is a decoy that must be skipped; only 2-1:1.0 is a real match.
    FakeUsbTree tree;
    const std::vector<std::string> acm0 = {"ttyACM0"};
    tree.AddDevice("1-1", "usb:v4B36p5194d0100", &acm0);                       // other vendor
    tree.AddDevice("1-2", "usb:v4B35p5195d0100", &acm0);                       // other product
    tree.AddDevice("1-3", kModalias, nullptr);                                 // no tty folder
    tree.AddDevice("1-4", "", &acm0);                                          // no modalias
    tree.AddDevice("1-5", "usb:v4B3p5194d0100", &acm0);                        // three digits
    tree.AddDevice("1-6", "pci:v4B35p5194", &acm0);                            // not USB
    // A folder whose name starts with a dot is skipped even though its contents would match.
    tree.AddFolderDevice(".1-7", kModalias, acm0);                             // hidden folder
    WriteFile(tree.Sysfs() + "/1-8", kModalias);                               // a plain file
    symlink((tree.Root() + "/gone").c_str(), (tree.Sysfs() + "/1-9").c_str()); // dangling link
    tree.AddDevice("1-10", "", &acm0);
    // A folder in place of the modalias file must be passed over, not treated as a match or an
    // error that stops the scan.
    mkdir((tree.Root() + "/devices/1-10/modalias").c_str(), 0755); // modalias is no file
    tree.AddDevice("1-11", std::string(100000, 'u'), &acm0);       // huge and wrong
    // The interface, its tty folder holding decoys of its own.
    const std::vector<std::string> ttys = {"ttyACM3"};
    // The real interface's modalias is followed by 100000 extra bytes; a match must still be found
    // from the start of the text.
    tree.AddDevice("2-1:1.0", kModalias + std::string(100000, 'x'), &ttys);
    // A plain file and a hidden folder inside the tty folder must not count as terminals; ttyACM3
    // must be the only one.
    WriteFile(tree.Root() + "/devices/2-1:1.0/tty/notatty", "");
    mkdir((tree.Root() + "/devices/2-1:1.0/tty/.hidden").c_str(), 0755);

    char port[64], serial[32] = "x";
    // Index 0 picks the first matching terminal.
    ASSERT_TRUE(device_find_port(0, port, sizeof port, serial, sizeof serial));
    EXPECT_EQ(tree.Dev() + "ttyACM3", port);
    // No serial is found for this device, so the serial comes back as an empty string.
    EXPECT_STREQ("", serial);
    // There is only one match, so index 1 fails and the port buffer is emptied again.
    EXPECT_FALSE(device_find_port(1, port, sizeof port, serial, sizeof serial));
    EXPECT_STREQ("", port);
    EXPECT_FALSE(device_find_port(-1, port, sizeof port, serial, sizeof serial));
}

TEST(DeviceFind, IndexCountsTerminalsAcrossInterfacesInListingOrder)
{
    FakeUsbTree tree;
    // a, b and c name terminals for the interfaces, and each is placed under its own device entry.
    const std::vector<std::string> a = {"ttyACM0"}, b = {"ttyUSB4"}, c = {"ttyACM7"};
    tree.AddDevice("3-1", kModalias, &a);
    // Same terminal name as 3-1 but a non-matching modalias, so it must not count.
    tree.AddDevice("3-2", "usb:v0000p0000", &a);
    tree.AddDevice("3-3", kModalias, &b);
    tree.AddFolderDevice("3-4", kModalias, c); // a plain folder counts as well as a link
    const std::vector<std::string> d = {"ttyACM5"};
    // In contrast to the hidden folder in the test above, a hidden name on a link does not exclude
    // it.
    tree.AddDevice(".3-5", kModalias, &d); // a link counts whatever its name

    std::vector<std::string> expected;
    // The index follows the order in which the folder is listed, not sorted names, so the expected
    // list is built from the tree's own listing order.
    for (const std::string& name : tree.ListingOrder())
        if (name == "3-1")
            expected.push_back(tree.Dev() + "ttyACM0");
        else if (name == "3-3")
            expected.push_back(tree.Dev() + "ttyUSB4");
        else if (name == "3-4")
            expected.push_back(tree.Dev() + "ttyACM7");
        else if (name == ".3-5")
            expected.push_back(tree.Dev() + "ttyACM5");
    // Four matches are expected: 3-1, 3-3, 3-4 and .3-5.
    ASSERT_EQ(4u, expected.size());

    char port[64], serial[32];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(device_find_port(i, port, sizeof port, serial, sizeof serial)) << i;
        EXPECT_EQ(expected[i], port) << i;
    }
    // Index 4 is one past the last match.
    EXPECT_FALSE(device_find_port(4, port, sizeof port, serial, sizeof serial));
}

TEST(DeviceFind, NameIsCutToTheBuffer)
{
    FakeUsbTree tree;
    // The terminal name is 200 characters long, so the full path is longer than the 64-byte buffer
    // this test also uses.
    const std::string name(200, 'n'); // longer than the utility's buffer
    const std::vector<std::string> ttys = {name};
    tree.AddDevice("1-1", kModalias, &ttys);
    const std::string full = tree.Dev() + name;

    // Buffer sizes: 1 holds only the terminator, so the search is reported as failed; 10 and 64
    // cut the path; full.size() cuts off its last character; full.size()+1 holds it whole.
    for (size_t size : {size_t(1), size_t(10), size_t(64), full.size(), full.size() + 1}) {
        // The buffer is 16 bytes larger than the size that is passed in, filled with 'Z', so any
        // byte written past the size shows up.
        std::vector<char> port(size + 16, 'Z');
        // A serial size of 1 leaves room only for the terminator: serial[0] becomes '\0' and
        // serial[1] must keep its 'b'.
        char serial[4] = "abc";
        const bool found = device_find_port(0, port.data(), size, serial, 1);
        EXPECT_EQ(size > 1, found) << size;
        // Size 1 gives substr(0, 0), the empty string.
        EXPECT_EQ(full.substr(0, size - 1), std::string(port.data())) << size;
        for (size_t i = size; i < port.size(); ++i)
            ASSERT_EQ('Z', port[i]) << size; // nothing written past the buffer
        EXPECT_EQ('\0', serial[0]);
        EXPECT_EQ('b', serial[1]);
    }
    char serial[4];
    // A null port buffer makes the search fail.
    EXPECT_FALSE(device_find_port(0, nullptr, 64, serial, sizeof serial));
}

// --- exchanges with the simulator ---------------------------------------------------------------

// The simulator behind a fake tree: discovery finds it as <dev>/ttyACM0.
class RelayDevice : public ::testing::Test
{
protected:
    // Starts a simulator with the given switches, links the fake /dev/ttyACM0 to its
    // pseudo-terminal and resolves port through discovery; each test calls this before it uses
    // port.
    void Start(std::vector<std::string> switches)
    {
        sim.reset(new RelaySim(switches));
        // An empty port name means the simulator did not start, so nothing after this can work.
        ASSERT_FALSE(sim->Port().empty()) << "the simulator did not start";
        const std::vector<std::string> ttys = {"ttyACM0"};
        tree.AddDevice("1-1:1.0", kModalias, &ttys);
        // Makes the fake /dev entry for ttyACM0 point at the simulator's real pseudo-terminal.
        tree.LinkPort("ttyACM0", sim->Port());
        char serial[32];
        // Discovery must find this same ttyACM0; the serial it finds is not used.
        ASSERT_TRUE(device_find_port(0, port, sizeof port, serial, sizeof serial));
    }

    FakeUsbTree tree;
    std::unique_ptr<RelaySim> sim;
    // Stays empty until Start has run.
    char port[64] = "";
};

TEST_F(RelayDevice, ScanReadsTableFirmwareAndScript)
{
    // The link table is four values, one of them at the top of its range; the firmware is reported
    // as 321 and a script is flagged.
    Start({"--links", "5,2005,0,10999", "--firmware", "321", "--script"});
    EXPECT_TRUE(device_probe(port));
    uint16_t links[4] = {1, 1, 1, 1}, firmware = 0;
    bool script = false;
    // The last argument false makes this a read; the 1s in links must all be replaced.
    ASSERT_TRUE(device_exchange_links(port, links, &firmware, &script, false));
    EXPECT_EQ((std::vector<uint16_t>{5, 2005, 0, 10999}), std::vector<uint16_t>(links, links + 4));
    EXPECT_EQ(321, firmware);
    EXPECT_TRUE(script);
    // Checks the exact command bytes the simulator logged for a read.
    EXPECT_EQ("read 94 51 ff ff", sim->WaitForLog("read"));
}

TEST_F(RelayDevice, WriteSendsTheTableAndTakesTheAnswer)
{
    Start({"--links", "7,7,7,7", "--firmware", "2"});
    // Values chosen so each byte is distinct: 258 is 0x0102, so it shows up as "02 01" in the
    // logged write, low byte first; 10999 shows up as "f7 2a".
    uint16_t links[4] = {1, 258, 0, 10999};
    ASSERT_TRUE(device_exchange_links(port, links, nullptr, nullptr, true));
    EXPECT_EQ("write 94 51 ff ff 01 00 02 01 00 00 f7 2a", sim->WaitForLog("write"));
    // The answer to a write carries the table back, so links keeps the values that were written.
    EXPECT_EQ((std::vector<uint16_t>{1, 258, 0, 10999}), std::vector<uint16_t>(links, links + 4));

    uint16_t read[4] = {}, firmware = 0;
    bool script = true;
    // A read afterwards returns the written table; without --script the flag reads false.
    ASSERT_TRUE(device_exchange_links(port, read, &firmware, &script, false));
    EXPECT_EQ((std::vector<uint16_t>{1, 258, 0, 10999}), std::vector<uint16_t>(read, read + 4));
    EXPECT_EQ(2, firmware);
    EXPECT_FALSE(script);
}

TEST_F(RelayDevice, RepliesThatArriveWhole)
{
    // Pieces, bytes beyond the twelfth, a slow interface: each gives the same table, and the next
    // exchange is not confused by what the one before left behind.
    const std::vector<std::vector<std::string>> kinds = {{"--split", "5"},
                                                         {"--split", "1,30"},
                                                         {"--split", "11,300"},
                                                         {"--extra", "9"},
                                                         {"--delay", "400"}};
    // Each kind of reply delivery gets a new simulator on the same tree.
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind[0] + " " + kind[1]);
        std::vector<std::string> switches = kind;
        switches.insert(switches.end(), {"--links", "11,22,33,44", "--firmware", "9"});
        sim.reset(new RelaySim(switches));
        ASSERT_FALSE(sim->Port().empty());
        // The previous link is removed first, so that the name points at the new simulator.
        unlink((tree.Dev() + "ttyACM0").c_str());
        tree.LinkPort("ttyACM0", sim->Port());
        const std::string path = tree.Dev() + "ttyACM0";
        // Two rounds, so bytes left over from the first exchange (for example the 9 extra bytes)
        // are checked not to spoil the second.
        for (int round = 0; round < 2; ++round) {
            uint16_t links[4] = {}, firmware = 0;
            bool script = true;
            ASSERT_TRUE(device_exchange_links(path.c_str(), links, &firmware, &script, false));
            EXPECT_EQ((std::vector<uint16_t>{11, 22, 33, 44}),
                      std::vector<uint16_t>(links, links + 4));
            EXPECT_EQ(9, firmware);
            EXPECT_FALSE(script);
        }
    }
}

TEST_F(RelayDevice, BrokenRepliesLeaveTheOutputsUnchanged)
{
    // No reply, too short, noise: false after the bounded wait, and nothing of the caller touched.
    const std::vector<std::vector<std::string>> kinds = {
        {"--silent"}, {"--short", "11"}, {"--garbage", "5"}};
    // For each broken kind, outputs filled with sentinels must come back unchanged.
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind[0]);
        std::vector<std::string> switches = kind;
        switches.insert(switches.end(), {"--links", "1,2,3,4", "--firmware", "9"});
        sim.reset(new RelaySim(switches));
        ASSERT_FALSE(sim->Port().empty());
        unlink((tree.Dev() + "ttyACM0").c_str());
        tree.LinkPort("ttyACM0", sim->Port());
        const std::string path = tree.Dev() + "ttyACM0";

        uint16_t links[4] = {7, 7, 7, 7}, firmware = 77;
        bool script = true;
        // Monotonic time, so that clock changes cannot affect how long the wait appears to take.
        struct timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        EXPECT_FALSE(device_exchange_links(path.c_str(), links, &firmware, &script, false));
        clock_gettime(CLOCK_MONOTONIC, &t1);
        // Whole seconds only: this catches a hang, not a small overrun.
        EXPECT_LT(t1.tv_sec - t0.tv_sec, 5); // bounded, not a hang
        EXPECT_EQ((std::vector<uint16_t>{7, 7, 7, 7}), std::vector<uint16_t>(links, links + 4));
        EXPECT_EQ(77, firmware);
        EXPECT_TRUE(script);

        // A write whose reply never comes keeps the values that were to be written.
        uint16_t table[4] = {100, 200, 300, 400};
        // A write that fails leaves the caller's table as it was.
        EXPECT_FALSE(device_exchange_links(path.c_str(), table, nullptr, nullptr, true));
        EXPECT_EQ((std::vector<uint16_t>{100, 200, 300, 400}),
                  std::vector<uint16_t>(table, table + 4));
    }
}

TEST_F(RelayDevice, PortThatCannotBeOpenedFailsEverywhere)
{
    // Found in the tree but missing in /dev, or beneath a plain file: neither opens, not even for
    // root.
    const std::vector<std::string> ttys = {"ttyACM0"};
    // Start is not called: the tree lists ttyACM0, but the fake /dev has no such entry.
    tree.AddDevice("1-1:1.0", kModalias, &ttys);
    // A plain file used as a folder in a path makes the open fail.
    WriteFile(tree.Root() + "/plain", "");
    char found[64], serial[32];
    // Discovery succeeds, since it reads only the tree; the failure comes later, at open.
    ASSERT_TRUE(device_find_port(0, found, sizeof found, serial, sizeof serial));
    // A program file exists, so the upload fails because of the port and not because of the file.
    WriteFile(tree.Root() + "/program",
              std::string("\x10\0\0\0\xE0\xF1\x0B\x0B", 8) + std::string(8, 'p'));

    // Both the missing device and the path beneath a plain file are tried.
    for (const std::string& p : {std::string(found), tree.Root() + "/plain/ttyACM0"}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(device_probe(p.c_str()));
        uint16_t links[4] = {7, 7, 7, 7}, firmware = 77;
        bool script = true;
        EXPECT_FALSE(device_exchange_links(p.c_str(), links, &firmware, &script, false));
        EXPECT_FALSE(device_exchange_links(p.c_str(), links, &firmware, &script, true));
        EXPECT_EQ((std::vector<uint16_t>{7, 7, 7, 7}), std::vector<uint16_t>(links, links + 4));
        EXPECT_EQ(77, firmware);
        EXPECT_TRUE(script);
        // Both clearing (null file) and an upload must fail when the port cannot be opened.
        EXPECT_FALSE(device_load_script(p.c_str(), nullptr));
        EXPECT_FALSE(device_load_script(p.c_str(), (tree.Root() + "/program").c_str()));
    }
    // A null path is a failure, not a crash.
    EXPECT_FALSE(device_probe(nullptr));
}

// --- script clearing and upload ------------------------------------------------------------

std::string Program(uint32_t size, size_t length)
{
    // Body bytes follow i*7+3 cut to a byte, so they are not constant and a dropped or moved byte
    // changes what is sent.
    std::string p(length, '\0');
    for (size_t i = 0; i < length; ++i)
        p[i] = (char)(i * 7 + 3);
    // An 8-byte header: the first four bytes hold size, low byte first (600 gives 58 02 00 00),
    // and the last four are fixed.
    const unsigned char head[8] = {(unsigned char)size,
                                   (unsigned char)(size >> 8),
                                   (unsigned char)(size >> 16),
                                   (unsigned char)(size >> 24),
                                   0xE0,
                                   0xF1,
                                   0x0B,
                                   0x0B};
    // If length is below 8, only that many header bytes are kept, so Program(600, 15) holds a full
    // header but only 7 body bytes.
    p.replace(0, std::min<size_t>(8, length), (const char*)head, std::min<size_t>(8, length));
    return p;
}

TEST_F(RelayDevice, ClearingSendsExactlyTheEmptyProgramHeader)
{
    Start({"--script", "--links", "5,0,0,0"});
    const std::string dir = tree.Root();
    // No file, and every file that is no program to upload, sends the clearing command.
    WriteFile(dir + "/short", Program(600, 15));
    // The first eight bytes are 0x40, so the fixed header bytes are missing.
    WriteFile(dir + "/unsigned", std::string(8, '\x40') + std::string(600, 'x'));
    // A header whose size is 0, so there is nothing to upload.
    WriteFile(dir + "/empty-program", Program(0, 600));
    const std::vector<std::string> files = {
        "", dir + "/missing", dir + "/short", dir + "/unsigned", dir + "/empty-program", dir};
    int sent = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Each of these is a successful clear, not a failure.
        EXPECT_TRUE(device_load_script(port, file.empty() ? nullptr : file.c_str()));
        ++sent;
        // The interface takes the eight bytes whole, and nothing else.
        EXPECT_TRUE(PollUntil([&] { return (int)sim->Log().size() >= sent; }));
        const std::vector<std::string> log = sim->Log();
        ASSERT_EQ((size_t)sent, log.size());
        // The clearing command equals the header of Program(0, n): size 0 and the same four fixed
        // bytes.
        EXPECT_EQ("clear 00 00 00 00 e0 f1 0b 0b", log.back());
    }
    uint16_t links[4] = {}, firmware = 0;
    bool script = true;
    // A read after clearing shows the script flag is cleared.
    ASSERT_TRUE(device_exchange_links(port, links, &firmware, &script, false));
    EXPECT_FALSE(script);
    EXPECT_EQ(5, links[0]); // clearing the script leaves the links
}

TEST_F(RelayDevice, UploadAcceptedBlockByBlock)
{
    Start({});
    const std::string file = tree.Root() + "/startup.vxe";
    // The header says 600, so only the first 600 bytes are uploaded and the trailing text is
    // ignored.
    WriteFile(file, Program(600, 600) + "trailing bytes beyond the size are not sent");
    EXPECT_TRUE(device_load_script(port, file.c_str()));
    // The simulator logs the size it was given and whether it accepted it.
    EXPECT_EQ("upload 600 accepted", sim->WaitForLog("upload"));
    uint16_t links[4] = {};
    bool script = false;
    ASSERT_TRUE(device_exchange_links(port, links, nullptr, &script, false));
    EXPECT_TRUE(script);
    // Exactly two log entries, the upload and the read, show that nothing else was sent.
    EXPECT_EQ(2u, sim->Log().size()); // the upload and the read: no stray bytes
}

TEST_F(RelayDevice, UploadRefused)
{
    // The simulator turns the upload down, and device_load_script must report that.
    Start({"--refuse-upload"});
    const std::string file = tree.Root() + "/startup.vxe";
    WriteFile(file, Program(600, 600));
    EXPECT_FALSE(device_load_script(port, file.c_str()));
    EXPECT_EQ("upload 600 refused", sim->WaitForLog("upload"));
}

TEST_F(RelayDevice, UploadOfAFileShorterThanItsHeaderSaysFails)
{
    Start({});
    const std::string file = tree.Root() + "/cut.vxe";
    // The header promises 600 bytes but the file holds only 300.
    WriteFile(file, Program(600, 300));
    EXPECT_FALSE(device_load_script(port, file.c_str()));
}

TEST_F(RelayDevice, UploadWithoutAnswerFails)
{
    // The simulator never answers; the upload fails after it has been sent.
    Start({"--silent"});
    const std::string file = tree.Root() + "/p.vxe";
    WriteFile(file, Program(100, 100));
    EXPECT_FALSE(device_load_script(port, file.c_str()));
    EXPECT_EQ("upload 100 unanswered", sim->WaitForLog("upload"));
}

// The other end never reads, so the line's buffers fill and a write cannot go out.
class BlockedPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The master side is opened but never read, so whatever is written to the terminal side
        // stays queued.
        master = OpenPseudoTerminal(&path);
        ASSERT_GE(master, 0);
        // Non-blocking, so once the buffers are full a write returns at once with an error instead
        // of blocking the setup.
        filler = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(filler, 0);
        struct termios raw;
        ASSERT_EQ(0, tcgetattr(filler, &raw));
        // Raw mode, so the filler bytes pass through unchanged and there are no echoes.
        cfmakeraw(&raw);
        ASSERT_EQ(0, tcsetattr(filler, TCSANOW, &raw));
        // Fill until writes have failed for a while: then every buffer on the way is full.
        char block[4096];
        memset(block, 'f', sizeof block);
        // Stops after 20 failed writes in a row, 5 ms apart, which is about 100 ms of refusals;
        // the limit of 20000 rounds keeps setup bounded if writes never fail.
        for (int refused = 0, rounds = 0; refused < 20 && rounds < 20000; ++rounds) {
            if (write(filler, block, sizeof block) > 0)
                refused = 0;
            else {
                ++refused;
                usleep(5000);
            }
        }
    }
    void TearDown() override
    {
        // The filler is closed before the master.
        close(filler);
        close(master);
    }
    int master = -1, filler = -1;
    std::string path;
};

TEST_F(BlockedPort, ClearingThatCannotBeWrittenIsAFailure)
{
    // A null file means clearing; it must fail because its eight bytes cannot be written.
    EXPECT_FALSE(device_load_script(path.c_str(), nullptr));
}

TEST_F(BlockedPort, UploadThatCannotBeWrittenIsAFailure)
{
    const std::string dir = MakeTempFolder();
    WriteFile(dir + "/p.vxe", Program(100, 100));
    // Acknowledgements keep coming, so only the failed write can make this fail.
    std::atomic<bool> stop(false);
    std::thread acks([&] {
        const char ack = 0x06;
        // The ack thread keeps writing one byte every 2 ms until it is told to stop; a failed
        // write is ignored.
        while (!stop) {
            (void)!write(master, &ack, 1);
            usleep(2000);
        }
    });
    EXPECT_FALSE(device_load_script(path.c_str(), (dir + "/p.vxe").c_str()));
    // The thread is stopped and joined before the folder is removed and before the master is
    // closed in TearDown.
    stop = true;
    acks.join();
    RemoveTree(dir);
}

} // namespace

#include "serial.h"

#include "k5194_system.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace
{

int slots[SERIAL_SLOTS] = {-1, -1, -1, -1};

// One record for all slots: the utility keeps one port open at a time, so each port gets its own
// settings back.
struct termios saved;

long long NowMs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Waits until the output has left, like tcdrain, but for a limited time: tcdrain would wait for
// good on an interface that stops taking data. What has not left by then is discarded. True when
// everything left.
bool DrainOutput(int fd)
{
    const long long deadline = NowMs() + k5194_drain_limit_ms();
    for (;;) {
        if (k5194_unsent_output(fd) <= 0)
            return true;
        if (NowMs() >= deadline)
            break;
        usleep(5000);
    }
    tcflush(fd, TCOFLUSH);
    return false;
}

int SlotDescriptor(HSERIAL port)
{
    if (port == nullptr || port < slots || port >= slots + SERIAL_SLOTS)
        return -1;
    return *port;
}

speed_t SpeedBits(long rate)
{
    switch (rate) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 576000:
        return B576000;
    case 1152000:
        return B1152000;
    }
    return B0;
}

bool IsListedPort(const char* name)
{
    if (strncmp(name, "ttyACM", 6) == 0 || strncmp(name, "ttyUSB", 6) == 0)
        return true;
    return strncmp(name, "ttyS", 4) == 0 && isdigit((unsigned char)name[4]);
}

size_t AlphaPrefix(const char* name)
{
    size_t n = 0;
    while (isalpha((unsigned char)name[n]))
        ++n;
    return n;
}

// Order of serial_listports: USB and ACM ports before the built-in ttyS ports; within the same
// prefix by number, so ttyUSB2 comes before ttyUSB10; otherwise byte by byte.
bool ComesBefore(const char* a, const char* b)
{
    const bool sa = strncmp(a, "ttyS", 4) == 0, sb = strncmp(b, "ttyS", 4) == 0;
    if (sa != sb)
        return sb;
    const size_t pa = AlphaPrefix(a), pb = AlphaPrefix(b);
    if (pa == pb && memcmp(a, b, pa) == 0 && isdigit((unsigned char)a[pa]) &&
        isdigit((unsigned char)b[pb])) {
        const unsigned long na = strtoul(a + pa, nullptr, 10), nb = strtoul(b + pb, nullptr, 10);
        if (na != nb)
            return na < nb;
    }
    return strcmp(a, b) < 0;
}

} // namespace

int k5194_driver_unsent(int fd)
{
    int count = 0;
    if (ioctl(fd, TIOCOUTQ, &count) != 0)
        return 0; // nothing to wait for that could be seen
    return count;
}

bool serial_settings(struct termios* settings, long rate, int databits, int stopbits, int parity,
                     int flowctrl)
{
    if (settings == nullptr)
        return false;
    memset(settings, 0, sizeof *settings);
    const speed_t speed = SpeedBits(rate);
    if (speed == B0)
        return false;

    settings->c_iflag = IGNBRK | IGNPAR;
    if (flowctrl == SERIAL_FLOW_SOFTWARE)
        settings->c_iflag |= IXON | IXOFF;
    settings->c_oflag = 0;
    settings->c_lflag = 0;
    settings->c_cflag = CREAD | CLOCAL | (databits == 7 ? CS7 : CS8) | speed;
    if (stopbits == 2)
        settings->c_cflag |= CSTOPB;
    switch (parity) {
    case SERIAL_PARITY_ODD:
        settings->c_cflag |= PARENB | PARODD;
        break;
    case SERIAL_PARITY_EVEN:
        settings->c_cflag |= PARENB;
        break;
    case SERIAL_PARITY_MARK:
        settings->c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case SERIAL_PARITY_SPACE:
        settings->c_cflag |= PARENB | CMSPAR;
        break;
    }
    if (flowctrl == SERIAL_FLOW_HARDWARE)
        settings->c_cflag |= CRTSCTS;
    // The speed fields too, so the C library hands the kernel one consistent speed.
    cfsetispeed(settings, speed);
    cfsetospeed(settings, speed);
    // c_cc stays all zero: VMIN and VTIME 0, a read returns at once with what is there.
    return true;
}

HSERIAL serial_open(const char* port, long rate, int databits, int stopbits, int parity,
                    int flowctrl)
{
    if (port == nullptr)
        return nullptr;
    struct termios settings;
    if (!serial_settings(&settings, rate, databits, stopbits, parity, flowctrl))
        return nullptr;

    HSERIAL slot = nullptr;
    for (int i = 0; i < SERIAL_SLOTS && slot == nullptr; ++i)
        if (slots[i] < 0)
            slot = &slots[i];
    if (slot == nullptr)
        return nullptr;

    int fd = open(port, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        char name[60];
        snprintf(name, sizeof name, "%s/%s", k5194_dev_folder(), port);
        fd = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return nullptr;
    }

    struct termios before;
    if (tcgetattr(fd, &before) != 0) { // not a terminal
        close(fd);
        return nullptr;
    }
    saved = before;

    tcflush(fd, TCIFLUSH);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, O_NONBLOCK);
    *slot = fd;
    return slot;
}

void serial_close(HSERIAL port)
{
    const int fd = SlotDescriptor(port);
    if (fd < 0)
        return;
    // Let what was just written leave before the port goes: discarding pending output here would
    // cut off a command that the other end has not taken yet (unless it takes nothing at all).
    DrainOutput(fd);
    tcflush(fd, TCIFLUSH);
    tcsetattr(fd, TCSANOW, &saved);
    close(fd);
    *port = -1;
}

bool serial_isopen(HSERIAL port)
{
    return SlotDescriptor(port) >= 0;
}

int serial_write(HSERIAL port, const unsigned char* buffer, int size)
{
    const int fd = SlotDescriptor(port);
    if (fd < 0 || buffer == nullptr || size <= 0)
        return 0;
    const int written = (int)write(fd, buffer, (size_t)size);
    // Bytes that never left were not sent, whatever the write said.
    if (!DrainOutput(fd))
        return -1;
    return written;
}

int serial_read(HSERIAL port, unsigned char* buffer, int size)
{
    const int fd = SlotDescriptor(port);
    if (fd < 0 || buffer == nullptr || size <= 0)
        return 0;
    const ssize_t got = read(fd, buffer, (size_t)size);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0; // nothing there yet
        serial_close(port);
        return 0;
    }
    return (int)got;
}

bool serial_flush(HSERIAL port)
{
    const int fd = SlotDescriptor(port);
    if (fd < 0)
        return false;
    const bool drained = DrainOutput(fd);
    tcflush(fd, TCIOFLUSH);
    return drained;
}

int serial_available(HSERIAL port)
{
    const int fd = SlotDescriptor(port);
    int count = 0;
    if (fd < 0 || ioctl(fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void serial_setline(HSERIAL port, int code, bool on)
{
    const int fd = SlotDescriptor(port);
    int bits = 0;
    if (fd < 0 || ioctl(fd, TIOCMGET, &bits) != 0)
        return;
    int mask = 0;
    if (code == SERIAL_LINE_RTS)
        mask = TIOCM_RTS;
    else if (code == SERIAL_LINE_DTR)
        mask = TIOCM_DTR;
    else if (code == SERIAL_LINE_BREAK && on)
        tcsendbreak(fd, 0);
    if (on)
        bits |= mask;
    else
        bits &= ~mask;
    ioctl(fd, TIOCMSET, &bits);
}

unsigned serial_getlines(HSERIAL port)
{
    const int fd = SlotDescriptor(port);
    int bits = 0;
    if (fd < 0 || ioctl(fd, TIOCMGET, &bits) != 0)
        return 0;
    // The driver's modem bits and the module's own.
    static const struct {
        int driver;
        unsigned line;
    } modemLines[] = {{TIOCM_RTS, SERIAL_RTS}, {TIOCM_DTR, SERIAL_DTR}, {TIOCM_CTS, SERIAL_CTS},
                      {TIOCM_DSR, SERIAL_DSR}, {TIOCM_RI, SERIAL_RI},   {TIOCM_CD, SERIAL_DCD}};
    unsigned lines = 0;
    for (const auto& m : modemLines)
        if (bits & m.driver)
            lines |= m.line;
    return lines;
}

void serial_paritycheck(HSERIAL port, bool on)
{
    const int fd = SlotDescriptor(port);
    struct termios settings;
    if (fd < 0 || tcgetattr(fd, &settings) != 0)
        return;
    settings.c_iflag &= ~(IGNBRK | IGNPAR | PARMRK | INPCK);
    settings.c_iflag |= on ? (INPCK | PARMRK) : (IGNBRK | IGNPAR);
    tcsetattr(fd, TCSANOW, &settings);
}

int serial_listports(char** list, int size)
{
    if (list == nullptr)
        size = 0;
    for (int i = 0; i < size; ++i)
        list[i] = nullptr;

    DIR* dir = opendir(k5194_dev_folder());
    if (dir == nullptr)
        return 0;
    int count = 0, stored = 0;
    while (const struct dirent* entry = readdir(dir)) {
        if (!IsListedPort(entry->d_name))
            continue;
        ++count;
        if (stored < size) {
            list[stored] = strdup(entry->d_name);
            if (list[stored] != nullptr)
                ++stored;
        }
    }
    closedir(dir);

    for (int i = 1; i < stored; ++i) {
        char* name = list[i];
        int j = i;
        for (; j > 0 && ComesBefore(name, list[j - 1]); --j)
            list[j] = list[j - 1];
        list[j] = name;
    }
    return count;
}

// k5194-sim: a K5194 relay interface on a pseudo-terminal, for tests and demonstrations.
//
// It prints the path of its terminal (for example /dev/pts/3) on the first line of its output and
// then answers there like the interface: link-table read and write requests with the 12-byte reply,
// the script-clearing command (clears the script flag, answers nothing), and program uploads
// (each block of 256 bytes, and the last one, acknowledged). Switches make it misbehave the ways a
// real line can: silence (no replies, no acknowledgements), a reply in pieces, a short reply, extra
// or garbage bytes, a delay.
//
// With --log FILE it appends one line per message it took in: "read", "write", "clear" followed by
// the message's bytes in hexadecimal, "upload SIZE accepted", "refused", "unanswered" or
// "aborted", and "junk" followed by the bytes of anything it could not make out.
#include "k5194_protocol.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{

struct Options {
    uint16_t links[K5194_LINKS] = {0, 0, 0, 0};
    uint16_t firmware = 1;
    bool script = false;
    bool silent = false;
    int split = -1;     // bytes in the first piece; -1: one piece
    int split_ms = 50;  // pause between the pieces
    int shortened = -1; // bytes of the reply sent; -1: all
    int extra = 0;      // bytes sent after the reply
    int garbage = -1;   // bytes of noise sent instead of the reply; -1: none
    int delay_ms = 0;   // pause before each reply
    int gap_ms = 2;     // silence after which a message counts as complete
    bool refuse_upload = false;
    const char* log = nullptr;
};

Options options;
FILE* logfile = nullptr;
int master = -1;

void Usage()
{
    fprintf(stderr,
            "usage: k5194-sim [--links A,B,C,D] [--firmware N] [--script] [--silent]\n"
            "                 [--split N[,MS]] [--short N] [--extra N] [--garbage N] [--delay MS]\n"
            "                 [--gap MS] [--refuse-upload] [--log FILE]\n");
    exit(2);
}

long Number(const char* text, long low, long high)
{
    char* end = nullptr;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        Usage();
    return v;
}

void ParseOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--script")
            options.script = true;
        else if (a == "--silent")
            options.silent = true;
        else if (a == "--refuse-upload")
            options.refuse_upload = true;
        else if (!has_value)
            Usage();
        else if (a == "--links") {
            std::string list = argv[++i];
            for (int k = 0; k < K5194_LINKS; ++k) {
                const size_t comma = list.find(',');
                if ((comma == std::string::npos) != (k == K5194_LINKS - 1))
                    Usage();
                options.links[k] = (uint16_t)Number(list.substr(0, comma).c_str(), 0, 65535);
                list = comma == std::string::npos ? "" : list.substr(comma + 1);
            }
        } else if (a == "--firmware")
            options.firmware = (uint16_t)Number(argv[++i], 0, 65535);
        else if (a == "--split") {
            std::string v = argv[++i];
            const size_t comma = v.find(',');
            if (comma != std::string::npos) {
                options.split_ms = (int)Number(v.substr(comma + 1).c_str(), 0, 60000);
                v = v.substr(0, comma);
            }
            options.split = (int)Number(v.c_str(), 0, 4096);
        } else if (a == "--short")
            options.shortened = (int)Number(argv[++i], 0, K5194_REPLY_SIZE);
        else if (a == "--extra")
            options.extra = (int)Number(argv[++i], 0, 4096);
        else if (a == "--garbage")
            options.garbage = (int)Number(argv[++i], 0, 4096);
        else if (a == "--delay")
            options.delay_ms = (int)Number(argv[++i], 0, 60000);
        else if (a == "--gap")
            options.gap_ms = (int)Number(argv[++i], 0, 1000);
        else if (a == "--log")
            options.log = argv[++i];
        else
            Usage();
    }
}

void Sleep(int ms)
{
    if (ms > 0)
        usleep((useconds_t)ms * 1000);
}

void Log(const char* what, const unsigned char* bytes, size_t count)
{
    if (logfile == nullptr)
        return;
    fputs(what, logfile);
    for (size_t i = 0; i < count; ++i)
        fprintf(logfile, " %02x", bytes[i]);
    fputc('\n', logfile);
    fflush(logfile);
}

void Send(const unsigned char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = write(master, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        count -= (size_t)n;
    }
}

void Reply()
{
    if (options.silent)
        return;
    std::vector<unsigned char> out;
    if (options.garbage >= 0) {
        unsigned x = 0x5194;
        for (int i = 0; i < options.garbage; ++i) {
            x = x * 1103515245u + 12345u;
            out.push_back((unsigned char)(x >> 16));
        }
    } else {
        unsigned char reply[K5194_REPLY_SIZE];
        for (int i = 0; i < K5194_LINKS; ++i)
            k5194_put16(reply + 2 * i, options.links[i]);
        k5194_put16(reply + 8, options.firmware);
        k5194_put16(reply + 10, options.script ? 1 : 0);
        const int length = options.shortened >= 0 ? options.shortened : K5194_REPLY_SIZE;
        out.assign(reply, reply + length);
        out.insert(out.end(), (size_t)options.extra, 0xEE);
    }
    Sleep(options.delay_ms);
    if (options.split >= 0 && (size_t)options.split < out.size()) {
        Send(out.data(), (size_t)options.split);
        Sleep(options.split_ms);
        Send(out.data() + options.split, out.size() - (size_t)options.split);
    } else {
        Send(out.data(), out.size());
    }
}

bool IsRequest(const std::vector<unsigned char>& in)
{
    return in.size() >= 4 && k5194_get32(in.data()) == K5194_REQUEST_LINKS;
}

bool IsHeader(const std::vector<unsigned char>& in)
{
    return in.size() >= K5194_HEADER_SIZE && memcmp(in.data() + 4, k5194_clear_command + 4, 4) == 0;
}

// Upload in progress: the program's size and the bytes of it received so far.
uint32_t upload_size = 0;
uint32_t upload_received = 0;

void Drop(std::vector<unsigned char>& in, size_t count)
{
    in.erase(in.begin(), in.begin() + (long)count);
}

void Junk(std::vector<unsigned char>& in)
{
    Log("junk", in.data(), in.size());
    in.clear();
}

// Takes what it can out of `in`. `quiet` says that nothing more arrived within the gap, so an
// incomplete message is all there will be.
void Process(std::vector<unsigned char>& in, bool quiet)
{
    for (;;) {
        if (upload_size > 0) {
            if (in.empty())
                return;
            const uint32_t block = K5194_CHUNK_SIZE * K5194_CHUNKS_PER_BLOCK;
            const uint32_t boundary = (upload_received / block + 1) * block;
            const uint32_t until = boundary < upload_size ? boundary : upload_size;
            const size_t take =
                in.size() < until - upload_received ? in.size() : until - upload_received;
            Drop(in, take);
            upload_received += (uint32_t)take;
            if (upload_received < until)
                return;
            const unsigned char answer = options.refuse_upload ? K5194_NAK : K5194_ACK;
            if (!options.silent)
                Send(&answer, 1);
            if (options.silent || options.refuse_upload || upload_received == upload_size) {
                if (logfile != nullptr) {
                    fprintf(logfile, "upload %u %s\n", upload_size,
                            options.silent          ? "unanswered"
                            : options.refuse_upload ? "refused"
                                                    : "accepted");
                    fflush(logfile);
                }
                if (!options.silent && !options.refuse_upload)
                    options.script = true;
                upload_size = 0;
                upload_received = 0;
            }
            continue;
        }
        if (in.empty())
            return;
        if (IsRequest(in)) {
            if (in.size() >= K5194_WRITE_REQUEST_SIZE) {
                Log("write", in.data(), K5194_WRITE_REQUEST_SIZE);
                for (int i = 0; i < K5194_LINKS; ++i)
                    options.links[i] = k5194_get16(in.data() + 4 + 2 * i);
                Drop(in, K5194_WRITE_REQUEST_SIZE);
                Reply();
                continue;
            }
            if (!quiet)
                return;
            if (in.size() != K5194_READ_REQUEST_SIZE) { // a write that broke off
                Junk(in);
                return;
            }
            Log("read", in.data(), K5194_READ_REQUEST_SIZE);
            Drop(in, K5194_READ_REQUEST_SIZE);
            Reply();
            return;
        }
        if (IsHeader(in)) {
            const uint32_t size = k5194_get32(in.data());
            if (size == 0) {
                Log("clear", in.data(), K5194_HEADER_SIZE);
                options.script = false;
                Drop(in, K5194_HEADER_SIZE);
                continue;
            }
            if (size < K5194_HEADER_SIZE) {
                Junk(in);
                return;
            }
            upload_size = size;
            upload_received = 0;
            continue; // the header is the program's first bytes
        }
        if (in.size() >= K5194_HEADER_SIZE || quiet) {
            Junk(in);
            return;
        }
        return;
    }
}

int OpenTerminal(std::string* path)
{
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0)
        return -1;
    const char* name = ptsname(fd);
    if (name == nullptr)
        return -1;
    *path = name;
    return fd;
}

} // namespace

int main(int argc, char** argv)
{
    ParseOptions(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    if (options.log != nullptr && (logfile = fopen(options.log, "a")) == nullptr) {
        fprintf(stderr, "k5194-sim: cannot write %s: %s\n", options.log, strerror(errno));
        return 1;
    }
    std::string path;
    master = OpenTerminal(&path);
    if (master < 0) {
        fprintf(stderr, "k5194-sim: no pseudo-terminal: %s\n", strerror(errno));
        return 1;
    }
    // Holding the terminal side open keeps it alive between the clients' opens and closes (else
    // the master reads end of file), and raw settings there mean that nothing is ever echoed back,
    // also when a client restores these settings on close.
    const int keep = open(path.c_str(), O_RDWR | O_NOCTTY);
    struct termios raw;
    if (keep < 0 || tcgetattr(keep, &raw) != 0) {
        fprintf(stderr, "k5194-sim: cannot open %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    cfmakeraw(&raw);
    cfsetispeed(&raw, B115200);
    cfsetospeed(&raw, B115200);
    tcsetattr(keep, TCSANOW, &raw);

    printf("%s\n", path.c_str());
    fflush(stdout);

    std::vector<unsigned char> in;
    for (;;) {
        // Wait without end while idle; briefly while a message may still be coming; and give up an
        // upload whose sender went quiet.
        const int timeout = upload_size > 0 ? 2000 : in.empty() ? -1 : options.gap_ms;
        struct pollfd p = {master, POLLIN, 0};
        const int ready = poll(&p, 1, timeout);
        if (ready < 0 && errno != EINTR)
            return 1;
        if (ready == 0) {
            if (upload_size > 0) {
                if (logfile != nullptr) {
                    fprintf(logfile, "upload %u aborted\n", upload_size);
                    fflush(logfile);
                }
                upload_size = 0;
                upload_received = 0;
                in.clear();
            }
            Process(in, true);
            continue;
        }
        if (ready > 0 && (p.revents & POLLIN)) {
            unsigned char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                in.insert(in.end(), buffer, buffer + n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                Sleep(10);
        } else if (ready > 0) {
            Sleep(10); // hang-up with nobody on the line; the kept side makes this rare
        }
        Process(in, false);
    }
}

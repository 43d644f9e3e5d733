/*
 * Finds the relay interface among USB devices and talks to it over a serial port. device_find_port
 * walks the USB device tree, matches each device's modalias against the K5194 vendor and product,
 * and gives the path of its tty. device_exchange_links sends one links request, either read-only
 * or carrying a new table, then collects the fixed-size reply with the device_reply helpers and
 * decodes links, firmware and script flag from it. device_load_script uploads a compiled program
 * in chunked blocks, each acknowledged by the device, or sends a clearing header instead. Each
 * call opens the port and closes it again.
 */
#include "device.h"

#include "k5194_system.h"
#include "serial.h"

#include <bsd/string.h>
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Every exchange uses 115200 baud, 8 data bits, 1 stop bit, no parity and no flow control. A null
// port gives a null handle, which callers treat as a port that cannot be opened.
HSERIAL OpenPort(const char* port)
{
    if (port == nullptr)
        return nullptr;
    return serial_open(port, 115200, 8, 1, SERIAL_PARITY_NONE, SERIAL_FLOW_NONE);
}

void Pause()
{
    usleep(K5194_READ_PAUSE_US);
}

// Symbolic links of any name and folders that are not hidden; everything else in the USB device
// tree is no device.
bool IsDeviceEntry(DIR* dir, const struct dirent* entry)
{
    unsigned char type = entry->d_type;
    // Some file systems do not fill d_type. The lstat-like call does not follow links, so a
    // symbolic link is still seen as a link.
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        // Anything that is neither a link nor a folder counts as regular and is rejected below.
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    return type == DT_LNK || (type == DT_DIR && entry->d_name[0] != '.');
}

// Formats a path; false when it would not fit, since a cut path names some other file.
bool FormatPath(char* path, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(path, size, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted to write. With size 300, a length of 300 leaves no
    // room for the terminator and gives false.
    return length >= 0 && (size_t)length < size;
}

// The first bytes of a regular file as a terminated text; anything else (a missing file, a pipe
// that would block) gives false.
bool ReadHead(const char* path, char* text, size_t size)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO before the regular-file check below can
    // reject it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    size_t length = 0;
    // One byte is always kept for the terminator; with size 257 at most 256 bytes are read.
    while (length + 1 < size) {
        const ssize_t got = read(fd, text + length, size - 1 - length);
        // An error or end of file stops the loop, and what was read so far is still returned as
        // true.
        if (got <= 0)
            break;
        length += (size_t)got;
    }
    close(fd);
    text[length] = '\0';
    return true;
}

bool ReadHex4(const char* text, unsigned* value)
{
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = (unsigned char)text[i]; // stops at the terminator
        if (!isxdigit(c))
            return false;
        // For example "1a2B" gives 0x1A2B, which is 6699; case does not matter.
        v = v * 16 + (unsigned)(isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
    }
    *value = v;
    return true;
}

} // namespace

bool device_modalias_matches(const char* text, uint16_t vendor, uint16_t product)
{
    if (text == nullptr || strncmp(text, "usb:", 4) != 0)
        return false;
    // The four hex digits after the first 'v' and the first 'p' are read; "usb:" itself holds
    // neither letter.
    const char* v = strchr(text, 'v');
    const char* p = strchr(text, 'p');
    unsigned vid = 0, pid = 0;
    return v && p && ReadHex4(v + 1, &vid) && ReadHex4(p + 1, &pid) && vid == vendor &&
           pid == product;
}

bool device_find_port(int index, char* port, size_t portsize, char* serial, size_t serialsize)
{
    if (serial != nullptr && serialsize > 0)
        serial[0] = '\0';
    if (port == nullptr || portsize == 0)
        return false;
    port[0] = '\0';

    const char* root = k5194_usb_devices();
    DIR* devices = opendir(root);
    if (devices == nullptr)
        return false;
    const struct dirent* entry;
    // Ends once a port is written or index has been set to -1.
    while (port[0] == '\0' && index >= 0 && (entry = readdir(devices)) != nullptr) {
        if (!IsDeviceEntry(devices, entry))
            continue;
        char path[300];
        // 256 bytes of modalias plus its terminator.
        char modalias[257];
        if (!FormatPath(path, sizeof path, "%s/%s/modalias", root, entry->d_name) ||
            !ReadHead(path, modalias, sizeof modalias) ||
            !device_modalias_matches(modalias, K5194_USB_VENDOR, K5194_USB_PRODUCT))
            continue;
        if (!FormatPath(path, sizeof path, "%s/%s/tty", root, entry->d_name))
            continue;
        DIR* ttys = opendir(path);
        if (ttys == nullptr)
            continue;
        while (const struct dirent* tty = readdir(ttys)) {
            if (!IsDeviceEntry(ttys, tty))
                continue;
            // index counts matching tty entries over all devices; e.g. index 1 skips the first one
            // found and takes the second.
            if (index > 0) {
                --index;
                continue;
            }
            // The port is the device folder, a slash and the tty name. strlcpy and strlcat cut it
            // to portsize.
            strlcpy(port, k5194_dev_folder(), portsize);
            strlcat(port, "/", portsize);
            strlcat(port, tty->d_name, portsize);
            // Setting index to -1 also stops the outer loop.
            index = -1;
            break;
        }
        closedir(ttys);
    }
    closedir(devices);
    return port[0] != '\0';
}

bool device_probe(const char* port)
{
    HSERIAL h = OpenPort(port);
    if (h == nullptr)
        return false;
    serial_close(h);
    return true;
}

int device_reply_missing(const device_reply* reply)
{
    // Gives 0 for a null reply, a count out of range or a complete reply, so callers stop reading.
    if (reply == nullptr || reply->count < 0 || reply->count >= K5194_REPLY_SIZE)
        return 0;
    return K5194_REPLY_SIZE - reply->count;
}

int device_reply_add(device_reply* reply, const unsigned char* piece, int size)
{
    const int missing = device_reply_missing(reply);
    // Takes the smaller of size and missing; e.g. missing 3 and size 5 take 3. A null piece or a
    // size of zero or less, such as a failed read, takes nothing.
    const int take = piece == nullptr || size <= 0 ? 0 : size < missing ? size : missing;
    if (take > 0) {
        memcpy(reply->bytes + reply->count, piece, (size_t)take);
        reply->count += take;
    }
    return take;
}

bool device_reply_decode(const device_reply* reply, uint16_t links[K5194_LINKS], uint16_t* firmware,
                         bool* script)
{
    // Only a complete reply is decoded; otherwise the outputs are left untouched.
    if (reply == nullptr || links == nullptr || reply->count != K5194_REPLY_SIZE)
        return false;
    for (int i = 0; i < K5194_LINKS; ++i)
        links[i] = k5194_get16(reply->bytes + 2 * i);
    if (firmware != nullptr)
        *firmware = k5194_get16(reply->bytes + 8);
    if (script != nullptr)
        *script = k5194_get16(reply->bytes + 10) != 0;
    return true;
}

bool device_exchange_links(const char* port, uint16_t links[K5194_LINKS], uint16_t* firmware,
                           bool* script, bool write)
{
    if (links == nullptr)
        return false;
    HSERIAL h = OpenPort(port);
    if (h == nullptr)
        return false;

    // Zeroed and sized for a write. A read sends only the first K5194_READ_REQUEST_SIZE bytes of
    // it.
    unsigned char request[K5194_WRITE_REQUEST_SIZE] = {0};
    k5194_put32(request, K5194_REQUEST_LINKS);
    int size = K5194_READ_REQUEST_SIZE;
    if (write) {
        for (int i = 0; i < K5194_LINKS; ++i)
            k5194_put16(request + 4 + 2 * i, links[i]);
        size = K5194_WRITE_REQUEST_SIZE;
    }
    serial_write(h, request, size); // a lost request shows as a missing reply

    device_reply reply = {{0}, 0};
    // There are at most K5194_MAX_READS reads, each asking only for the bytes still missing, so
    // piece never overflows.
    for (int reads = 0; reads < K5194_MAX_READS && device_reply_missing(&reply) > 0; ++reads) {
        unsigned char piece[K5194_REPLY_SIZE];
        const int got = serial_read(h, piece, device_reply_missing(&reply));
        device_reply_add(&reply, piece, got);
        Pause();
    }
    serial_close(h);
    // A short reply gives false, and the caller's values stay as they were.
    return device_reply_decode(&reply, links, firmware, script);
}

bool device_load_script(const char* port, const char* path)
{
    HSERIAL h = OpenPort(port);
    if (h == nullptr)
        return false;

    FILE* file = path ? fopen(path, "rb") : nullptr;
    unsigned char head[16];
    uint32_t size = 0;
    // The file's bytes 4 to 7 must match those of the clearing header. Its first four bytes then
    // give the size to send.
    if (file != nullptr && fread(head, 1, sizeof head, file) == sizeof head &&
        memcmp(head + 4, k5194_clear_command + 4, 4) == 0)
        size = k5194_get32(head);
    // A null path, an unreadable or short file, a different header, or a size of 0 all send the
    // clearing header instead.
    if (size == 0) {
        // No program to send: the header of an empty one clears the user script.
        if (file != nullptr)
            fclose(file);
        const bool sent =
            serial_write(h, k5194_clear_command, K5194_HEADER_SIZE) == K5194_HEADER_SIZE;
        serial_close(h);
        return sent;
    }

    // Sending starts over at offset 0, so the header is part of the size that is counted.
    bool ok = fseek(file, 0, SEEK_SET) == 0;
    uint32_t sent = 0;
    while (ok && sent < size) {
        // Sends up to K5194_CHUNKS_PER_BLOCK chunks, then waits for the device's answer to that
        // block.
        for (int chunk = 0; ok && chunk < K5194_CHUNKS_PER_BLOCK && sent < size; ++chunk) {
            unsigned char buffer[K5194_CHUNK_SIZE];
            const uint32_t left = size - sent;
            // When fewer bytes are left than a chunk holds, the last chunk is cut to them.
            const int want = left < K5194_CHUNK_SIZE ? (int)left : K5194_CHUNK_SIZE;
            // A file shorter than its header says, or a chunk the port did not take whole,
            // fails the upload.
            ok = fread(buffer, 1, (size_t)want, file) == (size_t)want &&
                 serial_write(h, buffer, want) == want;
            sent += (uint32_t)want;
            Pause();
        }
        bool accepted = false, refused = false;
        // Waits for a single ACK or NAK byte; other bytes and empty reads only pause, up to
        // K5194_MAX_READS tries.
        for (int reads = 0; ok && !accepted && !refused && reads < K5194_MAX_READS; ++reads) {
            unsigned char answer = 0;
            const bool got = serial_read(h, &answer, 1) == 1;
            if (got && answer == K5194_ACK)
                accepted = true;
            else if (got && answer == K5194_NAK)
                refused = true;
            else
                Pause(); // nothing yet, or a byte that is no answer
        }
        // A NAK, or no answer within the tries, fails the upload and ends the outer loop.
        ok = ok && accepted;
    }
    fclose(file);
    serial_close(h);
    return ok;
}

uint16_t device_pin_for_serial(uint16_t serial)
{
    // The dialog checks a typed pin code against this value.
    return k5194_pin(serial);
}

// Write, then read: a value written with ini_puts into any file reads back with ini_gets.
// Input: one byte choosing section, key and whether the file exists, the value up to the first
// zero byte (line ends taken out), then the file's previous content.
#include "cfgKit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

std::string folder;

// A folder of this process's own, so that parallel runs never share a file or its temporary file.
const std::string& Path()
{
    static std::string path;
    if (path.empty()) {
        const char* base = getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/fuzz_ini_roundtrip-XXXXXX";
        if (!mkdtemp(dir.data()))
            abort();
        folder = dir;
        path = dir + "/file.ini";
        atexit([] {
            unlink(path.c_str());
            rmdir(folder.c_str());
        });
    }
    return path;
}

bool IsBlank(char c)
{
    return (unsigned char)c >= 1 && (unsigned char)c <= 32;
}

bool NoTemporaryFile()
{
    std::string tmp = Path();
    tmp.back() = '~';
    return access(tmp.c_str(), F_OK) != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const sections[] = {nullptr, "", "s", "Sec tion", "S"};
    static const char* const keys[] = {"k", "K", "name", "a:b"};
    const char* section = sections[data[0] % 5];
    const char* key = keys[(data[0] / 5) % 4];
    const bool exists = data[0] < 200;

    std::string value;
    size_t i = 1;
    for (; i < size && data[i] != 0; ++i)
        if (data[i] != '\r' && data[i] != '\n')
            value += (char)data[i];
    const std::string& path = Path();
    unlink(path.c_str());
    if (exists) {
        FILE* f = fopen(path.c_str(), "wb");
        const size_t rest = i < size ? size - i - 1 : 0;
        if (!f || fwrite(data + size - rest, 1, rest, f) != rest || fclose(f) != 0)
            abort();
    }

    if (ini_puts(section, key, value.c_str(), path.c_str()) != 1 || !NoTemporaryFile())
        abort();

    // Written in quotes, a value reads back as it is; written bare, it loses leading blanks and
    // trailing control characters (a trailing space would have made it quoted).
    const bool quoted =
        value.find_first_of("\";#") != std::string::npos || (!value.empty() && value.back() == ' ');
    std::string expected = value;
    if (!quoted) {
        size_t b = 0, e = expected.size();
        while (b < e && IsBlank(expected[b]))
            ++b;
        while (e > b && IsBlank(expected[e - 1]))
            --e;
        expected = expected.substr(b, e - b);
    }
    size_t written = value.size();
    if (quoted)
        for (char c : value)
            written += c == '"' ? 1 : 0;
    const bool fits = strlen(key) + 1 + written + (quoted ? 2 : 0) <= 509;

    char buf[512];
    const int n = ini_gets(section, key, "<none>", buf, sizeof buf, path.c_str());
    const std::string back(buf, n);
    if (fits ? back != expected : expected.compare(0, back.size(), back) != 0)
        abort();

    // Deleting the key and then the section succeed and leave nothing behind.
    if (ini_puts(section, key, nullptr, path.c_str()) != 1 || !NoTemporaryFile())
        abort();
    if (ini_puts(section, nullptr, nullptr, path.c_str()) != 1 || !NoTemporaryFile())
        abort();
    return 0;
}

// INI files of any content: the readers never crash, overrun a buffer or hang, and they agree
// with each other about the sections and keys they see.
#include "cfgKit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A folder of this process's own, so that parallel runs never share a file.
const char* Path()
{
    static std::string path;
    if (path.empty()) {
        const char* base = getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/fuzz_ini_read-XXXXXX";
        if (!mkdtemp(dir.data()))
            abort();
        path = dir + "/file.ini";
        static std::string folder = dir;
        atexit([] {
            unlink(path.c_str());
            rmdir(folder.c_str());
        });
    }
    return path.c_str();
}

void Store(const uint8_t* data, size_t size)
{
    FILE* f = fopen(Path(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        abort();
}

// Buffers of exactly the size given, so that any write past them shows.
std::string Gets(const char* section, const char* key, int size)
{
    std::vector<char> buf(size);
    const int n = ini_gets(section, key, "def", buf.data(), size, Path());
    if (n < 0 || n >= size || (int)strlen(buf.data()) != n)
        abort();
    return std::string(buf.data(), n);
}

struct Walk {
    int calls = 0;
    int stopAt = 0;
};

int Count(const char* section, const char* key, const char* value, void* userdata)
{
    // All three live in one line buffer.
    if (strlen(section) + strlen(key) + strlen(value) >= 512)
        abort();
    Walk* w = (Walk*)userdata;
    return ++w->calls != w->stopAt;
}

void CheckSection(const char* section)
{
    char key[512];
    for (int i = 0; i < 12; ++i) {
        const int n = ini_getkey(section, i, key, sizeof key, Path());
        if (n != (int)strlen(key))
            abort();
        if (n == 0)
            break; // no such key, or a key line with an empty key
        if (ini_haskey(section, key, Path()) != 1 || ini_hassection(section, Path()) != 1)
            abort();
        // A smaller buffer holds a prefix of the value.
        const std::string full = Gets(section, key, 512);
        for (int size : {1, 2, 7}) {
            const std::string cut = Gets(section, key, size);
            if (full.compare(0, cut.size(), cut) != 0 ||
                cut.size() != std::min<size_t>(full.size(), size - 1))
                abort();
        }
        ini_getl(section, key, 0, Path());
        ini_getf(section, key, 0, Path());
        ini_getbool(section, key, 0, Path());
        char small[3];
        const int m = ini_getkey(section, i, small, sizeof small, Path());
        if (m != std::min(n, 2) || strncmp(small, key, m) != 0)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Store(data, size);
    CheckSection(nullptr);
    char name[512];
    for (int i = 0; i < 12; ++i) {
        const int n = ini_getsection(i, name, sizeof name, Path());
        if (n != (int)strlen(name))
            abort();
        if (n == 0)
            break;
        CheckSection(name);
    }
    // Keys the file may or may not have.
    for (const char* key : {"k", "", "a:b", "[", ";"})
        Gets("s", key, 512);

    Walk all;
    if (ini_browse(Count, &all, Path()) != 1)
        abort();
    if (all.calls > 0) {
        Walk first;
        first.stopAt = 1;
        if (ini_browse(Count, &first, Path()) != 1 || first.calls != 1)
            abort();
    }
    return 0;
}

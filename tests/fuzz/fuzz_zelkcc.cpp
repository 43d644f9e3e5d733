// Scripts of any content for the stand-in compiler's front end: it never crashes, overruns or
// recurses without end, reports lines within the script, and a compiled program's header always
// gives its own size.
#include "ZelkCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : source)
        lines += c == '\n';
    for (const zelk::Message& m : zelk::Check(source))
        if (m.line < 1 || m.line > lines || m.text.empty())
            abort();
    const std::string program = zelk::Compile(source);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(program.data());
    if (program.size() < 8 ||
        (p[0] | (p[1] << 8) | (p[2] << 16) | ((size_t)p[3] << 24)) != program.size())
        abort();
    return 0;
}

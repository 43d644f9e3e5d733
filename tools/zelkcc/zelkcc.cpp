// Stand-in for the Zelk compiler: the command line of the real one, a small front end of our own.
//
//   zelkcc -T<target> [-w<number>...] -o:<output> <script>
//
// Problems go to the error output as "script(line) : error N: text" (or "warning N"); a script
// without errors is written to <output> as a compiled-program file. Exit status: 0 compiled,
// 1 errors in the script, 2 wrong command line or a file that cannot be read or written.
#include "ZelkCheck.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{

int Usage(const char* why)
{
    std::fprintf(stderr, "zelkcc: %s\nusage: zelkcc -T<target> [-w<number>] -o:<output> <script>\n",
                 why);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::string script;
    bool haveTarget = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "-T", 2) == 0) {
            haveTarget = true;
        } else if (std::strncmp(a, "-w", 2) == 0) {
            // Warnings switched off: this front end has none of the numbers that can be given.
        } else if (std::strncmp(a, "-o:", 3) == 0) {
            output = a + 3;
        } else if (a[0] == '-' && a[1] != '\0') {
            return Usage((std::string("unknown option ") + a).c_str());
        } else if (script.empty()) {
            script = a;
        } else {
            return Usage("more than one script");
        }
    }
    if (!haveTarget)
        return Usage("no target (-T)");
    if (output.empty())
        return Usage("no output file (-o:)");
    if (script.empty())
        return Usage("no script");

    std::ifstream in(script, std::ios::binary);
    std::stringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad()) {
        std::fprintf(stderr, "%s(0) : fatal error 100: cannot read from file \"%s\"\n",
                     script.c_str(), script.c_str());
        return 2;
    }
    const std::string source = text.str();

    std::printf("Zelk compiler (stand-in)\n");
    int errors = 0;
    for (const zelk::Message& m : zelk::Check(source)) {
        std::fprintf(stderr, "%s\n", zelk::Format(script, m).c_str());
        if (!m.warning)
            ++errors;
    }
    if (errors > 0) {
        std::printf("%d Error%s.\n", errors, errors == 1 ? "" : "s");
        return 1;
    }

    const std::string program = zelk::Compile(source);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(program.data(), (std::streamsize)program.size());
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s(0) : fatal error 101: cannot write to file \"%s\"\n",
                     script.c_str(), output.c_str());
        std::remove(output.c_str());
        return 2;
    }
    std::printf("Code size: %zu bytes\n", program.size());
    return 0;
}

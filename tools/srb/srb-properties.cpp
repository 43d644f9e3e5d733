// Stand-in for the SR-4U board's properties tool. The real tool sets the board's options in a
// window of its own; this one has nothing to set: it says so on its standard output and exits at
// once. When SRB_PROPERTIES_LOG names a file, it appends one line there, so that a test can see
// that it was started.
#include <cstdio>
#include <cstdlib>

int main()
{
    std::printf("SR-4U properties (stand-in): no board options to set.\n");
    if (const char* log = std::getenv("SRB_PROPERTIES_LOG")) {
        if (std::FILE* f = std::fopen(log, "a")) {
            std::fputs("srb-properties started\n", f);
            std::fclose(f);
        }
    }
    return 0;
}

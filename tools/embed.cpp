// Build-time tool: turns a binary file into a C++ source with a byte array.
//   embed <symbol> <input> <output.cpp>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: embed SYMBOL INPUT OUTPUT\n");
        return 2;
    }
    FILE* in = std::fopen(argv[2], "rb");
    if (!in) {
        std::fprintf(stderr, "embed: cannot read %s\n", argv[2]);
        return 1;
    }
    FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::fclose(in);
        std::fprintf(stderr, "embed: cannot write %s\n", argv[3]);
        return 1;
    }
    const char* sym = argv[1];
    std::fprintf(out, "// Generated from %s; do not edit.\n", argv[2]);
    std::fprintf(out, "extern const unsigned char %s[];\nextern const unsigned int %s_size;\n", sym,
                 sym);
    std::fprintf(out, "alignas(8) const unsigned char %s[] = {\n", sym);
    unsigned long n = 0;
    int c;
    while ((c = std::fgetc(in)) != EOF) {
        std::fprintf(out, "%u,", (unsigned)c);
        if (++n % 24 == 0)
            std::fputc('\n', out);
    }
    // A trailing zero keeps the array non-empty and lets text data be read as a C string.
    std::fprintf(out, "0};\nconst unsigned int %s_size = %luu;\n", sym, n);
    bool ok = !std::ferror(in);
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    return ok ? 0 : 1;
}

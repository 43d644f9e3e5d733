// Stand-in for the SR-4U board's transfer tool: "srb-transfer <program>" checks that the file is a
// compiled program and copies it, as "startup.vxe", into the folder that SRB_TRANSFER_DIR names
// (the board's storage here). Errors go to the error output, one line each; exit status 0 on
// success, 1 otherwise.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

int Fail(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: srb-transfer <compiled program>");
    const char* folder = std::getenv("SRB_TRANSFER_DIR");
    if (!folder || !*folder)
        return Fail("No board found (SRB_TRANSFER_DIR is not set).");

    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream data;
    if (in)
        data << in.rdbuf();
    if (!in)
        return Fail(std::string("Cannot read ") + argv[1] + ": " + std::strerror(errno));
    const std::string program = data.str();
    const unsigned char* p = (const unsigned char*)program.data();
    if (program.size() < 8 || p[4] != 0xE0 || p[5] != 0xF1 || p[6] != 11 || p[7] != 11)
        return Fail(std::string(argv[1]) + " is not a compiled program.");
    const unsigned long size = p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned long)p[3] << 24);
    if (size != program.size())
        return Fail(std::string(argv[1]) + " is damaged (its size does not match its header).");

    const std::string target = std::string(folder) + "/startup.vxe";
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(program.data(), (std::streamsize)program.size());
    out.close();
    if (!out)
        return Fail("Cannot write " + target + ": " + std::strerror(errno));
    std::printf("Transferred %zu bytes.\n", program.size());
    return 0;
}

// The stand-in compiler and transfer tool as programs: their command lines, files and statuses.
#include "FileBytes.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/process.h>
#include <wx/stream.h>
#include <wx/txtstrm.h>
#include <wx/utils.h>

#include <cstdlib>
#include <vector>

namespace
{

// Exit status of one run, and each non-empty line the program wrote to its error stream.
struct Ran {
    long status;
    wxArrayString errors;
};

// Runs the program synchronously with its streams redirected, so the status is the exit code, then
// reads the error stream line by line.
Ran RunProgram(const std::vector<wxString>& args)
{
    std::vector<const wchar_t*> argv;
    for (const wxString& a : args)
        argv.push_back(a.wc_str());
    // wxExecute needs the argument vector to end in a null pointer.
    argv.push_back(nullptr);
    wxProcess process;
    process.Redirect();
    Ran ran;
    ran.status = wxExecute(argv.data(), wxEXEC_SYNC, &process);
    if (wxInputStream* err = process.GetErrorStream()) {
        wxTextInputStream text(*err);
        while (!err->Eof()) {
            const wxString line = text.ReadLine();
            if (!line.empty())
                ran.errors.Add(line);
        }
    }
    return ran;
}

// A new directory for each test, deleted with everything in it when the test ends.
class TempFolder
{
public:
    TempFolder()
    {
        path = wxFileName::CreateTempFileName("standin");
        // The temporary file is removed so that its unique name, with a suffix added, can be used
        // for the directory instead.
        wxRemoveFile(path);
        // Blanks and quotes in every path: they must reach the programs as they are.
        path += " with \"quotes\" and 'more'";
        wxFileName::Mkdir(path, 0700, wxPATH_MKDIR_FULL);
    }
    ~TempFolder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
    wxString path;
};

void Write(const wxString& path, const std::string& bytes)
{
    wxFFile f(path, "wb");
    f.Write(bytes.data(), bytes.size());
}

// One declared variable and a main function that assigns it; the compile test expects no messages
// and a written program for it.
const char* const kGood = "var n_x\nfunction main() {\n    n_x = 1;\n}\n";

} // namespace

TEST(StandIns, CompilerWritesTheProgramForACleanScript)
{
    TempFolder dir;
    const wxString script = dir.path + "/my script.zlk";
    const wxString out = dir.path + "/out put.vxe";
    Write(script, kGood);
    // "-Tsr board" holds a blank, and "-o:" is joined to the output path in one argument, so each
    // must reach the program as a single argument.
    const Ran ran = RunProgram({ZELKCC_PATH, "-Tsr board", "-w206", "-o:" + out, script});
    EXPECT_EQ(ran.status, 0);
    EXPECT_TRUE(ran.errors.IsEmpty());
    const std::string program = ReadFileBytes(out);
    // At least eight bytes are needed, because the check below reads the four bytes at offset 4.
    ASSERT_GE(program.size(), 8u);
    EXPECT_EQ(program.substr(4, 4), std::string("\xE0\xF1\x0B\x0B", 4));
}

TEST(StandIns, CompilerReportsErrorsWithTheScriptPathAndWritesNothing)
{
    TempFolder dir;
    const wxString script = dir.path + "/bad (1).zlk";
    const wxString out = dir.path + "/out.vxe";
    Write(script, "var n_x\nfunction main() {\n    n_x = ;\n}\n");
    const Ran ran = RunProgram({ZELKCC_PATH, "-Tx", "-w206", "-o:" + out, script});
    // Status 1 marks errors in the script; faults in the command line give 2 instead, as the next
    // test checks.
    EXPECT_EQ(ran.status, 1);
    ASSERT_EQ(ran.errors.GetCount(), 1u);
    // The message starts with the script path exactly as it was passed, then the line of the empty
    // assignment, 3, in brackets.
    EXPECT_EQ(ran.errors[0], script + "(3) : error 29: invalid expression, assumed zero");
    EXPECT_FALSE(wxFileExists(out));
}

TEST(StandIns, CompilerRefusesAWrongCommandLine)
{
    TempFolder dir;
    const wxString script = dir.path + "/s.zlk";
    Write(script, kGood);
    const std::vector<std::vector<wxString>> lines = {
        {ZELKCC_PATH, "-w206", "-o:" + dir.path + "/o.vxe", script},     // no target
        {ZELKCC_PATH, "-Tx", script},                                    // no output
        {ZELKCC_PATH, "-Tx", "-o:" + dir.path + "/o.vxe"},               // no script
        {ZELKCC_PATH, "-Tx", "-q", "-o:" + dir.path + "/o.vxe", script}, // unknown option
    };
    for (const auto& line : lines) {
        const Ran ran = RunProgram(line);
        EXPECT_EQ(ran.status, 2);
        EXPECT_FALSE(ran.errors.IsEmpty());
    }
    const Ran missing =
        RunProgram({ZELKCC_PATH, "-Tx", "-o:" + dir.path + "/o.vxe", dir.path + "/none.zlk"});
    EXPECT_EQ(missing.status, 2);
    ASSERT_EQ(missing.errors.GetCount(), 1u);
    EXPECT_TRUE(missing.errors[0].Contains("(0) : fatal error 100:"));
}

TEST(StandIns, TransferCopiesACompiledProgramToTheBoardFolder)
{
    TempFolder dir;
    const wxString board = dir.path + "/board";
    wxMkdir(board);
    // The first four bytes give the length, 12, in little-endian order; that is 8 header bytes
    // plus the 4 bytes "abcd".
    const std::string program = std::string("\x0C\0\0\0\xE0\xF1\x0B\x0B", 8) + "abcd";
    Write(dir.path + "/p.vxe", program);
    // The transfer program finds the board folder through this variable and writes the copy there
    // as startup.vxe.
    wxSetEnv("SRB_TRANSFER_DIR", board);
    Ran ran = RunProgram({SRB_TRANSFER_PATH, dir.path + "/p.vxe"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_TRUE(ran.errors.IsEmpty());
    EXPECT_EQ(ReadFileBytes(board + "/startup.vxe"), program);

    // Not a program, a missing file, a board folder that is a file: one error line, status 1.
    Write(dir.path + "/text.vxe", "plain text, no header");
    Write(dir.path + "/file", "x");
    struct Bad {
        wxString file;
        wxString boardDir;
    };
    const Bad bad[] = {{dir.path + "/text.vxe", board},
                       {dir.path + "/none.vxe", board},
                       {dir.path + "/p.vxe", dir.path + "/file"}};
    for (const Bad& b : bad) {
        // The child process inherits the variable, so it is set again for every case before that
        // case runs.
        wxSetEnv("SRB_TRANSFER_DIR", b.boardDir);
        ran = RunProgram({SRB_TRANSFER_PATH, b.file});
        EXPECT_EQ(ran.status, 1) << b.file;
        EXPECT_EQ(ran.errors.GetCount(), 1u) << b.file;
    }
    // With no board folder named at all, the transfer also fails with status 1 and one error line.
    wxUnsetEnv("SRB_TRANSFER_DIR");
    ran = RunProgram({SRB_TRANSFER_PATH, dir.path + "/p.vxe"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.errors.GetCount(), 1u);
}

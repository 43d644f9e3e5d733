#include "Blocks.h"
#include "CardExport.h"
#include "CodeGen.h"
#include "CodeGenTarget.h"
#include "FileBytes.h"
#include "MemoryLimit.h"
#include "ScriptFile.h"
#include "Serialize.h"
#include "SmallDisk.h"
#include "WholeFileLoad.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/strconv.h>
#include <wx/textfile.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

const char* const kNotice = "\n"
                            "// NOTE: The lines below are required for Tessel Designer.\n"
                            "// If you edit or remove this comment, you will longer be able\n"
                            "// to edit this program with Tessel Designer.\n"
                            "//\n";

void WriteBytes(const wxString& path, const std::string& data)
{
    wxFFile f(path, "wb");
    ASSERT_TRUE(f.IsOpened());
    f.Write(data.data(), data.size());
}

// The project text of the worksheet: the records of every top-level block (the test target has no
// system functions).
wxString WorksheetText(const Block& root)
{
    std::wstring text;
    for (const Block* b = root.m_next; b; b = b->m_next)
        SerializeTo(text, b, SystemNames());
    return wxString(text);
}

// The data area as the file holds it.
wxString DataArea(const wxString& target, const wxString& text)
{
    wxString out = "//-Begin [" + target + "]\n";
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        if (!line.empty())
            out += "//- " + line + "\n";
    return out + "//-End\n";
}

// The bytes of a text in one of the encodings that script files are read in.
std::string Encode(const wxString& text, const std::string& encoding)
{
    if (encoding == "latin1") {
        std::string out;
        for (wxUniChar c : text)
            out += (char)(unsigned char)c.GetValue();
        return out;
    }
    std::unique_ptr<wxMBConv> conv;
    std::string bom;
    if (encoding == "utf8" || encoding == "utf8bom") {
        conv.reset(new wxMBConvUTF8);
        bom = encoding == "utf8bom" ? "\xEF\xBB\xBF" : "";
    } else if (encoding == "utf16le") {
        conv.reset(new wxMBConvUTF16LE);
        bom = "\xFF\xFE";
    } else if (encoding == "utf16be") {
        conv.reset(new wxMBConvUTF16BE);
        bom = "\xFE\xFF";
    } else if (encoding == "utf32le") {
        conv.reset(new wxMBConvUTF32LE);
        bom = std::string("\xFF\xFE\0\0", 4);
    } else {
        conv.reset(new wxMBConvUTF32BE);
        bom = std::string("\0\0\xFE\xFF", 4);
    }
    const wxCharBuffer bytes = text.mb_str(*conv);
    return bom + std::string(bytes.data(), bytes.length());
}

class ScriptFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = wxFileName::CreateTempFileName("scriptfile");
        wxRemoveFile(dir);
        ASSERT_TRUE(wxMkdir(dir));
    }
    void TearDown() override { wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE); }

    wxString Path(const char* name) const { return dir + "/" + name; }

    // Names of the files in the folder, to see that no temporary file stays behind.
    wxArrayString Files() const
    {
        wxArrayString names;
        wxDir::GetAllFiles(dir, &names, "", wxDIR_FILES | wxDIR_HIDDEN);
        names.Sort();
        return names;
    }

    void ExpectRange(const Block* b, int first, int last, const char* what)
    {
        EXPECT_EQ(first, b->m_firstline) << what;
        EXPECT_EQ(last, b->m_lastline) << what;
    }

    wxString dir;
    CodeGenTarget t;
    SystemNames system; // the test target's: none
};

} // namespace

TEST_F(ScriptFile, GoldenWorksheetWithEveryConstruct)
{
    Block* A = t.Put(nullptr, t.button, {"1"});
    Block* a1 = t.Put(A, t.say, {"Hello \"you\""});
    Block* a2 = t.Put(A, t.iff, {"count", "4", "3"});
    Block* a21 = t.Put(a2, t.play, {"/snd/bell.wav"});
    Block* a3 = t.Put(A, t.elsee);
    Block* a31 = t.Put(a3, t.say, {"no"});
    Block* a4 = t.Put(A, t.loop, {"i", "6", "10"});
    Block* a41 = t.Put(a4, t.wait, {"5"});
    Block* B = t.Put(nullptr, t.boot);
    Block* b1 = t.Put(B, t.set, {"count", "0"});
    Block* b2 = t.Put(B, t.settext, {"name", "Bob"});
    Block* C = t.Put(nullptr, t.timer, {"5"});
    Block* c1 = t.Put(C, t.add, {"count", "2"});
    Block* D = t.Put(nullptr, t.button, {"2"});
    Block* d1 = t.Put(D, t.settext, {"both", "x"});
    Block* d2 = t.Put(D, t.add, {"both", "3"});
    // "true" gives z no type: declared numeric by the extra pass.
    Block* d3 = t.Put(D, t.set, {"z", "true"});
    Block* d35 = t.Put(D, t.led, {"1"});
    Block* d4 = t.Put(D, t.group);
    Block* d41 = t.Put(d4, t.say, {"never"});
    Block* E = t.Put(nullptr, t.say, {""}); // loose, with an empty last value
    E->m_firstline = 3;
    E->m_lastline = 4;

    const wxString path = Path("script.zlk");
    const wxString text = WorksheetText(t.root) + "-1\t1\n-2\t/a/song.mp3\n";
    ASSERT_TRUE(SaveScript(path, "demo", &t.root, &t.tools.head, system, text, "first\n\nsecond"));

    const wxString program = "// script.zlk\n"
                             "//\n"
                             "// first\n"
                             "//\n"
                             "// second\n"
                             "\n"
                             "var n_count\n"
                             "var n_i\n"
                             "var a_name{100}\n"
                             "var n_both\n"
                             "var a_both{100}\n"
                             "var n_z\n"
                             "\n"
                             "function @boot() {\n"                  // 14
                             "    n_count = 0;\n"                    // 15
                             "    a_name = \"Bob\";\n"               // 16
                             "\n"                                    // 17
                             "    settimer(5);\n"                    // 18
                             "}\n"                                   // 19
                             "\n"                                    // 20
                             "function @button(button) {\n"          // 21
                             "    if (button == 1) {\n"              // 22
                             "        say(\"Hello \\\"you\\\"\");\n" // 23
                             "        if (n_count > 3) {\n"          // 24
                             "            play(\"" +
                             CardMediaPath("bell.wav") +
                             "\");\n"
                             "        }\n"                // 26
                             "        else {\n"           // 27
                             "            say(\"no\");\n" // 28
                             "        }\n"                // 29
                             "        for (n_i = 1; n_i <= 10; n_i += 1) {\n"
                             "            wait(5);\n"    // 31
                             "        }\n"               // 32
                             "    }\n"                   // 33
                             "    if (button == 2) {\n"  // 34
                             "        a_both = \"x\";\n" // 35
                             "        n_both += 3;\n"    // 36
                             "        n_z = true;\n"     // 37
                             "        led(1);\n"         // 38
                             "    }\n"                   // 39
                             "}\n"                       // 40
                             "\n"                        // 41
                             "function @timer() {\n"     // 42
                             "    n_count += 2;\n"       // 43
                             "}\n"                       // 44
                             "\n";                       // 45
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(program + kNotice + DataArea("demo", text), wxString::FromUTF8(bytes.c_str()));

    ExpectRange(B, 15, 16, "boot block");
    ExpectRange(b1, 15, 15, "b1");
    ExpectRange(b2, 16, 16, "b2");
    ExpectRange(A, 23, 33, "button 1");
    ExpectRange(a1, 23, 23, "a1");
    ExpectRange(a2, 24, 26, "if");
    ExpectRange(a21, 25, 25, "a21");
    ExpectRange(a3, 27, 29, "else");
    ExpectRange(a31, 28, 28, "a31");
    ExpectRange(a4, 30, 32, "loop");
    ExpectRange(a41, 31, 31, "a41");
    ExpectRange(D, 35, 39, "button 2");
    ExpectRange(d1, 35, 35, "d1");
    ExpectRange(d2, 36, 36, "d2");
    ExpectRange(d3, 37, 37, "d3");
    ExpectRange(d35, 38, 38, "d35");
    ExpectRange(d4, 39, 38, "group");
    ExpectRange(d41, 0, 0, "inside group");
    ExpectRange(C, 43, 43, "timer"); // its configuration line 18 is replaced by the function's
    ExpectRange(c1, 43, 43, "c1");
    ExpectRange(E, 3, 4, "loose");

    // Loading gives the worksheet back behind the target line (the last record's empty value
    // loses its tab), and the notes.
    wxString notes;
    const wxString loaded = LoadScript(path, &notes);
    wxString expected = "[demo]\n" + text;
    expected.Replace("\t\n", "\n");
    EXPECT_EQ(expected, loaded);
    EXPECT_EQ("first\n\nsecond", notes);

    // Read back into blocks, the records are the same.
    Block again;
    size_t pos = loaded.find('\n') + 1;
    while (pos < loaded.length() && loaded[pos] != '-') {
        int length = 0;
        if (Block* b = UnSerializeAt(loaded, pos, &length, &t.tools.head))
            again.Append(b, nullptr);
        pos += length;
    }
    EXPECT_EQ(WorksheetText(t.root), WorksheetText(again));
    again.DeleteTree();

    // Saving again over the file gives the same bytes.
    ASSERT_TRUE(SaveScript(path, "demo", &t.root, &t.tools.head, system, text, "first\n\nsecond"));
    EXPECT_EQ(bytes, ReadFileBytes(path));
    EXPECT_EQ(1u, Files().GetCount());
}

TEST_F(ScriptFile, SmallestFiles)
{
    // Empty notes and no store fields: two empty lines where the notes and declarations would be.
    Block* bt = t.Put(nullptr, t.boot);
    const wxString path = Path("min.zlk");
    ASSERT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, WorksheetText(t.root), ""));
    EXPECT_EQ("// min.zlk\n//\n\n\nfunction @boot() {\n}\n\n" + wxString(kNotice) +
                  DataArea("t", WorksheetText(t.root)),
              wxString::FromUTF8(ReadFileBytes(path).c_str()));
    ExpectRange(bt, 6, 5, "boot block");

    // Only loose blocks: no program; an empty worksheet text gives an empty data area.
    t.root.DeleteTree();
    t.Put(nullptr, t.say, {"x"});
    ASSERT_TRUE(SaveScript(path, "", &t.root, &t.tools.head, system, "", "\n\n"));
    EXPECT_EQ("// min.zlk\n//\n//\n\n\n" + wxString(kNotice) + "//-Begin []\n//-End\n",
              wxString::FromUTF8(ReadFileBytes(path).c_str()));
    wxString notes = "old";
    EXPECT_EQ("[]\n", LoadScript(path, &notes));
    EXPECT_EQ("", notes);
}

TEST_F(ScriptFile, StoreFieldDeclarations)
{
    struct Case {
        ToolInfo* tool;
        std::initializer_list<const char*> values;
        const char* declarations;
    } cases[] = {
        {t.add, {"count", "1"}, "var n_count\n"},
        {t.settext, {"name", "x"}, "var a_name{100}\n"},
        {t.copy, {"a", "other"}, "var a_a{100}\n"}, // a word on the right: text
        {t.copy, {"b", "7"}, "var n_b\n"},
        {t.set, {"flag", "false"}, "var n_flag\n"},    // untyped: numeric after the extra pass
        {t.iff, {"w", "0", "word"}, "var a_w{100}\n"}, // compared with text
        {t.iff, {"v", "0", "7"}, "var n_v\n"},         // compared with a number
        {t.loop, {"12", "6", "3"}, "var n_12\n"},      // a positive number is a field name
        {t.loop, {"0", "0", "3"}, ""},                 // 0 and below are not
    };
    for (const Case& c : cases) {
        t.root.DeleteTree();
        Block* ev = t.Put(nullptr, t.button, {"1"});
        Block* b = t.Put(ev, c.tool);
        unsigned n = 0;
        for (const char* v : c.values)
            b->SetParameter(n++, v);
        const wxString path = Path("decl.zlk");
        ASSERT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, "", ""));
        const wxString file = wxString::FromUTF8(ReadFileBytes(path).c_str());
        const wxString head = "// decl.zlk\n//\n\n";
        ASSERT_TRUE(file.StartsWith(head)) << file;
        const wxString rest = file.Mid(head.length());
        EXPECT_EQ(c.declarations, rest.Left(rest.Find("\nfunction"))) << c.tool->key;
    }
}

TEST_F(ScriptFile, TypeLearnedLaterReachesEarlierLines)
{
    // The first line uses "x" before anything says it is a number; the saved file writes it with
    // its final prefix, and the ranges match the file with its declaration.
    Block* ev = t.Put(nullptr, t.button, {"1"});
    Block* first = t.Put(ev, t.say, {"x"});
    Block* typer = t.Put(ev, t.add, {"x", "1"});
    const wxString path = Path("late.zlk");
    ASSERT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, "", ""));
    const wxString file = wxString::FromUTF8(ReadFileBytes(path).c_str());
    EXPECT_TRUE(file.StartsWith("// late.zlk\n//\n\nvar n_x\n\nfunction @button(button) {\n"
                                "    if (button == 1) {\n        say(n_x);\n        n_x += 1;\n"))
        << file;
    ExpectRange(first, 8, 8, "say");
    ExpectRange(typer, 9, 9, "add");
}

TEST_F(ScriptFile, NotesLines)
{
    struct Case {
        const char* notes;
        const char* lines;  // between "//" and the blank line
        const char* loaded; // what LoadScript gives back
    } cases[] = {
        {"first\n\nsecond", "// first\n//\n// second\n", "first\n\nsecond"},
        {"  padded  \n\tx", "// padded\n// x\n", "padded\nx"},
        {"\nlater", "//\n// later\n", "later"},
        {"end\n\n\n", "// end\n", "end"},
        {"\n\n", "//\n", ""},
        {"a\rb", "// a\n// b\n", "a\nb"},
        {"a\r\nb", "// a\n//\n// b\n", "a\n\nb"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const wxString path = Path("notes.zlk");
        ASSERT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, "", c.notes));
        const wxString file = wxString::FromUTF8(ReadFileBytes(path).c_str());
        EXPECT_TRUE(file.StartsWith(wxString("// notes.zlk\n//\n") + c.lines + "\n\n")) << c.notes;
        wxString notes;
        LoadScript(path, &notes);
        EXPECT_EQ(c.loaded, notes) << c.notes;
    }

    // Renamed outside the designer: the data area is found, the notes are not.
    ASSERT_TRUE(
        SaveScript(Path("notes.zlk"), "t", &t.root, &t.tools.head, system, "1\t2 3\t0\n", "n"));
    ASSERT_TRUE(wxRenameFile(Path("notes.zlk"), Path("other.zlk")));
    wxString notes = "old";
    EXPECT_EQ("[t]\n1\t2 3\t0\n", LoadScript(Path("other.zlk"), &notes));
    EXPECT_EQ("", notes);
    EXPECT_EQ("[t]\n1\t2 3\t0\n", LoadScript(Path("other.zlk"), nullptr));
}

TEST_F(ScriptFile, LoadingDataAreas)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* result;
        const char* notes;
    } cases[] = {
        {"no data area", "// a.zlk\n//\n// n\n\nvar x\n", "", "n"},
        {"stray comment", "//-Begin [k]\n//- r1\n// stray\n//- r2\n//-End\n", "", ""},
        {"no target", "//-Begin\n//- r1\n//- r2\n//-End\n", "r1\nr2\n", ""},
        {"odd opening", "//-Begin x\n//- r1\n", "r1\n", ""},
        {"no end", "//-Begin [k]\n//- r1\n//- r2", "[k]\nr1\nr2\n", ""},
        {"empty line", "//-Begin [k]\n//- r1\n\n//- r2\n//-End\n//- r3\n", "[k]\nr1\n", ""},
        {"after end", "//-Begin [k]\n//- r1\n//-End\n//-Begin [j]\n//- r2\n", "[k]\nr1\n", ""},
        {"trailing blanks", "//-Begin [k]  \n//- a\tb\t \t\n//-End \n", "[k]\na\tb\n", ""},
        {"crlf", "// a.zlk\r\n//\r\n// n1\r\n// n2\r\n\r\n//-Begin [k]\r\n//- r\r\n//-End\r\n",
         "[k]\nr\n", "n1\nn2"},
        {"cr", "// a.zlk\r//\r// n\r\r//-Begin [k]\r//- r\r//-End\r", "[k]\nr\n", "n"},
        {"utf8 bom",
         "\xEF\xBB\xBF// a.zlk\n//\n// \xC3\xA9t\xC3\xA9\n\n//-Begin [k\xE2\x82\xAC]\n//- r\n",
         "[k\xE2\x82\xAC]\nr\n", "\xC3\xA9t\xC3\xA9"},
        {"latin-1", "// a.zlk\n//\n// \xE9t\xE9\n\n//-Begin [k]\n//- \xE9\n", "[k]\n\xC3\xA9\n",
         "\xC3\xA9t\xC3\xA9"},
        {"utf16",
         std::string("\xFF\xFE/\0/\0-\0B\0e\0g\0i\0n\0 \0[\0k\0]\0\n\0/\0/\0-\0 \0r\0\n\0", 40),
         "[k]\nr\n", ""},
        {"name not in first line", "// other.zlk\n//\n// n\n\n//-Begin [k]\n", "[k]\n", ""},
        {"empty", "", "", ""},
        {"binary", std::string("\0\xff\x01//-Begin [\0]\n//- \0\n", 21), "", ""},
    };
    for (const Case& c : cases) {
        const wxString path = Path("a.zlk");
        WriteBytes(path, c.bytes);
        wxString notes = "old";
        EXPECT_EQ(wxString::FromUTF8(c.result), LoadScript(path, &notes)) << c.name;
        EXPECT_EQ(wxString::FromUTF8(c.notes), notes) << c.name;
    }
    wxString notes = "old";
    EXPECT_EQ("", LoadScript(Path("missing.zlk"), &notes));
    EXPECT_EQ("", notes);
    EXPECT_EQ("", LoadScript(dir, &notes));
}

TEST_F(ScriptFile, LoadingReadsEveryEncodingAndLineEndAcrossItsPieces)
{
    // Files long enough to be read in several pieces, with every part that matters (the file
    // name in a long first line, notes, a line end, a character of several bytes or units, the
    // data area's prefixes) moved step by step across the place where the reader's first piece
    // of 16 KiB ends: each reads as the whole-file reading reads it.
    const size_t piece = 16 * 1024;
    const wxString name = "doc.zlk";
    const wxString path = Path("doc.zlk");
    const wxString smile = wxString::FromUTF8("\xF0\x9F\x98\x80");
    const wxString e = wxString::FromUTF8("\xC3\xA9");
    struct Encoding {
        const char* name;
        size_t unit;
        bool wide;  // characters beyond one byte
        bool sweep; // every step across the end of a piece, or only one
    } encodings[] = {{"utf8", 1, true, true},     {"utf16le", 2, true, true},
                     {"utf16be", 2, true, true},  {"utf32le", 4, true, true},
                     {"utf8bom", 1, true, false}, {"utf32be", 4, true, false},
                     {"latin1", 1, false, false}};
    const char* const ends[] = {"\n", "\r\n", "\r"};
    int compared = 0;
    for (const char* eol : ends) {
        for (size_t shift = 0; shift < 32; ++shift) {
            for (int family = 0; family < 2; ++family) {
                // The whole-file reading of the text in UTF-8 (and in single bytes, where the
                // odd characters are fewer) is what every encoding must give.
                wxString expected[2], expectedNotes[2];
                for (const Encoding& enc : encodings) {
                    if (!enc.sweep && shift % 8 != 3)
                        continue;
                    const bool wide = enc.wide;
                    const wxString odd = wide ? e + smile : e;
                    const size_t filler = piece / enc.unit - 24 + shift;
                    wxString text;
                    if (family == 0) {
                        // The long first line ends with the file name; notes follow.
                        text = "// ";
                        text.append(filler, 'x');
                        for (const wxString& part :
                             {" " + name, wxString("//"), "// note " + odd + "  ", wxString("//"),
                              wxString("//   second"), wxString(), "//-Begin [k" + odd + "]",
                              "//- 1\t2 3\t0\t\"" + odd + "\"", wxString("//-End")})
                            text << part << eol;
                    } else {
                        // A long program line, then the data area and its last lines.
                        for (const wxString& part :
                             {"// " + name, wxString("//"), wxString("// n"), wxString()})
                            text << part << eol;
                        text.append(filler - 40, 'y');
                        for (const wxString& part :
                             {odd, wxString(), wxString("//"), wxString("//-Begin [k]"),
                              "//- a" + odd + "\t ", wxString("//- b"), wxString("//-End"),
                              wxString("// after")})
                            text << part << eol;
                    }
                    std::string bytes = Encode(text, enc.name);
                    if (!wide)
                        bytes += "\xFF"; // not UTF-8 anywhere but at its very end
                    WriteBytes(path, bytes);
                    if (expected[wide].empty()) {
                        expected[wide] = WholeFileLoad(path, &expectedNotes[wide]);
                        ASSERT_FALSE(expected[wide].empty()) << enc.name << " " << shift;
                    }
                    wxString notes;
                    EXPECT_EQ(expected[wide], LoadScript(path, &notes)) << enc.name << " " << shift;
                    EXPECT_EQ(expectedNotes[wide], notes) << enc.name << " " << shift;
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ((4 * 32 + 3 * 4) * 3 * 2, compared);

    // Kept lines far longer than a piece: notes, the target and a record.
    const wxString longNote(wxUniChar('n'), 200000);
    const wxString longValue(wxUniChar('v'), 300000);
    const wxString text = "// doc.zlk\n//\n// " + longNote + "\n\n//-Begin [" + longNote +
                          "]\n//- 1\t0 0\t0\t\"" + longValue + "\"\n//-End\n";
    WriteBytes(path, Encode(text, "utf8"));
    wxString notes;
    EXPECT_EQ("[" + longNote + "]\n1\t0 0\t0\t\"" + longValue + "\"\n", LoadScript(path, &notes));
    EXPECT_EQ(longNote, notes);

    // Neither a device nor a pipe is read: either could deliver bytes for ever.
    EXPECT_EQ("", LoadScript("/dev/zero", &notes));
    const wxString fifo = Path("fifo.zlk");
    ASSERT_EQ(0, mkfifo(fifo.fn_str(), 0600));
    EXPECT_EQ("", LoadScript(fifo, &notes));
}

#if TESSEL_ADDRESS_SPACE_CAN_BE_LIMITED
TEST_F(ScriptFile, LoadingAFileOfMillionsOfLinesTakesLittleMemory)
{
    // 48 MB of line feeds, or of carriage returns, between the notes and the data area, read by a
    // process that may take only 96 MB more address space than it has: the lines that are not
    // kept must cost no memory.
    for (const char* ends : {"\n", "\r"}) {
        const wxString path = Path("big.zlk");
        {
            wxFFile f(path, "wb");
            ASSERT_TRUE(f.IsOpened());
            const std::string head = "// big.zlk\n//\n// note\n";
            f.Write(head.data(), head.size());
            const std::string block(1 << 20, ends[0]);
            for (int n = 0; n < 48; ++n)
                ASSERT_EQ(block.size(), f.Write(block.data(), block.size()));
            const std::string tail = "//-Begin [k]\n//- 1\t0 0\t0\n//-End\n";
            f.Write(tail.data(), tail.size());
        }
        const int code = RunWithMemoryLimit(96u << 20, [&] {
            wxString notes;
            const wxString text = LoadScript(path, &notes);
            return text == "[k]\n1\t0 0\t0\n" && notes == "note" ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << (ends[0] == '\n' ? "line feeds" : "carriage returns");
    }
}

TEST_F(ScriptFile, AHugeLineIsRefusedInBoundedMemory)
{
    // A single line of 200 MB in the notes, in the data area, or as the target name, read by a
    // process that may take only 128 MB more address space than it has: the file is refused
    // (empty text and notes) and the process ends normally.
    const std::string huge(200u << 20, 'n');
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"notes", "// big.zlk\n//\n// ", "\n\n//-Begin [k]\n//- 1\t0 0\t0\n//-End\n"},
        {"data", "// big.zlk\n//\n// note\n\n//-Begin [k]\n//- 1\t0 0\t0\t", "\n//-End\n"},
        {"target", "// big.zlk\n//\n\n//-Begin [", "]\n//- 1\t0 0\t0\n//-End\n"},
    };
    for (const Case& c : cases) {
        const wxString path = Path("big.zlk");
        {
            wxFFile f(path, "wb");
            ASSERT_TRUE(f.IsOpened());
            f.Write(c.before.data(), c.before.size());
            ASSERT_EQ(huge.size(), f.Write(huge.data(), huge.size()));
            f.Write(c.after.data(), c.after.size());
        }
        const int code = RunWithMemoryLimit(128u << 20, [&] {
            wxString notes = "not emptied";
            const wxString text = LoadScript(path, &notes);
            return text.empty() && notes.empty() ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << c.what;
    }
}
#endif

TEST_F(ScriptFile, NotesAndDataBeyondTheBoundAreRefused)
{
    // What is kept of a script may not pass the bound, however it is spread; up to the bound a
    // script is read as always.
    const std::string over(MaxScriptKeptChars + 1, 'x');
    const std::string half(MaxScriptKeptChars / 2, 'x');
    std::string manyLines;
    for (size_t kept = 0; kept <= MaxScriptKeptChars; kept += 8) // what each line keeps
        manyLines += "//- 1\t0 0\t0\n";
    struct Case {
        const char* what;
        std::string file;
        bool read;
    } cases[] = {
        {"a notes line", "// f.zlk\n//\n// " + over + "\n\n//-Begin [k]\n//-End\n", false},
        {"a data line", "// f.zlk\n//\n\n//-Begin [k]\n//- " + over + "\n//-End\n", false},
        {"many data lines", "// f.zlk\n//\n\n//-Begin [k]\n" + manyLines + "//-End\n", false},
        {"notes and data together",
         "// f.zlk\n//\n// " + half + "\n\n//-Begin [k]\n//- " + half + "\n//-End\n", false},
        {"half of it in the data", "// f.zlk\n//\n\n//-Begin [k]\n//- " + half + "\n//-End\n",
         true},
    };
    for (const Case& c : cases) {
        const wxString path = Path("f.zlk");
        WriteBytes(path, c.file);
        wxString notes;
        EXPECT_EQ(c.read, !LoadScript(path, &notes).empty()) << c.what;
        if (!c.read) {
            EXPECT_EQ("", notes) << c.what;
        }
    }
}

TEST_F(ScriptFile, SaveFailuresKeepTheOldFile)
{
    // A path where no file can be made: false, nothing written.
    const wxString plain = Path("plain");
    WriteBytes(plain, "x");
    EXPECT_FALSE(SaveScript(plain + "/sub.zlk", "t", &t.root, &t.tools.head, system, "", ""));
    EXPECT_FALSE(SaveScript(Path("missing/x.zlk"), "t", &t.root, &t.tools.head, system, "", ""));
    EXPECT_FALSE(SaveScript(dir, "t", &t.root, &t.tools.head, system, "", ""));

    // The final write fails (file size limit): false, the old content and its permissions stay,
    // and no temporary file is left behind.
    const wxString path = Path("keep.zlk");
    WriteBytes(path, "old content\n");
    ASSERT_EQ(0, chmod(path.fn_str(), 0640));
    t.Put(nullptr, t.button, {"1"});
    const wxString text(wxString('x', 4000) + "\n");
    void (*old)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool ok = SaveScript(path, "t", &t.root, &t.tools.head, system, text, "");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old);
    EXPECT_FALSE(ok);
    EXPECT_EQ("old content\n", ReadFileBytes(path));
    wxArrayString left;
    left.Add(path);
    left.Add(plain);
    EXPECT_EQ(left, Files());

    // Without the limit the same save succeeds and keeps the permissions.
    EXPECT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, text, ""));
    struct stat st;
    ASSERT_EQ(0, stat(path.fn_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ("[t]\n" + text, LoadScript(path, nullptr));
}

TEST_F(ScriptFile, NamesUpToTheLongestTheFolderAllowsAreSaved)
{
    // The file and its notes under names of up to 255 bytes, the last few multi-byte characters;
    // saved new and then over the old file, without a temporary file left behind.
    t.Put(nullptr, t.button, {"1"});
    const wxString e_acute = wxString::FromUTF8("\xC3\xA9");
    std::vector<wxString> names;
    for (size_t bytes = 248; bytes <= 255; ++bytes)
        names.push_back(wxString('a', bytes - 4) + ".zlk");
    names.push_back(wxString('b', 100) + [&] {
        wxString s;
        for (int i = 0; i < 75; ++i)
            s += e_acute;
        return s;
    }() + ".zlk"); // 254 bytes
    // A new file has the permissions the process's mask allows.
    struct Mask {
        mode_t old = umask(027);
        ~Mask() { umask(old); }
    } mask;
    for (const wxString& name : names) {
        const wxString path = dir + "/" + name;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(
                SaveScript(path, "t", &t.root, &t.tools.head, system, "1\t0 0\t0\n", "notes"))
                << strlen(name.utf8_str()) << " bytes, round " << round;
            struct stat st;
            ASSERT_EQ(0, stat(path.fn_str(), &st));
            EXPECT_EQ(0640u, st.st_mode & 07777);
            wxString notes;
            EXPECT_EQ("[t]\n1\t0 0\t0\n", LoadScript(path, &notes));
            EXPECT_EQ("notes", notes);
            EXPECT_EQ(wxArrayString(1, &path), Files());
        }
        wxRemoveFile(path);
    }
}

TEST_F(ScriptFile, AFailedFirstSaveLeavesNoFile)
{
    // A new script whose save fails on the way: no file of any name stays behind.
    t.Put(nullptr, t.button, {"1"});
    const wxString text(wxString('x', 8000) + "\n");

    // The file size limit cuts the write short.
    {
        void (*old)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit saved;
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
        rlimit small = saved;
        small.rlim_cur = 1000;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        const bool ok = SaveScript(Path("new.zlk"), "t", &t.root, &t.tools.head, system, text, "");
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old);
        EXPECT_FALSE(ok);
        EXPECT_EQ(wxArrayString(), Files());
    }

    // A full disk: only what filled it is there afterwards.
    const wxString disk = Path("disk");
    ASSERT_TRUE(wxMkdir(disk));
    SmallDisk small(std::string(disk.fn_str()), 64 * 1024);
    if (!small.Ok())
        GTEST_SKIP() << small.Why();
    ASSERT_TRUE(small.Fill("filler"));
    EXPECT_FALSE(SaveScript(disk + "/new.zlk", "t", &t.root, &t.tools.head, system, text, ""));
    wxArrayString left;
    wxDir::GetAllFiles(disk, &left, "", wxDIR_FILES | wxDIR_HIDDEN);
    ASSERT_EQ(1u, left.GetCount());
    EXPECT_EQ(disk + "/filler", left[0]);
}

TEST_F(ScriptFile, SaveWritesThroughALink)
{
    // The script is a link into another folder: the link stays, the file it names gets the new
    // content and keeps its permissions, and no temporary file is left in either folder.
    ASSERT_TRUE(wxFileName::Mkdir(Path("store")));
    const wxString real = Path("store/real.zlk");
    WriteBytes(real, "old content\n");
    ASSERT_EQ(0, chmod(real.fn_str(), 0600));
    const wxString link = Path("link.zlk");
    ASSERT_EQ(0, symlink("store/real.zlk", link.fn_str()));
    t.Put(nullptr, t.button, {"1"});
    ASSERT_TRUE(SaveScript(link, "t", &t.root, &t.tools.head, system, "1\t0 0\t0\n", "notes"));

    struct stat st;
    ASSERT_EQ(0, lstat(link.fn_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(0, stat(real.fn_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    wxString notes;
    EXPECT_EQ("[t]\n1\t0 0\t0\n", LoadScript(real, nullptr));
    EXPECT_EQ("[t]\n1\t0 0\t0\n", LoadScript(link, &notes));
    EXPECT_EQ("notes", notes);
    EXPECT_EQ(wxArrayString(1, &link), Files());
    wxArrayString stored;
    wxDir::GetAllFiles(Path("store"), &stored, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(1u, stored.GetCount());
}

TEST_F(ScriptFile, LineBreaksInValuesKeepTheDataArea)
{
    // A carriage return in the first of two actions would end the data area on reading and lose
    // the second one; a playlist line's path is kept on its line the same way.
    Block* A = t.Put(nullptr, t.button, {"1"});
    t.Put(A, t.say, {"a\rb"});
    t.Put(A, t.say, {"second"});
    const wxString path = Path("script.zlk");
    const wxString text = WorksheetText(t.root) + "-2\t/x\ry.mp3\n";
    ASSERT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, text, ""));

    const wxString loaded = LoadScript(path, nullptr);
    ASSERT_TRUE(loaded.StartsWith("[t]\n"));
    const wxString records = loaded.AfterFirst('\n');
    EXPECT_TRUE(records.EndsWith("\n-2\t/x y.mp3\n")) << records;
    int length = 0;
    std::unique_ptr<Block> back(UnSerialize(records, &length, &t.tools.head));
    ASSERT_TRUE(back);
    ASSERT_EQ(2, back->ChildCount());
    EXPECT_EQ("a b", back->ChildRoot()->Next()->GetParameter(0));
    EXPECT_EQ("second", back->ChildRoot()->Next()->Next()->GetParameter(0));
}

TEST_F(ScriptFile, ALineBreakInAnyValueNeverEndsTheDataArea)
{
    // Values that hold a line break followed by the closing marker, in every place a value reaches
    // the program: text, file, store field names, the result field and both sides of a condition.
    const char* const evil[] = {"x\n//-End", "x\r//-End", "x\r\n//-End\r\n", "\n//-End\n"};
    for (const char* v : evil) {
        t.root.DeleteTree();
        Block* ev = t.Put(nullptr, t.button, {"1"});
        t.Put(ev, t.say, {v});
        t.Put(ev, t.play, {v});
        t.Put(ev, t.set, {v, "1"});
        t.Put(ev, t.settext, {"name", v});
        t.Put(ev, t.iff, {v, "0", v});
        t.Put(ev, t.loop, {"i", "6", v});
        const wxString path = Path("evil.zlk");
        const wxString text = WorksheetText(t.root);
        ASSERT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, text, ""));

        // Read as the compiler and LoadScript read it: every line end counts.
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(std::string::npos, bytes.find('\r')) << v;
        size_t ends = 0;
        for (size_t at = 0; (at = bytes.find("\n//-End", at)) != std::string::npos; ++at)
            ++ends;
        EXPECT_EQ(1u, ends) << bytes;
        EXPECT_EQ("[t]\n" + text, LoadScript(path, nullptr)) << v;
    }
}

TEST_F(ScriptFile, ThousandLevelsAreGeneratedSavedAndLoaded)
{
    // An event, nested conditions down to the deepest level the worksheet text carries, and an
    // action there: generated, saved, loaded and read back whole.
    const int depth = 1000;
    Block* deepest = t.Put(nullptr, t.button, {"1"});
    for (int level = 2; level < depth; ++level)
        deepest = t.Put(deepest, t.iff, {"i", "0", "1"});
    Block* action = t.Put(deepest, t.say, {"deep"});

    const wxString path = Path("deep.zlk");
    const wxString text = WorksheetText(t.root);
    ASSERT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, text, ""));
    // The button's nested blocks start at level 2, so the action stands at the deepest level.
    wxTextFile saved(path);
    ASSERT_TRUE(saved.Open());
    ASSERT_GT(action->m_firstline, 0);
    ASSERT_LE(action->m_firstline, (int)saved.GetLineCount());
    EXPECT_EQ(wxString(' ', 4 * depth) + "say(\"deep\");", saved.GetLine(action->m_firstline - 1));

    const wxString loaded = LoadScript(path, nullptr);
    EXPECT_EQ("[t]\n" + text, loaded);
    int length = 0;
    std::unique_ptr<Block> back(UnSerialize(loaded.AfterFirst('\n'), &length, &t.tools.head));
    ASSERT_TRUE(back);
    int levels = 0;
    for (const Block* b = back.get(); b; b = b->ChildRoot() ? b->ChildRoot()->Next() : nullptr)
        ++levels;
    EXPECT_EQ(depth, levels);
    EXPECT_EQ(text, Serialize(back.get(), system));
}

TEST_F(ScriptFile, CharactersBeyondUtf8AreReplaced)
{
    Block* ev = t.Put(nullptr, t.button, {"1"});
    wxString odd = "a";
    odd += wxUniChar(0xD800); // a lone surrogate half
    odd += wxUniChar(0x1F600);
    t.Put(ev, t.say, {""})->SetParameter(0, odd);
    const wxString path = Path("odd.zlk");
    const wxString text = WorksheetText(t.root);
    ASSERT_TRUE(SaveScript(path, "t", &t.root, &t.tools.head, system, text, ""));
    const wxString file = wxString::FromUTF8(ReadFileBytes(path).c_str());
    EXPECT_NE(wxNOT_FOUND, file.Find(wxString::FromUTF8("say(\"a\xEF\xBF\xBD\xF0\x9F\x98\x80\");")))
        << file;
}

/*
 * Tests the INI readers and writers (ini_gets, ini_getkey, ini_getsection, ini_browse, ini_puts
 * and their number and truth forms) and the wxString wrapper cfgKit. Each test writes exact bytes
 * into a fresh temporary folder, makes its calls, and checks both the results and the file left
 * behind. A replacement fsync logs every sync together with what the settings file held at that
 * moment, so a test can check the order of syncs around a rewrite's rename. Failures are forced
 * with resource limits, unusable paths, and links shaped like temporary names.
 */
#include "ReplacingFile.h"
#include "cfgKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Every fsync of the process is recorded (and then done): the path synced, and what the INI file
// of the test held at that moment.
struct FsyncCall {
    // Target of the descriptor as /proc reports it; empty when readlink fails.
    std::string path;
    std::string content;
};
// Path whose bytes each fsync snapshots; SetUp points it at the settings file of the running test.
std::string g_fsyncWatched;
std::vector<FsyncCall>& FsyncLog()
{
    // Built on first use, so the log exists even if fsync runs before other globals are ready;
    // tests clear it before the call they inspect.
    static std::vector<FsyncCall> log;
    return log;
}

// This definition has the C name of the library call, so it takes that call's place for the whole
// process. It records each call and then still syncs through the system call.
extern "C" int fsync(int fd)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink writes no terminator, so the target is taken with its length n, and one byte of the
    // buffer stays unused; n <= 0 leaves the path empty.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    FsyncCall call;
    call.path = n > 0 ? std::string(target, (size_t)n) : std::string();
    // The watched file is read, not fd, and it is read before the real sync. So a sync of the
    // temporary file shows what the settings file still holds at that point.
    std::ifstream in(g_fsyncWatched, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    call.content = s.str();
    FsyncLog().push_back(call);
    // The raw system call is used here because calling fsync would land in this function again.
    return (int)syscall(SYS_fsync, fd);
}

namespace
{

// Every test works in a folder of its own.
class IniFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An unset or empty TMPDIR falls back to /tmp.
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/cfgkit-XXXXXX";
        // mkdtemp fills in the XXXXXX in place and creates a folder of unique name, so tests never
        // share files.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        path = dir + "/Tessel.ini";
        // Every fsync from here on snapshots this test's settings file.
        g_fsyncWatched = path;
    }
    // remove_all deletes symbolic links themselves, not their targets, so files outside the folder
    // are untouched.
    void TearDown() override { fs::remove_all(dir); }

    static void Write(const std::string& file, const std::string& bytes)
    {
        // Truncates, so each case starts from exactly these bytes; binary mode keeps CRs and zero
        // bytes as given.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the folder, so that leftovers (temporary files) show.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Sorted so a comparison with an expected list does not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Gets(const char* section, const char* key, const char* def = "<default>",
                     int size = 512)
    {
        // The buffer is prefilled with '@' so a missing terminator shows in the result. It always
        // has at least one byte so data() stays valid, while ini_gets still gets the size the test
        // asked for, zero or negative included.
        std::vector<char> buf(size > 0 ? size : 1, '@');
        const int n = ini_gets(section, key, def, buf.data(), size, path.c_str());
        const std::string text(buf.data());
        // The count returned must be the length copied, without the terminator; for example, size
        // 8 gives 7.
        EXPECT_EQ((int)text.size(), n);
        return text;
    }

    // Tests may point path at another file (missing, a link, a long path) and back.
    std::string dir;
    std::string path;
};

// A name of the form of a temporary file of `name`, with these four characters.
std::string TemporaryNameOf(const std::string& name, const char* four)
{
    // Tries the 62 x 62 two-character endings after the prefix and the four given characters.
    // Returns the first bare entry name that IsTemporaryOf accepts for name, or an empty string if
    // none fits.
    const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (const char a : std::string(chars))
        for (const char b : std::string(chars)) {
            const std::string entry = TemporaryPrefix(name, 255) + four + a + b;
            if (IsTemporaryOf(entry, name, 255))
                return entry;
        }
    return std::string();
}

// Input for the reading tests. It has keys before any header, blanks around keys and values, ';'
// and '#' notes, and values quoted with doubled or backslash-escaped quotes. It also has ':'
// separators, a CRLF line, a padded header, a second section spelled 'first', an empty section,
// and a '[' line with no closing bracket.
const char* const Sample = "top=before sections\n"
                           "  spaced key  =  spaced value  \n"
                           "[First]\n"
                           "Name=Alice\n"
                           "note=value ; a note\n"
                           "hashed=value#note\n"
                           "quoted=\"a;b\"   ; note\n"
                           "doubled=\"say \"\"hi\"\"\"\n"
                           "escaped=\"x\\\"y\"\n"
                           "escsemi=\"x\\\";y\" ; note\n"
                           "open=\"abc\n"
                           "inner=a\"b\"c\n"
                           "semi=;gone\n"
                           "hash=#gone\n"
                           "a:b=c\n"
                           "d:e\n"
                           "empty=\n"
                           "tabs=\tx\t\r\n"
                           "; commented=out\n"
                           "# also=out\n"
                           "no separator\n"
                           "[ Second ]\n"
                           "k=2\n"
                           "[first]\n"
                           "only=in the second First\n"
                           "[Third]\n"
                           "[Fourth\n"
                           "unclosed=header\n";

} // namespace

TEST_F(IniFile, ReadsValues)
{
    // '<default>' is the default Gets passes, so an expected '<default>' marks a key that is not
    // found.
    Write(path, Sample);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {nullptr, "top", "before sections"},
        {"", "top", "before sections"},
        {"", "spaced key", "spaced value"},
        {"", "Name", "<default>"}, // only keys before the first header
        {"First", "top", "<default>"},
        {"First", "Name", "Alice"},
        {"first", "name", "Alice"},
        {"FIRST", "NAME", "Alice"},
        {"First", "Names", "<default>"},
        {"First", "Nam", "<default>"},
        {"First", "note", "value"},
        {"First", "hashed", "value"},
        {"First", "quoted", "a;b"},
        {"First", "doubled", "say \"hi\""},
        {"First", "escaped", "x\"y"},
        {"First", "escsemi", "x\";y"},
        {"First", "open", "\"abc"},
        {"First", "inner", "a\"b\"c"}, // not enclosed: no unescaping
        {"First", "semi", ""},
        {"First", "hash", ""},
        {"First", "a:b", "c"},
        {"First", "a", "<default>"},
        {"First", "d", "e"},
        {"First", "empty", ""},
        {"First", "tabs", "x"},
        {"First", "commented", "<default>"},
        {"First", "also", "<default>"},
        {"First", "no separator", "<default>"},
        {"First", "k", "<default>"},
        {"First", "only", "<default>"}, // a second section of the same name does not count
        {"Second", "k", "2"},
        {" Second ", "k", "<default>"},
        {"Third", "unclosed", "<default>"},
        {"Fourth", "unclosed", "<default>"},
        {"Missing", "k", "<default>"},
    };
    // The cases show the lookup rules. A null section and "" both mean the keys before the first
    // header. Names match whole and ignore ASCII case, and a header's blanks are trimmed. Only the
    // first section of a name is searched. A line with both '=' and ':' splits at '=', so 'a:b=c'
    // gives key 'a:b'.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Gets(c.section, c.key))
            << (c.section ? c.section : "(null)") << " / " << c.key;
}

TEST_F(IniFile, DefaultsAndGuards)
{
    Write(path, "k=value\n");
    // A null default reads as the empty text.
    EXPECT_EQ("", Gets("", "missing", nullptr));
    path = dir + "/missing.ini";
    // A file that does not exist yields the default.
    EXPECT_EQ("fallback", Gets("", "k", "fallback"));
    path = dir + "/Tessel.ini";

    // Each guard call below must return 0 and leave buf as "keep". The guards are a zero size, a
    // null key, a null buffer, a negative key or section index, and a zero size for getkey.
    char buf[8] = "keep";
    EXPECT_EQ(0, ini_gets("", "k", "d", buf, 0, path.c_str()));
    EXPECT_STREQ("keep", buf);
    EXPECT_EQ(0, ini_gets("", nullptr, "d", buf, sizeof buf, path.c_str()));
    EXPECT_STREQ("keep", buf);
    EXPECT_EQ(0, ini_gets("", "k", "d", nullptr, 8, path.c_str()));
    EXPECT_EQ(0, ini_getkey("", -1, buf, sizeof buf, path.c_str()));
    EXPECT_EQ(0, ini_getkey("", 0, buf, 0, path.c_str()));
    EXPECT_EQ(0, ini_getsection(-1, buf, sizeof buf, path.c_str()));
    EXPECT_STREQ("keep", buf);
}

TEST_F(IniFile, ValuesAreCutToTheBuffer)
{
    // The size counts the terminator: 8 keeps 'abcdefg', 2 keeps 'a', and 1 keeps nothing. The
    // quoted value is unescaped first to 'ab"cd"ef' and then cut to 7 bytes. The default is cut
    // the same way, so size 6 keeps 'defau'.
    Write(path, "k=abcdefghij\nq=\"ab\"\"cd\"\"ef\"\n");
    EXPECT_EQ("abcdefg", Gets("", "k", "", 8));
    EXPECT_EQ("a", Gets("", "k", "", 2));
    EXPECT_EQ("", Gets("", "k", "", 1));
    EXPECT_EQ("ab\"cd\"e", Gets("", "q", "", 8));
    EXPECT_EQ("defau", Gets("", "missing", "default", 6));
}

TEST_F(IniFile, LongLinesAreReadInPieces)
{
    // 600 bytes: the first 511 are one line, the rest (here a key line of its own) another.
    const std::string first = "k=" + std::string(509, 'x');
    // 'k=' plus 509 x is 511 bytes with no line feed. A 512-byte line read ends right after the
    // x's, and 'tail=rest' must then count as a key line of its own, at index 1.
    Write(path, first + "tail=rest\n");
    EXPECT_EQ(std::string(509, 'x'), Gets("", "k"));
    EXPECT_EQ("rest", Gets("", "tail"));
    char key[16];
    EXPECT_EQ(4, ini_getkey("", 1, key, sizeof key, path.c_str()));
    EXPECT_STREQ("tail", key);
}

TEST_F(IniFile, OddBytes)
{
    // A zero byte ends what a line says; CR-only line ends are no line ends; invalid UTF-8 is
    // just bytes.
    const char bytes[] = "a=1\0junk\nb=\xff\xfe\nc=x\ry=2\n";
    // sizeof counts the literal's own terminating zero, hence the -1; the std::string keeps the
    // embedded zero byte.
    Write(path, std::string(bytes, sizeof bytes - 1));
    EXPECT_EQ("1", Gets("", "a"));
    EXPECT_EQ("\xff\xfe", Gets("", "b"));
    // The lone CR does not end the line, so 'y=2' is part of c's value and y itself is not found.
    EXPECT_EQ("x\ry=2", Gets("", "c"));
    EXPECT_EQ("<default>", Gets("", "y"));
    // The last line is read even with no line feed after it.
    Write(path, "last=no line feed");
    EXPECT_EQ("no line feed", Gets("", "last"));
}

TEST_F(IniFile, KeysAndSectionsByIndex)
{
    // Keys come in file order, without comments or lines lacking a separator. getkey lists only
    // the first section of a name. getsection lists each real header, the second 'first' included,
    // trimmed 'Second', and no '[Fourth'.
    Write(path, Sample);
    const std::vector<std::string> top = {"top", "spaced key"};
    const std::vector<std::string> first = {"Name",    "note",    "hashed", "quoted", "doubled",
                                            "escaped", "escsemi", "open",   "inner",  "semi",
                                            "hash",    "a:b",     "d",      "empty",  "tabs"};
    const std::vector<std::string> sections = {"First", "Second", "first", "Third"};
    struct Case {
        const char* section;
        const std::vector<std::string>& keys;
    } cases[] = {{nullptr, top}, {"", top}, {"first", first}, {"Third", {}}, {"Missing", {}}};
    for (const Case& c : cases) {
        std::vector<std::string> keys;
        char buf[64];
        // Indexes are asked for until a call returns 0; the index one past the last must then also
        // return 0 and empty buf.
        for (int i = 0; ini_getkey(c.section, i, buf, sizeof buf, path.c_str()) > 0; ++i)
            keys.push_back(buf);
        EXPECT_EQ(c.keys, keys) << (c.section ? c.section : "(null)");
        EXPECT_EQ(0, ini_getkey(c.section, (int)keys.size(), buf, sizeof buf, path.c_str()));
        EXPECT_STREQ("", buf);
    }
    std::vector<std::string> names;
    char buf[64];
    for (int i = 0; ini_getsection(i, buf, sizeof buf, path.c_str()) > 0; ++i)
        names.push_back(buf);
    EXPECT_EQ(sections, names);
    // A 4-byte buffer cuts 'Second' to 'Sec', and the count returned is 3.
    EXPECT_EQ(3, ini_getsection(1, buf, 4, path.c_str()));
    EXPECT_STREQ("Sec", buf);

    path = dir + "/missing.ini";
    // buf is set to 'x' first, so the check shows that a missing file empties the buffer.
    strcpy(buf, "x");
    EXPECT_EQ(0, ini_getsection(0, buf, sizeof buf, path.c_str()));
    EXPECT_STREQ("", buf);
    strcpy(buf, "x");
    EXPECT_EQ(0, ini_getkey(nullptr, 0, buf, sizeof buf, path.c_str()));
    EXPECT_STREQ("", buf);
}

TEST_F(IniFile, NumbersAndTruthValues)
{
    Write(path, "hex=0xff\nbig=0X1F\nneg=-3\nword=abc\nlead=12abc\nempty=\nyes=yes\n"
                "True=True\none=1\nno=no\nfalse=false\nzero=0\nmaybe=maybe\n"
                "pi=3.25\nhuge=1e300\nquoted=\"yes\"\n");
    struct Number {
        const char* key;
        long value;
    } numbers[] = {{"hex", 255}, {"big", 31},   {"neg", -3},     {"word", 0},
                   {"lead", 12}, {"empty", 77}, {"missing", 77}, {"pi", 3}};
    // ini_getl takes leading digits, so '12abc' is 12 and '3.25' is 3. It reads a 0x or 0X prefix
    // as hex and gives 0 for text without digits. Only an empty or missing value, or a null key,
    // yields the default 77.
    for (const Number& n : numbers)
        EXPECT_EQ(n.value, ini_getl("", n.key, 77, path.c_str())) << n.key;
    EXPECT_EQ(77, ini_getl("", nullptr, 77, path.c_str()));

    struct Truth {
        const char* key;
        int value;
    } truths[] = {{"yes", 1},  {"True", 1},  {"one", 1},   {"no", 0},      {"false", 0},
                  {"zero", 0}, {"maybe", 9}, {"empty", 9}, {"missing", 9}, {"quoted", 1}};
    // 'yes', 'True' (so case is ignored) and '1' give 1; 'no', 'false' and '0' give 0. Other text,
    // an empty value, a missing or null key give the default 9. The quoted "yes" is unquoted
    // before it is judged.
    for (const Truth& t : truths)
        EXPECT_EQ(t.value, ini_getbool("", t.key, 9, path.c_str())) << t.key;
    EXPECT_EQ(9, ini_getbool("", nullptr, 9, path.c_str()));

    // ini_getf keeps the default for an empty or missing value, gives 0 for text that is no
    // number, and infinity past the float range.
    EXPECT_FLOAT_EQ(3.25f, ini_getf("", "pi", 1.5f, path.c_str()));
    EXPECT_FLOAT_EQ(1.5f, ini_getf("", "empty", 1.5f, path.c_str()));
    EXPECT_FLOAT_EQ(1.5f, ini_getf("", "missing", 1.5f, path.c_str()));
    EXPECT_FLOAT_EQ(0.0f, ini_getf("", "word", 1.5f, path.c_str()));
    EXPECT_TRUE(std::isinf(ini_getf("", "huge", 1.5f, path.c_str())));
}

TEST_F(IniFile, FloatsRoundAsFloats)
{
    // The shortest texts of the largest float lie just above it as doubles.
    Write(path, "max=3.40282347e+38\nneg=-3.40282347e+38\nfull=3.4028235677973366e+38\n"
                "over=3.4028236e+38\nnegover=-1e39\ntiny=1e-50\nthird=0.1\n");
    struct Case {
        const char* key;
        float value;
    } cases[] = {{"max", FLT_MAX},        {"neg", -FLT_MAX}, {"full", FLT_MAX}, {"over", HUGE_VALF},
                 {"negover", -HUGE_VALF}, {"tiny", 0.0f},    {"third", 0.1f}};
    // The expected results are those of rounding each text to float: both texts just above FLT_MAX
    // as doubles still give FLT_MAX. 3.4028236e+38 and -1e39 give infinity, and 1e-50 gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ini_getf("", c.key, 1.5f, path.c_str())) << c.key;
}

TEST_F(IniFile, ExistenceTests)
{
    Write(path, "top=1\n[Keys]\n; only a comment\nk=\n[Empty]\n; none\n\n[Next]\nx=1\n");
    // 'Keys' counts as a section because of 'k=', even with its empty value. 'Empty' holds only a
    // comment and a blank line, so it does not count. The "" section counts because 'top' stands
    // before the first header.
    EXPECT_EQ(1, ini_hassection("keys", path.c_str()));
    EXPECT_EQ(0, ini_hassection("Empty", path.c_str()));
    EXPECT_EQ(0, ini_hassection("Missing", path.c_str()));
    EXPECT_EQ(1, ini_hassection("", path.c_str()));
    EXPECT_EQ(1, ini_haskey("Keys", "K", path.c_str()));
    EXPECT_EQ(0, ini_haskey("Keys", "x", path.c_str()));
    EXPECT_EQ(1, ini_haskey(nullptr, "top", path.c_str()));
    // A null key is never found, and a missing file has neither sections nor keys.
    EXPECT_EQ(0, ini_haskey("Keys", nullptr, path.c_str()));
    path = dir + "/missing.ini";
    EXPECT_EQ(0, ini_hassection("Keys", path.c_str()));
    EXPECT_EQ(0, ini_haskey("Keys", "k", path.c_str()));
}

namespace
{

struct Seen {
    // Each visited entry, as 'section|key|value'.
    std::vector<std::string> entries;
    // Count of entries after which Collect returns 0; -1 never matches a count, so the walk runs
    // to the end.
    int stopAfter = -1;
};

// Callback for ini_browse: records the entry and returns nonzero, meaning go on, until the count
// reaches stopAfter.
int Collect(const char* section, const char* key, const char* value, void* userdata)
{
    Seen* seen = (Seen*)userdata;
    seen->entries.push_back(std::string(section) + "|" + key + "|" + value);
    return (int)seen->entries.size() != seen->stopAfter;
}

} // namespace

TEST_F(IniFile, BrowseWalksEveryKeyLine)
{
    // The walk skips indented ';' notes, '#' notes, blank lines and 'none', which has no
    // separator. '[ S ]' gives section 'S', ' : ' splits with its blanks trimmed, and the doubled
    // quote in the quoted value reads as one quote.
    Write(path, "a=1\n  ; c=1\n# d=1\n\n[ S ]\n  k : \"q;\"\"\" ; note\nnone\n[Fourth\n"
                "[S]\nk=again\n");
    Seen seen;
    // ini_browse returns 1 once the file was walked, also when the callback stops it early as
    // below. A null callback or a missing file gives 0.
    EXPECT_EQ(1, ini_browse(Collect, &seen, path.c_str()));
    // "[Fourth" has no "]": not a header; its "" is no separator, so it is skipped.
    EXPECT_EQ((std::vector<std::string>{"|a|1", "S|k|q;\"", "S|k|again"}), seen.entries);

    Seen first;
    // Collect returns 0 after the first entry, so the walk ends there.
    first.stopAfter = 1;
    EXPECT_EQ(1, ini_browse(Collect, &first, path.c_str()));
    EXPECT_EQ(1u, first.entries.size());

    EXPECT_EQ(0, ini_browse(nullptr, &seen, path.c_str()));
    path = dir + "/missing.ini";
    EXPECT_EQ(0, ini_browse(Collect, &seen, path.c_str()));
}

TEST_F(IniFile, BrowseLinesShareTheBufferWithTheSectionName)
{
    // Behind a section name of 400 bytes there is room for lines of 110 bytes only.
    const std::string name(400, 's');
    // The value line is 'k=' plus 150 v, but beside the 400-byte name the callback sees only 'k='
    // plus 108 v, 110 bytes.
    Write(path, "[" + name + "]\nk=" + std::string(150, 'v') + "\n");
    Seen seen;
    EXPECT_EQ(1, ini_browse(Collect, &seen, path.c_str()));
    ASSERT_EQ(1u, seen.entries.size());
    EXPECT_EQ(name + "|k|" + std::string(108, 'v'), seen.entries[0]);
}

TEST_F(IniFile, CopyModes)
{
    // The size counts the terminator: 'abc' in 3 bytes is 'ab'. UNESCAPE turns a doubled quote or
    // a backslash-quote into one quote. QUOTE encloses the text, escapes quotes with a backslash,
    // and keeps room for the closing quote. For example, 'abcdef' in 5 bytes keeps 2 characters
    // inside the quotes. With size 2 or less, QUOTE falls back to a plain copy.
    struct Case {
        const char* source;
        int size;
        int mode;
        const char* result;
    } cases[] = {
        {"abc", 3, INI_COPY_PLAIN, "ab"},
        {"a\"\"b\\\"c", 16, INI_COPY_UNESCAPE, "a\"b\"c"},
        {"a\"\"b", 3, INI_COPY_UNESCAPE, "a\""},
        {"a\"b", 16, INI_COPY_QUOTE, "\"a\\\"b\""},
        {"abcdef", 5, INI_COPY_QUOTE, "\"ab\""},
        {"a\"b", 5, INI_COPY_QUOTE, "\"a\""}, // the pair does not fit: never split
        {"a\"b", 6, INI_COPY_QUOTE, "\"a\\\"\""},
        {"abc", 2, INI_COPY_QUOTE, "a"}, // too small to quote
        {"abc", 3, INI_COPY_QUOTE, "\"\""},
    };
    for (const Case& c : cases) {
        char buf[32];
        // With '@' everywhere, the comparison fails unless a terminator is written.
        memset(buf, '@', sizeof buf);
        EXPECT_STREQ(c.result, ini_strncpy(buf, c.source, c.size, c.mode))
            << c.source << " " << c.size;
    }
    char one[1] = {'@'};
    // Size 0 writes nothing, not even a terminator.
    ini_strncpy(one, "abc", 0, INI_COPY_PLAIN);
    EXPECT_EQ('@', one[0]);
}

namespace
{

// Names the "no file before" case in the table; the after field uses a plain nullptr for "no file
// after".
const char* const Missing = nullptr; // the file does not exist before the write

struct WriteCase {
    const char* name;
    const char* before; // Missing: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after; // nullptr: no file afterwards
};

} // namespace

TEST_F(IniFile, WritesByteExact)
{
    // 'x=' plus 508 x plus the line feed is 511 bytes, so this one line fills a run of copied
    // lines.
    const std::string longLine = "x=" + std::string(508, 'x') + "\n";
    const std::string before = longLine + "\n", after = longLine + "\n\n[t]\nk=v\n";
    // The pointers stay valid because before and after outlive the case table.
    const char* longThenEmpty = before.c_str();
    const char* longThenEmptyAfter = after.c_str();
    // A value equal to the stored one leaves its line untouched, note included. A changed line is
    // written fresh as 'key=value' plus a line feed, losing blanks, note and CR. New keys go after
    // the section's last line, blanks and notes included, and new sections go at the end. A null
    // value deletes a key. A null key deletes a section's lines up to the next header, or for ""
    // and null only the key lines before the first header.
    const WriteCase cases[] = {
        {"same length: in place", "[s]\na=1\nb=2\n", "s", "a", "2", "[s]\na=2\nb=2\n"},
        {"longer: rewritten", "[s]\na=1\nb=2\n", "s", "a", "10", "[s]\na=10\nb=2\n"},
        {"shorter: rewritten", "[s]\na=10\nb=2\n", "s", "A", "1", "[s]\nA=1\nb=2\n"},
        {"unchanged value with a comment", "[s]\n  a = 1 ; note\n", "s", "a", "1",
         "[s]\n  a = 1 ; note\n"},
        {"unchanged quoted value", "k=\"x;y\"\n", "", "k", "x;y", "k=\"x;y\"\n"},
        {"replaced line loses indentation and comment", "[s]\n  A = 1 ; note\nb=2\n", "s", "a",
         "22", "[s]\na=22\nb=2\n"},
        {"in place at the end without a line feed", "a=12", "", "a", "5", "a=5\n"},
        {"new key before the next header", "[s]\na=1\n\n; end of s\n[t]\nx=1\n", "s", "b", "2",
         "[s]\na=1\n\n; end of s\nb=2\n[t]\nx=1\n"},
        {"new key in the last section", "[s]\na=1\n", "s", "b", "2", "[s]\na=1\nb=2\n"},
        {"new key, no final line feed", "[s]\na=1", "s", "b", "2", "[s]\na=1\nb=2\n"},
        {"new key after a header that ends the file", "x=1\n[s]\n", "s", "k", "v",
         "x=1\n[s]\n\nk=v\n"},
        {"new key before the first header", "a=1\n[s]\nb=2\n", "", "c", "3",
         "a=1\nc=3\n[s]\nb=2\n"},
        {"new key, null section, headers only", "[s]\n", nullptr, "c", "3", "c=3\n[s]\n"},
        {"new section at the end", "[s]\na=1\n", "t", "k", "v", "[s]\na=1\n[t]\nk=v\n"},
        {"new section, no final line feed", "a=1", "t", "k", "v", "a=1\n[t]\nk=v\n"},
        {"new section in an empty file", "", "t", "k", "v", "\n[t]\nk=v\n"},
        {"new key in an empty file", "", "", "k", "v", "\nk=v\n"},
        {"new section after a lone empty line", "\n", "t", "k", "v", "\n\n[t]\nk=v\n"},
        // Runs of copied lines stay below 512 bytes; a lone line feed after a full run gets
        // another one.
        {"new section after a full run and an empty line", longThenEmpty, "t", "k", "v",
         longThenEmptyAfter},
        {"created with its section", Missing, "s", "k", "v", "[s]\nk=v\n"},
        {"created without section", Missing, "", "k", "v", "k=v\n"},
        {"first section of a name wins", "[s]\na=1\n[S]\nb=2\n", "s", "b", "3",
         "[s]\na=1\nb=3\n[S]\nb=2\n"},
        {"other line ends are kept", "[s]\r\na=1\r\n[t]\r\nb=2\r\n", "s", "a", "5",
         "[s]\r\na=5\n[t]\r\nb=2\r\n"},
        {"key with ':' separator replaced", "[s]\nk: old value\n", "s", "k", "new", "[s]\nk=new\n"},
        {"empty value", "[s]\nk=v\n", "s", "k", "", "[s]\nk=\n"},
        {"quoted for ';'", Missing, "", "k", "a;b", "k=\"a;b\"\n"},
        {"quoted for '#'", Missing, "", "k", "#1", "k=\"#1\"\n"},
        {"quoted for a double quote", Missing, "", "k", "say \"hi\"", "k=\"say \\\"hi\\\"\"\n"},
        {"quoted for a trailing space", Missing, "", "k", "end ", "k=\"end \"\n"},
        {"not quoted for a leading space", Missing, "", "k", " x\t", "k= x\t\n"},
        {"delete a key", "[s]\na=1\nb=2\n[t]\na=3\n", "s", "A", nullptr, "[s]\nb=2\n[t]\na=3\n"},
        {"delete the last key", "[s]\na=1\nb=2", "s", "b", nullptr, "[s]\na=1\n"},
        {"delete a missing key", "[s]\na=1\n", "s", "x", nullptr, "[s]\na=1\n"},
        {"delete in a missing section", "[s]\na=1\n", "t", "a", nullptr, "[s]\na=1\n"},
        {"delete a key before the first header", "a=1\nb=2\n[s]\na=3\n", nullptr, "a", nullptr,
         "b=2\n[s]\na=3\n"},
        {"delete a section", "top=1\n[s]\na=1\n; note\n\n[t]\nb=2\n", "S", nullptr, nullptr,
         "top=1\n[t]\nb=2\n"},
        {"delete the last section", "[s]\na=1\n[t]\nb=2", "t", nullptr, nullptr, "[s]\na=1\n"},
        {"delete a missing section", "[s]\na=1", "t", nullptr, nullptr, "[s]\na=1"},
        {"delete only the first of two sections", "[s]\na=1\n[s]\nb=2\n", "s", nullptr, nullptr,
         "[s]\nb=2\n"},
        {"delete the keys before the first header", "; head\na=1\nnote\n b : 2\n\n[s]\nc=3\n", "",
         nullptr, nullptr, "; head\nnote\n\n[s]\nc=3\n"},
        {"delete the keys of a file without header", "a=1\n#c\nb=2", nullptr, nullptr, nullptr,
         "#c\n"},
        {"delete from a missing file", Missing, "s", "k", nullptr, nullptr},
        {"delete a section of a missing file", Missing, "s", nullptr, nullptr, nullptr},
    };
    for (const WriteCase& c : cases) {
        // Each case starts from before or from no file. Every call must return 1, deletes of
        // absent keys, sections or files included.
        fs::remove(path);
        if (c.before)
            Write(path, c.before);
        EXPECT_EQ(1, ini_puts(c.section, c.key, c.value, path.c_str())) << c.name;
        if (c.after)
            EXPECT_EQ(c.after, Read(path)) << c.name;
        else
            EXPECT_FALSE(fs::exists(path)) << c.name;
        // No temporary file is left behind.
        EXPECT_EQ(c.after ? std::vector<std::string>{"Tessel.ini"} : std::vector<std::string>{},
                  Names())
            << c.name;
    }
}

TEST_F(IniFile, WrittenValuesReadBack)
{
    // Values needing quotes or escapes must read back unchanged; each write replaces the same key
    // in the same file.
    const char* values[] = {"a;b",    "#",          "\"", "say \"hi\"",   "end ",   "x\\",   "\\\"",
                            "a\"\"b", "\"quoted\"", ";",  "trailing\\\\", " lead;", "plain", ""};
    for (const char* v : values) {
        ASSERT_EQ(1, ini_puts("s", "k", v, path.c_str())) << v;
        EXPECT_EQ(v, Gets("s", "k")) << v;
    }
    // Unquoted, leading blanks and trailing control characters are lost.
    ASSERT_EQ(1, ini_puts("s", "k", "  x\t", path.c_str()));
    EXPECT_EQ("x", Gets("s", "k"));
}

TEST_F(IniFile, UnchangedValueLeavesTheFileAlone)
{
    Write(path, "[s]\nk=v ; note\n");
    const auto stamp = fs::last_write_time(path);
    // The time is set an hour back, so any rewrite would move it forward even within the clock's
    // resolution.
    fs::last_write_time(path, stamp - std::chrono::hours(1));
    const auto old = fs::last_write_time(path);
    EXPECT_EQ(1, ini_puts("s", "k", "v", path.c_str()));
    EXPECT_EQ(old, fs::last_write_time(path));
    // Deleting a key that is not there also leaves the timestamp as it was.
    EXPECT_EQ(1, ini_puts("s", "missing", nullptr, path.c_str()));
    EXPECT_EQ(old, fs::last_write_time(path));
}

TEST_F(IniFile, InPlaceWriteKeepsTheFile)
{
    // Overwritten in place, the file keeps its identity; a rewrite puts a new file in its place.
    Write(path, "[s]\na=1\n");
    const auto inode = [&] {
        struct stat st;
        // A failed stat gives 0, which cannot match the inode of the existing file.
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    // '1' to '2' keeps the length, so the inode must stay the same; '2' to '22' does not, so a new
    // file must take the old one's place.
    ASSERT_EQ(1, ini_puts("s", "a", "2", path.c_str()));
    EXPECT_EQ(before, inode());
    ASSERT_EQ(1, ini_puts("s", "a", "22", path.c_str()));
    EXPECT_NE(before, inode());
    EXPECT_EQ("[s]\na=22\n", Read(path));
}

TEST_F(IniFile, LongLinesAreCut)
{
    const std::string key(600, 'k');
    const std::string value(600, 'v');
    // With a 600-byte key and value, the line is cut to 510 bytes: 508 k, '=' and the line feed,
    // with no room left for the value.
    ASSERT_EQ(1, ini_puts("", key.c_str(), value.c_str(), path.c_str()));
    EXPECT_EQ(std::string(508, 'k') + "=\n", Read(path));

    fs::remove(path);
    ASSERT_EQ(1, ini_puts(std::string(600, 's').c_str(), "k", value.c_str(), path.c_str()));
    // A 600-byte section name is cut to 507 bytes, so the header line is 510 bytes with brackets
    // and line feed. The value line likewise keeps 507 v after 'k='.
    EXPECT_EQ("[" + std::string(507, 's') + "]\nk=" + std::string(507, 'v') + "\n", Read(path));

    // Quoted and cut: the closing quote stays, an escape pair is never split.
    fs::remove(path);
    const std::string quotes(600, '"');
    ASSERT_EQ(1, ini_puts("", "k", quotes.c_str(), path.c_str()));
    std::string pairs;
    for (int i = 0; i < 252; ++i)
        pairs += "\\\"";
    // 600 quotes would need 1200 bytes escaped. The line keeps 'k="', 252 pairs (504 bytes), the
    // closing quote and the line feed, 509 bytes in all, and reads back as 252 quotes.
    EXPECT_EQ("k=\"" + pairs + "\"\n", Read(path));
    EXPECT_EQ(std::string(252, '"'), Gets("", "k"));
}

TEST_F(IniFile, RewriteCopiesLongFilesExactly)
{
    // Many lines of many lengths, some longer than a line buffer, around the changed key.
    std::string head, tail;
    for (int i = 0; i < 200; ++i)
        head += "h" + std::to_string(i) + "=" + std::string(i * 7 % 530, 'a' + i % 26) + "\n";
    for (int i = 0; i < 200; ++i)
        tail += "; t" + std::to_string(i) + std::string(i * 11 % 600, 'z') + "\r\n";
    Write(path, "[a]\n" + head + "[s]\nk=old\n" + tail);
    ASSERT_EQ(1, ini_puts("s", "k", "a longer value", path.c_str()));
    EXPECT_EQ("[a]\n" + head + "[s]\nk=a longer value\n" + tail, Read(path));
    // The tail notes all belong to s, the last section, so the new key lands after them at the end
    // of the file.
    ASSERT_EQ(1, ini_puts("s", "new", "1", path.c_str()));
    EXPECT_EQ("[a]\n" + head + "[s]\nk=a longer value\n" + tail + "new=1\n", Read(path));
    // Deleting section a removes its header and all 200 head lines.
    ASSERT_EQ(1, ini_puts("a", nullptr, nullptr, path.c_str()));
    EXPECT_EQ("[s]\nk=a longer value\n" + tail + "new=1\n", Read(path));
}

TEST_F(IniFile, NumbersAndTruthValuesWritten)
{
    // putl writes decimal text, putf six decimals ('2.500000'), and putbool 'true' for any nonzero
    // value such as 5 and 'false' for 0. The keys are appended to s in call order.
    ASSERT_EQ(1, ini_putl("s", "n", -42, path.c_str()));
    ASSERT_EQ(1, ini_putl("s", "m", 7, path.c_str()));
    ASSERT_EQ(1, ini_putf("s", "f", 2.5f, path.c_str()));
    ASSERT_EQ(1, ini_putbool("s", "t", 5, path.c_str()));
    ASSERT_EQ(1, ini_putbool("s", "u", 0, path.c_str()));
    EXPECT_EQ("[s]\nn=-42\nm=7\nf=2.500000\nt=true\nu=false\n", Read(path));
    EXPECT_EQ(-42, ini_getl("s", "n", 0, path.c_str()));
    EXPECT_FLOAT_EQ(2.5f, ini_getf("s", "f", 0, path.c_str()));
    EXPECT_EQ(1, ini_getbool("s", "t", -1, path.c_str()));
    EXPECT_EQ(0, ini_getbool("s", "u", -1, path.c_str()));
}

TEST_F(IniFile, FileEndingInTildeIsNotItsOwnTemporaryFile)
{
    // The settings file's own name ends in '~'. It must be rewritten, not taken for a leftover
    // temporary file, and stay the only entry.
    path = dir + "/notes.ini~";
    Write(path, "[s]\na=1\nb=2\n");
    ASSERT_EQ(1, ini_puts("s", "a", "100", path.c_str()));
    EXPECT_EQ("[s]\na=100\nb=2\n", Read(path));
    EXPECT_EQ(std::vector<std::string>{"notes.ini~"}, Names());
}

TEST_F(IniFile, FailedWritesChangeNothing)
{
    // Paths that cannot be made, even as root: under a regular file, in a missing folder.
    Write(dir + "/plain", "x");
    // Neither path can be made. Writes return 0, but a delete returns 1 since there is nothing to
    // delete. A read returns the one-byte default 'd'.
    for (const std::string& bad : {dir + "/plain/Tessel.ini", dir + "/missing/Tessel.ini"}) {
        EXPECT_EQ(0, ini_puts("s", "k", "v", bad.c_str())) << bad;
        EXPECT_EQ(0, ini_putl("s", "k", 1, bad.c_str())) << bad;
        EXPECT_EQ(1, ini_puts("s", "k", nullptr, bad.c_str())) << bad; // nothing to delete
        char buf[8];
        EXPECT_EQ(1, ini_gets("s", "k", "d", buf, sizeof buf, bad.c_str()));
    }
    EXPECT_EQ("x", Read(dir + "/plain"));
    EXPECT_EQ((std::vector<std::string>{"plain"}), Names());

    // The new content cannot be written whole (the file size limit cuts it): the file stays as it
    // was, and no temporary file is left.
    const std::string before = "[s]\na=1\npad=" + std::string(2000, 'x') + "\n";
    Write(path, before);
    {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the process.
        void (*old)(int) = signal(SIGXFSZ, SIG_IGN);
        struct rlimit saved;
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
        struct rlimit small = saved;
        // 1000 bytes is below the file of about 2000 bytes, so a rewrite cannot be written whole.
        small.rlim_cur = 1000;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        const int changed = ini_puts("s", "a", "100", path.c_str());
        const int deleted = ini_puts("s", "a", nullptr, path.c_str());
        // Both results are stored and the limits restored before they are checked, so the rest of
        // the test runs with the normal limits.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old);
        EXPECT_EQ(0, changed);
        EXPECT_EQ(0, deleted);
    }
    EXPECT_EQ(before, Read(path));
    EXPECT_EQ((std::vector<std::string>{"Tessel.ini", "plain"}), Names());

    // The file is a folder: it reads as empty, and the rewrite fails without leftovers.
    fs::remove(path);
    // A folder at the settings path: the write returns 0 and the folder stays as it is.
    fs::create_directory(path);
    EXPECT_EQ(0, ini_puts("s", "a", "1", path.c_str()));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ((std::vector<std::string>{"Tessel.ini", "plain"}), Names());

    // A null path is refused with 0.
    EXPECT_EQ(0, ini_puts("s", "k", "v", nullptr));
}

TEST_F(IniFile, LineBreaksAreRefused)
{
    const std::string before = "[s]\na=1\n";
    // Any CR or LF in section, key or value makes ini_puts return 0 and leave the file as it was,
    // deletes with a null value or key included.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"s", "a", "x\ny=2"},  {"s", "a", "x\r"},         {"s", "new", "\n"}, {"s", "a\nb", "1"},
        {"s", "k\r", "1"},     {"s\n[t]", "a", "1"},      {"s\r", "a", "1"},  {"", "a", "x\ny"},
        {"s", "a\n", nullptr}, {"s\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Write(path, before);
        EXPECT_EQ(0, ini_puts(c.section, c.key, c.value, path.c_str()))
            << c.section << "|" << (c.key ? c.key : "-") << "|" << (c.value ? c.value : "-");
        EXPECT_EQ(before, Read(path));
    }
    // Nor is a file made for one.
    fs::remove(path);
    EXPECT_EQ(0, ini_puts("s", "a", "x\ny", path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    // A tab is accepted, so only line breaks are refused, and this call makes the file.
    EXPECT_EQ(1, ini_puts("s", "a", "x\ty", path.c_str())); // other controls stay as they are
}

TEST_F(IniFile, TemporaryFileLiesInTheFilesOwnFolder)
{
    // A path of about 600 bytes: cut at 511 bytes, the temporary name would lie in the folder
    // above, where a file of that name would be emptied and moved over the settings.
    const std::string outer = dir + "/" + std::string(250, 'o');
    const std::string inner = outer + "/" + std::string(250, 'i');
    ASSERT_TRUE(fs::create_directories(inner));
    path = inner + "/Tessel.ini";
    ASSERT_GT(path.size(), 512u);
    // Cutting the path to 510 bytes and adding '~' gives a name whose parent is outer, as the
    // ASSERT checks. The file put there must survive the write unchanged.
    const std::string cut = path.substr(0, 510) + "~";
    ASSERT_EQ(outer, fs::path(cut).parent_path().string());
    Write(cut, "precious\n");
    Write(path, "[s]\na=1\n");

    ASSERT_EQ(1, ini_puts("s", "a", "100", path.c_str()));
    EXPECT_EQ("[s]\na=100\n", Read(path));
    EXPECT_EQ("precious\n", Read(cut));
    // Only the settings file may remain in inner: no temporary file is left there.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(inner))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"Tessel.ini"}, names);
}

TEST_F(IniFile, TemporaryFileIsNeverWrittenThroughALink)
{
    // A link that has the form of a temporary file of the settings is neither followed nor
    // removed; a stale regular one (left by a killed write) is removed.
    const std::string before = "[s]\na=1\n";
    const std::string victim = dir + "/victim";
    Write(victim, "keep\n");
    Write(path, before);
    // Both names have the form of temporary names of Tessel.ini, with different fixed parts so
    // they cannot clash.
    const std::string link = TemporaryNameOf("Tessel.ini", "Lnk1");
    const std::string stale = TemporaryNameOf("Tessel.ini", "Stl1");
    // The link points at victim, whose bytes must stay as they are.
    ASSERT_EQ(0, symlink(victim.c_str(), (dir + "/" + link).c_str()));
    Write(dir + "/" + stale, "stale stale stale stale\n");
    ASSERT_EQ(1, ini_puts("s", "a", "100", path.c_str()));
    EXPECT_EQ("[s]\na=100\n", Read(path));
    EXPECT_EQ("keep\n", Read(victim));
    EXPECT_TRUE(fs::is_symlink(dir + "/" + link));
    // The stale regular file is gone, while the link and its target remain.
    EXPECT_EQ((std::vector<std::string>{"Tessel.ini", link, "victim"}), Names());
}

TEST_F(IniFile, RewriteKeepsPermissionsAndLinks)
{
    Write(path, "[s]\na=1\n");
    // The rewrite replaces the file, so its 0600 mode must be carried over to the new one.
    ASSERT_EQ(0, chmod(path.c_str(), 0600));
    ASSERT_EQ(1, ini_puts("s", "a", "100", path.c_str()));
    EXPECT_EQ("[s]\na=100\n", Read(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);

    // The settings file is a link into another folder: the link stays, its file changes (both by
    // a rewrite and by a delete), and the temporary file lies beside that file.
    const std::string real = dir + "/store/real.ini";
    fs::create_directory(dir + "/store");
    Write(real, "[s]\na=1\n");
    ASSERT_EQ(0, chmod(real.c_str(), 0640));
    const std::string link = dir + "/link.ini";
    // The relative target is resolved against the link's folder.
    ASSERT_EQ(0, symlink("store/real.ini", link.c_str()));
    ASSERT_EQ(1, ini_puts("s", "b", "two", link.c_str()));
    ASSERT_EQ(1, ini_puts("s", "a", nullptr, link.c_str()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ("[s]\nb=two\n", Read(real));
    ASSERT_EQ(0, stat(real.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    // store holds only real.ini, so no temporary file remains beside it.
    EXPECT_EQ(1u, (size_t)std::distance(fs::directory_iterator(dir + "/store"),
                                        fs::directory_iterator()));
}

TEST_F(IniFile, RewriteIsSyncedBeforeAndAfterTheRename)
{
    Write(path, "[s]\na=1\n");
    // Cleared so that only the syncs of this one write are counted.
    FsyncLog().clear();
    ASSERT_EQ(1, ini_puts("s", "a", "100", path.c_str()));
    // The temporary file while it still has its name, then the folder once the file is in place.
    ASSERT_EQ(2u, FsyncLog().size());
    // canonical resolves any links in the folder's path, as /proc reports resolved paths.
    const std::string real = fs::canonical(dir).string();
    // The last six characters of the synced path are not compared; the rest must be the settings
    // path followed by TESSEL_TEMP_MARKER.
    EXPECT_EQ(real + "/Tessel.ini" TESSEL_TEMP_MARKER,
              FsyncLog()[0].path.substr(0, FsyncLog()[0].path.size() - 6));
    // At the first sync the settings file still holds the old text, and at the folder's sync the
    // new one. So the temporary file is synced before the rename and the folder after it.
    EXPECT_EQ("[s]\na=1\n", FsyncLog()[0].content);
    EXPECT_EQ(real, FsyncLog()[1].path);
    EXPECT_EQ("[s]\na=100\n", FsyncLog()[1].content);
}

TEST_F(IniFile, RewriteThatCannotReopenTheFileFails)
{
    // With two free descriptors the folder and the temporary file can be opened, but not the file
    // that the new content is made from.
    const std::string before = "[s]\na=1\n";
    Write(path, before);
    // dup returns the lowest free descriptor; it is closed again so that number is free.
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    struct rlimit one = saved;
    // A soft limit of lowest + 2 leaves only descriptors lowest and lowest + 1, two opens in all.
    one.rlim_cur = lowest + 2;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &one));
    const int result = ini_puts("s", "a", "100", path.c_str());
    // A section delete also rewrites the file and fails the same way.
    const int deleted = ini_puts("s", nullptr, nullptr, path.c_str());
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &saved));
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, deleted);
    EXPECT_EQ(before, Read(path));
    EXPECT_EQ(std::vector<std::string>{"Tessel.ini"}, Names());
}

// Runs without the fixture and makes its own folder, with a non-ASCII folder name so the path also
// passes through UTF-8.
TEST(cfgKit, ConvertsThroughUtf8)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cfgkit-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const std::string dir = pattern;
    const wxString folder = wxString::FromUTF8(dir.c_str()) + wxString::FromUTF8("/Ünï");
    ASSERT_TRUE(fs::create_directory(folder.utf8_string()));
    const wxString file = folder + "/Tessel.ini";
    const std::string bytesPath = file.utf8_string();
    const cfgKit cfg(file);

    const wxString text = wxString::FromUTF8("Grüße € \xF0\x9F\x8E\xB5 ; \"quoted\" ");
    // Text with non-ASCII characters, ';', quotes and a trailing blank must come back unchanged.
    EXPECT_TRUE(cfg.put("Settings", "Text", text));
    EXPECT_EQ(text, cfg.gets("settings", "text", "def"));
    EXPECT_TRUE(cfg.put(wxString::FromUTF8("Sëction"), wxString::FromUTF8("Kéy"), -42));
    // Letter case is folded for ASCII letters only.
    EXPECT_EQ("-42", cfg.gets(wxString::FromUTF8("SëCTION"), wxString::FromUTF8("Kéy"), ""));
    EXPECT_EQ("", cfg.gets(wxString::FromUTF8("SËCTION"), wxString::FromUTF8("Kéy"), ""));
    EXPECT_EQ(wxString::FromUTF8("Kéy"), cfg.getkey(wxString::FromUTF8("Sëction"), 0));
    EXPECT_EQ("", cfg.getkey(wxString::FromUTF8("Sëction"), 1));
    EXPECT_EQ("def", cfg.gets("Settings", "missing", "def"));
    EXPECT_EQ("", cfg.gets("Settings", "missing", ""));

    // Bytes that are not UTF-8 read as the empty text, not as the default.
    const char* invalid[] = {"\xFF",      "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                             "ok\xE2\x82"};
    for (const char* bad : invalid) {
        ASSERT_EQ(1, ini_puts("Raw", "v", bad, bytesPath.c_str()));
        EXPECT_EQ("", cfg.gets("Raw", "v", "def")) << bad;
    }
    // A valid two-byte sequence reads back as its character.
    ASSERT_EQ(1, ini_puts("Raw", "v", "\xC3\xA9", bytesPath.c_str()));
    EXPECT_EQ(wxString::FromUTF8("é"), cfg.gets("Raw", "v", "def"));

    // A text without a UTF-8 form (a lone surrogate) is passed on as the empty text.
    wxString lone = "x";
    // 0xD800 alone has no UTF-8 form; the value stored is empty, so the raw read returns 0 rather
    // than the 3 bytes of 'def'.
    lone += wxUniChar(0xD800);
    EXPECT_TRUE(cfg.put("Raw", "v", lone));
    EXPECT_EQ("", cfg.gets("Raw", "v", "def"));
    char buf[16] = "@";
    EXPECT_EQ(0, ini_gets("Raw", "v", "def", buf, sizeof buf, bytesPath.c_str()));

    // Through the wrapper a write never deletes.
    EXPECT_TRUE(cfg.put("Raw", "", "empty key"));
    // An empty key is stored like any other key and not taken as a delete; getkey with index -1
    // gives the empty text.
    EXPECT_EQ("empty key", cfg.gets("Raw", "", "def"));
    EXPECT_EQ("", cfg.getkey("Raw", -1));

    // A file that cannot be made.
    const cfgKit bad(wxString::FromUTF8(dir.c_str()) + "/missing/Tessel.ini");
    EXPECT_FALSE(bad.put("s", "k", "v"));
    EXPECT_FALSE(bad.put("s", "k", 1));
    EXPECT_EQ("def", bad.gets("s", "k", "def"));
    EXPECT_EQ("", bad.getkey("s", 0));
    // Removed here, as this test has no TearDown.
    fs::remove_all(dir);
}

#include "cfgKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Every test works in a folder of its own.
class IniFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/cfgkit-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        path = dir + "/Tessel.ini";
    }
    void TearDown() override { fs::remove_all(dir); }

    static void Write(const std::string& file, const std::string& bytes)
    {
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
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Gets(const char* section, const char* key, const char* def = "<default>",
                     int size = 512)
    {
        std::vector<char> buf(size > 0 ? size : 1, '@');
        const int n = ini_gets(section, key, def, buf.data(), size, path.c_str());
        const std::string text(buf.data());
        EXPECT_EQ((int)text.size(), n);
        return text;
    }

    std::string dir;
    std::string path;
};

const char* const Sample = "top=before sections\n"
                           "  spaced key  =  spaced value  \n"
                           "[First]\n"
                           "Name=Alice\n"
                           "note=value ; a note\n"
                           "hashed=value#note\n"
                           "quoted=\"a;b\"   ; note\n"
                           "doubled=\"say \"\"hi\"\"\"\n"
                           "escaped=\"x\\\"y\"\n"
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
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Gets(c.section, c.key))
            << (c.section ? c.section : "(null)") << " / " << c.key;
}

TEST_F(IniFile, DefaultsAndGuards)
{
    Write(path, "k=value\n");
    EXPECT_EQ("", Gets("", "missing", nullptr));
    path = dir + "/missing.ini";
    EXPECT_EQ("fallback", Gets("", "k", "fallback"));
    path = dir + "/Tessel.ini";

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
    Write(path, std::string(bytes, sizeof bytes - 1));
    EXPECT_EQ("1", Gets("", "a"));
    EXPECT_EQ("\xff\xfe", Gets("", "b"));
    EXPECT_EQ("x\ry=2", Gets("", "c"));
    EXPECT_EQ("<default>", Gets("", "y"));
    Write(path, "last=no line feed");
    EXPECT_EQ("no line feed", Gets("", "last"));
}

TEST_F(IniFile, KeysAndSectionsByIndex)
{
    Write(path, Sample);
    const std::vector<std::string> top = {"top", "spaced key"};
    const std::vector<std::string> first = {"Name",    "note", "hashed", "quoted", "doubled",
                                            "escaped", "open", "inner",  "semi",   "hash",
                                            "a:b",     "d",    "empty",  "tabs"};
    const std::vector<std::string> sections = {"First", "Second", "first", "Third"};
    struct Case {
        const char* section;
        const std::vector<std::string>& keys;
    } cases[] = {{nullptr, top}, {"", top}, {"first", first}, {"Third", {}}, {"Missing", {}}};
    for (const Case& c : cases) {
        std::vector<std::string> keys;
        char buf[64];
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
    EXPECT_EQ(3, ini_getsection(1, buf, 4, path.c_str()));
    EXPECT_STREQ("Sec", buf);

    path = dir + "/missing.ini";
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
    for (const Number& n : numbers)
        EXPECT_EQ(n.value, ini_getl("", n.key, 77, path.c_str())) << n.key;
    EXPECT_EQ(77, ini_getl("", nullptr, 77, path.c_str()));

    struct Truth {
        const char* key;
        int value;
    } truths[] = {{"yes", 1},  {"True", 1},  {"one", 1},   {"no", 0},      {"false", 0},
                  {"zero", 0}, {"maybe", 9}, {"empty", 9}, {"missing", 9}, {"quoted", 1}};
    for (const Truth& t : truths)
        EXPECT_EQ(t.value, ini_getbool("", t.key, 9, path.c_str())) << t.key;
    EXPECT_EQ(9, ini_getbool("", nullptr, 9, path.c_str()));

    EXPECT_FLOAT_EQ(3.25f, ini_getf("", "pi", 1.5f, path.c_str()));
    EXPECT_FLOAT_EQ(1.5f, ini_getf("", "empty", 1.5f, path.c_str()));
    EXPECT_FLOAT_EQ(1.5f, ini_getf("", "missing", 1.5f, path.c_str()));
    EXPECT_FLOAT_EQ(0.0f, ini_getf("", "word", 1.5f, path.c_str()));
    EXPECT_TRUE(std::isinf(ini_getf("", "huge", 1.5f, path.c_str())));
}

TEST_F(IniFile, ExistenceTests)
{
    Write(path, "top=1\n[Keys]\n; only a comment\nk=\n[Empty]\n; none\n\n[Next]\nx=1\n");
    EXPECT_EQ(1, ini_hassection("keys", path.c_str()));
    EXPECT_EQ(0, ini_hassection("Empty", path.c_str()));
    EXPECT_EQ(0, ini_hassection("Missing", path.c_str()));
    EXPECT_EQ(1, ini_hassection("", path.c_str()));
    EXPECT_EQ(1, ini_haskey("Keys", "K", path.c_str()));
    EXPECT_EQ(0, ini_haskey("Keys", "x", path.c_str()));
    EXPECT_EQ(1, ini_haskey(nullptr, "top", path.c_str()));
    EXPECT_EQ(0, ini_haskey("Keys", nullptr, path.c_str()));
    path = dir + "/missing.ini";
    EXPECT_EQ(0, ini_hassection("Keys", path.c_str()));
    EXPECT_EQ(0, ini_haskey("Keys", "k", path.c_str()));
}

namespace
{

struct Seen {
    std::vector<std::string> entries;
    int stopAfter = -1;
};

int Collect(const char* section, const char* key, const char* value, void* userdata)
{
    Seen* seen = (Seen*)userdata;
    seen->entries.push_back(std::string(section) + "|" + key + "|" + value);
    return (int)seen->entries.size() != seen->stopAfter;
}

} // namespace

TEST_F(IniFile, BrowseWalksEveryKeyLine)
{
    Write(path, "a=1\n  ; c=1\n# d=1\n\n[ S ]\n  k : \"q;\"\"\" ; note\nnone\n[Fourth\n"
                "[S]\nk=again\n");
    Seen seen;
    EXPECT_EQ(1, ini_browse(Collect, &seen, path.c_str()));
    // "[Fourth" has no "]": not a header; its "" is no separator, so it is skipped.
    EXPECT_EQ((std::vector<std::string>{"|a|1", "S|k|q;\"", "S|k|again"}), seen.entries);

    Seen first;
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
    Write(path, "[" + name + "]\nk=" + std::string(150, 'v') + "\n");
    Seen seen;
    EXPECT_EQ(1, ini_browse(Collect, &seen, path.c_str()));
    ASSERT_EQ(1u, seen.entries.size());
    EXPECT_EQ(name + "|k|" + std::string(108, 'v'), seen.entries[0]);
}

TEST_F(IniFile, CopyModes)
{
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
        memset(buf, '@', sizeof buf);
        EXPECT_STREQ(c.result, ini_strncpy(buf, c.source, c.size, c.mode))
            << c.source << " " << c.size;
    }
    char one[1] = {'@'};
    ini_strncpy(one, "abc", 0, INI_COPY_PLAIN);
    EXPECT_EQ('@', one[0]);
}

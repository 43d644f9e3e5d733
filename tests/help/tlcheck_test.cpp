// The document validator: each fault of a hand-made document is found and named.
#include "DocBuilder.h"
#include "OverlappingDoc.h"
#include "tlcheck.h"
#include "tllib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace docbuilder;

extern const unsigned char help_fixture[];
extern const unsigned int help_fixture_size;

namespace
{

using Bytes = std::vector<unsigned char>;

Para Heading(const std::string& text)
{
    Para p;
    p.type = TPAR_HEADING;
    p.text = text;
    return p;
}

// A valid document with one topic, a variable and a picture; `edit` changes its paragraph.
Bytes Doc(const std::function<void(Para&)>& edit = nullptr)
{
    Para p;
    p.text = "Hello wide world";
    p.codes = {
        {TFMT_STYLE, 2, 0}, {TFMT_STYLE, 0, 5}, {TFMT_LINK, 2, 6}, {TFMT_LINK, TL_NOLINK, 10}};
    if (edit)
        edit(p);
    const Bytes qoi = {'q',  'o', 'i', 'f', 0,    0, 0, 2, 0, 0, 0, 1, 3, 0,
                       0xFE, 1,   2,   3,   0xC0, 0, 0, 0, 0, 0, 0, 0, 1};
    return Build({{1, "One", {Heading("One"), p}}, {2, "Two", {Heading("Two")}}},
                 {{"name", "value"}}, {{2, qoi}});
}

std::string Problems(const Bytes& b, TlCheckLevel level = TLCHECK_FULL)
{
    std::vector<std::string> list;
    const int n = tl_check_document(b.data(), b.size(), &list, level);
    std::string all;
    for (const std::string& s : list)
        all += s + "\n";
    EXPECT_EQ(n, (int)list.size());
    return all;
}

} // namespace

TEST(HelpCheck, AcceptsWellFormedDocuments)
{
    EXPECT_EQ("", Problems(Doc()));
    EXPECT_EQ("", Problems(Build({})));
    EXPECT_EQ(0, tl_check_document(help_fixture, help_fixture_size, nullptr));
}

TEST(HelpCheck, NamesEachFault)
{
    auto edited = [](std::function<void(Para&)> f) { return Doc(f); };
    auto patched = [](size_t at, unsigned char v) {
        Bytes b = Doc();
        b[at] = v;
        return b;
    };
    Bytes grown = Doc();
    grown.push_back(0);
    Bytes cut = Doc();
    cut.pop_back();
    const Bytes base = Doc();
    const uint32_t picAt = base[17] | base[18] << 8;
    // The flags byte of the second record of topic 1 (after the heading).
    const uint32_t first = base[23 + 6] | base[23 + 7] << 8;
    const uint32_t second = first + (base[first] | base[first + 1] << 8);
    const struct {
        const char* what;
        Bytes doc;
        const char* message;
    } rows[] = {
        {"too short", Bytes(base.begin(), base.begin() + 10), "shorter than the header"},
        {"signature", patched(1, 'X'), "signature"},
        {"format", patched(2, 26), "format 26, not 27"},
        {"topic table", patched(5, 24), "the topic table starts at 24"},
        {"trailing byte", grown, "1 bytes follow the last paragraph record"},
        {"cut", cut, "paragraph 0 lies outside the document"},
        {"alignment", patched(picAt + 4, 3), "alignment 3"},
        {"qoi magic", patched(picAt + 5, 'Q'), "do not start with \"qoif\""},
        {"qoi pixels", patched(picAt + 5 + 7, 3), "end after 2 of 3 pixels"},
        {"qoi channels", patched(picAt + 5 + 12, 2), "2 channels"},
        {"paragraph type", edited([](Para& p) { p.type = 7; }), "paragraph type 7 is unknown"},
        {"flags", edited([](Para& p) { p.flags = 4; }), "flags 0x04"},
        {"box style", edited([](Para& p) { p.param = 6; }), "box style 6"},
        {"code type", edited([](Para& p) {
             p.codes.push_back({9, 0, 12});
         }),
         "type 9 is unknown"},
        {"code order", edited([](Para& p) {
             p.codes.push_back({TFMT_STYLE, 0, 3});
         }),
         "position 3 comes before"},
        {"code beyond the text", edited([](Para& p) {
             p.codes.push_back({TFMT_STYLE, 0, 40});
         }),
         "position 40 lies beyond the text"},
        {"end code missing", edited([](Para& p) { p.raw = true; }), "not the end code"},
        {"style", edited([](Para& p) { p.codes[0].param = 4; }), "style 4"},
        {"link target", edited([](Para& p) { p.codes[2].param = 9; }), "topic id 9"},
        {"link not closed", edited([](Para& p) { p.codes.pop_back(); }), "a link is not closed"},
        {"link end alone", edited([](Para& p) { p.codes[2].param = TL_NOLINK; }),
         "a link end without a link"},
        {"picture index", edited([](Para& p) {
             p.codes.push_back({TFMT_PICTURE, 1, 16});
         }),
         "picture 1 of 1"},
        {"variable index", edited([](Para& p) {
             p.codes.push_back({TFMT_VARIABLE, 1, 16});
         }),
         "variable 1 of 1"},
        {"no-break", edited([](Para& p) {
             p.codes.push_back({TFMT_NOBREAK, 0, 12});
         }),
         "no blank or hyphen"},
        {"cell outside a table", edited([](Para& p) {
             p.codes.push_back({TFMT_CELL, 0, 10});
         }),
         "a cell code outside a table row"},
        {"inside a character", edited([](Para& p) {
             p.text = "\u00E9t\u00E9 ok";
             p.codes = {{TFMT_STYLE, 1, 1}};
         }),
         "position 1 lies inside a character"},
        {"not UTF-8", edited([](Para& p) { p.text = "caf\xE9"; }), "not UTF-8"},
        {"masks", patched(second + 5, TL_FLAG_CONTEXT),
         "the context mask counts lie beyond the record"},
    };
    for (const auto& r : rows) {
        const std::string found = Problems(r.doc);
        EXPECT_NE(std::string::npos, found.find(r.message)) << r.what << ":\n" << found;
    }
}

TEST(HelpCheck, DuplicatesAndSizes)
{
    EXPECT_NE(std::string::npos,
              Problems(Build({{1, "A", {Heading("A")}}, {1, "B", {Heading("B")}}}))
                  .find("id 1 is used by an earlier topic"));
    EXPECT_NE(std::string::npos,
              Problems(Build({{1, "A", {Heading("A")}}}, {{"v", "1"}, {"v", "2"}}))
                  .find("\"v\" is used twice"));
    // A record one byte longer than its contents.
    Bytes b = Build({{1, "A", {Heading("A")}}});
    b.push_back(0);
    const uint32_t rec = b[23 + 6] | b[23 + 7] << 8;
    b[rec] += 1;
    EXPECT_NE(std::string::npos, Problems(b).find("size is 19 bytes, its contents take 18"));
}

TEST(HelpCheck, LayoutLevelLooksOnlyAtPlacement)
{
    // Damaged contents pass the layout check; a record beyond the end fails both.
    Bytes damaged = Doc([](Para& p) { p.codes.push_back({9, 0, 99}); });
    EXPECT_NE("", Problems(damaged));
    EXPECT_EQ("", Problems(damaged, TLCHECK_LAYOUT));
    Bytes cut = Doc();
    cut.resize(cut.size() - 3);
    EXPECT_NE("", Problems(cut, TLCHECK_LAYOUT));
}

TEST(HelpCheck, SharedRecordsAreWalkedOnce)
{
    // Many topics that all point at the records of the first one: walking them again for every
    // topic would take time that grows with the square of the document's size. Each record of the
    // first topic carries one fault.
    const unsigned topics = 300, paragraphs = 300;
    std::vector<Topic> list;
    Para faulty;
    faulty.text = "x";
    faulty.param = 9; // box style beyond 5
    list.push_back({0, "", std::vector<Para>(paragraphs, faulty)});
    for (unsigned i = 1; i < topics; ++i)
        list.push_back({(int32_t)i, "", {}});
    Bytes b = Build(list);
    const size_t entry = 23, entrySize = 13;
    const uint32_t first = b[entry + 6] | b[entry + 7] << 8 | b[entry + 8] << 16;
    for (unsigned i = 1; i < topics; ++i) {
        put32(b, entry + i * entrySize + 6, first);
        put16(b, entry + i * entrySize + 10, (uint16_t)paragraphs);
    }

    // Each fault once, then for each later topic the shared record; besides, the second topic
    // does not start where the first one ends, and the first topic's records follow the last
    // record walked.
    EXPECT_EQ((int)(paragraphs + (topics - 1) + 2), tl_check_document(b.data(), b.size(), nullptr));
    std::vector<std::string> problems;
    EXPECT_EQ((int)(topics - 1), tl_check_document(b.data(), b.size(), &problems, TLCHECK_LAYOUT));
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ("topic 1 (id 1), paragraph 0: the record is a paragraph of an earlier topic as well",
              problems[0]);
}

TEST(HelpCheck, RecordsThatOverlapAtShiftedOffsetsAreReported)
{
    // Every topic's records start eight bytes after those of the topic before, inside them: each
    // later topic is reported once, at its first record, and not walked further.
    const std::vector<unsigned char> b = OverlappingDoc(2000, 4); // records of 48 bytes, 6 topics
    ASSERT_EQ(6u, b[9] | b[10] << 8);
    for (TlCheckLevel level : {TLCHECK_FULL, TLCHECK_LAYOUT}) {
        std::vector<std::string> problems;
        tl_check_document(b.data(), b.size(), &problems, level);
        std::vector<std::string> overlaps;
        for (const std::string& p : problems)
            if (p.find("overlaps") != std::string::npos)
                overlaps.push_back(p);
        ASSERT_EQ(5u, overlaps.size()) << level;
        EXPECT_EQ("topic 1 (id 2), paragraph 0: the record overlaps a paragraph record of an "
                  "earlier topic",
                  overlaps[0]);
        // At the layout level nothing else is wrong with it.
        if (level == TLCHECK_LAYOUT) {
            EXPECT_EQ(problems, overlaps);
        }
    }
}

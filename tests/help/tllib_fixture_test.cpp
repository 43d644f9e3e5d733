// The fixture document that tlc builds from fixture.tls, read through the library: its records,
// codes, variables, pictures, links, context masks and search.
#include "tlcheck.h"
#include "tllib.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

extern const unsigned char help_fixture[];
extern const unsigned int help_fixture_size;

namespace
{

// Every test reads the same fixture bytes in place through const pointers, so one test cannot
// change what the next one sees.
const unsigned char* Doc()
{
    return help_fixture;
}

// Finds the topic by id, then steps from its first record with tl_para_next index times; index 0
// is the topic's heading. It returns nullptr for an unknown id or an index at or past the
// paragraph count, so callers can assert on it before dereferencing.
const TL_LINE_RECORD* Record(int32_t topic, unsigned index)
{
    const TL_TOPIC* t = tl_topic_by_id(Doc(), topic);
    if (!t || index >= t->paragraphs)
        return nullptr;
    const TL_LINE_RECORD* r = tl_topic_first(Doc(), t);
    for (unsigned i = 0; i < index; ++i)
        r = tl_para_next(r);
    return r;
}

std::string Text(int32_t topic, unsigned index)
{
    const char* t = tl_para_text(Record(topic, index));
    return t ? t : "<none>";
}

// The codes of a record as "type:param@pos" words.
std::string Codes(const TL_LINE_RECORD* r)
{
    std::string s;
    const TL_FMTCODE* c = tl_para_codes(r);
    // A record with no codes gives an empty string. Each code is printed in stored order, so a
    // code of type 1, param 2 at byte 34 reads "1:2@34".
    for (unsigned k = 0; k < tl_para_codecount(r); ++k) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(c[k].type) + ":" + std::to_string(c[k].param) + "@" +
             std::to_string(c[k].pos);
    }
    return s;
}

} // namespace

// Each message the checker collects is reported as its own failure, so a nonzero result also shows
// what the checker objected to.
TEST(HelpFixture, PassesTheValidator)
{
    std::vector<std::string> problems;
    EXPECT_EQ(0, tl_check_document(Doc(), help_fixture_size, &problems));
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
}

// Rows are in topic-table order, so row i is checked against tl_topic_by_index(i). The lookup by
// id must return that same pointer. The -1 topic is the only one whose name and caption differ.
TEST(HelpFixture, TopicsAndCaptions)
{
    const struct {
        int32_t id;
        const char* name;
        const char* caption;
        unsigned paragraphs;
    } topics[] = {
        {1, "Getting started", "Getting started", 5},
        {2, "Lists and tables", "Lists and tables", 19},
        {3, "Context and search", "Context and search", 6},
        {-1, "$contents", "Contents", 4},
    };
    // The count is asserted before the loop so the loop never indexes past the four rows.
    ASSERT_EQ(4u, tl_topic_count(Doc()));
    for (unsigned i = 0; i < 4; ++i) {
        const TL_TOPIC* t = tl_topic_by_index(Doc(), i);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(topics[i].id, (int32_t)t->id);
        EXPECT_STREQ(topics[i].name, tl_topic_name(t));
        // The paragraph count includes the level-0 heading, so "Getting started" with 5 holds the
        // heading and four more records.
        EXPECT_EQ(topics[i].paragraphs, (unsigned)t->paragraphs) << topics[i].name;
        EXPECT_STREQ(topics[i].caption, tl_topic_caption(Doc(), topics[i].id));
        EXPECT_EQ(t, tl_topic_by_id(Doc(), topics[i].id));
        // Every topic starts with a level-0 heading.
        const TL_LINE_RECORD* r = tl_topic_first(Doc(), t);
        EXPECT_EQ(TPAR_HEADING, r->type);
        EXPECT_EQ(0, r->param);
    }
}

TEST(HelpFixture, ParagraphRecords)
{
    // Code strings are compared whole, so order matters. Each list ends with a 0:0 code at the
    // text's byte length: "  preformatted {b} line" is 2+12+1+3+1+4 = 23 bytes, keeping its braces
    // and leading spaces, hence 0:0@23.
    const struct {
        int32_t topic;
        unsigned index;
        int type, indent, param, flags;
        const char* text;
        const char* codes;
    } rows[] = {
        {1, 1, TPAR_TEXT, 0, 0, 0,
         "Welcome to  . Text can be italic, bold or fixed. See the lists page and bold context "
         "for more.",
         "8:0@11 8:1@12 1:1@26 1:0@32 1:2@34 1:0@38 1:3@42 1:0@47 6:2@53 6:65535@67 1:2@72 "
         "6:3@77 6:65535@84 1:2@84 1:0@84 0:0@94"},
        // A byte position counts the UTF-8 bytes before it; no-break codes sit on their character.
        {1, 2, TPAR_TEXT, 0, 0, TL_FLAG_SPACE,
         "Breaks: onetwo, no break, well-known and hyphenation.",
         "4:0@11 2:0@18 2:0@30 3:0@43 3:0@47 0:0@53"},
        {1, 3, TPAR_TEXT, 0, 0, TL_FLAG_SPACE, "", "7:0@0 0:0@0"},
        {1, 4, TPAR_TEXT, 0, 0, TL_FLAG_SPACE, "Inline  picture.", "7:1@7 0:0@16"},
        {2, 1, TPAR_BULLET, 0, 0, 0, "first bullet", "0:0@12"},
        {2, 2, TPAR_BULLET, 0, 0, 0, "second bullet continued on a new line", "0:0@37"},
        {2, 3, TPAR_BULLET, 1, 0, 0, "nested bullet", "0:0@13"},
        {2, 4, TPAR_NUMBER, 0, 1, 0, "first step", "0:0@10"},
        {2, 5, TPAR_NUMBER, 0, 7, 0, "seventh step", "0:0@12"},
        {2, 6, TPAR_PREFORMAT, 0, 0, 0, "  preformatted {b} line", "0:0@23"},
        {2, 7, TPAR_PREFORMAT, 0, 0, 0, " ", "0:0@1"},
        {2, 8, TPAR_TABLE, 0, 1, 0, "Name Value", "5:0@4 0:0@10"},
        {2, 9, TPAR_TABLE, 0, 0, 0, "alpha 1", "5:0@5 0:0@7"},
        {2, 10, TPAR_TABLE, 0, 0, 0, "beta 2", "5:0@4 1:2@5 1:0@6 0:0@6"},
        {2, 11, TPAR_RULE, 0, 0, 0, "", "0:0@0"},
        {2, 12, TPAR_TEXT, 0, 1, 0, "box one", "0:0@7"},
        {2, 16, TPAR_TEXT, 0, 5, 0, "box five", "0:0@8"},
        {2, 17, TPAR_HEADING, 0, 1, 0, "Middle heading", "0:0@14"},
        {2, 18, TPAR_HEADING, 0, 2, 0, "Small heading", "0:0@13"},
        {3, 1, TPAR_TEXT, 0, 0, TL_FLAG_CONTEXT, "Shown with context one.", "0:0@23"},
        {-1, 2, TPAR_TEXT, 1, 0, TL_FLAG_SPACE, "Lists and tables", "6:2@0 6:65535@16 0:0@16"},
    };
    for (const auto& r : rows) {
        // A missing record stops the loop here, because every later check dereferences rec.
        const TL_LINE_RECORD* rec = Record(r.topic, r.index);
        ASSERT_NE(nullptr, rec) << r.topic << "/" << r.index;
        EXPECT_EQ(r.type, rec->type) << r.text;
        EXPECT_EQ(r.indent, rec->indent) << r.text;
        EXPECT_EQ(r.param, rec->param) << r.text;
        EXPECT_EQ(r.flags, rec->flags) << r.text;
        EXPECT_EQ(std::string(r.text), Text(r.topic, r.index));
        EXPECT_EQ(std::string(r.codes), Codes(rec)) << r.text;
    }
}

// Walks every record of every topic, collecting paragraph types, format code types and the param
// of each TPAR_TEXT record. The sets are compared for equality, so a value missing from the
// fixture, or a new one appearing in it, fails the test.
TEST(HelpFixture, UsesEveryParagraphTypeAndFormatCode)
{
    std::set<int> types, codes, boxes;
    for (unsigned i = 0; i < tl_topic_count(Doc()); ++i) {
        const TL_TOPIC* t = tl_topic_by_index(Doc(), i);
        const TL_LINE_RECORD* r = tl_topic_first(Doc(), t);
        // r advances together with k, so the walk stops after t->paragraphs records and never
        // reads past the topic.
        for (unsigned k = 0; k < t->paragraphs; ++k, r = tl_para_next(r)) {
            types.insert(r->type);
            if (r->type == TPAR_TEXT)
                boxes.insert(r->param);
            for (unsigned c = 0; c < tl_para_codecount(r); ++c)
                codes.insert(tl_para_codes(r)[c].type);
        }
    }
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5, 6}), types);
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), codes);
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5}), boxes);
}

// Worked case, mask 3: paragraph 1 includes bit 1 and is shown. Paragraph 2 excludes bit 1 and is
// hidden. Paragraph 3 includes 1 but excludes 2, which mask 3 also sets, so it is hidden.
// Paragraph 4 has no masks and is shown.
TEST(HelpFixture, ContextMasks)
{
    // Paragraphs 1 to 4 of topic 3: include 1; exclude 1; include 1 or 4, exclude 2; none.
    const struct {
        uint64_t mask;
        bool shown[4];
    } rows[] = {
        {0, {false, true, false, true}}, {1, {true, false, true, true}},
        {2, {false, true, false, true}}, {3, {true, false, false, true}},
        {4, {false, true, true, true}},  {6, {false, true, false, true}},
        {5, {true, false, true, true}},
    };
    for (const auto& row : rows)
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(row.shown[k], tl_passcontext(Record(3, 1 + k), row.mask))
                << "mask " << row.mask << " paragraph " << 1 + k;
}

// Index -1 and index 0 both give the first value, and an index past the end gives null. Lookup by
// name is case-sensitive.
TEST(HelpFixture, Variables)
{
    TL_VARIABLE* vars = nullptr;
    ASSERT_EQ(1, tl_variables_collect(Doc(), &vars));
    EXPECT_STREQ("Tessel Designer", tl_variable_get(&vars, -1));
    EXPECT_STREQ("Tessel Designer", tl_variable_get(&vars, 0));
    EXPECT_STREQ("2.4", tl_variable_get(&vars, 1));
    EXPECT_EQ(nullptr, tl_variable_get(&vars, 2));
    EXPECT_STREQ("2.4", tl_variable_find(&vars, "version"));
    EXPECT_EQ(nullptr, tl_variable_find(&vars, "Version"));

    // Setting a known name replaces its value in place; a new name is appended.
    EXPECT_EQ(1, tl_variable_set(&vars, "version", "3.0"));
    // tl_variable_set returns 1 both when it replaces a value and when it appends a new entry.
    EXPECT_EQ(1, tl_variable_set(&vars, "user", "Ada"));
    EXPECT_STREQ("3.0", tl_variable_get(&vars, 1));
    EXPECT_STREQ("Ada", tl_variable_get(&vars, 2));
    // Collecting again sets the document's values back, adding nothing.
    ASSERT_EQ(1, tl_variables_collect(Doc(), &vars));
    EXPECT_STREQ("2.4", tl_variable_get(&vars, 1));
    EXPECT_STREQ("Ada", tl_variable_get(&vars, 2));
    EXPECT_EQ(nullptr, tl_variable_get(&vars, 3));
    // Clearing nulls the head pointer, after which any get returns null.
    tl_variable_clearall(&vars);
    EXPECT_EQ(nullptr, vars);
    EXPECT_EQ(nullptr, tl_variable_get(&vars, 0));
}

// Each row pairs a picture index with the PNG it was made from, plus the alignment and channel
// count the library must report.
TEST(HelpFixture, PicturesDecodeToTheirPngPixels)
{
    const struct {
        unsigned index;
        const char* png;
        int alignment, channels;
    } rows[] = {{0, "pic_rgb.png", 2, 3}, {1, "pic_alpha.png", 1, 4}};
    // wxImage needs the PNG handler registered before it can load the reference files.
    wxImage::AddHandler(new wxPNGHandler);
    TL_PICTURE* cache = nullptr;
    for (const auto& row : rows) {
        wxImage png(wxString(TESSEL_SOURCE_DIR "/tests/help/") + row.png, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(png.IsOk()) << row.png;
        // a starts at -1 so an alignment of 0 is known to have been written by the call.
        int w = 0, h = 0, a = -1, ch = 0;
        const unsigned char* px = tl_picture_get(Doc(), &cache, row.index, &w, &h, &a, &ch);
        ASSERT_NE(nullptr, px) << row.png;
        EXPECT_EQ(png.GetWidth(), w);
        EXPECT_EQ(png.GetHeight(), h);
        EXPECT_EQ(row.alignment, a);
        EXPECT_EQ(row.channels, ch);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixels are row-major with ch bytes each and no padding. For example x=2, y=1,
                // w=4, ch=3 gives offset (1*4+2)*3 = 18.
                const unsigned char* p = px + (size_t)(y * w + x) * ch;
                ASSERT_EQ(png.GetRed(x, y), p[0]) << row.png << " " << x << "," << y;
                ASSERT_EQ(png.GetGreen(x, y), p[1]);
                ASSERT_EQ(png.GetBlue(x, y), p[2]);
                if (ch == 4) {
                    ASSERT_EQ(png.GetAlpha(x, y), p[3]);
                }
            }
        // Asked again, the cached pixels come back without another decode.
        EXPECT_EQ(px, tl_picture_get(Doc(), &cache, row.index));
    }
    // No node is cached for the failed index, so the walk below finds only the two decoded
    // pictures.
    EXPECT_EQ(nullptr, tl_picture_get(Doc(), &cache, 2)); // index equal to the count
    int nodes = 0;
    for (TL_PICTURE* n = tl_picture_next(&cache); n; n = tl_picture_next(n))
        ++nodes;
    EXPECT_EQ(2, nodes);
    // The cache answers even for a document it does not come from.
    EXPECT_NE(nullptr, tl_picture_get(nullptr, &cache, 1));
    tl_picture_clearall(&cache);
    EXPECT_EQ(nullptr, cache);
    // After clearall the head is null and nothing can be answered.
    EXPECT_EQ(nullptr, tl_picture_get(nullptr, &cache, 1));
}

namespace
{

// The page view's search as the help window runs it: case ignored.
int SearchAll(const char* pattern, uint64_t mask, bool accents, TL_SEARCHRESULT** hits)
{
    // Each call returns the hit count and refills *hits, so the test reuses one list pointer
    // between calls without clearing it.
    return tl_search_document(Doc(), pattern, mask, true, accents, hits);
}

} // namespace

TEST(HelpFixture, SearchingTheDocument)
{
    TL_SEARCHRESULT* hits = nullptr;
    // Two hits in one paragraph, in order.
    ASSERT_EQ(2, SearchAll("word", 0, false, &hits));
    // pos and length are byte offsets within the paragraph's text; y stays 0.
    EXPECT_EQ(3, hits->topic);
    EXPECT_EQ(4, hits->paragraph);
    EXPECT_EQ(51, hits->pos);
    EXPECT_EQ(4, hits->length);
    EXPECT_EQ(0, hits->y);
    EXPECT_EQ(57, hits->next->pos);
    // Looking up topic 3, or -1 for any topic, gives the head hit. Topic 1 has no hits, so it
    // gives null.
    EXPECT_EQ(hits, tl_search_next(&hits, 3));
    EXPECT_EQ(hits, tl_search_next(&hits, -1));
    EXPECT_EQ(nullptr, tl_search_next(&hits, 1));

    // A hidden paragraph is not searched.
    EXPECT_EQ(0, SearchAll("Hidden", 1, false, &hits));
    EXPECT_EQ(nullptr, hits);
    EXPECT_EQ(1, SearchAll("Hidden", 0, false, &hits));

    // Wildcards, and accents only in the second round.
    // "cont" in "context" (five times), "continued" and "Contents": the shortest match ends at a t.
    EXPECT_EQ(7, SearchAll("con*t", 0, false, &hits));
    EXPECT_EQ(4, hits->length);
    EXPECT_EQ(0, SearchAll("ete", 0, false, &hits));
    // pos and length count UTF-8 bytes: "été" is 2+1+2 = 5 bytes, so the length is 5, not the 3
    // letters.
    EXPECT_EQ(2, SearchAll("ete", 0, true, &hits)); // "été" and "ÉTÉ"
    EXPECT_EQ(3, hits->topic);
    EXPECT_EQ(3, hits->pos);
    EXPECT_EQ(5, hits->length);
    // "ß" folds to "sz": each hit covers the whole passed-in letter.
    ASSERT_EQ(2, SearchAll("strasz", 0, true, &hits));
    // The 6 bytes are "stra" (4) plus the 2-byte "ß", which the hit covers as a whole.
    EXPECT_EQ(6, hits->length);
    EXPECT_EQ(6, hits->next->length);
    EXPECT_EQ(0, SearchAll("stra?e", 0, true, &hits));
    // Clearing frees every node and nulls the head, which is needed before hits goes out of scope.
    tl_search_clearall(&hits);
    EXPECT_EQ(nullptr, hits);
}

// Reading the header and topic table of documents of every shape, the compiler's and hand-made.
#include "DocBuilder.h"
#include "tllib.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace docbuilder;

namespace
{

Para Heading(const std::string& text)
{
    Para p;
    p.type = TPAR_HEADING;
    p.text = text;
    return p;
}

} // namespace

TEST(HelpFormat, ForeignOrMissingDocumentsYieldNothing)
{
    std::vector<unsigned char> good = Build({{1, "One", {Heading("One")}}}, {{"v", "x"}});
    ASSERT_EQ(1u, tl_topic_count(good.data()));
    struct Case {
        const char* what;
        size_t at;
        unsigned char value;
    } cases[] = {{"signature T", 0, 't'}, {"signature L", 1, 'X'}, {"format", 2, 26}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bad = good;
        bad[c.at] = c.value;
        TL_VARIABLE* vars = nullptr;
        TL_PICTURE* pics = nullptr;
        EXPECT_EQ(nullptr, tl_file_header(bad.data())) << c.what;
        EXPECT_EQ(0u, tl_topic_count(bad.data())) << c.what;
        EXPECT_EQ(nullptr, tl_topic_by_index(bad.data(), 0)) << c.what;
        EXPECT_EQ(nullptr, tl_topic_by_id(bad.data(), 1)) << c.what;
        EXPECT_EQ(nullptr, tl_topic_caption(bad.data(), 1)) << c.what;
        EXPECT_EQ(0, tl_variables_collect(bad.data(), &vars)) << c.what;
        EXPECT_EQ(nullptr, vars);
        EXPECT_EQ(nullptr, tl_picture_get(bad.data(), &pics, 0)) << c.what;
    }
    EXPECT_EQ(nullptr, tl_file_header(nullptr));
    EXPECT_EQ(0u, tl_topic_count(nullptr));
    EXPECT_EQ(nullptr, tl_topic_caption(nullptr, 1));
}

TEST(HelpFormat, TopicTable)
{
    std::vector<unsigned char> doc = Build({
        {5, "Five", {Heading("Five heading")}},
        {7, "Empty", {}},
        {5, "Second five", {Heading("Later")}},
        {-1, "$contents", {Heading("Contents")}},
    });
    const unsigned char* d = doc.data();
    const TL_HEADER* h = tl_file_header(d);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ((const void*)d, (const void*)h);
    EXPECT_EQ(4u, tl_topic_count(d));
    EXPECT_EQ(23u, (uint32_t)h->topic_offset); // packed: compare a copy

    const int32_t ids[] = {5, 7, 5, -1};
    for (unsigned i = 0; i < 4; ++i) {
        const TL_TOPIC* t = tl_topic_by_index(d, i);
        ASSERT_NE(nullptr, t) << i;
        EXPECT_EQ(ids[i], (int32_t)t->id) << i;
    }
    EXPECT_EQ(nullptr, tl_topic_by_index(d, 4));
    EXPECT_STREQ("$contents", tl_topic_name(tl_topic_by_index(d, 3)));

    // The earlier of two equal ids wins; the caption is the first paragraph's text.
    EXPECT_EQ(tl_topic_by_index(d, 0), tl_topic_by_id(d, 5));
    EXPECT_STREQ("Five heading", tl_topic_caption(d, 5));
    EXPECT_STREQ("Contents", tl_topic_caption(d, -1));
    EXPECT_EQ(nullptr, tl_topic_caption(d, 7)); // no paragraphs
    EXPECT_EQ(nullptr, tl_topic_by_id(d, 8));
    EXPECT_EQ(nullptr, tl_topic_caption(d, 8));

    std::vector<unsigned char> empty = Build({});
    EXPECT_EQ(0u, tl_topic_count(empty.data()));
    EXPECT_EQ(nullptr, tl_topic_by_index(empty.data(), 0));
}

TEST(HelpFormat, DamagedRecordsAreNotReadBeyondTheirSize)
{
    Para p = Heading("Title");
    std::vector<unsigned char> doc = Build({{1, "T", {p, p}}});
    const TL_TOPIC* t = tl_topic_by_id(doc.data(), 1);
    ASSERT_NE(nullptr, t);
    TL_LINE_RECORD* r = (TL_LINE_RECORD*)(doc.data() + t->offset);
    const uint16_t size = r->size;
    // Cut the record before the text's NUL: there is no caption, and the next record still
    // starts where the size says.
    r->size = size - 1;
    EXPECT_EQ(nullptr, tl_topic_caption(doc.data(), 1));
    EXPECT_EQ(nullptr, tl_para_text(r));
    // More codes claimed than the record holds: only those inside count, and the text is lost.
    r->size = size;
    r->fmtcodes = 200;
    EXPECT_EQ((size - 8u) / 8u, tl_para_codecount(r));
    EXPECT_EQ(nullptr, tl_para_text(r));
    // A topic entry shorter than its own fields is not handed out.
    std::vector<unsigned char> doc2 = Build({{1, "T", {p}}});
    doc2[23] = 11;
    doc2[24] = 0;
    EXPECT_EQ(nullptr, tl_topic_by_index(doc2.data(), 0));
    EXPECT_EQ(nullptr, tl_topic_by_id(doc2.data(), 1));

    // A variable entry whose name does not end inside it is passed over.
    std::vector<unsigned char> doc3 = Build({{1, "T", {p}}}, {{"ab", "x"}});
    const size_t var = doc3[11] | doc3[12] << 8;
    doc3[var] = 4; // "ab" without its NUL
    TL_VARIABLE* vars = nullptr;
    EXPECT_EQ(1, tl_variables_collect(doc3.data(), &vars));
    EXPECT_EQ(nullptr, vars);
    doc3[var] = 6; // the value's NUL falls outside
    EXPECT_EQ(1, tl_variables_collect(doc3.data(), &vars));
    EXPECT_EQ(nullptr, vars);
    doc3[var] = 7;
    EXPECT_EQ(1, tl_variables_collect(doc3.data(), &vars));
    EXPECT_STREQ("x", tl_variable_find(&vars, "ab"));
    tl_variable_clearall(&vars);
}

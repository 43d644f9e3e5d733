// Link areas, search-hit list, QOI decoding, context test on hand-made records, and the history.
#include "DocBuilder.h"
#include "tllib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace docbuilder;

TEST(HelpLinks, AreasAndHits)
{
    TL_LINK* links = nullptr;
    EXPECT_EQ(1, tl_link_set(&links, 10, 20, 50, 30, 4));
    EXPECT_EQ(0, tl_link_set(&links, 10, 20, 50, 30, 4)); // the same area again: kept once
    EXPECT_EQ(1, tl_link_set(&links, 10, 20, 50, 30, 7)); // another target: a second node
    EXPECT_EQ(1, tl_link_set(&links, 40, 25, 90, 60, 9));
    const struct {
        int x, y, topic;
    } rows[] = {
        {10, 20, 4},
        {50, 30, 4},
        {30, 25, 4}, // edges are inside; the first area
                     // wins
        {9, 25, TL_NOLINK},
        {51, 20, TL_NOLINK},
        {45, 28, 4},
        {60, 28, 9},
        {90, 60, 9},
        {91, 60, TL_NOLINK},
        {60, 61, TL_NOLINK},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.topic, tl_link_get(&links, r.x, r.y)) << r.x << "," << r.y;
    int n = 0;
    for (TL_LINK* l = links; l; l = l->next)
        ++n;
    EXPECT_EQ(3, n);
    tl_link_clearall(&links);
    EXPECT_EQ(nullptr, links);
    EXPECT_EQ(TL_NOLINK, tl_link_get(&links, 10, 20));
}

TEST(HelpSearchList, AppendsInOrder)
{
    TL_SEARCHRESULT* hits = nullptr;
    EXPECT_EQ(nullptr, tl_search_next(&hits, -1));
    ASSERT_TRUE(tl_search_append(&hits, 2, 0, 5, 3));
    ASSERT_TRUE(tl_search_append(&hits, 4, 1, 0, 2));
    ASSERT_TRUE(tl_search_append(&hits, 4, 3, 7, 1));
    EXPECT_EQ(hits, tl_search_next(&hits, -1));
    TL_SEARCHRESULT* h4 = tl_search_next(&hits, 4);
    ASSERT_NE(nullptr, h4);
    EXPECT_EQ(1, h4->paragraph);
    EXPECT_EQ(0, h4->y);
    EXPECT_EQ(3, h4->next->paragraph);
    EXPECT_EQ(nullptr, tl_search_next(&hits, 3));
    tl_search_clearall(&hits);
    EXPECT_EQ(nullptr, hits);
}

// Appends remember the list's last node: lists used in turn, a list emptied and refilled, and a
// list whose head was reset by hand all keep every hit in order.
TEST(HelpSearchList, AppendsInOrderAcrossListsAndClears)
{
    auto paragraphs = [](TL_SEARCHRESULT* n) {
        std::vector<int> p;
        for (; n; n = n->next)
            p.push_back(n->paragraph);
        return p;
    };
    TL_SEARCHRESULT* a = nullptr;
    TL_SEARCHRESULT* b = nullptr;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tl_search_append(&a, 1, i, 0, 1));
        ASSERT_TRUE(tl_search_append(&b, 1, 10 + i, 0, 1));
    }
    EXPECT_EQ(paragraphs(a), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(paragraphs(b), (std::vector<int>{10, 11, 12}));

    tl_search_clearall(&a);
    ASSERT_TRUE(tl_search_append(&a, 1, 7, 0, 1));
    ASSERT_TRUE(tl_search_append(&a, 1, 8, 0, 1));
    EXPECT_EQ(paragraphs(a), (std::vector<int>{7, 8}));

    TL_SEARCHRESULT* kept = a; // the list moves to another owner; a starts afresh
    a = nullptr;
    ASSERT_TRUE(tl_search_append(&a, 1, 9, 0, 1));
    ASSERT_TRUE(tl_search_append(&kept, 1, 20, 0, 1));
    EXPECT_EQ(paragraphs(a), (std::vector<int>{9}));
    EXPECT_EQ(paragraphs(kept), (std::vector<int>{7, 8, 20}));
    tl_search_clearall(&a);
    tl_search_clearall(&b);
    tl_search_clearall(&kept);
}

// The help view's search over a whole document: rules and hidden paragraphs are passed over, a
// record too short for its own header ends its topic's walk, and the list is emptied first.
TEST(HelpDocumentSearch, ShownParagraphsOfEveryTopic)
{
    Para text, rule, hidden, last;
    text.text = "key and key";
    rule.type = TPAR_RULE;
    rule.text = "key";
    hidden.flags = TL_FLAG_CONTEXT;
    hidden.include = {1};
    hidden.text = "key";
    last.text = "Key";
    std::vector<unsigned char> doc =
        Build({{1, "A", {text, rule, hidden, last}}, {2, "B", {last, text}}});
    auto listed = [](const TL_SEARCHRESULT* n) {
        std::vector<std::vector<int>> h;
        for (; n; n = n->next)
            h.push_back({n->topic, n->paragraph, n->pos, n->length, n->y});
        return h;
    };
    using Hits = std::vector<std::vector<int>>;
    TL_SEARCHRESULT* hits = nullptr;
    EXPECT_EQ(6, tl_search_document(doc.data(), "key", 0, true, false, &hits));
    EXPECT_EQ(listed(hits), (Hits{{1, 0, 0, 3, 0},
                                  {1, 0, 8, 3, 0},
                                  {1, 3, 0, 3, 0},
                                  {2, 0, 0, 3, 0},
                                  {2, 1, 0, 3, 0},
                                  {2, 1, 8, 3, 0}}));
    EXPECT_EQ(7, tl_search_document(doc.data(), "key", 1, true, false, &hits));   // context 0 shown
    EXPECT_EQ(4, tl_search_document(doc.data(), "key", 0, false, false, &hits));  // case kept
    EXPECT_EQ(6, tl_search_document(doc.data(), "key", 0, true, false, nullptr)); // counted only

    // Nothing to search for, or nothing to search in: an empty list.
    for (const char* pattern : {"", static_cast<const char*>(nullptr), "*", "absent"}) {
        ASSERT_GT(tl_search_document(doc.data(), "key", 0, true, false, &hits), 0);
        EXPECT_EQ(0, tl_search_document(doc.data(), pattern, 0, true, false, &hits));
        EXPECT_EQ(nullptr, hits);
    }
    ASSERT_GT(tl_search_document(doc.data(), "key", 0, true, false, &hits), 0);
    EXPECT_EQ(0, tl_search_document(nullptr, "key", 0, true, false, &hits));
    EXPECT_EQ(nullptr, hits);

    // The rule's record says it has 4 bytes: topic 1 ends before it, topic 2 is searched whole.
    const TL_TOPIC* first = tl_topic_by_id(doc.data(), 1);
    ASSERT_NE(nullptr, first);
    const size_t ruleAt = first->offset + tl_topic_first(doc.data(), first)->size;
    doc[ruleAt] = 4;
    doc[ruleAt + 1] = 0;
    EXPECT_EQ(5, tl_search_document(doc.data(), "key", 1, true, false, &hits));
    EXPECT_EQ(
        listed(hits),
        (Hits{
            {1, 0, 0, 3, 0}, {1, 0, 8, 3, 0}, {2, 0, 0, 3, 0}, {2, 1, 0, 3, 0}, {2, 1, 8, 3, 0}}));
    tl_search_clearall(&hits);
}

namespace
{

std::vector<unsigned char> Qoi(uint32_t w, uint32_t h, int channels,
                               std::vector<unsigned char> chunks, bool marker = true)
{
    std::vector<unsigned char> q = {'q', 'o', 'i', 'f'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            q.push_back((v >> s) & 0xFF);
    q.push_back((unsigned char)channels);
    q.push_back(0);
    q.insert(q.end(), chunks.begin(), chunks.end());
    if (marker)
        q.insert(q.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    return q;
}

} // namespace

TEST(HelpPictures, DecodesEveryChunk)
{
    // RGBA, run of 2, small difference, luma, RGB, index back to the first colour.
    const std::vector<unsigned char> q = Qoi(7, 1, 4,
                                             {0xFF, 100, 150, 200, 128,   // RGBA
                                              0xC1,                       // run of 2
                                              0x40 | 3 << 4 | 1 << 2 | 2, // +1, -1, 0
                                              0x80 | 40, 0x7A, // dg +8, dr-dg -1, db-dg +2
                                              0xFE, 1, 2, 3,   // RGB
                                              (100 * 3 + 150 * 5 + 200 * 7 + 128 * 11) % 64});
    qoi_desc d;
    unsigned char* px = (unsigned char*)qoi_decode(q.data(), (int)q.size(), &d, 0);
    ASSERT_NE(nullptr, px);
    EXPECT_EQ(7u, d.width);
    EXPECT_EQ(1u, d.height);
    EXPECT_EQ(4, d.channels);
    const unsigned char want[7][4] = {
        {100, 150, 200, 128}, {100, 150, 200, 128}, {100, 150, 200, 128}, {101, 149, 200, 128},
        {108, 157, 210, 128}, {1, 2, 3, 128},       {100, 150, 200, 128},
    };
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(want[i][c], px[i * 4 + c]) << "pixel " << i << " channel " << c;
    free(px);
    // Three channels wanted: alpha is dropped.
    px = (unsigned char*)qoi_decode(q.data(), (int)q.size(), &d, 3);
    ASSERT_NE(nullptr, px);
    EXPECT_EQ(108, px[4 * 3]);
    EXPECT_EQ(210, px[4 * 3 + 2]);
    free(px);
}

TEST(HelpPictures, RefusesBadImages)
{
    const std::vector<unsigned char> good = Qoi(2, 1, 3, {0xFE, 9, 9, 9, 0xC0});
    qoi_desc d;
    const struct {
        const char* what;
        std::vector<unsigned char> data;
        int channels;
    } rows[] = {
        {"wanted channels", good, 5},
        {"short", std::vector<unsigned char>(good.begin(), good.begin() + 21), 0},
        {"magic",
         [&] {
             auto v = good;
             v[0] = 'Q';
             return v;
         }(),
         0},
        {"width 0", Qoi(0, 1, 3, {0xC0}), 0},
        {"height 0", Qoi(1, 0, 3, {0xC0}), 0},
        {"channels", Qoi(1, 1, 2, {0xC0}), 0},
        {"colour space",
         [&] {
             auto v = good;
             v[13] = 2;
             return v;
         }(),
         0},
        {"too many pixels", Qoi(20000, 20000, 3, {0xC0}), 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(nullptr, qoi_decode(r.data.data(), (int)r.data.size(), &d, r.channels)) << r.what;
    EXPECT_EQ(nullptr, qoi_decode(nullptr, 30, &d, 0));
    EXPECT_EQ(nullptr, qoi_decode(good.data(), (int)good.size(), nullptr, 0));
    void* px = qoi_decode(good.data(), (int)good.size(), &d, 0);
    EXPECT_NE(nullptr, px);
    free(px);
}

TEST(HelpPictures, ChunksNeverReachIntoTheEndMarker)
{
    // An RGB chunk cut by the end marker is not read: the remaining pixels keep the last colour.
    const std::vector<unsigned char> q = Qoi(3, 1, 3, {0xFE, 5, 6, 7, 0xFE, 1});
    qoi_desc d;
    unsigned char* px = (unsigned char*)qoi_decode(q.data(), (int)q.size(), &d, 0);
    ASSERT_NE(nullptr, px);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(5, px[i * 3]);
        EXPECT_EQ(7, px[i * 3 + 2]);
    }
    free(px);
}

TEST(HelpPictures, DamagedPictureIsNotCached)
{
    std::vector<unsigned char> doc =
        Build({{1, "T", {}}}, {}, {{2, Qoi(1, 1, 3, {0xFE, 1, 2, 3})}, {0, {'x', 'y'}}});
    TL_PICTURE* cache = nullptr;
    int w = 0, a = -1, ch = 0;
    ASSERT_NE(nullptr, tl_picture_get(doc.data(), &cache, 0, &w, nullptr, &a, &ch));
    EXPECT_EQ(1, w);
    EXPECT_EQ(2, a);
    EXPECT_EQ(3, ch);
    EXPECT_EQ(nullptr, tl_picture_get(doc.data(), &cache, 1));
    EXPECT_EQ(nullptr, tl_picture_next(cache));
    tl_picture_clearall(&cache);
}

TEST(HelpContext, IncludeAndExcludeMasks)
{
    auto rec = [](std::vector<uint64_t> inc, std::vector<uint64_t> exc) {
        Para p;
        p.flags = TL_FLAG_CONTEXT;
        p.text = "x";
        p.include = inc;
        p.exclude = exc;
        return Record(p);
    };
    const struct {
        std::vector<uint64_t> inc, exc;
        uint64_t mask;
        bool pass;
    } rows[] = {
        {{1}, {}, 0, false},
        {{1}, {}, 3, true},
        {{}, {1}, 0, true},
        {{}, {1}, 1, false},
        {{}, {}, 0, true},
        {{0}, {}, 0, true},
        {{}, {0}, 5, false},
        {{2, 4}, {}, 4, true},
        {{2, 4}, {}, 1, false},
        {{6}, {}, 2, false},
        {{6}, {}, 7, true},
        {{1}, {2}, 3, false},
        {{0x100000000ull}, {}, 0x100000001ull, true}, // the masks are 64 bits wide
    };
    for (const auto& r : rows) {
        std::vector<unsigned char> b = rec(r.inc, r.exc);
        EXPECT_EQ(r.pass, tl_passcontext((const TL_LINE_RECORD*)b.data(), r.mask))
            << r.inc.size() << " includes, " << r.exc.size() << " excludes, mask " << r.mask;
    }
    // Without flag bit 1 the masks are not looked at.
    Para p;
    p.text = "x";
    std::vector<unsigned char> b = Record(p);
    EXPECT_TRUE(tl_passcontext((const TL_LINE_RECORD*)b.data(), 0));
    // A count that runs past the record reads only the masks inside it.
    std::vector<unsigned char> cut = rec({1}, {});
    cut[cut.size() - 10] = 9; // include count
    EXPECT_FALSE(tl_passcontext((const TL_LINE_RECORD*)cut.data(), 0));
    EXPECT_TRUE(tl_passcontext((const TL_LINE_RECORD*)cut.data(), 1));
}

namespace
{

std::vector<int> Topics(const TL_HISTORY& h)
{
    std::vector<int> v;
    for (unsigned i = 0; i < h.count; ++i)
        v.push_back(h.entries[i].topic);
    return v;
}

} // namespace

TEST(HelpHistory, PushKeepsTheNewestFirst)
{
    TL_HISTORY h = {};
    EXPECT_EQ(0, tl_history_push(&h, 1)); // not initialised
    EXPECT_EQ(0, tl_history_init(&h, 0));
    ASSERT_EQ(1, tl_history_init(&h, 10));
    TL_HISTORYENTRY* entries = h.entries;
    EXPECT_EQ(1, tl_history_init(&h, 10)); // same capacity: unchanged
    EXPECT_EQ(entries, h.entries);
    for (int t = 1; t <= 11; ++t)
        EXPECT_EQ(1, tl_history_push(&h, t));
    EXPECT_EQ((std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}), Topics(h));
    EXPECT_EQ(0, tl_history_push(&h, -1));
    EXPECT_EQ(10u, tl_history_count(&h));

    // The current topic again changes nothing, its scroll position included.
    EXPECT_EQ(1, tl_history_markpos(&h, 11, 300));
    EXPECT_EQ(0, tl_history_markpos(&h, 10, 5));
    EXPECT_EQ(1, tl_history_push(&h, 11));
    EXPECT_EQ(300, h.entries[0].scrollpos);

    // A topic already listed moves to the front with scroll position 0.
    EXPECT_EQ(1, tl_history_push(&h, 5));
    EXPECT_EQ((std::vector<int>{5, 11, 10, 9, 8, 7, 6, 4, 3, 2}), Topics(h));

    // Back twice, then a new topic drops the two newer entries.
    int topic = 0, pos = -1;
    EXPECT_EQ(1, tl_history_goback(&h, nullptr, nullptr)); // only asks
    EXPECT_EQ(0u, h.current);
    EXPECT_EQ(1, tl_history_goback(&h, &topic, &pos));
    EXPECT_EQ(11, topic);
    EXPECT_EQ(300, pos);
    EXPECT_EQ(1, tl_history_goback(&h, &topic, nullptr));
    EXPECT_EQ(10, topic);
    EXPECT_EQ(2u, h.current);
    EXPECT_EQ(1, tl_history_goforward(&h, &topic, &pos));
    EXPECT_EQ(11, topic);
    EXPECT_EQ(1, tl_history_goback(&h, &topic, &pos));
    EXPECT_EQ(1, tl_history_push(&h, 42));
    EXPECT_EQ((std::vector<int>{42, 10, 9, 8, 7, 6, 4, 3, 2}), Topics(h));
    EXPECT_EQ(0u, h.current);
    EXPECT_EQ(0, tl_history_goforward(&h, &topic, &pos));

    tl_history_clear(&h);
    EXPECT_EQ(nullptr, h.entries);
    EXPECT_EQ(0u, h.capacity + h.count + h.current);
    EXPECT_EQ(0, tl_history_push(&h, 1));
}

TEST(HelpHistory, BackAndPick)
{
    TL_HISTORY h = {};
    ASSERT_EQ(1, tl_history_init(&h, 4));
    int topic = -5, pos = -5;
    EXPECT_EQ(0, tl_history_goback(&h, &topic, &pos));
    EXPECT_EQ(0, tl_history_pick(&h, 0, false, &topic, &pos));
    for (int t : {1, 2, 3})
        tl_history_push(&h, t);
    tl_history_markpos(&h, 3, 30);
    EXPECT_EQ(1, tl_history_goback(&h, &topic, &pos));
    EXPECT_EQ(2, topic);
    EXPECT_EQ(1, tl_history_goback(&h, &topic, &pos));
    EXPECT_EQ(1, topic);
    EXPECT_EQ(0, tl_history_goback(&h, &topic, &pos)); // no older entry
    EXPECT_EQ(2u, h.current);

    // Reading leaves everything in place.
    EXPECT_EQ(1, tl_history_pick(&h, 0, false, &topic, &pos));
    EXPECT_EQ(3, topic);
    EXPECT_EQ(30, pos);
    EXPECT_EQ(2u, h.current);
    EXPECT_EQ(0, tl_history_pick(&h, 3, false, &topic, &pos));
    // Removing the last entry keeps the others in order, current 0.
    EXPECT_EQ(1, tl_history_pick(&h, 2, true, &topic, nullptr));
    EXPECT_EQ(1, topic);
    EXPECT_EQ((std::vector<int>{3, 2}), Topics(h));
    EXPECT_EQ(0u, h.current);
    EXPECT_EQ(1, tl_history_pick(&h, 0, true, nullptr, nullptr));
    EXPECT_EQ((std::vector<int>{2}), Topics(h));

    // A new capacity gives an empty history.
    ASSERT_EQ(1, tl_history_init(&h, 2));
    EXPECT_EQ(0u, tl_history_count(&h));
    tl_history_clear(&h);
}

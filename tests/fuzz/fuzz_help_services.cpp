// Every document whose records lie inside it (the validator's layout check; fully valid documents
// included) through all services of the help library: topic walk, records and codes, context,
// variables, pictures, links, search and history. Damaged records must not lead any service
// outside the record it reads.
#include "tlcheck.h"
#include "tllib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// The search patterns: plain text, the wildcards * and ?, a slash, non-ASCII bytes, and a pattern
// with no hits expected.
const char* const Patterns[] = {"e", "a*e", "t?e", "a/b", "xyz", "\xC3\x89*s", "*", "?"};

// The picture's claimed size, so that a damaged document cannot make the decoder fill gigabytes.
bool SmallPicture(const unsigned char* doc, unsigned index)
{
    const TL_HEADER* h = tl_file_header(doc);
    const unsigned char* p = doc + h->picture_offset;
    // Each picture record starts with its own total size as a 4-byte little-endian number, so
    // stepping `index` times by that size reaches record `index`.
    for (unsigned i = 0; i < index; ++i)
        p += p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
    const uint32_t size = p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
    // Records too short to hold the width and height fields are let through unchecked.
    if (size < 5 + 14)
        return true;
    const unsigned char* q = p + 5;
    // Width and height are big-endian 32-bit values; multiplied as 64-bit numbers they cannot
    // overflow, so 1000 by 1000 passes and 1001 by 1000 does not.
    const uint64_t w = (uint32_t)q[4] << 24 | q[5] << 16 | q[6] << 8 | q[7];
    const uint64_t hgt = (uint32_t)q[8] << 24 | q[9] << 16 | q[10] << 8 | q[11];
    return w * hgt <= 1000000;
}

// Runs every pattern with all four combinations of the two flag bits, collecting every hit in the
// text one after another.
void Search(const char* text, unsigned textlen, int topic, int para, TL_SEARCHRESULT** hits)
{
    for (const char* pattern : Patterns)
        for (int flags = 0; flags < 4; ++flags)
            for (const char* at = text; at;) {
                // Preset to -1 so that a length the finder never sets fails the check below.
                int len = -1;
                const char* hit = tl_strfind(pattern, at, &len, flags & 1, flags & 2);
                if (!hit)
                    break;
                // The hit lies inside the text and moves the search forward.
                if (hit < at || len <= 0 || hit + len > text + textlen)
                    abort();
                tl_search_append(hits, topic, para, (int)(hit - text), len);
                // Resuming after the hit; the `len <= 0` check above also keeps this loop from
                // running in place forever.
                at = hit + len;
            }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Documents whose records do not lie inside the bytes are skipped, so every service below
    // reads only laid-out records.
    if (tl_check_document(data, size, nullptr, TLCHECK_LAYOUT) != 0)
        return 0;
    const unsigned char* doc = data;
    TL_LINK* links = nullptr;
    TL_VARIABLE* vars = nullptr;
    TL_PICTURE* pics = nullptr;
    TL_SEARCHRESULT* hits = nullptr;
    TL_HISTORY history = {};
    tl_history_init(&history, 10);
    // Collected once, before any paragraph, so variable codes in the topics can be looked up.
    tl_variables_collect(doc, &vars);

    const unsigned topics = tl_topic_count(doc);
    for (unsigned i = 0; i < topics; ++i) {
        const TL_TOPIC* t = tl_topic_by_index(doc, i);
        if (!t)
            continue;
        tl_topic_name(t);
        tl_topic_by_id(doc, t->id);
        if (const char* caption = tl_topic_caption(doc, t->id))
            (void)strlen(caption);
        tl_history_push(&history, t->id);
        tl_history_markpos(&history, t->id, (int)i);
        const TL_LINE_RECORD* r = tl_topic_first(doc, t);
        for (unsigned k = 0; k < t->paragraphs; ++k, r = tl_para_next(r)) {
            // No context bits, one bit, two bits and all bits.
            for (uint64_t mask : {0ull, 1ull, 5ull, ~0ull})
                tl_passcontext(r, mask);
            const TL_FMTCODE* codes = tl_para_codes(r);
            for (unsigned c = 0; c < tl_para_codecount(r); ++c) {
                const TL_FMTCODE& code = codes[c];
                // Picture indexes beyond the header's count, or pictures whose claimed size is too
                // large, are never decoded.
                if (code.type == TFMT_PICTURE && code.param < tl_file_header(doc)->picture_count &&
                    SmallPicture(doc, code.param))
                    tl_picture_get(doc, &pics, code.param);
                else if (code.type == TFMT_VARIABLE && tl_variable_get(&vars, code.param))
                    (void)strlen(tl_variable_get(&vars, code.param));
                else if (code.type == TFMT_LINK)
                    tl_link_set(&links, (int)code.pos, (int)k, (int)code.pos + 10, (int)k + 1,
                                code.param);
            }
            unsigned len = 0;
            if (const char* text = tl_para_text(r, &len)) {
                Search(text, len, t->id, (int)k, &hits);
                free(utf8_lower(text));
                free(utf8_translate(text, 1, 3));
                match("a*/?", text, 0, 0);
            }
            tl_link_get(&links, (int)k, (int)k);
        }
    }
    // The help view's search of the whole document lists every hit it counts.
    for (const char* pattern : Patterns) {
        // `hits` already holds the paragraph searches' results, so the counts agree only when the
        // document search replaces that list rather than adding to it.
        const int found = tl_search_document(doc, pattern, ~0ull, true, true, &hits);
        int listed = 0;
        for (const TL_SEARCHRESULT* n = hits; n; n = n->next)
            ++listed;
        if (found != listed)
            abort();
    }
    const unsigned pictures = tl_file_header(doc)->picture_count;
    // At most 64 pictures are decoded, however many the header claims.
    for (unsigned i = 0; i < pictures && i < 64; ++i) {
        int w = 0, h = 0, ch = 0;
        if (SmallPicture(doc, i) && tl_picture_get(doc, &pics, i, &w, &h, nullptr, &ch)) {
            // A decoded picture must have a positive size and 3 or 4 channels.
            if (w <= 0 || h <= 0 || (ch != 3 && ch != 4))
                abort();
        }
    }
    // Starting at -1, reads variables until the first index that has none.
    for (int i = -1; tl_variable_get(&vars, i); ++i)
        (void)strlen(tl_variable_get(&vars, i));
    int topic = 0, pos = 0;
    // Goes back until the history has nothing left.
    while (tl_history_goback(&history, &topic, &pos)) {
    }
    tl_history_pick(&history, 0, true, &topic, &pos);
    tl_search_next(&hits, -1);

    // Every list built above is freed, so leaks show up under the sanitizers.
    tl_link_clearall(&links);
    tl_variable_clearall(&vars);
    tl_picture_clearall(&pics);
    tl_search_clearall(&hits);
    tl_history_clear(&history);
    return 0;
}

// Validator of help documents. Nothing here trusts the document: every read is checked against
// the document's length first, and every loop is bounded by the bytes it walks.
#include "tlcheck.h"

#include "tllib.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

namespace
{

// Once this many lines are in the list, fail still counts each further problem but appends
// nothing, so the returned count can exceed the list's length.
const size_t MaxListed = 200; // problems described; later ones are only counted

// Shared state of one check: the bytes, their length, the optional list of lines, the level, and
// the running count of problems. The read helpers do no range checks of their own; every caller
// first proves the range with inside.
struct Checker {
    const unsigned char* d;
    size_t n;
    std::vector<std::string>* out;
    TlCheckLevel level;
    int errors = 0;

    // Counts every problem, even when there is no list to write to. A line longer than the buffer
    // is cut short by vsnprintf instead of overrunning it.
    void fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        ++errors;
        if (!out || out->size() >= MaxListed)
            return;
        char buf[512];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        out->push_back(buf);
    }
    // Little-endian read of the bytes at and at + 1; the caller has already shown both lie inside.
    uint16_t u16(size_t at) const { return (uint16_t)(d[at] | d[at + 1] << 8); }
    uint32_t u32(size_t at) const
    {
        return (uint32_t)d[at] | (uint32_t)d[at + 1] << 8 | (uint32_t)d[at + 2] << 16 |
               (uint32_t)d[at + 3] << 24;
    }
    // Tests that [at, at + len) lies in the document without ever forming at + len, which could
    // wrap. With n = 12, at = 10 and len = 3, 3 <= 2 is false.
    bool inside(size_t at, size_t len) const { return at <= n && len <= n - at; }
    bool full() const { return level == TLCHECK_FULL; }
};

// Byte length of a NUL-terminated text in [at, at + room), or -1 without a NUL there.
long textlen(const unsigned char* d, size_t at, size_t room)
{
    // memchr reads at most room bytes, so the search never leaves the range the caller has
    // checked.
    const void* nul = memchr(d + at, 0, room);
    return nul ? (long)((const unsigned char*)nul - (d + at)) : -1;
}

// Offset of the first byte of ill-formed UTF-8 in text of length len, or -1.
long badutf8(const char* text, long len)
{
    // Steps from character to character by the length utf8_char reports, and stops at the first
    // one it marks ill-formed.
    for (long i = 0; i < len;) {
        int l;
        bool ok;
        utf8_char(text + i, &l, &ok);
        if (!ok)
            return i;
        i += l;
    }
    return -1;
}

// The end of the text counts as a character boundary, so an end code may sit there. Inside the
// text, a position is refused when its byte has the form 10xxxxxx (a UTF-8 continuation byte). In
// "é" (C3 A9), position 1 holds A9, and 0xA9 & 0xC0 is 0x80.
bool charstart(const char* text, long len, uint32_t pos)
{
    if (pos == (uint32_t)len)
        return true;
    return pos < (uint32_t)len && ((unsigned char)text[pos] & 0xC0) != 0x80;
}

// A QOI image: header, chunks that fill the image exactly, and the end marker.
void checkqoi(Checker& c, const unsigned char* q, size_t len, unsigned pic)
{
    // 22 bytes is the 14-byte header plus the 8-byte end marker. It is the smallest input the code
    // below can read without leaving the data, since it reads header fields up to byte 13 and the
    // marker at len - 8.
    if (len < 22) {
        c.fail("picture %u: %zu bytes of image data, fewer than a QOI image needs (22)", pic, len);
        return;
    }
    if (memcmp(q, "qoif", 4) != 0) {
        c.fail("picture %u: the image data do not start with \"qoif\"", pic);
        return;
    }
    // Unlike the document's own fields, QOI stores its width and height big-endian.
    const uint32_t w = (uint32_t)q[4] << 24 | q[5] << 16 | q[6] << 8 | q[7];
    const uint32_t h = (uint32_t)q[8] << 24 | q[9] << 16 | q[10] << 8 | q[11];
    // Testing against a quotient keeps w * h from being computed in 32 bits, where it could wrap,
    // and caps it below 400 million. The w == 0 test comes first and so guards the division. With
    // w = 20000 the limit is 20000, so h may be at most 19999.
    if (w == 0 || h == 0 || h >= 400000000u / w) {
        c.fail("picture %u: size %u x %u is empty or too large", pic, w, h);
        return;
    }
    if (q[12] != 3 && q[12] != 4)
        c.fail("picture %u: %u channels (3 or 4 allowed)", pic, q[12]);
    if (q[13] > 1)
        c.fail("picture %u: colour space %u (0 or 1 allowed)", pic, q[13]);
    const uint64_t pixels = (uint64_t)w * h;
    const size_t end = len - 8;
    size_t p = 14;
    uint64_t count = 0;
    // The walk stops at the end marker or as soon as every pixel is covered. It tells a chunk's
    // length from its first byte: 0xFE takes 4 bytes, 0xFF takes 5, a byte of the form 10xxxxxx
    // takes 2, and every other byte takes 1.
    while (p < end && count < pixels) {
        const unsigned b = q[p];
        size_t need = 1;
        if (b == 0xFE)
            need = 4;
        else if (b == 0xFF)
            need = 5;
        else if ((b & 0xC0) == 0x80)
            need = 2;
        // Checked before the chunk is counted, so a chunk never reads bytes of the marker.
        if (need > end - p) {
            c.fail("picture %u: the chunk at byte %zu reaches into the end marker", pic, p);
            return;
        }
        // A run byte (11xxxxxx, apart from 0xFE and 0xFF) covers its low six bits plus one pixels;
        // 0xC5 covers 6. Every other chunk covers one pixel.
        count += (b & 0xC0) == 0xC0 && b < 0xFE ? (b & 0x3F) + 1 : 1;
        p += need;
    }
    if (count < pixels)
        c.fail("picture %u: the image data end after %llu of %llu pixels", pic,
               (unsigned long long)count, (unsigned long long)pixels);
    else if (count > pixels)
        c.fail("picture %u: a run goes past the last pixel", pic);
    // Only reachable when the loop stopped because every pixel was counted.
    if (p < end)
        c.fail("picture %u: %zu bytes of image data follow the last pixel", pic, end - p);
    static const unsigned char marker[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    // The marker is compared at len - 8, wherever the chunk walk stopped.
    if (memcmp(q + end, marker, 8) != 0)
        c.fail("picture %u: the image does not end with the QOI end marker", pic);
}

// Where a record sits, used only to name it in messages.
struct Context {
    unsigned topic;
    int32_t id;
    unsigned para;
};

// The caller has shown that the record [at, at + size) lies in the document and is at least 8
// bytes long. The layout the code reads is: type at byte 2, parameter at byte 4, flags at byte 5,
// and the code count at byte 6. The 8-byte codes follow from byte 8, then the NUL-terminated text,
// then masks if the context flag is set.
void checkrecord(Checker& c, size_t at, size_t size, const Context& x, const std::set<int32_t>& ids,
                 unsigned variables, unsigned pictures)
{
    const unsigned char* r = c.d + at;
    const uint8_t type = r[2], param = r[4], flags = r[5];
    const unsigned ncodes = c.u16(at + 6);
    char where[96];
    snprintf(where, sizeof where, "topic %u (id %d), paragraph %u", x.topic, (int)x.id, x.para);

    if (type > TPAR_RULE)
        c.fail("%s: paragraph type %u is unknown", where, type);
    if (flags & ~(TL_FLAG_SPACE | TL_FLAG_CONTEXT))
        c.fail("%s: flags 0x%02X set unknown bits", where, flags);
    switch (type) {
    case TPAR_TEXT:
        if (param > 5)
            c.fail("%s: box style %u (0 to 5 allowed)", where, param);
        break;
    case TPAR_BULLET:
    case TPAR_PREFORMAT:
    case TPAR_RULE:
        if (param != 0)
            c.fail("%s: parameter %u (0 expected for this type)", where, param);
        break;
    case TPAR_TABLE:
        if (param > 1)
            c.fail("%s: table row parameter %u (0 or 1 allowed)", where, param);
        break;
    default:
        break;
    }
    // A record without codes cannot end in the end code, and no text offset can be derived from
    // it.
    if (ncodes == 0) {
        c.fail("%s: no format codes (the end code is missing)", where);
        return;
    }
    // With 3 codes, the text starts at 8 + 24 = 32. Refusing size <= textat leaves textlen at
    // least one byte of room in which to find the NUL.
    const size_t textat = 8 + 8 * (size_t)ncodes;
    if (textat >= size) {
        c.fail("%s: %u format codes do not fit in a record of %zu bytes", where, ncodes, size);
        return;
    }
    const long len = textlen(c.d, at + textat, size - textat);
    if (len < 0) {
        c.fail("%s: the text does not end inside the record", where);
        return;
    }
    const char* text = (const char*)r + textat;
    const long bad = badutf8(text, len);
    if (bad >= 0)
        c.fail("%s: the text is not UTF-8 (byte %ld)", where, bad);

    // The expected size is the end of the text, NUL included. With the context flag, two count
    // bytes follow, and then TL_MASK_WIDTH bytes for each mask they count. Counts of 1 and 2 add 2
    // + 3 * TL_MASK_WIDTH. The check just before this addition keeps the two count reads inside
    // the record.
    size_t expected = textat + len + 1;
    if (flags & TL_FLAG_CONTEXT) {
        if (expected + 2 > size) {
            c.fail("%s: the context mask counts lie beyond the record", where);
            return;
        }
        expected += 2 + (size_t)TL_MASK_WIDTH * (r[expected] + r[expected + 1]);
    }
    // The codes and the text both lie before the text's NUL and so inside the record; the walk
    // over them goes on after a size mismatch.
    if (expected != size)
        c.fail("%s: the record's size is %zu bytes, its contents take %zu", where, size, expected);

    // Kept across the codes: last keeps positions from going backwards, and linkOpen pairs each
    // link start with a link end.
    uint32_t last = 0;
    bool linkOpen = false;
    for (unsigned k = 0; k < ncodes; ++k) {
        // Every code ends before textat, which is below size, so these reads stay inside the
        // record.
        const size_t ca = at + 8 + 8 * (size_t)k;
        const unsigned ct = c.u16(ca), cp = c.u16(ca + 2);
        const uint32_t pos = c.u32(ca + 4);
        char code[140];
        snprintf(code, sizeof code, "%s, format code %u", where, k);
        if (pos < last)
            c.fail("%s: position %u comes before the previous code's %u", code, pos, last);
        last = pos;
        // A position past the text ends the checks on this code, because the tests below read
        // text[pos].
        if (pos > (uint32_t)len) {
            c.fail("%s: position %u lies beyond the text (%ld bytes)", code, pos, len);
            continue;
        }
        // The boundary test only means something on well-formed UTF-8, so it is skipped once the
        // text has failed badutf8.
        if (bad < 0 && !charstart(text, len, pos))
            c.fail("%s: position %u lies inside a character", code, pos);
        const bool lastCode = k + 1 == ncodes;
        if (lastCode && ct != TFMT_END)
            c.fail("%s: the last code has type %u, not the end code", code, ct);
        if (ct > TFMT_VARIABLE) {
            c.fail("%s: type %u is unknown", code, ct);
            continue;
        }
        switch (ct) {
        case TFMT_END:
            if (!lastCode)
                c.fail("%s: an end code before the last code", code);
            else if (pos != (uint32_t)len)
                c.fail("%s: the end code's position %u is not the text length %ld", code, pos, len);
            if (cp != 0)
                c.fail("%s: the end code's parameter is %u, not 0", code, cp);
            break;
        case TFMT_STYLE:
            if (cp > 3)
                c.fail("%s: style %u (0 to 3 allowed)", code, cp);
            break;
        case TFMT_NOBREAK:
            // pos == len points at the NUL, so the test on pos comes before the read of text[pos].
            if (pos >= (uint32_t)len || (text[pos] != ' ' && text[pos] != '-'))
                c.fail("%s: a no-break code where the text holds no blank or hyphen", code);
            break;
        case TFMT_CELL:
            if (type != TPAR_TABLE)
                c.fail("%s: a cell code outside a table row", code);
            if (pos >= (uint32_t)len || text[pos] != ' ')
                c.fail("%s: a cell code where the text holds no blank", code);
            break;
        case TFMT_LINK:
            // The TL_NOLINK parameter closes a link; any other parameter opens one to the topic
            // with that id. Because cp is read as 16 bits, ids outside 0 to 65535 can never be
            // link targets.
            if (cp == TL_NOLINK) {
                if (!linkOpen)
                    c.fail("%s: a link end without a link", code);
                linkOpen = false;
            } else {
                if (linkOpen)
                    c.fail("%s: a link starts inside another link", code);
                if (!ids.count(cp))
                    c.fail("%s: a link to topic id %u, which the document lacks", code, cp);
                linkOpen = true;
            }
            break;
        case TFMT_PICTURE:
            if (cp >= pictures)
                c.fail("%s: picture %u of %u", code, cp, pictures);
            break;
        case TFMT_VARIABLE:
            if (cp >= variables)
                c.fail("%s: variable %u of %u", code, cp, variables);
            break;
        default:
            break;
        }
        // Only style, link, picture and variable codes carry a parameter. The end code is left out
        // here because its case above has already reported a parameter that is not 0.
        if (ct != TFMT_STYLE && ct != TFMT_LINK && ct != TFMT_PICTURE && ct != TFMT_VARIABLE &&
            cp != 0 && ct != TFMT_END)
            c.fail("%s: parameter %u (0 expected for this type)", code, cp);
    }
    if (linkOpen)
        c.fail("%s: a link is not closed", where);
}

} // namespace

// Reads the header, then the topic, variable and picture tables, then each topic's records. A part
// that lies outside the document or is shorter than its fixed fields ends the check at once,
// because every later offset would rest on it. At the full level, the tables and records must also
// follow one another with no gap, and their contents are checked.
int tl_check_document(const unsigned char* data, size_t size, std::vector<std::string>* problems,
                      TlCheckLevel level)
{
    // With no data the length is taken as 0, so the message below shows 0 bytes.
    Checker c{data, data ? size : 0, problems, level};
    if (!data || size < TL_HEADER_SIZE) {
        c.fail("%zu bytes: shorter than the header (%d bytes)", c.n, TL_HEADER_SIZE);
        return c.errors;
    }
    if (data[0] != 'T' || data[1] != 'L') {
        c.fail("the signature is not \"TL\"");
        return c.errors;
    }
    if (data[2] != TL_FORMAT) {
        c.fail("format %u, not %u", data[2], TL_FORMAT);
        return c.errors;
    }
    // For each table the header holds a 32-bit offset followed by a 16-bit count: topics at 5 and
    // 9, variables at 11 and 15, pictures at 17 and 21.
    const uint32_t topicAt = c.u32(5), varAt = c.u32(11), picAt = c.u32(17);
    const unsigned topics = c.u16(9), variables = c.u16(15), pictures = c.u16(21);

    // Topic table.
    struct TopicEntry {
        int32_t id;
        uint32_t offset;
        unsigned paragraphs;
    };
    std::vector<TopicEntry> entries;
    // Filled at both levels, but read only by checkrecord, as the set of valid link targets.
    std::set<int32_t> ids;
    size_t p = topicAt;
    if (c.full() && topicAt != TL_HEADER_SIZE)
        c.fail("the topic table starts at %u, not right after the header (%d)", topicAt,
               TL_HEADER_SIZE);
    for (unsigned i = 0; i < topics; ++i) {
        // A topic entry holds a size, an id, the offset of its records and the record count,
        // followed by the caption. The first 12 bytes are shown to lie inside before its size is
        // trusted.
        if (!c.inside(p, 12) || c.u16(p) < 12 || !c.inside(p, c.u16(p))) {
            c.fail("topic entry %u lies outside the document or is shorter than 12 bytes", i);
            return c.errors;
        }
        const unsigned esize = c.u16(p);
        TopicEntry e{(int32_t)c.u32(p + 2), c.u32(p + 6), c.u16(p + 10)};
        if (c.full()) {
            // The caption must fill the entry exactly: size = 12 + caption + NUL. "Intro" gives
            // 18.
            long cl = textlen(data, p + 12, esize - 12);
            if (cl < 0 || (size_t)cl + 13 != esize)
                c.fail("topic entry %u: size %u does not match its caption", i, esize);
            else if (badutf8((const char*)data + p + 12, cl) >= 0)
                c.fail("topic entry %u: the caption is not UTF-8", i);
            if (ids.count(e.id))
                c.fail("topic entry %u: id %d is used by an earlier topic", i, (int)e.id);
        }
        // A duplicate id is still inserted, which leaves the set unchanged.
        ids.insert(e.id);
        entries.push_back(e);
        // Each entry is at least 12 bytes long, so p only moves forward.
        p += esize;
    }

    // Variable table.
    if (c.full() && varAt != p)
        c.fail("the variable table starts at %u, not right after the topic table (%zu)", varAt, p);
    p = varAt;
    std::set<std::string> names;
    for (unsigned i = 0; i < variables; ++i) {
        if (!c.inside(p, 2) || c.u16(p) < 2 || !c.inside(p, c.u16(p))) {
            c.fail("variable entry %u lies outside the document or is shorter than 2 bytes", i);
            return c.errors;
        }
        const unsigned esize = c.u16(p);
        if (c.full()) {
            // An entry holds a size, then a NUL-terminated name, then a NUL-terminated value: size
            // = 2 + name + 1 + value + 1. Name "ab" with value "1" gives 7. An empty name is
            // refused, while an empty value is accepted. The test nl + 3 < esize keeps at least
            // one byte of room for the value.
            long nl = esize > 2 ? textlen(data, p + 2, esize - 2) : -1;
            long vl = -1;
            if (nl > 0 && (size_t)nl + 3 < esize)
                vl = textlen(data, p + 3 + nl, esize - 3 - nl);
            if (nl <= 0 || vl < 0 || (size_t)(nl + vl) + 4 != esize) {
                c.fail("variable entry %u: size %u does not match a name and a value", i, esize);
            } else {
                std::string name((const char*)data + p + 2, nl);
                if (badutf8(name.c_str(), nl) >= 0 ||
                    badutf8((const char*)data + p + 3 + nl, vl) >= 0)
                    c.fail("variable entry %u: the name or value is not UTF-8", i);
                // The number of distinct names, not the header's count, later bounds the variable
                // codes.
                if (!names.insert(name).second)
                    c.fail("variable entry %u: the name \"%s\" is used twice", i, name.c_str());
            }
        }
        p += esize;
    }

    // Picture table.
    if (c.full() && picAt != p)
        c.fail("the picture table starts at %u, not right after the variable table (%zu)", picAt,
               p);
    p = picAt;
    for (unsigned i = 0; i < pictures; ++i) {
        // A picture entry holds a 32-bit size and an alignment byte, followed by the QOI image.
        if (!c.inside(p, 5) || c.u32(p) < 5 || !c.inside(p, c.u32(p))) {
            c.fail("picture entry %u lies outside the document or is shorter than 5 bytes", i);
            return c.errors;
        }
        const uint32_t esize = c.u32(p);
        if (c.full()) {
            if (data[p + 4] > 2)
                c.fail("picture %u: alignment %u (0 to 2 allowed)", i, data[p + 4]);
            checkqoi(c, data + p + 5, esize - 5, i);
        }
        p += esize;
    }

    // Paragraph records, topic after topic. Each byte of the record area is walked at most once:
    // a record that shares a byte with a record walked before (the same record, or one that
    // overlaps it at another offset) is reported, and its topic is not walked further. Walking
    // such records again for every topic would take time that grows with the square of the
    // document's size.
    std::map<size_t, size_t> walked; // first byte -> end of each record walked, none overlapping
    for (unsigned i = 0; i < entries.size(); ++i) {
        const TopicEntry& e = entries[i];
        if (c.full() && e.offset != p)
            c.fail("topic %u (id %d): its paragraphs start at %u, not at %zu where the previous "
                   "part ends",
                   i, (int)e.id, e.offset, p);
        size_t r = e.offset;
        for (unsigned k = 0; k < e.paragraphs; ++k) {
            // A record holds at least its 16-bit size and the other fixed fields, 8 bytes in all.
            if (!c.inside(r, 8) || c.u16(r) < 8 || !c.inside(r, c.u16(r))) {
                c.fail("topic %u (id %d), paragraph %u lies outside the document or is shorter "
                       "than 8 bytes",
                       i, (int)e.id, k);
                return c.errors;
            }
            const size_t end = r + c.u16(r);
            // next is the first record walked that starts after r, and the one before it starts at
            // or before r. If next starts before end, or the one before ends after r, the two
            // share bytes. With {100→120} walked, a record at 110 ends up with 100→120 before it,
            // and 120 > 110.
            auto next = walked.upper_bound(r);
            if (next != walked.begin() && std::prev(next)->first == r) {
                c.fail("topic %u (id %d), paragraph %u: the record is a paragraph of an earlier "
                       "topic as well",
                       i, (int)e.id, k);
                // The topic is left at this record; p then holds where its walk stopped.
                break;
            }
            if ((next != walked.end() && next->first < end) ||
                (next != walked.begin() && std::prev(next)->second > r)) {
                c.fail("topic %u (id %d), paragraph %u: the record overlaps a paragraph record "
                       "of an earlier topic",
                       i, (int)e.id, k);
                break;
            }
            // next is the entry that directly follows the new key, which is just the hint
            // emplace_hint expects.
            walked.emplace_hint(next, r, end);
            if (c.full())
                checkrecord(c, r, c.u16(r), Context{i, e.id, k}, ids, (unsigned)names.size(),
                            pictures);
            r = end;
        }
        // The next topic's records, or the end of the document, must begin here.
        p = r;
    }
    if (c.full() && p != size)
        c.fail("%zu bytes follow the last paragraph record", size - p);
    return c.errors;
}

// Reader of Tomelet help documents and the services of the help page view: links, variables,
// pictures, search, context and history. Plain C-style functions; no state of their own.
#include "tllib.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace
{

// Records are packed and may sit at any address: read fields through memcpy-free packed structs,
// and plain integers through these helpers.
inline uint16_t rd16(const unsigned char* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
inline uint64_t rd64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

const TL_HEADER* header(const unsigned char* document)
{
    if (!document || document[0] != 'T' || document[1] != 'L' || document[2] != TL_FORMAT)
        return nullptr;
    return reinterpret_cast<const TL_HEADER*>(document);
}

// Byte length of a NUL-terminated string that must end before `limit` bytes; -1 when it does not.
long boundedlen(const char* s, size_t limit)
{
    const void* nul = memchr(s, 0, limit);
    return nul ? (long)((const char*)nul - s) : -1;
}

// Frees every node of a list, first what `release` frees of the node, and empties the head.
template <class Node, class Release> void clearlist(Node** head, Release release)
{
    if (!head)
        return;
    while (Node* n = *head) {
        *head = n->next;
        release(n);
        free(n);
    }
}

} // namespace

// ---------------------------------------------------------------- header and topic table

const TL_HEADER* tl_file_header(const unsigned char* document)
{
    return header(document);
}

unsigned tl_topic_count(const unsigned char* document)
{
    const TL_HEADER* h = header(document);
    return h ? h->topic_count : 0;
}

const TL_TOPIC* tl_topic_by_index(const unsigned char* document, unsigned index)
{
    const TL_HEADER* h = header(document);
    if (!h || index >= h->topic_count)
        return nullptr;
    const unsigned char* p = document + h->topic_offset;
    for (unsigned i = 0; i < index; ++i)
        p += rd16(p);
    // An entry too short for its own fields is not read.
    if (rd16(p) < sizeof(TL_TOPIC))
        return nullptr;
    return reinterpret_cast<const TL_TOPIC*>(p);
}

const TL_TOPIC* tl_topic_by_id(const unsigned char* document, int32_t id)
{
    const TL_HEADER* h = header(document);
    if (!h)
        return nullptr;
    const unsigned char* p = document + h->topic_offset;
    for (unsigned i = 0; i < h->topic_count; ++i, p += rd16(p)) {
        const TL_TOPIC* t = reinterpret_cast<const TL_TOPIC*>(p);
        if (t->size >= sizeof(TL_TOPIC) && t->id == id)
            return t;
    }
    return nullptr;
}

const char* tl_topic_caption(const unsigned char* document, int32_t id)
{
    const TL_TOPIC* t = tl_topic_by_id(document, id);
    if (!t)
        return nullptr;
    return tl_para_text(tl_topic_first(document, t));
}

const char* tl_topic_name(const TL_TOPIC* topic)
{
    if (!topic || topic->size <= sizeof(TL_TOPIC))
        return nullptr;
    const char* name = reinterpret_cast<const char*>(topic) + sizeof(TL_TOPIC);
    return boundedlen(name, topic->size - sizeof(TL_TOPIC)) >= 0 ? name : nullptr;
}

const TL_LINE_RECORD* tl_topic_first(const unsigned char* document, const TL_TOPIC* topic)
{
    if (!document || !topic || topic->paragraphs == 0)
        return nullptr;
    return reinterpret_cast<const TL_LINE_RECORD*>(document + topic->offset);
}

const TL_LINE_RECORD* tl_para_next(const TL_LINE_RECORD* record)
{
    if (!record)
        return nullptr;
    return reinterpret_cast<const TL_LINE_RECORD*>(reinterpret_cast<const unsigned char*>(record) +
                                                   record->size);
}

const TL_FMTCODE* tl_para_codes(const TL_LINE_RECORD* record)
{
    if (!record)
        return nullptr;
    return reinterpret_cast<const TL_FMTCODE*>(reinterpret_cast<const unsigned char*>(record) +
                                               sizeof(TL_LINE_RECORD));
}

unsigned tl_para_codecount(const TL_LINE_RECORD* record)
{
    if (!record || record->size < sizeof(TL_LINE_RECORD))
        return 0;
    unsigned room = (record->size - sizeof(TL_LINE_RECORD)) / sizeof(TL_FMTCODE);
    return record->fmtcodes < room ? record->fmtcodes : room;
}

const char* tl_para_text(const TL_LINE_RECORD* record, unsigned* length)
{
    if (!record)
        return nullptr;
    size_t start = sizeof(TL_LINE_RECORD) + sizeof(TL_FMTCODE) * (size_t)record->fmtcodes;
    if (start >= record->size)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(record) + start;
    long n = boundedlen(text, record->size - start);
    if (n < 0)
        return nullptr;
    if (length)
        *length = (unsigned)n;
    return text;
}

// ---------------------------------------------------------------- links

void tl_link_clearall(TL_LINK** head)
{
    clearlist(head, [](TL_LINK*) {});
}

int tl_link_set(TL_LINK** head, int x1, int y1, int x2, int y2, int topic)
{
    if (!head)
        return 0;
    TL_LINK** tail = head;
    for (TL_LINK* n = *head; n; n = n->next) {
        if (n->x1 == x1 && n->y1 == y1 && n->x2 == x2 && n->y2 == y2 && n->topic == topic)
            return 0;
        tail = &n->next;
    }
    TL_LINK* n = (TL_LINK*)calloc(1, sizeof(TL_LINK));
    if (!n)
        return 0;
    n->x1 = x1;
    n->y1 = y1;
    n->x2 = x2;
    n->y2 = y2;
    n->topic = topic;
    *tail = n;
    return 1;
}

int tl_link_get(TL_LINK** head, int x, int y)
{
    for (TL_LINK* n = head ? *head : nullptr; n; n = n->next)
        if (n->x1 <= x && x <= n->x2 && n->y1 <= y && y <= n->y2)
            return n->topic;
    return TL_NOLINK;
}

// ---------------------------------------------------------------- variables

void tl_variable_clearall(TL_VARIABLE** head)
{
    clearlist(head, [](TL_VARIABLE* n) {
        free(n->name);
        free(n->value);
    });
}

int tl_variable_set(TL_VARIABLE** head, const char* name, const char* value)
{
    if (!head || !name)
        return 0;
    if (!value)
        value = "";
    TL_VARIABLE** tail = head;
    for (TL_VARIABLE* n = *head; n; n = n->next) {
        if (strcmp(n->name, name) == 0) {
            char* copy = strdup(value);
            if (!copy)
                return 0;
            free(n->value);
            n->value = copy;
            return 1;
        }
        tail = &n->next;
    }
    TL_VARIABLE* n = (TL_VARIABLE*)calloc(1, sizeof(TL_VARIABLE));
    char* nm = strdup(name);
    char* val = strdup(value);
    if (!n || !nm || !val) {
        free(n);
        free(nm);
        free(val);
        return 0;
    }
    n->name = nm;
    n->value = val;
    *tail = n;
    return 1;
}

int tl_variables_collect(const unsigned char* document, TL_VARIABLE** head)
{
    const TL_HEADER* h = header(document);
    if (!h)
        return 0;
    const unsigned char* p = document + h->variable_offset;
    for (unsigned i = 0; i < h->variable_count; ++i, p += rd16(p)) {
        // Name and value must both end inside the entry.
        unsigned size = rd16(p);
        if (size <= 2)
            continue;
        const char* name = (const char*)p + 2;
        long n = boundedlen(name, size - 2);
        if (n < 0 || (unsigned)(2 + n + 1) >= size)
            continue;
        const char* value = name + n + 1;
        if (boundedlen(value, size - 2 - n - 1) < 0)
            continue;
        tl_variable_set(head, name, value);
    }
    return 1;
}

const char* tl_variable_find(TL_VARIABLE** head, const char* name)
{
    if (!name)
        return nullptr;
    for (TL_VARIABLE* n = head ? *head : nullptr; n; n = n->next)
        if (strcmp(n->name, name) == 0)
            return n->value;
    return nullptr;
}

const char* tl_variable_get(TL_VARIABLE** head, int index)
{
    TL_VARIABLE* n = head ? *head : nullptr;
    for (int i = 0; n && i < index; ++i)
        n = n->next;
    return n ? n->value : nullptr;
}

// ---------------------------------------------------------------- pictures (QOI)

namespace
{

const unsigned QOI_PIXELS_MAX = 400000000u;
const int QOI_HEADER_SIZE = 14;
const int QOI_END_SIZE = 8;

inline uint32_t rd32be(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

} // namespace

void* qoi_decode(const void* data, int size, qoi_desc* desc, int channels)
{
    if (!data || !desc || (channels != 0 && channels != 3 && channels != 4) ||
        size < QOI_HEADER_SIZE + QOI_END_SIZE)
        return nullptr;
    const unsigned char* bytes = (const unsigned char*)data;
    if (memcmp(bytes, "qoif", 4) != 0)
        return nullptr;
    desc->width = rd32be(bytes + 4);
    desc->height = rd32be(bytes + 8);
    desc->channels = bytes[12];
    desc->colorspace = bytes[13];
    if (desc->width == 0 || desc->height == 0 || desc->channels < 3 || desc->channels > 4 ||
        desc->colorspace > 1 || desc->height >= QOI_PIXELS_MAX / desc->width)
        return nullptr;
    if (channels == 0)
        channels = desc->channels;

    const size_t pxlen = (size_t)desc->width * desc->height * channels;
    unsigned char* pixels = (unsigned char*)malloc(pxlen);
    if (!pixels)
        return nullptr;

    unsigned char index[64][4];
    memset(index, 0, sizeof index);
    unsigned char px[4] = {0, 0, 0, 255};
    // Chunks end where the 8-byte end marker begins; a chunk that would reach into it is not read.
    const int chunks = size - QOI_END_SIZE;
    int p = QOI_HEADER_SIZE;
    int run = 0;
    for (size_t pos = 0; pos < pxlen; pos += channels) {
        if (run > 0) {
            --run;
        } else if (p < chunks) {
            const int b1 = bytes[p++];
            if (b1 == 0xFE) { // RGB
                if (chunks - p < 3) {
                    p = chunks;
                    goto store;
                }
                px[0] = bytes[p];
                px[1] = bytes[p + 1];
                px[2] = bytes[p + 2];
                p += 3;
            } else if (b1 == 0xFF) { // RGBA
                if (chunks - p < 4) {
                    p = chunks;
                    goto store;
                }
                memcpy(px, bytes + p, 4);
                p += 4;
            } else if ((b1 & 0xC0) == 0x00) { // index
                memcpy(px, index[b1], 4);
            } else if ((b1 & 0xC0) == 0x40) { // small difference
                px[0] += ((b1 >> 4) & 3) - 2;
                px[1] += ((b1 >> 2) & 3) - 2;
                px[2] += (b1 & 3) - 2;
            } else if ((b1 & 0xC0) == 0x80) { // luma
                if (chunks - p < 1) {
                    p = chunks;
                    goto store;
                }
                const int b2 = bytes[p++];
                const int vg = (b1 & 0x3F) - 32;
                px[0] += vg - 8 + ((b2 >> 4) & 0x0F);
                px[1] += vg;
                px[2] += vg - 8 + (b2 & 0x0F);
            } else { // run
                run = b1 & 0x3F;
            }
            memcpy(index[(px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64], px, 4);
        }
    store:
        memcpy(pixels + pos, px, channels);
    }
    return pixels;
}

void tl_picture_clearall(TL_PICTURE** head)
{
    clearlist(head, [](TL_PICTURE* n) { free(n->pixels); });
}

const unsigned char* tl_picture_get(const unsigned char* document, TL_PICTURE** head,
                                    unsigned index, int* width, int* height, int* alignment,
                                    int* channels)
{
    if (!head)
        return nullptr;
    TL_PICTURE** tail = head;
    for (TL_PICTURE* n = *head; n; n = n->next) {
        if (n->index == index) {
            if (width)
                *width = n->width;
            if (height)
                *height = n->height;
            if (alignment)
                *alignment = n->alignment;
            if (channels)
                *channels = n->channels;
            return n->pixels;
        }
        tail = &n->next;
    }
    const TL_HEADER* h = header(document);
    if (!h || index >= h->picture_count)
        return nullptr;
    const unsigned char* p = document + h->picture_offset;
    for (unsigned i = 0; i < index; ++i)
        p += (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24);
    const uint32_t size = (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24);
    if (size < 5 || size - 5 > (uint32_t)INT_MAX)
        return nullptr;
    qoi_desc desc;
    unsigned char* pixels = (unsigned char*)qoi_decode(p + 5, (int)(size - 5), &desc, 0);
    if (!pixels)
        return nullptr;
    TL_PICTURE* n = (TL_PICTURE*)calloc(1, sizeof(TL_PICTURE));
    if (!n) {
        free(pixels);
        return nullptr;
    }
    n->index = index;
    n->pixels = pixels;
    n->width = (int32_t)desc.width;
    n->height = (int32_t)desc.height;
    n->alignment = p[4];
    n->channels = desc.channels == 4 ? 4 : 3;
    *tail = n;
    return tl_picture_get(document, head, index, width, height, alignment, channels);
}

TL_PICTURE* tl_picture_next(const TL_PICTURE* node)
{
    return node ? node->next : nullptr;
}

TL_PICTURE* tl_picture_next(TL_PICTURE* const* head)
{
    return head ? *head : nullptr;
}

// ---------------------------------------------------------------- characters and folding

// clang-format off
const char* const chardef[TL_CHARDEF_ROWS][4] = {
    {"A", "a", "A", "a"}, {"\u00C0", "\u00E0", "A", "a"}, {"\u00C1", "\u00E1", "A", "a"},
    {"\u00C2", "\u00E2", "A", "a"}, {"\u00C3", "\u00E3", "A", "a"}, {"\u00C4", "\u00E4", "A", "a"},
    {"\u00C5", "\u00E5", "A", "a"}, {"B", "b", "B", "b"}, {"C", "c", "C", "c"},
    {"\u00C7", "\u00E7", "C", "c"}, {"D", "d", "D", "d"}, {"\u00D0", "\u00F0", "D", "d"},
    {"\u0110", "\u0111", "D", "d"}, {"E", "e", "E", "e"}, {"\u00C8", "\u00E8", "E", "e"},
    {"\u00C9", "\u00E9", "E", "e"}, {"\u00CA", "\u00EA", "E", "e"}, {"\u00CB", "\u00EB", "E", "e"},
    {"F", "f", "F", "f"}, {"G", "g", "G", "g"}, {"H", "h", "H", "h"}, {"I", "i", "I", "i"},
    {"\u00CC", "\u00EC", "I", "i"}, {"\u00CD", "\u00ED", "I", "i"}, {"\u00CE", "\u00EE", "I", "i"},
    {"\u00CF", "\u00EF", "I", "i"}, {"J", "j", "J", "j"}, {"K", "k", "K", "k"},
    {"L", "l", "L", "l"}, {"M", "m", "M", "m"}, {"N", "n", "N", "n"},
    {"\u00D1", "\u00F1", "N", "n"}, {"O", "o", "O", "o"}, {"\u00D2", "\u00F2", "O", "o"},
    {"\u00D3", "\u00F3", "O", "o"}, {"\u00D4", "\u00F4", "O", "o"}, {"\u00D5", "\u00F5", "O", "o"},
    {"\u00D6", "\u00F6", "O", "o"}, {"P", "p", "P", "p"}, {"Q", "q", "Q", "q"},
    {"R", "r", "R", "r"}, {"S", "s", "S", "s"}, {"", "\u00DF", "", "sz"},
    {"T", "t", "T", "t"}, {"U", "u", "U", "u"}, {"\u00D9", "\u00F9", "U", "u"},
    {"\u00DA", "\u00FA", "U", "u"}, {"\u00DB", "\u00FB", "U", "u"}, {"\u00DC", "\u00FC", "U", "u"},
    {"V", "v", "V", "v"}, {"W", "w", "W", "w"}, {"X", "x", "X", "x"},
    {"Y", "y", "Y", "y"}, {"\u00DD", "\u00FD", "Y", "y"}, {"Z", "z", "Z", "z"},
};
// clang-format on

namespace
{

// The well-formed sequences by their lead byte: byte count and the range of the second byte (the
// bytes after it are continuation bytes, 80-BF).
struct LeadByte {
    unsigned char first, last, count, lo, hi;
};
const LeadByte leadBytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

} // namespace

uint32_t utf8_char(const char* text, int* length, bool* wellformed)
{
    const unsigned char* s = (const unsigned char*)text;
    if (wellformed)
        *wellformed = true;
    int dummy;
    if (!length)
        length = &dummy;
    const unsigned c = s[0];
    if (c < 0x80) {
        *length = 1;
        return c;
    }
    const LeadByte* lead = nullptr;
    for (const LeadByte& l : leadBytes)
        if (c >= l.first && c <= l.last) {
            lead = &l;
            break;
        }
    bool ok = lead && s[1] >= lead->lo && s[1] <= lead->hi;
    // A NUL is no continuation byte, so these reads never pass the end of the text.
    for (int i = 2; ok && i < lead->count; ++i)
        ok = s[i] >= 0x80 && s[i] <= 0xBF;
    if (!ok) {
        if (wellformed)
            *wellformed = false;
        *length = 1;
        return c;
    }
    uint32_t cp = c & (0x7F >> lead->count); // the lead byte's value bits
    for (int i = 1; i < lead->count; ++i)
        cp = (cp << 6) | (s[i] & 0x3F);
    *length = lead->count;
    return cp;
}

namespace
{

// Where the fold walk starts: for each column and first byte, the first chardef row (in table
// order) whose entry starts with that byte (255 for none), and the entries' byte lengths. Derived
// from chardef once; only read afterwards.
struct FoldIndex {
    unsigned char row[4][256];
    unsigned char len[TL_CHARDEF_ROWS][4];
    // For two-byte characters (lead bytes C0-DF): the first row whose entry is exactly these two
    // bytes. Valid while no longer entry starts with such a lead byte (`direct2`).
    unsigned char row2[4][32][64];
    bool direct2 = true;
    FoldIndex()
    {
        memset(row, 255, sizeof row);
        memset(row2, 255, sizeof row2);
        for (int c = 0; c < 4; ++c)
            for (int r = TL_CHARDEF_ROWS - 1; r >= 0; --r) {
                const unsigned char* e = (const unsigned char*)chardef[r][c];
                len[r][c] = (unsigned char)strlen(chardef[r][c]);
                if (!e[0])
                    continue;
                row[c][e[0]] = (unsigned char)r;
                if (e[0] >= 0xC0 && e[0] <= 0xDF) {
                    if (len[r][c] == 2 && (e[1] & 0xC0) == 0x80)
                        row2[c][e[0] - 0xC0][e[1] & 0x3F] = (unsigned char)r;
                    else
                        direct2 = false;
                }
            }
    }
};
const FoldIndex foldIndex;

// The first chardef row whose column `from` starts at `s`, or -1.
int foldrow(const char* s, int from)
{
    const unsigned char c = (unsigned char)s[0];
    int r = foldIndex.row[from][c];
    if (r == 255)
        return -1;
    if (foldIndex.len[r][from] == 1)
        return r;
    if (foldIndex.direct2 && c >= 0xC0 && c <= 0xDF) {
        const unsigned char c2 = (unsigned char)s[1];
        if ((c2 & 0xC0) != 0x80)
            return -1;
        r = foldIndex.row2[from][c - 0xC0][c2 & 0x3F];
        return r == 255 ? -1 : r;
    }
    for (; r < TL_CHARDEF_ROWS; ++r) {
        const char* col = chardef[r][from];
        const unsigned n = foldIndex.len[r][from];
        if (n == 0 || col[0] != s[0] || (n >= 2 && col[1] != s[1]))
            continue;
        if (n <= 2 || strncmp(s + 2, col + 2, n - 2) == 0)
            return r;
    }
    return -1;
}

inline int charlen(const char* s)
{
    if ((unsigned char)*s < 0x80)
        return 1;
    int len;
    utf8_char(s, &len);
    return len;
}

// Whether the text is well-formed UTF-8 throughout, and whether it holds a character of two or
// more bytes.
void scan(const char* s, bool* wellformed, bool* multibyte)
{
    *wellformed = true;
    *multibyte = false;
    while (*s) {
        if ((unsigned char)*s < 0x80) {
            ++s;
            continue;
        }
        int len;
        bool ok;
        utf8_char(s, &len, &ok);
        if (!ok) {
            *wellformed = false;
            return;
        }
        *multibyte = true;
        s += len;
    }
}

// A new copy of the text in which `fold` writes each character (of `len` bytes at s) as at most
// twice its bytes and returns how many it wrote; null when memory ran out.
template <class Write> char* foldcopy(const char* text, Write fold)
{
    char* out = (char*)malloc(2 * strlen(text) + 1);
    if (!out)
        return nullptr;
    char* o = out;
    for (const char* s = text; *s;) {
        const int len = charlen(s);
        o += fold(s, len, o);
        s += len;
    }
    *o = 0;
    return out;
}

} // namespace

char* utf8_translate(const char* text, int from, int to)
{
    if (!text || from < 0 || from > 3 || to < 0 || to > 3)
        return nullptr;
    // A table entry is at most two bytes, a character at least one.
    return foldcopy(text, [from, to](const char* s, int len, char* out) {
        const int r = foldrow(s, from);
        const char* c = r >= 0 ? chardef[r][to] : s;
        const size_t n = r >= 0 ? foldIndex.len[r][to] : (size_t)len;
        memcpy(out, c, n);
        return n;
    });
}

char* utf8_lower(const char* text)
{
    if (!text)
        return nullptr;
    bool ok, multibyte;
    scan(text, &ok, &multibyte);
    if (ok && multibyte)
        return utf8_translate(text, 0, 1);
    char* out = strdup(text);
    if (!out)
        return nullptr;
    for (char* s = out; *s; ++s)
        if (*s >= 'A' && *s <= 'Z')
            *s = (char)(*s - 'A' + 'a');
    return out;
}

// ---------------------------------------------------------------- wildcard matching

namespace
{

inline bool isseparator(unsigned char c)
{
    return c < 0x80 && (isspace(c) || ispunct(c));
}

// Matching as `match` describes; -1 tells the callers that the pattern after a '*' failed at every
// later text position, so that no later start can succeed either (the ends that the parts before
// a '*' reach never move left when the start moves right). This keeps patterns with many '*'
// from trying every combination of positions.
int matchat(const char* p, const char* t, int i, int j)
{
    for (;;) {
        const char pc = p[i];
        if (pc == 0)
            return j;
        if (pc == '*') {
            while (p[i] == '*')
                ++i;
            if (p[i] == 0)
                return j;
            for (int k = j; t[k];) {
                int r = matchat(p, t, i, k);
                if (r > 0)
                    return r;
                if (r < 0)
                    return -1;
                int len;
                utf8_char(t + k, &len);
                k += len;
            }
            return -1;
        }
        if (pc == '/' || pc == ' ') {
            ++i;
            while (p[i] && isspace((unsigned char)p[i]))
                ++i;
            if (t[j] == 0)
                continue;
            if (!isseparator((unsigned char)t[j]))
                return 0;
            while (t[j] && isseparator((unsigned char)t[j]))
                ++j;
            continue;
        }
        if (t[j] == 0)
            return 0;
        if ((unsigned char)pc < 0x80 && (unsigned char)t[j] < 0x80) {
            if (pc != '?' && pc != t[j])
                return 0;
            ++i;
            ++j;
            continue;
        }
        int plen, tlen;
        const uint32_t pcp = utf8_char(p + i, &plen);
        const uint32_t tcp = utf8_char(t + j, &tlen);
        if (pc != '?' && pcp != tcp)
            return 0;
        i += plen;
        j += tlen;
    }
}

} // namespace

int match(const char* pattern, const char* text, int i, int j)
{
    if (!pattern || !text)
        return 0;
    int r = matchat(pattern, text, i, j);
    return r > 0 ? r : 0;
}

// ---------------------------------------------------------------- search

namespace
{

// How a search copy is folded: case (through chardef when the text is well-formed and not pure
// ASCII, else bytes A-Z only) and accents (only in well-formed text). Each character folds on its
// own, so one pass does what lowering and the two accent translations do one after the other.
struct Fold {
    bool lower = false;          // case folding
    bool lowerTranslate = false; // ... through chardef
    bool accents = false;        // accents removed
};

Fold planfold(const char* text, bool ignorecase, bool ignoreaccents)
{
    bool ok, multibyte;
    scan(text, &ok, &multibyte);
    Fold f;
    f.lower = ignorecase;
    f.lowerTranslate = ignorecase && ok && multibyte;
    f.accents = ignoreaccents && ok;
    return f;
}

// Folds the character of `len` bytes at s into out (room for 8 bytes); returns the bytes written.
size_t foldchar(const char* s, int len, const Fold& f, char* out)
{
    if ((unsigned char)*s < 0x80) {
        // ASCII letters keep their letter; only case can change.
        *out = f.lower && *s >= 'A' && *s <= 'Z' ? (char)(*s - 'A' + 'a') : *s;
        return 1;
    }
    const char* c = s;
    size_t n = (size_t)len;
    if (f.lowerTranslate) {
        const int r = foldrow(c, 0);
        if (r >= 0) {
            c = chardef[r][1];
            n = foldIndex.len[r][1];
        }
    }
    if (f.accents) {
        int r = foldrow(c, 0);
        if (r >= 0) {
            c = chardef[r][2];
            n = foldIndex.len[r][2];
        }
        r = foldrow(c, 1);
        if (r >= 0) {
            c = chardef[r][3];
            n = foldIndex.len[r][3];
        }
    }
    memcpy(out, c, n);
    return n;
}

// A new folded copy of the text, or null when memory ran out.
char* foldtext(const char* text, const Fold& f)
{
    return foldcopy(text,
                    [&f](const char* s, int len, char* out) { return foldchar(s, len, f, out); });
}

} // namespace

const char* tl_strfind(const char* pattern, const char* text, int* length, bool ignorecase,
                       bool ignoreaccents)
{
    if (!pattern || !text || !*pattern || !*text)
        return nullptr;
    while (*pattern == '*' || isspace((unsigned char)*pattern))
        ++pattern;
    if (!*pattern)
        return nullptr;
    const bool wildcard = strpbrk(pattern, "?*/") != nullptr;

    const Fold pf = planfold(pattern, ignorecase, ignoreaccents);
    const Fold tf = planfold(text, ignorecase, ignoreaccents);
    char* p = foldtext(pattern, pf);
    char* t = foldtext(text, tf);
    if (!p || !t) {
        free(p);
        free(t);
        return nullptr;
    }

    long hs = -1, he = -1;
    if (wildcard) {
        // A literal ASCII first character can only match where the text holds that byte.
        const char first = p[0] != '?' && p[0] != '/' && (unsigned char)p[0] < 0x80 ? p[0] : 0;
        // Once a start has shown that the part after some '*' fails everywhere, later starts can
        // only differ at continuation bytes (every other position lies on the same character walk).
        bool hopeless = false;
        for (int i = 0; t[i]; ++i) {
            if (first) {
                if (hopeless)
                    break;
                const char* next = strchr(t + i, first);
                if (!next)
                    break;
                i = (int)(next - t);
            } else if (hopeless && ((unsigned char)t[i] & 0xC0) != 0x80) {
                continue;
            }
            int r = matchat(p, t, 0, i);
            if (r > 0) {
                hs = i;
                he = r;
                break;
            }
            if (r < 0)
                hopeless = true;
        }
    } else if (const char* hit = strstr(t, p)) {
        hs = hit - t;
        he = hs + (long)strlen(p);
    }
    const size_t foldedSize = strlen(t);
    free(p);
    free(t);
    if (hs < 0)
        return nullptr;

    long start = hs, end = he;
    if ((tf.accents || foldedSize != strlen(text)) && he > hs) {
        // Removing accents changes letters (and their byte lengths) one by one, and a hit may
        // start or end inside one folded letter: walk the passed-in text and its folded form
        // together, so that the hit covers whole letters of the passed-in text.
        start = end = -1;
        size_t f = 0;
        char buf[8];
        for (const char* s = text; *s;) {
            const int len = charlen(s);
            const size_t fl = foldchar(s, len, tf, buf);
            if (start < 0 && (long)(f + fl) > hs)
                start = s - text;
            if ((long)(f + fl) >= he) {
                end = (s - text) + len;
                break;
            }
            f += fl;
            s += len;
        }
        if (start < 0 || end < 0)
            return nullptr;
    }
    if (length)
        *length = (int)(end - start);
    return text + start;
}

namespace
{

// The last node appended to the list at a head, so that a search appending hit after hit does
// not walk the list from its head each time. Nodes are freed only by tl_search_clearall, which
// forgets the node of its list.
thread_local TL_SEARCHRESULT** lastHead = nullptr;
thread_local TL_SEARCHRESULT* lastNode = nullptr;

} // namespace

void tl_search_clearall(TL_SEARCHRESULT** head)
{
    if (head && head == lastHead) {
        lastHead = nullptr;
        lastNode = nullptr;
    }
    clearlist(head, [](TL_SEARCHRESULT*) {});
}

bool tl_search_append(TL_SEARCHRESULT** head, int topic, int paragraph, int pos, int length)
{
    if (!head)
        return false;
    TL_SEARCHRESULT** tail = head;
    if (head == lastHead && *head && lastNode)
        tail = &lastNode->next;
    while (*tail)
        tail = &(*tail)->next;
    TL_SEARCHRESULT* n = (TL_SEARCHRESULT*)calloc(1, sizeof(TL_SEARCHRESULT));
    if (!n)
        return false;
    n->topic = topic;
    n->paragraph = paragraph;
    n->pos = pos;
    n->length = length;
    *tail = n;
    lastHead = head;
    lastNode = n;
    return true;
}

TL_SEARCHRESULT* tl_search_next(TL_SEARCHRESULT** head, int topic)
{
    for (TL_SEARCHRESULT* n = head ? *head : nullptr; n; n = n->next)
        if (topic == -1 || n->topic == topic)
            return n;
    return nullptr;
}

int tl_search_document(const unsigned char* document, const char* pattern, uint64_t mask,
                       bool ignorecase, bool ignoreaccents, TL_SEARCHRESULT** head)
{
    tl_search_clearall(head);
    if (!pattern || !*pattern)
        return 0;
    int found = 0;
    const unsigned count = tl_topic_count(document);
    for (unsigned t = 0; t < count; ++t) {
        const TL_TOPIC* topic = tl_topic_by_index(document, t);
        if (!topic)
            continue;
        const TL_LINE_RECORD* record = tl_topic_first(document, topic);
        for (unsigned i = 0; record && i < topic->paragraphs; ++i, record = tl_para_next(record)) {
            // A record shorter than its own header does not lead to the next one.
            if (record->size < sizeof(TL_LINE_RECORD))
                break;
            if (record->type == TPAR_RULE || !tl_passcontext(record, mask))
                continue;
            unsigned size = 0;
            const char* text = tl_para_text(record, &size);
            if (!text)
                continue;
            for (const char* at = text; at < text + size;) {
                int length = 0;
                const char* hit = tl_strfind(pattern, at, &length, ignorecase, ignoreaccents);
                if (!hit)
                    break;
                if (!head || tl_search_append(head, topic->id, (int)i, (int)(hit - text), length))
                    ++found;
                // Every hit covers a byte at least; should one not, the search still moves on.
                at = hit + (length > 0 ? length : 1);
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------- context

bool tl_passcontext(const TL_LINE_RECORD* record, uint64_t mask)
{
    if (!record || !(record->flags & TL_FLAG_CONTEXT))
        return true;
    unsigned textlen;
    const char* text = tl_para_text(record, &textlen);
    if (!text)
        return true;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(record);
    size_t at = (size_t)((const unsigned char*)text - base) + textlen + 1;
    if (at + 2 > record->size)
        return true;
    const unsigned includes = base[at], excludes = base[at + 1];
    at += 2;
    // Masks that would reach past the record are not read.
    auto maskat = [&](unsigned k, uint64_t* m) {
        size_t off = at + (size_t)k * TL_MASK_WIDTH;
        if (off + TL_MASK_WIDTH > record->size)
            return false;
        *m = rd64(base + off);
        return true;
    };
    bool admitted = includes == 0;
    uint64_t m;
    for (unsigned k = 0; k < includes && !admitted; ++k)
        if (maskat(k, &m) && (m & mask) == m)
            admitted = true;
    if (!admitted)
        return false;
    for (unsigned k = 0; k < excludes; ++k)
        if (maskat(includes + k, &m) && (m & mask) == m)
            return false;
    return true;
}

// ---------------------------------------------------------------- history

int tl_history_init(TL_HISTORY* h, unsigned capacity)
{
    if (!h)
        return 0;
    if (h->entries && h->capacity == capacity)
        return 1;
    if (capacity == 0)
        return 0;
    TL_HISTORYENTRY* e = (TL_HISTORYENTRY*)calloc(capacity, sizeof(TL_HISTORYENTRY));
    if (!e)
        return 0;
    free(h->entries);
    h->entries = e;
    h->capacity = capacity;
    h->count = 0;
    h->current = 0;
    return 1;
}

void tl_history_clear(TL_HISTORY* h)
{
    if (!h)
        return;
    free(h->entries);
    h->entries = nullptr;
    h->capacity = h->count = h->current = 0;
}

int tl_history_push(TL_HISTORY* h, int topic)
{
    if (!h || topic == TL_CONTENTS_ID || h->capacity == 0 || !h->entries)
        return 0;
    TL_HISTORYENTRY* e = h->entries;
    if (h->count > 0 && e[h->current].topic == topic)
        return 1;
    if (h->current > 0) {
        memmove(e, e + h->current, (h->count - h->current) * sizeof *e);
        h->count -= h->current;
        h->current = 0;
    }
    unsigned hole = h->count;
    for (unsigned k = 0; k < h->count; ++k)
        if (e[k].topic == topic) {
            hole = k;
            break;
        }
    if (hole == h->count) {
        if (h->count == h->capacity)
            hole = h->count - 1;
        else
            ++h->count;
    }
    memmove(e + 1, e, hole * sizeof *e);
    e[0].topic = topic;
    e[0].scrollpos = 0;
    h->current = 0;
    return 1;
}

int tl_history_markpos(TL_HISTORY* h, int topic, int pos)
{
    if (!h || h->count == 0 || h->entries[h->current].topic != topic)
        return 0;
    h->entries[h->current].scrollpos = pos;
    return 1;
}

int tl_history_goback(TL_HISTORY* h, int* topic, int* pos)
{
    if (!h || h->current + 1 >= h->count)
        return 0;
    if (!topic)
        return 1;
    ++h->current;
    *topic = h->entries[h->current].topic;
    if (pos)
        *pos = h->entries[h->current].scrollpos;
    return 1;
}

int tl_history_goforward(TL_HISTORY* h, int* topic, int* pos)
{
    if (!h || h->current == 0 || h->count == 0)
        return 0;
    if (!topic)
        return 1;
    --h->current;
    *topic = h->entries[h->current].topic;
    if (pos)
        *pos = h->entries[h->current].scrollpos;
    return 1;
}

int tl_history_pick(TL_HISTORY* h, unsigned index, bool remove, int* topic, int* pos)
{
    if (!h || index >= h->count)
        return 0;
    if (topic)
        *topic = h->entries[index].topic;
    if (pos)
        *pos = h->entries[index].scrollpos;
    if (remove) {
        h->current = 0;
        memmove(h->entries + index, h->entries + index + 1,
                (h->count - index - 1) * sizeof *h->entries);
        --h->count;
    }
    return 1;
}

unsigned tl_history_count(const TL_HISTORY* h)
{
    return h ? h->count : 0;
}

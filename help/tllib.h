// tllib: reader of Tomelet help documents and the small services the help page view builds on.
//
// A document is a read-only block of bytes (little-endian, packed records, UTF-8 text) that the
// program carries as constant data; every function here reads it in place and never changes it.
// Lists (links, variables, pictures, search hits) are singly linked; the caller owns the head
// (a pointer, null when empty) and passes its address. Nodes are appended at the end and freed by
// the matching clear function. A TL_HISTORY must start zeroed (TL_HISTORY h = {}).
//
// The reader trusts the document's offsets, but it never reads outside the record it is reading:
// loops over codes, masks, table entries and picture bytes stop at the record's own size, so a
// damaged record gives an empty or null result rather than a stray read.
#ifndef TLLIB_H
#define TLLIB_H

#include <stddef.h>
#include <stdint.h>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "tllib reads the little-endian help format in place and needs a little-endian host"
#endif

#define TL_FORMAT 27        // format byte after the signature "TL"
#define TL_HEADER_SIZE 23   // the topic table starts right after the header
#define TL_NOLINK 0xFFFF    // link end code parameter; tl_link_get's answer for "no link here"
#define TL_CONTENTS_ID (-1) // topic id of the contents topic
#define TL_MASK_WIDTH 8     // bytes per context mask (64-bit little-endian)

// Paragraph flags
#define TL_FLAG_SPACE 0x01   // half a line of space before the paragraph
#define TL_FLAG_CONTEXT 0x02 // context masks follow the text

// Paragraph types
enum {
    TPAR_TEXT = 0,      // parameter: box style 0 (plain) to 5
    TPAR_HEADING = 1,   // parameter: level 0 (largest), 1, 2 or more (smallest)
    TPAR_BULLET = 2,    // parameter 0
    TPAR_NUMBER = 3,    // parameter: the item's number (signed 8-bit), drawn as "%d."
    TPAR_PREFORMAT = 4, // parameter 0
    TPAR_TABLE = 5,     // parameter: 1 header row, 0 body row
    TPAR_RULE = 6,      // parameter 0
};

// Format-code types
enum {
    TFMT_END = 0,        // pos = text length; always the last code
    TFMT_STYLE = 1,      // parameter: 0 normal, 1 italic, 2 bold, 3 fixed-pitch
    TFMT_NOBREAK = 2,    // text holds a blank or hyphen here that must not break
    TFMT_SOFTHYPHEN = 3, // optional break point, drawn as "-" when the line breaks here
    TFMT_LINEBREAK = 4,  // forced line break
    TFMT_CELL = 5,       // table cell boundary; text holds one (undrawn) blank here
    TFMT_LINK = 6,       // parameter: target topic id; TL_NOLINK ends the link
    TFMT_PICTURE = 7,    // parameter: picture index
    TFMT_VARIABLE = 8,   // parameter: variable index
};

#pragma pack(push, 1)

typedef struct tagTL_HEADER {
    char signature[2]; // 'T', 'L'
    uint8_t format;    // TL_FORMAT
    uint8_t reserved[2];
    uint32_t topic_offset;
    uint16_t topic_count;
    uint32_t variable_offset;
    uint16_t variable_count;
    uint32_t picture_offset;
    uint16_t picture_count;
} TL_HEADER;

// One topic-table entry; the NUL-terminated caption follows the 12 bytes ("$contents" for the
// contents topic). The system shows the first paragraph's text as the title (tl_topic_caption).
typedef struct tagTL_TOPIC {
    uint16_t size;       // 12 + caption length + 1
    int32_t id;          // TL_CONTENTS_ID for the contents topic
    uint32_t offset;     // first paragraph record
    uint16_t paragraphs; // number of paragraph records
} TL_TOPIC;

typedef struct tagTL_FMTCODE {
    uint16_t type;
    uint16_t param;
    uint32_t pos; // byte position in the paragraph text
} TL_FMTCODE;

// One paragraph record: this header, fmtcodes x TL_FMTCODE, the NUL-terminated text, and with
// TL_FLAG_CONTEXT an include count, an exclude count and the masks (TL_MASK_WIDTH bytes each).
typedef struct tagTL_LINE_RECORD {
    uint16_t size;
    uint8_t type;
    uint8_t indent;
    uint8_t param;
    uint8_t flags;
    uint16_t fmtcodes; // format codes, the closing TFMT_END included
} tagTL_LINE_RECORD;
typedef tagTL_LINE_RECORD TL_LINE_RECORD;

#pragma pack(pop)

static_assert(sizeof(TL_HEADER) == 23, "packed header");
static_assert(sizeof(TL_TOPIC) == 12, "packed topic entry");
static_assert(sizeof(TL_FMTCODE) == 8, "packed format code");
static_assert(sizeof(TL_LINE_RECORD) == 8, "packed paragraph record");

// ---- Header and topic table ----
// Each tests the document first: null, a signature other than "TL" or another format byte gives
// null (or 0).
const TL_HEADER* tl_file_header(const unsigned char* document);
unsigned tl_topic_count(const unsigned char* document);
const TL_TOPIC* tl_topic_by_index(const unsigned char* document, unsigned index);
const TL_TOPIC* tl_topic_by_id(const unsigned char* document, int32_t id);
// Text of the topic's first paragraph (inside the document), or null.
const char* tl_topic_caption(const unsigned char* document, int32_t id);

// ---- Walking records (bounded by each record's own size) ----
// The caption stored in a topic entry, or null when it is not NUL-terminated inside the entry.
const char* tl_topic_name(const TL_TOPIC* topic);
// The topic's first paragraph record (null for a topic without paragraphs).
const TL_LINE_RECORD* tl_topic_first(const unsigned char* document, const TL_TOPIC* topic);
// The record after this one (at this one's first byte plus its size).
const TL_LINE_RECORD* tl_para_next(const TL_LINE_RECORD* record);
// The format codes, and how many of them lie inside the record (at most `fmtcodes`).
const TL_FMTCODE* tl_para_codes(const TL_LINE_RECORD* record);
unsigned tl_para_codecount(const TL_LINE_RECORD* record);
// The paragraph text, or null when it does not end with a NUL inside the record; the optional
// length output receives its byte length.
const char* tl_para_text(const TL_LINE_RECORD* record, unsigned* length = nullptr);

// ---- Link rectangles (document coordinates, all four edges inclusive) ----
typedef struct tagTL_LINK {
    struct tagTL_LINK* next;
    int32_t x1, y1, x2, y2;
    int32_t topic;
} TL_LINK;

void tl_link_clearall(TL_LINK** head);
// 1 when appended; 0 when the same five values are listed already or memory ran out.
int tl_link_set(TL_LINK** head, int x1, int y1, int x2, int y2, int topic);
// Target of the first rectangle holding the point, TL_NOLINK when none does.
int tl_link_get(TL_LINK** head, int x, int y);

// ---- Document variables ----
typedef struct tagTL_VARIABLE {
    struct tagTL_VARIABLE* next;
    char* name;  // owned UTF-8 copy
    char* value; // owned UTF-8 copy
} TL_VARIABLE;

void tl_variable_clearall(TL_VARIABLE** head);
int tl_variable_set(TL_VARIABLE** head, const char* name, const char* value);
int tl_variables_collect(const unsigned char* document, TL_VARIABLE** head);
const char* tl_variable_find(TL_VARIABLE** head, const char* name);
const char* tl_variable_get(TL_VARIABLE** head, int index);

// ---- Pictures ----
typedef struct {
    uint32_t width;
    uint32_t height;
    uint8_t channels;   // 3 or 4
    uint8_t colorspace; // 0 sRGB with linear alpha, 1 all linear
} qoi_desc;

// Decodes a QOI image; the result (rows top to bottom, RGB or RGBA) is allocated with malloc and
// freed by the caller with free(). channels: 0 as stored, 3 or 4.
void* qoi_decode(const void* data, int size, qoi_desc* desc, int channels);

typedef struct tagTL_PICTURE {
    struct tagTL_PICTURE* next;
    uint32_t index;        // picture-table index
    unsigned char* pixels; // owned, from qoi_decode
    int32_t width;
    int32_t height;
    int32_t alignment; // 0 in the text flow, 1 flush right, 2 centred
    int32_t channels;  // 4 with alpha, else 3
} TL_PICTURE;

void tl_picture_clearall(TL_PICTURE** head);
// Pixels of the picture (owned by the cache), decoded once per picture; null when it has none.
const unsigned char* tl_picture_get(const unsigned char* document, TL_PICTURE** head,
                                    unsigned index, int* width = nullptr, int* height = nullptr,
                                    int* alignment = nullptr, int* channels = nullptr);
// The node after `node`; given the address of the head, the first node.
TL_PICTURE* tl_picture_next(const TL_PICTURE* node);
TL_PICTURE* tl_picture_next(TL_PICTURE* const* head);

// ---- Text search ----
typedef struct tagTL_SEARCHRESULT {
    struct tagTL_SEARCHRESULT* next;
    int32_t topic;
    int32_t paragraph; // 0-based over all records of the topic, hidden ones included
    int32_t pos;       // byte position of the hit in the paragraph text
    int32_t length;    // byte length of the hit
    int32_t y;         // page y of the painted hit, 0 until painted
} TL_SEARCHRESULT;

// Folding table: upper case, lower case, upper without accent, lower without accent.
#define TL_CHARDEF_ROWS 55
extern const char* const chardef[TL_CHARDEF_ROWS][4];

// The hit of `pattern` in `text` ('?' any character, '*' any run, '/' or a blank a run of word
// separators), or null; the hit's byte length goes to `length`.
const char* tl_strfind(const char* pattern, const char* text, int* length, bool ignorecase,
                       bool ignoreaccents);
void tl_search_clearall(TL_SEARCHRESULT** head);
bool tl_search_append(TL_SEARCHRESULT** head, int topic, int paragraph, int pos, int length);
// First hit of the topic in list order; topic -1 gives the first hit of the list.
TL_SEARCHRESULT* tl_search_next(TL_SEARCHRESULT** head, int topic);
// The help view's search of a whole document: in every topic, in table order, every paragraph
// that is shown under the context `mask` and is no rule is searched with tl_strfind hit after hit,
// each search starting right after the previous hit. The list at `head` is emptied first and
// gets a node per hit. Returns the number of hits appended (a null or empty pattern finds
// nothing); with a null head the hits are only counted.
int tl_search_document(const unsigned char* document, const char* pattern, uint64_t mask,
                       bool ignorecase, bool ignoreaccents, TL_SEARCHRESULT** head);

// Code point of the character at `text`; its byte length goes to `length`. An ill-formed sequence
// gives the byte's value with length 1 and clears `wellformed`.
uint32_t utf8_char(const char* text, int* length, bool* wellformed = nullptr);
// New (malloc) copies folded through chardef columns, or lowered; null when memory ran out.
char* utf8_translate(const char* text, int from, int to);
char* utf8_lower(const char* text);
// Text position just after the part of `text` from j that `pattern` from i matches; 0 for none.
int match(const char* pattern, const char* text, int i, int j);

// ---- Context ----
bool tl_passcontext(const TL_LINE_RECORD* record, uint64_t mask);

// ---- History of visited topics (entry 0 is the newest) ----
typedef struct tagTL_HISTORYENTRY {
    int32_t topic;
    int32_t scrollpos;
} TL_HISTORYENTRY;

typedef struct tagTL_HISTORY {
    TL_HISTORYENTRY* entries; // owned
    uint32_t capacity;
    uint32_t count;
    uint32_t current; // entry of the topic being shown
} TL_HISTORY;

int tl_history_init(TL_HISTORY* h, unsigned capacity);
void tl_history_clear(TL_HISTORY* h);
int tl_history_push(TL_HISTORY* h, int topic);
int tl_history_markpos(TL_HISTORY* h, int topic, int pos);
int tl_history_goback(TL_HISTORY* h, int* topic, int* pos);
int tl_history_goforward(TL_HISTORY* h, int* topic, int* pos);
int tl_history_pick(TL_HISTORY* h, unsigned index, bool remove, int* topic, int* pos);
unsigned tl_history_count(const TL_HISTORY* h);

#endif

// tlc: the help-document compiler. Build-time tool; the programs only read what it writes.
//
//   tlc [-o OUTPUT] SOURCE     compile a help source (.tls) into a help document
//   tlc --check FILE...        validate help documents and say what is wrong
//
// The source is UTF-8 text, line by line:
//   % comment                      (at the start of a line)
//   @var NAME value                a document variable, shown by {var NAME}
//   @picture NAME file.png [inline|right|center]   a picture (path relative to the source)
//   @topic ID Title                starts a topic (ID 0..65534, or "contents"); its first
//                                  paragraph is a level-0 heading with the title
//   @context [+MASK]... [-MASK]... following paragraphs are shown only under these context masks
//                                  (include +, exclude -; decimal or 0x hex); "@context" alone ends
//   = Heading, == Heading, === Heading     headings of level 0, 1, 2
//   * item          bulleted item          3. item     numbered item (0..127)
//   !N text         text in a shaded box of style N (1..5)
//   |! a | b |      table header row       | a | b |   table body row
//   ----            horizontal rule
//   ```             starts or ends preformatted lines (taken as they stand, no markup)
//   other lines     running text; consecutive lines join into one paragraph
// A blank line ends a paragraph and gives the next one half a line of space before it. Leading
// blanks give the indent level (two per level). Inside text:
//   {b bold} {i italic} {tt fixed}  {link ID text}  {var NAME}  {pic NAME}
//   {br} line break   {shy} soft hyphen   {nbsp} no-break blank   {nbhy} no-break hyphen
//   \x  the character x as it stands (also at the start of a line, to avoid its meaning there)
#include "ReplacingFile.h"
#include "tlcheck.h"
#include "tllib.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// ---------------------------------------------------------------- document model

struct Code {
    // Type is one of the TFMT_ codes; param is its argument (style number, link topic id, variable
    // or picture index); pos is the byte offset in the paragraph's text where the code takes
    // effect.
    uint16_t type, param;
    uint32_t pos;
};

// One paragraph as it is written out: text holds the plain characters with markup removed, and
// codes holds the formatting in order of position, ending with a TFMT_END at the text's length.
struct Para {
    // Param is the heading level, item number or shaded-box style, depending on type; flags
    // carries TL_FLAG_SPACE and TL_FLAG_CONTEXT.
    uint8_t type = TPAR_TEXT, indent = 0, param = 0, flags = 0;
    std::string text;
    std::vector<Code> codes;
    // Context masks, filled only when TL_FLAG_CONTEXT is set; Write stores each in TL_MASK_WIDTH
    // bytes, low byte first.
    std::vector<uint64_t> include, exclude;
};

struct Topic {
    // 0..65534 from the source, or TL_CONTENTS_ID for the contents topic.
    int32_t id;
    std::string caption;
    std::vector<Para> paras;
};

struct Picture {
    std::string name;
    // 0 inline, 1 right, 2 center, as chosen in the @picture branch of Directive.
    uint8_t alignment;
    // The whole QOI image, header and end marker included.
    std::vector<unsigned char> qoi;
};

struct Variable {
    std::string name, value;
};

// Topics, variables and pictures keep source order; {var} and {pic} codes refer to the latter two
// by index.
struct Document {
    std::vector<Topic> topics;
    std::vector<Variable> variables;
    std::vector<Picture> pictures;
};

// ---------------------------------------------------------------- QOI encoder

void put32be(std::vector<unsigned char>& out, uint32_t v)
{
    // Big-endian, as QOI stores its width and height.
    for (int s = 24; s >= 0; s -= 8)
        out.push_back((v >> s) & 0xFF);
}

// Encodes RGB or RGBA pixels as a QOI image (colour space 0).
std::vector<unsigned char> QoiEncode(const unsigned char* px, uint32_t w, uint32_t h, int channels)
{
    // The 14-byte QOI header: magic, width, height, channel count, then colour space 0.
    std::vector<unsigned char> out = {'q', 'o', 'i', 'f'};
    put32be(out, w);
    put32be(out, h);
    out.push_back((unsigned char)channels);
    out.push_back(0);
    // The 64-entry table of recently seen colours, indexed by the hash computed below; encoder and
    // decoder fill it the same way.
    unsigned char index[64][4] = {};
    // QOI starts from opaque black, so a first pixel of that colour is sent as a run.
    unsigned char prev[4] = {0, 0, 0, 255};
    int run = 0;
    const size_t total = (size_t)w * h;
    for (size_t i = 0; i < total; ++i) {
        unsigned char cur[4] = {px[i * channels], px[i * channels + 1], px[i * channels + 2],
                                (unsigned char)(channels == 4 ? px[i * channels + 3] : 255)};
        // Same colour as the previous pixel: count it in a run, sent as 0xC0 with a bias of one. A
        // run is flushed at 62, the most one byte holds, or at the last pixel; three equal pixels
        // give 0xC2.
        if (memcmp(cur, prev, 4) == 0) {
            if (++run == 62 || i + 1 == total) {
                out.push_back(0xC0 | (run - 1));
                run = 0;
            }
            continue;
        }
        // A changed colour ends any run first, so the run's byte comes before this pixel's.
        if (run > 0) {
            out.push_back(0xC0 | (run - 1));
            run = 0;
        }
        // The QOI colour hash; for example opaque white gives (255*3+255*5+255*7+255*11) % 64 =
        // 38.
        const int slot = (cur[0] * 3 + cur[1] * 5 + cur[2] * 7 + cur[3] * 11) % 64;
        if (memcmp(index[slot], cur, 4) == 0) {
            out.push_back((unsigned char)slot);
        } else {
            memcpy(index[slot], cur, 4);
            // Difference forms carry no alpha, so they are used only when alpha is unchanged;
            // otherwise the full RGBA form at 0xFF follows.
            if (cur[3] == prev[3]) {
                // The cast wraps differences modulo 256, so a channel going from 255 to 0 counts
                // as +1.
                const int vr = (signed char)(cur[0] - prev[0]);
                const int vg = (signed char)(cur[1] - prev[1]);
                const int vb = (signed char)(cur[2] - prev[2]);
                const int vgr = vr - vg, vgb = vb - vg;
                // Small difference: each channel -2..1, stored with a bias of 2 in one byte. For
                // +1, 0, -1 that is 0x40|3<<4|2<<2|1 = 0x79.
                if (vr > -3 && vr < 2 && vg > -3 && vg < 2 && vb > -3 && vb < 2) {
                    out.push_back(0x40 | (vr + 2) << 4 | (vg + 2) << 2 | (vb + 2));
                } else if (vgr > -9 && vgr < 8 && vg > -33 && vg < 32 && vgb > -9 && vgb < 8) {
                    out.push_back(0x80 | (vg + 32));
                    out.push_back((vgr + 8) << 4 | (vgb + 8));
                } else {
                    // No short form fits: the full RGB value after the 0xFE tag.
                    out.insert(out.end(), {0xFE, cur[0], cur[1], cur[2]});
                }
            } else {
                out.insert(out.end(), {0xFF, cur[0], cur[1], cur[2], cur[3]});
            }
        }
        memcpy(prev, cur, 4);
    }
    // The QOI end marker: seven zero bytes and a one.
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    return out;
}

// ---------------------------------------------------------------- source reader

struct Compiler {
    // The source's path for messages, and its folder with a trailing '/', against which @picture
    // paths are resolved.
    std::string file, dir;
    Document doc;
    // Every reported problem counts here; Compile writes nothing when it is not zero.
    int errors = 0;
    int line = 0;

    // Current state while reading.
    Topic* topic = nullptr;
    Para open; // the paragraph being collected
    bool isOpen = false;
    std::string raw;  // its source text, marked up
    int openLine = 0; // where it started
    // Set by a blank line and taken over by the next Begin as TL_FLAG_SPACE; @topic clears it so a
    // topic's first paragraph gets no extra space.
    bool space = false;
    // True between two ``` lines; fenceIndent is the indent level of the opening one.
    bool fenced = false;
    int fenceIndent = 0;
    // The masks of the last @context, copied into each paragraph begun while either list is
    // non-empty.
    std::vector<uint64_t> include, exclude;

    // Reports in the form file:line: message and counts the error; reading goes on so that one run
    // lists as many problems as it can.
    void error(int at, const std::string& what)
    {
        fprintf(stderr, "%s:%d: %s\n", file.c_str(), at, what.c_str());
        ++errors;
    }

    // Linear search in declaration order; the index found is what a {pic} code stores. -1 when the
    // name is not declared.
    int FindPicture(const std::string& name) const
    {
        for (size_t i = 0; i < doc.pictures.size(); ++i)
            if (doc.pictures[i].name == name)
                return (int)i;
        return -1;
    }
    int FindVariable(const std::string& name) const
    {
        for (size_t i = 0; i < doc.variables.size(); ++i)
            if (doc.variables[i].name == name)
                return (int)i;
        return -1;
    }

    // ---- inline markup

    struct Group {
        bool link;
        int style;
    };

    // The innermost open style group decides the font; link groups are skipped, and 0 (plain)
    // remains when none is open.
    int CurrentStyle(const std::vector<Group>& groups) const
    {
        for (auto g = groups.rbegin(); g != groups.rend(); ++g)
            if (!g->link)
                return g->style;
        return 0;
    }

    // The code takes effect at the current end of the text, that is, before the next character
    // appended.
    void AddCode(Para& p, uint16_t type, uint16_t param)
    {
        p.codes.push_back({type, param, (uint32_t)p.text.size()});
    }

    // Appends marked-up text to the paragraph; all groups opened in it must close in it.
    void Inline(Para& p, const std::string& s, int at)
    {
        // Open groups, innermost last; a closing '}' pops one and emits the code that ends it.
        std::vector<Group> groups;
        size_t i = 0;
        // Reads up to a blank or '}', which is how an id or a name ends.
        auto word = [&]() {
            std::string w;
            while (i < s.size() && s[i] != ' ' && s[i] != '}')
                w += s[i++];
            return w;
        };
        while (i < s.size()) {
            const char c = s[i];
            // An escaped character is copied as it stands, so "\{" gives a '{' and "\}" a '}'. A
            // backslash at the very end is kept as text.
            if (c == '\\' && i + 1 < s.size()) {
                p.text += s[i + 1];
                i += 2;
                continue;
            }
            // Closing a style group restores the style of the enclosing one: for "{b x {i y} z}"
            // the codes are style 2 at 0, 1 at 2, 2 at 3 and 0 at 5.
            if (c == '}') {
                ++i;
                if (groups.empty()) {
                    error(at, "'}' without an open group");
                    continue;
                }
                Group g = groups.back();
                groups.pop_back();
                if (g.link) {
                    // TL_NOLINK ends the link.
                    AddCode(p, TFMT_LINK, TL_NOLINK);
                    // The end of a link returns to the plain font; restore the one around it.
                    if (int style = CurrentStyle(groups))
                        AddCode(p, TFMT_STYLE, style);
                } else {
                    AddCode(p, TFMT_STYLE, CurrentStyle(groups));
                }
                continue;
            }
            if (c != '{') {
                p.text += c;
                ++i;
                continue;
            }
            ++i;
            std::string name;
            // Markup names are lower-case letters only, so "{B" gives an empty name and is
            // reported as unknown.
            while (i < s.size() && s[i] >= 'a' && s[i] <= 'z')
                name += s[i++];
            // For markup that takes no content: the '}' must follow at once and is consumed here,
            // with no group opened.
            auto leaf = [&](const char* what) {
                if (i < s.size() && s[i] == '}') {
                    ++i;
                    return true;
                }
                error(at, std::string("'}' expected after {") + what);
                return false;
            };
            auto argument = [&]() {
                while (i < s.size() && s[i] == ' ')
                    ++i;
                return word();
            };
            if (name == "b" || name == "i" || name == "tt") {
                // One blank after the name only separates it; further blanks belong to the text.
                if (i < s.size() && s[i] == ' ')
                    ++i;
                // Style numbers: italic 1, bold 2, fixed 3.
                const int style = name == "b" ? 2 : name == "i" ? 1 : 3;
                groups.push_back({false, style});
                AddCode(p, TFMT_STYLE, style);
            } else if (name == "link") {
                const std::string id = argument();
                if (i < s.size() && s[i] == ' ')
                    ++i;
                char* end = nullptr;
                const long v = strtol(id.c_str(), &end, 10);
                // TL_NOLINK itself is not a valid id. A bad id reports an error and opens no
                // group, so the link's text becomes plain text.
                if (id.empty() || *end || v < 0 || v >= TL_NOLINK) {
                    error(at, "{link ID ...} needs a topic id from 0 to 65534, not \"" + id + "\"");
                    continue;
                }
                for (const Group& g : groups)
                    if (g.link)
                        error(at, "a link inside a link");
                groups.push_back({true, 0});
                AddCode(p, TFMT_LINK, (uint16_t)v);
            } else if (name == "var") {
                // An unknown name is reported, but the '}' is still checked and consumed, so
                // reading continues after the markup.
                const std::string v = argument();
                const int k = FindVariable(v);
                if (k < 0)
                    error(at, "unknown variable \"" + v + "\" (declare it with @var first)");
                if (leaf("var NAME") && k >= 0)
                    AddCode(p, TFMT_VARIABLE, (uint16_t)k);
            } else if (name == "pic") {
                const std::string v = argument();
                const int k = FindPicture(v);
                if (k < 0)
                    error(at, "unknown picture \"" + v + "\" (declare it with @picture first)");
                if (leaf("pic NAME") && k >= 0)
                    AddCode(p, TFMT_PICTURE, (uint16_t)k);
            } else if (name == "br") {
                if (leaf("br"))
                    AddCode(p, TFMT_LINEBREAK, 0);
            } else if (name == "shy") {
                if (leaf("shy"))
                    AddCode(p, TFMT_SOFTHYPHEN, 0);
            } else if (name == "nbsp" || name == "nbhy") {
                // The code marks the character that follows it: a blank for {nbsp}, a hyphen for
                // {nbhy}.
                if (leaf(name.c_str())) {
                    AddCode(p, TFMT_NOBREAK, 0);
                    p.text += name == "nbsp" ? ' ' : '-';
                }
            } else {
                error(at, "unknown markup {" + name);
            }
        }
        // Each call works on one paragraph or one table cell, so a group cannot stay open into the
        // next.
        if (!groups.empty())
            error(at, "a group opened with '{' is not closed");
    }

    // ---- paragraphs

    void Begin(uint8_t type, uint8_t indent, uint8_t param)
    {
        // A new paragraph always closes the one that is open, so at most one is collected at a
        // time.
        Flush();
        open = Para();
        open.type = type;
        open.indent = indent;
        open.param = param;
        open.flags = space ? TL_FLAG_SPACE : 0;
        // Outside any @context the paragraph has no masks and no TL_FLAG_CONTEXT, and Write stores
        // no mask bytes for it.
        if (!include.empty() || !exclude.empty()) {
            open.flags |= TL_FLAG_CONTEXT;
            open.include = include;
            open.exclude = exclude;
        }
        space = false;
        raw.clear();
        isOpen = true;
        // Errors in the paragraph's markup are reported at the line where it began, not where a
        // continuation line stands.
        openLine = line;
    }

    // Turns the collected source text into text and codes and appends the paragraph to the current
    // topic; it does nothing when no paragraph is open, so calling it twice is harmless.
    void Flush()
    {
        if (!isOpen)
            return;
        isOpen = false;
        // The paragraph is dropped and counted as an error, since there is no topic to hold it.
        if (!topic) {
            error(openLine, "text before the first @topic");
            return;
        }
        if (open.type == TPAR_TABLE) {
            // Cells are split at unescaped '|' and joined by one blank that carries the cell code.
            std::vector<std::string> cells(1);
            // Escapes are kept as two characters so that Inline still sees them; only an unescaped
            // '|' splits cells.
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    cells.back() += raw.substr(i, 2);
                    ++i;
                } else if (raw[i] == '|') {
                    cells.emplace_back();
                } else {
                    cells.back() += raw[i];
                }
            }
            // The '|' that closes a row leaves an empty last cell, which is dropped: "| a | b |"
            // gives the cells "a" and "b", and the text "a b" with a TFMT_CELL at 1.
            if (cells.size() > 1 && Trim(cells.back()).empty())
                cells.pop_back();
            for (size_t k = 0; k < cells.size(); ++k) {
                if (k > 0) {
                    AddCode(open, TFMT_CELL, 0);
                    open.text += ' ';
                }
                Inline(open, Trim(cells[k]), openLine);
            }
        } else if (open.type == TPAR_PREFORMAT || open.type == TPAR_RULE) {
            // Preformatted lines and rules take no markup; a rule's text is empty.
            open.text = raw;
        } else {
            Inline(open, raw, openLine);
        }
        // Every paragraph ends with a TFMT_END at its text length, including those of a single
        // line.
        open.codes.push_back({TFMT_END, 0, (uint32_t)open.text.size()});
        topic->paras.push_back(open);
    }

    // Strips blanks only, not tabs.
    static std::string Trim(const std::string& s)
    {
        size_t a = s.find_first_not_of(' ');
        if (a == std::string::npos)
            return "";
        size_t b = s.find_last_not_of(' ');
        return s.substr(a, b - a + 1);
    }

    // Decimal, or hexadecimal after "0x"; a sign is refused because strtoull would take a '-' and
    // negate. A negative hi means no upper bound; "0x10" gives 16 and "0x" alone is read as
    // decimal and fails.
    static bool ParseNumber(const std::string& s, long long lo, long long hi, long long* v)
    {
        if (s.empty())
            return false;
        errno = 0;
        char* end = nullptr;
        const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
        unsigned long long u = strtoull(s.c_str(), &end, hex ? 16 : 10);
        if (errno || *end || s[0] == '-' || s[0] == '+')
            return false;
        if ((long long)u < lo || (hi >= 0 && u > (unsigned long long)hi))
            return false;
        *v = (long long)u;
        return true;
    }

    // Handles a line starting with '@'. Each directive first closes the open paragraph, so it
    // never joins text across a directive.
    void Directive(const std::string& s)
    {
        std::istringstream in(s);
        std::string word;
        in >> word;
        std::string rest;
        std::getline(in, rest);
        // Rest is everything after the directive word, without blanks at either end.
        rest = Trim(rest);
        if (word == "@topic") {
            Flush();
            std::istringstream r(rest);
            std::string id;
            r >> id;
            std::string title;
            std::getline(r, title);
            title = Trim(title);
            long long v = 0;
            int32_t tid;
            // The contents topic gets TL_CONTENTS_ID and the caption "$contents"; its heading
            // still shows the title written in the source.
            if (id == "contents") {
                tid = TL_CONTENTS_ID;
            } else if (ParseNumber(id, 0, TL_NOLINK - 1, &v)) {
                tid = (int32_t)v;
            } else {
                error(line,
                      "@topic needs an id from 0 to 65534 or \"contents\", not \"" + id + "\"");
                return;
            }
            if (title.empty())
                error(line, "@topic needs a title");
            // A duplicate id or a missing title is reported, yet the topic is still added, so the
            // lines after it are read and checked.
            for (const Topic& t : doc.topics)
                if (t.id == tid)
                    error(line, "topic id " + id + " is used twice");
            // Doc.topics grows only here, and topic is set again right after, so the pointer
            // always refers to the last topic.
            doc.topics.push_back({tid, tid == TL_CONTENTS_ID ? "$contents" : title, {}});
            topic = &doc.topics.back();
            // The title becomes a level-0 heading with no markup parsing and no space or context
            // flags.
            Para h;
            h.type = TPAR_HEADING;
            h.text = title;
            h.codes.push_back({TFMT_END, 0, (uint32_t)title.size()});
            topic->paras.push_back(h);
            space = false;
        } else if (word == "@var") {
            Flush();
            std::istringstream r(rest);
            std::string name;
            r >> name;
            std::string value;
            std::getline(r, value);
            // Only the blank that separates name and value is removed; blanks inside the value
            // stay.
            if (!value.empty() && value[0] == ' ')
                value.erase(0, 1);
            if (name.empty())
                error(line, "@var needs a name");
            else if (FindVariable(name) >= 0)
                error(line, "variable \"" + name + "\" is declared twice");
            else
                doc.variables.push_back({name, value});
        } else if (word == "@picture") {
            Flush();
            std::istringstream r(rest);
            std::string name, path, align, extra;
            r >> name >> path >> align >> extra;
            uint8_t a = 0;
            if (align == "right")
                a = 1;
            else if (align == "center")
                a = 2;
            else if (!align.empty() && align != "inline")
                error(line, "picture alignment \"" + align + "\" (inline, right or center)");
            if (name.empty() || path.empty() || !extra.empty()) {
                error(line, "@picture NAME FILE [inline|right|center]");
                return;
            }
            if (FindPicture(name) >= 0) {
                error(line, "picture \"" + name + "\" is declared twice");
                return;
            }
            // A relative path is resolved against the source's folder, not the working folder.
            const std::string full = path[0] == '/' ? path : dir + path;
            wxImage img;
            if (!wxFileExists(wxString::FromUTF8(full.c_str())) ||
                !img.LoadFile(wxString::FromUTF8(full.c_str()), wxBITMAP_TYPE_PNG) || !img.IsOk()) {
                error(line, "cannot read the PNG picture " + full);
                return;
            }
            // A PNG with a transparent colour gets an alpha channel, so that transparency survives
            // into the QOI image.
            if (img.HasMask() && !img.HasAlpha())
                img.InitAlpha();
            const int channels = img.HasAlpha() ? 4 : 3;
            const int w = img.GetWidth(), h = img.GetHeight();
            // WxImage keeps colour and alpha in separate arrays; they are interleaved here into
            // the RGB or RGBA order QoiEncode expects.
            std::vector<unsigned char> px((size_t)w * h * channels);
            const unsigned char* rgb = img.GetData();
            const unsigned char* alpha = img.GetAlpha();
            for (size_t i = 0; i < (size_t)w * h; ++i) {
                memcpy(&px[i * channels], rgb + i * 3, 3);
                if (channels == 4)
                    px[i * 4 + 3] = alpha[i];
            }
            doc.pictures.push_back({name, a, QoiEncode(px.data(), w, h, channels)});
        } else if (word == "@context") {
            Flush();
            // Both lists are cleared before reading, so "@context" alone ends the context and a
            // new @context replaces the old one instead of adding to it.
            include.clear();
            exclude.clear();
            std::istringstream r(rest);
            std::string m;
            while (r >> m) {
                long long v = 0;
                // Every word needs a sign and then a number; a wrong word is reported and skipped,
                // and the rest are still read.
                if ((m[0] != '+' && m[0] != '-') || !ParseNumber(m.substr(1), 0, -1, &v)) {
                    error(line, "context mask \"" + m + "\" (+MASK or -MASK)");
                    continue;
                }
                (m[0] == '+' ? include : exclude).push_back((uint64_t)v);
            }
            // Write stores each list's count in one byte.
            if (include.size() > 255 || exclude.size() > 255)
                error(line, "more than 255 include or exclude masks");
        } else {
            error(line, "unknown directive " + word);
        }
    }

    // Reads one source line and decides, by the checks below in this order, what it starts or
    // continues.
    void Line(std::string s)
    {
        ++line;
        // Files with CRLF line ends read the same as those with LF.
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        // Inside a fence no other rule applies: every line, even one starting with '%' or '@',
        // becomes its own preformatted paragraph.
        if (fenced) {
            if (Trim(s) == "```") {
                fenced = false;
                return;
            }
            Begin(TPAR_PREFORMAT, (uint8_t)fenceIndent, 0);
            // An empty line keeps its height as one blank.
            const size_t cut = std::min(s.find_first_not_of(' '), (size_t)fenceIndent * 2);
            raw = s.substr(std::min(cut, s.size()));
            if (raw.empty())
                raw = " ";
            Flush();
            return;
        }
        // '%' and '@' count only in the first column; indented, they are ordinary text.
        if (!s.empty() && s[0] == '%')
            return;
        if (!s.empty() && s[0] == '@') {
            Directive(s);
            return;
        }
        // A line of blanks only ends the paragraph and asks for space before the next one.
        const size_t lead = s.find_first_not_of(' ');
        if (lead == std::string::npos) {
            Flush();
            space = true;
            return;
        }
        const std::string body = s.substr(lead);
        // Two blanks per level: five leading blanks give indent 2.
        const uint8_t indent = (uint8_t)std::min<size_t>(lead / 2, 255);
        // A leading backslash skips every line rule; Inline later removes the backslash, so "\* x"
        // shows "* x".
        if (body[0] == '\\') {
            Text(body, indent);
            return;
        }
        if (body.rfind("```", 0) == 0 && Trim(body) == "```") {
            Flush();
            fenced = true;
            fenceIndent = indent;
            return;
        }
        // Four or more dashes and nothing else make a rule; "---" is running text.
        if (body.size() >= 4 && body.find_first_not_of('-') == std::string::npos) {
            Begin(TPAR_RULE, indent, 0);
            Flush();
            return;
        }
        // The number of '=' gives the level less one: "== Title" has n = 2 and level 1. Without a
        // blank after them the line is running text.
        if (body[0] == '=') {
            const size_t n = body.find_first_not_of('=');
            if (n != std::string::npos && body[n] == ' ') {
                Begin(TPAR_HEADING, indent, (uint8_t)std::min<size_t>(n - 1, 255));
                raw = Trim(body.substr(n));
                Flush();
                return;
            }
        }
        if (body.rfind("* ", 0) == 0) {
            Begin(TPAR_BULLET, indent, 0);
            raw = Trim(body.substr(2));
            return;
        }
        // "3. item" gives item number 3; a number above 127, or digits not followed by ". ", make
        // running text.
        if (body[0] >= '0' && body[0] <= '9') {
            const size_t dot = body.find_first_not_of("0123456789");
            long long v = 0;
            if (dot != std::string::npos && body.compare(dot, 2, ". ") == 0 &&
                ParseNumber(body.substr(0, dot), 0, 127, &v)) {
                Begin(TPAR_NUMBER, indent, (uint8_t)v);
                raw = Trim(body.substr(dot + 2));
                return;
            }
        }
        // A shaded box is a text paragraph whose param is the box style.
        if (body[0] == '!' && body.size() >= 3 && body[1] >= '1' && body[1] <= '5' &&
            body[2] == ' ') {
            Begin(TPAR_TEXT, indent, (uint8_t)(body[1] - '0'));
            raw = Trim(body.substr(3));
            return;
        }
        // Each row is one paragraph, closed at once; "|!" marks a header row with param 1.
        if (body[0] == '|') {
            const bool head = body.size() > 1 && body[1] == '!';
            Begin(TPAR_TABLE, indent, head ? 1 : 0);
            raw = body.substr(head ? 2 : 1);
            Flush();
            return;
        }
        Text(body, indent);
    }

    // Running text: continues the open paragraph, or starts a plain one.
    void Text(const std::string& body, uint8_t indent)
    {
        // Only bullets, numbered items and plain text take continuation lines, joined by one
        // blank; the indent of a continuation line is ignored.
        if (isOpen && open.type != TPAR_HEADING && open.type != TPAR_TABLE &&
            open.type != TPAR_PREFORMAT && open.type != TPAR_RULE) {
            raw += ' ';
            raw += Trim(body);
            return;
        }
        Begin(TPAR_TEXT, indent, 0);
        raw = Trim(body);
    }
};

// ---------------------------------------------------------------- writer

void put16(std::vector<unsigned char>& b, uint16_t v)
{
    // Little-endian, as all integers of the help document are.
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void put32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}
// Fills a placeholder written earlier, once the offset it needs is known.
void set32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Lays the document out: header, topic table, variable table, picture table, then every
// topic's records; all sizes and offsets are computed here. Empty when a limit of the format is
// exceeded (reported on stderr).
std::vector<unsigned char> Write(const Document& doc, const std::string& file)
{
    std::vector<unsigned char> b;
    auto fail = [&](const std::string& what) {
        fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
        return std::vector<unsigned char>();
    };
    // Counts are stored in 16 bits.
    if (doc.topics.size() > 0xFFFF || doc.variables.size() > 0xFFFF || doc.pictures.size() > 0xFFFF)
        return fail("more than 65535 topics, variables or pictures");

    // Records are built first, since their sizes must be checked before anything is laid out;
    // firstRecord gives each topic's first record in the flat list.
    std::vector<std::vector<unsigned char>> records;
    std::vector<size_t> firstRecord;
    for (const Topic& t : doc.topics) {
        if (t.paras.size() > 0xFFFF)
            return fail("topic " + t.caption + " has more than 65535 paragraphs");
        firstRecord.push_back(records.size());
        for (const Para& p : t.paras) {
            std::vector<unsigned char> r;
            // Two bytes reserved for the record's size, filled in once the record is complete.
            put16(r, 0);
            r.push_back(p.type);
            r.push_back(p.indent);
            r.push_back(p.param);
            r.push_back(p.flags);
            put16(r, (uint16_t)p.codes.size());
            for (const Code& c : p.codes) {
                put16(r, c.type);
                put16(r, c.param);
                put32(r, c.pos);
            }
            r.insert(r.end(), p.text.begin(), p.text.end());
            r.push_back(0);
            // After the text: the two mask counts, then every include mask, then every exclude
            // mask, TL_MASK_WIDTH bytes each.
            if (p.flags & TL_FLAG_CONTEXT) {
                r.push_back((unsigned char)p.include.size());
                r.push_back((unsigned char)p.exclude.size());
                for (auto* list : {&p.include, &p.exclude})
                    for (uint64_t m : *list)
                        for (int i = 0; i < TL_MASK_WIDTH; ++i)
                            r.push_back((m >> (8 * i)) & 0xFF);
            }
            // The record size must fit its 16-bit field.
            if (r.size() > 0xFFFF || p.codes.size() > 0xFFFF)
                return fail("a paragraph of topic \"" + t.caption + "\" exceeds 65535 bytes");
            // A paragraph with only a TFMT_END code and the text "ab" takes 2+4+2+8+3 = 19 bytes.
            r[0] = r.size() & 0xFF;
            r[1] = r.size() >> 8;
            records.push_back(std::move(r));
        }
    }

    // Five bytes of magic and format, then offset and count of the topic, variable and picture
    // tables; the offsets stand at 5, 11 and 17, and the header is 23 bytes long.
    b = {'T', 'L', TL_FORMAT, 0, 0};
    put32(b, 0); // topic table
    put16(b, (uint16_t)doc.topics.size());
    put32(b, 0); // variable table
    put16(b, (uint16_t)doc.variables.size());
    put32(b, 0); // picture table
    put16(b, (uint16_t)doc.pictures.size());

    set32(b, 5, (uint32_t)b.size());
    std::vector<size_t> topicAt;
    for (const Topic& t : doc.topics) {
        topicAt.push_back(b.size());
        // Entry: size, id, paragraph offset at +6 (filled later), paragraph count, caption with
        // its NUL; 2+4+4+2 = 12 bytes before the caption.
        put16(b, (uint16_t)(12 + t.caption.size() + 1));
        put32(b, (uint32_t)t.id);
        put32(b, 0);
        put16(b, (uint16_t)t.paras.size());
        b.insert(b.end(), t.caption.begin(), t.caption.end());
        b.push_back(0);
    }
    set32(b, 11, (uint32_t)b.size());
    for (const Variable& v : doc.variables) {
        // Entry: 16-bit size, then name and value, each ending in a NUL.
        const size_t size = 2 + v.name.size() + 1 + v.value.size() + 1;
        if (size > 0xFFFF)
            return fail("variable " + v.name + " is too long");
        put16(b, (uint16_t)size);
        b.insert(b.end(), v.name.begin(), v.name.end());
        b.push_back(0);
        b.insert(b.end(), v.value.begin(), v.value.end());
        b.push_back(0);
    }
    set32(b, 17, (uint32_t)b.size());
    for (const Picture& p : doc.pictures) {
        // A 32-bit size, since an image can exceed 64 KB; it counts itself and the alignment byte,
        // hence 5.
        put32(b, (uint32_t)(5 + p.qoi.size()));
        b.push_back(p.alignment);
        b.insert(b.end(), p.qoi.begin(), p.qoi.end());
    }
    // Paragraph records come last, each topic's together and in topic order; each topic entry gets
    // the offset of its first record.
    for (size_t t = 0; t < doc.topics.size(); ++t) {
        set32(b, topicAt[t] + 6, (uint32_t)b.size());
        for (size_t k = 0; k < doc.topics[t].paras.size(); ++k) {
            const auto& r = records[firstRecord[t] + k];
            b.insert(b.end(), r.begin(), r.end());
        }
    }
    if (b.size() > 0xFFFFFFFFull)
        return fail("the document exceeds 4 GB");
    return b;
}

// The most that is read of a help document or a source: far more than any help document holds,
// and little enough to hold in memory. A file larger than it, or one that does not end (procfs
// files report no size), is refused.
const size_t MostRead = 256u << 20;

// Reads a whole file. Only a regular file is read: a device or a FIFO could deliver bytes for ever,
// or none while it waits for a writer. A document written over another that was interrupted is
// finished first. False with the reason in *why.
bool ReadFile(const std::string& path, std::string* out, std::string* why)
{
    // OpenWhole may set unfinished to its own reason for failing; otherwise errno gives it.
    wxString unfinished;
    const int fd = OpenWhole(path.c_str(), &unfinished);
    if (fd < 0) {
        *why = unfinished.empty() ? std::string(std::strerror(errno))
                                  : std::string(unfinished.utf8_str());
        return false;
    }
    struct stat st {
    };
    // The file is checked after opening, through its descriptor, so the check and the read apply
    // to the same file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return false;
    }
    const char* const tooLarge = "it is larger than any help document";
    // St_size is first checked to refuse a large file before reading; the loop below checks again
    // for a file that grows while it is read.
    if ((unsigned long long)st.st_size > MostRead) {
        *why = tooLarge;
        ::close(fd);
        return false;
    }
    out->clear();
    // Only a hint; a file reporting size 0 is still read to its end.
    out->reserve((size_t)st.st_size);
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // Past the limit the partial data is dropped, so the caller never gets a truncated file.
        if (out->size() + (size_t)n > MostRead) {
            *why = tooLarge;
            out->clear();
            ::close(fd);
            return false;
        }
        out->append(buf, (size_t)n);
    }
    ::close(fd);
    return true;
}

// Checks each file on its own and reports all of them, even after a bad one; exit status 1 when
// any file could not be read or has problems.
int Check(const std::vector<std::string>& files)
{
    int bad = 0;
    for (const std::string& f : files) {
        std::string data, why;
        if (!ReadFile(f, &data, &why)) {
            fprintf(stderr, "%s: cannot read the file: %s\n", f.c_str(), why.c_str());
            ++bad;
            continue;
        }
        std::vector<std::string> problems;
        const int n = tl_check_document((const unsigned char*)data.data(), data.size(), &problems);
        for (const std::string& p : problems)
            fprintf(stderr, "%s: %s\n", f.c_str(), p.c_str());
        // The returned count can exceed the problems listed; the rest are only counted.
        if (n > (int)problems.size())
            fprintf(stderr, "%s: ... and %d more problems\n", f.c_str(), n - (int)problems.size());
        if (n) {
            ++bad;
        } else {
            const unsigned char* d = (const unsigned char*)data.data();
            // The header is read only after the check found no problem.
            const TL_HEADER* h = tl_file_header(d);
            printf("%s: ok, %zu bytes, %u topics, %u variables, %u pictures\n", f.c_str(),
                   data.size(), h->topic_count, h->variable_count, h->picture_count);
        }
    }
    return bad ? 1 : 0;
}

// Reads the source, compiles it line by line, lays out and checks the document, and writes it;
// nothing is written when any step reports a problem. Exit status 0 or 1.
int Compile(const std::string& source, std::string output)
{
    std::string text, why;
    if (!ReadFile(source, &text, &why)) {
        fprintf(stderr, "%s: cannot read the file: %s\n", source.c_str(), why.c_str());
        return 1;
    }
    Compiler c;
    c.file = source;
    const size_t slash = source.rfind('/');
    // The folder keeps its '/', so "help/a.tls" gives "help/", and a source in the working folder
    // gives "".
    c.dir = slash == std::string::npos ? "" : source.substr(0, slash + 1);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        c.Line(line);
    // Closes the last paragraph, which no following line has ended.
    c.Flush();
    if (c.fenced)
        c.error(c.line, "a ``` block is not closed");
    if (c.doc.topics.empty())
        c.error(c.line, "the document has no @topic");
    if (c.errors)
        return 1;
    std::vector<unsigned char> doc = Write(c.doc, source);
    if (doc.empty())
        return 1;
    // What the compiler writes must pass its own check (links to missing topics are found here).
    std::vector<std::string> problems;
    // Write does not check links; a {link} to a topic id that no @topic declared is found here.
    if (tl_check_document(doc.data(), doc.size(), &problems)) {
        for (const std::string& p : problems)
            fprintf(stderr, "%s: %s\n", source.c_str(), p.c_str());
        return 1;
    }
    // By default the extension becomes ".tl": "help/a.tls" gives "help/a.tl"; a dot only in a
    // folder name, as in "v1.0/a", is kept and gives "v1.0/a.tl".
    if (output.empty()) {
        const size_t dot = source.rfind('.');
        output = (dot == std::string::npos || (slash != std::string::npos && dot < slash)
                      ? source
                      : source.substr(0, dot)) +
                 ".tl";
    }
    // Written as the designer writes its files: an old document stays whole (and keeps its links,
    // owner and permissions) until the new one is complete.
    ReplacingFile out;
    if (!out.CreateBytes(output.c_str()) || !out.Write(doc.data(), doc.size()) || !out.Commit()) {
        fprintf(stderr, "%s: cannot write the file: %s\n", output.c_str(),
                (const char*)out.Error().utf8_str());
        return 1;
    }
    return 0;
}

// Status 2 for bad arguments, apart from 1 for a failed compile or check.
int Usage()
{
    fprintf(stderr, "usage: tlc [-o OUTPUT] SOURCE\n       tlc --check FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // "--check" counts only as the first argument and takes every argument after it as a file
    // name.
    if (!args.empty() && args[0] == "--check") {
        args.erase(args.begin());
        return args.empty() ? Usage() : Check(args);
    }
    std::string output, source;
    // One source and at most one -o; any other argument starting with '-', a second source or a
    // final "-o" without a name gives the usage.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else if (!args[i].empty() && args[i][0] != '-' && source.empty())
            source = args[i];
        else
            return Usage();
    }
    if (source.empty())
        return Usage();
    // WxWidgets must be initialised before an image is loaded.
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    // WxWidgets' own messages are silenced; a picture that cannot be loaded is reported by the
    // compiler itself.
    wxLog::EnableLogging(false);
    wxImage::AddHandler(new wxPNGHandler);
    return Compile(source, output);
}

// Builds small help documents byte by byte for tests that need shapes the compiler never makes
// (duplicate ids, damaged records, foreign signatures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace docbuilder
{

// Each format code is written as eight little-endian bytes: type, then param, then pos as a 32-bit
// offset.
struct Code {
    uint16_t type, param;
    uint32_t pos;
};

// One paragraph record. Flag value 2 in flags makes Record append the include and exclude mask
// lists after the text.
struct Para {
    uint8_t type = 0, indent = 0, param = 0, flags = 0;
    std::vector<Code> codes; // the end code is added unless `raw` is set
    std::string text;
    std::vector<uint64_t> include, exclude;
    bool raw = false;
};

struct Topic {
    int32_t id;
    std::string caption;
    std::vector<Para> paras;
};

// put16 and put32 overwrite bytes that already exist in little-endian order and never grow the
// vector, so the caller sizes it first.
inline void put16(std::vector<unsigned char>& b, size_t at, uint16_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
inline void put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}
inline void add(std::vector<unsigned char>& b, const void* p, size_t n)
{
    b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n);
}

// Layout: size at 0, then type, indent, param and flags at 2 to 5, the code count at 6, the codes,
// the text with its NUL, and the optional masks. For example, text "ab" with no codes and not raw
// gives 8 + 8 + 3 = 19 bytes, with the end code's pos at 2.
inline std::vector<unsigned char> Record(const Para& p)
{
    std::vector<unsigned char> r(8);
    std::vector<Code> codes = p.codes;
    if (!p.raw)
        codes.push_back({0, 0, (uint32_t)p.text.size()});
    r[2] = p.type;
    r[3] = p.indent;
    r[4] = p.param;
    r[5] = p.flags;
    put16(r, 6, (uint16_t)codes.size());
    for (const Code& c : codes) {
        size_t at = r.size();
        r.resize(at + 8);
        put16(r, at, c.type);
        put16(r, at + 2, c.param);
        put32(r, at + 4, c.pos);
    }
    add(r, p.text.c_str(), p.text.size() + 1);
    if (p.flags & 2) {
        // Each list's count takes a single byte, and every mask follows as eight little-endian
        // bytes.
        r.push_back((unsigned char)p.include.size());
        r.push_back((unsigned char)p.exclude.size());
        for (auto* list : {&p.include, &p.exclude})
            for (uint64_t m : *list)
                for (int i = 0; i < 8; ++i)
                    r.push_back((m >> (8 * i)) & 0xFF);
    }
    // The size goes in last so that it covers everything appended, masks included.
    put16(r, 0, (uint16_t)r.size());
    return r;
}

// variables: name/value pairs; pictures: alignment byte plus QOI data.
inline std::vector<unsigned char>
Build(const std::vector<Topic>& topics,
      const std::vector<std::pair<std::string, std::string>>& variables = {},
      const std::vector<std::pair<uint8_t, std::vector<unsigned char>>>& pictures = {})
{
    // A 23-byte header; the topic table follows it directly, as the offset put at 5 says. Bytes 3
    // and 4 stay zero.
    std::vector<unsigned char> b(23);
    b[0] = 'T';
    b[1] = 'L';
    b[2] = 27;
    put32(b, 5, 23);
    put16(b, 9, (uint16_t)topics.size());
    std::vector<size_t> topicAt;
    for (const Topic& t : topics) {
        // Each entry's start is kept so that its paragraph offset at +6 can be filled in once the
        // records' place is known.
        topicAt.push_back(b.size());
        std::vector<unsigned char> e(12);
        // The entry size counts the 12-byte head plus the caption and its NUL, so "Intro" gives
        // 18.
        put16(e, 0, (uint16_t)(12 + t.caption.size() + 1));
        put32(e, 2, (uint32_t)t.id);
        put16(e, 10, (uint16_t)t.paras.size());
        add(e, t.caption.c_str(), t.caption.size() + 1);
        add(b, e.data(), e.size());
    }
    put32(b, 11, (uint32_t)b.size());
    put16(b, 15, (uint16_t)variables.size());
    for (auto& v : variables) {
        std::vector<unsigned char> e(2);
        add(e, v.first.c_str(), v.first.size() + 1);
        add(e, v.second.c_str(), v.second.size() + 1);
        // The size is written after both strings are added: name "a" and value "b" give 2 + 2 + 2
        // = 6.
        put16(e, 0, (uint16_t)e.size());
        add(b, e.data(), e.size());
    }
    put32(b, 17, (uint32_t)b.size());
    put16(b, 21, (uint16_t)pictures.size());
    for (auto& p : pictures) {
        std::vector<unsigned char> e(5);
        e[4] = p.first;
        add(e, p.second.data(), p.second.size());
        // A 32-bit size that includes the 5-byte head.
        put32(e, 0, (uint32_t)e.size());
        add(b, e.data(), e.size());
    }
    for (size_t k = 0; k < topics.size(); ++k) {
        // The records of all topics follow the picture table one after another, in topic order.
        put32(b, topicAt[k] + 6, (uint32_t)b.size());
        for (const Para& p : topics[k].paras) {
            auto r = Record(p);
            add(b, r.data(), r.size());
        }
    }
    return b;
}

} // namespace docbuilder

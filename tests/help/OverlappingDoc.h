// A help document whose paragraph records overlap each other at shifted offsets: the record
// area repeats an 8-byte record head, so that at every eighth byte a record of `codes` format
// codes and its text begin; topic t starts at the t-th of them and runs across the whole area.
// A checker that walks every topic's records again spends time that grows with the area times the
// record size.
#pragma once

#include "DocBuilder.h"

#include <cstddef>
#include <vector>

inline std::vector<unsigned char> OverlappingDoc(size_t bytes, unsigned codes)
{
    using docbuilder::put16;
    using docbuilder::put32;
    const size_t recordSize = 8 + 8 * (size_t)codes + 8; // head, codes, then a short text
    const unsigned topics = (unsigned)(recordSize / 8);
    const size_t tableEnd = 23 + 13 * (size_t)topics;
    const size_t area = bytes > tableEnd + 2 * recordSize ? bytes - tableEnd : 2 * recordSize;
    const unsigned paragraphs = (unsigned)(area / recordSize - 1);

    std::vector<unsigned char> b(tableEnd + area / 8 * 8);
    b[0] = 'T';
    b[1] = 'L';
    b[2] = 27;
    put32(b, 5, 23);
    put16(b, 9, (uint16_t)topics);
    put32(b, 11, (uint32_t)tableEnd);
    put32(b, 17, (uint32_t)tableEnd);
    for (unsigned t = 0; t < topics; ++t) {
        const size_t entry = 23 + 13 * (size_t)t;
        put16(b, entry, 13);
        put32(b, entry + 2, t + 1);
        put32(b, entry + 6, (uint32_t)(tableEnd + 8 * (size_t)t));
        put16(b, entry + 10, (uint16_t)paragraphs);
    }
    // Size, type 0, indent 0 (which ends the text), parameter 0, flags 0, number of codes; the
    // codes and the text read the same eight bytes again.
    for (size_t at = tableEnd; at + 8 <= b.size(); at += 8) {
        put16(b, at, (uint16_t)recordSize);
        put16(b, at + 6, (uint16_t)codes);
    }
    return b;
}

// Validator of help documents: every offset, size, count and code of the format, against the
// document's real length. Used by `tlc --check`, by the compiler on what it writes, and by tests
// and fuzzers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum TlCheckLevel {
    // Everything the format fixes: order and sizes of all parts, texts, codes, masks and pictures.
    TLCHECK_FULL,
    // Only that the header, every table entry and every paragraph record lie inside the document
    // and are at least as long as their fixed fields, and that no two records (of the same or of
    // different topics) share a byte; their contents may be damaged.
    TLCHECK_LAYOUT,
};

// Returns the number of problems found in the `size` bytes at `data`; each is described in one
// line appended to `problems` when that is given.
int tl_check_document(const unsigned char* data, size_t size, std::vector<std::string>* problems,
                      TlCheckLevel level = TLCHECK_FULL);

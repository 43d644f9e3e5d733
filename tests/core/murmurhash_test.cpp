/*
 * Checks the three MurmurHash3 variants against fixed verification values and the 32-bit variant
 * against fixed hashes of short strings. Verification reduces a whole variant to one 32-bit
 * number: it hashes 256 keys of growing length, each with its own seed, then hashes all those
 * results together. Hash32 wraps the 32-bit variant for text keys, so each case can give a string
 * and a seed.
 */
#include "MurmurHash3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using HashFn = void (*)(const void*, int, unsigned, void*);

// The usual verification: hash keys {0}, {0,1}, ... {0..254} with seeds 256, 255, ... 1, then hash
// the concatenated results with seed 0 and read the first four bytes little-endian.
uint32_t Verification(HashFn hash, int bytes)
{
    // key is filled with 0..255, but call i hashes only its first i bytes, so the keys run from
    // empty to 255 bytes long.
    uint8_t key[256];
    std::vector<uint8_t> hashes(256 * bytes);
    for (int i = 0; i < 256; ++i) {
        key[i] = (uint8_t)i;
        // Seeds fall from 256 to 1, and hash i is written at offset i * bytes, so the results lie
        // back to back for the final hash.
        hash(key, i, 256 - i, &hashes[i * bytes]);
    }
    // Sixteen bytes hold the output of either 128-bit variant; only the first four are read.
    uint8_t final[16];
    hash(hashes.data(), 256 * bytes, 0, final);
    // Building the word with shifts reads it little-endian whatever the host's byte order.
    return uint32_t(final[0]) | uint32_t(final[1]) << 8 | uint32_t(final[2]) << 16 |
           uint32_t(final[3]) << 24;
}

uint32_t Hash32(const char* text, unsigned seed)
{
    uint32_t h = 0;
    // strlen leaves out the terminator, so "" hashes zero bytes.
    MurmurHash3_x86_32(text, (int)std::strlen(text), seed, &h);
    return h;
}

} // namespace

TEST(MurmurHash3, PublishedVerificationValues)
{
    EXPECT_EQ(0xB0F57EE3u, Verification(MurmurHash3_x86_32, 4));
    EXPECT_EQ(0xB3ECE62Au, Verification(MurmurHash3_x86_128, 16));
    EXPECT_EQ(0x6384BA69u, Verification(MurmurHash3_x64_128, 16));
}

TEST(MurmurHash3, KnownStrings)
{
    struct Case {
        const char* text;
        unsigned seed;
        uint32_t hash;
    } cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {"aaaa", 0x9747B28C, 0x5A97808A},
        {"abc", 0x9747B28C, 0xC84A62DD},
        {"Hello, world!", 0x9747B28C, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, Hash32(c.text, c.seed)) << '"' << c.text << "\" seed " << c.seed;
}

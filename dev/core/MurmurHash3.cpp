// MurmurHash3 written from the published algorithm. Blocks are read in little-endian order
// with memcpy, so unaligned keys are fine; results are stored in the machine's byte order.
#include "MurmurHash3.h"

#include <cstring>

namespace
{

// Every 32-bit call in this file passes r from 13 to 19, so both shift counts stay between 1 and
// 31.
inline uint32_t rotl32(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}
// Called with r of 27, 31 or 33, so both shift counts stay between 1 and 63.
inline uint64_t rotl64(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

inline uint32_t load32(const uint8_t* p)
{
    // p[0] lands in the low byte, so the bytes 01 02 03 04 give 0x04030201 on any host.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t load64(const uint8_t* p)
{
    // The four lower-addressed bytes form the low half, which keeps the 8-byte load little-endian
    // as well.
    return uint64_t(load32(p)) | uint64_t(load32(p + 4)) << 32;
}

inline uint32_t fmix32(uint32_t h)
{
    // The xor-shifts bring high bits down so that each following multiply carries them back up
    // across the word.
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

inline uint64_t fmix64(uint64_t k)
{
    // The 64-bit counterpart of fmix32, applied to each lane of the x64 hash.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

// The key scramble of every block and of the tail: multiply, rotate, multiply.
inline uint32_t scramble32(uint32_t k, uint32_t a, int r, uint32_t b)
{
    return rotl32(k * a, r) * b;
}

inline uint64_t scramble64(uint64_t k, uint64_t a, int r, uint64_t b)
{
    return rotl64(k * a, r) * b;
}

// The four-lane sum before and after the final mix of the 128-bit x86 hash.
inline void addLanes(uint32_t& h1, uint32_t& h2, uint32_t& h3, uint32_t& h4)
{
    // h1 takes the sum of all four lanes first, and each other lane then adds that new h1, so the
    // order of these statements matters.
    h1 += h2 + h3 + h4;
    h2 += h1;
    h3 += h1;
    h4 += h1;
}

// The tail bytes, gathered little-endian from byte `from` (exclusive upper index) down to `to`.
inline uint64_t tailBytes(const uint8_t* tail, int from, int to)
{
    // Example: the tail bytes 0A 0B 0C with from 3 and to 0 give 0x0C0B0A, with the first byte
    // lowest, as load32 would read them with zeros above.
    uint64_t k = 0;
    for (int i = from - 1; i >= to; --i)
        k = (k << 8) | tail[i];
    return k;
}

} // namespace

void MurmurHash3_x86_32(const void* key, int length, unsigned seed, void* out)
{
    const uint8_t* data = static_cast<const uint8_t*>(key);
    // A negative length hashes as the empty key: the seed mixed with a length of 0.
    if (length < 0)
        length = 0;
    // Example: length 11 gives 2 full blocks, and length & 3 = 3 tail bytes starting at offset 8.
    const int nblocks = length / 4;
    uint32_t h1 = seed;
    const uint32_t c1 = 0xcc9e2d51;
    const uint32_t c2 = 0x1b873593;

    for (int i = 0; i < nblocks; ++i) {
        h1 ^= scramble32(load32(data + i * 4), c1, 15, c2);
        h1 = rotl32(h1, 13) * 5 + 0xe6546b64;
    }

    const uint8_t* tail = data + nblocks * 4;
    if (length & 3)
        h1 ^= scramble32(uint32_t(tailBytes(tail, length & 3, 0)), c1, 15, c2);

    // A tail of zero bytes scrambles to 0 and leaves h1 unchanged, so folding in the length keeps
    // keys that differ only by trailing zero bytes apart.
    h1 ^= uint32_t(length);
    h1 = fmix32(h1);
    // h1 goes out in the host's byte order, so reading the 4 bytes back as a uint32_t on the same
    // machine gives the hash value.
    std::memcpy(out, &h1, 4);
}

void MurmurHash3_x86_128(const void* key, int length, unsigned seed, void* out)
{
    const uint8_t* data = static_cast<const uint8_t*>(key);
    if (length < 0)
        length = 0;
    const int nblocks = length / 16;
    // The seed starts all four lanes alike; each block feeds one word to each lane, and each
    // lane's update adds the next lane, with h4 taking the h1 already updated in this block.
    uint32_t h1 = seed, h2 = seed, h3 = seed, h4 = seed;
    const uint32_t c1 = 0x239b961b;
    const uint32_t c2 = 0xab0e9789;
    const uint32_t c3 = 0x38b34ae5;
    const uint32_t c4 = 0xa1e38b93;

    for (int i = 0; i < nblocks; ++i) {
        const uint8_t* b = data + i * 16;
        h1 ^= scramble32(load32(b), c1, 15, c2);
        h1 = (rotl32(h1, 19) + h2) * 5 + 0x561ccd1b;
        h2 ^= scramble32(load32(b + 4), c2, 16, c3);
        h2 = (rotl32(h2, 17) + h3) * 5 + 0x0bcaa747;
        h3 ^= scramble32(load32(b + 8), c3, 17, c4);
        h3 = (rotl32(h3, 15) + h4) * 5 + 0x96cd1c35;
        h4 ^= scramble32(load32(b + 12), c4, 18, c1);
        h4 = (rotl32(h4, 13) + h1) * 5 + 0x32ac3b17;
    }

    const uint8_t* tail = data + nblocks * 16;
    // For 10 leftover bytes, bytes 8-9 go to h3, 4-7 to h2 and 0-3 to h1, and h4 is untouched;
    // each lane gets at most the four bytes of its word position.
    const int rest = length & 15;
    if (rest > 12)
        h4 ^= scramble32(uint32_t(tailBytes(tail, rest, 12)), c4, 18, c1);
    if (rest > 8)
        h3 ^= scramble32(uint32_t(tailBytes(tail, rest < 12 ? rest : 12, 8)), c3, 17, c4);
    if (rest > 4)
        h2 ^= scramble32(uint32_t(tailBytes(tail, rest < 8 ? rest : 8, 4)), c2, 16, c3);
    if (rest > 0)
        h1 ^= scramble32(uint32_t(tailBytes(tail, rest < 4 ? rest : 4, 0)), c1, 15, c2);

    h1 ^= uint32_t(length);
    h2 ^= uint32_t(length);
    h3 ^= uint32_t(length);
    h4 ^= uint32_t(length);
    addLanes(h1, h2, h3, h4);
    h1 = fmix32(h1);
    h2 = fmix32(h2);
    h3 = fmix32(h3);
    h4 = fmix32(h4);
    addLanes(h1, h2, h3, h4);

    // The lanes are written h1 first, each in host byte order.
    uint32_t result[4] = {h1, h2, h3, h4};
    std::memcpy(out, result, 16);
}

void MurmurHash3_x64_128(const void* key, int length, unsigned seed, void* out)
{
    const uint8_t* data = static_cast<const uint8_t*>(key);
    if (length < 0)
        length = 0;
    const int nblocks = length / 16;
    // The unsigned seed widens with zeros above it, so both 64-bit lanes start at the same value.
    uint64_t h1 = seed, h2 = seed;
    const uint64_t c1 = 0x87c37b91114253d5ULL;
    const uint64_t c2 = 0x4cf5ad432745937fULL;

    for (int i = 0; i < nblocks; ++i) {
        h1 ^= scramble64(load64(data + i * 16), c1, 31, c2);
        h1 = (rotl64(h1, 27) + h2) * 5 + 0x52dce729;
        h2 ^= scramble64(load64(data + i * 16 + 8), c2, 33, c1);
        h2 = (rotl64(h2, 31) + h1) * 5 + 0x38495ab5;
    }

    const uint8_t* tail = data + nblocks * 16;
    const int rest = length & 15;
    // Tail bytes from index 8 on go to h2 and the first eight go to h1; for example, 11 leftover
    // bytes give h2 bytes 8-10 and h1 bytes 0-7.
    if (rest > 8)
        h2 ^= scramble64(tailBytes(tail, rest, 8), c2, 33, c1);
    if (rest > 0)
        h1 ^= scramble64(tailBytes(tail, rest < 8 ? rest : 8, 0), c1, 31, c2);

    h1 ^= uint64_t(length);
    h2 ^= uint64_t(length);
    h1 += h2;
    h2 += h1;
    h1 = fmix64(h1);
    h2 = fmix64(h2);
    h1 += h2;
    h2 += h1;

    uint64_t result[2] = {h1, h2};
    std::memcpy(out, result, 16);
}

// MurmurHash3: the published non-cryptographic hash in its three variants.
// The designer uses only the x86 32-bit variant, for block-kind identifiers.
#pragma once

#include <cstdint>

void MurmurHash3_x86_32(const void* key, int length, unsigned seed, void* out);  // 4 bytes
void MurmurHash3_x86_128(const void* key, int length, unsigned seed, void* out); // 16 bytes
void MurmurHash3_x64_128(const void* key, int length, unsigned seed, void* out); // 16 bytes

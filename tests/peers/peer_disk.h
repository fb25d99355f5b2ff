#pragma once
// The device's disk as both device peers keep it, and the trailer every file
// block carries on either line: its length (16 bits) and the byte sum of the
// data and the length (32 bits), low bytes first.
#include "line_codec.h"
#include <cstddef>
#include <cstdint>

namespace peer {

struct DiskFile {
    Bytes Data;
    uint32_t Date = 0;
    uint16_t Attr = 0;
};

// Data with its trailer; SumDelta spoils the sum for a test of bad blocks.
inline Bytes WithBlockTrailer(const Bytes& Data, uint32_t SumDelta = 0)
{
    Bytes b = Data;
    const size_t n = Data.size();
    b.push_back(uint8_t(n & 0xFF));
    b.push_back(uint8_t(n >> 8));
    uint32_t sum = SumDelta;
    for (uint8_t x : b) sum += x;
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(sum >> (8 * i)));
    return b;
}

} // namespace peer

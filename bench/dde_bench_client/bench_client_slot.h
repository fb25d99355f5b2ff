#pragma once
// What a benchmark's DDE client reports, one cache line per client in a shared
// file, so that reading the counts costs the measured processes nothing.
#include <QString>
#include <atomic>
#include <cstdint>

struct alignas(64) TBenchClientSlot {
    uint64_t Ready;        // the link is open
    uint64_t Deliveries;   // texts received
    uint64_t Accepted;     // of them, split into 10 or 15 fields
    uint64_t Broken;       // of them, any other count: a text that did not arrive whole
    uint64_t LastHash;     // BenchTextHash of the last text received
    // The longest time between two texts received since the benchmark last
    // raised GapEpoch (steady clock, ns): how stale the client's text ever got.
    uint64_t GapEpoch;     // written by the benchmark
    uint64_t LongestGapNs; // written by the client
};
constexpr int BenchClientSlots = 64;

// The same number in every process (qHash is seeded per process).
inline uint64_t BenchTextHash(const QString& t)
{
    uint64_t h = 1469598103934665603ull;
    for (QChar c : t) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

inline void Bump(uint64_t& v)
{
    std::atomic_ref<uint64_t>(v).fetch_add(1, std::memory_order_release);
}

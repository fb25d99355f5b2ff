#pragma once
// Millisecond time-outs of the polling loops and a stopwatch with a period.
#include <cstdint>

// (Now - Start) modulo 2^32 as a signed number; below -99 it counts as long past
// and gives 2147483647, so a wrapped counter still gives the true difference.
int32_t TickDiff(uint32_t Start, uint32_t Now);
int32_t TicksSince(uint32_t Start);
// True when more than TimeoutMs have passed since Start.
bool TimedOut(uint32_t Start, int32_t TimeoutMs);

// A stopwatch in 100 ns units with a period; stopped counts as expired.
struct THiResTimer {
    // stopwatch
    int64_t Elapsed = 0;      // 100 ns units, kept while stopped
    bool Running = false;
    int64_t StartStamp = 0;   // 100 ns units of the clock
    uint8_t HiRes = 0;       // 1: the clock has a high-resolution counter
    int64_t Period = 0;       // 100 ns units

    void Init();
    void Start(int32_t PeriodMs);
    void Stop();
    // True when stopped or when the period has run out (which stops it).
    bool Expired();
};

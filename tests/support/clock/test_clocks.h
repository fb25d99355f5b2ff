#pragma once
// The clocks the tests and benchmarks install in place of the steady clock
// (ScopedClock, platform/clock.h).
#include "platform/clock.h"
#include <cstdint>

// Time that moves only when told to; a sleep advances it.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t startTick = 0) : ns_(int64_t(startTick) * 1000000) {}
    uint32_t TickCount() override { return uint32_t(uint64_t(ns_ / 1000000)); }
    int64_t NanoCount() override { return ns_; }
    void SleepMs(int ms) override { if (ms > 0) ns_ += int64_t(ms) * 1000000; }
    // A wait's time passes at once, as a sleep's does: a wait for a silent line
    // ends at its deadline without sleeping, and no wait can hang on it.
    int32_t EventWaitMs(int32_t Ms) override
    {
        SleepMs(Ms);
        return 0;
    }
    void AdvanceMs(int64_t ms) { ns_ += ms * 1000000; }
    void AdvanceNs(int64_t ns) { ns_ += ns; }
    void SetTick(uint32_t tick) { ns_ = int64_t(tick) * 1000000; }
    // Wall time moves with the ticks; it starts at a fixed date (2024-03-05 14:15:16 UTC).
    int64_t WallMs() override { return wallAtZero_ + ns_ / 1000000; }
    void SetWallMs(int64_t ms) { wallAtZero_ = ms - ns_ / 1000000; }
private:
    int64_t ns_;
    int64_t wallAtZero_ = 1709648116000 - ns_ / 1000000;
};

// Real time, plus the jumps a test makes and the sleeps the code makes, which
// move it on at once: a wait for data on a real line takes as long as the data
// does, and a test that plays a silent device ends the waits for it by a jump.
class RunningClock : public Clock {
public:
    explicit RunningClock(uint32_t startTick = 0);
    uint32_t TickCount() override { return uint32_t(uint64_t(NanoCount() / 1000000)); }
    int64_t NanoCount() override;
    void SleepMs(int ms) override { if (ms > 0) AdvanceMs(ms); }
    void AdvanceMs(int64_t ms) { offsetNs_ += ms * 1000000; }
private:
    int64_t offsetNs_;   // what is added to the steady clock's count
};

#pragma once
// The one source of time for every wait, time-out and period of the system:
// 32-bit millisecond ticks (they wrap after about 49.7 days, like the device
// software expects), a nanosecond stopwatch count and a sleep. Tests install a
// clock of their own so that nothing in a test waits for real time to pass.
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t TickCount() = 0;   // milliseconds, wraps at 2^32
    virtual int64_t NanoCount() = 0;    // monotonic nanoseconds for stopwatches
    virtual void SleepMs(int ms) = 0;
    // Wall time in milliseconds since 1970-01-01 UTC (for dates in files).
    virtual int64_t WallMs();
    // A wait for events of Ms of this clock's time: the real milliseconds the
    // thread may sleep for it. A clock of real time sleeps them all.
    virtual int32_t EventWaitMs(int32_t Ms) { return Ms; }
};

// Real time from std::chrono::steady_clock.
class SteadyClock : public Clock {
public:
    uint32_t TickCount() override;
    int64_t NanoCount() override;
    void SleepMs(int ms) override;
};

// The clock in force. Never null: the steady clock unless a test installed another.
Clock& CurrentClock();
// Installs a clock (nullptr restores the steady clock); returns the previous one.
Clock* SetCurrentClock(Clock* clock);

// Shorthands used throughout the system.
inline uint32_t GetTickCount() { return CurrentClock().TickCount(); }
inline void SleepMs(int ms) { CurrentClock().SleepMs(ms); }

// Installs a clock for the lifetime of the guard (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock* c) : prev_(SetCurrentClock(c)) {}
    ~ScopedClock() { SetCurrentClock(prev_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
private:
    Clock* prev_;
};

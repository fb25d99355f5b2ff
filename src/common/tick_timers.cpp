/*
 * Measures time-outs on a wrapping 32-bit millisecond count, and a stopwatch period on 100 ns
 * stamps of the current clock.
 */
#include "common/tick_timers.h"
#include "platform/clock.h"

int32_t TickDiff(uint32_t Start, uint32_t Now)
{
    const int32_t d = int32_t(Now - Start);  // modulo 2^32, read signed
    // Start 0xFFFFFFF0 and Now 0x10 give 32 across the wrap; a Start up to 99 ms ahead stays a
    // small negative.
    return d < -99 ? INT32_MAX : d;
}

int32_t TicksSince(uint32_t Start) { return TickDiff(Start, GetTickCount()); }

bool TimedOut(uint32_t Start, int32_t TimeoutMs) { return TicksSince(Start) > TimeoutMs; }

namespace {
// The clock's stopwatch count in 100 ns units.
int64_t Stamp100ns() { return CurrentClock().NanoCount() / 100; }
}  // namespace

void THiResTimer::Init()
{
    Elapsed = 0;
    Running = false;
    StartStamp = 0;
    HiRes = 1;  // the clock always offers its nanosecond count
}

void THiResTimer::Start(int32_t PeriodMs)
{
    // Widened before multiplying, as 32 bits would overflow above 214748 ms.
    Period = int64_t(PeriodMs) * 10000;
    Elapsed = 0;
    StartStamp = Stamp100ns();
    Running = true;
}

void THiResTimer::Stop()
{
    Elapsed = 0;
    Running = false;
}

bool THiResTimer::Expired()
{
    if (!Running) return true;
    if (Elapsed + (Stamp100ns() - StartStamp) >= Period) {
        Stop();
        return true;
    }
    return false;
}

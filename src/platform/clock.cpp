/*
 * Supplies real time from the standard clocks and holds the pointer through which callers reach
 * the clock in force.
 */
#include "platform/clock.h"
#include <chrono>
#include <thread>

uint32_t SteadyClock::TickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits: 4294967301 ms gives 5, and unsigned differences stay right
    // across the wrap.
    return uint32_t(uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()));
}

int64_t SteadyClock::NanoCount()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t Clock::WallMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
SteadyClock g_steady;
Clock* g_clock = &g_steady;
}

Clock& CurrentClock() { return *g_clock; }

Clock* SetCurrentClock(Clock* clock)
{
    Clock* prev = g_clock;
    // Null becomes the steady clock, so CurrentClock can always dereference.
    g_clock = clock ? clock : &g_steady;
    return prev;
}

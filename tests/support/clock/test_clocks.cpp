/*
 * Shifts the steady clock so that its count starts at startTick milliseconds.
 */
#include "test_clocks.h"

RunningClock::RunningClock(uint32_t startTick)
    : offsetNs_(int64_t(startTick) * 1000000 - SteadyClock().NanoCount())
{
}

int64_t RunningClock::NanoCount() { return SteadyClock().NanoCount() + offsetNs_; }

/*
 * Checks that GetTickCount and SleepMs follow the clock a ScopedClock installs, and that its end
 * restores the previous one.
 */
#include "test_clocks.h"
#include <gtest/gtest.h>

TEST(Clock, FakeClockWrapsAndSleeps)
{
    FakeClock fake(0xFFFFFFF0u);
    ScopedClock guard(&fake);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // Sixteen of the 32 ms reach the 32-bit wrap to 0, leaving 16.
    SleepMs(32);
    EXPECT_EQ(GetTickCount(), 16u);
    EXPECT_EQ(&CurrentClock(), &fake);
}

TEST(Clock, ScopedClockRestoresSteadyClock)
{
    Clock* before = &CurrentClock();
    {
        FakeClock fake;
        ScopedClock guard(&fake);
        EXPECT_NE(&CurrentClock(), before);
    }
    EXPECT_EQ(&CurrentClock(), before);
}

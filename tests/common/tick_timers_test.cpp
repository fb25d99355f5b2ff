#include "common/tick_timers.h"
#include "test_clocks.h"
#include <gtest/gtest.h>

TEST(TickTimers, TickDiffTable)
{
    struct { uint32_t start, now; int32_t want; } cases[] = {
        {0xFFFFFFFFu - 15, 16, 32},   // 16 ms before the wrap to 16 ms after it
        {1000, 901, -99},
        {1000, 900, 2147483647},
        {1000, 1000, 0},
        {0, 0x7FFFFFFFu, 2147483647},
        {0, 0x80000000u, 2147483647}, // reads negative: long past
        {5, 4, -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(TickDiff(c.start, c.now), c.want) << c.start << " -> " << c.now;
}

TEST(TickTimers, TimedOutIsStrict)
{
    FakeClock fake(0xFFFFFFFFu - 49);  // across the wrap as well
    ScopedClock guard(&fake);
    const uint32_t start = GetTickCount();
    fake.AdvanceMs(100);
    EXPECT_EQ(TicksSince(start), 100);
    EXPECT_FALSE(TimedOut(start, 100));
    fake.AdvanceMs(1);
    EXPECT_TRUE(TimedOut(start, 100));
    EXPECT_TRUE(TimedOut(GetTickCount(), -1));  // negative: at once
    const uint32_t s2 = GetTickCount();
    EXPECT_FALSE(TimedOut(s2, 0));
    fake.AdvanceMs(1);
    EXPECT_TRUE(TimedOut(s2, 0));
}

TEST(TickTimers, HiResTimerSequence)
{
    FakeClock fake(5000);
    ScopedClock guard(&fake);
    THiResTimer t{};
    t.Init();
    EXPECT_TRUE(t.Expired());  // never started

    t.Start(20);
    EXPECT_EQ(t.Period, 200000);
    EXPECT_FALSE(t.Expired());
    fake.AdvanceMs(19);
    fake.AdvanceNs(999900);
    EXPECT_FALSE(t.Expired());  // 100 ns short
    fake.AdvanceNs(100);
    EXPECT_TRUE(t.Expired());
    EXPECT_TRUE(t.Expired());   // stays expired until the next Start
    fake.AdvanceMs(1000);
    EXPECT_TRUE(t.Expired());

    t.Start(20);  // the period runs from the restart
    fake.AdvanceMs(10);
    EXPECT_FALSE(t.Expired());
    t.Stop();
    EXPECT_TRUE(t.Expired());

    t.Start(0);
    EXPECT_TRUE(t.Expired());

    // Init keeps the period but stops the watch.
    t.Start(50);
    t.Init();
    EXPECT_EQ(t.Period, 500000);
    EXPECT_TRUE(t.Expired());
}

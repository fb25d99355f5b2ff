// A byte wait sleeps until the line has data, and only while it waits does the
// line wake the event loop: bytes that come while no wait runs stay on the line
// for the next read, in order, and do not keep the event loop busy meanwhile.
#include "test_clocks.h"
#include "platform/event_wait.h"
#include "support/event_loop_passes.h"
#include "pty_line.h"
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

TEST(LineWaitTest, BytesThatComeWhileNoWaitRunsLeaveTheEventLoopAsleep)
{
    PtyLine l;
    ASSERT_TRUE(l.Open());
    Byte b = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A wait on the silent line, then bytes nobody waits for yet.
        EXPECT_FALSE(l.line.ReadByte(b, 20));
        l.dev.Send(peer::Bytes{0x11, 0x80, 0x22});
        EXPECT_LE(PassesIn(300), 10) << "the line woke the event loop at every pass";
        for (Byte want : {Byte(0x11), Byte(0x80), Byte(0x22)}) {
            ASSERT_TRUE(l.line.ReadByte(b, 5000));
            EXPECT_EQ(b, want);
        }
    }
}

// A wait's deadline outlives the wait that a timer or a byte ended early; a later
// wait that must end sooner still ends at its own deadline, not at the earlier
// wait's. Cases: what ended the long wait early.
TEST(LineWaitTest, AShortWaitAfterALongOneCutShortEndsAtItsOwnDeadline)
{
    for (const bool byLine : {false, true}) {
        SCOPED_TRACE(byLine ? "a byte on the line" : "a timer");
        PtyLine l;
        ASSERT_TRUE(l.Open());
        Byte b = 0;
        QElapsedTimer t;
        t.start();
        if (byLine) {
            // A read that empties the line, then a long read that a byte ends.
            l.dev.Send(peer::Bytes{0x01});
            ASSERT_TRUE(l.line.ReadByte(b, 5000));
            QTimer::singleShot(30, [&l] { l.dev.Send(peer::Bytes{0x02}); });
            ASSERT_TRUE(l.line.ReadByte(b, 8000));
            EXPECT_EQ(b, 0x02);
        } else {
            bool fired = false;
            QTimer::singleShot(30, [&fired] { fired = true; });
            while (!fired && t.elapsed() < 8000) WaitForEvents(8000);
            ASSERT_TRUE(fired);
        }
        ASSERT_LT(t.elapsed(), 4000) << "the long wait was not cut short";
        t.restart();
        EXPECT_FALSE(l.line.ReadByte(b, 50));
        EXPECT_GE(t.elapsed(), 50) << "the short read ended before its time-out";
        EXPECT_LT(t.elapsed(), 4000) << "the short read slept until the long wait's deadline";
    }
}

// The times this thread gave up the processor of its own accord: each sleep
// that something ended is one.
long VoluntarySwitches()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

// A failed line fails every read at once; the read still takes its time-out, and
// sleeps it through instead of looking at the line again and again.
TEST(LineWaitTest, AHungUpLineIsWaitedOutInOneSleep)
{
    PtyLine l;
    ASSERT_TRUE(l.Open());
    l.dev.HangUp();
    Byte b = 0;
    QElapsedTimer t;
    t.start();
    const long before = VoluntarySwitches();
    EXPECT_FALSE(l.line.ReadByte(b, 300));
    const long sleeps = VoluntarySwitches() - before;
    EXPECT_GE(t.elapsed(), 300) << "the read ends at its time-out, not at once";
    EXPECT_LE(sleeps, 10) << "the wait woke every few milliseconds";
}

// Under a clock that moves only when told, a wait lets its time pass at once:
// a silent line times out without real time going by, and a line with data
// still gives its data.
TEST(LineWaitTest, AClockThatStandsStillEndsAWaitByItsDataOrAtOnce)
{
    PtyLine l;
    ASSERT_TRUE(l.Open());
    FakeClock fake(1000);
    ScopedClock use(&fake);
    Byte b = 0;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(l.line.ReadByte(b, 60000));
    EXPECT_LT(t.elapsed(), 10000) << "the wait slept on real time";
    EXPECT_GT(fake.TickCount(), uint32_t(1000 + 60000)) << "the time-out passed on the test's clock";
    l.dev.Send(peer::Bytes{0x5A});
    // The byte takes real time to cross the line: each try passes its time-out
    // on the test's clock, none hangs.
    bool got = false;
    for (int i = 0; i < 2000 && !got; ++i) got = l.line.ReadByte(b, 10);
    ASSERT_TRUE(got);
    EXPECT_EQ(b, 0x5A);
}

} // namespace

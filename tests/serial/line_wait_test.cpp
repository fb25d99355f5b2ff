// A byte wait sleeps until the line has data, and only while it waits does the
// line wake the event loop: bytes that come while no wait runs stay on the line
// for the next read, in order, and do not keep the event loop busy meanwhile.
#include "platform/event_wait.h"
#include "pty_line.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Passes of the event loop in Ms of real time: each pass sleeps until
// something wakes it, so an idle loop makes a few.
int PassesIn(int Ms)
{
    int passes = 0;
    QElapsedTimer t;
    t.start();
    for (qint64 left = Ms; left > 0; left = Ms - t.elapsed()) {
        WaitForEvents(int32_t(left));
        ++passes;
    }
    return passes;
}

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

} // namespace

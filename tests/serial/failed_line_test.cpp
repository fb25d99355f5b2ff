// Reads of a line that has failed under the program: hung up by the device, or
// gone altogether (an unplugged adapter leaves a port that is no longer open).
// Each read must take its time-out, as on a silent line, so that a loop that
// tries again does not spin. The fake clock shows the time each read took.
#include "pty_peer.h"
#include "platform/clock.h"
#include "serial/qt_com_device.h"
#include <gtest/gtest.h>

namespace {

TEST(FailedLineTest, EveryReadTakesItsTimeOut)
{
    struct Case {
        const char* what;
        void (*fail)(peer::PtyPeer&, TQtComDevice&);
    };
    const Case cases[] = {
        {"hung up by the device", [](peer::PtyPeer& P, TQtComDevice&) { P.HangUp(); }},
        {"port gone", [](peer::PtyPeer&, TQtComDevice& D) { D.Close(); }},
    };
    for (const Case& c : cases) {
        peer::PtyPeer dev;
        ASSERT_TRUE(dev.Ok());
        TQtComDevice line;
        ASSERT_EQ(line.Open(dev.SlavePath()), 0);
        ASSERT_TRUE(line.WriteLine(115200, 0));
        c.fail(dev, line);
        FakeClock clock(1000);
        ScopedClock guard(&clock);
        for (int i = 0; i < 3; ++i) {
            const uint32_t t0 = clock.TickCount();
            Byte b = 0;
            EXPECT_FALSE(line.ReadByte(b, 500)) << c.what;
            EXPECT_GE(clock.TickCount() - t0, 500u) << c.what << ", read " << i;
        }
    }
}

} // namespace

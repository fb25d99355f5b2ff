// The port object on a real line: a pseudo-terminal pair with a scripted device peer.
#include "pty_peer.h"
#include "serial/com_ports.h"
#include "serial/frame_receiver.h"
#include "serial/port_object.h"
#include <gtest/gtest.h>

using peer::Bytes;

namespace {

TEST(PtyPortTest, FramesTravelBothWaysAtTheSetSpeed)
{
    peer::PtyPeer dev;
    ASSERT_TRUE(dev.Ok());
    SetSystemPortsListed(false);
    const int port = RegisterExtraPort(dev.SlavePath(), QStringLiteral("Test Line"));
    RefreshComPorts();
    dev.SetScript([](const peer::Message& m, peer::PtyPeer& p) {
        if (m.IsFrame && m.Code == 36) p.Send(peer::Frame(m.Data, 36));
    });
    Com232.Init();
    ASSERT_EQ(Com232.OpenCom(port, 8, 0, DefaultComTimeouts), 0);
    EXPECT_EQ(dev.Baud(), 57600);
    Com232.SendTextFrame(QStringLiteral("A\x80Z"), 36);
    EXPECT_EQ(Com232.ErrCode, 0);
    std::array<Byte, 255> buf{};
    int32_t n = 0;
    ASSERT_TRUE(WaitFrame(36, 1000, 255, n, buf.data(), 255));
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), (Bytes{'A', 0x80, 'Z'}));
    EXPECT_EQ(dev.Received(), peer::Frame({'A', 0x80, 'Z'}, 36));
    // Reopening at another speed on the same line.
    ASSERT_EQ(Com232.OpenCom(port, 9, 0, DefaultComTimeouts), 0);
    EXPECT_EQ(dev.Baud(), 115200);
    Com232.Close();
    UnregisterExtraPort(dev.SlavePath());
    SetSystemPortsListed(true);
    RefreshComPorts();
}

} // namespace

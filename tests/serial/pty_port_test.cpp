// The port object on a real line: a pseudo-terminal pair with a scripted device peer.
#include "pty_peer.h"
#include "platform/ini_file.h"
#include "serial/com_connection.h"
#include "serial/com_ports.h"
#include "serial/frame_receiver.h"
#include "serial/port_object.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using peer::Bytes;

namespace {

// The echo script lets one exchange test both directions: the device's log shows what Com232 sent,
// and the returned frame shows what WaitFrame makes of it. Speed index 8 must reach the device as
// 57600, index 9 as 115200.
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
    // The character 0x80 lies above ASCII and must travel as one byte; as UTF-8 it would take two,
    // and n would be 4 instead of 3.
    Com232.SendTextFrame(QStringLiteral("A\x80Z"), 36);
    EXPECT_EQ(Com232.ErrCode, 0);
    std::array<Byte, 255> buf{};
    int32_t n = 0;
    ASSERT_TRUE(WaitFrame(36, 1000, 255, n, buf.data(), 255));
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), (Bytes{'A', 0x80, 'Z'}));
    // This compares the raw line, so the framing is checked along with the three payload bytes.
    EXPECT_EQ(dev.Received(), peer::Frame({'A', 0x80, 'Z'}, 36));
    // Reopening at another speed on the same line.
    ASSERT_EQ(Com232.OpenCom(port, 9, 0, DefaultComTimeouts), 0);
    EXPECT_EQ(dev.Baud(), 115200);
    // Com232 and the port list outlive the test, so both are put back for the tests that follow.
    Com232.Close();
    UnregisterExtraPort(dev.SlavePath());
    SetSystemPortsListed(true);
    RefreshComPorts();
}

// The start-up opens the port that the setup names, or the port of this run
// (--port=) in its place.
TEST(PtyPortTest, StartUpOpensTheRunsPortInsteadOfTheSetupsWhenGivenOne)
{
    peer::PtyPeer given, named;
    ASSERT_TRUE(given.Ok() && named.Ok());
    SetSystemPortsListed(false);
    const int givenPort = RegisterExtraPort(given.SlavePath());
    const int namedPort = RegisterExtraPort(named.SlavePath());
    RefreshComPorts();
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("Ka_rs.ini"));
    ini.WriteInteger("RS232", "PortNum", namedPort);
    // A Port of -1 means the run names none and the setup's PortNum decides. In the second case
    // the ini still names the other port, which must lose.
    const struct {
        int Port;
        peer::PtyPeer& Opened;
        peer::PtyPeer& Other;
    } cases[] = {{-1, named, given}, {givenPort, given, named}};
    for (const auto& c : cases) {
        QStringList msgs;
        ASSERT_TRUE(StartLinkSerial(ini, msgs, c.Port));
        EXPECT_EQ(Com232.GetPortIndex(), c.Port >= 0 ? givenPort : namedPort);
        Com232.SendTextFrame(QStringLiteral("hello"), 36);
        EXPECT_EQ(Com232.ErrCode, 0);
        QElapsedTimer t;
        t.start();
        // Events are pumped until the first message is logged; after 5 s without one the size
        // check below fails.
        while (c.Opened.Messages().empty() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();  // what the other line got by now
        ASSERT_EQ(c.Opened.Messages().size(), 1u) << "port " << c.Port;
        EXPECT_TRUE(c.Other.Messages().empty()) << "port " << c.Port;
        Com232.Close();
        // Both logs are emptied because the peers swap roles in the next case, which again expects
        // exactly one message and none.
        given.ClearLog();
        named.ClearLog();
    }
    UnregisterExtraPort(given.SlavePath());
    UnregisterExtraPort(named.SlavePath());
    SetSystemPortsListed(true);
    RefreshComPorts();
}

} // namespace

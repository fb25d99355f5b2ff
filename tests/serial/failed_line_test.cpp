// Reads of a line that has failed under the program: hung up by the device, or
// gone altogether (an unplugged adapter leaves a port that is no longer open).
// Each read must take its time-out, as on a silent line, so that a loop that
// tries again does not spin. The fake clock shows the time each read took.
#include "pty_peer.h"
#include "test_clocks.h"
#include "serial/port_object.h"
#include "serial/qt_com_device.h"
#include "serial/com_ports.h"
#include "support/test_env.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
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

// A write that the line refuses fails there and then, although the port only
// buffers the byte: on a hung-up line every byte write fails.
TEST(FailedLineTest, AByteWriteToAHungUpLineFails)
{
    peer::PtyPeer dev;
    ASSERT_TRUE(dev.Ok());
    TQtComDevice line;
    ASSERT_EQ(line.Open(dev.SlavePath()), 0);
    ASSERT_TRUE(line.WriteLine(115200, 0));
    EXPECT_TRUE(line.WriteByte(0x41)) << "a live line takes the byte";
    dev.HangUp();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(line.WriteByte(0x42)) << "write " << i;
}

// The port object sees it: error 5 on each byte write, and a frame sent on such
// a line ends as a block sent with write errors.
TEST(FailedLineTest, ThePortObjectReportsAFailedByteWriteAsErrorFive)
{
    peer::PtyPeer dev;
    ASSERT_TRUE(dev.Ok());
    SetSystemPortsListed(false);
    const int32_t port = RegisterExtraPort(dev.SlavePath(), QStringLiteral("Test Line"));
    RefreshComPorts();
    Com232.Init();
    ASSERT_EQ(Com232.OpenCom(port, 9, 0, DefaultComTimeouts), 0);
    EXPECT_TRUE(Com232.PutByte(0x41));
    EXPECT_EQ(Com232.ErrCode, 0);
    dev.HangUp();
    EXPECT_FALSE(Com232.PutByte(0x41));
    EXPECT_EQ(Com232.ErrCode, 5);
    const Byte block[3] = {1, 2, 3};
    Com232.SendBlock(block, 3);
    EXPECT_EQ(Com232.ErrCode, 2);
    Com232.Close();
    UnregisterExtraPort(dev.SlavePath());
    SetSystemPortsListed(true);
    RefreshComPorts();
}

// An adapter pulled out and plugged in again comes back under the same name: the
// failed line is let go, and the next write opens the name again with the line's
// settings and reaches the device there. The name is a link that the test points
// at the new line, as the system gives the name to the adapter that came back.
TEST(FailedLineTest, AHungUpLineIsOpenedAgainByTheNextWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name of its own: the port locks a line by its name.
    const QString name = dir.filePath(QStringLiteral("ttyUSB%1").arg(QCoreApplication::applicationPid()));
    auto first = std::make_unique<peer::PtyPeer>();
    ASSERT_TRUE(first->Ok());
    ASSERT_TRUE(QFile::link(first->SlavePath(), name));
    TQtComDevice line;
    ASSERT_EQ(line.Open(name), 0);
    ASSERT_TRUE(line.WriteLine(57600, 0));
    // The adapter that comes back: made now, so that it has another line than
    // the first one.
    peer::PtyPeer second;
    ASSERT_TRUE(second.Ok());
    // Unplugged: the line hangs up and its name goes.
    first->HangUp();
    ASSERT_TRUE(QFile::remove(name));
    Byte b = 0;
    EXPECT_FALSE(line.ReadByte(b, 50)) << "the hung-up line fails its read";
    EXPECT_FALSE(line.WriteByte(0x41)) << "nothing is there to open yet";

    ASSERT_TRUE(QFile::link(second.SlavePath(), name));
    EXPECT_TRUE(line.WriteByte(0x42)) << "the write opens the line again";
    EXPECT_EQ(second.Baud(), 57600) << "with the settings it had";
    second.Send(peer::Bytes{0x43});
    ASSERT_TRUE(line.ReadByte(b, 5000));
    EXPECT_EQ(b, 0x43);
    ASSERT_TRUE(testenv::PumpUntil([&] { return !second.Received().empty(); }, 30000));
    ASSERT_EQ(second.Received().size(), 1u);
    EXPECT_EQ(second.Received()[0], 0x42);
}

// A pseudo-terminal that hung up is not opened again under its name: the name
// may already belong to another pair.
TEST(FailedLineTest, AHungUpPseudoTerminalIsNotOpenedAgain)
{
    peer::PtyPeer dev;
    ASSERT_TRUE(dev.Ok());
    const QString path = dev.SlavePath();
    TQtComDevice line;
    ASSERT_EQ(line.Open(path), 0);
    ASSERT_TRUE(line.WriteLine(115200, 0));
    dev.HangUp();
    Byte b = 0;
    EXPECT_FALSE(line.ReadByte(b, 50));
    // Whoever has the name now gets nothing of ours.
    peer::PtyPeer other;
    ASSERT_TRUE(other.Ok());
    EXPECT_FALSE(line.WriteByte(0x41));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(other.Received().empty());
}

} // namespace

// Files to and from the device over a pseudo-terminal, against the scripted
// device's disk: the verdicts on blocks both ways, and receives that stall or drown in junk ending with their code, the earlier
// local file put back.
#include "pty_file_fixture.h"
#include "device/device_object.h"
#include "device/file_transfer.h"
#include "support/transfer_files.h"
#include "device/link_mode.h"
#include "device/tuner_operations.h"
#include "platform/clock.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using peer::Bytes;

namespace {

using namespace xfer;

class PtyFileTransferTest : public PtyFileFixture {
protected:
    QString Local(const QString& Name) const { return dir.filePath(Name); }
    int Count(Byte Code) const
    {
        int n = 0;
        for (const auto& m : dev.Messages()) n += !m.Raw && m.Code == Code;
        return n;
    }
    // A device file with an earlier local copy, loaded under the copy's name.
    int32_t LoadOverEarlier(const QString& Dst)
    {
        script.Disk[DevPath.toStdString()].Data = ToBytes(Pattern(3000));
        WriteFile(Dst, "earlier");
        return LoadFileFromZelto(DevPath, Dst);
    }

    QTemporaryDir dir;
};

// A transfer holds the line from its first frame to its last: a timer that fires
// between its blocks cannot send a command of its own (it is refused), so the
// device sees nothing but the transfer, and a transfer is not started inside
// another command's wait either.
TEST_F(PtyFileTransferTest, ATimersCommandDuringATransferIsRefusedAndNothingComesBetweenBlocks)
{
    const QByteArray data = Pattern(5 * 1018 + 3);
    const QString src = Local("src.bin"), dst = Local("dst.bin");
    WriteFile(src, data);
    bool transferring = false;
    int firedInTransfer = 0, sentAnyway = 0, nestedTransfers = 0;
    SetXferProgress([&](int64_t, int64_t) { transferring = true; });
    QTimer t;
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (!transferring) return;
        ++firedInTransfer;
        if (read_stubs() == 0) ++sentAnyway;  // "Tuner > Read": code 74
        if (firedInTransfer == 1 && SendFileToZelto(src, QStringLiteral("C:\\OTHER.CFG")) != xrNotResponding)
            ++nestedTransfers;
    });
    t.start();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "to the device" : "from the device");
        transferring = false;
        firedInTransfer = 0;
        dev.ClearLog();
        const int32_t r = way == 0 ? SendFileToZelto(src, DevPath) : LoadFileFromZelto(DevPath, dst);
        transferring = false;
        EXPECT_EQ(r, 0);
        EXPECT_GT(firedInTransfer, 0) << "the timer fired during the transfer";
        EXPECT_EQ(sentAnyway, 0);
        EXPECT_EQ(nestedTransfers, 0);
        EXPECT_EQ(Count(74), 0) << "no foreign frame between the blocks";
        for (const auto& m : dev.Messages())
            EXPECT_TRUE(m.Raw || (m.Code >= 21 && m.Code <= 28)) << "code " << int(m.Code);
    }
    t.stop();
    SetXferProgress({});
    EXPECT_EQ(script.Disk[DevPath.toStdString()].Data, ToBytes(data));
    EXPECT_EQ(ReadFile(dst), data);
}

TEST_F(PtyFileTransferTest, DeviceVerdictsOnTheBlocksOfASend)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> statuses;
        uint8_t path = 0, closing = 0;
        int32_t result;
        size_t sends;   // data blocks that went out
        bool closed;    // the closing record went out
    };
    const Case cases[] = {
        {"asked again, then taken", {41, 0}, 0, 0, 0, 4, true},
        {"asked three times: stops", {41, 41, 41}, 0, 0, 8, 3, false},
        {"failed", {0, 1}, 0, 0, 8, 2, false},
        {"device disk full", {10}, 0, 0, 10, 1, false},
        {"path refused by the identity gate", {}, 138, 0, 138, 0, false},
        {"closing record refused", {}, 0, 5, 5, 3, true},
    };
    const QString src = Local("src.bin");
    WriteFile(src, Pattern(3 * 1018));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.DataStatuses = c.statuses;
        script.PathStatus = c.path;
        script.ClosingStatus = c.closing;
        script.FileBlocksIn.clear();
        dev.ClearLog();
        EXPECT_EQ(SendFileToZelto(src, DevPath), c.result);
        EXPECT_EQ(script.FileBlocksIn.size(), c.sends);
        EXPECT_EQ(Count(24), c.closed ? 1 : 0);
    }
}

TEST_F(PtyFileTransferTest, MissingLocalFileSendsNothing)
{
    EXPECT_EQ(SendFileToZelto(Local("none.bin"), DevPath), 13);
    EXPECT_TRUE(dev.Received().empty());
}

TEST_F(PtyFileTransferTest, DeviceSilentMidSendEndsIncomplete)
{
    script.Override[23] = [](const peer::Message&) { return Bytes{}; };
    const QString src = Local("src.bin");
    WriteFile(src, Pattern(3000));
    EXPECT_EQ(SendFileToZelto(src, DevPath), 8);
    EXPECT_EQ(Count(23), 1);
    EXPECT_EQ(Count(24), 0);
}

TEST_F(PtyFileTransferTest, BadBlocksAreAskedForAgainThenRefused)
{
    // Two spoiled sends of the first block are answered 41 and the third is taken.
    script.FileBadSumSends = 2;
    const QString dst = Local("zel.cfg");
    script.Disk[DevPath.toStdString()].Data = ToBytes(Pattern(1500));
    ASSERT_EQ(LoadFileFromZelto(DevPath, dst), 0);
    EXPECT_EQ(script.FileAnswers, (std::vector<uint8_t>{41, 41, 0, 0}));
    EXPECT_EQ(ReadFile(dst), Pattern(1500));

    // The fourth bad trailer in a row is refused; the device gives up and the
    // receive runs out, the earlier copy back in its place.
    script.FileAnswers.clear();
    script.FileBadSumSends = 4;
    EXPECT_EQ(LoadOverEarlier(dst), xrStalled);
    EXPECT_EQ(script.FileAnswers, (std::vector<uint8_t>{41, 41, 41, 1}));
    EXPECT_EQ(ReadFile(dst), QByteArray("earlier"));
}

TEST_F(PtyFileTransferTest, StalledDeviceTimesOutAndTheEarlierFileIsBack)
{
    script.Override[27] = [](const peer::Message&) { return Bytes{}; };
    const QString dst = Local("zel.cfg");
    EXPECT_EQ(LoadOverEarlier(dst), xrStalled);
    EXPECT_EQ(ReadFile(dst), QByteArray("earlier"));
    EXPECT_FALSE(QFileInfo::exists(Local("zel.bak")));

    // Without an earlier copy nothing stays under the name.
    const QString fresh = Local("fresh.cfg");
    EXPECT_EQ(LoadFileFromZelto(DevPath, fresh), xrStalled);
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST_F(PtyFileTransferTest, FailedReceiveOfWrongSizeKeepsTheEarlierFile)
{
    // The closing record's size disagrees with the bytes that came.
    script.Override[27] = [](const peer::Message&) {
        TFileInfo info;
        info.Size = 99;
        const auto b = info.ToBytes();
        return peer::Frame(Bytes(b.begin(), b.end()), 24);
    };
    const QString dst = Local("zel.cfg");
    EXPECT_EQ(LoadOverEarlier(dst), xrIncomplete);
    EXPECT_EQ(ReadFile(dst), QByteArray("earlier"));
}

TEST_F(PtyFileTransferTest, DeviceSendingJunkCannotHoldTheReceive)
{
    // Bytes keep coming that never make a block, and time passes meanwhile: the
    // line is never quiet, so only a time-out tested on every pass ends it.
    QTimer junk;
    QObject::connect(&junk, &QTimer::timeout, [this] {
        if (dev.PendingToPc() < 2048) dev.Send(Bytes(1024, 0x55));
        clock.AdvanceMs(200);
    });
    script.Override[27] = [&junk](const peer::Message&) {
        junk.start(0);
        return Bytes(1024, 0x55);
    };
    const QString dst = Local("zel.cfg");
    EXPECT_EQ(LoadOverEarlier(dst), xrStalled);
    EXPECT_EQ(ReadFile(dst), QByteArray("earlier"));
}

} // namespace

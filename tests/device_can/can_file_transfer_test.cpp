// Files to and from the device over the in-process CAN bus, against the device
// peer's disk: the device's verdicts, and what a silent or babbling device does
// to a receive.
#include "can_link_fixture.h"
#include "device/file_transfer.h"
#include "support/transfer_files.h"
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace xfer;

// A clock that moves 1 ms each time it is read: time passes even while frames keep coming.
class TickingClock : public FakeClock {
public:
    uint32_t TickCount() override
    {
        AdvanceMs(1);
        return FakeClock::TickCount();
    }
};

class CanFileTransferTest : public CanLinkTest {
protected:
    QString Local(const QString& Name) const { return dir.filePath(Name); }
    QTemporaryDir dir;
};

TEST_F(CanFileTransferTest, DeviceVerdictsOnDataBlocksDecideTheResult)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> statuses;
        int32_t result;
        size_t blocksSent;
        bool stored;
    };
    // A file of three blocks.
    const Case cases[] = {
        {"all accepted", {}, 0, 3, true},
        {"resend once", {41}, 0, 4, true},
        {"three resends go on with the next block", {41, 41, 41}, 8, 5, false},
        {"failed stops", {0, 1}, 8, 2, false},
        {"disk full stops", {10}, 10, 1, false},
        {"write error goes on", {0, 5}, 8, 3, false},
    };
    const QString src = Local("three.bin");
    WriteFile(src, Pattern(3 * 1022));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dev().Disk.clear();
        Dev().FileBlocksIn.clear();
        Dev().DataStatuses = c.statuses;
        EXPECT_EQ(SendFileToZelto(src, DevPath), c.result);
        EXPECT_EQ(Dev().FileBlocksIn.size(), c.blocksSent);
        EXPECT_EQ(Dev().Disk.count(DevPath.toStdString()) == 1, c.stored);
    }
}

TEST_F(CanFileTransferTest, NothingGoesWithoutTheLocalFileOrAnAcceptedPath)
{
    EXPECT_EQ(SendFileToZelto(Local("missing.cfg"), DevPath), 13);
    EXPECT_TRUE(bus.Written.empty());

    WriteFile(Local("a.cfg"), Pattern(10));
    Dev().PathStatus = 43;
    EXPECT_EQ(SendFileToZelto(Local("a.cfg"), DevPath), 43);
    EXPECT_TRUE(Dev().FileBlocksIn.empty());

    Dev().PathStatus = 0;
    Dev().ClosingStatus = 10;
    EXPECT_EQ(SendFileToZelto(Local("a.cfg"), DevPath), 10);
    EXPECT_EQ(FileXferErrText(10), "CAN error 10: Disk full in master PC");
}

TEST_F(CanFileTransferTest, FailedReceivePutsTheEarlierFileBack)
{
    struct Case {
        const char* what;
        std::function<void(peer::CanDeviceNode&)> fault;
        int32_t result;
    };
    const Case cases[] = {
        {"device silent after one block", [](peer::CanDeviceNode& d) { d.FileSilentAfter = 1; }, 7},
        {"block with a bad sum", [](peer::CanDeviceNode& d) { d.FileBadSumBlock = 1; }, 8},
        {"closing record of another size", [](peer::CanDeviceNode& d) { d.ClosingSizeDelta = 1; }, 8},
        {"no such file on the device", [](peer::CanDeviceNode& d) { d.Disk.clear(); }, 43},
    };
    const QString dst = Local("Zel.cfg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dst, "earlier good copy");
        peer::CanDeviceNode& d = Dev();
        d = peer::CanDeviceNode(1);
        d.Disk[DevPath.toStdString()].Data = ToBytes(Pattern(3000));
        c.fault(d);
        EXPECT_EQ(LoadFileFromZelto(DevPath, dst), c.result);
        EXPECT_EQ(ReadFile(dst), QByteArray("earlier good copy"));
        if (c.result == 8 && c.what[0] == 'b') {
            ASSERT_FALSE(d.FileAnswers.empty());
            EXPECT_EQ(d.FileAnswers.back(), 41) << "the bad block is answered 41, then the PC stops";
        }
    }
    // Without an earlier copy nothing stays under the name.
    QFile::remove(dst);
    QFile::remove(Local("Zel.bak"));
    Dev().Disk[DevPath.toStdString()].Data = ToBytes(Pattern(3000));
    Dev().FileSilentAfter = 1;
    EXPECT_EQ(LoadFileFromZelto(DevPath, dst), 7);
    EXPECT_FALSE(QFileInfo::exists(dst));
}

TEST_F(CanFileTransferTest, JunkThatNeverStopsCannotHoldTheReceive)
{
    TickingClock ticking;
    ScopedClock guard(&ticking);
    // Once asked to send, the device answers with frames of another function
    // that keep the queue full for far longer than the time-out.
    bus.OnWrite = [this](const CanBusFrame&) {
        for (int i = 0; i < 20000; ++i) bus.ToHost.push_back(MakeFrame(CanId(30, 1), {1, 2, 3}));
    };
    QFile f(Local("junk.bin"));
    TFileInfo info;
    EXPECT_EQ(link.ReceiveFile(f, info), 7);
    EXPECT_FALSE(bus.ToHost.empty()) << "it ended while junk was still coming";
}

} // namespace

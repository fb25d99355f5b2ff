// Files to the device and back over both links, each against its device peer's
// disk: every size byte for byte, with the file's date, and writable here
// whatever the device's attributes. The round trip is one test; only the
// block size differs between the links.
#include "can_link_fixture.h"
#include "pty_file_fixture.h"
#include "device/file_transfer.h"
#include "support/transfer_files.h"
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace xfer;

// The CAN link on the in-process bus: data blocks of 1022 bytes.
class CanFileLink : public CanLinkTest {
protected:
    static constexpr int BlockSize = 1022;
    peer::CanDeviceNode& Peer() { return Dev(); }
};

// The serial link on a pseudo-terminal: data blocks of 1018 bytes.
class PtyFileLink : public PtyFileFixture {
protected:
    static constexpr int BlockSize = 1018;
    peer::SerialDeviceScript& Peer() { return script; }
};

template <typename Link>
class FileRoundTripTest : public Link {
protected:
    QTemporaryDir dir;
};

using Links = ::testing::Types<CanFileLink, PtyFileLink>;
TYPED_TEST_SUITE(FileRoundTripTest, Links);

TYPED_TEST(FileRoundTripTest, RoundTripsEverySizeByteForByte)
{
    const int block = TestFixture::BlockSize;
    struct Case { const char* what; QByteArray data; };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", Pattern(1)},
        {"exactly one block", Pattern(block)},
        {"one block and one byte", Pattern(block + 1)},
        {"several blocks", Pattern(3 * block + 17)},
        {"all escape bytes", QByteArray(2500, char(0x80))},
    };
    auto& dev = this->Peer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString src = this->dir.filePath("src.bin"), dst = this->dir.filePath("dst.bin");
        WriteFile(src, c.data);
        const QDateTime when(QDate(2021, 6, 7), QTime(8, 9, 10));
        {
            QFile f(src);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.setFileTime(when, QFileDevice::FileModificationTime);
        }
        dev.Disk.clear();
        dev.FileBlocksIn.clear();
        ASSERT_EQ(SendFileToZelto(src, DevPath), 0);
        ASSERT_TRUE(dev.Disk.count(DevPath.toStdString()));
        auto& onDevice = dev.Disk[DevPath.toStdString()];
        EXPECT_EQ(onDevice.Data, ToBytes(c.data));
        EXPECT_EQ(int32_t(onDevice.Date), DateTimeToFileDate(when));
        EXPECT_EQ(onDevice.Attr & ~0x3F, 0);
        // An empty file goes as its path and closing record, no data block.
        EXPECT_EQ(dev.FileBlocksIn.size(), size_t((c.data.size() + block - 1) / block));

        // Back again from the device, read-only there: writable here, with the device's date.
        onDevice.Attr |= faReadOnly | faArchive;
        QFile::remove(dst);
        ASSERT_EQ(LoadFileFromZelto(DevPath, dst), 0);
        EXPECT_EQ(ReadFile(dst), c.data);
        EXPECT_EQ(DateTimeToFileDate(QFileInfo(dst).lastModified()), DateTimeToFileDate(when));
        EXPECT_EQ(QFileInfo(dst).lastModified(), when);
        EXPECT_TRUE(QFileInfo(dst).isWritable()) << "read-only on the device, not here";
    }
}

} // namespace

#include "platform/atomic_save.h"
#include "support/machine_needs.h"
#include "support/qstring_printer.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const QByteArray OldContent = "[ZeltoForm]\r\nTop=40\r\n";

QString SystemText(int Err) { return QString::fromLocal8Bit(std::strerror(Err)); }

// A disk that takes part of the file, or none of it: the save fails with the
// system's reason (a partly taken write is no "Unknown error"), the old file
// stays byte for byte, and no temporary file is left beside it.
TEST(AtomicSaveTest, ACappedFileSizeKeepsTheOldFileAndTellsTheReason)
{
    struct Case {
        const char* name;
        long long room;
        qsizetype size;
    } const cases[] = {{"room for part of the file", 4096, 10000},
                       {"room for part of a large file", 4096, 1 << 20},
                       {"no room at all", 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString p = dir.filePath("setup.ini");
        ASSERT_TRUE(testenv::writeFile(p, OldContent));
        QString why;
        {
            testenv::FullDisk full(c.room);
            EXPECT_FALSE(SaveFileAtomically(p, QByteArray(c.size, 'x'), &why));
        }
        EXPECT_EQ(why, SystemText(EFBIG));
        EXPECT_EQ(testenv::readFile(p), OldContent);
        EXPECT_EQ(testenv::FolderEntries(dir.path()), QStringList({"setup.ini"}));
    }
}

// The same on a real file system that fills up.
TEST(AtomicSaveTest, AFullFileSystemKeepsTheOldFileAndSaysNoSpaceLeft)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    testenv::SmallDisk disk(folder);
    ZEL_NEEDS(disk.Ready(), "no small file system here: " << disk.Why().toStdString());
    const QString p = folder + "/setup.ini";
    ASSERT_TRUE(testenv::writeFile(p, OldContent));
    // Room for a part of each file: the disk takes that part without an error.
    ASSERT_TRUE(disk.Fill(8192));
    for (const qsizetype size : {qsizetype(64 << 10), qsizetype(1 << 20)}) {
        SCOPED_TRACE(size);
        QString why;
        EXPECT_FALSE(SaveFileAtomically(p, QByteArray(size, 'x'), &why));
        EXPECT_EQ(why, QString("No space left on device"));
        EXPECT_EQ(testenv::readFile(p), OldContent);
        EXPECT_EQ(testenv::FolderEntries(folder), QStringList({".filler", "setup.ini"}));
    }
}

// What stands in the target's place and is no regular file (a FIFO, whose
// open for writing would wait for a reader for ever; a folder) is left alone
// and the save fails at once with the reason.
TEST(AtomicSaveTest, AFifoOrAFolderInTheTargetsPlaceIsRefused)
{
    QTemporaryDir dir;
    const auto cases = testenv::MakeUnreadableFiles(dir.path(), ".ini");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        QString why;
        EXPECT_FALSE(SaveFileAtomically(c.Path, OldContent, &why));
        EXPECT_EQ(why, QString::fromLatin1(c.Why));
    }
    EXPECT_EQ(testenv::FolderEntries(dir.path()), QStringList({"fifo.ini", "folder.ini"}));
    EXPECT_FALSE(QFileInfo(dir.filePath("fifo.ini")).isFile());
}

} // namespace

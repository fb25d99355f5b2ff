#include "platform/atomic_save.h"
#include "support/machine_needs.h"
#include "support/qstring_printer.h"
#include "support/test_env.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// A folder that everyone may write and only the owner of an entry may remove
// it from, as /tmp is; and a file of the user's elsewhere.
struct SharedFolder {
    QTemporaryDir shared, own;
    QString target;
    bool Make()
    {
        target = own.filePath("setup.ini");
        return testenv::writeFile(target, OldContent)
               && ::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0;
    }
};

} // namespace

// Every way the program writes a file meets a link another user planted in a
// shared folder the same way: nothing is written through it, the link's target
// stays byte for byte, and the reason names the link. A link the user made in a
// folder of their own is followed, to a file that does not exist yet too.
TEST(AtomicSaveTest, ALinkOfAnotherUserInASharedFolderIsNotFollowed)
{
    SharedFolder f;
    ASSERT_TRUE(f.Make());
    const testenv::Unprivileged stranger;
    const QString link = f.shared.filePath("ZmDde.ini");
    const QString dangling = f.shared.filePath("new.txt");
    const QString missingTarget = f.own.filePath("made.txt");
    const auto planted = stranger.Run([&] {
        return QFile::link(f.target, link) && QFile::link(missingTarget, dangling);
    });
    if (planted == testenv::Unprivileged::Outcome::NotArranged) ZEL_MISSING(stranger.Why().toStdString());
    ASSERT_EQ(planted, testenv::Unprivileged::Outcome::Passed);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &st), 0);
    ZEL_NEEDS(st.st_uid != ::geteuid(), "no other user to plant the link");

    struct Case {
        const char* name;
        std::function<bool(const QString&, QString&)> save;
    } const cases[] = {
        {"whole-file save", [](const QString& P, QString& Why) { return SaveFileAtomically(P, "new", &Why); }},
        {"in place, emptied", [](const QString& P, QString& Why) {
             QFile f(P);
             return OpenForSaving(f, QIODevice::WriteOnly | QIODevice::Truncate, &Why);
         }},
        {"in place, appended", [](const QString& P, QString& Why) {
             QFile f(P);
             return OpenForSaving(f, QIODevice::WriteOnly | QIODevice::Append, &Why);
         }},
        {"resolved for a save", [](const QString& P, QString& Why) {
             QString resolved;
             Why = ResolveForSave(P, resolved);
             return Why.isEmpty();
         }},
    };
    for (const Case& c : cases) {
        for (const QString& p : {link, dangling}) {
            SCOPED_TRACE(std::string(c.name) + " " + p.toStdString());
            QString why;
            EXPECT_FALSE(c.save(p, why));
            EXPECT_TRUE(why.contains("symbolic link of another user")) << why.toStdString();
            EXPECT_TRUE(why.contains(p)) << why.toStdString();
            EXPECT_EQ(testenv::readFile(f.target), OldContent);
            EXPECT_FALSE(QFileInfo::exists(missingTarget));
            EXPECT_TRUE(QFileInfo(p).isSymLink());
        }
    }
    // Also as a folder on the way.
    const QString folderLink = f.shared.filePath("dir");
    ASSERT_EQ(stranger.Run([&] { return QFile::link(f.own.path(), folderLink); }), testenv::Unprivileged::Outcome::Passed);
    QString why;
    EXPECT_FALSE(SaveFileAtomically(folderLink + "/setup.ini", "new", &why));
    EXPECT_EQ(testenv::readFile(f.target), OldContent);

    // The user's own links, in the shared folder and in a folder of their own.
    const QString mine = f.shared.filePath("mine.ini");
    ASSERT_TRUE(QFile::link(f.target, mine));
    EXPECT_TRUE(SaveFileAtomically(mine, "by my link", &why)) << why.toStdString();
    EXPECT_EQ(testenv::readFile(f.target), QByteArray("by my link"));
    EXPECT_TRUE(QFileInfo(mine).isSymLink()) << "the link stays; its target was replaced";
    const QString ownLink = f.own.filePath("to_new.txt");
    ASSERT_TRUE(QFile::link(missingTarget, ownLink));
    EXPECT_TRUE(SaveFileAtomically(ownLink, "made", &why)) << why.toStdString();
    EXPECT_EQ(testenv::readFile(missingTarget), QByteArray("made"));
}

// A chain of links is followed link by link, relative ones from their folder,
// and a circle ends with the system's reason.
TEST(AtomicSaveTest, LinksResolveStepByStepAndACircleEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/b"));
    ASSERT_TRUE(QFile::link("b/file.txt", dir.filePath("a/rel")));       // relative to a/
    ASSERT_TRUE(QFile::link(dir.filePath("a/rel"), dir.filePath("abs")));
    QString resolved;
    EXPECT_EQ(ResolveForSave(dir.filePath("abs"), resolved), QString());
    EXPECT_EQ(resolved, QFileInfo(dir.path()).canonicalFilePath() + "/a/b/file.txt");
    EXPECT_EQ(ResolveForSave(dir.filePath("a/b/../rel"), resolved), QString());
    EXPECT_EQ(resolved, QFileInfo(dir.path()).canonicalFilePath() + "/a/b/file.txt");
    ASSERT_TRUE(QFile::link(dir.filePath("loop2"), dir.filePath("loop1")));
    ASSERT_TRUE(QFile::link(dir.filePath("loop1"), dir.filePath("loop2")));
    const QString why = ResolveForSave(dir.filePath("loop1"), resolved);
    EXPECT_TRUE(why.endsWith(SystemText(ELOOP))) << why.toStdString();
    EXPECT_TRUE(resolved.isEmpty());
    EXPECT_FALSE(SaveFileAtomically(dir.filePath("loop1"), "x"));
}

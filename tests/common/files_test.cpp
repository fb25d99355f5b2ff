/*
 * Tests the file helpers in three groups: pure text work on names and time stamps, operations on
 * real files, and the packed DOS date with its 12-byte record. Tests that change files make their
 * own TempHome and build what they need in it, so they don't depend on each other's order. Size -1
 * stands for "no such file" throughout, and a packed date of 0 stands for "no date". The last test
 * checks the running program's own path and version texts against Qt's answers.
 */
#include "common/files.h"
#include "build_version.h"
#include "common/math_helpers.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// setPermissions replaces the whole set, so naming just the read flags takes the write permission
// away.
void MakeReadOnly(const QString& f)
{
    QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

TEST(Files, StampSuffix)
{
    // Each field is padded to two digits and the year keeps its last two, so 2000-02-29 gives
    // "_000229". Without seconds the time is cut and not rounded: 23:59:59 gives "2359".
    const struct { QDateTime t; const char* withSec; const char* noSec; } cases[] = {
        {QDateTime(QDate(2026, 12, 14), QTime(6, 5, 9)), "_261214_060509", "_261214_0605"},
        {QDateTime(QDate(2030, 1, 1), QTime(9, 5, 0)), "_300101_090500", "_300101_0905"},
        {QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59)), "_000229_235959", "_000229_2359"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StampSuffix(true, c.t), c.withSec);
        EXPECT_EQ(StampSuffix(false, c.t), c.noSec);
    }
}

TEST(Files, SplitFileName)
{
    // The folder keeps its final slash and the extension its dot, so the three parts joined give
    // the input again. Only the last dot of the name counts, and a dot in a folder name, as in
    // "/a.d/c", starts no extension.
    const struct { const char* in; const char* dir; const char* name; const char* ext; } cases[] = {
        {"/a/b.ini", "/a/", "b", ".ini"},
        {"/p/x.y.exe", "/p/", "x.y", ".exe"},
        {"b", "", "b", ""},
        {"/a.d/c", "/a.d/", "c", ""},
        {"/a/", "/a/", "", ""},
        {"rel/f.", "rel/", "f", "."},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        QString d, n, e;
        SplitFileName(c.in, d, n, e);
        EXPECT_EQ(d, c.dir) << c.in;
        EXPECT_EQ(n, c.name) << c.in;
        EXPECT_EQ(e, c.ext) << c.in;
    }
}

TEST(Files, ChangeExtToAndDirOrDefault)
{
    EXPECT_EQ(ChangeExtTo("/a/b.ini", "bak"), "/a/b.bak");
    EXPECT_EQ(ChangeExtTo("/a/b", "bak"), "/a/b.bak");
    // The dot belongs to the folder, so the new extension is appended and "/a.d/b" isn't cut at
    // ".d".
    EXPECT_EQ(ChangeExtTo("/a.d/b", "tmpini"), "/a.d/b.tmpini");
    EXPECT_EQ(ChangeExtTo("x.y.exe", "ini"), "x.y.ini");

    // A name without a folder gives the default. The slash before the name is dropped, both of
    // them in "a//b", except for the root, where "/" is all there is.
    const struct { const char* in; const char* want; } dirs[] = {
        {"/a/b/c.txt", "/a/b"}, {"c.txt", "DEF"}, {"", "DEF"}, {"/c.txt", "/"}, {"a//b", "a"}, {"/a/b/", "/a/b"},
    };
    for (const auto& c : dirs)
        EXPECT_EQ(DirOrDefault(c.in, "DEF"), c.want) << c.in;
}

TEST(Files, BackupReplacesAReadOnlyOlderBackup)
{
    testenv::TempHome home;
    const QString f = home.file("setup.ini"), bak = home.file("setup.bak");
    ASSERT_TRUE(testenv::writeFile(f, "new"));
    ASSERT_TRUE(testenv::writeFile(bak, "old"));
    // The older backup is write-protected to show that this doesn't stop BackupFile from replacing
    // it.
    MakeReadOnly(bak);
    BackupFile(f);
    EXPECT_FALSE(QFile::exists(f));
    EXPECT_EQ(testenv::readFile(bak), "new");

    BackupFile(f);   // no file any more: the backup stays
    EXPECT_EQ(testenv::readFile(bak), "new");

    // A file that already is a backup must not be deleted as its own "older backup".
    BackupFile(bak);
    EXPECT_EQ(testenv::readFile(bak), "new");
}

TEST(Files, ReadOnlyFilesAreClearedAndDeleted)
{
    testenv::TempHome home;
    const QString f = home.file("ro.txt");
    ASSERT_TRUE(testenv::writeFile(f, "x"));
    MakeReadOnly(f);
    EXPECT_EQ(GetFileInfo(f).Attr & faReadOnly, faReadOnly);
    ClearReadOnly(f);
    EXPECT_TRUE(QFile::permissions(f) & QFileDevice::WriteOwner);
    EXPECT_EQ(GetFileInfo(f).Attr & faReadOnly, 0);

    // The flag was cleared just above and has to be set again, or DeleteFileRO would meet an
    // ordinary file.
    MakeReadOnly(f);
    DeleteFileRO(f);
    EXPECT_FALSE(QFile::exists(f));
    DeleteFileRO(f);                   // missing: nothing happens
    // Clearing the flag on a missing file must not create it, which the next line checks.
    ClearReadOnly(home.file("none"));
    EXPECT_FALSE(QFile::exists(home.file("none")));
}

TEST(Files, FileInfoOfFiles)
{
    testenv::TempHome home;
    // An empty name, a missing file and a folder all report -1, which keeps them apart from an
    // empty file with size 0.
    EXPECT_EQ(GetFileInfo("").Size, -1);
    EXPECT_EQ(GetFileInfo(home.file("missing")).Size, -1);
    EXPECT_EQ(GetFileInfo(home.path()).Size, -1);   // a folder is no file

    const QString empty = home.file("empty.dat");
    ASSERT_TRUE(testenv::writeFile(empty, ""));
    TFileInfo e = GetFileInfo(empty);
    EXPECT_EQ(e.Size, 0);
    EXPECT_EQ(e.Attr, faArchive);

    const QString f = home.file(".hidden");
    ASSERT_TRUE(testenv::writeFile(f, "12345"));
    {
        // setFileTime needs an open file. The inner scope closes it again before GetFileInfo reads
        // the date.
        QFile h(f);
        ASSERT_TRUE(h.open(QIODevice::ReadWrite));
        ASSERT_TRUE(h.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 31)), QFileDevice::FileModificationTime));
    }
    const TFileInfo i = GetFileInfo(f);
    EXPECT_EQ(i.Size, 5);
    EXPECT_EQ(i.Attr, faArchive | faHidden);
    // DOS packing, from the top bit down: years since 1980 (2024 gives 44), month, day, hour,
    // minute and the seconds halved, so 31 is stored as 15.
    EXPECT_EQ(uint32_t(i.Date), (44u << 25) | (3u << 21) | (5u << 16) | (13u << 11) | (45u << 5) | 15u);

    EXPECT_EQ(FileSizeOf(f), 5);
    EXPECT_EQ(FileSizeOf(home.file("missing")), -1);
    EXPECT_EQ(FileSizeOf(home.path()), -1);
    // FileDateTime keeps the odd second 31, which the packed date above can't hold.
    EXPECT_EQ(FileDateTime(f), QDateTime(QDate(2024, 3, 5), QTime(13, 45, 31)));
    EXPECT_FALSE(FileDateTime(home.file("missing")).isValid());
    QString want;
    DateTimeText(0, want, QDateTime(QDate(2024, 3, 5), QTime(13, 45, 31)));
    EXPECT_EQ(FileDateText(f), want);
    EXPECT_EQ(FileDateText(home.file("missing")), "");
}

TEST(Files, FileInfoBytesAreLittleEndianWithReservedZero)
{
    TFileInfo i;
    // In two's complement -2 is 0xFFFFFFFE, written low byte first as FE FF FF FF.
    i.Size = -2;
    i.Date = int32_t(0x89ABCDEFu);
    i.Attr = 0x0121;
    // A value other than zero shows that ToBytes writes zeros here whatever the field holds.
    i.Reserved = 0xBEEF;
    const std::array<Byte, 12> want = {0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0x21, 0x01, 0, 0};
    EXPECT_EQ(i.ToBytes(), want);

    std::array<Byte, 12> in = want;
    in[10] = 0x55;   // junk in the reserved bytes is ignored
    in[11] = 0xAA;
    const TFileInfo o = TFileInfo::FromBytes(in);
    EXPECT_EQ(o.Size, -2);
    EXPECT_EQ(o.Date, int32_t(0x89ABCDEFu));
    EXPECT_EQ(o.Attr, 0x0121);
    EXPECT_EQ(o.Reserved, 0);
}

TEST(Files, DosDateTimeRangeAndRoundTrip)
{
    // The last moment the format can hold: seven year bits reach 1980 + 127 = 2107, and 58 is the
    // last even second.
    const QDateTime t(QDate(2107, 12, 31), QTime(23, 59, 58));
    EXPECT_EQ(FileDateToDateTime(DateTimeToFileDate(t)), t);
    EXPECT_LT(DateTimeToFileDate(t), 0);   // year bits reach bit 31
    // Odd seconds go down to the even second.
    EXPECT_EQ(FileDateToDateTime(DateTimeToFileDate(QDateTime(QDate(2020, 6, 1), QTime(1, 2, 3)))),
              QDateTime(QDate(2020, 6, 1), QTime(1, 2, 2)));
    // Dates before 1980 become the start of 1980-01-01 and lose their time: month 1 << 21 plus day
    // 1 << 16 is 0x00210000. Dates past 2107 go to the last moment instead.
    EXPECT_EQ(DateTimeToFileDate(QDateTime(QDate(1970, 1, 1), QTime(12, 0))), int32_t(0x00210000));
    EXPECT_EQ(DateTimeToFileDate(QDateTime(QDate(2300, 1, 1), QTime(0, 0))), DateTimeToFileDate(t));
    // An invalid time packs to 0, and 0 unpacks to an invalid time, so "no date" survives both
    // directions.
    EXPECT_EQ(DateTimeToFileDate(QDateTime()), 0);
    EXPECT_FALSE(FileDateToDateTime(0).isValid());           // month 0
    // The date half is a valid 1980-01-01. The low five bits are 31, and doubled they make 62
    // seconds.
    EXPECT_FALSE(FileDateToDateTime(0x0021001F).isValid());  // 62 seconds
}

TEST(Files, ProgramFileNameAndVersion)
{
    QString full, dir, name, ext;
    ExeNameParts(full, dir, name, ext);
    EXPECT_EQ(full, QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    EXPECT_EQ(dir + name + ext, full);
    EXPECT_TRUE(dir.endsWith('/'));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(ExeDir(), dir);
    EXPECT_EQ(ExeName(), name);

    QString summary, descr, version, legal;
    ExeVersionInfo(summary, descr, version, legal);
    EXPECT_EQ(version, ZEL_VERSION_TEXT);
    EXPECT_EQ(summary, QFileInfo(full).fileName() + ",  " + QString::number(QFileInfo(full).size()) + "  "
                           + FileDateText(full));
    EXPECT_FALSE(descr.isEmpty());
    EXPECT_FALSE(legal.isEmpty());
}

} // namespace

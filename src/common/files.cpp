/*
 * Handles file names, backups, file facts and the program's own identity texts. Name work goes
 * through SplitFileName, which looks only at the text and never at the disk. The facts gathered by
 * GetFileInfo use the packed date from DateTimeToFileDate and can be turned into a 12-byte record
 * and back. The program's name, folder and version summary all start from ExePath. The one lasting
 * state is the locale, fixed at the first call of LocaleFmt.
 */
#include "common/files.h"
#include "platform/file_reading.h"
#include "common/numeric_helpers.h"

#include "build_version.h"
#include "common/format.h"
#include "common/math_helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

const char* const ProductDescription = "ZelSoft - Zelto measuring device and tuner control";
const char* const ProductLegal = "Copyright (C) Quarix";

namespace {

QString ExePath()
{
    // Works before the application object exists too (early start-up, tools).
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Linux keeps a link to the running program here; applicationFilePath needs the application
    // object.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

} // namespace

std::array<Byte, TFileInfo::ByteSize> TFileInfo::ToBytes() const
{
    std::array<Byte, ByteSize> b{};
    // A Size of -1 goes out as four FF bytes, and the cast in FromBytes makes it -1 again.
    PutLE(&b[0], uint32_t(Size), 4);
    PutLE(&b[4], uint32_t(Date), 4);
    PutLE(&b[8], Attr, 2);
    // bytes 10 and 11 are reserved and go out as 0
    return b;
}

TFileInfo TFileInfo::FromBytes(const Byte* P)
{
    TFileInfo f;
    f.Size = int32_t(GetLE(P, 4));
    f.Date = int32_t(GetLE(P + 4, 4));
    f.Attr = uint16_t(GetLE(P + 8, 2));
    return f;
}

TFileInfo TFileInfo::FromBytes(const std::array<Byte, ByteSize>& B)
{
    return FromBytes(B.data());
}

int32_t DateTimeToFileDate(const QDateTime& T)
{
    if (!T.isValid())
        return 0;
    const QDateTime loc = T.toLocalTime();
    QDate d = loc.date();
    QTime t = loc.time();
    if (d.year() < 1980) {
        d = QDate(1980, 1, 1);
        t = QTime(0, 0, 0);
    } else if (d.year() > 2107) {
        d = QDate(2107, 12, 31);
        t = QTime(23, 59, 58);
    }
    // 2024-03-15 10:30:45 packs as 44, 3, 15, 10, 30, 22, and reads back with 44 seconds because
    // odd seconds are lost. From 2044 on the year sets bit 31, so the result is negative and must
    // not be compared as a signed number.
    const uint32_t v = (uint32_t(d.year() - 1980) << 25) | (uint32_t(d.month()) << 21)
                     | (uint32_t(d.day()) << 16) | (uint32_t(t.hour()) << 11)
                     | (uint32_t(t.minute()) << 5) | uint32_t(t.second() / 2);
    return int32_t(v);
}

QDateTime FileDateToDateTime(int32_t D)
{
    const uint32_t v = uint32_t(D);
    const QDate d(int(v >> 25) + 1980, int((v >> 21) & 0x0F), int((v >> 16) & 0x1F));
    const QTime t(int((v >> 11) & 0x1F), int((v >> 5) & 0x3F), int(v & 0x1F) * 2);
    // A packed 0 has month 0 and day 0, so it comes back as the invalid time it stands for.
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

QString StampSuffix(bool WithSec, const QDateTime& T)
{
    const QDate d = T.date();
    const QTime t = T.time();
    const QString yy = QString::number(d.year()).mid(2, 2);
    if (WithSec)
        return Format("_%s%.2d%.2d_%.2d%.2d%.2d", {yy, d.month(), d.day(), t.hour(), t.minute(), t.second()});
    return Format("_%s%.2d%.2d_%.2d%.2d", {yy, d.month(), d.day(), t.hour(), t.minute()});
}

// "a/b.tar.gz" splits into "a/", "b.tar" and ".gz"; ".profile" has an empty name and is all
// extension.
void SplitFileName(const QString& FileName, QString& Dir, QString& Name, QString& Ext)
{
    const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
    Dir = FileName.left(slash + 1);
    const QString base = FileName.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    Name = dot < 0 ? base : base.left(dot);
    Ext = dot < 0 ? QString() : base.mid(dot);
}

QString ChangeExtTo(const QString& FileName, const QString& Ext)
{
    QString dir, name, ext;
    SplitFileName(FileName, dir, name, ext);
    return dir + name + QLatin1Char('.') + Ext;
}

void ClearReadOnly(const QString& FileName)
{
    const QFileDevice::Permissions p = QFile::permissions(FileName);
    // The existence test matters because a missing file reports no permissions and would look
    // read-only.
    if (QFile::exists(FileName) && !(p & QFileDevice::WriteOwner))
        QFile::setPermissions(FileName, p | QFileDevice::WriteOwner);
}

void DeleteFileRO(const QString& FileName)
{
    ClearReadOnly(FileName);
    QFile::remove(FileName);
}

void BackupFile(const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        return;
    const QString bak = ChangeExtTo(FileName, QStringLiteral("bak"));
    if (bak == FileName)
        return;   // deleting the "older backup" would delete the file itself
    // QFile::rename does not overwrite, so the older backup must be gone first.
    DeleteFileRO(bak);
    QFile::rename(FileName, bak);
}

void ExeNameParts(QString& FullPath, QString& Dir, QString& Name, QString& Ext)
{
    FullPath = ExePath();
    SplitFileName(FullPath, Dir, Name, Ext);
}

QString ExeName()
{
    QString full, dir, name, ext;
    ExeNameParts(full, dir, name, ext);
    return name;
}

QString ExeDir()
{
    QString full, dir, name, ext;
    ExeNameParts(full, dir, name, ext);
    return dir;
}

QString DirOrDefault(const QString& Path, const QString& Default)
{
    QString dir, name, ext;
    SplitFileName(Path, dir, name, ext);
    if (dir.isEmpty())
        return Default;
    // The size test keeps "/" for the root, while "a//x" gives "a".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

TFileInfo GetFileInfo(const QString& Name)
{
    TFileInfo info;
    info.Size = -1;
    if (Name.isEmpty())
        return info;
    QFile f(Name);
    if (QString why; OpenRegularFile(f, why) != TOpenResult::Opened)
        return info;
    const qint64 size = f.size();
    f.close();
    // A plain cast would wrap: 4294967295 bytes would become -1, the mark of a missing file.
    info.Size = size > INT32_MAX ? INT32_MAX : int32_t(size);
    const QFileInfo fi(Name);
    info.Date = DateTimeToFileDate(fi.lastModified());
    uint16_t a = fi.isDir() ? faDirectory : faArchive;
    if (!(fi.permissions() & QFileDevice::WriteOwner))
        a |= faReadOnly;
    if (fi.fileName().startsWith(QLatin1Char('.')))
        a |= faHidden;
    info.Attr = a;
    return info;
}

QDateTime FileDateTime(const QString& FileName)
{
    const QFileInfo fi(FileName);
    return fi.exists() ? fi.lastModified() : QDateTime();
}

QString FileDateText(const QString& FileName)
{
    const QDateTime t = FileDateTime(FileName);
    QString s;
    if (t.isValid())
        DateTimeText(0, s, t);
    return s;
}

int64_t FileSizeOf(const QString& FileName)
{
    const QFileInfo fi(FileName);
    return fi.isFile() ? fi.size() : -1;
}

void ExeVersionInfo(QString& Summary, QString& Descr, QString& Version, QString& Legal)
{
    const QString path = ExePath();
    Summary = Format("%s,  %d  %s", {QFileInfo(path).fileName(), FileSizeOf(path), FileDateText(path)});
    Descr = QString::fromUtf8(ProductDescription);
    Version = QStringLiteral(ZEL_VERSION_TEXT);
    Legal = QString::fromUtf8(ProductLegal);
}

void InitFilesWin()
{
    LocaleFmt();
}

const QLocale& LocaleFmt()
{
    // Initialised once, even with several threads calling; a later change of the system locale is
    // not picked up.
    static const QLocale locale = QLocale::system();
    return locale;
}

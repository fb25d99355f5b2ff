/*
 * Packs a list of files into a zip archive that is built wholly in memory and then handed to
 * SaveFileAtomically. The list is checked first, then libzip writes into a buffer source, and
 * TakeBytes copies the finished bytes out of it. Every failure goes through Fail, which leaves the
 * archive on disk untouched.
 */
#include "platform/zip_files.h"
#include "platform/atomic_save.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <zip.h>

namespace {

QString ArchiveError(zip_t* Za)
{
    return QString::fromLocal8Bit(zip_strerror(Za));
}

QString ErrorText(zip_error_t* Ze)
{
    return QString::fromLocal8Bit(zip_error_strerror(Ze));
}

// A failed step: the archive is dropped unwritten.
int32_t Fail(zip_t* Za, QString* Error, const QString& Why)
{
    if (Error) *Error = Why;
    // Za is null when the failure comes before the archive is open or after zip_close has freed
    // it.
    if (Za) zip_discard(Za);
    return ZipWriteFailed;
}

// The bytes the archive was written into.
bool TakeBytes(zip_source_t* Mem, QByteArray& Out)
{
    if (zip_source_open(Mem) < 0) return false;
    bool ok = zip_source_seek(Mem, 0, SEEK_END) == 0;
    // The size is the position at the end; -1 marks a failed seek and skips the read.
    const zip_int64_t size = ok ? zip_source_tell(Mem) : -1;
    ok = ok && size >= 0 && zip_source_seek(Mem, 0, SEEK_SET) == 0;
    if (ok) {
        Out.resize(qsizetype(size));
        ok = zip_source_read(Mem, Out.data(), zip_uint64_t(size)) == size;
    }
    zip_source_close(Mem);
    return ok;
}

} // namespace

int32_t ZipFiles(const QStringList& Files, const QString& ZipName, QString* Error)
{
    if (Files.isEmpty()) return -1;
    QFileInfo zi(ZipName);
    // Only the last extension is replaced: "data.v2.bak" becomes "data.v2.zip".
    const QString archive = zi.path() + QLatin1Char('/') + zi.completeBaseName() + QStringLiteral(".zip");

    // What goes in, checked before anything is written: an archive holding none
    // of the files would only replace a good one with nothing.
    int32_t missing = 0;
    QStringList paths, entries;
    QSet<QString> seenPaths, seenEntries;
    for (const QString& f : Files) {
        const QFileInfo fi(f);
        // A folder is no file either, so it counts as missing.
        if (!fi.isFile()) {
            ++missing;
            continue;
        }
        const QString path = QDir::cleanPath(fi.absoluteFilePath());
        if (seenPaths.contains(path)) continue;   // the same file listed twice is packed once
        if (seenEntries.contains(fi.fileName()))
            return Fail(nullptr, Error, QStringLiteral("Two files are named \"%1\"").arg(fi.fileName()));
        seenPaths.insert(path);
        seenEntries.insert(fi.fileName());
        paths << path;
        entries << fi.fileName();
    }
    if (paths.isEmpty()) return missing;

    // The archive is made in memory and saved whole, so that an existing one is
    // replaced only by a complete new one.
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!mem) {
        const QString why = ErrorText(&ze);
        zip_error_fini(&ze);
        return Fail(nullptr, Error, archive + QStringLiteral(": ") + why);
    }
    // The archive takes over one reference to the buffer. This second one keeps the buffer alive
    // after zip_close, for TakeBytes.
    zip_source_keep(mem);
    zip_t* za = zip_open_from_source(mem, ZIP_TRUNCATE, &ze);
    if (!za) {
        const QString why = ErrorText(&ze);
        zip_error_fini(&ze);
        // A failed open takes over nothing, so both references are given back here.
        zip_source_free(mem);
        zip_source_free(mem);
        return Fail(nullptr, Error, archive + QStringLiteral(": ") + why);
    }
    zip_error_fini(&ze);
    auto failWith = [&](const QString& Why) {
        // Why was built before this call, while the archive that owns the error text still
        // existed.
        Fail(za, Error, Why);
        zip_source_free(mem);
        return ZipWriteFailed;
    };
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // libzip reads the contents only in zip_close, so a read error can first show there.
        zip_source_t* src = zip_source_file(za, QFile::encodeName(paths[i]).constData(), 0, -1);
        if (!src) return failWith(paths[i] + QStringLiteral(": ") + ArchiveError(za));
        const QByteArray entry = entries[i].toUtf8();
        const zip_int64_t idx = zip_file_add(za, entry.constData(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // Only a successful zip_file_add takes over the source.
            zip_source_free(src);
            return failWith(paths[i] + QStringLiteral(": ") + ArchiveError(za));
        }
        if (zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0) != 0)
            return failWith(paths[i] + QStringLiteral(": ") + ArchiveError(za));
    }
    // A failed zip_close leaves the archive open, so failWith can still discard it.
    if (zip_close(za) != 0) return failWith(archive + QStringLiteral(": ") + ArchiveError(za));
    QByteArray bytes;
    const bool taken = TakeBytes(mem, bytes);
    zip_source_free(mem);
    if (!taken) return Fail(nullptr, Error, archive + QStringLiteral(": the archive could not be assembled"));
    QString why;
    if (!SaveFileAtomically(archive, bytes, &why)) return Fail(nullptr, Error, archive + QStringLiteral(": ") + why);
    return missing;
}

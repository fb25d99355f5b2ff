#include "platform/zip_files.h"
#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace {

QString ArchiveError(zip_t* Za)
{
    return QString::fromLocal8Bit(zip_strerror(Za));
}

// A failed step: the archive is dropped unwritten.
int32_t Fail(zip_t* Za, QString* Error, const QString& Why)
{
    if (Error) *Error = Why;
    if (Za) zip_discard(Za);
    return ZipWriteFailed;
}

} // namespace

int32_t ZipFiles(const QStringList& Files, const QString& ZipName, QString* Error)
{
    if (Files.isEmpty()) return -1;
    QFileInfo zi(ZipName);
    const QString archive = zi.path() + QLatin1Char('/') + zi.completeBaseName() + QStringLiteral(".zip");

    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return Fail(nullptr, Error, archive + QStringLiteral(": ") + why);
    }
    int32_t missing = 0;
    for (const QString& f : Files) {
        const QFileInfo fi(f);
        if (!fi.isFile()) {
            ++missing;
            continue;
        }
        zip_source_t* src = zip_source_file(za, QFile::encodeName(fi.absoluteFilePath()).constData(), 0, -1);
        if (!src) return Fail(za, Error, f + QStringLiteral(": ") + ArchiveError(za));
        const QByteArray entry = fi.fileName().toUtf8();
        const zip_int64_t idx = zip_file_add(za, entry.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            return Fail(za, Error, f + QStringLiteral(": ") + ArchiveError(za));
        }
        if (zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0) != 0)
            return Fail(za, Error, f + QStringLiteral(": ") + ArchiveError(za));
    }
    if (zip_close(za) != 0) return Fail(za, Error, archive + QStringLiteral(": ") + ArchiveError(za));
    return missing;
}

/*
 * Turns a fuzz input held in memory into a file on disk, and aborts through Fail if that cannot be
 * done.
 */
#include "fuzz_support.h"
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace fuzz {

QString InputFile(const uint8_t* data, size_t size, const char* suffix)
{
    static QTemporaryDir dir;
    if (!dir.isValid()) Fail("no temporary folder");
    const QString path = dir.filePath(QStringLiteral("input") + QString::fromLatin1(suffix));
    QFile f(path);
    // Truncate drops the tail a longer earlier input left.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write the input file");
    if (f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        Fail("cannot write the input file");
    return path;
}

} // namespace fuzz

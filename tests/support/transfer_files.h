#pragma once
// The local side of the file-transfer tests over either link: files of known
// bytes, read back, and the device path they travel to.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace xfer {

// N bytes in a pattern that does not repeat within a data block.
inline QByteArray Pattern(int N)
{
    QByteArray b(N, '\0');
    for (int i = 0; i < N; ++i) b[i] = char((i * 31 + 7) & 0xFF);
    return b;
}

inline void WriteFile(const QString& Path, const QByteArray& Data)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

// The file's bytes; "<missing>" when there is no file, so that an empty file is told from none.
inline QByteArray ReadFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline std::vector<uint8_t> ToBytes(const QByteArray& B) { return std::vector<uint8_t>(B.begin(), B.end()); }

inline const QString DevPath = QStringLiteral("C:\\SRV\\ZEL.CFG");

} // namespace xfer

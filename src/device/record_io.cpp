/*
 * Stores strings as a length byte plus N bytes; a field that does not fit the buffer is skipped.
 */
#include "device/record_io.h"

void RecordWriter::Str(int Off, int N, const QString& S)
{
    if (!Fits(Off, N + 1)) return;
    QByteArray l1 = S.toLatin1();
    int len = l1.size() < N ? int(l1.size()) : N;
    p_[Off] = Byte(len);
    // With N = 4, "AB" becomes 2, 'A', 'B', 0, 0.
    for (int i = 0; i < N; ++i) p_[Off + 1 + i] = i < len ? Byte(l1[i]) : 0;
}

void RecordReader::Str(int Off, int N, QString& S)
{
    if (!Fits(Off, N + 1)) return;
    int len = p_[Off];
    if (len > N) len = N;
    S = QString::fromLatin1(reinterpret_cast<const char*>(p_ + Off + 1), len);
}

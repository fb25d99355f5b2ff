// The published result text and the byte number texts it is made of, against
// the program-wide formatter: any values (taken from the input's bits), any
// delimiter and separator give the same bytes as Format; and the decimal
// expansion the formatter rounds from is the C library's.
#include "app/dde_publisher.h"
#include "common/format.h"
#include "fuzz_support.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The input read as doubles, the last one repeated when it runs out.
struct TValues {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    double last = 0.0;
    double Next()
    {
        if (at + sizeof(double) <= size) {
            std::memcpy(&last, data + at, sizeof(double));
            at += sizeof(double);
        }
        return last;
    }
};

void Expect(const QByteArray& got, const QString& want, const char* what)
{
    if (got != want.toUtf8())
        fuzz::Fail(what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QChar seps[] = {QChar(u'.'), QChar(u','), QChar(char16_t(data[0] | 0x80u) << 4)};
    const QChar sep = seps[data[0] % 3];
    const int delim = int(data[1] % 5) - 1;   // one out of range too
    TValues v{data + 2, size - 2};
    ScopedDecimalSeparator use(sep);

    for (int i = 0; i < 4; ++i) {
        const double x = v.Next();
        if (std::isfinite(x) && x != 0.0) {
            // The expansion every text rounds from is the correctly rounded one.
            ScopedDecimalSeparator point(u'.');
            char c[64];
            std::snprintf(c, sizeof c, "%.17E", x);
            const QString want = QString::fromLatin1(c);
            const QString got = Format("%.18e", {x});
            const qsizetype we = want.indexOf(u'E'), ge = got.indexOf(u'E');
            if (got.left(ge) != want.left(we) || got.mid(ge + 1).toInt() != want.mid(we + 1).toInt())
                fuzz::Fail("eighteen-digit expansion");
        }
        for (int decimals = 0; decimals <= 18; decimals += 1 + i) {
            QByteArray b;
            AppendFixedUtf8(b, x, decimals, sep);
            Expect(b, Format("%.*f", {decimals, x}), "fixed text");
        }
        for (int precision = 1; precision <= 18; precision += 1 + i) {
            QByteArray b;
            AppendGeneralUtf8(b, x, precision, sep);
            Expect(b, Format("%.*g", {precision, x}), "general text");
        }
    }

    TZresults r;
    r.FreD = v.Next();
    r.Mag_m = v.Next();
    r.Pha_m = v.Next();
    r.Mag_z = v.Next();
    r.Pha_z = v.Next();
    r.Pinc = v.Next();
    r.Prfl = v.Next();
    r.Temp = v.Next();
    TDdeMotorData m;
    m.MmPerStep = v.Next();
    m.StubPos = {0, SmallInt(size * 7), SmallInt(-int(size)), SmallInt(data[1] << 7)};
    m.MS1 = data[0];
    m.MS2 = data[size - 1];
    r.ErrByte = data[1];
    const Byte stat = data[size / 2];
    const QString D = DdeDelimiterText(delim);
    const QString want = Format("%d%s%d%s%.3f%s%.3f%s%.1f%s%.3f%s%.1f%s%.5g%s%.5g%s%.1f%s%f%s%f%s%f%s%d%s%d%s",
                                {int(stat), D, int(r.ErrByte), D, r.FreD / 1000000.0, D, r.Mag_m, D, r.Pha_m, D,
                                 r.Mag_z, D, r.Pha_z, D, r.Pinc, D, r.Prfl, D, r.Temp, D,
                                 m.StubPos[1] * m.MmPerStep, D, m.StubPos[2] * m.MmPerStep, D,
                                 m.StubPos[3] * m.MmPerStep, D, int(m.MS1), D, int(m.MS2), D});
    QByteArray text;
    AppendDdeText(text, stat, r, m, delim, sep);
    Expect(text, want, "result text");
    if (BuildDdeText(stat, r, m, delim) != want)
        fuzz::Fail("result text as text");
    return 0;
}

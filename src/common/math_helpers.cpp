#include "common/math_helpers.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "platform/clock.h"
#include <cmath>

int32_t SetFirst(const TByteSet& S)
{
    for (int i = 0; i < int(S.size()); ++i)
        if (S.test(size_t(i))) return i;
    return -1;
}

int32_t SetLast(const TByteSet& S)
{
    for (int i = int(S.size()) - 1; i >= 0; --i)
        if (S.test(size_t(i))) return i;
    return -1;
}

QDateTime UtcNow() { return QDateTime::fromMSecsSinceEpoch(CurrentClock().WallMs(), Qt::UTC); }

uint16_t PeekWord(const void* P)
{
    const uint8_t* b = static_cast<const uint8_t*>(P);
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t PeekLong(const void* P)
{
    const uint8_t* b = static_cast<const uint8_t*>(P);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

double Pow10(double X) { return std::pow(10.0, X); }

// Callers derive loop bounds and scales from the result, so it is always a number:
// zero, negative and NaN input give -324 (below the logarithm of any positive double, and
// Pow10 of it is 0 again), +infinity gives 309 (Pow10 of it is infinity again).
double Log10D(double X)
{
    if (std::isnan(X) || X <= 0) return -324.0;
    if (std::isinf(X)) return 309.0;
    return std::log10(X);
}

// Non-finite X comes back unchanged: there are no digits to round, and a NaN or an
// infinity must not turn into a made-up number.
double RoundSig(int32_t N, double X, double Eps)
{
    if (!std::isfinite(X)) return X;
    double a = std::fabs(X);
    if (a <= std::fabs(Eps)) return 0;
    int e = N - int(std::ceil(std::log10(a)));
    // 10^e overflows for denormal X (e up to about 340): scale in two steps then.
    int e1 = e > 300 ? 300 : (e < -300 ? -300 : e);
    int e2 = e - e1;
    double k1 = std::pow(10.0, e1), k2 = std::pow(10.0, e2);
    double m = a * k1 * k2;
    // Beyond 2^53 every double is an integer already.
    double r = m < 9e15 ? double(Round(m)) : m;
    r = r / k1 / k2;
    return X < 0 ? -r : r;
}

void DateTimeText(Byte Fmt, QString& S, const QDateTime& T)
{
    const QDate d = T.date();
    const QTime t = T.time();
    const int mon = d.month();
    const QString monText = (mon >= 1 && mon <= 12) ? MonthAbbr[size_t(mon)] : QString();
    switch (Fmt) {
    case 0:
        S = Format("%2.2d-%s-%4.4d %2.2d:%2.2d:%2.2d",
                   {d.day(), monText, d.year(), t.hour(), t.minute(), t.second()});
        break;
    case 1:
        S = Format("%2.2d.%2.2d.%4.4d %2.2d:%2.2d:%2.2d",
                   {d.day(), mon, d.year(), t.hour(), t.minute(), t.second()});
        break;
    case 2:
        S = Format("%2.2d-%s-%4.4d %2.2d:%2.2d", {d.day(), monText, d.year(), t.hour(), t.minute()});
        break;
    default:
        break;
    }
}

void MinMaxIdx(const TArrD& A, int32_t From, int32_t To, double& Min, double& Max, int32_t& IMin,
               int32_t& IMax)
{
    if (A.empty()) {  // outside the contract: a defined answer instead of a read past the end
        Min = Max = 0;
        IMin = IMax = -1;
        return;
    }
    const int32_t last = int32_t(A.size()) - 1;
    if (From < 0) From = 0;
    if (From > last) From = last;  // a start beyond the end would read outside A
    if (To > last) To = last;
    Min = Max = A[size_t(From)];
    IMin = IMax = From;
    for (int32_t i = From + 1; i <= To; ++i) {
        const double v = A[size_t(i)];
        if (v < Min) { Min = v; IMin = i; }
        if (v > Max) { Max = v; IMax = i; }
    }
}

void MinMaxIdxTo(const TArrD& A, int32_t To, double& Min, double& Max, int32_t& IMin, int32_t& IMax)
{
    MinMaxIdx(A, 0, To, Min, Max, IMin, IMax);
}

/*
 * Turns numbers and format strings into text, building each number body in a char16_t buffer on
 * the stack before it is appended to a QString or recoded as UTF-8. Finite floats pass through
 * DecimalDigits, which leaves rounded digits in a Dec, and then through a layout routine that
 * places sign, separators, zeros and exponent; FloatToBuf limits the arguments and picks that
 * routine. FormatImpl walks the format string with a TFmtReader, whose argument position is moved
 * by indexes, stars and conversions alike, and hands arguments to NumberToBuf or AppendStringArg.
 * The only state kept between calls is the thread's decimal separator.
 */
#include "common/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Per thread: a DDE text may be made on the DDE sending thread, with the
// separator of its publication set there alone.
thread_local char16_t gDecimalSeparator = u'.';

constexpr int kMaxDigits = 18;   // digits of the decimal expansion we round from
constexpr int kNoLimit = 100000; // "no decimals limit" for DecimalDigits
constexpr int kMaxWidth = 4096;  // guards against absurd '*' widths
// The longest float body is a grouped fixed number: sign, 18 digits, 5 thousands separators, point
// and 18 decimals make 43 characters.
constexpr int kBufLen = 160;     // enough for every number body we write

// abs(X) = 0.d[0]d[1]...d[n-1] x 10^exp; n = 0 means zero.
struct Dec {
    // ASCII digits without a terminator. Only the first n are set, and the last of them is not
    // '0', so the layout routines put dropped zeros back themselves.
    char d[kMaxDigits];
    int n;
    // Number of digits before the point when positive: 1234.5 is "12345" with exp 4, and 0.05 is
    // "5" with exp -1.
    int exp;
    bool neg;
};

using U128 = unsigned __int128;

constexpr uint64_t kPow10_18 = 1000000000000000000u;

// Exact up to K = 38; 10^39 no longer fits in 128 bits.
constexpr U128 Pow10(int K)
{
    U128 p = 1;
    for (int i = 0; i < K; ++i) p *= 10;
    return p;
}

// Powers of ten up to 10^22: times a 53-bit mantissa they stay below 2^128.
constexpr int kFastPow10Max = 22;
constexpr auto kPow10 = [] {
    std::array<U128, kFastPow10Max + 1> t{};
    for (int k = 0; k <= kFastPow10Max; ++k) t[size_t(k)] = Pow10(k);
    return t;
}();

// Q / Div rounded to nearest, ties to even, as the exact conversion rounds.
uint64_t RoundedQuotient(U128 Q, U128 Div)
{
    U128 q = Q / Div;
    const U128 r = Q - q * Div;
    // Comparing r with Div - r finds the half without doubling r, which could overflow. 25 / 10
    // leaves 5 against 5 and stays at the even 2, while 35 / 10 goes from 3 to 4.
    const U128 rest = Div - r;
    if (r > rest || (r == rest && (q & 1))) ++q;
    return uint64_t(q);
}

// The 18 significant digits of Ax (finite, positive) correctly rounded and
// the exponent of the first, Ax ~ d.ddd x 10^E, by integer arithmetic for the
// sizes measured values have (1E-5 up to 2^64); false for the others, which
// take the general conversion.
bool Digits18(double Ax, char* Dig, int& E)
{
    uint64_t bits;
    std::memcpy(&bits, &Ax, sizeof bits);
    // The mask drops the sign bit. Exponent 0 (zero and subnormals) has no implicit leading one,
    // and 0x7FF is infinity or NaN, so neither fits the formula below.
    const int biased = int(bits >> 52) & 0x7FF;
    if (biased == 0 || biased == 0x7FF) return false;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int e = biased - 1075;   // Ax = m * 2^e
    uint64_t d = 0;
    if (e >= 0) {
        // m is below 2^53, so a shift of at most 11 still fits in 64 bits.
        if (e > 11) return false;   // 2^64 and more
        const uint64_t n = m << e;
        int len = 1;
        while (len < 20 && U128(n) >= kPow10[size_t(len)]) ++len;
        E = len - 1;
        if (len <= 18) {
            // Up to 18 digits the value is an exact integer and is padded with zeros; with 19 or
            // 20 digits it is divided by 10 or 100 and rounded.
            d = n * uint64_t(kPow10[size_t(18 - len)]);
        } else {
            d = RoundedQuotient(n, kPow10[size_t(len - 18)]);
        }
    } else {
        const int shift = -e;
        // floor(log10(Ax)) is G or G + 1, with 2^(e+52) <= Ax.
        int g = int(std::floor(double(e + 52) * 0.30102999566398119521));
        // Scaling by 10^k brings the integer part to 18 digits: for 1.5, g is 0, k is 17 and the
        // integer part becomes 150000000000000000.
        int k = 17 - g;
        if (k < 0 || k > kFastPow10Max || shift > 126) return false;
        U128 p = U128(m) * kPow10[size_t(k)];
        // The estimate g was one too low. For 10.0 it gives 0 and an integer part of 10^18, so g
        // becomes 1 and k 16. The product is formed again from m, because dividing p by ten could
        // lose the remainder needed for rounding.
        if ((p >> shift) >= kPow10_18) {
            ++g;
            --k;
            p = U128(m) * kPow10[size_t(k)];
        }
        E = g;
        const U128 q = p >> shift;
        const U128 r = p & ((U128(1) << shift) - 1);
        // The bits shifted out are the exact remainder, so comparing them with half a unit decides
        // the rounding, ties going to even.
        const U128 half = U128(1) << (shift - 1);
        d = uint64_t(q);
        if (r > half || (r == half && (d & 1))) ++d;
    }
    if (d == kPow10_18) {   // rounded up into one more digit
        d = kPow10_18 / 10;
        ++E;
    }
    // d has exactly 18 digits here, so filling from the back leaves no leading zero in Dig[0].
    for (int i = kMaxDigits - 1; i >= 0; --i) {
        Dig[i] = char('0' + d % 10);
        d /= 10;
    }
    return true;
}

// The class library's way: take the 18-digit expansion of X, then round it half
// away from zero to at most Precision significant digits and at most Decimals
// digits after the point. Trailing zeros are dropped. X must be finite.
void DecimalDigits(double X, int Precision, int Decimals, Dec& R)
{
    // Set for negative zero too, and for values that round to nothing. The layout routines
    // therefore test n before writing '-', so that -0.001 with two decimals reads "0.00".
    R.neg = std::signbit(X);
    R.n = 0;
    R.exp = 0;
    double ax = std::fabs(X);
    if (ax == 0.0) return;

    char dig[kMaxDigits];
    int exp = 0;
    if (Digits18(ax, dig, exp)) {
        ++exp;
    } else {
        // The general conversion gives "d.ddd...e-xx" with 17 decimals; the code below picks the
        // digits and the exponent out of that text.
        char buf[48];
        auto res = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific,
                                 kMaxDigits - 1);
        int k = 0;
        const char* p = buf;
        dig[k++] = *p++;
        if (*p == '.') ++p;
        while (p < res.ptr && *p != 'e' && k < kMaxDigits) dig[k++] = *p++;
        while (k < kMaxDigits) dig[k++] = '0';
        while (p < res.ptr && *p != 'e') ++p;
        int expSign = 1, e = 0;
        if (p < res.ptr) ++p;
        if (p < res.ptr && (*p == '-' || *p == '+')) { expSign = *p == '-' ? -1 : 1; ++p; }
        while (p < res.ptr) e = e * 10 + (*p++ - '0');
        // The scientific form has one digit before the point and Dec has none, hence the 1 added,
        // as in the fast branch.
        exp = expSign * e + 1;
    }

    long long keep = Precision;
    // Digits before the point plus the decimals wanted: 1234.567 with 2 decimals has exp 4, keeps
    // 6 digits and becomes 1234.57.
    if (Decimals < kNoLimit && (long long)exp + Decimals < keep) keep = (long long)exp + Decimals;
    // Below zero even the first digit lies past the rounding place: 0.004 with 1 decimal gives -1
    // and the result stays zero. With exactly 0 digits kept the first digit can still round up.
    if (keep < 0) return;
    if (keep > kMaxDigits) keep = kMaxDigits;
    int n = int(keep);
    // Looking at the first dropped digit alone is what makes this half away from zero: 0.125 with
    // 2 decimals becomes 0.13, not 0.12.
    if (n < kMaxDigits && dig[n] >= '5') {
        int i = n - 1;
        while (i >= 0 && dig[i] == '9') dig[i--] = '0';
        if (i < 0) {
            // 0.999.. rounded up to 1.000..: one more integer digit
            if (n == 0) n = 1;
            // 9.996 with 2 decimals keeps "999", turns into "100" and exp grows from 1 to 2,
            // giving 10. For 0.05 with 1 decimal nothing is kept, yet the carry makes the single
            // digit '1' with exp 0, which is 0.1.
            dig[0] = '1';
            for (int j = 1; j < n; ++j) dig[j] = '0';
            ++exp;
        } else {
            ++dig[i];
        }
    }
    while (n > 0 && dig[n - 1] == '0') --n;
    // Reached when no digit was kept and none carried in; R still holds the zero set at the top.
    if (n == 0) return;
    std::memcpy(R.d, dig, size_t(n));
    R.n = n;
    R.exp = exp;
}

int PutAscii(char16_t* b, const char* s)
{
    int k = 0;
    while (s[k]) { b[k] = char16_t(s[k]); ++k; }
    return k;
}

// Writes E with at least MinDigits digits, so -5 with 3 gives "E-005", and returns the length.
// Plus asks for a sign on zero and positive exponents too.
int PutExponent(char16_t* b, int E, int MinDigits, bool Plus)
{
    int k = 0;
    b[k++] = u'E';
    if (E < 0) { b[k++] = u'-'; E = -E; }
    else if (Plus) b[k++] = u'+';
    char tmp[12];
    int t = 0;
    // Runs at least once, so exponent 0 still gets a digit when MinDigits is 0.
    do { tmp[t++] = char('0' + E % 10); E /= 10; } while (E > 0);
    for (int i = t; i < MinDigits; ++i) b[k++] = u'0';
    while (t > 0) b[k++] = char16_t(tmp[--t]);
    return k;
}

// Writes exactly Precision digits, which must be 1 or more, refilling the zeros that DecimalDigits
// dropped. 0.00123 with 3 digits has exp -2 and is written with exponent -3, as "1.23E-003".
int ExponentToBuf(char16_t* b, double X, int Precision, int ExpDigits, char16_t Sep)
{
    Dec r;
    DecimalDigits(X, Precision, kNoLimit, r);
    int k = 0;
    if (r.neg && r.n > 0) b[k++] = u'-';
    b[k++] = r.n > 0 ? char16_t(r.d[0]) : u'0';
    if (Precision > 1) {
        b[k++] = Sep;
        for (int i = 1; i < Precision; ++i) b[k++] = i < r.n ? char16_t(r.d[i]) : u'0';
    }
    return k + PutExponent(b + k, r.n > 0 ? r.exp - 1 : 0, ExpDigits, true);
}

int FixedToBuf(char16_t* b, double X, int Decimals, char16_t Sep, char16_t Thousands)
{
    Dec r;
    DecimalDigits(X, kMaxDigits, Decimals, r);
    // Past 18 integer digits the expansion has no more digits to give, and the text would outgrow
    // the buffer.
    if (r.n > 0 && r.exp > kMaxDigits) return ExponentToBuf(b, X, 15, 3, Sep);
    int k = 0;
    if (r.neg && r.n > 0) b[k++] = u'-';
    if (r.n == 0 || r.exp <= 0) {
        b[k++] = u'0';
    } else {
        for (int i = 0; i < r.exp; ++i) {
            // A separator goes wherever a multiple of three digits is left: in 1234567 before the
            // 2 and before the 5.
            if (Thousands && i > 0 && (r.exp - i) % 3 == 0) b[k++] = Thousands;
            b[k++] = i < r.n ? char16_t(r.d[i]) : u'0';
        }
    }
    if (Decimals > 0) {
        b[k++] = Sep;
        for (int i = 0; i < Decimals; ++i) {
            // Decimal i sits at index exp + i of the digits. For 0.05 (exp -1) the first decimal
            // falls at -1 and is written as '0', the second at 0 and takes the '5'.
            int pos = r.exp + i;
            b[k++] = (r.n > 0 && pos >= 0 && pos < r.n) ? char16_t(r.d[pos]) : u'0';
        }
    }
    return k;
}

int GeneralToBuf(char16_t* b, double X, int Precision, int ExpDigits, char16_t Sep)
{
    Dec r;
    DecimalDigits(X, Precision, kNoLimit, r);
    int k = 0;
    if (r.n == 0) { b[k++] = u'0'; return k; }
    if (r.neg) b[k++] = u'-';
    // Tested on the rounded value: 999999.5 with 6 digits rounds to 1000000, whose exp of 7 is
    // over the precision, so it is written as "1E6" when no exponent padding is asked for.
    if (r.exp > Precision || r.exp < -3) {
        b[k++] = char16_t(r.d[0]);
        if (r.n > 1) {
            b[k++] = Sep;
            for (int i = 1; i < r.n; ++i) b[k++] = char16_t(r.d[i]);
        }
        return k + PutExponent(b + k, r.exp - 1, ExpDigits, false);
    }
    if (r.exp <= 0) {
        b[k++] = u'0';
        b[k++] = Sep;
        for (int i = r.exp; i < 0; ++i) b[k++] = u'0';
        for (int i = 0; i < r.n; ++i) b[k++] = char16_t(r.d[i]);
        return k;
    }
    for (int i = 0; i < r.exp; ++i) b[k++] = i < r.n ? char16_t(r.d[i]) : u'0';
    if (r.n > r.exp) {
        b[k++] = Sep;
        for (int i = r.exp; i < r.n; ++i) b[k++] = char16_t(r.d[i]);
    }
    return k;
}

int FloatToBuf(char16_t* b, double X, TFloatFormat Form, int Precision, int Digits, char16_t Sep)
{
    // DecimalDigits needs a finite X, so NaN and the infinities are written here and do not reach
    // it.
    if (std::isnan(X)) return PutAscii(b, "NAN");
    if (std::isinf(X)) return PutAscii(b, X < 0 ? "-INF" : "INF");
    auto lim = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    switch (Form) {
    case ffExponent:
        // The limits keep digit counts within the 18 that Dec can hold and the text within the
        // caller's buffer, whatever the format string asked for.
        return ExponentToBuf(b, X, lim(Precision, 1, kMaxDigits), lim(Digits, 0, 4), Sep);
    case ffFixed:
        return FixedToBuf(b, X, lim(Digits, 0, kMaxDigits), Sep, 0);
    case ffNumber:
        return FixedToBuf(b, X, lim(Digits, 0, kMaxDigits), Sep, Sep == u',' ? u'.' : u',');
    case ffGeneral:
    default:
        return GeneralToBuf(b, X, lim(Precision, 1, kMaxDigits), lim(Digits, 0, 4), Sep);
    }
}

// Digits of Mag in Base (10 or 16), at least MinDigits of them, after an optional '-'.
int IntToBuf(char16_t* b, uint64_t Mag, bool Neg, int MinDigits, int Base)
{
    // The largest 64-bit value takes 20 decimal digits, collected here in reverse.
    char tmp[24];
    int t = 0;
    do {
        int d = int(Mag % uint64_t(Base));
        tmp[t++] = char(d < 10 ? '0' + d : 'A' + d - 10);
        Mag /= uint64_t(Base);
    } while (Mag > 0);
    int k = 0;
    if (Neg) b[k++] = u'-';
    // A '*' precision can be as large as 4096, so zero padding stops at 130 digits to stay inside
    // a kBufLen buffer with room for the sign.
    if (MinDigits > kBufLen - 30) MinDigits = kBufLen - 30;
    for (int i = t; i < MinDigits; ++i) b[k++] = u'0';
    while (t > 0) b[k++] = char16_t(tmp[--t]);
    return k;
}

// Unsigned view of an argument for %u and %x: negative values of 32-bit range
// are taken as 32-bit two's complement, like an Integer argument would be.
uint64_t UnsignedOf(const FmtArg& A)
{
    switch (A.kind()) {
    case FmtArg::kInt: {
        int64_t v = A.asInt();
        // -1 becomes 4294967295 (FFFFFFFF in hex), whereas -3000000000 lies outside 32 bits and
        // keeps its 64-bit pattern.
        if (v < 0 && v >= INT32_MIN) return uint64_t(uint32_t(int32_t(v)));
        return uint64_t(v);
    }
    case FmtArg::kUInt: return A.asUInt();
    case FmtArg::kFloat: {
        double d = std::trunc(A.asFloat());
        // Converting a double outside the integer's range is undefined, so such values give 0. The
        // condition is negated so that NaN, which fails every comparison, is caught as well.
        if (!(d > -9.2e18 && d < 1.8e19)) return 0;
        return d < 0 ? uint64_t(int64_t(d)) : uint64_t(d);
    }
    case FmtArg::kChar: return A.asChar();
    default: return 0;
    }
}

bool IsNumberArg(const FmtArg& A)
{
    return A.kind() == FmtArg::kInt || A.kind() == FmtArg::kUInt || A.kind() == FmtArg::kFloat ||
           A.kind() == FmtArg::kChar;
}

// Integers beyond 2^53 may be rounded to the nearest double here: 9007199254740993 becomes
// 9007199254740992.
double FloatOf(const FmtArg& A)
{
    switch (A.kind()) {
    case FmtArg::kInt: return double(A.asInt());
    case FmtArg::kUInt: return double(A.asUInt());
    case FmtArg::kFloat: return A.asFloat();
    case FmtArg::kChar: return double(A.asChar());
    default: return 0.0;
    }
}

int IntArgToBuf(char16_t* b, const FmtArg& A, int MinDigits)
{
    switch (A.kind()) {
    case FmtArg::kInt: {
        int64_t v = A.asInt();
        // Subtracting in unsigned arithmetic gives the magnitude of the lowest int64_t too, where
        // -v would overflow.
        return IntToBuf(b, v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0, MinDigits, 10);
    }
    case FmtArg::kUInt: return IntToBuf(b, A.asUInt(), false, MinDigits, 10);
    case FmtArg::kChar: return IntToBuf(b, A.asChar(), false, MinDigits, 10);
    case FmtArg::kFloat: {
        double d = std::trunc(A.asFloat());
        // NaN would pass both limits below unchanged, and its conversion to an integer is
        // undefined. The limits themselves lie just inside the int64_t range.
        if (std::isnan(d)) d = 0;
        if (d > 9.2e18) d = 9.2e18;
        if (d < -9.2e18) d = -9.2e18;
        int64_t v = int64_t(d);
        return IntToBuf(b, v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0, MinDigits, 10);
    }
    default: return 0;
    }
}

// The result lies in -1..kMaxWidth. Negative values all become -1, which reads as "no precision";
// an argument that is not an integer counts as 0.
int IntOfStar(const FmtArg& A)
{
    int64_t v = 0;
    if (A.kind() == FmtArg::kInt) v = A.asInt();
    else if (A.kind() == FmtArg::kUInt) v = A.asUInt() > uint64_t(kMaxWidth) ? kMaxWidth : int64_t(A.asUInt());
    if (v > kMaxWidth) v = kMaxWidth;
    if (v < -1) v = -1;
    return int(v);
}

// A zero or negative N adds nothing, so callers pass width minus length without checking it.
// Blocks are at most 32 long, and kSpaces must hold that many.
void AppendSpaces(QString& Out, int N)
{
    static const char16_t kSpaces[] = u"                                ";
    while (N > 0) {
        int k = N > 32 ? 32 : N;
        Out.append(reinterpret_cast<const QChar*>(kSpaces), k);
        N -= k;
    }
}

// Appends S (N bytes of UTF-8, usually plain ASCII) without a temporary string
// in the common ASCII case.
void AppendUtf8(QString& Out, const char* S, qsizetype N)
{
    for (qsizetype i = 0; i < N; ++i) {
        if (uchar(S[i]) >= 0x80) { Out.append(QString::fromUtf8(S, N)); return; }
    }
    Out.append(QLatin1StringView(S, N));
}

// The two overloads let FormatImpl copy literal text the same way from a byte string and from a
// QString.
void AppendLiteral(QString& Out, const char* S, qsizetype N) { AppendUtf8(Out, S, N); }
void AppendLiteral(QString& Out, const QChar* S, qsizetype N) { Out.append(S, N); }

// Going through uchar keeps a byte such as 0xE9 at 0x00E9; a signed char would be extended to
// 0xFFE9.
inline char16_t CodeOf(char C) { return char16_t(uchar(C)); }
inline char16_t CodeOf(QChar C) { return C.unicode(); }

void AppendPadded(QString& Out, const char16_t* B, int Len, int Width, bool Left)
{
    if (!Left) AppendSpaces(Out, Width - Len);
    Out.append(reinterpret_cast<const QChar*>(B), Len);
    if (Left) AppendSpaces(Out, Width - Len);
}

void AppendStringArg(QString& Out, const FmtArg& A, int Width, int Prec, bool Left)
{
    char16_t nb[kBufLen];
    switch (A.kind()) {
    case FmtArg::kStr: {
        const QString& s = A.asStr();
        qsizetype len = s.size();
        // The cut comes before the padding, so "%5.2s" of "abc" gives three spaces and "ab".
        if (Prec >= 0 && Prec < len) len = Prec;
        if (!Left) AppendSpaces(Out, Width - int(len));
        Out.append(s.constData(), len);
        if (Left) AppendSpaces(Out, Width - int(len));
        return;
    }
    case FmtArg::kCStr: {
        const char* c = A.asCStr();
        if (!c) c = "";
        qsizetype n = qsizetype(std::strlen(c));
        // In pure ASCII a byte is a character, so width and precision can count bytes. Other text
        // is converted first, otherwise a cut could split a multi-byte sequence.
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) ascii = uchar(c[i]) < 0x80;
        if (!ascii) {
            QString s = QString::fromUtf8(c, n);
            // FmtArg only points to s, which outlives this call; the text then takes the kStr
            // branch.
            AppendStringArg(Out, FmtArg(s), Width, Prec, Left);
            return;
        }
        if (Prec >= 0 && Prec < n) n = Prec;
        if (!Left) AppendSpaces(Out, Width - int(n));
        Out.append(QLatin1StringView(c, n));
        if (Left) AppendSpaces(Out, Width - int(n));
        return;
    }
    case FmtArg::kChar: {
        nb[0] = A.asChar();
        AppendPadded(Out, nb, Prec == 0 ? 0 : 1, Width, Left);
        return;
    }
    case FmtArg::kFloat: {
        int len = FloatToBuf(nb, A.asFloat(), ffGeneral, 15, 0, gDecimalSeparator);
        // Precision cuts characters here and does not round: 3.14159 with "%.4s" gives "3.14".
        if (Prec >= 0 && Prec < len) len = Prec;
        AppendPadded(Out, nb, len, Width, Left);
        return;
    }
    default: {
        int len = IntArgToBuf(nb, A, 0);
        if (Prec >= 0 && Prec < len) len = Prec;
        AppendPadded(Out, nb, len, Width, Left);
        return;
    }
    }
}

// A format string being read: where the reading is, and the next argument.
template <typename Ch>
struct TFmtReader {
    // Both ranges are borrowed from the caller of Format and must outlive the reader; p does not
    // own or change the text.
    const Ch* p;
    const Ch* end;
    const FmtArg* args;
    size_t nArgs;
    // Can lie past nArgs after a large index, so it is compared with nArgs before each use.
    size_t argi = 0;

    // Digits into V, held at kMaxWidth; false when there were none.
    bool ReadNum(int& V)
    {
        bool any = false;
        // Cleared even when no digit follows, so "%.f" means precision 0 and not the default of 2.
        V = 0;
        while (p < end && CodeOf(*p) >= u'0' && CodeOf(*p) <= u'9') {
            // Once V reaches the limit further digits are skipped but still consumed. This keeps V
            // far from overflow: "99999" stops at 9999 and is then cut to 4096.
            if (V < kMaxWidth) V = V * 10 + (CodeOf(*p) - u'0');
            ++p;
            any = true;
        }
        if (V > kMaxWidth) V = kMaxWidth;
        return any;
    }
    // A '*' takes its value from the next argument.
    int StarArg() { return argi < nArgs ? IntOfStar(args[argi++]) : 0; }

    // [index ":"] picks the argument the conversion takes; without the ':' it
    // was not an index, and the reading goes back.
    void ReadIndex()
    {
        const Ch* save = p;
        int idx = 0;
        if (p < end && CodeOf(*p) == u'*') {
            ++p;
            if (p < end && CodeOf(*p) == u':') { idx = StarArg(); argi = size_t(idx < 0 ? 0 : idx); ++p; }
            else p = save;
        } else if (ReadNum(idx) && p < end && CodeOf(*p) == u':') {
            // Indexes count from 0, so "%1:s" takes the second argument, and a following plain
            // conversion goes on with the third.
            argi = size_t(idx);
            ++p;
        } else {
            // In "%5d" the 5 was read as a possible index; going back lets it be read again as the
            // width.
            p = save;
        }
    }

    // ["-"] [width] ["." precision]; no precision is -1.
    void ReadWidthAndPrecision(bool& Left, int& Width, int& Prec)
    {
        Left = false;
        if (p < end && CodeOf(*p) == u'-') { Left = true; ++p; }
        Width = 0;
        // A negative width from '*' becomes 0 and does not switch to left-justified.
        if (p < end && CodeOf(*p) == u'*') { Width = StarArg(); ++p; if (Width < 0) Width = 0; }
        else ReadNum(Width);
        Prec = -1;
        if (p < end && CodeOf(*p) == u'.') {
            ++p;
            if (p < end && CodeOf(*p) == u'*') { Prec = StarArg(); ++p; }
            else ReadNum(Prec);
        }
    }
};

bool IsConversion(char16_t Conv)
{
    return Conv == u'd' || Conv == u'u' || Conv == u'x' || Conv == u's' || Conv == u'f' || Conv == u'e' ||
           Conv == u'g' || Conv == u'n' || Conv == u'm';
}

// The body of number argument A by conversion Conv (lower case) in B; its length.
int NumberToBuf(char16_t* B, char16_t Conv, const FmtArg& A, int Prec)
{
    switch (Conv) {
    case u'd': return IntArgToBuf(B, A, Prec);
    case u'u': return IntToBuf(B, UnsignedOf(A), false, Prec, 10);
    case u'x': return IntToBuf(B, UnsignedOf(A), false, Prec, 16);
    case u'f': return FloatToBuf(B, FloatOf(A), ffFixed, kMaxDigits, Prec < 0 ? 2 : Prec, gDecimalSeparator);
    case u'n':
    case u'm': return FloatToBuf(B, FloatOf(A), ffNumber, kMaxDigits, Prec < 0 ? 2 : Prec, gDecimalSeparator);
    case u'e': return FloatToBuf(B, FloatOf(A), ffExponent, Prec < 0 ? 15 : Prec, 3, gDecimalSeparator);
    // The exponent has three digits but no plus sign, so 1e20 is written as "1E020".
    case u'g': return FloatToBuf(B, FloatOf(A), ffGeneral, Prec < 0 ? 15 : Prec, 3, gDecimalSeparator);
    default: return 0;
    }
}

template <typename Ch>
QString FormatImpl(const Ch* Fmt, qsizetype FmtLen, std::initializer_list<FmtArg> Args)
{
    QString out;
    // The 24 extra characters are a guess that saves reallocations; out grows when more is needed.
    out.reserve(FmtLen + 24);
    TFmtReader<Ch> r{Fmt, Fmt + FmtLen, Args.begin(), Args.size()};
    char16_t nb[kBufLen];

    while (r.p < r.end) {
        const Ch* run = r.p;
        while (r.p < r.end && CodeOf(*r.p) != u'%') ++r.p;
        if (r.p > run) AppendLiteral(out, run, r.p - run);
        if (r.p >= r.end) break;
        // Remembers the '%' so that an unknown or unfinished conversion can be copied to the
        // output as it stands.
        const Ch* spec = r.p++;
        if (r.p >= r.end) { out.append(QChar(u'%')); break; }
        if (CodeOf(*r.p) == u'%') { out.append(QChar(u'%')); ++r.p; continue; }

        r.ReadIndex();
        bool left = false;
        int width = 0, prec = -1;
        r.ReadWidthAndPrecision(left, width, prec);
        if (r.p >= r.end) { AppendLiteral(out, spec, r.p - spec); break; }
        char16_t conv = CodeOf(*r.p++);
        if (conv >= u'A' && conv <= u'Z') conv = char16_t(conv - u'A' + u'a');

        if (!IsConversion(conv)) { AppendLiteral(out, spec, r.p - spec); continue; }
        // The loop goes on after a missing argument, since literal text may follow and a later
        // index can lead back to an existing argument.
        if (r.argi >= r.nArgs) continue;  // missing argument: nothing to write
        // The position moves on before the type is checked, so a text given to a number conversion
        // is still used up and later arguments stay in step.
        const FmtArg& a = r.args[r.argi++];
        if (conv == u's') { AppendStringArg(out, a, width, prec, left); continue; }
        if (!IsNumberArg(a)) continue;  // a number conversion of a text writes nothing
        AppendPadded(out, nb, NumberToBuf(nb, conv, a, prec), width, left);
    }
    return out;
}

} // namespace

QString Format(const char* fmt, std::initializer_list<FmtArg> args)
{
    if (!fmt) return QString();
    return FormatImpl(fmt, qsizetype(std::strlen(fmt)), args);
}

QString Format(const QString& fmt, std::initializer_list<FmtArg> args)
{
    return FormatImpl(fmt.constData(), fmt.size(), args);
}

QChar DecimalSeparator() { return QChar(gDecimalSeparator); }
void SetDecimalSeparator(QChar C) { gDecimalSeparator = C.unicode(); }

void AppendFloatText(QString& Out, double X, TFloatFormat Form, int Precision, int Digits, QChar Sep)
{
    char16_t nb[kBufLen];
    int len = FloatToBuf(nb, X, Form, Precision, Digits, Sep.unicode());
    Out.append(reinterpret_cast<const QChar*>(nb), len);
}

namespace {

// B's Len characters as UTF-8: plain ASCII but for a separator of another script.
int BufToUtf8(char* Out, const char16_t* B, int Len)
{
    int k = 0;
    for (int i = 0; i < Len; ++i) {
        const char16_t c = B[i];
        if (c < 0x80) {
            Out[k++] = char(c);
        } else if (c < 0x800) {
            // Two bytes hold 11 bits: the separator U+066B becomes D9 AB.
            Out[k++] = char(0xC0 | (c >> 6));
            Out[k++] = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xE000) {
            Out[k++] = '?';   // a lone surrogate: what QString::toUtf8 writes for one
        } else {
            Out[k++] = char(0xE0 | (c >> 12));
            Out[k++] = char(0x80 | ((c >> 6) & 0x3F));
            Out[k++] = char(0x80 | (c & 0x3F));
        }
    }
    return k;
}

static_assert(NumberUtf8Max >= 3 * kBufLen, "room for every number body in UTF-8");

} // namespace

int WriteIntUtf8(char* Out, int64_t V)
{
    char16_t nb[kBufLen];
    // A minimum of -1 digits means no zero padding, as for a plain "%d".
    return BufToUtf8(Out, nb, IntToBuf(nb, V < 0 ? 0 - uint64_t(V) : uint64_t(V), V < 0, -1, 10));
}

int WriteFixedUtf8(char* Out, double X, int Decimals, QChar Sep)
{
    char16_t nb[kBufLen];
    return BufToUtf8(Out, nb, FloatToBuf(nb, X, ffFixed, kMaxDigits, Decimals < 0 ? 2 : Decimals, Sep.unicode()));
}

int WriteGeneralUtf8(char* Out, double X, int Precision, QChar Sep)
{
    char16_t nb[kBufLen];
    return BufToUtf8(Out, nb, FloatToBuf(nb, X, ffGeneral, Precision < 0 ? 15 : Precision, 3, Sep.unicode()));
}

void AppendIntUtf8(QByteArray& Out, int64_t V)
{
    char b[NumberUtf8Max];
    Out.append(b, WriteIntUtf8(b, V));
}

void AppendFixedUtf8(QByteArray& Out, double X, int Decimals, QChar Sep)
{
    char b[NumberUtf8Max];
    Out.append(b, WriteFixedUtf8(b, X, Decimals, Sep));
}

void AppendGeneralUtf8(QByteArray& Out, double X, int Precision, QChar Sep)
{
    char b[NumberUtf8Max];
    Out.append(b, WriteGeneralUtf8(b, X, Precision, Sep));
}

QString FloatToStrGeneral(double X)
{
    char16_t nb[kBufLen];
    int len = FloatToBuf(nb, X, ffGeneral, 15, 0, gDecimalSeparator);
    return QString(reinterpret_cast<const QChar*>(nb), len);
}

QString ExtToStr(double X)
{
    // One extra place in front, so the space for a missing minus can be added without moving the
    // text.
    char16_t nb[kBufLen + 1];
    int len = FloatToBuf(nb + 1, X, ffExponent, 15, 4, u'.');
    if (nb[1] == u'-') return QString(reinterpret_cast<const QChar*>(nb + 1), len);
    nb[0] = u' ';
    return QString(reinterpret_cast<const QChar*>(nb), len + 1);
}

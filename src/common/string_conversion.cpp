/*
 * Reads numbers, tokens and key = value pairs out of text and writes numbers back as text. Reading
 * starts with TrimView; integers are then parsed digit by digit, while floats pass a grammar check
 * that leaves an ASCII copy for std::from_chars. The Lim functions add limits and defaults to
 * these readers. The cutting functions do their work on views, and the QString forms wrap them.
 * Number output is formatted and tidied with '.', and FloatToStrN puts in the program's separator
 * last.
 */
#include "common/string_conversion.h"

#include "common/numeric_helpers.h"

#include <charconv>
#include <cfloat>
#include <cmath>

namespace {

// The result looks into the caller's characters, so that text must outlive it.
QStringView TrimView(QStringView S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && S[b].unicode() <= u' ') ++b;
    while (e > b && S[e - 1].unicode() <= u' ') --e;
    return S.mid(b, e - b);
}

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// Checks the float grammar and copies the text as ASCII into Buf (Sep read as '.').
bool FloatTextToAscii(QStringView S, char16_t Sep, char* Buf, int BufLen, int& Len)
{
    S = TrimView(S);
    // Each character read writes at most one to Buf, so this length test is what keeps the writes
    // below within BufLen.
    if (S.isEmpty() || S.size() >= BufLen) return false;
    qsizetype i = 0, n = S.size();
    Len = 0;
    auto at = [&](qsizetype k) { return S[k].unicode(); };
    // A leading '+' is skipped, not copied, because std::from_chars accepts only a minus sign
    // there.
    if (at(i) == u'+') ++i;
    else if (at(i) == u'-') { Buf[Len++] = '-'; ++i; }
    int mantDigits = 0;
    while (i < n && IsDigit(at(i))) { Buf[Len++] = char(at(i++)); ++mantDigits; }
    if (i < n && at(i) == Sep) {
        Buf[Len++] = '.';
        ++i;
        while (i < n && IsDigit(at(i))) { Buf[Len++] = char(at(i++)); ++mantDigits; }
    }
    // Digits on one side of the separator are enough: "5." and ".5" pass, a lone "." does not.
    if (mantDigits == 0) return false;
    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        Buf[Len++] = 'e';
        ++i;
        if (i < n && (at(i) == u'+' || at(i) == u'-')) Buf[Len++] = char(at(i++));
        int expDigits = 0;
        while (i < n && IsDigit(at(i))) { Buf[Len++] = char(at(i++)); ++expDigits; }
        if (expDigits == 0) return false;
    }
    return i == n;
}

bool ParseFloatWith(QStringView S, char16_t Sep, double& X)
{
    char buf[400];
    int len = 0;
    if (!FloatTextToAscii(S, Sep, buf, int(sizeof buf), len)) return false;
    double v = 0;
    auto r = std::from_chars(buf, buf + len, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Tell underflow (a tiny value, read as 0) from overflow (not a number).
        long double lv = 0;
        auto r2 = std::from_chars(buf, buf + len, lv, std::chars_format::general);
        // Where long double has the wider range, 1E-400 arrives here as a tiny value and narrows
        // to 0, while 1E400 is above DBL_MAX and is refused.
        if (r2.ec != std::errc() || std::fabs(lv) > DBL_MAX) return false;
        v = double(lv);
    } else if (r.ec != std::errc() || r.ptr != buf + len) {
        return false;
    }
    if (!std::isfinite(v)) return false;
    X = v;
    return true;
}

} // namespace

QString TrimCtl(const QString& S) { return TrimView(S).toString(); }

bool TryStrToInt(QStringView S, int32_t& N)
{
    S = TrimView(S);
    if (S.isEmpty()) return false;
    qsizetype i = 0;
    bool neg = false;
    if (S[0] == u'+' || S[0] == u'-') { neg = S[0] == u'-'; ++i; }
    int base = 10;
    if (i < S.size() && S[i] == u'$') { base = 16; ++i; }
    if (i >= S.size()) return false;
    int64_t v = 0;
    for (; i < S.size(); ++i) {
        char16_t c = S[i].unicode();
        int d;
        if (IsDigit(c)) d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        v = v * base + d;
        // Stopping here keeps v at 2^32 or less before the next multiplication, so a text of any
        // length cannot overflow the 64-bit sum.
        if (v > (int64_t(1) << 32)) return false;
    }
    if (neg) v = -v;
    // Hex texts cover the whole 32-bit pattern ($FFFFFFFF is -1).
    if (base == 16 && !neg && v <= int64_t(UINT32_MAX)) { N = int32_t(uint32_t(v)); return true; }
    // Decimal and negated hex texts must fit the signed range: "-$10" gives -16, "2147483648" is
    // refused. N is left untouched on failure.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    N = int32_t(v);
    return true;
}

bool TryStrToFloatDot(QStringView S, double& X) { return ParseFloatWith(S, u'.', X); }

bool TryStrToFloatProgram(QStringView S, double& X)
{
    return ParseFloatWith(S, DecimalSeparator().unicode(), X);
}

// Default is itself brought within Lo..Hi before it is returned. A text beyond 32 bits counts as
// unreadable, so "99999999999" gives Default and not Hi, even with ClampIt.
int32_t StrToIntLim(const QString& S, int32_t Default, int32_t Lo, int32_t Hi, bool ClampIt)
{
    int32_t v = 0;
    if (!TryStrToInt(S, v)) return Clamp(Lo, Default, Hi);
    if (v < Lo) return ClampIt ? Lo : Clamp(Lo, Default, Hi);
    if (v > Hi) return ClampIt ? Hi : Clamp(Lo, Default, Hi);
    return v;
}

double StrToFloatLim(const QString& S, bool ClampIt, int32_t& Err, double Default, double Lo,
                     double Hi)
{
    QString t = TrimCtl(S);
    // "1,5" reads as 1.5, but "1,234.5" becomes a text with two points and ends as Err 1. Default
    // is returned as given, without being held to Lo..Hi.
    t.replace(u',', u'.');
    double x = 0;
    if (!TryStrToFloatDot(t, x)) { Err = 1; return Default; }
    if (x < Lo) { Err = 2; return ClampIt ? Lo : Default; }
    if (x > Hi) { Err = 3; return ClampIt ? Hi : Default; }
    Err = 0;
    return x;
}

bool ParseIntAfter(QString& S, const QString& Prefix, int32_t& N, int32_t Lo, int32_t Hi)
{
    // The prefix is removed by length alone, without being compared, so the caller must already
    // know that S starts with it. S stays shortened when the number turns out unreadable.
    S.remove(0, Prefix.size());
    int32_t v = 0;
    if (!TryStrToInt(S, v)) return false;
    // N is stored before the range test, so an out-of-range number returns false with N changed;
    // an unreadable one leaves N alone.
    N = v;
    return Lo <= v && v <= Hi;
}

bool StrIsTrue(const QString& S)
{
    // Only the first character decides: "yes", "True" and "10" are true, while a leading space
    // makes the text false.
    if (S.isEmpty()) return false;
    char16_t c = S[0].toUpper().unicode();
    return c == u'1' || c == u'T' || c == u'Y';
}

QString LongToStr(int32_t N) { return QString::number(N); }

void CutToken(QStringView& S, QChar Delim, QStringView& Token)
{
    S = TrimView(S);
    qsizetype pos = -1;
    for (qsizetype i = 0; i < S.size(); ++i) {
        QChar c = S[i];
        // Space and tab stand for each other as delimiters; any other delimiter matches only
        // itself.
        if (c == Delim || (Delim == u' ' && c == u'\t') || (Delim == u'\t' && c == u' ')) {
            pos = i;
            break;
        }
    }
    // The last token takes all that is left and empties S, so a caller can loop until S is empty.
    if (pos < 0) {
        Token = S;
        S = QStringView();
        return;
    }
    Token = S.left(pos);
    // Trimming the rest makes a run of blanks count as one delimiter. With a comma, "a,,b" still
    // gives an empty token between "a" and "b".
    S = TrimView(S.mid(pos + 1));
}

void CutToken(QString& S, QChar Delim, QString& Token)
{
    QStringView rest(S), token;
    CutToken(rest, Delim, token);
    // Token first: the views still look into S.
    Token = token.toString();
    S = rest.toString();
}

void CutWord(QString& S, QString& Token) { CutToken(S, QChar(u' '), Token); }

void CutFromChar(QString& S, QChar Ch)
{
    qsizetype p = S.indexOf(Ch);
    if (p >= 0) S.truncate(p);
}

void CutKey(QStringView& Line, QStringView& Key, bool StripComment)
{
    Line = TrimView(Line);
    if (StripComment) {
        // The comment goes before '=' is looked for, so a ';' inside a value ends it too: "Gain =
        // 3 ; x" gives the key "Gain" and leaves "3".
        if (const qsizetype p = Line.indexOf(u';'); p >= 0) Line.truncate(p);
        Line = TrimView(Line);
    }
    const qsizetype eq = Line.indexOf(u'=');
    // Without '=' the key is empty and Line keeps the trimmed text, which lets the caller tell
    // such a line from a pair.
    if (eq < 0) {
        Key = QStringView();
        return;
    }
    Key = TrimView(Line.left(eq));
    Line = TrimView(Line.mid(eq + 1));
}

void CutKey(QString& Line, QString& Key, bool StripComment)
{
    QStringView rest(Line), key;
    CutKey(rest, key, StripComment);
    // Key first: the views still look into Line.
    Key = key.toString();
    Line = rest.toString();
}

namespace {
QString BinDigits(uint32_t V, int MaxBits)
{
    // The width grows in whole bytes until no set bit is left above it: 300 gives the 16 digits
    // 0000000100101100. Testing MaxBits first also keeps the shift below 32, where it would be
    // undefined.
    int bits = 8;
    while (bits < MaxBits && (V >> bits) != 0) bits += 8;
    QString s(bits, QChar(u'0'));
    for (int i = 0; i < bits; ++i)
        if ((V >> i) & 1u) s[bits - 1 - i] = QChar(u'1');
    return s;
}
} // namespace

QString WordToBin(Word W) { return BinDigits(W, 16); }
QString LongToBin(Cardinal N) { return BinDigits(N, 32); }

QString GroupChars(const QString& S, int32_t N)
{
    if (N <= 0 || S.size() <= N) return S;
    QString r;
    r.reserve(S.size() + S.size() / N);
    // The short group comes first, as in digit grouping: "1234567" by 3 gives "1 234 567".
    qsizetype first = S.size() % N;
    if (first == 0) first = N;
    r.append(QStringView(S).left(first));
    for (qsizetype i = first; i < S.size(); i += N) {
        r.append(QChar(u' '));
        r.append(QStringView(S).mid(i, N));
    }
    return r;
}

QString RemoveSpaces(const QString& S)
{
    QString r = S;
    r.remove(QChar(u' '));
    return r;
}

Byte BinToByte(const QString& S, int32_t& Err)
{
    QString t = RemoveSpaces(S);
    if (t.isEmpty()) { Err = 2; return 0; }
    if (t.size() > 8) { Err = 3; return 0; }
    Byte v = 0, bit = 1;
    // Works from the right end, lowest bit first, so of several bad characters the rightmost is
    // the one returned.
    for (qsizetype i = t.size() - 1; i >= 0; --i, bit = Byte(bit << 1)) {
        char16_t c = t[i].unicode();
        if (c == u'1') v = Byte(v | bit);
        else if (c != u'0') { Err = 1; return Byte(c & 0xFF); }
    }
    Err = 0;
    return v;
}

QString PadStr(const QString& S, int32_t Len, QChar Ch, bool Left)
{
    if (S.size() >= Len) return S;
    QString pad(Len - S.size(), Ch);
    return Left ? pad + S : S + pad;
}

// Takes the number apart into sign, integer part, fraction and exponent, strips needless zeros
// from each and joins them again. With ExpDigits 1, "+007.500E+03" becomes "+7.5E+3". ZeroInt
// decides between "0.5" and ".5".
QString TidyNumStr(const QString& S, int32_t ExpDigits, bool ZeroInt)
{
    if (S.isEmpty()) return QStringLiteral("0");
    QString u = S.toUpper();
    auto keep = [](QChar c) {
        char16_t x = c.unicode();
        return x == u'+' || x == u'-' || x == u'.' || x == u'E' || IsDigit(x);
    };
    qsizetype b = 0, e = u.size();
    while (b < e && !keep(u[b])) ++b;
    while (e > b && !keep(u[e - 1])) --e;
    if (b >= e) return QStringLiteral("0");
    QStringView t = QStringView(u).mid(b, e - b);

    QStringView sign;
    if (t[0] == u'+' || t[0] == u'-') { sign = t.left(1); t = t.mid(1); }

    QStringView mant = t, expo;
    bool hasExp = false;
    qsizetype ePos = t.indexOf(u'E');
    if (ePos >= 0) { mant = t.left(ePos); expo = t.mid(ePos + 1); hasExp = true; }
    QStringView intPart = mant, frac;
    qsizetype dot = mant.indexOf(u'.');
    if (dot >= 0) { intPart = mant.left(dot); frac = mant.mid(dot + 1); }

    while (!intPart.isEmpty() && intPart[0] == u'0') intPart = intPart.mid(1);
    while (!frac.isEmpty() && frac.back() == u'0') frac.chop(1);
    QString ip = intPart.toString();
    if (ip.isEmpty() && ZeroInt) ip = QStringLiteral("0");
    // A zero mantissa loses its sign and exponent as well: "-0.00E5" gives "0".
    if (frac.isEmpty() && (ip.isEmpty() || ip == u"0")) return QStringLiteral("0");

    QString r;
    r.reserve(S.size() + 4);
    r.append(sign);
    r.append(ip);
    if (!frac.isEmpty()) { r.append(QChar(u'.')); r.append(frac); }
    if (hasExp) {
        QStringView es;
        if (!expo.isEmpty() && (expo[0] == u'+' || expo[0] == u'-')) { es = expo.left(1); expo = expo.mid(1); }
        while (expo.size() > 1 && expo[0] == u'0') expo = expo.mid(1);
        r.append(QChar(u'E'));
        r.append(es);
        int want = ExpDigits < 4 ? ExpDigits : 4;
        qsizetype have = expo.isEmpty() ? 1 : expo.size();
        // Pads the exponent to ExpDigits, at most 4: with 3, "E5" becomes "E005". An empty
        // exponent counts as the one digit 0 added below.
        for (qsizetype i = have; i < want; ++i) r.append(QChar(u'0'));
        if (expo.isEmpty()) r.append(QChar(u'0'));
        else r.append(expo);
    }
    return r;
}

namespace {
QString NonFiniteText(double X)
{
    if (std::isnan(X)) return QStringLiteral("NAN");
    return X < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}
} // namespace

QString FloatToStrTidy(double X)
{
    if (!std::isfinite(X)) return NonFiniteText(X);
    return TidyNumStr(ExtToStr(X), 1, true);
}

QString FloatToStrN(int32_t Decimals, bool Auto, double X)
{
    if (X == 0) return QStringLiteral("0");
    if (!std::isfinite(X)) return NonFiniteText(X);
    QString t;
    t.reserve(32);
    double a = std::fabs(X);
    // With Auto, values outside this range go to exponent form; without it, fixed form is tried at
    // any size.
    if ((a >= 0.0996 && a <= 9999.9994) || !Auto) {
        int32_t g = int32_t(TruncLim(std::log10(a), 32000));
        // Decimals are cut as the integer part grows. With Decimals 3, 1234.5 has g = 3 and keeps
        // 3, while 5E12 has g = 12, so l = -3 and the exponent form is used after all.
        int32_t l = Decimals < 9 - g ? Decimals : 9 - g;
        if (l >= 0) AppendFloatText(t, X, ffFixed, 18, l, QChar(u'.'));
        else AppendFloatText(t, X, ffExponent, 2, 4, QChar(u'.'));
    } else {
        AppendFloatText(t, X, ffExponent, Clamp(1, Decimals + 1, 18), 4, QChar(u'.'));
    }
    QString r = TidyNumStr(t, 0, Auto);
    // The separator is exchanged last because TidyNumStr knows only '.' as the decimal point.
    QChar sep = DecimalSeparator();
    if (sep != u'.') r.replace(u'.', sep);
    return r;
}

QString FloatToStr3(double X) { return FloatToStrN(3, true, X); }

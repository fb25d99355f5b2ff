#pragma once
// The one number formatter of the program: the class library's Format, its
// general float text and the run-time library's default exponent text.
//
//   Format("%7.2f", {1.5})      -> "   1.50"
//   Format("%1.5e", {256.0})    -> "2.5600E+002"
//   Format("%-5s|%3d", {"ab", 7}) -> "ab   |  7"
//
// Conversions: %d %u %x (upper-case hex) %s %f %e %g %n %m and %% ; flags:
// '-' (left-justify), width, '.' precision, '*' for width or precision taken
// from the next (integer) argument.
//   %d %u %x  precision = minimum digit count (zero padded, sign outside).
//   %f %n %m  precision = decimals, default 2 (%n and %m group thousands).
//   %e        precision = significant digits, default 15; "d.dddE+ddd".
//   %g        precision = significant digits, default 15; the shorter of fixed
//             and exponent form, trailing zeros dropped, exponent >= 3 digits.
//   %s        precision = maximum characters taken.
// Floats round half away from zero on their 18-digit decimal expansion, as the
// class library does. NaN and infinities are written "NAN", "INF", "-INF".
// A bad or missing argument writes nothing for its conversion (never throws).
#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

class FmtArg {
public:
    enum Kind : uint8_t { kInt, kUInt, kFloat, kStr, kCStr, kChar };

    template <typename T,
              std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                   !std::is_same_v<T, char> && std::is_signed_v<T>, int> = 0>
    FmtArg(T v) : kind_(kInt) { u_.i = int64_t(v); }
    template <typename T,
              std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                   !std::is_same_v<T, char> && std::is_unsigned_v<T>, int> = 0>
    FmtArg(T v) : kind_(kUInt) { u_.u = uint64_t(v); }
    FmtArg(double v) : kind_(kFloat) { u_.d = v; }
    FmtArg(float v) : kind_(kFloat) { u_.d = double(v); }
    FmtArg(const QString& s) : kind_(kStr) { u_.s = &s; }
    FmtArg(const char* s) : kind_(kCStr) { u_.c = s; }
    FmtArg(QChar c) : kind_(kChar) { u_.ch = c.unicode(); }
    FmtArg(char c) : kind_(kChar) { u_.ch = char16_t(uint8_t(c)); }
    FmtArg(bool) = delete;  // not a Format argument; write it as text or 0/1

    Kind kind() const { return kind_; }
    int64_t asInt() const { return u_.i; }
    uint64_t asUInt() const { return u_.u; }
    double asFloat() const { return u_.d; }
    const QString& asStr() const { return *u_.s; }
    const char* asCStr() const { return u_.c; }
    char16_t asChar() const { return u_.ch; }

private:
    // A QString argument is referenced, not copied: FmtArg lives only for the
    // duration of one Format call (the initializer list's full expression).
    union {
        int64_t i;
        uint64_t u;
        double d;
        const QString* s;
        const char* c;
        char16_t ch;
    } u_;
    Kind kind_;
};

QString Format(const char* fmt, std::initializer_list<FmtArg> args);
QString Format(const QString& fmt, std::initializer_list<FmtArg> args);

// The decimal separator ('.' by default, ',' while logging wants it), one per
// thread: the GUI thread's is the program's, and a thread that builds texts for
// it (the DDE sender) sets the one of the text it builds. Only the formatter and
// the number texts built on it read it.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar C);

// Restores the previous decimal separator when it goes out of scope.
class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(QChar C) : old_(DecimalSeparator()) { SetDecimalSeparator(C); }
    ~ScopedDecimalSeparator() { SetDecimalSeparator(old_); }
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;
private:
    QChar old_;
};

// The run-time library's shortest float text: 15 significant digits, trailing
// zeros dropped; fixed notation for 1E-4 <= abs(X) < 1E15 (after rounding),
// otherwise "d.dddE-d" with the shortest exponent and a sign only when
// negative: 1.5E-5, 1E15, 0.0001, 123456789012345. Uses DecimalSeparator().
QString FloatToStrGeneral(double X);

// The run-time library's default exponent text (15 significant digits, four
// exponent digits, a space in place of a plus sign): " 5.00000000000000E-0001".
// Always written with '.': this text goes into setup files.
QString ExtToStr(double X);

// The float-to-text core shared by the routines above and the number texts of
// string_conversion.h, with an explicit separator:
//   ffGeneral  Precision significant digits, Digits = minimum exponent digits.
//   ffExponent Precision significant digits, Digits = minimum exponent digits,
//              the exponent always signed.
//   ffFixed    Digits decimals (0..18); values of 1E18 and more fall back to
//              ffExponent with 15 digits.
//   ffNumber   as ffFixed with a thousands separator ('.' when Sep is ',',
//              else ',').
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
void AppendFloatText(QString& Out, double X, TFloatFormat Form, int Precision, int Digits,
                     QChar Sep);

// The bodies Format writes for "%d", "%.<Decimals>f" and "%.<Precision>g" with
// Sep as the decimal separator, as UTF-8: for texts that travel as bytes and
// are made often, without a format string read each time. The Write forms
// write at most NumberUtf8Max bytes to Out and give how many they wrote.
inline constexpr int NumberUtf8Max = 480;
int WriteIntUtf8(char* Out, int64_t V);
int WriteFixedUtf8(char* Out, double X, int Decimals, QChar Sep);
int WriteGeneralUtf8(char* Out, double X, int Precision, QChar Sep);
void AppendIntUtf8(QByteArray& Out, int64_t V);
void AppendFixedUtf8(QByteArray& Out, double X, int Decimals, QChar Sep);
void AppendGeneralUtf8(QByteArray& Out, double X, int Precision, QChar Sep);

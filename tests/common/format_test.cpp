#include "common/format.h"
#include "support/qstring_printer.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct FmtCase {
    const char* fmt;
    std::initializer_list<FmtArg> args;
    const char* want;
};

void ExpectCases(std::initializer_list<FmtCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.fmt, c.args), QString::fromUtf8(c.want)) << c.fmt << " -> " << c.want;
}

} // namespace

TEST(Format, IntegersWidthPrecisionAndFlags)
{
    ExpectCases({
        {"%d", {42}, "42"},
        {"%2.2d", {5}, "05"},
        {"%.3d", {-5}, "-005"},                // zeros go after the sign
        {"%5d|%-5d|", {7, 7}, "    7|7    |"},
        {"%1d", {12345}, "12345"},             // width never truncates
        {"%d", {int64_t(-9000000000LL)}, "-9000000000"},
        {"%d", {INT32_MIN}, "-2147483648"},
        {"%u", {-1}, "4294967295"},            // an Integer seen as Cardinal
        {"%u", {uint32_t(3000000000u)}, "3000000000"},
        {"%x|%.4x|%x", {255, 10, -1}, "FF|000A|FFFFFFFF"},
        {"%*d|%-*d|", {4, 1, 3, 2}, "   1|2  |"},
        {"%.*d", {3, 7}, "007"},
        {"100%%", {}, "100%"},
    });
}

TEST(Format, StringsAndLiterals)
{
    QString q = QStringLiteral("Zürich");
    ExpectCases({
        {"%s=%s", {"key", QString("val")}, "key=val"},
        {"[%6s][%-6s]", {"ab", "cd"}, "[    ab][cd    ]"},
        {"%.2s", {"xyz"}, "xy"},
        {"%s", {q}, "Zürich"},
        {"µ%s∞", {"x"}, "µx∞"},                // non-ASCII literal text survives
        {"%s", {QChar(u'A')}, "A"},
        {"%0:s-%0:s", {"a"}, "a-a"},           // index specifier reuses an argument
        {" - %s (%s)", {"Name", "12,5"}, " - Name (12,5)"},
    });
}

TEST(Format, FixedDecimals)
{
    ExpectCases({
        {"%f", {2.0}, "2.00"},                 // no precision: two decimals
        {"%7.2f", {1.5}, "   1.50"},
        {"%-7.2f|", {-1.5}, "-1.50  |"},
        {"%.0f", {2.5}, "3"},                  // halves away from zero
        {"%.2f", {0.125}, "0.13"},
        {"%.2f", {-0.125}, "-0.13"},
        {"%.2f", {2.675}, "2.67"},             // 2.67499999... in binary
        {"%.2f", {-0.001}, "0.00"},            // no "-0.00"
        {"%.1f", {9.96}, "10.0"},              // carry into a new integer digit
        {"%.3f", {1e-10}, "0.000"},
        {"%.2f", {123456789.125}, "123456789.13"},
        {"%f", {1e20}, "1.00000000000000E+020"},  // beyond 18 integer digits
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.1n", {-999.95}, "-1,000.0"},
        {"%.0n", {999.0}, "999"},
    });
}

TEST(Format, ExponentCountsSignificantDigits)
{
    ExpectCases({
        {"%1.5e", {256.0}, "2.5600E+002"},
        {"%e", {0.1}, "1.00000000000000E-001"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"%.1e", {9.9}, "1E+001"},             // one digit: no point; rounding carries
        {"%.4e", {0.0}, "0.000E+000"},
        {"%.3e", {1.5e-300}, "1.50E-300"},
        {"%12.3e", {1.0}, "   1.00E+000"},
    });
}

TEST(Format, GeneralPicksTheShorterForm)
{
    ExpectCases({
        {"%g", {0.1}, "0.1"},
        {"%g", {123.456}, "123.456"},
        {"%g", {0.1 + 0.2}, "0.3"},             // 15 significant digits
        {"%.5g", {3.14159265}, "3.1416"},
        {"%.3g", {12345.0}, "1.23E004"},
        {"%g", {1e20}, "1E020"},
        {"%g", {1e-5}, "1E-005"},
        {"%g", {0.0001}, "0.0001"},
        {"%g", {0.0}, "0"},
    });
}

TEST(Format, NonFiniteValuesHaveFixedTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    ExpectCases({
        {"%f|%e|%g|%n", {NAN, inf, -inf, NAN}, "NAN|INF|-INF|NAN"},
        {"%7.2f", {-inf}, "   -INF"},
    });
}

TEST(Format, BadSpecifiersAndMissingArgumentsDoNotThrow)
{
    ExpectCases({
        {"%d and %d", {1}, "1 and "},           // missing argument writes nothing
        {"%q", {1}, "%q"},                      // unknown conversion kept literally
        {"tail %", {}, "tail %"},
        {"%5", {1}, "%5"},
        {"%d", {"text"}, ""},                   // a string is no number
        {"%s|%s", {12, 2.5}, "12|2.5"},         // numbers as %s get their plain text
        {"%d|%x", {-2.7, 255.9}, "-2|FF"},      // floats truncated for integer conversions
        {"%.1f", {3}, "3.0"},                   // integers accepted by float conversions
    });
    EXPECT_EQ(Format(static_cast<const char*>(nullptr), {}), QString());
    EXPECT_EQ(Format(QStringLiteral("%s°"), {"5"}), QStringLiteral("5°"));
}

TEST(Format, DecimalSeparatorAppliesToEveryFloatText)
{
    ScopedDecimalSeparator comma(QChar(u','));
    ExpectCases({
        {"%1.5e", {256.0}, "2,5600E+002"},
        {"%7.2f", {1.5}, "   1,50"},
        {"%g", {0.25}, "0,25"},
        {"%n", {1234.5}, "1.234,50"},           // thousands switch to '.' beside ','
        {"%d", {1234}, "1234"},
    });
    EXPECT_EQ(FloatToStrGeneral(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(ExtToStr(0.5), QStringLiteral(" 5.00000000000000E-0001"));  // file text keeps '.'
}

TEST(Format, SeparatorIsRestoredByTheGuard)
{
    {
        ScopedDecimalSeparator comma(QChar(u','));
        EXPECT_EQ(DecimalSeparator(), QChar(u','));
    }
    EXPECT_EQ(DecimalSeparator(), QChar(u'.'));
    EXPECT_EQ(Format("%f", {2.0}), QStringLiteral("2.00"));
}

TEST(FloatToStrGeneral, FifteenDigitsAndExponentSwitch)
{
    struct { double x; const char* want; } cases[] = {
        {0.0, "0"}, {-0.0, "0"}, {1.0, "1"}, {-2.5, "-2.5"}, {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"}, {2.0 / 3.0, "0.666666666666667"},
        {1.5e-5, "1.5E-5"}, {0.0001, "0.0001"}, {0.00009, "9E-5"},
        {1e14, "100000000000000"}, {1e15, "1E15"}, {123456789012345678.0, "1.23456789012346E17"},
        {999999999999999.9, "1E15"},  // rounding to 15 digits decides the form
        {-1e-300, "-1E-300"}, {5e-324, "4.94065645841247E-324"},
        {NAN, "NAN"}, {INFINITY, "INF"}, {-INFINITY, "-INF"},
    };
    for (auto& c : cases) EXPECT_EQ(FloatToStrGeneral(c.x), QString(c.want)) << c.x;
}

TEST(ExtToStr, DefaultExponentText)
{
    struct { double x; const char* want; } cases[] = {
        {0.5, " 5.00000000000000E-0001"},
        {-12.5, "-1.25000000000000E+0001"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {1e-300, " 1.00000000000000E-0300"},
        {1.0 / 3.0, " 3.33333333333333E-0001"},
        {9.999999999999999e22, " 1.00000000000000E+0023"},
        {NAN, " NAN"}, {-INFINITY, "-INF"},
    };
    for (auto& c : cases) EXPECT_EQ(ExtToStr(c.x), QString(c.want)) << c.x;
}

namespace {

// Values where the byte texts could part from Format: halves on the 18-digit
// expansion and exactly, carries into a new digit, both signs, the ends of the
// range, subnormals, zeros and non-finite values; then a spread of bit patterns.
std::vector<double> AwkwardValues()
{
    std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.0015, 0.0025, 1.0005, 9.9995, 99.95,
                             999.9995, 0.05, 0.45, 1e-4, 9.99995e-5, 1e15, 999999999999999.9, 1e18, 1e19,
                             123456789.0005, 2450.0, 2450.0005, 0.1236, -170.05, 77.160495, 1234.5678,
                             12345.5, 99999.5, 1e-7, -1e-7, 5e-324, 2.2250738585072014e-308, 1e300, -1e300,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (int e = -12; e <= 20; ++e)
        for (double m : {1.0, 4.5, 9.5, 9.95, 9.9995, 1.00005, 0.5})
            for (double s : {1.0, -1.0})
                v.push_back(s * m * std::pow(10.0, e));
    uint64_t x = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        double d;
        std::memcpy(&d, &x, sizeof d);
        v.push_back(d);
        // And one of an everyday size with few decimals, halves common among them.
        v.push_back(double(int64_t(x % 20000001) - 10000000) / double(1 << (x >> 60)));
    }
    return v;
}

} // namespace

// The byte texts are what Format writes, for every separator in use and one of
// another script.
TEST(FormatUtf8, SameBytesAsFormatForEveryValue)
{
    const std::vector<double> values = AwkwardValues();
    for (QChar sep : {QChar(u'.'), QChar(u','), QChar(u'\u066B')}) {
        ScopedDecimalSeparator use(sep);
        for (double x : values) {
            for (int decimals : {0, 1, 2, 3, 5, 18}) {
                QByteArray b;
                AppendFixedUtf8(b, x, decimals, sep);
                ASSERT_EQ(b, Format("%.*f", {decimals, x}).toUtf8()) << x << " decimals " << decimals;
            }
            for (int precision : {1, 3, 5, 15, 18}) {
                QByteArray b;
                AppendGeneralUtf8(b, x, precision, sep);
                ASSERT_EQ(b, Format("%.*g", {precision, x}).toUtf8()) << x << " precision " << precision;
            }
        }
    }
    for (int64_t i : {int64_t(0), int64_t(7), int64_t(-7), int64_t(255), INT64_MIN, INT64_MAX}) {
        QByteArray b;
        AppendIntUtf8(b, i);
        EXPECT_EQ(b, Format("%d", {i}).toUtf8()) << i;
    }
}

// Every text rounds from the 18-digit expansion of its value: it is the
// correctly rounded one that the C library's conversion writes, for values
// of every size and for halves between two expansions.
TEST(Format, EighteenDigitExpansionIsTheCorrectlyRoundedOne)
{
    std::vector<double> values = AwkwardValues();
    // Exact halves at the eighteenth digit: integers and dyadic fractions
    // with nineteen digits ending in 5.
    for (uint64_t n : {uint64_t(1000000000000000005u), uint64_t(1000000000000000015u), uint64_t(9999999999999999995u)})
        values.push_back(double(n));
    for (int s = 1; s <= 60; ++s)
        values.push_back(std::ldexp(double((uint64_t(1) << 52) + 1), -s));
    for (double x : values) {
        if (!std::isfinite(x) || x == 0.0)
            continue;
        char c[64];
        std::snprintf(c, sizeof c, "%.17E", x);
        const QString want = QString::fromLatin1(c);   // "-d.ddd...E+dd"
        const QString got = Format("%.18e", {x});      // "-d.ddd...E+ddd"
        const qsizetype we = want.indexOf('E'), ge = got.indexOf('E');
        ASSERT_EQ(got.left(ge), want.left(we)) << c;
        ASSERT_EQ(got.mid(ge + 1).toInt(), want.mid(we + 1).toInt()) << c;
    }
}

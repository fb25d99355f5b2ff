/*
 * Checks the parsing of numbers and settings lines and the forming of number, binary and padded
 * texts. The cutting functions work in place: they take a piece off the front of the string they
 * are given and leave the rest there, so the tests compare both parts. Outputs are preset to
 * values such as -1 or "junk", which the table rows do not expect, to show that they are written
 * in each case. Some functions follow the program's decimal separator and others keep to their own
 * rule, which the tests with a comma set tell apart.
 */
#include "common/string_conversion.h"
#include "support/qstring_printer.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(StringConversion, StrToIntLimFallsBackToClampedDefault)
{
    // With clampIt a number outside the limits goes to the nearer one, 42 to 10; without it the
    // default 5 is returned. Text that is no number gives the default in both modes, so the
    // eleven-digit row yields 5 and not the upper limit. A leading '$' marks hexadecimal: $1F is
    // 31.
    struct { const char* s; int32_t def, lo, hi; bool clampIt; int32_t want; } cases[] = {
        {" 42 ", 5, 0, 10, true, 10}, {" 42 ", 5, 0, 10, false, 5},
        {"x", 50, 0, 10, true, 10},   // the default itself is clamped
        {"-3", 5, 0, 10, true, 0},    {"-3", 5, 0, 10, false, 5},
        {"7", 5, 0, 10, true, 7},     {"+8", 5, 0, 10, true, 8},
        {"", 5, 0, 10, true, 5},      {"4 2", 5, 0, 10, true, 5},
        {"$1F", 0, 0, 100, true, 31}, {"2.5", 5, 0, 10, true, 5},
        {"99999999999", 5, 0, 10, true, 5},  // beyond 32 bits: not a number
        {"-2147483648", 0, INT32_MIN, 0, true, INT32_MIN},
    };
    for (auto& c : cases)
        EXPECT_EQ(StrToIntLim(c.s, c.def, c.lo, c.hi, c.clampIt), c.want) << c.s;
}

TEST(StringConversion, StrToFloatLimReportsErrAndReadsComma)
{
    // The err values are 0 for a good number, 1 for no number, 2 for below the lower limit and 3
    // for above the upper one. The default is returned as given, even outside the limits: "-1"
    // without clamping yields 20 although the upper limit is 10.
    struct { const char* s; bool clampIt; double def, lo, hi; double want; int32_t err; } cases[] = {
        {"2,5", false, 1, 0, 10, 2.5, 0},   {" 3.5E-1 ", false, 1, 0, 10, 0.35, 0},
        {"-1", false, 20, 0, 10, 20, 2},    {"-1", true, 20, 0, 10, 0, 2},
        {"11", true, 20, 0, 10, 10, 3},     {"11", false, 20, 0, 10, 20, 3},
        {"abc", true, 1, 0, 10, 1, 1},      {"", true, 1, 0, 10, 1, 1},
        {"inf", true, 1, 0, 10, 1, 1},      {"nan", true, 1, 0, 10, 1, 1},
        {"1e999", true, 1, 0, 1e300, 1, 1}, // overflow is not a number
        {"1e-999", true, 1, 0, 10, 0, 0},   // underflow reads as zero
        {"1,2,3", true, 1, 0, 10, 1, 1},    {"5.", false, 1, 0, 10, 5, 0},
        {".5", false, 1, 0, 10, 0.5, 0},    {"1e", false, 1, 0, 10, 1, 1},
    };
    for (auto& c : cases) {
        int32_t err = -1;
        EXPECT_DOUBLE_EQ(StrToFloatLim(c.s, c.clampIt, err, c.def, c.lo, c.hi), c.want) << c.s;
        EXPECT_EQ(err, c.err) << c.s;
    }
}

TEST(StringConversion, StrToFloatLimIgnoresTheProgramSeparator)
{
    // With a comma set for the program, a point must still be read, so text written under one
    // setting can be read under another.
    ScopedDecimalSeparator comma(QChar(u','));
    int32_t err = -1;
    EXPECT_DOUBLE_EQ(StrToFloatLim("2.5", false, err, 1, 0, 10), 2.5);
    EXPECT_EQ(err, 0);
}

TEST(StringConversion, ParseIntAfterSkipsPrefixBlindly)
{
    QString s = "CH=12";
    int32_t n = -1;
    // Only the length of the prefix counts: "xx=" takes three characters off "CH=12" and leaves
    // "12" in s.
    EXPECT_TRUE(ParseIntAfter(s, "xx=", n, 0, 20));
    EXPECT_EQ(n, 12);
    EXPECT_EQ(s, QString("12"));
    s = "CH=30";
    EXPECT_FALSE(ParseIntAfter(s, "CH=", n, 0, 20));
    // The number is stored even when the range 0 to 20 refuses it, so n may be used only after a
    // true result.
    EXPECT_EQ(n, 30);
    s = "CH=ab";
    EXPECT_FALSE(ParseIntAfter(s, "CH=", n, 0, 20));
    // Text shorter than the prefix is used up completely, which leaves s empty and nothing to
    // parse.
    s = "C";
    EXPECT_FALSE(ParseIntAfter(s, "CH=", n, 0, 20));
    EXPECT_TRUE(s.isEmpty());
}

TEST(StringConversion, StrIsTrueLooksAtFirstCharacter)
{
    for (const char* s : {"1", "t", "True", "y", "YES"}) EXPECT_TRUE(StrIsTrue(s)) << s;
    // A leading blank is not skipped, so " 1" counts as false.
    for (const char* s : {"", "0", "false", "no", " 1"}) EXPECT_FALSE(StrIsTrue(s)) << s;
    // The lowest value is written as a difference because 2147483648 alone does not fit a 32-bit
    // int.
    EXPECT_EQ(LongToStr(-2147483647 - 1), QString("-2147483648"));
}

TEST(StringConversion, CutTokenAndWord)
{
    // With a space as delimiter, tabs separate too and runs of blanks count as one. With another
    // delimiter the blanks before it stay in the token, so "a ,b" gives "a ". Delimiters at the
    // start of the line are skipped and yield no empty token.
    struct { const char* line; QChar delim; const char* token; const char* rest; } cases[] = {
        {"a\tb", u' ', "a", "b"},          {" a   b c ", u' ', "a", "b c"},
        {"abc", u' ', "abc", ""},          {"   ", u' ', "", ""},
        {"x;y ; z", u';', "x", "y ; z"},   {"a b\tc", u'\t', "a", "b\tc"},
        {"a ,b", u',', "a ", "b"},         {"\t12\t34", u'\t', "12", "34"},
    };
    for (auto& c : cases) {
        QString s = c.line, tok = "junk";
        CutToken(s, c.delim, tok);
        EXPECT_EQ(tok, QString(c.token)) << c.line;
        EXPECT_EQ(s, QString(c.rest)) << c.line;
    }
    // The first cut ends at the tab and the second at the space; w holds just the latest word.
    QString s = "one\ttwo three", w;
    CutWord(s, w);
    CutWord(s, w);
    EXPECT_EQ(w, QString("two"));
    EXPECT_EQ(s, QString("three"));
}

TEST(StringConversion, CutKeyAndCutFromChar)
{
    // The first '=' divides the line, so "a=b=c" has the value "b=c". Without any '=' the key is
    // empty and the trimmed text is the value. Stripping removes everything from the ';' on, which
    // may leave the value empty.
    struct { const char* line; bool strip; const char* key; const char* rest; } cases[] = {
        {"INFO = test ; note", true, "INFO", "test"},
        {"INFO = test ; note", false, "INFO", "test ; note"},
        {"  novalue  ", true, "", "novalue"},
        {"a=b=c", true, "a", "b=c"},
        {"; only a comment", true, "", ""},
        {"k = ; v", true, "k", ""},
    };
    for (auto& c : cases) {
        QString line = c.line, key = "junk";
        CutKey(line, key, c.strip);
        EXPECT_EQ(key, QString(c.key)) << c.line;
        EXPECT_EQ(line, QString(c.rest)) << c.line;
    }
    QString s = "abc;def;g";
    CutFromChar(s, u';');
    EXPECT_EQ(s, QString("abc"));
    // A character that does not occur leaves the text whole.
    CutFromChar(s, u'#');
    EXPECT_EQ(s, QString("abc"));
}

TEST(StringConversion, BinaryTexts)
{
    // The width grows in whole bytes: 5 takes 8 digits, 256 takes 16, and 0x10000 takes 24.
    EXPECT_EQ(WordToBin(5), QString("00000101"));
    EXPECT_EQ(WordToBin(256), QString("0000000100000000"));
    EXPECT_EQ(WordToBin(0), QString("00000000"));
    EXPECT_EQ(WordToBin(0xFFFF), QString(16, u'1'));
    EXPECT_EQ(LongToBin(0x10000), QString("000000010000000000000000"));
    EXPECT_EQ(LongToBin(0x80000001u), QString("1") + QString(30, u'0') + "1");
    EXPECT_EQ(GroupChars("101010101010", 4), QString("1010 1010 1010"));
    EXPECT_EQ(GroupChars("00000101", 4), QString("0000 0101"));
    // Groups are counted from the right, so a short one stands in front: five digits give "1
    // 0101".
    EXPECT_EQ(GroupChars("10101", 4), QString("1 0101"));
    EXPECT_EQ(GroupChars("abc", 0), QString("abc"));   // no endless loop on N = 0
    EXPECT_EQ(GroupChars("abc", -2), QString("abc"));
    EXPECT_EQ(GroupChars("", 3), QString(""));
    EXPECT_EQ(RemoveSpaces(" a b  c "), QString("abc"));
}

TEST(StringConversion, BinToByteErrors)
{
    // The err values are 0 for good, 1 for a bad character, 2 for no digits and 3 for more than
    // eight. With err 1 the result is the code of the bad character and not a number, so err has
    // to be looked at first.
    struct { const char* s; int32_t err; int want; } cases[] = {
        {"1 0 1", 0, 5}, {"11111111", 0, 255}, {"0", 0, 0},
        {"102", 1, '2'}, {"x01y", 1, 'y'},   // first bad character from the right
        {"", 2, 0}, {"   ", 2, 0}, {"111111111", 3, 0},
    };
    for (auto& c : cases) {
        int32_t err = -1;
        EXPECT_EQ(BinToByte(c.s, err), c.want) << c.s;
        EXPECT_EQ(err, c.err) << c.s;
    }
}

TEST(StringConversion, PadStr)
{
    // The last argument picks the side: true fills in front, false behind. Text already long
    // enough is never cut, and a negative width adds nothing.
    EXPECT_EQ(PadStr("7", 3, u'0', true), QString("007"));
    EXPECT_EQ(PadStr("7", 3, u'.', false), QString("7.."));
    EXPECT_EQ(PadStr("abcd", 3, u'0', true), QString("abcd"));
    EXPECT_EQ(PadStr("x", -1, u'0', true), QString("x"));
}

TEST(StringConversion, TidyNumStr)
{
    // In the first row "0012.5000" loses its outer zeros and becomes 12.5, the exponent 0003
    // shrinks to the two digits asked for, and the unit is dropped, while the plus sign stays. A
    // zero mantissa loses its sign and exponent: "-0.000E+0005" is "0".
    struct { const char* s; int32_t expDigits; bool zeroInt; const char* want; } cases[] = {
        {"+0012.5000E-0003 V", 2, true, "+12.5E-03"},
        {"0.000", 0, true, "0"},          {"", 0, true, "0"},
        {"abc", 0, true, "0"},            {"V", 0, true, "0"},
        {"0.5", 0, false, ".5"},          {"0.5", 0, true, "0.5"},
        {" 5.000E-0002", 0, true, "5E-2"}, {"-0.000E+0005", 0, true, "0"},
        {"1.2e5", 9, true, "1.2E0005"},   // padding stops at four digits
        {"1.2E+0000", 0, true, "1.2E+0"}, // a single zero stays
        {"007", 0, true, "7"},            {"100", 0, true, "100"},
        {"-.250", 0, true, "-0.25"},      {"x=-3.10 dB", 0, true, "-3.1"},
    };
    for (auto& c : cases)
        EXPECT_EQ(TidyNumStr(c.s, c.expDigits, c.zeroInt), QString(c.want)) << c.s;
}

TEST(StringConversion, FloatToStr3)
{
    // The form is chosen after rounding to three decimals: 0.0996 becomes 0.1 and stays fixed, and
    // 9999.9996 becomes 10000 and turns to 1E+4. The exponent form rounds the original value, so
    // 0.0123 keeps its digits as 1.23E-2.
    struct { double x; const char* want; } cases[] = {
        {12.5, "12.5"}, {0.05, "5E-2"}, {0.0123, "1.23E-2"}, {12346, "1.235E+4"},
        {1234.5678, "1234.568"}, {0.5, "0.5"}, {0, "0"}, {-0.05, "-5E-2"},
        {0.0996, "0.1"}, {9999.9994, "9999.999"}, {9999.9996, "1E+4"},
        {-12.5, "-12.5"}, {1e-300, "1E-300"}, {1.5e300, "1.5E+300"},
    };
    for (auto& c : cases) EXPECT_EQ(FloatToStr3(c.x), QString(c.want)) << c.x;
}

TEST(StringConversion, FloatToStrN)
{
    // Without autoForm the zero before the separator is dropped and a tiny value becomes "0"
    // instead of an exponent text. With autoForm the zero stays and 0.05 turns to 5E-2. Half goes
    // up here: 12.5 with no decimals gives 13.
    struct { int32_t dec; bool autoForm; double x; const char* want; } cases[] = {
        {3, false, 123456.7, "123456.7"}, {3, false, 0.5, ".5"}, {3, false, 0.00001, "0"},
        {3, false, -0.25, "-.25"},        {3, false, 1e10, "1E+10"},  // too wide for fixed
        {3, false, 12345678.94, "12345678.94"},  // 9 - G decimals
        {2, true, 1234.5678, "1234.57"},  {0, true, 12.5, "13"},
        {0, true, 0.05, "5E-2"},          {5, true, 1.0 / 3.0, "0.33333"},
    };
    for (auto& c : cases)
        EXPECT_EQ(FloatToStrN(c.dec, c.autoForm, c.x), QString(c.want)) << c.dec << ' ' << c.x;
}

TEST(StringConversion, NonFiniteNumberTextsAreDefined)
{
    // Both forms must give the same words, whatever the number of decimals.
    for (bool a : {true, false}) {
        EXPECT_EQ(FloatToStrN(3, a, NAN), QString("NAN"));
        EXPECT_EQ(FloatToStrN(3, a, INFINITY), QString("INF"));
        EXPECT_EQ(FloatToStrN(3, a, -INFINITY), QString("-INF"));
    }
    EXPECT_EQ(FloatToStrTidy(NAN), QString("NAN"));
    EXPECT_EQ(FloatToStrTidy(-INFINITY), QString("-INF"));
}

TEST(StringConversion, FloatToStrTidyIsShortestExponentText)
{
    // The exponent form is used even for values near one, and 1/3 shows that the digits end at
    // fifteen.
    struct { double x; const char* want; } cases[] = {
        {0.5, "5E-1"}, {12.5, "1.25E+1"}, {0, "0"}, {-0.001, "-1E-3"},
        {1.0 / 3.0, "3.33333333333333E-1"}, {1e300, "1E+300"},
    };
    for (auto& c : cases) EXPECT_EQ(FloatToStrTidy(c.x), QString(c.want)) << c.x;
}

TEST(StringConversion, CommaSeparatorInNumberTexts)
{
    ScopedDecimalSeparator comma(QChar(u','));
    EXPECT_EQ(FloatToStr3(12.5), QString("12,5"));
    EXPECT_EQ(FloatToStr3(0.0123), QString("1,23E-2"));
    EXPECT_EQ(FloatToStr3(12346), QString("1,235E+4"));
    EXPECT_EQ(FloatToStrN(3, false, 0.5), QString(",5"));
    EXPECT_EQ(FloatToStrTidy(12.5), QString("1.25E+1"));  // setup-file text keeps '.'
    double x = 0;
    EXPECT_TRUE(TryStrToFloatProgram(QStringLiteral(" 12,5 "), x));
    EXPECT_DOUBLE_EQ(x, 12.5);
    // This reader takes the program's separator alone: with a comma set, the point is refused.
    EXPECT_FALSE(TryStrToFloatProgram(QStringLiteral("12.5"), x));
}

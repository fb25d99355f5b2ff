/*
 * Converts between hertz and 32-bit frequencies counted in steps of FreScale hertz, and writes
 * frequencies as text in Hz, kHz, MHz or GHz. Both text routines first make a string of digits,
 * which FreDigitsToText scales by its length.
 */
#include "common/frequency.h"

#include "common/numeric_helpers.h"

int32_t FreScale = 10;

double FreLongToHz(int32_t F) { return double(F) * double(FreScale); }

int32_t HzToFreLong(double Hz)
{
    double scale = FreScale != 0 ? double(FreScale) : 1.0;
    return int32_t(RoundLim(Hz / scale, 2147483647.0));
}

void FreDigitsToText(QString& Digits, QString& UnitText)
{
    // The sign is not a digit: "-100" Hz stays in Hz.
    const bool neg = Digits.startsWith(u'-');
    QString d = neg ? Digits.mid(1) : Digits;
    const qsizetype n = d.size();
    int shift = 0;
    if (n <= 3) { UnitText = QStringLiteral("Hz"); }
    else if (n <= 6) { UnitText = QStringLiteral("kHz"); shift = 3; }
    else if (n <= 9) { UnitText = QStringLiteral("MHz"); shift = 6; }
    else { UnitText = QStringLiteral("GHz"); shift = 9; }
    if (shift > 0) {
        // "14250000" has 8 digits, so the point goes in 6 from the end, and "14.250000" is trimmed
        // to "14.25".
        d.insert(n - shift, u'.');
        qsizetype len = d.size();
        while (len > 1 && d[len - 1] == u'0') --len;
        // The point stops the zero loop, so "100.000" becomes "100" and keeps its integer zeros.
        if (len > 1 && d[len - 1] == u'.') --len;
        d.truncate(len);
    }
    Digits = neg ? QStringLiteral("-") + d : d;
}

void FreLongToParts(int32_t F, QString& Num, QString& UnitText)
{
    Num = QString::number(F);
    // Zero gets no extra digit, or it would read "00".
    if (Num != u"0") Num.append(u'0');
    FreDigitsToText(Num, UnitText);
}

namespace {
QString Join(const QString& Num, const QString& Unit, bool Space)
{
    return Space ? Num + u' ' + Unit : Num + Unit;
}
} // namespace

QString FreLongToStr(int32_t F, bool Space)
{
    QString num, unit;
    FreLongToParts(F, num, unit);
    return Join(num, unit, Space);
}

QString HzToStr(int32_t Hz, bool Space)
{
    QString num = QString::number(Hz), unit;
    FreDigitsToText(num, unit);
    return Join(num, unit, Space);
}

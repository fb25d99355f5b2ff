/*
 * Turns typed text into checked numbers: the number prompts get their text through InputDlg, parse
 * it, then limit or reject the result. The integer and real prompts loop until the text can be
 * read or the user cancels, and their Clamp and Check variants apply the bounds afterwards, also
 * to the value that Cancel gave back. The frequency prompts ask once and report trouble through
 * Bad. Commas become points before parsing, so either works as the decimal separator.
 */
#include "common/input_dialogs.h"
#include "common/format.h"
#include "common/frequency.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include <cmath>

namespace {

// The largest int32_t, which a double holds exactly. It is the limit given to RoundLim before a
// cast, since casting a double beyond the int32_t range is undefined.
constexpr double MaxLong = 2147483647.0;

// A whole text read as a real number, blanks around it allowed, '.' only:
// callers turn commas into points first where they accept them.
bool ReadReal(const QString& S, double& X) { return TryStrToFloatDot(S, X); }

// Relies on no suffix letter having the factor 1, which SuffixFactor returns for other characters.
bool IsSuffixLetter(QChar Ch) { return SuffixFactor(Ch) != 1.0; }

bool IsNumberChar(QChar c)
{
    return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')
           || c == QLatin1Char('E') || c == QLatin1Char('e');
}

QString Dec(int32_t N) { return Format("%d", {N}); }

const QString SuffixHelp = QStringLiteral(
    "Possible suffixes (no space, letter case irrelevant):\r\n"
    "   P=pico  N=nano  U=micro  I=milli\r\n"
    "   K=kilo   M=mega  G=giga   T=tera\r\n\r\n");

} // namespace

void ShowTimedMsg(const QString& Msg, int32_t Ms)
{
    CurrentPrompts().TimedMsg(Msg, Ms);
}

void InputDlg(const QString& Caption, const QString& Prompt, const QString& Default,
              int32_t& ModalRes, QString& Value)
{
    QString v = Default;
    const bool ok = CurrentPrompts().InputQuery(Caption, Prompt, v);
    ModalRes = ok ? mrOk : mrCancel;
    // The frequency prompts do not look at ModalRes: on Cancel they simply parse Default again.
    Value = ok ? v : Default;
}

bool AskYesNo(const QString& Question)
{
    // The empty test must come first, as back() needs a character. A question ending in a line
    // feed gets no question mark.
    QString q = Question;
    if (q.isEmpty() || q.back().unicode() >= 32)
        q += QLatin1Char('?');
    // The answer is compared with the position of BtnYes in the list, so the button order matters.
    return CurrentPrompts().MessageDlg(MsgKindCaption(MsgKind::Confirmation), q,
                                       MsgKind::Confirmation, {BtnYes, BtnNo}, 0)
           == 0;
}

int32_t InputInt(const QString& Prompt, int32_t Default)
{
    const QString defText = Dec(Default);
    QString text = defText;
    for (;;) {
        int32_t res = 0;
        QString ans;
        InputDlg(QStringLiteral("Enter integer value"), Prompt + QLatin1Char(':'), text, res, ans);
        if (res != mrOk)
            return Default;
        text = ans;
        // "12,6" is read as 12.6 and rounds to 13.
        ans.replace(QLatin1Char(','), QLatin1Char('.'));
        double x = 0;
        if (ReadReal(ans, x))
            return int32_t(RoundLim(x, MaxLong));
        text = defText;
        CurrentPrompts().Beep();
    }
}

int32_t InputIntClamp(const QString& Prompt, int32_t Default, int32_t Lo, int32_t Hi)
{
    const QString p = Prompt + QLatin1String(" (") + Dec(Lo) + QLatin1String(" to ") + Dec(Hi)
                      + QLatin1Char(')');
    // Cancel is clamped too: Default 20 with bounds 1 to 10 gives 10.
    return Clamp(Lo, InputInt(p, Default), Hi);
}

int32_t InputIntCheck(const QString& Prompt, int32_t Default, int32_t Lo, int32_t Hi)
{
    const QString suffix = Format(" (%d to %d)", {Lo, Hi});
    for (;;) {
        // After Cancel this is Default, which is checked like a typed number.
        const int32_t c = InputInt(Prompt + suffix, Default);
        if (Lo <= c && c <= Hi)
            return c;
        const int b = CurrentPrompts().MessageDlg(
            MsgKindCaption(MsgKind::Error), QLatin1String("Value is out of bounds") + suffix,
            MsgKind::Error, {BtnAbort, BtnRetry}, 1);
        // A box closed without a choice counts as Abort, so the loop always ends.
        if (b != 1)
            return Default;
    }
}

double SuffixFactor(QChar Ch)
{
    // M and m both mean mega, so milli has the letter I.
    switch (Ch.toUpper().unicode()) {
    case 'P': return 1e-12;
    case 'N': return 1e-9;
    case 'U': return 1e-6;
    case 'I': return 1e-3;
    case 'K': return 1e3;
    case 'M': return 1e6;
    case 'G': return 1e9;
    case 'T': return 1e12;
    default: return 1.0;
    }
}

bool ParseValSuffix(const QString& S, double& X, QChar DefSuffix, double Default)
{
    QString s = S;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    double v = 0;
    // A plain number is tried first, because only there does DefSuffix apply: "2450" with 'M'
    // gives 2.45e9.
    if (ReadReal(s, v)) {
        X = v * SuffixFactor(DefSuffix);
        return true;
    }
    // Splits the text after its leading number characters. "50 k" gives "50" and "k", hence 50000;
    // only the first letter of the rest counts, so "2.45GHz" is scaled by G, and "h" has the
    // factor 1 and leaves Hz.
    qsizetype n = 0;
    while (n < s.size() && IsNumberChar(s[n]))
        ++n;
    const QString num = s.left(n);
    const QString rest = s.mid(n).trimmed();
    const double factor = rest.isEmpty() ? 1.0 : SuffixFactor(rest[0]);
    if (!num.isEmpty() && ReadReal(num, v)) {
        X = v * factor;
        return true;
    }
    X = Default;
    return false;
}

QString SiValToStr(double X)
{
    double factor = 1;
    QChar prefix = QLatin1Char(' ');
    SiPrefix(factor, prefix, X);
    QString s = FloatToStrN(6, true, X / factor);
    // The blank stands for no prefix and is left out: 2500 becomes "2.5k", but 12 stays "12".
    if (prefix != QLatin1Char(' '))
        s += prefix;
    return s;
}

double InputValue(const QString& Prompt, double& Factor, QChar& Prefix, double X)
{
    SiPrefix(Factor, Prefix, X);
    QString text = SiValToStr(X);
    const QString caption = QStringLiteral("Enter value  (+ optional suffix as multiplier)");
    const QString prompt = SuffixHelp + Prompt + QLatin1Char(':');
    double result = X;
    for (;;) {
        int32_t res = 0;
        QString ans;
        InputDlg(caption, prompt, text, res, ans);
        if (res != mrOk) {
            result = X;
            break;
        }
        ans.replace(QLatin1Char(','), QLatin1Char('.'));
        double v = 0;
        if (ReadReal(ans, v)) {
            result = v;
            break;
        }
        // Must precede the suffix scan, which reads ans[i] even when the loop does not advance.
        if (ans.isEmpty()) {
            text = SiValToStr(X);
            Prefix = QLatin1Char(' ');
            CurrentPrompts().Beep();
            continue;
        }
        // Finds the first suffix letter, or stops at the last character. The number is then
        // everything but that last character, so "2.5k" gives 2.5 * 1000 = 2500, while "2.5kHz" is
        // refused with a beep.
        qsizetype i = 0;
        while (i < ans.size() - 1 && !IsSuffixLetter(ans[i]))
            ++i;
        double factor = 1;
        if (IsSuffixLetter(ans[i])) {
            Prefix = ans[i];
            factor = SuffixFactor(ans[i]);
        } else {
            Prefix = QLatin1Char(' ');
        }
        if (ReadReal(ans.left(ans.size() - 1), v)) {
            result = v * factor;
            break;
        }
        text = SiValToStr(X);
        CurrentPrompts().Beep();
    }
    // Derived from the result, not from the typed letter, so "2500" and "2.5k" yield the same
    // Factor and Prefix.
    SiPrefix(Factor, Prefix, result);
    return result;
}

namespace {
QString RangeText(double Lo, double Hi)
{
    // The bounds are shown with at most 6 decimals, but the callers compare with the full values.
    return QLatin1String("  (") + SiValToStr(Lo) + QLatin1String(" to ") + SiValToStr(Hi)
           + QLatin1Char(')');
}
} // namespace

double InputValueClamp(const QString& Prompt, double& Factor, QChar& Prefix, double X, double Lo,
                       double Hi)
{
    const double v = ClampD(Lo, InputValue(Prompt + RangeText(Lo, Hi), Factor, Prefix, X), Hi);
    SiPrefix(Factor, Prefix, v);   // describe the value returned, not the one typed
    return v;
}

double InputValueCheck(const QString& Prompt, double& Factor, QChar& Prefix, double X, double Lo,
                       double Hi, bool& OutOfRange)
{
    const double v = InputValue(Prompt + RangeText(Lo, Hi), Factor, Prefix, X);
    // An X outside the bounds sets OutOfRange after Cancel as well.
    OutOfRange = v < Lo || v > Hi;
    const double r = OutOfRange ? X : v;
    SiPrefix(Factor, Prefix, r);
    return r;
}

namespace {
const QString FreqCaption = QStringLiteral("Enter Freq (+ suffix h=Hz k M G T; none=MHz)");

// Bad tells that g was out of bounds, even when a clamped value is returned. With bounds 0 to 250,
// g = 300 and F = 100, the result is 250 when clamping and 100 otherwise, with Bad set in both
// cases.
int32_t Settle(int32_t g, int32_t F, int32_t Lo, int32_t Hi, bool ClampIt, bool& Bad)
{
    Bad = g < Lo || g > Hi;
    if (!Bad)
        return g;
    return ClampIt ? Clamp(Lo, g, Hi) : F;
}
} // namespace

int32_t InputFreLong(const QString& Prompt, int32_t F, int32_t Lo, int32_t Hi, bool ClampIt,
                     bool& Bad)
{
    const QString prompt = Prompt + QLatin1String("   (") + FreLongToStr(Lo, true)
                           + QLatin1String(" to ") + FreLongToStr(Hi, true) + QLatin1Char(')');
    int32_t res = 0;
    QString ans;
    InputDlg(FreqCaption, prompt, FreLongToStr(F, false), res, ans);
    double hz = 0;
    if (!ParseValSuffix(ans, hz, QLatin1Char('M'), FreLongToHz(F))) {
        Bad = true;
        return F;
    }
    // ParseValSuffix yields Hz, while F, Lo and Hi are device counts, so the value is converted
    // before the comparison: "2450" is 2.45e9 Hz, or 245000000 counts.
    return Settle(HzToFreLong(hz), F, Lo, Hi, ClampIt, Bad);
}

int32_t InputFreqHz(const QString& Prompt, int32_t F, int32_t Lo, int32_t Hi, bool ClampIt,
                    bool& Bad)
{
    const QString prompt = Prompt + QLatin1String("   (") + HzToStr(Lo, true)
                           + QLatin1String(" to ") + HzToStr(Hi, true) + QLatin1Char(')');
    int32_t res = 0;
    QString ans;
    InputDlg(FreqCaption, prompt, HzToStr(F, false), res, ans);
    double hz = 0;
    if (!ParseValSuffix(ans, hz, QLatin1Char('M'), F)) {
        Bad = true;
        return F;
    }
    // The sign is dropped, so "-5" means 5000000 Hz. The limit is applied before the bounds check,
    // so a larger entry is compared as MaxLong.
    return Settle(int32_t(RoundLim(std::fabs(hz), MaxLong)), F, Lo, Hi, ClampIt, Bad);
}

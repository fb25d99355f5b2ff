/*
 * Assembles the results file in memory and then writes it in one step. SaveAsTxt sets the decimal
 * separator and calls SaveTxtText, which asks GetSaveTxtLine for each record. Each record is
 * decoded into Device.Res, so saving replaces the result held there.
 */
#include "app/tools/results_files/results_text.h"
#include "common/files.h"
#include "common/format.h"
#include "common/math_helpers.h"
#include "device/about_texts.h"
#include "device/device_object.h"
#include "device/measurement_texts.h"
#include "device/setup_stamp.h"
#include "platform/atomic_save.h"
#include <QFileDevice>

namespace {
const QString CrLf = QStringLiteral("\r\n");
// 1970-01-01 as a day number.
constexpr double UnixEpochDays = 25569.0;
}

// Noon UTC on 1970-01-02 is 129600000 ms, or 1.5 days, and gives 25570.5.
double DayNumber(const QDateTime& Utc) { return UnixEpochDays + double(Utc.toMSecsSinceEpoch()) / 86400000.0; }

QString LocaleDateTimeText(const QDateTime& Local)
{
    const QLocale& l = LocaleFmt();
    // The long time format names the time zone; the file wants the clock time only.
    QString tf = l.timeFormat(QLocale::LongFormat);
    // "HH:mm:ss t" becomes "HH:mm:ss"; a zone mark in the middle would leave two spaces, which are
    // made one.
    tf.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    return l.toString(Local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + l.toString(Local.time(), tf.trimmed());
}

QString GetSaveTxtLine(TZmWin& Device, int32_t i)
{
    if (!Device.LastSwp || i < 0 || size_t(i) >= Device.LastSwp->Swp.size()) return QString();
    if (!Device.DekodMerData(Device.LastSwp->Swp[size_t(i)], Device.Res)) return QString();
    return MeasToString(i + 1, Device.Res) + TunToString(true) + Format("\t%1.8f", {DayNumber(UtcNow())});
}

QString SaveTxtText(TZmWin& Device, const QString& Info, const TSaveTxtOptions& Opt)
{
    QString t = Info + CrLf + SaveTxtHeader(true) + QStringLiteral("\tWinTime") + CrLf;
    const int32_t n = Device.LastSwp ? Device.LastSwp->Count() : 0;
    // A record that cannot be decoded leaves a blank line, so later records keep their place.
    for (int32_t i = 0; i < n; ++i) t += GetSaveTxtLine(Device, i) + CrLf;
    t += Format("\r\nSaved: %s", {LocaleDateTimeText(UtcNow().toLocalTime())}) + CrLf;
    t += GetSaveTxtInfo() + CrLf;
    if (Opt.ShowPreTrig) t += Format("PreTrig = %d", {Opt.PreTrig}) + CrLf;
    t += CrLf;
    t += StampText();
    return t;
}

int32_t SaveAsTxt(TZmWin& Device, const QString& Path, const QString& Info, const TSaveTxtOptions& Opt, QString* Error)
{
    QByteArray bytes;
    {
        // Numbers become text while the separator is set, so the whole text is built inside this
        // block. Latin-1 cannot hold characters beyond U+00FF.
        ScopedDecimalSeparator sep(Opt.Separ);
        bytes = SaveTxtText(Device, Info, Opt).toLatin1();
    }
    if (!SaveFileAtomically(Path, bytes, Error)) return int32_t(QFileDevice::WriteError);
    return 0;
}

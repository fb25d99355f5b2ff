#pragma once
// The results text file of the last sweep ("Save as TXT"): the comment, the
// column header, one line per record, the time of saving, the information block,
// the pre-trigger count of shown samples and the device setup, CR LF ended.
#include <QChar>
#include <QDateTime>
#include <QString>
#include <cstdint>

class TZmWin;

// Days since 1899-12-30 00:00 of a UTC time: the time column of results and logs.
double DayNumber(const QDateTime& Utc);
// A local date-time in the user's locale (short date, time with seconds).
QString LocaleDateTimeText(const QDateTime& Local);

// What the file says beside the sweep.
struct TSaveTxtOptions {
    QChar Separ = QLatin1Char('.');   // decimal separator of every number in the file
    bool ShowPreTrig = false;         // samples of a non-CW waveform are shown
    int32_t PreTrig = 0;
};

// The data line of record i of Device's last sweep: its result line with index
// i + 1, the stub positions in mm and the UTC day number; empty when the record
// cannot be decoded. Decoding leaves the record in Device's result.
QString GetSaveTxtLine(TZmWin& Device, int32_t i);
// The whole file of Device's last sweep as text, numbers with the separator in force.
QString SaveTxtText(TZmWin& Device, const QString& Info, const TSaveTxtOptions& Opt);
// Writes the file with Opt.Separ as the decimal separator (the program's own is
// restored afterwards). 0 on success; otherwise the file error code (nothing
// is left behind) and Error says why.
int32_t SaveAsTxt(TZmWin& Device, const QString& Path, const QString& Info, const TSaveTxtOptions& Opt,
                  QString* Error = nullptr);

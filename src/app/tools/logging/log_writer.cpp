/*
 * Builds the text for one write of the logging window and appends it to the log file. The window
 * is given a procedure that leads to PisDoLogSuboru, which opens the file, picks the text by
 * record kind, writes and closes again. The window holds the state that lasts between writes, such
 * as file name, record number and elapsed time. Failures go back to it through WriteFailed instead
 * of a return value.
 */
#include "app/tools/logging/log_writer.h"
#include "platform/atomic_save.h"
#include "app/form_mngr.h"
#include "device/build_profile.h"
#include "app/tools/results_files/results_text.h"
#include "common/format.h"
#include "common/math_helpers.h"
#include "device/about_texts.h"
#include "device/device_object.h"
#include "device/measurement_texts.h"
#include "device/setup_stamp.h"
#include <QFile>
#include <QLineEdit>
#include <cmath>
#include <QPointer>

namespace {
const QString CrLf = QStringLiteral("\r\n");

QDateTime DayNumberToLocal(double Days)
{
    // Day 25569 is 1 January 1970, so 25570.5 gives 1.5 * 86400000 = 129600000 ms, noon UTC on 2
    // January.
    const double ms = (Days - 25569.0) * 86400000.0;
    return QDateTime::fromMSecsSinceEpoch(int64_t(std::llround(ms)), Qt::UTC).toLocalTime();
}
} // namespace

QString GetLogString(const TLogForm& L, const TZresults& Res)
{
    // RecordNumber counts the records before this one, so the first line gets 1; half a day
    // elapsed is passed on as 43200 seconds.
    const QString line = (MeasToString(L.RecordNumber + 1, L.TimeElapsed * 86400.0, Res) + TunToString(true))
                             .trimmed();
    // Eight decimals of a day resolve about 0.9 ms.
    return line + Format("\t%1.8f", {DayNumber(UtcNow())});
}

QString LogClosingText(const TLogForm& L, TRecordType Rt)
{
    QString t = Format("\r\nStart: %s  Stop: %s %s",
                       {LocaleDateTimeText(DayNumberToLocal(L.LogStart)), LocaleDateTimeText(UtcNow().toLocalTime()),
                        Rt == rtIllegalEnd ? QStringLiteral("(ended illegally)") : QString()})
                + CrLf;
    t += GetSaveTxtInfo() + CrLf + CrLf;
    t += StampText();
    t += L.LogSettingsText();
    return t;
}

void PisDoLogSuboru(TLogForm& L, TRecordType Rt, const TZresults* Res)
{
    QFile f(L.LogFileName);
    if (QString why; !OpenForSaving(f, QIODevice::WriteOnly | QIODevice::Append, &why)) {
        L.WriteFailed(QStringLiteral("File \"") + L.LogFileName + QStringLiteral("\" cannot be opened: ") + why);
        return;
    }
    QString text;
    switch (Rt) {
    case rtStart:
        text = L.edLogInfo->text() + CrLf + LogHeader(true) + CrLf;
        L.HeaderWritten = true;
        break;
    case rtData: text = (Res ? GetLogString(L, *Res) : QString()) + CrLf; break;
    case rtEnd:
    case rtIllegalEnd: text = LogClosingText(L, Rt); break;
    }
    const QByteArray bytes = text.toLatin1();
    // The flush makes a full disk show up here, while the result can still be tested.
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    if (!written || f.error() != QFileDevice::NoError)
        L.WriteFailed(QStringLiteral("File \"") + L.LogFileName + QStringLiteral("\" cannot be written"));
}

namespace {
void PrepareLogForm(TLogForm& L)
{
    // The guard turns null when the window is destroyed, so a copy of the procedure that outlives
    // it does nothing.
    QPointer<TLogForm> guard(&L);
    L.SetWriteProc([guard](TRecordType Rt, const TZresults* Res) {
        if (guard) PisDoLogSuboru(*guard, Rt, Res);
    });
    L.FileFilter = QStringLiteral("Text file (*.txt, *.log)|*.txt;*.log|Any file (*.*)|*.*");
}
} // namespace

void RegisterLoggingFamily(const TToolHost& Host)
{
    Host.Forms->RegisterKind(tfLog, ToolWindowKind([Host, service = Host.Profile.service]() -> QWidget* {
                              // The service tool has no logging.
                              if (service) return nullptr;
                              // However the window comes (setup, View menu, loaded setup), it is prepared at once.
                              auto* l = new TLogForm(Host);
                              PrepareLogForm(*l);
                              return l;
                          }));
}

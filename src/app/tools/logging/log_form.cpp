/*
 * Records measurement results to a text file at set intervals or continuously. Preparing picks and
 * empties the file and takes over the entered settings, starting opens the way for records, and
 * each LogRecord event then passes through ZapisData to the WriteToLogFile callback. LogStatus
 * decides what is allowed, and LogEventOn is a gate that the timer opens and a full burst closes.
 * Logging ends by the Stop button, a reached limit, a closed window or a failed write. The
 * program-wide decimal separator is changed from preparation until the end and must be put back on
 * every way out.
 */
#include "app/tools/logging/log_form.h"
#include "platform/atomic_save.h"
#include "app/tools/results_files/results_text.h"
#include "common/files.h"
#include "common/format.h"
#include "common/help_dispatcher.h"
#include "common/math_helpers.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include "device/run_events.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <cmath>

namespace {
const QString Section = QStringLiteral("LogForm");

struct TStateLook {
    const char* Text;
    Qt::GlobalColor Lamp;
    const char* Suffix;
    const char* Button;
};
// Indexed by LogStatus, so the order gives the numbers their meaning: 2 is logging, 3 a stop by
// the button, 4 a reached limit and 5 an illegal end.
const TStateLook States[6] = {
    {"Not ready", Qt::red, " - not prepared", "Start"},  {"Ready", Qt::yellow, " - prepared", "Start"},
    {"Logging...", Qt::green, " - open", "Stop"},        {"Aborted", Qt::lightGray, " - closed", "Start"},
    {"Completed", Qt::blue, " - closed", "Start"},       {"Illegal end", Qt::black, " - closed", "Start"}};

QSpinBox* UpDown(QWidget* Parent, const char* Name, int Max)
{
    auto* s = new QSpinBox(Parent);
    // For the spin boxes the object name is also the key in the setup file, so renaming one loses
    // its saved value.
    s->setObjectName(Name);
    s->setRange(0, Max);
    return s;
}

QLineEdit* Edit(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* e = new QLineEdit(Text, Parent);
    e->setObjectName(Name);
    return e;
}

QLabel* Label(QWidget* Parent, const char* Name)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    return l;
}
} // namespace

TLogForm::TLogForm(const TToolHost& Host) : TToolWindow(Host, QStringLiteral("Data Logging"))
{
    setObjectName("LogForm");
    // Always the program's own separator, never one a window before this one left.
    DecimalSeparBuff = QLatin1Char('.');
    auto* lay = new QGridLayout(this);

    BuildTimingGroup();
    BuildFileGroup();
    BuildProgressGroup();
    // Must follow the three group builders, because it places their groups in the grid.
    BuildButtons(lay);
    ConnectEvents();

    // The labels get their texts before the size hint is taken, so the window is fitted to its
    // real contents.
    NaplnProgres(0, 0);
    SetStatus(0);
    FitClient(sizeHint().width(), sizeHint().height());
    ReadOwnSetup();
}

void TLogForm::BuildTimingGroup()
{
    gbTiming = new QGroupBox(QStringLiteral("TIMING"), this);
    gbTiming->setObjectName("gbTiming");
    auto* tl = new QGridLayout(gbTiming);
    udDurD = UpDown(gbTiming, "udDurD", 99);
    udDurH = UpDown(gbTiming, "udDurH", 23);
    udDurM = UpDown(gbTiming, "udDurM", 59);
    udDurS = UpDown(gbTiming, "udDurS", 59);
    udIntH = UpDown(gbTiming, "udIntH", 23);
    udIntM = UpDown(gbTiming, "udIntM", 59);
    udIntS = UpDown(gbTiming, "udIntS", 59);
    tl->addWidget(new QLabel(QStringLiteral("Logging Duration (d h m s)"), gbTiming), 0, 0, 1, 4);
    int c = 0;
    for (QSpinBox* s : {udDurD, udDurH, udDurM, udDurS}) tl->addWidget(s, 1, c++);
    tl->addWidget(new QLabel(QStringLiteral("Sampling Repetition Time (h m s)"), gbTiming), 2, 0, 1, 4);
    // Starts at column 1, so hours, minutes and seconds stand under those of the duration, which
    // has days in column 0.
    c = 1;
    for (QSpinBox* s : {udIntH, udIntM, udIntS}) tl->addWidget(s, 3, c++);
}

void TLogForm::BuildFileGroup()
{
    gbFile = new QGroupBox(QStringLiteral("LOG FILE"), this);
    gbFile->setObjectName("gbFile");
    auto* fl = new QGridLayout(gbFile);
    edMaxN = Edit(gbFile, "edMaxN", QStringLiteral("0"));
    SetHint(edMaxN, QStringLiteral("1 to 10 000 000"));
    bPrepare = new QPushButton(QStringLiteral("&Prepare..."), gbFile);
    bPrepare->setObjectName("bPrepare");
    edLogInfo = Edit(gbFile, "edLogInfo", QString());
    edFileName = Edit(gbFile, "edFileName", QString());
    edFilePath = Edit(gbFile, "edFilePath", QString());
    edFileName->setReadOnly(true);
    edFilePath->setReadOnly(true);
    BuildSeparatorGroup();
    edBurstSize = Edit(gbFile, "edBurstSize", QStringLiteral("1"));
    fl->addWidget(new QLabel(QStringLiteral("Records"), gbFile), 0, 0);
    fl->addWidget(edMaxN, 0, 1);
    fl->addWidget(bPrepare, 0, 2);
    fl->addWidget(new QLabel(QStringLiteral("Info"), gbFile), 1, 0);
    fl->addWidget(edLogInfo, 1, 1, 1, 2);
    fl->addWidget(edFileName, 2, 0, 1, 3);
    fl->addWidget(edFilePath, 3, 0, 1, 3);
    fl->addWidget(rgDecSepar, 4, 0, 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("Burst Size"), gbFile), 5, 0);
    fl->addWidget(edBurstSize, 5, 1);
}

void TLogForm::BuildSeparatorGroup()
{
    rgDecSepar = new QGroupBox(QStringLiteral("Separator"), gbFile);
    rgDecSepar->setObjectName("rgDecSepar");
    auto* rl = new QHBoxLayout(rgDecSepar);
    rbPoint = new QRadioButton(QStringLiteral("Point"), rgDecSepar);
    rbComma = new QRadioButton(QStringLiteral("Comma"), rgDecSepar);
    rbPoint->setChecked(true);
    rl->addWidget(rbPoint);
    rl->addWidget(rbComma);
}

void TLogForm::BuildProgressGroup()
{
    gbProgr = new QGroupBox(QStringLiteral("PROGRESS"), this);
    gbProgr->setObjectName("gbProgr");
    auto* pl = new QGridLayout(gbProgr);
    lbTimElaps = Label(gbProgr, "lbTimElaps");
    lbRecorded = Label(gbProgr, "lbRecorded");
    lbStatus = Label(gbProgr, "lbStatus");
    pStatLed = new QFrame(gbProgr);
    pStatLed->setObjectName("pStatLed");
    pStatLed->setFixedSize(16, 16);
    pStatLed->setAutoFillBackground(true);
    pl->addWidget(lbTimElaps, 0, 0);
    pl->addWidget(lbRecorded, 0, 1);
    pl->addWidget(pStatLed, 1, 0);
    pl->addWidget(lbStatus, 1, 1);
}

// The two buttons under the groups, and the groups and buttons in the window's grid.
void TLogForm::BuildButtons(QGridLayout* Lay)
{
    bStartStop = new QPushButton(QStringLiteral("Start"), this);
    bStartStop->setObjectName("bStartStop");
    bHelp = new QPushButton(QStringLiteral("&Help"), this);
    bHelp->setObjectName("bHelp");
    Lay->addWidget(gbTiming, 0, 0, 1, 2);
    Lay->addWidget(gbFile, 1, 0, 1, 2);
    Lay->addWidget(gbProgr, 2, 0, 1, 2);
    Lay->addWidget(bStartStop, 3, 0);
    Lay->addWidget(bHelp, 3, 1);
}

// The timer, the buttons, and the records and run ends the run loop announces.
void TLogForm::ConnectEvents()
{
    timLog.setObjectName("timLog");
    connect(&timLog, &QTimer::timeout, this, &TLogForm::TimLogTimer);
    connect(bPrepare, &QPushButton::clicked, this, &TLogForm::PrepareClick);
    connect(bStartStop, &QPushButton::clicked, this, &TLogForm::StartStopClick);
    connect(bHelp, &QPushButton::clicked, this, [] { MyHelp.ShowTopic(QStringLiteral("DataLogging"), 0, true); });
    // Without an event source no records arrive. Continuous sampling takes every record; timed
    // sampling takes them only while the gate is open.
    if (TRunEvents* e = Events()) {
        connect(e, &TRunEvents::LogRecord, this, [this](const TZresults& Res) {
            if (LogStatus == 2 && (LogEventOn || ContSampling)) ZapisData(Res);
        });
        // The end of a run closes the gate, so a timed log waits for the next timer tick before it
        // takes records again.
        connect(e, &TRunEvents::RunEnded, this, [this] { LogEventOn = false; });
    }
}

// ended_ tells that the closing block is done or no longer wanted, so a window that was closed
// first does not write it twice. State 5 without ended_ comes from PrerusLog, which stops the log
// but writes no closing block.
TLogForm::~TLogForm()
{
    // A window that goes while logging still closes its file; the separator is the program's again.
    if (!ended_ && (LogStatus == 2 || LogStatus == 5)) ZastavUkonciLog(5);
    SetDecimalSeparator(DecimalSeparBuff);
}

void TLogForm::closeEvent(QCloseEvent* E)
{
    if (LogStatus == 2) ZastavUkonciLog(5);
    // Also set when nothing was being logged, so the destructor has nothing left to write.
    ended_ = true;
    SetDecimalSeparator(DecimalSeparBuff);
    TToolWindow::closeEvent(E);
}

void TLogForm::SetStatus(TLogStatus St)
{
    // Keeps the index within the six entries of States.
    LogStatus = Clamp(0, St, 5);
    const TStateLook& s = States[LogStatus];
    lbStatus->setText(QString::fromLatin1(s.Text));
    QPalette p = pStatLed->palette();
    p.setColor(QPalette::Window, QColor(s.Lamp));
    pStatLed->setPalette(p);
    gbFile->setTitle(QStringLiteral("LOG FILE") + QString::fromLatin1(s.Suffix));
    bStartStop->setText(QString::fromLatin1(s.Button));
    // After any end the button stays disabled until a file is prepared again, so a finished log is
    // not continued by accident.
    bStartStop->setEnabled(LogStatus == 1 || LogStatus == 2);
    // Locks the settings and the Prepare button while logging, so the file and limits cannot
    // change under a running log.
    for (QGroupBox* g : {gbTiming, gbFile, gbProgr}) g->setEnabled(LogStatus != 2);
}

void TLogForm::PrepareClick()
{
    QString name = QFileInfo(LogFileName).fileName();
    const QString dir = DirOrDefault(LogFileName, UserDir);
    // Cancelling also withdraws an earlier preparation: the state returns to 0 and Start is
    // disabled.
    if (!CurrentPrompts().SaveFileDlg(QStringLiteral("Prepare Log File"), dir, FileFilter, QStringLiteral("txt"), name)) {
        SetDecimalSeparator(DecimalSeparBuff);
        SetStatus(0);
        return;
    }
    QFile f(name);
    // Opening proves that the file can be written before logging starts, and empties an existing
    // one at once. It is closed again straight away, because the records go through
    // WriteToLogFile.
    if (QString why; !OpenForSaving(f, QIODevice::WriteOnly | QIODevice::Truncate, &why)) {
        ErrorBox(QString(), QStringLiteral("File \"") + name + QStringLiteral("\" cannot be opened: ") + why);
        SetDecimalSeparator(DecimalSeparBuff);
        SetStatus(0);
        return;
    }
    f.close();
    LogFileName = name;
    // Both flags may be left from the previous log. Without the reset Write would stay silent
    // after an earlier failure, and the destructor would not close the new log.
    writeFailed_ = false;
    ended_ = false;
    SetStatus(1);
    ApplySettings();
    const QFileInfo fi(LogFileName);
    edFileName->setText(fi.fileName());
    edFilePath->setText(fi.absolutePath());
    BurstIndex = 0;
}

void TLogForm::ApplySettings()
{
    // In days, the unit of TimeElapsed: 1 d 12 h 30 min gives 1 + 12.5 / 24, about 1.521. Zero
    // means no limit.
    Duration = udDurD->value() + (udDurH->value() + udDurM->value() / 60.0 + udDurS->value() / 3600.0) / 24.0;
    // The largest entry, 23:59:59, gives 86 399 000 ms, which fits a 32-bit integer. Zero selects
    // continuous sampling.
    SamplInterv_ms = udIntH->value() * 3600000 + udIntM->value() * 60000 + udIntS->value() * 1000;
    ContSampling = SamplInterv_ms == 0;
    bool ok = false;
    const int64_t maxN = edMaxN->text().trimmed().toLongLong(&ok);
    // Text that is no number gives 100. Numbers are clamped: -5 becomes 0, which means unlimited,
    // and 20 000 000 becomes 10 000 000.
    MaxRecordNumber = !ok ? 100 : int32_t(std::clamp<int64_t>(maxN, 0, 10000000));
    const int64_t burst = edBurstSize->text().trimmed().toLongLong(&ok);
    // Unlike the record limit this is not clamped: a burst of 20 000 falls back to 1, not to 10
    // 000.
    BurstSize = ok && burst >= 1 && burst <= 10000 ? int32_t(burst) : 1;
    if (!ContSampling) timLog.setInterval(SamplInterv_ms);
    RecordNumber = 0;
    NaplnProgres(0, 0);
    // Holds for the whole program from here on, until ZastavLog or closing the window puts the old
    // separator back.
    SetDecimalSeparator(rbComma->isChecked() ? QLatin1Char(',') : QLatin1Char('.'));
    // Makes ZapisData write the header before the first record.
    HeaderWritten = false;
}

void TLogForm::StartStopClick()
{
    if (LogStatus == 1)
        StartLogging();
    else if (LogStatus == 2)
        ZastavUkonciLog(3);
}

void TLogForm::StartLogging()
{
    // UTC keeps a change to or from summer time out of the elapsed time.
    LogStart = DayNumber(UtcNow());
    // The gate opens at once, so the first burst does not wait for a whole interval.
    LogEventOn = true;
    if (!ContSampling) timLog.start();
    SetStatus(2);
}

void TLogForm::ZastavLog()
{
    // Together these steps undo what preparing and starting switched on: the separator, the timer
    // and both ways in which a record can get through.
    SetDecimalSeparator(DecimalSeparBuff);
    timLog.stop();
    ContSampling = false;
    LogEventOn = false;
}

void TLogForm::PrerusLog()
{
    ZastavLog();
    SetStatus(5);
}

void TLogForm::ZastavUkonciLog(TLogStatus St)
{
    // The closing block is written with the separator of the lines before it.
    const QChar sep = DecimalSeparator();
    ZastavLog();
    // The state is set before the closing block is written, so if that write fails and WriteFailed
    // sets 5, the 5 stays.
    SetStatus(St);
    ended_ = true;
    // ZastavLog has just restored the program's separator; this brings the log's back for the
    // closing block only.
    ScopedDecimalSeparator keep(sep);
    Write(St == 5 ? rtIllegalEnd : rtEnd);
}

void TLogForm::Write(TRecordType Rt, const TZresults* Res)
{
    // After a failure nothing more is written, and without a callback the call does nothing.
    if (writeFailed_ || !WriteToLogFile) return;
    WriteToLogFile(Rt, Res);
}

void TLogForm::WriteFailed(const QString& Why)
{
    if (writeFailed_) return;
    // Set first, so a second report is ignored and only one box appears. ended_ keeps the
    // destructor from trying a closing block on a file that already failed.
    writeFailed_ = true;
    ended_ = true;
    PrerusLog();
    // The box comes last, when the timer is stopped and the state settled, because events go on
    // while it is open.
    if (!Why.isEmpty()) ErrorBox(QString(), Why);
}

void TLogForm::ZapisData(const TZresults& Res)
{
    TimeElapsed = DayNumber(UtcNow()) - LogStart;
    // The header is written with the first record, not at the start, so a log that never receives
    // one gets no header.
    if (RecordNumber == 0 && !HeaderWritten) {
        Write(rtStart);
        // Asked after each write, because a failure may have ended the log in the meantime; the
        // counters then stay as they were.
        if (!Writing()) return;
    }
    Write(rtData, &Res);
    if (!Writing()) return;
    if (ContSampling) {
        ++RecordNumber;
    } else {
        // In timed sampling a whole burst counts as one record. With BurstSize 3 the index goes 1,
        // 2, 3, and the third result closes the gate and raises RecordNumber by one, so the record
        // limit counts bursts.
        ++BurstIndex;
        if (BurstIndex >= BurstSize) {
            LogEventOn = false;
            ++RecordNumber;
        }
    }
    NaplnProgres(RecordNumber, TimeElapsed);
    // A limit of 0 is off. With a limit of 5 records the log ends right after the fifth. The
    // duration is checked only when a result arrives, so without results the log stays open past
    // its time.
    if ((MaxRecordNumber > 0 && RecordNumber >= MaxRecordNumber) || (Duration > 0 && TimeElapsed > Duration))
        ZastavUkonciLog(4);
}

void TLogForm::TimLogTimer()
{
    if (WriteToLogFile) {
        // A tick starts a new burst even if the last one was not filled; the results of the
        // unfinished one are in the file but were not counted as a record.
        BurstIndex = 0;
        LogEventOn = true;
    } else {
        LogEventOn = false;
    }
}

void TLogForm::NaplnProgres(int32_t Rec, double Cas)
{
    lbRecorded->setText(QString::number(Rec));
    lbTimElaps->setText(DurationStr(Cas));
}

QString TLogForm::DurationStr(double Cas)
{
    // A day has 8 640 000 hundredths of a second. The small addition keeps a product that rounding
    // left just under a whole number from losing a hundredth. For 1.5 days this gives 12 960 000,
    // so 1 day and 4 320 000 left over, shown as "1d+12:00:00.00" with a point as separator.
    const int64_t hundredths = int64_t(std::floor(Cas * 8640000.0 + 1e-6));
    const int64_t days = hundredths / 8640000;
    const int64_t part = hundredths % 8640000;
    const int h = int(part / 360000), m = int(part / 6000 % 60), s = int(part / 100 % 60), cs = int(part % 100);
    QString t = Format("%.2d:%.2d:%.2d", {h, m, s}) + DecimalSeparator() + Format("%2.2d", {cs});
    if (days >= 1) t = QString::number(days) + QStringLiteral("d+") + t;
    return t;
}

QString TLogForm::LogSettingsText() const
{
    const QString crlf = QStringLiteral("\r\n");
    // Taken from the interval and not from ContSampling, which ZastavLog has already cleared when
    // a log ends.
    const bool cont = SamplInterv_ms == 0;
    QString t = QStringLiteral("\r\n[Logging settings]") + crlf;
    t += Format("Sampling Repetition Time = %.2dh %.2dm %.2ds", {udIntH->value(), udIntM->value(), udIntS->value()})
         + (cont ? QStringLiteral(" (continuous)") : QString()) + crlf;
    // Burst size and record limit are the values ApplySettings settled on, not the typed text, so
    // an entry of 20 000 appears here as 1.
    t += Format("Samples per Event = %.d", {BurstSize}) + (cont ? QStringLiteral(" (ignored)") : QString()) + crlf;
    t += Format("Max Sampling Duration = %.2dd %.2dh %.2dm %.2ds",
                {udDurD->value(), udDurH->value(), udDurM->value(), udDurS->value()})
         + (Duration == 0 ? QStringLiteral(" (unlimited)") : QString()) + crlf;
    t += Format("Max Number of Records = %.d", {MaxRecordNumber})
         + (MaxRecordNumber == 0 ? QStringLiteral(" (unlimited)") : QString()) + crlf;
    t += QStringLiteral("End of logging.\r\n") + crlf;
    return t;
}

void TLogForm::ReadStp(TIniFile& Ini)
{
    ReadPlace(Ini, Section, 100, 200);
    // Each value already in the window serves as the default, so a missing key changes nothing.
    const QString sep = Ini.ReadString(Section, QStringLiteral("Separator"), rbComma->isChecked() ? "," : ".");
    (sep == QLatin1String(",") ? rbComma : rbPoint)->setChecked(true);
    edMaxN->setText(Ini.ReadString(Section, QStringLiteral("MaxRecords"), edMaxN->text()));
    edBurstSize->setText(Ini.ReadString(Section, QStringLiteral("BurstSize"), edBurstSize->text()));
    // A stored number outside the box's range is brought to the nearest limit.
    for (QSpinBox* s : {udDurD, udDurH, udDurM, udDurS, udIntH, udIntM, udIntS})
        s->setValue(Clamp(s->minimum(), Ini.ReadInteger(Section, s->objectName(), s->value()), s->maximum()));
    LogFileName = Ini.ReadString(Section, QStringLiteral("LogFileName"), LogFileName);
    edLogInfo->setText(Ini.ReadString(Section, QStringLiteral("edLogInfo"), edLogInfo->text()));
}

void TLogForm::WriteStp(TIniFile& Ini)
{
    QStringList sections;
    Ini.ReadSections(sections);
    // Removes the section in whatever case it was written, so no second copy with old values stays
    // beside the new one. It must come before WritePlace, or the saved place would be erased
    // again.
    for (const QString& s : sections)
        if (s.compare(Section, Qt::CaseInsensitive) == 0) Ini.EraseSection(s);
    WritePlace(Ini, Section);
    Ini.WriteString(Section, QStringLiteral("Separator"), rbComma->isChecked() ? "," : ".");
    Ini.WriteString(Section, QStringLiteral("MaxRecords"), edMaxN->text());
    Ini.WriteString(Section, QStringLiteral("BurstSize"), edBurstSize->text());
    for (QSpinBox* s : {udDurD, udDurH, udDurM, udDurS, udIntH, udIntM, udIntS})
        Ini.WriteInteger(Section, s->objectName(), s->value());
    Ini.WriteString(Section, QStringLiteral("LogFileName"), LogFileName);
    Ini.WriteString(Section, QStringLiteral("edLogInfo"), edLogInfo->text());
}

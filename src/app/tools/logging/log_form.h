#pragma once
// The logging window "Data Logging": the log file's settings (file, comment,
// separator, record limit, burst size, duration, repetition time), the state
// machine of logging and its repetition timer. The main window owns the file
// format and registers the procedure that writes it (log_writer.h).
#include "app/tools/tool_window.h"
#include "device/measurement_record.h"
#include <QTimer>
#include <functional>

class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

enum TRecordType { rtStart, rtData, rtEnd, rtIllegalEnd };
// Res: the record of an rtData write, else null.
using TWriteToLogFile = std::function<void(TRecordType, const TZresults* Res)>;
using TLogStatus = int;   // 0..5, see SetStatus

class TLogForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TLogForm(const TToolHost& Host);
    ~TLogForm() override;

    // The program's own separator, which every way out of logging puts back.
    QChar DecimalSeparBuff;
    TLogStatus LogStatus = 0;
    int32_t BurstIndex = 0;
    TWriteToLogFile WriteToLogFile;
    QString LogFileName;
    QString FileFilter;
    bool LogEventOn = false;
    bool HeaderWritten = false;
    int32_t MaxRecordNumber = 0;
    int32_t BurstSize = 1;
    double LogStart = 0;      // day number (UTC)
    double Duration = 0;      // days; 0 = unlimited
    double TimeElapsed = 0;   // days
    int32_t RecordNumber = 0;
    int32_t SamplInterv_ms = 0;
    bool ContSampling = false;

    QGroupBox *gbTiming, *gbFile, *gbProgr, *rgDecSepar;
    QSpinBox *udDurD, *udDurH, *udDurM, *udDurS, *udIntH, *udIntM, *udIntS;
    QLineEdit *edMaxN, *edLogInfo, *edFileName, *edFilePath, *edBurstSize;
    QRadioButton *rbPoint, *rbComma;
    QPushButton *bPrepare, *bStartStop, *bHelp;
    QLabel *lbTimElaps, *lbRecorded, *lbStatus;
    QFrame* pStatLed;
    QTimer timLog;

    void SetWriteProc(TWriteToLogFile Proc) { WriteToLogFile = std::move(Proc); }
    void SetStatus(TLogStatus St);
    TLogStatus GetStatus() const { return LogStatus; }
    // "&Prepare...": chooses and empties the file, then applies the settings.
    void PrepareClick();
    void StartStopClick();
    void StartLogging();
    void ZastavLog();
    void PrerusLog();
    void ZastavUkonciLog(TLogStatus St);
    // One measured record from the run loop while logging runs and an event is open.
    void ZapisData(const TZresults& Res);
    void TimLogTimer();
    void NaplnProgres(int32_t Rec, double Cas);
    static QString DurationStr(double Cas);
    // A write failed: no further record is written and logging ends illegally.
    void WriteFailed(const QString& Why);

    void ReadStp(TIniFile& Ini) override;
    void WriteStp(TIniFile& Ini) override;
    // The settings block that closes the file.
    QString LogSettingsText() const;

protected:
    void closeEvent(QCloseEvent* E) override;

private:
    // The steps of the constructor, in the order the widgets are made.
    void BuildTimingGroup();
    void BuildFileGroup();
    void BuildSeparatorGroup();
    void BuildProgressGroup();
    void BuildButtons(QGridLayout* Lay);
    void ConnectEvents();

    void ApplySettings();
    void Write(TRecordType Rt, const TZresults* Res = nullptr);
    bool Writing() const { return LogStatus == 2 && !writeFailed_; }
    bool writeFailed_ = false;
    bool ended_ = false;
};

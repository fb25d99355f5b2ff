#pragma once
// "Single-Shot Commands": single commands to the selected device (start/stop,
// one measurement, fetch, clear the command queue, measure-and-tune, the
// Run/Send and autotune states, the time-outs) with a counter and the last
// command's outcome in the status bar, and the stub positions with the motor
// status bytes, which the run events refresh. Section "TrgForm".
#include "app/tools/tool_window.h"
#include "app/tools/tuner_view/position_text.h"
#include "common/constants.h"
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
struct TMotorReport;

class TTrgForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TTrgForm(const TToolHost& Host);

    void RefreshMotDisp();
    // The stubs and their motor status as a motor record reported them.
    void ShowMotors(const TMotorReport& M);
    void RefreshResDisp();
    // Counts the command and shows its name with "OK" or "FAIL"; no name: "(n.a.)".
    void ShowCmdStatus(const QString& Name, bool Ok);
    bool QueryRunSend();
    void ReadStp(TIniFile& Ini) override;
    void WriteStp(TIniFile& Ini) override;

    Byte CmdCount = 0;
    TIndic Indic = 0;

    QGroupBox *gbZelto = nullptr, *gbTuner = nullptr, *gbTouts = nullptr;
    QPushButton *bRunStop = nullptr, *bMeas = nullptr, *bFetch = nullptr, *bClrFifo = nullptr;
    QCheckBox *cbRunning = nullptr, *cbSending = nullptr, *cbAutotune = nullptr;
    QPushButton *bQueryRS = nullptr, *bSetRS = nullptr, *bPing = nullptr;
    QLabel *lbStub1 = nullptr, *lbStub2 = nullptr, *lbStub3 = nullptr, *lbUnit = nullptr;
    QLabel *lbStat1 = nullptr, *lbStat2 = nullptr;
    QPushButton *bReadStubs = nullptr, *bMeaTun = nullptr, *bMeaTunMea = nullptr, *bRefresh = nullptr;
    QPushButton *bSetAt = nullptr, *bQueryAt = nullptr;
    QLabel *lbToutZm = nullptr, *lbToutMot = nullptr;
    QPushButton* bQueryTout = nullptr;
    QStatusBar* SBar = nullptr;
    QLabel* SBarPanel[3] = {};

    static inline const QString Section = QStringLiteral("TrgForm");

protected:
    bool eventFilter(QObject* O, QEvent* E) override;
    void showEvent(QShowEvent* E) override;

private:
    void BuildLayout();
    void Connect();
    void bRunStopClick();
    // One measurement record by command Cmd; the simulator takes it from its model.
    void MeasureCmd(Byte Cmd, Byte ExpResp, bool Stopped, const QString& Name, bool Tune);
    void SetRunSend();
    void QueryTimeouts();
    void Autotune(Byte Cmd, const QString& Name);
    // After the Run/Send states changed: remembered for the selected device, the
    // device list refreshed.
    void RememberRunSend(Byte Run, Byte Send);
};

void RegisterSingleShot(const TToolHost& Host);

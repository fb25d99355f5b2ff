#pragma once
// The modal "CAN Bus Setting" dialog: choose the adapter type and the bus
// speed, test the connection to the selected device at one speed or search all
// speeds. It keeps no setting of its own: adapter type and speed live in the
// link. Modal results: 1 connected, 2 no answer, 3 adapter failure.
#include "device/can/can_frames.h"
#include <QColor>
#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TZmWinCan;

class TDlgCanSet : public QDialog {
public:
    explicit TDlgCanSet(TZmWinCan& Link, QWidget* Parent = nullptr);

    QLabel* lbCanHW;
    QComboBox* cmbCanHw;
    QLabel* Label2;   // "Baudrate"
    QLabel* Label3;   // "kBd"
    QComboBox* cmbSpeed;
    QLabel* Label1;   // "Timeout"
    QLabel* Label4;   // "s"
    QComboBox* cbTmout;
    QPushButton* bAutoFind;
    QPushButton* bStop;
    QGroupBox* gbAnim;
    QProgressBar* Animate;   // busy indicator while a long test runs
    QPushButton* bConnect;
    QPushButton* bHelp;
    QPushButton* bCancel;
    QPushButton* bClose;     // "C&ontinue"
    QGroupBox* gbResult;
    QLabel* lbMsg;

    TCanSpeedIndx OldSpeedIndex = 0;   // the speed index when the dialog was shown
    bool fConnected = false;           // the last test succeeded
    bool DoStop = false;               // the user asked to stop the search
    int chyba_can = 2;                 // last test: 0 connected, 1 adapter failure, 2 no answer

    // The link's speed index in cmbSpeed, its adapter type in cmbCanHw.
    void NaplnForm();
    // Text and colour of the message line, painted at once.
    void WriteMessage(const QString& sprava, const QColor& farba);
    void CommunAttemptMsg(bool ok);
    // True while AutoFind searches the speeds.
    bool Searching() const { return searching_; }

    void FormShow();
    void bAutoFindClick();
    void bStopClick();
    void bConnectClick();
    void cmbSpeedChange();
    void cmbCanHwChange();
    void bCloseClick();
    void bCancelClick();
    void bHelpClick();

protected:
    void showEvent(QShowEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;   // Esc: Stop while searching, else Cancel
    void closeEvent(QCloseEvent* E) override;
    void done(int R) override;

private:
    // One test at speed index Sp: chyba_can and fConnected from the link's answer.
    void Test(int Sp, int32_t Wait_ms);
    // The modal result the last test gives; Current for any other value.
    int ResultOfTest(int Current) const;
    // The time-out box in ms; false (after the conversion error box) for a text
    // that is no whole number of seconds.
    bool TimeoutMs(int32_t& Ms);
    // Everything but Stop is disabled, and no handler starts, while an action runs.
    void LockControls(bool Busy);
    void SelectSpeed(int Index);
    // The seven speeds; the first entry as the selected adapter has it.
    void FillSpeeds();

    TZmWinCan& link_;
    bool searching_ = false;
    bool busy_ = false;
};

// Opens the dialog for one modal run, its message set to Msg in Color when Msg
// is given; the modal result. Goes through the installed runner.
int RunCanBusDialog(TZmWinCan& Link, const QString& Msg = QString(), const QColor& Color = QColor());

// What RunCanBusDialog runs; tests of code that opens the dialog install their
// own. Returns the previous runner; null restores the real dialog.
using TCanBusDialogRunner = std::function<int(TZmWinCan&, const QString&, const QColor&)>;
TCanBusDialogRunner SetCanBusDialogRunner(TCanBusDialogRunner R);

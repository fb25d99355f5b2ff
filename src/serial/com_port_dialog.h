#pragma once
// The COM-port dialog: choose port and rate, test them, search the rate
// automatically, refresh the port list. Every open it makes leaves the port object
// in the tested setting. Modal results: 1 a working setting is open, 2 cancelled
// and the old setting does not answer, 5 neither the chosen nor the old one answers.
#include "common/constants.h"
#include <QColor>
#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class TDlgComPort : public QDialog {
public:
    explicit TDlgComPort(QWidget* Parent = nullptr);

    QListWidget* lstCommPorts;
    QComboBox* cbBaudRate;
    QComboBox* cbTmout;
    QPushButton* bRefresh;
    QPushButton* bConnect;
    QPushButton* bAutoFind;
    QPushButton* bStop;
    QPushButton* bReturn;
    QPushButton* bCancel;
    QPushButton* bHelp;
    QGroupBox* gbMessage;
    QLabel* lbMsg;
    QLabel* Animate;  // shown while the rate search runs

    Cardinal Cport = 0;
    Byte SpdIndex = 9;
    Byte OldPort = 0, OldSpeedIndex = 9, OldParity = 0;
    QString OldRateTxt;
    bool Connected = false;
    bool DoStop = false;

    void WriteMessage(const QString& Text, const QColor& Colour);
    void CommunAttemptMsg(int32_t Err);
    void ShowSetting();
    void TakeChoice();
    int32_t ReopenOld();
    void EnableButtons(bool On);
    void RefreshPorts();

    void FormShow();
    void bAutoFindClick();
    void bStopClick();
    void bConnectClick();
    void cbBaudRateChange();
    void bRefreshClick();
    void bReturnClick();
    void bCancelClick();
    void bHelpClick();
    // Closing the window: keeps a working setting, else tries the old one.
    void FormClose(int& Result);

protected:
    void showEvent(QShowEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;  // Esc is "&Stop"
    void done(int R) override;

private:
    // Between two attempts of the rate search: lets "&Stop" (or Esc) be pressed.
    void PumpForStop();
};

// Shows the dialog modally (exec unless replaced, e.g. by a test that drives it).
extern std::function<int(TDlgComPort&)> ComPortDialogRunner;
int RunComPortDialog(TDlgComPort& Dlg);

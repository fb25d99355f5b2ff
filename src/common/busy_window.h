#pragma once
// The busy window shown during service work; its info line tells the step.
// Non-modal: its owner pumps events.
#include "common/wait_window.h"
#include <QWidget>

class QLabel;
class QProgressBar;

class TRobimM : public QWidget {
    Q_OBJECT
public:
    explicit TRobimM(QWidget* parent = nullptr);
    ~TRobimM() override;

    QLabel* lbInfo;
    QProgressBar* Animate;
    TCommonAVI Avi = aviCopyFile;
    int StopFrame = 22;
};

// The one busy window while it is shown.
extern TRobimM* RobimM;

void ShowBusy(const QString& Caption, TCommonAVI Avi = aviCopyFile, int StopFrame = 22);
// Sets the info line; does nothing without a busy window.
void BusyInfo(const QString& Msg);
void FreeBusy();

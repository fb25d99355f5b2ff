#pragma once
// The busy window shown during service work; its info line tells the step.
// Non-modal: its owner pumps events.
#include "common/wait_window.h"
#include <QWidget>

#include <QProgressBar>

class QLabel;

// The busy window's bar. A bar whose total is unknown moves to and fro, and
// Qt's own bar draws no text then; this one still draws a literal format text
// (the bytes received so far, say).
class TBusyBar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
    QString text() const override;
};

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

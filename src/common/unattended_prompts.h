#pragma once
// The prompts of a program run unattended by its test switches: no question
// waits for a user. Every dialog is cancelled and beeps and timed notices make
// no sound and show nothing; how a message box is answered (and what is kept
// of it) is the program's own.
#include "common/prompts.h"

class UnattendedPrompts : public Prompts {
public:
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFileDlg(const QString&, const QString&, const QString&, const QString&, QString&) override { return false; }
    bool SaveFileDlg(const QString&, const QString&, const QString&, const QString&, QString&) override { return false; }
    bool FontDlg(QFont&) override { return false; }
    bool ColorDlg(QColor&) override { return false; }
    void TimedMsg(const QString&, int) override {}
    void Beep() override {}
};

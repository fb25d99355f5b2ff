#pragma once
// The prompts of an unattended run (--quit-after): no question waits for a
// user. A message box counts as closed without a button, its text kept for
// the report at the end; every other question is cancelled.
#include "common/prompts.h"
#include <QStringList>

class TUnattendedPrompts : public Prompts {
public:
    int MessageDlg(const QString&, const QString& Text, MsgKind, const QStringList&, int, const QString&) override
    {
        texts_ << Text;
        return -1;
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFileDlg(const QString&, const QString&, const QString&, const QString&, QString&) override { return false; }
    bool SaveFileDlg(const QString&, const QString&, const QString&, const QString&, QString&) override { return false; }
    bool FontDlg(QFont&) override { return false; }
    bool ColorDlg(QColor&) override { return false; }
    void TimedMsg(const QString&, int) override {}
    void Beep() override {}

    // The texts of the message boxes asked so far, in order.
    const QStringList& MessageTexts() const { return texts_; }

private:
    QStringList texts_;
};

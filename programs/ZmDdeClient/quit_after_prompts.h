#pragma once
// The prompts of an unattended run (--quit-after): a message box counts as
// closed without a button, its text kept for the report at the end; every
// other question is cancelled.
#include "common/unattended_prompts.h"
#include <QStringList>

class TQuitAfterPrompts : public UnattendedPrompts {
public:
    int MessageDlg(const QString&, const QString& Text, MsgKind, const QStringList&, int, const QString&) override
    {
        texts_ << Text;
        return -1;
    }

    // The texts of the message boxes asked so far, in order.
    const QStringList& MessageTexts() const { return texts_; }

private:
    QStringList texts_;
};

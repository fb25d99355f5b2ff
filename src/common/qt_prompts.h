#pragma once
// The prompts of the running programs: real Qt dialogs.
#include "common/prompts.h"

class QtPrompts : public Prompts {
public:
    int MessageDlg(const QString& Caption, const QString& Text, MsgKind Kind,
                   const QStringList& Buttons, int DefaultButton = 0,
                   const QString& HelpTopic = QString()) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool OpenFileDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                     const QString& DefaultExt, QString& FileName) override;
    bool SaveFileDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                     const QString& DefaultExt, QString& FileName) override;
    bool OpenFilesDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                      const QString& DefaultExt, const QString& FileName, QStringList& Files) override;
    bool SaveFileDlgFilter(const QString& Title, const QString& InitialDir, const QString& Filter,
                           const QString& DefaultExt, QString& FileName, int& FilterIndex) override;
    bool FontDlg(QFont& Font) override;
    bool ColorDlg(QColor& Color) override;
    void TimedMsg(const QString& Msg, int Ms) override;
    void Beep() override;
};

// "Text (*.txt)|*.txt|All|*.*" -> the name filters of a Qt file dialog
// ("Text (*.txt)", "All (*.*)"); a description that already names its
// patterns is kept as it is.
QStringList FilterToQt(const QString& Filter);

#pragma once
// Prompts for tests: every answer is queued beforehand, every question is
// recorded, and a question nobody scripted is answered with Cancel (-1 /
// false) and reported through OnFail, so a test never waits for a user.
//
//   ScriptedPrompts sp;
//   sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
//   ScopedPrompts guard(&sp);
//   sp.QueueButton("&Retry"); sp.QueueInput("12"); ...
#include "common/prompts.h"
#include <deque>
#include <functional>
#include <vector>

class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Font, Color, TimedMsg, Beep };

    // One question as it was asked.
    struct Asked {
        Kind kind = Kind::Message;
        QString Caption;       // caption or dialog title
        QString Text;          // message text, input prompt or timed notice
        MsgKind Type = MsgKind::Information;
        QStringList Buttons;
        int DefaultButton = -1;
        QString HelpTopic;
        QString Value;         // default input text / proposed file name
        QString InitialDir, Filter, DefaultExt;
        int Ms = 0;            // timed notice length as asked
        int FilterIndex = -1;  // save dialog: the filter entry shown
        bool Scripted = true;  // false when no answer was queued
        QWidget* Parent = nullptr;   // the window the real box would belong to (BoxParent)
    };

    ScriptedPrompts();

    // Message boxes: the answer by button index, or by caption (compared without
    // accelerator marks and case); -1 answers "closed without a button".
    void QueueButton(int Index);
    void QueueButton(const QString& Caption);
    // Input boxes: OK with this text, or Cancel.
    void QueueInput(const QString& Value);
    void QueueInputCancel();
    // File dialogs: the chosen file (empty = Cancel). A multiple selection is
    // queued as one open answer, the paths separated by line feeds.
    void QueueOpenFile(const QString& FileName);
    void QueueSaveFile(const QString& FileName);
    // The filter entry the next save dialog with a filter choice ends on (by
    // default the one it showed).
    void QueueSaveFilter(int Index);
    // Font and colour dialogs (an invalid colour = Cancel).
    void QueueFont(const QFont& Font);
    void QueueFontCancel();
    void QueueColor(const QColor& Color);

    // What was asked, in order (timed notices and beeps included).
    const std::vector<Asked>& Log() const { return log_; }
    // The questions of one kind, in order.
    std::vector<Asked> Of(Kind K) const;
    // The texts of the message boxes asked so far.
    QStringList MessageTexts() const;
    int Beeps() const { return beeps_; }
    // Reports of unscripted questions and of a button caption that was not offered.
    const QStringList& Errors() const { return errors_; }
    // True when every queued answer was used.
    bool AllUsed() const;

    // Called with each error as it happens; by default a warning on stderr.
    std::function<void(const QString&)> OnFail;

    int MessageDlg(const QString& Caption, const QString& Text, MsgKind Type,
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

private:
    struct ButtonAnswer { int index; QString caption; bool byCaption; };
    struct InputAnswer { bool ok; QString value; };
    struct FontAnswer { bool ok; QFont font; };

    void Fail(Asked& a, const QString& what);
    bool FileDlg(std::deque<QString>& q, Kind K, const QString& Title, const QString& InitialDir,
                 const QString& Filter, const QString& DefaultExt, QString& FileName);

    std::deque<ButtonAnswer> buttons_;
    std::deque<InputAnswer> inputs_;
    std::deque<QString> opens_, saves_;
    std::deque<int> saveFilters_;
    std::deque<FontAnswer> fonts_;
    std::deque<QColor> colors_;
    std::vector<Asked> log_;
    QStringList errors_;
    int beeps_ = 0;
};

#pragma once
// The one way the system asks the user anything modal: message boxes with
// their own button texts, the input box, error boxes, file/font/colour
// dialogs, timed notices and beeps. The programs run on QtPrompts; tests
// install their scripted prompts (tests/support/prompts), so nothing ever blocks
// in exec().
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

enum class MsgKind { Warning, Error, Information, Confirmation, Custom };

// The caption a box of this kind gets when the caller passes none
// ("Warning", "Error", "Information", "Confirm"; Custom: the application name).
QString MsgKindCaption(MsgKind Kind);

// The usual button captions of the system's boxes.
inline const QString BtnOK = QStringLiteral("&OK");
inline const QString BtnCancel = QStringLiteral("Cancel");
inline const QString BtnYes = QStringLiteral("&Yes");
inline const QString BtnNo = QStringLiteral("&No");
inline const QString BtnAbort = QStringLiteral("&Abort");
inline const QString BtnRetry = QStringLiteral("&Retry");
inline const QString BtnIgnore = QStringLiteral("&Ignore");

// A button caption without its accelerator marks ("&Yes" -> "Yes", "&&" -> "&").
QString StripAccel(const QString& Caption);

class Prompts {
public:
    virtual ~Prompts() = default;

    // A message box. Caption empty = MsgKindCaption(Kind). Text may hold CR LF.
    // Buttons are shown left to right; DefaultButton is the index of the default
    // one (-1: none). A non-empty HelpTopic adds a "Help" button that opens the
    // topic's help page and shows the box again. Returns the index of the chosen
    // button, or -1 when the box was closed without one.
    virtual int MessageDlg(const QString& Caption, const QString& Text, MsgKind Kind,
                           const QStringList& Buttons, int DefaultButton = 0,
                           const QString& HelpTopic = QString()) = 0;

    // The input box: Value comes in as the default text and goes out as the
    // edited text. True = OK; on Cancel Value is left as it came in.
    virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) = 0;

    // File dialogs. Filter in the system's form "Text files (*.txt)|*.txt|All|*.*"
    // (pairs of description and patterns separated by '|'); DefaultExt without
    // the dot is appended to a typed name without extension. FileName comes in
    // as the proposed name and goes out as the chosen absolute path. The save
    // dialog asks before overwriting. True = a file was chosen.
    virtual bool OpenFileDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                             const QString& DefaultExt, QString& FileName) = 0;
    virtual bool SaveFileDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                             const QString& DefaultExt, QString& FileName) = 0;
    // The open dialog with multiple selection, proposing FileName: Files := the
    // chosen absolute paths in selection order. True = at least one file was chosen.
    virtual bool OpenFilesDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                              const QString& DefaultExt, const QString& FileName, QStringList& Files)
    {
        QString one = FileName;
        Files.clear();
        if (OpenFileDlg(Title, InitialDir, Filter, DefaultExt, one) && !one.isEmpty()) Files << one;
        return !Files.isEmpty();
    }
    // The save dialog with a filter entry preselected: FilterIndex (0-based) comes
    // in as the entry shown and goes out as the one chosen.
    virtual bool SaveFileDlgFilter(const QString& Title, const QString& InitialDir, const QString& Filter,
                                   const QString& DefaultExt, QString& FileName, int& FilterIndex)
    {
        (void)FilterIndex;
        return SaveFileDlg(Title, InitialDir, Filter, DefaultExt, FileName);
    }

    // Font and colour dialogs: the value comes in as the start and goes out as
    // the choice. True = OK.
    virtual bool FontDlg(QFont& Font) = 0;
    virtual bool ColorDlg(QColor& Color) = 0;

    // A notice shown for Ms milliseconds (clamped to 0..10000) that holds the
    // caller until it is gone.
    virtual void TimedMsg(const QString& Msg, int Ms) = 0;

    virtual void Beep() = 0;
};

// The prompts in force. Never null: the Qt prompts unless another is installed.
Prompts& CurrentPrompts();
// Installs prompts (nullptr restores the Qt prompts); returns the previous ones.
Prompts* SetCurrentPrompts(Prompts* P);

// Installs prompts for the lifetime of the guard.
class ScopedPrompts {
public:
    explicit ScopedPrompts(Prompts* P) : prev_(SetCurrentPrompts(P)) {}
    ~ScopedPrompts() { SetCurrentPrompts(prev_); }
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;
private:
    Prompts* prev_;
};

// The window a box, input box or file dialog belongs to (it shows above it):
// the last shown window that owns its boxes (below), unless a modal dialog
// was opened over that one; else the modal dialog in front; else the active
// window (null between two windows, when the box would get no owner at all).
QWidget* BoxParent();

// A window that stays on top owns the boxes asked for from it: without an
// owner a box opens behind such a window and the program looks hung.
// AddBoxOwner/RemoveBoxOwner hold a window as owner while it is shown (the
// wait and busy windows); a window deleted meanwhile simply drops out.
void AddBoxOwner(QWidget* W);
void RemoveBoxOwner(QWidget* W);
// Makes Owner the owner of the boxes asked for while the guard lives (a
// command of a stay-on-top window).
class ScopedBoxOwner {
public:
    explicit ScopedBoxOwner(QWidget* Owner) : owner_(Owner) { AddBoxOwner(owner_); }
    ~ScopedBoxOwner() { RemoveBoxOwner(owner_); }
    ScopedBoxOwner(const ScopedBoxOwner&) = delete;
    ScopedBoxOwner& operator=(const ScopedBoxOwner&) = delete;
private:
    QWidget* owner_;
};

// Shorthands over CurrentPrompts().
// An information box with "&OK".
void ShowMessage(const QString& Text);
// An error box with "&OK" under Caption (empty: "Error").
void ErrorBox(const QString& Caption, const QString& Text);
// The font the system's font dialog starts from: "MS Sans Serif", 11 pixels.
QFont DefaultDlgFont();

/*
 * Answers each prompt from a queue for its kind and logs the question as it was asked. Every
 * dialog follows one path: fill an Asked, take the front answer or call Fail when there is none,
 * append the entry to the log, return. The queues are independent, so order matters only among
 * prompts that share one. Both save dialogs draw on the same queue of files, and a multiple
 * selection draws on the queue for opening a single file.
 */
#include "scripted_prompts.h"
#include <QDebug>

ScriptedPrompts::ScriptedPrompts()
    : OnFail([](const QString& m) { qWarning().noquote() << "ScriptedPrompts:" << m; })
{
}

void ScriptedPrompts::QueueButton(int Index) { buttons_.push_back({Index, QString(), false}); }
// The index is a filler here; byCaption decides which of the two fields MessageDlg reads.
void ScriptedPrompts::QueueButton(const QString& Caption) { buttons_.push_back({-1, Caption, true}); }
void ScriptedPrompts::QueueInput(const QString& Value) { inputs_.push_back({true, Value}); }
void ScriptedPrompts::QueueInputCancel() { inputs_.push_back({false, QString()}); }
void ScriptedPrompts::QueueOpenFile(const QString& FileName) { opens_.push_back(FileName); }
void ScriptedPrompts::QueueSaveFile(const QString& FileName) { saves_.push_back(FileName); }
void ScriptedPrompts::QueueFont(const QFont& Font) { fonts_.push_back({true, Font}); }
void ScriptedPrompts::QueueFontCancel() { fonts_.push_back({false, QFont()}); }
void ScriptedPrompts::QueueColor(const QColor& Color) { colors_.push_back(Color); }

// Returns copies, so the result stays valid when later prompts make the log grow.
std::vector<ScriptedPrompts::Asked> ScriptedPrompts::Of(Kind K) const
{
    std::vector<Asked> r;
    for (const Asked& a : log_)
        if (a.kind == K)
            r.push_back(a);
    return r;
}

QStringList ScriptedPrompts::MessageTexts() const
{
    QStringList r;
    for (const Asked& a : log_)
        if (a.kind == Kind::Message)
            r << a.Text;
    return r;
}

bool ScriptedPrompts::AllUsed() const
{
    // A leftover save filter counts too: one queued for a plain SaveFileDlg is not taken by it and
    // keeps this false.
    return buttons_.empty() && inputs_.empty() && opens_.empty() && saves_.empty() && saveFilters_.empty()
           && fonts_.empty() && colors_.empty();
}

void ScriptedPrompts::Fail(Asked& a, const QString& what)
{
    // The callers log the entry after this call, so the mark reaches the log; while OnFail runs,
    // the failing question is not in Log() yet.
    a.Scripted = false;
    const QString m = what + QLatin1String(" [caption \"") + a.Caption + QLatin1String("\", text \"")
                      + a.Text + QLatin1String("\"]");
    errors_ << m;
    if (OnFail)
        OnFail(m);
}

int ScriptedPrompts::MessageDlg(const QString& Caption, const QString& Text, MsgKind Type,
                                const QStringList& Buttons, int DefaultButton,
                                const QString& HelpTopic)
{
    Asked a;
    a.Parent = BoxParent();
    a.kind = Kind::Message;
    a.Caption = Caption;
    a.Text = Text;
    a.Type = Type;
    a.Buttons = Buttons;
    a.DefaultButton = DefaultButton;
    a.HelpTopic = HelpTopic;
    int result = -1;
    if (buttons_.empty()) {
        Fail(a, QStringLiteral("unscripted message box"));
    } else {
        const ButtonAnswer ans = buttons_.front();
        // The answer is used up even when it does not fit the box, so the next box gets the answer
        // queued after it.
        buttons_.pop_front();
        if (ans.byCaption) {
            for (qsizetype i = 0; i < Buttons.size(); ++i) {
                // A queued "Retry" finds the button "&retry"; when two buttons have the same
                // caption, the first one is taken.
                if (StripAccel(Buttons[i]).compare(StripAccel(ans.caption), Qt::CaseInsensitive) == 0) {
                    result = int(i);
                    break;
                }
            }
            if (result < 0)
                Fail(a, QLatin1String("scripted button \"") + ans.caption
                            + QLatin1String("\" not offered (") + Buttons.join(QLatin1String(", "))
                            + QLatin1Char(')'));
        } else if (ans.index >= int(Buttons.size())) {
            // With two buttons, index 1 is returned and index 2 ends here, with result still -1.
            Fail(a, QStringLiteral("scripted button index %1 not offered").arg(ans.index));
        } else {
            // Any negative index means closed without a button, which is a scripted answer and
            // reports no error.
            result = ans.index < 0 ? -1 : ans.index;
        }
    }
    log_.push_back(a);
    return result;
}

bool ScriptedPrompts::InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    Asked a;
    a.Parent = BoxParent();
    a.kind = Kind::Input;
    a.Caption = Caption;
    a.Text = Prompt;
    // Keeps the proposed text before the answer overwrites Value.
    a.Value = Value;
    bool ok = false;
    if (inputs_.empty()) {
        Fail(a, QStringLiteral("unscripted input box"));
    } else {
        const InputAnswer ans = inputs_.front();
        inputs_.pop_front();
        // On Cancel the caller's Value is left as it was.
        ok = ans.ok;
        if (ok)
            Value = ans.value;
    }
    log_.push_back(a);
    return ok;
}

// The common part of the open and save dialogs. K sets only the logged kind and the wording of the
// error, so the caller must pass the queue that belongs to it.
bool ScriptedPrompts::FileDlg(std::deque<QString>& q, Kind K, const QString& Title,
                              const QString& InitialDir, const QString& Filter,
                              const QString& DefaultExt, QString& FileName)
{
    Asked a;
    a.Parent = BoxParent();
    a.kind = K;
    a.Caption = Title;
    a.Value = FileName;
    a.InitialDir = InitialDir;
    a.Filter = Filter;
    a.DefaultExt = DefaultExt;
    bool ok = false;
    if (q.empty()) {
        Fail(a, K == Kind::OpenFile ? QStringLiteral("unscripted open dialog")
                                    : QStringLiteral("unscripted save dialog"));
    } else {
        const QString f = q.front();
        q.pop_front();
        // An empty path is a queued Cancel: it returns false like an empty queue does, but without
        // an error.
        ok = !f.isEmpty();
        if (ok)
            FileName = f;
    }
    log_.push_back(a);
    return ok;
}

bool ScriptedPrompts::OpenFilesDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                                   const QString& DefaultExt, const QString& FileName, QStringList& Files)
{
    // A copy, because the single-file dialog writes its answer into the name it is given. With
    // "a.txt" and "b.txt" queued as one answer joined by a line feed, it comes back whole and is
    // split into two files, while the log shows one OpenFile question.
    QString all = FileName;
    Files.clear();
    if (OpenFileDlg(Title, InitialDir, Filter, DefaultExt, all))
        Files = all.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Judged by the list, not by the dialog's answer, so a text of line feeds alone also counts as
    // Cancel.
    return !Files.isEmpty();
}

bool ScriptedPrompts::OpenFileDlg(const QString& Title, const QString& InitialDir,
                                  const QString& Filter, const QString& DefaultExt,
                                  QString& FileName)
{
    return FileDlg(opens_, Kind::OpenFile, Title, InitialDir, Filter, DefaultExt, FileName);
}

bool ScriptedPrompts::SaveFileDlg(const QString& Title, const QString& InitialDir,
                                  const QString& Filter, const QString& DefaultExt,
                                  QString& FileName)
{
    return FileDlg(saves_, Kind::SaveFile, Title, InitialDir, Filter, DefaultExt, FileName);
}

void ScriptedPrompts::QueueSaveFilter(int Index) { saveFilters_.push_back(Index); }

bool ScriptedPrompts::SaveFileDlgFilter(const QString& Title, const QString& InitialDir, const QString& Filter,
                                        const QString& DefaultExt, QString& FileName, int& FilterIndex)
{
    // Taken before the queued answer can replace it, since the log is to hold the entry the dialog
    // opened with.
    const int shown = FilterIndex;
    const bool ok = FileDlg(saves_, Kind::SaveFile, Title, InitialDir, Filter, DefaultExt, FileName);
    // FileDlg appends its entry on every path, so the last one is this question.
    log_.back().FilterIndex = shown;
    if (!saveFilters_.empty()) {
        if (ok) FilterIndex = saveFilters_.front();
        // The filter is dropped on Cancel as well, so it cannot slip through to the next save
        // dialog. When none is queued, FilterIndex stays as it was.
        saveFilters_.pop_front();
    }
    return ok;
}

bool ScriptedPrompts::FontDlg(QFont& Font)
{
    Asked a;
    a.Parent = BoxParent();
    a.kind = Kind::Font;
    a.Value = Font.toString();
    bool ok = false;
    if (fonts_.empty()) {
        Fail(a, QStringLiteral("unscripted font dialog"));
    } else {
        ok = fonts_.front().ok;
        if (ok)
            Font = fonts_.front().font;
        // Popped only after the font is copied out, as front() refers into the queue.
        fonts_.pop_front();
    }
    log_.push_back(a);
    return ok;
}

bool ScriptedPrompts::ColorDlg(QColor& Color)
{
    Asked a;
    a.Parent = BoxParent();
    a.kind = Kind::Color;
    // name() gives the "#rrggbb" form, so the log does not show the alpha value.
    a.Value = Color.name();
    bool ok = false;
    if (colors_.empty()) {
        Fail(a, QStringLiteral("unscripted colour dialog"));
    } else {
        // An invalid colour is the queued Cancel and leaves the caller's Color alone.
        ok = colors_.front().isValid();
        if (ok)
            Color = colors_.front();
        colors_.pop_front();
    }
    log_.push_back(a);
    return ok;
}

// Returns at once: Ms is only recorded, and as a notice needs no answer it cannot fail as
// unscripted.
void ScriptedPrompts::TimedMsg(const QString& Msg, int Ms)
{
    Asked a;
    a.Parent = BoxParent();
    a.kind = Kind::TimedMsg;
    a.Text = Msg;
    a.Ms = Ms;
    log_.push_back(a);
}

// Logged as well as counted, so a test can check where a beep fell among the questions.
void ScriptedPrompts::Beep()
{
    Asked a;
    a.Parent = BoxParent();
    a.kind = Kind::Beep;
    log_.push_back(a);
    ++beeps_;
}

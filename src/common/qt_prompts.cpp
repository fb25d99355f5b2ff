/*
 * Implements the prompts with real Qt dialogs, each parented through BoxParent. Message, input and
 * file dialogs run through ExecModal, which holds the work-depth and modal-box guards around the
 * dialog's event loop; the font and colour dialogs set up the same guards themselves. The
 * single-file dialogs share RunFileDlg, which converts the filter string with FilterToQt. Output
 * parameters for a value, font, colour or single file name are written only after the user
 * accepts. TimedMsg works differently: it shows the shared MsgForm and lets FormActivate hold the
 * caller.
 */
#include "common/qt_prompts.h"
#include "common/help_dispatcher.h"
#include "common/input_form.h"
#include "common/kept_input.h"
#include "common/msg_form.h"
#include "platform/deferred_work.h"
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <vector>

namespace {

QMessageBox::Icon KindIcon(MsgKind Kind)
{
    switch (Kind) {
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Confirmation: return QMessageBox::Question;
    case MsgKind::Custom: break;
    }
    return QMessageBox::NoIcon;
}

QString ShownText(QString S)
{
    // The pairs go before the lone CR: replacing single characters first would turn one CR LF into
    // two line breaks. LF CR is the separator AddMsgLine puts between lines.
    S.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    S.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    S.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return S;
}

// A box's own event loop runs under the handler that asked: a close or a
// deferred call that comes meanwhile waits until the handler has its answer,
// and the input held back before the box goes where it was aimed after it.
int ExecModal(QDialog& D)
{
    // Both guards live until exec has returned, so they cover the whole nested event loop.
    TWorkDepth asking;
    TModalBox box;
    return D.exec();
}

bool RunFileDlg(QFileDialog::AcceptMode Mode, const QString& Title, const QString& InitialDir,
                const QString& Filter, const QString& DefaultExt, QString& FileName, int* FilterIndex = nullptr)
{
    QFileDialog dlg(BoxParent(), Title, InitialDir);
    dlg.setAcceptMode(Mode);
    dlg.setFileMode(Mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                    : QFileDialog::ExistingFile);
    // FilterToQt gives one entry for each complete pair, in order, so FilterIndex counts the pairs
    // of Filter.
    const QStringList filters = FilterToQt(Filter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    // An index outside the list is ignored and the dialog keeps its own initial filter.
    if (FilterIndex && *FilterIndex >= 0 && *FilterIndex < filters.size())
        dlg.selectNameFilter(filters[*FilterIndex]);
    if (!DefaultExt.isEmpty())
        dlg.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dlg.selectFile(FileName);
    // Cancelling leaves both FileName and FilterIndex as they came in.
    if (ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    FileName = dlg.selectedFiles().first();
    // The chosen entry is found again by its text, so of two identical filter entries the first
    // index is reported.
    if (FilterIndex && filters.contains(dlg.selectedNameFilter()))
        *FilterIndex = int(filters.indexOf(dlg.selectedNameFilter()));
    return true;
}

} // namespace

QStringList FilterToQt(const QString& Filter)
{
    QStringList out;
    const QStringList parts = Filter.split(QLatin1Char('|'));
    // Parts are taken two at a time; a last description without patterns is dropped, and an empty
    // Filter yields an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString pats = parts[i + 1].trimmed();
        // Qt separates patterns by spaces: "Images|*.bmp;*.png" becomes "Images (*.bmp *.png)".
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (desc.contains(QLatin1Char('(')) && desc.endsWith(QLatin1Char(')')))
            out << desc;
        else
            out << desc + QLatin1String(" (") + pats + QLatin1Char(')');
    }
    return out;
}

int QtPrompts::MessageDlg(const QString& Caption, const QString& Text, MsgKind Kind,
                          const QStringList& Buttons, int DefaultButton, const QString& HelpTopic)
{
    // Each pass builds a new box; only the Help button leads to another pass, the other outcomes
    // return.
    for (;;) {
        // The box is its parent's child: should the parent go while the box is
        // open (a wait window freed), the box goes with it, and the answer is none.
        QPointer<QMessageBox> box = new QMessageBox(BoxParent());
        // Two handles on one box: own deletes it at the end of the pass, while the QPointer tells
        // whether the parent has deleted it first.
        std::unique_ptr<QMessageBox> own(box.data());
        box->setWindowTitle(Caption.isEmpty() ? MsgKindCaption(Kind) : Caption);
        box->setText(ShownText(Text));
        box->setIcon(KindIcon(Kind));
        std::vector<QPushButton*> buttons;
        // One role for all: a button box orders buttons of different roles by the
        // platform's habit, and these boxes show them in the order given.
        for (const QString& b : Buttons) buttons.push_back(box->addButton(b, QMessageBox::ActionRole));
        QPushButton* help = nullptr;
        if (!HelpTopic.isEmpty())
            help = box->addButton(QStringLiteral("Help"), QMessageBox::HelpRole);
        // An index of -1 or one past the last button sets no default here.
        if (DefaultButton >= 0 && DefaultButton < int(buttons.size()))
            box->setDefaultButton(buttons[size_t(DefaultButton)]);
        // Escape picks Cancel, else No; without either it closes the box (-1).
        for (const QString& want : {QStringLiteral("Cancel"), QStringLiteral("No")}) {
            for (size_t i = 0; i < buttons.size(); ++i) {
                // Captions are compared without their accelerators, so "&No" matches "No". The
                // first match keeps the role, and since Cancel is searched for first, No gets it
                // only in a box without Cancel.
                if (StripAccel(Buttons[qsizetype(i)]) == want && !box->escapeButton())
                    box->setEscapeButton(buttons[i]);
            }
        }
        ExecModal(*box);
        // A null box means it was destroyed inside exec. own still holds the old address, so it
        // must let go or the box would be deleted twice.
        if (!box) {
            (void)own.release();   // deleted with its parent
            return -1;
        }
        QAbstractButton* clicked = box->clickedButton();
        // The test of help matters: closing a box can leave clicked null, which would equal a null
        // help and start the loop again.
        if (help && clicked == help) {
            MyHelp.ShowTopic(HelpTopic, 0, false);
            continue;
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (clicked == buttons[i])
                return int(i);
        }
        // No button of the caller was clicked, so the box was closed without an answer.
        return -1;
    }
}

bool QtPrompts::InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    TInputForm form(BoxParent());
    form.Setup(Caption, Prompt, Value);
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    // The answer is a static member of the form class, so it is copied out right after acceptance,
    // before another input box can replace it.
    Value = TInputForm::LastAnswer;
    return true;
}

bool QtPrompts::OpenFileDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                            const QString& DefaultExt, QString& FileName)
{
    return RunFileDlg(QFileDialog::AcceptOpen, Title, InitialDir, Filter, DefaultExt, FileName);
}

bool QtPrompts::OpenFilesDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                             const QString& DefaultExt, const QString& FileName, QStringList& Files)
{
    // Emptied before the dialog opens, so a cancelled dialog returns false with an empty list,
    // whatever the caller passed in.
    Files.clear();
    QFileDialog dlg(BoxParent(), Title, InitialDir);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = FilterToQt(Filter);
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    if (!DefaultExt.isEmpty()) dlg.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty()) dlg.selectFile(FileName);
    if (ExecModal(dlg) == QDialog::Accepted) Files = dlg.selectedFiles();
    return !Files.isEmpty();
}

bool QtPrompts::SaveFileDlg(const QString& Title, const QString& InitialDir, const QString& Filter,
                            const QString& DefaultExt, QString& FileName)
{
    return RunFileDlg(QFileDialog::AcceptSave, Title, InitialDir, Filter, DefaultExt, FileName);
}

bool QtPrompts::SaveFileDlgFilter(const QString& Title, const QString& InitialDir, const QString& Filter,
                                  const QString& DefaultExt, QString& FileName, int& FilterIndex)
{
    return RunFileDlg(QFileDialog::AcceptSave, Title, InitialDir, Filter, DefaultExt, FileName, &FilterIndex);
}

bool QtPrompts::FontDlg(QFont& Font)
{
    bool ok = false;
    // getFont runs its own event loop inside a static call, so ExecModal cannot wrap it; the
    // guards stand here instead and last until the return.
    TWorkDepth asking;
    TModalBox box;
    const QFont f = QFontDialog::getFont(&ok, Font, BoxParent());
    if (ok)
        Font = f;
    return ok;
}

bool QtPrompts::ColorDlg(QColor& Color)
{
    TWorkDepth asking;
    TModalBox box;
    const QColor c = QColorDialog::getColor(Color, BoxParent());
    // getColor reports Cancel as an invalid colour; Color then keeps its start value.
    if (!c.isValid())
        return false;
    Color = c;
    return true;
}

void QtPrompts::TimedMsg(const QString& Msg, int Ms)
{
    // A notice box kept by someone else is reused and left alive.
    // (It stays on top by itself, above any dialog that does.)
    std::unique_ptr<TMsgForm> own;
    if (!MsgForm) {
        own = std::make_unique<TMsgForm>();
        // Published while the notice is up, so a nested TimedMsg would reuse this box instead of
        // making a second one.
        MsgForm = own.get();
    }
    TMsgForm* form = MsgForm;
    // Hides the box on every way out of the function. done is declared after own and so is
    // destroyed before it: the form still exists when it is hidden, and MsgForm is cleared before
    // the form is freed.
    struct Done {
        TMsgForm* form;
        bool owned;
        ~Done()
        {
            form->hide();
            if (owned)
                MsgForm = nullptr;
        }
    } done{form, bool(own)};
    form->setWindowTitle(QStringLiteral("Wait..."));
    form->lbMsg->setText(ShownText(Msg));
    form->LifeTimeMs = Ms;
    form->show();
    // Needs the text and LifeTimeMs set beforehand: it sizes the box from the label, clamps the
    // time to 0..10000 and returns only when that time is over.
    form->FormActivate();
}

void QtPrompts::Beep()
{
    QApplication::beep();
}

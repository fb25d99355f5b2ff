/*
 * Builds a fixed-size input box whose controls are placed by hand instead of by a layout. Setup
 * fills in the texts and must run before the box is shown, because showEvent calls FormActivate,
 * which measures the prompt and derives the other positions and the window size from it. OK stores
 * the text in the shared LastAnswer before closing.
 */
#include "common/input_form.h"
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

// Cancel leaves this untouched, so it may hold the answer of an earlier box; the dialog result has
// to be checked first.
QString TInputForm::LastAnswer;

namespace {
constexpr int EditWidth = 250;   // the edit's width unless the prompt is wider
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// The first row below the widget: y 8 and height 20 give 28, one more than QRect::bottom() would.
int Bottom(const QWidget* w) { return w->y() + w->height(); }
} // namespace

TInputForm::TInputForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("InputForm"));
    lbPrompt = new QLabel(this);
    lbPrompt->setObjectName(QStringLiteral("lbPrompt"));
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->resize(EditWidth, edValue->sizeHint().height());
    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bOK->resize(ButtonWidth, ButtonHeight);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->resize(ButtonWidth, ButtonHeight);
    connect(bOK, &QPushButton::clicked, this, &TInputForm::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TInputForm::Setup(const QString& Caption, const QString& Prompt, const QString& Value)
{
    setWindowTitle(Caption);
    QString p = Prompt;
    p.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lbPrompt->setText(p);
    edValue->setText(Value);
}

void TInputForm::FormActivate()
{
    edValue->selectAll();
    // The label must have its final size before anything is placed below it or compared with its
    // width.
    lbPrompt->adjustSize();
    lbPrompt->move(12, 8);
    edValue->move(lbPrompt->x(), Bottom(lbPrompt) + 8);
    // The edit only grows; a form shown again with a shorter prompt keeps the wider edit.
    if (lbPrompt->width() > edValue->width())
        edValue->resize(lbPrompt->width(), edValue->height());
    const int top = Bottom(edValue) + 8;
    // With an edit 250 wide at x 12, clientW is 274 and mid 137: OK starts at 58 and Cancel ends
    // at 216, leaving 58 on both sides.
    const int clientW = edValue->width() + edValue->x() + 12;
    const int mid = clientW / 2;
    bOK->move(mid - 4 - bOK->width(), top);
    bCancel->move(mid + 4, top);
    setFixedSize(clientW, Bottom(bOK) + 8);
    edValue->setFocus();
}

void TInputForm::bOKClick()
{
    LastAnswer = edValue->text();
    accept();
}

void TInputForm::showEvent(QShowEvent* e)
{
    // Sets the final size, which the centering below needs.
    FormActivate();
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(e);
}

#include "common/wait_window.h"
#include "common/prompts.h"
#include "common/unfocused_window.h"
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>
#include <QVBoxLayout>

TCakaj* Cakaj = nullptr;

namespace {
QString ShownText(QString S)
{
    S.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return S;
}

void CentreOnScreen(QWidget* w)
{
    if (QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}
} // namespace

TCakaj::TCakaj(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Cakaj"));
    KeepKeyboardAway(this);
    setWindowTitle(QStringLiteral("Wait please..."));
    lbSprava = new QLabel(QStringLiteral("Waiting for Zelto to Stop..."), this);
    lbSprava->setObjectName(QStringLiteral("lbSprava"));
    lbSprava->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Animate = new QProgressBar(this);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->setRange(0, 0);   // busy indicator
    Animate->setTextVisible(false);
    Animate->setFixedWidth(120);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(lbSprava);
    lay->addWidget(Animate, 1, Qt::AlignHCenter | Qt::AlignVCenter);
    resize(260, 75);
    // Stays on top while shown: a box asked for meanwhile must show above it.
    AddBoxOwner(this);
}

TCakaj::~TCakaj()
{
    RemoveBoxOwner(this);
    if (Cakaj == this)
        Cakaj = nullptr;
}

void TCakaj::PisSpravu(const QString& Msg, bool Clr)
{
    if (Clr)
        FullMsg.clear();
    FullMsg = FullMsg.isEmpty() ? Msg : FullMsg + QLatin1String("\r\n") + Msg;
    lbSprava->setText(ShownText(FullMsg));
    // Grow, never shrink, so that the lines stay readable.
    const QSize want = sizeHint().expandedTo(size());
    if (want != size())
        resize(want);
    if (isVisible())
        repaint();
}

void ShowWait(const QString& Caption, const QString& Msg, TCommonAVI Avi, int StopFrame)
{
    if (!Cakaj)
        Cakaj = new TCakaj();
    TCakaj* w = Cakaj;
    w->setWindowTitle(Caption.isEmpty() ? QStringLiteral("Wait please...") : Caption);
    w->FullMsg = Msg;
    w->lbSprava->setText(ShownText(Msg));
    // Measured with the font and style it is shown with, so that the window that
    // maps first is already as wide as its text.
    w->ensurePolished();
    w->lbSprava->ensurePolished();
    // The window is as wide as the message's longest line.
    const int labelW = w->lbSprava->sizeHint().width();
    const int clientW = std::max(labelW + 8, w->Animate->width() + 8);
    w->resize(clientW, std::max(w->sizeHint().height(), 75));
    w->Avi = Avi;
    w->StopFrame = StopFrame;
    CentreOnScreen(w);
    w->show();
    w->repaint();
}

void FreeWait()
{
    delete Cakaj;   // the destructor clears the pointer
    Cakaj = nullptr;
}

/*
 * Shows one shared busy window, held in the global RobimM, while the program works without
 * returning to the event loop. ShowBusy makes it on first use and reuses it later, BusyInfo
 * changes its text and does nothing without a window, and FreeBusy deletes it. Both showing calls
 * repaint directly, since no paint event would be handled during the work.
 */
#include "common/busy_window.h"
#include "common/prompts.h"
#include "common/unfocused_window.h"
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TRobimM* RobimM = nullptr;

QString TBusyBar::text() const
{
    // For a range of 0 to 0 QProgressBar gives an empty text, so a fixed format without a percent
    // sign is returned here instead.
    const bool unknownTotal = minimum() == 0 && maximum() == 0;
    if (unknownTotal && isTextVisible() && !format().contains(QLatin1Char('%')))
        return format();
    return QProgressBar::text();
}

TRobimM::TRobimM(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("RobimM"));
    KeepKeyboardAway(this);
    setWindowTitle(QStringLiteral("System Busy"));
    lbInfo = new QLabel(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbInfo->setWordWrap(true);
    Animate = new TBusyBar(this);
    Animate->setObjectName(QStringLiteral("Animate"));
    // An empty range makes the bar show movement instead of a percentage.
    Animate->setRange(0, 0);
    Animate->setTextVisible(false);
    Animate->setFixedWidth(200);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(lbInfo);
    lay->addWidget(Animate, 1, Qt::AlignHCenter | Qt::AlignVCenter);
    resize(475, 140);
    // Stays on top while shown: a box asked for meanwhile must show above it.
    AddBoxOwner(this);
}

TRobimM::~TRobimM()
{
    RemoveBoxOwner(this);
    // Clears the global only if it points to this window, so destroying another instance leaves
    // the shared one in place.
    if (RobimM == this)
        RobimM = nullptr;
}

void ShowBusy(const QString& Caption, TCommonAVI Avi, int StopFrame)
{
    if (!RobimM)
        RobimM = new TRobimM();
    TRobimM* w = RobimM;
    // Changing a window flag hides a window that is already shown, so this must come before
    // show().
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w->setWindowTitle(Caption);
    w->lbInfo->clear();
    w->Avi = Avi;
    w->StopFrame = StopFrame;
    // Falls back to the primary screen; with no screen at all the window stays where it is.
    if (QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
    w->show();
    w->repaint();
}

void BusyInfo(const QString& Msg)
{
    if (!RobimM)
        return;
    QString s = Msg;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    RobimM->lbInfo->setText(s);
    if (RobimM->isVisible())
        RobimM->repaint();
}

void FreeBusy()
{
    // Deleting null does nothing, so this may be called without a window or twice in a row.
    delete RobimM;
    RobimM = nullptr;
}

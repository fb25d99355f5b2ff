#include "common/msg_form.h"
#include "common/numeric_helpers.h"
#include "platform/clock.h"
#include "platform/deferred_work.h"
#include "platform/event_wait.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

TMsgForm* MsgForm = nullptr;

TMsgForm::TMsgForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral("Wait..."));
    lbMsg = new QLabel(this);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
}

void TMsgForm::FormActivate()
{
    LifeTimeMs = Clamp(0, LifeTimeMs, 10000);
    lbMsg->adjustSize();
    lbMsg->move(lbMsg->x(), 12);
    const int clientW = lbMsg->width() <= 80 ? 105 : lbMsg->width() + 24;
    setFixedSize(clientW, lbMsg->y() + lbMsg->height() + 12);
    lbMsg->move((clientW - lbMsg->width()) / 2, 12);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    repaint();

    // The caller waits here: what a close or a deferred call would do waits for it.
    TWorkDepth waiting;
    // Wait on the system clock in short steps. The sum of the requested sleeps
    // also ends the wait, so a clock that stands still cannot hold us forever.
    const uint32_t start = GetTickCount();
    int64_t slept = 0;
    for (;;) {
        const int64_t elapsed = int64_t(uint32_t(GetTickCount() - start));
        const int64_t left = LifeTimeMs - std::max(elapsed, slept);
        if (left <= 0)
            break;
        const int step = int(std::min<int64_t>(left, 20));
        SleepMs(step);
        slept += step;
        PassEventsHoldingInput();
    }
}

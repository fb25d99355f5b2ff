#include "common/msg_form.h"
#include "common/numeric_helpers.h"
#include "common/unfocused_window.h"
#include "platform/clock.h"
#include "platform/deferred_work.h"
#include "platform/event_wait.h"
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TMsgForm* MsgForm = nullptr;

TMsgForm::TMsgForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MsgForm"));
    KeepKeyboardAway(this);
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
    // Asleep in the event loop until the notice's time is up, painted meanwhile;
    // the wait is the clock's, so a test clock lets it pass at once.
    const uint32_t start = GetTickCount();
    for (int64_t left = LifeTimeMs; left > 0; left = LifeTimeMs - int64_t(uint32_t(GetTickCount() - start)))
        WaitForEvents(int32_t(left));
}

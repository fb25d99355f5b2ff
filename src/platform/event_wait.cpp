#include "platform/event_wait.h"
#include <QAbstractEventDispatcher>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <thread>

namespace {

// Ends a sleep at its deadline. One per thread, made once: a sleep per record
// costs no allocation, only the timer's start and stop.
class TWakeAtDeadline : public QObject {
public:
    QBasicTimer Timer;

protected:
    void timerEvent(QTimerEvent*) override { Timer.stop(); }
};

TWakeAtDeadline* Waker()
{
    thread_local QPointer<TWakeAtDeadline> waker;
    if (!waker) {
        // On the application's thread it goes with the application; elsewhere with
        // the thread's end.
        QCoreApplication* app = QCoreApplication::instance();
        const bool appThread = app && app->thread() == QThread::currentThread();
        waker = new TWakeAtDeadline;
        if (appThread)
            waker->setParent(app);
        else
            QObject::connect(QThread::currentThread(), &QThread::finished, waker.data(), &QObject::deleteLater);
    }
    return waker.data();
}

void SleepInLoop(int32_t Ms, QEventLoop::ProcessEventsFlags Flags)
{
    if (Ms <= 0)
        return;
    if (!QAbstractEventDispatcher::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
        return;
    }
    TWakeAtDeadline* w = Waker();
    // Precise: a coarse timer may end a time-out a twentieth late.
    w->Timer.start(Ms, Qt::PreciseTimer, w);
    QCoreApplication::processEvents(Flags | QEventLoop::WaitForMoreEvents);
    w->Timer.stop();
}

} // namespace

void WaitForEvents(int32_t Ms) { SleepInLoop(Ms, QEventLoop::ExcludeUserInputEvents); }

void PumpEventsFor(int32_t Ms) { SleepInLoop(Ms, QEventLoop::AllEvents); }

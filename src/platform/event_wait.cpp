#include "platform/event_wait.h"
#include "platform/clock.h"
#include "platform/glib_probe.h"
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

// Ends a sleep at its deadline, and wakes the loop for held input when it goes
// back to sleep with user input let through. One per thread, made once.
// The deadline's timer is left running after a sleep: the next sleep, one record
// later, mostly ends later still, and an earlier wake-up only makes it look at
// its data and deadline once more. So a stream of records costs a start of the
// timer per time-out, not a start and a stop per record. The event loop's own
// sleep outside these passes stops it, so that it wakes nobody there.
class TWaker : public QObject {
public:
    QBasicTimer Timer;
    std::chrono::steady_clock::time_point TimerDue;   // when the running timer ends
    int Passes = 0;             // passes of this file on this thread's stack
    int HoldingPasses = 0;      // of them, with user input held back
    bool InputMayBeHeld = false;

    // Ends the coming sleep no later than RealMs from now.
    void WakeWithin(int32_t RealMs)
    {
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(RealMs);
        if (Timer.isActive() && TimerDue <= due) return;
        // Precise: a coarse timer may end a time-out a twentieth late.
        Timer.start(RealMs, Qt::PreciseTimer, this);
        TimerDue = due;
    }

    // The loop is about to sleep: input held by an earlier pass would be left
    // there, so the sleep is cut short once and the input delivered.
    void OnAboutToBlock()
    {
        if (Passes == 0) Timer.stop();
        if (HoldingPasses == 0) ReleaseHeldInput();
    }
    void ReleaseHeldInput()
    {
        if (!InputMayBeHeld) return;
        InputMayBeHeld = false;
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
    }

protected:
    void timerEvent(QTimerEvent*) override { Timer.stop(); }
};

TWaker* Waker()
{
    thread_local QPointer<TWaker> waker;
    if (!waker) {
        // On the application's thread it goes with the application; elsewhere with
        // the thread's end.
        QCoreApplication* app = QCoreApplication::instance();
        const bool appThread = app && app->thread() == QThread::currentThread();
        waker = new TWaker;
        if (appThread)
            waker->setParent(app);
        else
            QObject::connect(QThread::currentThread(), &QThread::finished, waker.data(), &QObject::deleteLater);
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, waker.data(), [w = waker.data()] {
                w->OnAboutToBlock();
            });
    }
    return waker.data();
}

// One pass of the event loop with Flags, sleeping at most RealMs real milliseconds
// (none for RealMs <= 0).
void Pass(int32_t RealMs, QEventLoop::ProcessEventsFlags Flags)
{
    TWaker* w = Waker();
    const bool holding = Flags.testFlag(QEventLoop::ExcludeUserInputEvents);
    if (holding) {
        ++w->HoldingPasses;
    } else {
        w->ReleaseHeldInput();
    }
    ++w->Passes;
    if (RealMs > 0) {
        w->WakeWithin(RealMs);
        QCoreApplication::processEvents(Flags | QEventLoop::WaitForMoreEvents);
    } else {
        QCoreApplication::processEvents(Flags);
    }
    --w->Passes;
    if (holding) {
        --w->HoldingPasses;
        w->InputMayBeHeld = true;
    }
}

void SleepInLoopRealMs(int32_t RealMs, QEventLoop::ProcessEventsFlags Flags)
{
    if (!QAbstractEventDispatcher::instance()) {
        if (RealMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(RealMs));
        return;
    }
    Pass(RealMs, Flags);
}

void SleepInLoop(int32_t Ms, QEventLoop::ProcessEventsFlags Flags)
{
    if (Ms <= 0) return;
    // A clock that moves only when told lets its time pass at once: the wait
    // then looks at what is pending and ends, by its data or its deadline.
    SleepInLoopRealMs(CurrentClock().EventWaitMs(Ms), Flags);
}

} // namespace

void WaitForEvents(int32_t Ms) { SleepInLoop(Ms, QEventLoop::ExcludeUserInputEvents); }

void WaitForEventsRealMs(int32_t RealMs) { SleepInLoopRealMs(RealMs, QEventLoop::ExcludeUserInputEvents); }

void PassEventsHoldingInput()
{
    if (QAbstractEventDispatcher::instance()) Pass(0, QEventLoop::ExcludeUserInputEvents);
}

void PumpEventsFor(int32_t Ms) { SleepInLoop(Ms, QEventLoop::AllEvents); }

void PumpEvents()
{
    if (!QAbstractEventDispatcher::instance()) return;
    // A pass that would find nothing to do is left out; input held back by an
    // earlier wait is never nothing: its pass must wake the loop for it.
    if (!Waker()->InputMayBeHeld && ProbeGlibLoop(0) == TLoopProbe::Nothing) return;
    Pass(0, QEventLoop::AllEvents);
}

void PumpHeldInput()
{
    if (!QAbstractEventDispatcher::instance()) return;
    Waker()->InputMayBeHeld = true;
    Pass(0, QEventLoop::AllEvents);
}

// The deferred calls' queue: what is handed to it runs once no wait is on the
// stack, woken by the queue's own posted event, in the order given.
#include "platform/deferred_work.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One pass of the event loop as a wait makes it, with the depth raised.
void PassInsideAWait()
{
    TWorkDepth waiting;
    QCoreApplication::processEvents();
}

TEST(DeferredWork, RunsAtTheNextPassWhenNothingWaits)
{
    QStringList ran;
    Defer([&] { ran << "a"; });
    Defer([&] { ran << "b"; });
    EXPECT_TRUE(ran.isEmpty()) << "never at once, on the caller's stack";
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList({"a", "b"}));
    EXPECT_EQ(DeferredCalls(), 0);
}

// Inside a wait (and inside waits nested in it) nothing runs; the wait's end
// wakes the queue, and the call runs at the next pass outside it.
TEST(DeferredWork, WaitsForEveryWaitOnTheStack)
{
    int ran = 0, depthWhenRun = -1;
    {
        TWorkDepth outer;
        Defer([&] {
            ++ran;
            depthWhenRun = WorkDepth();
        });
        QCoreApplication::processEvents();
        {
            TWorkDepth inner;
            QCoreApplication::processEvents();
        }
        PassInsideAWait();
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 0) << "not inside the outer wait, after the inner one ended";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(depthWhenRun, 0);
}

// A call deferred while the thread sleeps in its event loop wakes it: no timer,
// no other event is needed.
TEST(DeferredWork, ItsOwnEventWakesASleepingLoop)
{
    bool ran = false;
    QEventLoop loop;
    auto deadline = std::make_unique<QTimer>();
    deadline->setSingleShot(true);
    QObject::connect(deadline.get(), &QTimer::timeout, &loop, [&] { loop.exit(1); });
    deadline->start(20000);
    {
        TWorkDepth waiting;
        Defer([&] {
            ran = true;
            loop.exit(0);
        });
    }
    EXPECT_EQ(loop.exec(), 0) << "woken by the queue, not by the deadline";
    EXPECT_TRUE(ran);
}

// Calls that free windows wait for every loop too; ordinary calls run at the
// loop's own points, where the depth is zero.
TEST(DeferredWork, FreeingCallsWaitForTheLoops)
{
    QStringList ran;
    {
        TWorkLoop running;
        Defer([&] { ran << "free"; }, TDeferUntil::LoopsDone);
        Defer([&] { ran << "notice"; });
        QCoreApplication::processEvents();   // the loop's pump
        EXPECT_EQ(ran, QStringList({"notice"}));
        PassInsideAWait();
        EXPECT_EQ(ran, QStringList({"notice"}));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList({"notice", "free"}));
}

TEST(DeferredWork, AGuardedCallIsDroppedWithItsGuard)
{
    int ran = 0;
    auto guard = std::make_unique<QObject>();
    auto kept = std::make_unique<QObject>();
    Defer(guard.get(), [&] { ran += 1; });
    Defer(kept.get(), [&] { ran += 10; });
    guard.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 10);
    EXPECT_EQ(DeferredCalls(), 0);
}

// A call that defers another (or pumps) does not run it under itself: the
// second one comes at a later pass.
TEST(DeferredWork, ACallDeferredByACallRunsAtALaterPass)
{
    QStringList ran;
    Defer([&] {
        ran << "first";
        Defer([&] { ran << "second"; });
    });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList({"first", "second"}));
}

} // namespace

// A descriptor's watch ends a wait of the event loop when it has data or hangs
// up, and only a wait: data or a hang-up while nobody waits on it leaves the loop
// asleep. The same cases run under the GLib event loop and, in a child of this
// executable, under Qt's own (QT_NO_GLIB), where a notifier stands in.
#include "platform/event_wait.h"
#include "support/event_loop_passes.h"
#include "support/machine_needs.h"
#include "support/test_pipe.h"
#include "platform/glib_probe.h"
#include "platform/read_watch.h"
#include "support/clock/test_clocks.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int LongWaitMs = 20000;   // a wait that nothing but its descriptor should end

// Waits on the watch until it woke or Ms passed; true when it woke.
bool WaitOn(TReadWatch& W, int Ms)
{
    QElapsedTimer t;
    t.start();
    bool woke = false;
    while (!woke && t.elapsed() < Ms) woke = W.Wait(int32_t(Ms - t.elapsed()));
    return woke;
}

// Waits on the watch until Done holds; false when the descriptor woke a wait
// meanwhile. Each wait is short: under Qt's own loop, an event posted from another
// thread ends the pass it wakes and is handled at the start of the next, which
// then sleeps on.
template <typename TDone>
bool WaitUntil(TReadWatch& W, TDone Done)
{
    bool quiet = true;
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < LongWaitMs)
        if (W.Wait(50)) quiet = false;
    return quiet;
}

void RunCases()
{
    // What ends the wait, from another thread or from the event loop itself.
    enum class TEnd { DataFromAThread, DataFromATimer, HangUpFromAThread };
    for (TEnd end : {TEnd::DataFromAThread, TEnd::DataFromATimer, TEnd::HangUpFromAThread}) {
        SCOPED_TRACE(int(end));
        TPipe p;
        ASSERT_GE(p.Read, 0);
        TReadWatch w(p.Read);
        std::thread writer;
        if (end == TEnd::DataFromATimer) {
            QTimer::singleShot(30, [&p] { p.Send("x"); });
        } else {
            writer = std::thread([&p, end] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                end == TEnd::HangUpFromAThread ? p.CloseWrite() : p.Send("x");
            });
        }
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(WaitOn(w, LongWaitMs));
        if (writer.joinable()) writer.join();
        EXPECT_LT(t.elapsed(), LongWaitMs) << "the wait ran to its deadline";
    }

    // What else comes during a wait on the descriptor is handled in it, on time,
    // and is not taken for the descriptor: a timer, an event posted from another
    // thread, and both beside data on the descriptor.
    {
        TPipe p;
        TReadWatch w(p.Read);
        bool fired = false;
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(40, [&fired] { fired = true; });
        EXPECT_TRUE(WaitUntil(w, [&] { return fired; }));
        EXPECT_TRUE(fired);
        EXPECT_LT(t.elapsed(), 2000) << "the timer fired late";

        QObject target;
        bool delivered = false;
        qint64 deliveredAtMs = -1;
        t.start();
        std::thread poster([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            QMetaObject::invokeMethod(&target, [&] { delivered = true; deliveredAtMs = t.elapsed(); },
                                      Qt::QueuedConnection);
        });
        EXPECT_TRUE(WaitUntil(w, [&] { return delivered; }));
        poster.join();
        EXPECT_TRUE(delivered);
        EXPECT_LT(deliveredAtMs, 2000) << "the posted event came late";

        delivered = fired = false;
        std::thread both([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            QMetaObject::invokeMethod(&target, [&delivered] { delivered = true; }, Qt::QueuedConnection);
            p.Send("x");
        });
        QTimer::singleShot(30, [&fired] { fired = true; });
        bool woke = false;
        t.start();
        while (!(woke && delivered && fired) && t.elapsed() < LongWaitMs) woke = w.Wait(50) || woke;
        both.join();
        EXPECT_TRUE(woke);
        EXPECT_TRUE(delivered);
        EXPECT_TRUE(fired);
    }

    // Under a clock whose time passes at once, a wait only looks at what is there:
    // it neither sleeps nor misses data that has come.
    {
        TPipe p;
        TReadWatch w(p.Read);
        FakeClock stopped;
        ScopedClock use(&stopped);
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(w.Wait(LongWaitMs));
        EXPECT_LT(t.elapsed(), 2000) << "the wait slept on a clock that does not";
        p.Send("x");
        EXPECT_TRUE(w.Wait(LongWaitMs));
    }

    // Data, or a hang-up, while nobody waits: the loop sleeps on, and the next wait
    // still sees it at once. A hang-up stays: each round looks at it again.
    for (bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp);
        TPipe p;
        TReadWatch w(p.Read);
        EXPECT_FALSE(w.Wait(20));
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            if (!hangUp)
                p.Send("abc");
            else if (round == 0)
                p.CloseWrite();
            EXPECT_LE(PassesIn(300), 10) << "the descriptor woke the event loop at every pass";
            EXPECT_TRUE(WaitOn(w, LongWaitMs));
            char buf[8];
            EXPECT_EQ(::read(p.Read, buf, sizeof buf), hangUp ? 0 : 3);
        }
    }
}

TEST(ReadWatch, EndsWaitsUnderTheGlibLoop)
{
    ZEL_NEEDS(RunsOnGlibLoop(), "Qt was built without GLib or it is switched off");
    RunCases();
}

// The child: the same cases under Qt's own event loop.
TEST(ReadWatchChild, EndsWaitsUnderQtsOwnLoop)
{
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) GTEST_SKIP() << "runs only as the child of ReadWatch tests";
    ASSERT_FALSE(RunsOnGlibLoop());
    RunCases();
}

TEST(ReadWatch, EndsWaitsUnderQtsOwnLoop)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReadWatchChild.EndsWaitsUnderQtsOwnLoop"});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the child did not end";
    const QByteArray out = p.readAll();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

} // namespace

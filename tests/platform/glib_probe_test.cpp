// A look at the GLib loop finds what a pass would handle, without handling it:
// the pass that follows still finds it. Nothing pending is told apart from a
// descriptor of the caller's, another descriptor, a posted event and a timer.
#include "platform/glib_probe.h"
#include "support/machine_needs.h"
#include "support/test_pipe.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

namespace {

// A descriptor among those the loop polls, as a watch of a line makes it.
struct TPolled {
    GSource* Source;
    GPollFD Fd;
    explicit TPolled(int F)
    {
        static GSourceFuncs funcs = {[](GSource*, gint* T) -> gboolean { *T = -1; return FALSE; },
                                     [](GSource*) -> gboolean { return FALSE; }, nullptr, nullptr, nullptr, nullptr};
        Source = g_source_new(&funcs, sizeof(GSource));
        Fd = {F, G_IO_IN, 0};
        g_source_add_poll(Source, &Fd);
        g_source_attach(Source, nullptr);
    }
    ~TPolled()
    {
        g_source_destroy(Source);
        g_source_unref(Source);
    }
};

void Drain()
{
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

TEST(GlibProbe, TellsWhatAPassWouldFindAndLeavesItThere)
{
    ZEL_NEEDS(RunsOnGlibLoop(), "Qt runs without GLib here");
    TPipe mine, other;
    TPolled a(mine.Read), b(other.Read);
    Drain();   // attaching a source wakes the loop

    EXPECT_EQ(ProbeGlibLoop(0, mine.Read), TLoopProbe::Nothing);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ProbeGlibLoop(60, mine.Read), TLoopProbe::Nothing);
    EXPECT_GE(t.elapsed(), 50) << "the look did not sleep its time";

    mine.Send("x");
    EXPECT_EQ(ProbeGlibLoop(0, mine.Read), TLoopProbe::OnlyFd);
    EXPECT_EQ(ProbeGlibLoop(5000, mine.Read), TLoopProbe::OnlyFd) << "data there ends the sleep at once";
    EXPECT_EQ(ProbeGlibLoop(0), TLoopProbe::Other) << "a descriptor that is not the caller's";
    other.Send("y");
    EXPECT_EQ(ProbeGlibLoop(0, mine.Read), TLoopProbe::Other) << "two descriptors woke it";
    char buf[4];
    ASSERT_EQ(::read(mine.Read, buf, sizeof buf), 1);
    EXPECT_EQ(ProbeGlibLoop(0, mine.Read), TLoopProbe::Other);
    ASSERT_EQ(::read(other.Read, buf, sizeof buf), 1);
    EXPECT_EQ(ProbeGlibLoop(0, mine.Read), TLoopProbe::Nothing);

    // A posted event: seen, not handled; the next pass handles it.
    bool delivered = false;
    QObject target;
    QMetaObject::invokeMethod(&target, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    EXPECT_EQ(ProbeGlibLoop(1000, mine.Read), TLoopProbe::Other);
    EXPECT_FALSE(delivered);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
    Drain();

    // A timer due within the time ends the sleep then, and is left to the pass.
    bool fired = false;
    QTimer::singleShot(40, [&fired] { fired = true; });
    t.start();
    TLoopProbe seen = TLoopProbe::Nothing;
    while (seen == TLoopProbe::Nothing && t.elapsed() < 5000) seen = ProbeGlibLoop(5000, mine.Read);
    EXPECT_EQ(seen, TLoopProbe::Other);
    EXPECT_LT(t.elapsed(), 2000) << "the timer did not end the sleep";
    EXPECT_FALSE(fired);
    while (!fired && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(fired);
}

// Another thread's look is at its own loop, never at the application's: an event
// posted on it is not missed there.
TEST(GlibProbe, AnotherThreadLooksAtItsOwnLoop)
{
    ZEL_NEEDS(RunsOnGlibLoop(), "Qt runs without GLib here");
    Drain();
    QThread worker;
    QObject there;
    there.moveToThread(&worker);
    worker.start();
    TLoopProbe seen = TLoopProbe::Nothing;
    QMetaObject::invokeMethod(&there, [&seen] {
        QObject target;
        QMetaObject::invokeMethod(&target, [] {}, Qt::QueuedConnection);
        seen = ProbeGlibLoop(0);
        QCoreApplication::processEvents();
    }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    EXPECT_NE(seen, TLoopProbe::Nothing);
}

} // namespace

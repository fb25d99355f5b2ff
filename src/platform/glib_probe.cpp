#include "platform/glib_probe.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <glib.h>
#include <algorithm>
#include <vector>

namespace {

// The GLib context this thread's event loop iterates, or null. Qt iterates the
// global context on the application's thread, and makes the context of another
// thread that thread's default; a thread with neither is not looked at. Worked
// out once per dispatcher: a thread's dispatcher stays what it was made as.
GMainContext* LoopContext()
{
    thread_local const QAbstractEventDispatcher* known = nullptr;
    thread_local GMainContext* context = nullptr;
    const QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    if (d == known) return context;
    known = d;
    context = nullptr;
    if (RunsOnGlibLoop()) {
        context = g_main_context_get_thread_default();
        const QCoreApplication* app = QCoreApplication::instance();
        if (!context && app && app->thread() == QThread::currentThread()) context = g_main_context_default();
    }
    return context;
}

} // namespace

bool RunsOnGlibLoop()
{
    const QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    return d && d->inherits("QEventDispatcherGlib");
}

TLoopProbe ProbeGlibLoop(int32_t RealMs, int Fd)
{
    GMainContext* c = LoopContext();
    if (!c) return TLoopProbe::NotThisLoop;
    if (!g_main_context_acquire(c)) return TLoopProbe::NotThisLoop;
    thread_local std::vector<GPollFD> fds(16);
    TLoopProbe found = TLoopProbe::Other;
    gint priority = 0;
    if (!g_main_context_prepare(c, &priority)) {
        gint timeout = -1;
        gint n = g_main_context_query(c, priority, &timeout, fds.data(), gint(fds.size()));
        if (n > gint(fds.size())) {
            fds.resize(size_t(n));
            n = g_main_context_query(c, priority, &timeout, fds.data(), n);
        }
        // A source that wants a pass by the end of the time (a timer) ends the poll then.
        const bool sourceDue = timeout >= 0 && timeout <= RealMs;
        const gint ms = std::max<gint>(0, sourceDue ? timeout : RealMs);
        const gint woke = g_main_context_get_poll_func(c)(fds.data(), guint(n), ms);
        if (woke == 0 && !sourceDue) {
            found = TLoopProbe::Nothing;
        } else if (woke == 1 && Fd >= 0) {
            const auto ready = std::find_if(fds.begin(), fds.begin() + n, [](const GPollFD& F) { return F.revents != 0; });
            if (ready != fds.begin() + n && ready->fd == Fd) found = TLoopProbe::OnlyFd;
        }
    }
    g_main_context_release(c);
    return found;
}

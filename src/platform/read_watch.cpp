#include "platform/read_watch.h"
#include "platform/clock.h"
#include "platform/event_wait.h"
#include "platform/glib_probe.h"
#include <QEvent>
#include <QSocketNotifier>
#include <glib.h>

class TReadWatch::TImpl {
public:
    virtual ~TImpl() = default;
    // Makes sure the descriptor is watched.
    virtual void Watch() = 0;
    // Sleeps at most RealMs real milliseconds in the loop's own poll, handling
    // nothing (platform/glib_probe.h); what else is due is left to a pass.
    virtual TLoopProbe SleepInPoll(int32_t) { return TLoopProbe::NotThisLoop; }
    bool Waiting = false;
    bool Woke = false;   // the descriptor had data, or hung up, since the wait began
};

namespace {

// An entry of the GLib loop's poll of its own. Checked at every pass of the loop
// like every source, and dispatched only when the poll found the descriptor ready.
class TGlibWatch : public TReadWatch::TImpl {
public:
    TGlibWatch(int Fd, GMainContext* Context)
    {
        source_ = reinterpret_cast<TSource*>(g_source_new(&Funcs, sizeof(TSource)));
        source_->Owner = this;
        source_->Fd.fd = Fd;
        source_->Fd.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
        source_->Fd.revents = 0;
        // Waits nest inside handlers that other sources dispatch.
        g_source_set_can_recurse(&source_->Base, TRUE);
        g_source_attach(&source_->Base, Context);
    }
    ~TGlibWatch() override
    {
        source_->Owner = nullptr;
        g_source_destroy(&source_->Base);
        g_source_unref(&source_->Base);
    }
    void Watch() override
    {
        if (polled_) return;
        g_source_add_poll(&source_->Base, &source_->Fd);
        polled_ = true;
    }

    // A record comes every few milliseconds, and mostly nothing else wakes the
    // loop meanwhile: such a wake-up is only the line's, so the loop's prepare,
    // query and poll are all it needs. What else wakes the poll is left to a
    // whole pass, which finds it again.
    TLoopProbe SleepInPoll(int32_t RealMs) override { return ProbeGlibLoop(RealMs, source_->Fd.fd); }

private:
    // The source's memory is GLib's, freed at its last reference: a watch
    // destroyed during a pass of the loop leaves nothing the pass could still read.
    struct TSource {
        GSource Base;
        GPollFD Fd;
        TGlibWatch* Owner;
    };

    static gboolean Prepare(GSource*, gint* Timeout)
    {
        *Timeout = -1;
        return FALSE;
    }
    static gboolean Check(GSource* S)
    {
        const TSource* s = reinterpret_cast<TSource*>(S);
        return s->Owner && (s->Fd.revents & (G_IO_IN | G_IO_HUP | G_IO_ERR | G_IO_NVAL)) != 0;
    }
    static gboolean Dispatch(GSource* S, GSourceFunc, gpointer)
    {
        if (TGlibWatch* w = reinterpret_cast<TSource*>(S)->Owner) w->Fired();
        return G_SOURCE_CONTINUE;
    }
    void Fired()
    {
        source_->Fd.revents = 0;
        Woke = true;
        if (Waiting || !polled_) return;
        g_source_remove_poll(&source_->Base, &source_->Fd);
        polled_ = false;
    }

    static GSourceFuncs Funcs;
    TSource* source_ = nullptr;
    bool polled_ = false;
};

GSourceFuncs TGlibWatch::Funcs = {&TGlibWatch::Prepare, &TGlibWatch::Check, &TGlibWatch::Dispatch, nullptr,
                                  nullptr, nullptr};

// The same with a notifier, for event loops of other kinds.
class TNotifierWatch : public TReadWatch::TImpl, public QSocketNotifier {
public:
    explicit TNotifierWatch(int Fd) : QSocketNotifier(Fd, QSocketNotifier::Read) { setEnabled(false); }
    void Watch() override
    {
        if (!isEnabled()) setEnabled(true);
    }

protected:
    bool event(QEvent* E) override
    {
        if (E->type() != QEvent::SockAct) return QSocketNotifier::event(E);
        // Waking the wait is all it is for; nothing else listens.
        Woke = true;
        if (!Waiting) setEnabled(false);
        return true;
    }
};

} // namespace

TReadWatch::TReadWatch(int Fd)
{
    if (RunsOnGlibLoop()) {
        // The context this thread's event loop iterates: its own, or the default one.
        GMainContext* c = g_main_context_ref_thread_default();
        impl_ = std::make_unique<TGlibWatch>(Fd, c);
        g_main_context_unref(c);
    } else {
        impl_ = std::make_unique<TNotifierWatch>(Fd);
    }
}

TReadWatch::~TReadWatch() = default;

void TReadWatch::BeginWait()
{
    impl_->Waiting = true;
    impl_->Woke = false;
    impl_->Watch();
}

bool TReadWatch::Wait(int32_t Ms)
{
    BeginWait();
    if (Ms > 0) {
        // The clock is asked once: a clock whose time passes at once counts it as passed.
        const int32_t realMs = CurrentClock().EventWaitMs(Ms);
        switch (realMs > 0 ? impl_->SleepInPoll(realMs) : TLoopProbe::Other) {
        case TLoopProbe::OnlyFd:
            impl_->Woke = true;
            break;
        case TLoopProbe::Other:
            PassEventsHoldingInput();
            break;
        case TLoopProbe::Nothing:   // the time is up
            break;
        case TLoopProbe::NotThisLoop:
            WaitForEventsRealMs(realMs);
            break;
        }
    }
    return EndWait();
}

bool TReadWatch::EndWait()
{
    impl_->Waiting = false;
    return impl_->Woke;
}

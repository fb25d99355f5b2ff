/*
 * Keeps a queue of calls and runs them from the event loop once the depth counters allow. Adding a
 * call, or bringing either counter back to zero, posts a wake if some call is due; handling it
 * takes the due calls out and runs them in order. Queue, counters and flag are plain globals
 * without a lock, so they must stay on one thread.
 */
#include "platform/deferred_work.h"
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <deque>
#include <vector>

namespace {

struct TDeferred {
    std::function<void()> Call;
    TDeferUntil When;
    // Tells a call given without a guard from one whose guard has died: Guard is null in both.
    bool Guarded;
    QPointer<QObject> Guard;
};

int g_depth = 0;
int g_loops = 0;
std::deque<TDeferred> g_calls;
bool g_wakePosted = false;

const QEvent::Type WakeEvent = QEvent::Type(QEvent::registerEventType());

bool MayRun(const TDeferred& D)
{
    // With g_depth 0 and g_loops 1, a DepthZero call may run while a LoopsDone call stays queued.
    return g_depth == 0 && (D.When == TDeferUntil::DepthZero || g_loops == 0);
}

bool AnyDue()
{
    for (const TDeferred& d : g_calls)
        if (MayRun(d)) return true;
    return false;
}

void RunDue();

// The one object the wake is posted to.
class TDeferredQueue : public QObject {
public:
    bool event(QEvent* E) override
    {
        if (E->type() != WakeEvent) return QObject::event(E);
        // Cleared before the calls run, so that one of them can post the next wake.
        g_wakePosted = false;
        RunDue();
        return true;
    }
};

TDeferredQueue* Queue()
{
    // Made on the GUI thread at the first post, and kept for the program's life.
    static TDeferredQueue* q = new TDeferredQueue;
    return q;
}

void PostWake()
{
    if (g_calls.empty() || g_wakePosted || !QCoreApplication::instance() || !AnyDue()) return;
    g_wakePosted = true;
    QCoreApplication::postEvent(Queue(), new QEvent(WakeEvent));
}

void RunDue()
{
    // Inside a wait (its events are handled here): the wait's end posts again.
    if (g_depth > 0) return;
    // Due calls leave the queue first, because a call may itself use Defer, and growing g_calls
    // would invalidate the iterator.
    std::vector<TDeferred> now;
    for (auto it = g_calls.begin(); it != g_calls.end();) {
        if (MayRun(*it)) {
            now.push_back(std::move(*it));
            it = g_calls.erase(it);
        } else {
            ++it;
        }
    }
    for (TDeferred& d : now)
        if (!d.Guarded || d.Guard) d.Call();
}

void Add(TDeferred D)
{
    g_calls.push_back(std::move(D));
    PostWake();
}

} // namespace

TWorkDepth::TWorkDepth() { ++g_depth; }
TWorkDepth::~TWorkDepth()
{
    if (--g_depth == 0) PostWake();
}

TWorkLoop::TWorkLoop() { ++g_loops; }
TWorkLoop::~TWorkLoop()
{
    if (--g_loops == 0) PostWake();
}

int WorkDepth() { return g_depth; }
int WorkLoops() { return g_loops; }

void Defer(std::function<void()> Call, TDeferUntil When) { Add({std::move(Call), When, false, nullptr}); }

void Defer(QObject* Guard, std::function<void()> Call, TDeferUntil When)
{
    Add({std::move(Call), When, true, Guard});
}

int DeferredCalls() { return int(g_calls.size()); }

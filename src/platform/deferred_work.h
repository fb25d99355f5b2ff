#pragma once
// Deferred work. A handler that waits or pumps events holds the GUI thread's
// stack while others' events are handled under it: a close, a window freed or a
// box shown there would pull the handler's state from under it. Such handlers
// raise the work depth (TWorkDepth); the run loop and a tool window's loop,
// which handle the user's messages at their own points, raise the loop depth
// (TWorkLoop). What must not happen under them is handed to Defer and runs once
// the depth is back at zero, woken by one posted event: never by a timer, never
// inside a wait.
#include <QObject>
#include <functional>

// Around a handler that waits or pumps events (nestable).
class TWorkDepth {
public:
    TWorkDepth();
    ~TWorkDepth();
    TWorkDepth(const TWorkDepth&) = delete;
    TWorkDepth& operator=(const TWorkDepth&) = delete;
};

// Around a loop that handles the user's messages at its own points (nestable):
// calls run at those points, but a call that frees windows waits for its end.
class TWorkLoop {
public:
    TWorkLoop();
    ~TWorkLoop();
    TWorkLoop(const TWorkLoop&) = delete;
    TWorkLoop& operator=(const TWorkLoop&) = delete;
};

// Waits and pumps on the stack now.
int WorkDepth();
// Loops on the stack now.
int WorkLoops();

enum class TDeferUntil {
    DepthZero,   // no wait or pump on the stack (a run's pump between records is such a place)
    LoopsDone,   // and no loop either: for calls that free windows
};

// Runs Call at the first pass of the event loop where When holds: at the next
// pass when it holds now. Calls run in the order given; a LoopsDone call that
// waits for a loop lets later DepthZero calls go first. With a Guard, the call
// is dropped when the Guard has been destroyed by then.
void Defer(std::function<void()> Call, TDeferUntil When = TDeferUntil::DepthZero);
void Defer(QObject* Guard, std::function<void()> Call, TDeferUntil When = TDeferUntil::DepthZero);

// Deferred calls not run yet (for tests).
int DeferredCalls();

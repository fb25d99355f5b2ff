#pragma once
// One command on the line at a time. A wait on the device lets the GUI thread
// handle events; an event handled there (a window's timer, a click) must not start
// a second command: its frames would go out between the first command's, and the
// first one would take the second one's answer for its own. A link's wait marks
// the events it handles; the command layer then refuses to send anything.
#include "device/zm_link.h"
#include "platform/deferred_work.h"
#include <functional>

// Around the event handling inside a wait on the line (nestable). A wait on the
// line is a wait of the work depth too: nothing deferred runs inside it.
class TLineWaitEvents {
public:
    TLineWaitEvents();
    ~TLineWaitEvents();
    TLineWaitEvents(const TLineWaitEvents&) = delete;
    TLineWaitEvents& operator=(const TLineWaitEvents&) = delete;
private:
    TWorkDepth work_;
};

// True while an event is handled inside a wait on the line, or inside the event
// loop of a box (a command's failure box among them): no command starts there.
bool LineBusy();

// Runs Call at a pass of the event loop outside every wait (the deferred calls'
// queue): at the next pass when the line is free now, else once the wait has
// ended and the depth is back at zero. Calls run in the order given.
void WhenLineFree(std::function<void()> Call);

// The one way a wait on the line handles the GUI thread's events: paints, exposes
// and timers go through, user input stays queued for the run loop's pump, and a
// command that a timer starts meanwhile is refused (nothing is sent).
void PumpLineWaitEvents();

// The link a command may use now: null while the line is busy, so that a command
// started then ends at once as one without a link would, having sent nothing.
TZmLink* CommandLink();

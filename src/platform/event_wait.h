#pragma once
// The one way a wait of the system sleeps on the GUI thread: in the thread's event
// loop, until something the wait may care about arrives (a port's notifier, a
// posted event of a driver, a timer, a paint) or its time is up. User input is not
// handled and stays queued for the point that pumps messages. One pass: what woke
// the loop is handled, then the call returns, so the caller looks at its data and
// its deadline again.
//
// Input that came during such a wait is held by the window system's connection,
// which has already told the event loop about it: nothing would wake the loop for
// it again. So the first pass that lets user input through after a wait that held
// it back (a pump here, or the event loop going back to sleep) is woken for it.
//
// Time is the current clock's (platform/clock.h): a wait of Ms is Ms of that clock,
// and the clock says how much of it the thread really sleeps.
#include <cstdint>

// Sleeps at most Ms of the clock; returns at once for Ms <= 0. Without an event loop on this thread nothing can wake it: it sleeps the whole time.
void WaitForEvents(int32_t Ms);
// The same, for a wait that has asked the clock already: RealMs real milliseconds.
void WaitForEventsRealMs(int32_t RealMs);

// One pass over what is pending, user input held back, without sleeping: for the
// waits that keep paints and timers going between steps of their own.
void PassEventsHoldingInput();

// The same sleep for the points that pump messages, where user input is handled
// too: one pass, at most Ms.
void PumpEventsFor(int32_t Ms);

// One pass over what is pending, user input included, without sleeping: the
// message pump of loops and long work.
void PumpEvents();

// The same pass, woken for input held back by the window system's connection
// whether or not a wait of this file held it (a nested delivery may have left it
// there too): for the points that must see all of it now.
void PumpHeldInput();

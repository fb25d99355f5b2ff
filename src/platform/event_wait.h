#pragma once
// The one way a wait of the system sleeps on the GUI thread: in the thread's event
// loop, until something the wait may care about arrives (a port's notifier, a
// posted event of a driver, a timer, a paint) or its time is up. User input is not
// handled and stays queued for the point that pumps messages. One pass: what woke
// the loop is handled, then the call returns, so the caller looks at its data and
// its deadline again.
#include <cstdint>

// Sleeps at most Ms real milliseconds; returns at once for Ms <= 0. Without an
// event loop on this thread nothing can wake it: it sleeps the whole time.
void WaitForEvents(int32_t Ms);

// The same sleep for the points that pump messages, where user input is handled
// too: one pass, at most Ms.
void PumpEventsFor(int32_t Ms);

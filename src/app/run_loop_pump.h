#pragma once
// The message pump of the run loop. Records can come far faster than anyone can
// see an event handled, and a pass of the event loop asks every notifier of the
// program (a system call) and every timer: so a pump makes a pass at most once
// per RunPumpSliceNs of real time, and returns at once when it comes sooner.
// A click, a paint or a timer is then handled at most that much later than in a
// pass at every record, which neither a user nor a timer of the windows notices.
#include <QtGlobal>

inline constexpr qint64 RunPumpSliceNs = 250000;

// Handles pending events when the last pass is at least a slice ago; true when
// it made a pass. Real time, not the program's clock: the event loop's timers
// and paints run on real time.
bool PumpRunMessages();

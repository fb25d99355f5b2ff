#pragma once
// The message pump of the run loop. Records can come far faster than anyone can
// see an event handled, and a pass of the event loop asks every notifier of the
// program (a system call) and every timer: so a pump makes a pass at most once
// per RunPumpSliceNs of real time, and returns at once when it comes sooner.
// A click is then handled at most that much later than in a pass at every
// record: one frame of a screen (16 ms), which no user notices; paints and
// timers go through in the waits for the records meanwhile, so at 200 records/s
// a pass at every third or fourth record is enough. Every pass the pump
// leaves out is a system call and a round of the event loop less per record.
#include <QtGlobal>

inline constexpr qint64 RunPumpSliceNs = 16000000;

// Handles pending events when the last pass is at least a slice ago; true when
// it made a pass. Real time, not the program's clock: the event loop's timers
// and paints run on real time.
bool PumpRunMessages();

// The next pump makes its pass whenever it comes: what the pass drew is shown
// by it, in a pass the loop makes anyway, instead of a pass woken for it alone.
void PumpRunMessagesAtOnce();

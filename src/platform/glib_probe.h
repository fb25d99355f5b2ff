#pragma once
// A look at this thread's GLib event loop (the one Qt runs on) the way a pass of
// it looks, without handling anything: its sources are asked whether they are
// ready, and its descriptors are polled for at most RealMs. What is found stays
// for the next pass, which finds it again; GLib is left as after a poll that
// found nothing. So a wait that only a descriptor of its own ends, or a pump
// that would find nothing to do, costs no whole pass of the loop.
#include <cstdint>

enum class TLoopProbe {
    Nothing,      // no source ready, no descriptor woke in the time
    OnlyFd,       // the descriptor given, and nothing else, woke the poll
    Other,        // a source is ready, or another descriptor woke the poll
    NotThisLoop,  // the thread does not run a GLib loop it owns
};

// True when this thread's event loop is Qt's GLib one.
bool RunsOnGlibLoop();

// Fd: a descriptor among those the loop polls (-1 for none of them).
TLoopProbe ProbeGlibLoop(int32_t RealMs, int Fd = -1);

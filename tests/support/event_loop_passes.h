#pragma once
// Passes of the event loop in Ms of real time, each a wait for events
// (platform/event_wait.h): each pass sleeps until something wakes it, so an idle
// loop makes a few, and one that something keeps waking makes thousands.
#include "platform/event_wait.h"
#include <QElapsedTimer>

inline int PassesIn(int Ms)
{
    int passes = 0;
    QElapsedTimer t;
    t.start();
    for (qint64 left = Ms; left > 0; left = Ms - t.elapsed()) {
        WaitForEvents(int32_t(left));
        ++passes;
    }
    return passes;
}

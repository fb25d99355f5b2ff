#include "app/run_loop_pump.h"
#include "platform/event_wait.h"
#include <QCoreApplication>
#include <QElapsedTimer>

bool PumpRunMessages()
{
    static QElapsedTimer sincePass;
    if (sincePass.isValid() && sincePass.nsecsElapsed() < RunPumpSliceNs) return false;
    PumpEvents();
    // From the end of the pass: a long pass (a repaint) is not followed by another at once.
    sincePass.start();
    return true;
}

#include "app/run_loop_pump.h"
#include "platform/event_wait.h"
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
bool g_atOnce = false;
} // namespace

void PumpRunMessagesAtOnce() { g_atOnce = true; }

bool PumpRunMessages()
{
    static QElapsedTimer sincePass;
    if (!g_atOnce && sincePass.isValid() && sincePass.nsecsElapsed() < RunPumpSliceNs) return false;
    g_atOnce = false;
    PumpEvents();
    // From the end of the pass: a long pass (a repaint) is not followed by another at once.
    sincePass.start();
    return true;
}

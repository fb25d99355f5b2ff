#include "device/line_guard.h"
#include "common/kept_input.h"
#include "platform/event_wait.h"
#include <QCoreApplication>

namespace {
int g_depth = 0;
} // namespace

TLineWaitEvents::TLineWaitEvents() { ++g_depth; }
TLineWaitEvents::~TLineWaitEvents() { --g_depth; }

// A box of the system open: its caller, a command maybe, waits for the answer.
bool LineBusy() { return g_depth > 0 || ModalBoxOpen(); }

void WhenLineFree(std::function<void()> Call) { Defer(std::move(Call)); }

TZmLink* CommandLink() { return LineBusy() ? nullptr : CurrentLink(); }

void PumpLineWaitEvents()
{
    TLineWaitEvents busy;
    PassEventsHoldingInput();
}

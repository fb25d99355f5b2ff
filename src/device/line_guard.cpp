#include "device/line_guard.h"
#include "platform/event_wait.h"
#include <QCoreApplication>
#include <QTimer>
#include <vector>

namespace {
int g_depth = 0;
std::vector<std::function<void()>> g_whenFree;
bool g_passPosted = false;   // a pass of the event loop is asked for the calls

void RunWhenFree();

void PostPass()
{
    if (g_passPosted || g_whenFree.empty() || !QCoreApplication::instance()) return;
    g_passPosted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &RunWhenFree);
}

void RunWhenFree()
{
    g_passPosted = false;
    // Inside a wait: the wait's end asks for the next pass.
    if (g_depth > 0) return;
    std::vector<std::function<void()>> calls;
    calls.swap(g_whenFree);
    for (auto& c : calls) c();
}
} // namespace

TLineWaitEvents::TLineWaitEvents() { ++g_depth; }
TLineWaitEvents::~TLineWaitEvents()
{
    if (--g_depth == 0) PostPass();
}

bool LineBusy() { return g_depth > 0; }

void WhenLineFree(std::function<void()> Call)
{
    g_whenFree.push_back(std::move(Call));
    PostPass();
}

TZmLink* CommandLink() { return LineBusy() ? nullptr : CurrentLink(); }

void PumpLineWaitEvents()
{
    TLineWaitEvents busy;
    PassEventsHoldingInput();
}

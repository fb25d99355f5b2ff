// The platform library's program-wide state, for the state listener.
#include "platform/clock.h"
#include "platform/deferred_work.h"
#include "support/state_listener.h"

namespace {

const testenv::StateProbe kClock("the clock", [] { return testenv::PointerText(&CurrentClock()); });
const testenv::StateProbe kWork("the work depth", [] {
    return "waits " + std::to_string(WorkDepth()) + ", loops " + std::to_string(WorkLoops());
});

} // namespace

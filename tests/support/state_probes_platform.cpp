// The platform library's program-wide state, for the state listener.
#include "platform/clock.h"
#include "support/state_listener.h"

namespace {

const testenv::StateProbe kClock("the clock", [] { return testenv::PointerText(&CurrentClock()); });

} // namespace

// The app library's program-wide state, for the state listener.
#include "app/main_form.h"
#include "support/state_listener.h"

namespace {

const testenv::StateProbe kMainWindow("the main window", [] { return testenv::PointerText(Form1); });

} // namespace

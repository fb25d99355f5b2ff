// The device library's program-wide state, for the state listener.
#include "device/device_object.h"
#include "device/zm_link.h"
#include "support/state_listener.h"

namespace {

const testenv::StateProbe kLink("the installed link", [] { return testenv::PointerText(CurrentLink()); });

const testenv::StateProbe kDeviceObject("the device object", [] { return testenv::PointerText(ZmWin); });

} // namespace

#include "device/current_zm_index.h"
#include "device/device_object.h"

namespace {
TZmLinkAccess& Access()
{
    static TZmLinkAccess a;
    return a;
}
} // namespace

void SetZmLinkAccess(TZmLinkAccess A)
{
    Access() = std::move(A);
    // A link that comes after the device object still learns where records go.
    if (ZmWin && DeviceBuildProfile().IsCan() && Access().PriradZmBuf)
        Access().PriradZmBuf(&ZmWin->Mdo);
}
const TZmLinkAccess& ZmLinkAccess() { return Access(); }

int32_t CurrentZmIndex()
{
    const auto& f = Access().ZmIndex;
    int32_t i = f ? f() : 1;
    return i < 1 ? 1 : i;  // a section "ZmKaStp0" would belong to no device
}

int32_t CurrentZmCount()
{
    const auto& f = Access().ZmCount;
    return f ? f() : 1;
}

Byte CurrentZmAddr()
{
    const auto& f = Access().ZmAddr;
    return f ? f(CurrentZmIndex()) : 0;
}

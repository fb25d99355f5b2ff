#include "device/zm_link.h"
#include "device/device_object.h"

namespace {
TZmLink* g_link = nullptr;
} // namespace

TZmLink::~TZmLink()
{
    if (g_link == this) g_link = nullptr;
}

TZmLink* CurrentLink() { return g_link; }

TZmLink* SetCurrentLink(TZmLink* Link)
{
    TZmLink* prev = g_link;
    g_link = Link;
    // Every link receives into the device object's buffer, which the run loop and
    // the record waits decode.
    if (Link) Link->PriradZmBuf(ZmWin ? &ZmWin->Mdo : nullptr);
    return prev;
}

int32_t CurrentZmIndex()
{
    const int32_t i = g_link ? g_link->ZmIndex() : 1;
    return i < 1 ? 1 : i;  // a section "ZmKaStp0" would belong to no device
}

int32_t CurrentZmCount() { return g_link ? g_link->ZeltoCount() : 1; }

Byte CurrentZmAddr() { return g_link ? g_link->DeviceAddr(CurrentZmIndex()) : 0; }

#include "device/zm_link.h"
#include "device/current_zm_index.h"

namespace {
TZmLink* g_link = nullptr;
} // namespace

TZmLink* CurrentLink() { return g_link; }

TZmLink* SetCurrentLink(TZmLink* Link)
{
    TZmLink* prev = g_link;
    g_link = Link;
    TZmLinkAccess a;
    if (Link) {
        a.ZmIndex = [Link] { return Link->ZmIndex(); };
        a.ZmCount = [Link] { return Link->ZeltoCount(); };
        a.ZmAddr = [Link](int32_t i) { return Link->DeviceAddr(i); };
        a.PriradZmBuf = [Link](TMerObjekt* b) { Link->PriradZmBuf(b); };
        a.Presence = [Link] { return Link->MerPresence(); };
    }
    a.Decode = ZmLinkAccess().Decode;  // a serial decoder stays installed
    SetZmLinkAccess(std::move(a));
    return prev;
}

#pragma once
// What the device object needs to know of the link: the selected bus position, the
// device count and addresses, where the link assembles raw records, the link's
// record-assembly flags, and (serial builds) the decoder of the serial record form.
// Every member may be left empty: the device object then behaves as with one device
// at position 1 and the CAN record form. The link object fills this in when it is
// created and clears it when it goes.
#include "device/measurement_decoder.h"
#include <functional>

struct TZmLinkAccess {
    std::function<int32_t()> ZmIndex;        // 1-based position of the selected device
    std::function<int32_t()> ZmCount;        // devices in the bus device list
    std::function<Byte(int32_t)> ZmAddr;     // bus address of a list position
    std::function<void(TMerObjekt*)> PriradZmBuf;  // the link fills this raw record buffer
    std::function<TMerPresence()> Presence;  // zm_complete and tun_mot as they stand
    // Replaces the CAN decoder (serial form); Nmo is the device object's read position.
    std::function<bool(const TMerObjekt&, TZresults&, Word&, const TDekodEnv&)> Decode;
};

void SetZmLinkAccess(TZmLinkAccess Access);
const TZmLinkAccess& ZmLinkAccess();

// Position of the selected device in the bus device list, at least 1.
int32_t CurrentZmIndex();
// Devices in the bus device list; 1 without a link.
int32_t CurrentZmCount();
// Bus address of the selected device; 0 when the link does not tell.
Byte CurrentZmAddr();

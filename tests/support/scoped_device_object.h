#pragma once
// The programs' one device object (ZmWin, and the tuner state InitDeviceObject
// sets) for a test: made fresh where the test says, and freed at the latest when
// the guard goes, so that no test hands its object to the next. An object still
// there at the guard's end goes with no link in force: a link the test made on
// its stack may be gone by then, and must not be told of the free.
#include "device/build_profile.h"
#include "device/device_object.h"
#include "device/zm_link.h"

class ScopedDeviceObject {
public:
    // No object yet: the fixture makes it with Renew where its set-up wants it.
    ScopedDeviceObject() = default;
    explicit ScopedDeviceObject(const TBuildProfile& P) { Renew(P); }
    ~ScopedDeviceObject()
    {
        if (!ZmWin) return;
        SetCurrentLink(nullptr);
        FreeDeviceObject();
    }
    ScopedDeviceObject(const ScopedDeviceObject&) = delete;
    ScopedDeviceObject& operator=(const ScopedDeviceObject&) = delete;

    // A fresh object for the profile in place of the one before, whose buffer the
    // link in force lets go of.
    void Renew(const TBuildProfile& P)
    {
        FreeDeviceObject();
        InitDeviceObject(P);
    }
    // The same with Link in force from now on (none for nullptr): the new object's
    // record buffer is the one Link receives into.
    void Renew(const TBuildProfile& P, TZmLink* Link)
    {
        FreeDeviceObject();
        SetCurrentLink(Link);
        InitDeviceObject(P);
    }
    // The link in force lets go of the object's buffer, and the object goes.
    void Free() { FreeDeviceObject(); }
    // The same, and no link is left in force.
    void FreeAndUnlink()
    {
        FreeDeviceObject();
        SetCurrentLink(nullptr);
    }
};

#pragma once
// A tool window's host in a test without a main window: no role, and the
// program the test made the device object for.
#include "app/tools/tool_window.h"
#include "device/device_object.h"

inline TToolHost DeviceProfileHost()
{
    TToolHost h;
    h.Profile = DeviceBuildProfile();
    return h;
}

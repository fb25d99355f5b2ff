#pragma once
// A tool window's host in a test without a main window: no role, the program
// the test made the device object for, that object and the program's tuner state.
#include "app/tools/tool_window.h"
#include "device/device_object.h"
#include "device/tuner_state.h"

inline TToolHost DeviceProfileHost()
{
    TToolHost h;
    h.Profile = DeviceBuildProfile();
    h.Device = ZmWin;
    h.Tuner = &ProgramTuner();
    return h;
}

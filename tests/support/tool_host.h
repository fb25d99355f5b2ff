#pragma once
// A tool window's host in a test without a main window: no role, the program
// the test made the device object for, that object, the program's tuner state,
// the program's run events (which the device object announces to) and its window
// manager.
#include "app/form_mngr.h"
#include "app/tools/tool_window.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "device/tuner_state.h"

inline TToolHost DeviceProfileHost()
{
    TToolHost h;
    h.Profile = DeviceBuildProfile();
    h.Events = &RunEvents();
    h.Forms = &FormMngr;
    h.Device = ZmWin;
    h.Tuner = &ProgramTuner();
    return h;
}

#pragma once
// One autotune parameter at a time: ask, store, send, report, and put the old
// value back when the device did not take it.
void AtSetTarget();
void AtSetToler();
void AtSetTuningPause();
void AtSetSmooth();
void AtToggleWaitRF();
void AtSetDelay();
void AtSetHyst();
void AtSetDefaults();

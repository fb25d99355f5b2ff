#pragma once
// Checks of the selected device's variable parameters against its fixed ones
// (ZmWin->FixPar and ZmWin->VarPar).
#include "device/device_types.h"
#include <cstdint>

// Half the nominal frequency in MHz: the widest frequency tolerance.
Word MaxFdeltaMHz();
// Tolerance limited to 1..MaxFdeltaMHz. Takes the value as read, so that a value
// beyond 16 bits is limited instead of wrapping first.
Word TrimFdeltaMHz(int32_t fd_MHz);
// Substitute frequency kept inside nominal +- the current tolerance.
int32_t TrimFsubstKHz(int32_t fsusbst_kHz);
TWaveform AdjustWaveform(TWaveform wf);
// Shortest recommended CW counting time in us (about 335 for the factory device);
// 1000 when the lowest frequency of the tolerance band is not positive.
int32_t GetTcountMinRecommended_us();

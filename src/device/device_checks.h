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
// Takes Asked as the substitute frequency setting and puts its bound in effect.
void AskFsubstKHz(int32_t Asked);
// The substitute frequency setting to keep: the one asked for while its bound is
// still in effect, else the value in effect (the user or the device changed it).
int32_t KeptFsubstKHz();
TWaveform AdjustWaveform(TWaveform wf);
// Shortest recommended CW counting time in us (about 335 for the factory device);
// 1000 when the lowest frequency of the tolerance band is not positive.
int32_t GetTcountMinRecommended_us();

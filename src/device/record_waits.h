#pragma once
// Waits for measurement and motor records on the selected device.
#include "common/constants.h"
#include <cstdint>
#include <functional>

// True when a complete record or a motor frame came within Tout_ms; sets
// ZmWin->PcComErr when the time ran out first (a record completed in the pass in
// which the time ran out counts as late). Stops early when ZmWin->Skonci is set.
bool rcv_zm_data(int32_t Tout_ms);
// Kind 1 device data, 2 motor data with the motors-done bit, 3 both. Decodes each
// record into ZmWin->Res. 0 success, 1 failure; kinds 2 and 3 record a failed wait
// in bit 3 of MotErrBits.
int32_t wait_zm_data(Byte Kind, int32_t Tout_ms);

#pragma once
// Time-out of one device transaction (a record, a command answer, a start or stop).
//   Tout_ms > 0   returned as it is;
//   Tout_ms = -1  the standard time-out including the transfer of samples;
//   Tout_ms = 0 or below -1  the standard time-out without that transfer.
// The standard time-out follows from the sampling setup of ZmWin, the autotune switch
// and the motor time-out, and lies in 1000..65535 ms. A CW sampling rate or ripple
// frequency below 1 (a damaged setup) is taken as 1 Hz: the longest sensible wait
// rather than a division by zero.
#include <cstdint>

int32_t GetMeaTout(int32_t Tout_ms);

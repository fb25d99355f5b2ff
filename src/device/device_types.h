#pragma once
// Small ordinal types of the device and their names.
#include "common/constants.h"
#include <QString>
#include <array>

using TWaveform = Byte;   // 0 CW, 1 rectified, 2 pulsed
inline constexpr TWaveform wfCw = 0;
inline constexpr TWaveform wfRectified = 1;
inline constexpr TWaveform wfPulsed = 2;

using TCmdResp = Byte;     // 0..6, expected answer of a link command
using TZmCanAddr = Byte;   // 1..20
using TZmCanCount = Byte;  // 0..20
using TZmCanAddrArray = std::array<TZmCanAddr, 20>;  // element i holds position i + 1
using TRflKan = int;       // reflectometer channel 1..4
using TRflKanD = std::array<double, 4>;  // channel k at index k - 1
using TRangeE = int8_t;    // input range -1..7, -1 = automatic

extern const std::array<QString, 3> WaveformName;  // "CW", "Rectified", "Pulsed"

#pragma once
// A stub position in motor steps as the tuner windows show it: in mm, in inch
// or as the step count.
#include <QString>
#include <cstdint>

// 0 mm, 1 inch, 2 steps.
using TIndic = int32_t;

// "%0.3f" mm, "%0.4f" inch or the integer, with the tuner's mm per step.
QString PositionText(int32_t Steps, TIndic Ind, double MmPerStep);
// "mm", "inch" or "Steps".
QString IndicName(TIndic Ind);
// The next unit: 0, 1, 2, 0.
inline TIndic NextIndic(TIndic Ind) { return Ind >= 2 || Ind < 0 ? 0 : Ind + 1; }

#pragma once
// The texts of the system info tables: the device, its tuner, the stub motors
// and the autotune settings, one label and one value a row.
#include "device/device_params.h"
#include "device/tuner_records.h"
#include <QString>
#include <utility>
#include <vector>

using TInfoRows = std::vector<std::pair<QString, QString>>;

// The peak power in watts with its prefix, "Unknown" when it is not known (0 or less).
QString PeakPowToStr(double W);
// Coaxial: "Coaxial B mm/A mm", else "A mm x B mm".
QString WaveguideText(int32_t WgA_um, int32_t WgB_um, bool IsCoax);

TInfoRows DeviceRows(const TFixPar& P, double PowMax);
// The tuner's identity; its waveguide is described as the device's is (coaxial or not).
TInfoRows TunerRows(const TTunBasicPar& B, bool DeviceIsCoax);
TInfoRows MotorRows(const TTunSendPar& T);
// MaxMag_mU: the maximum magnitude to tune, "Unknown" when 0 or less.
TInfoRows AutotuneRows(const TAutoTun& A, const TSearchStp& S, int32_t MaxMag_mU);

// The autotune row that only shows a value and cannot be clicked.
inline constexpr int MaxMagRow = 7;
// The motor table's row of the maximum steps and travel.
inline constexpr int MaxStepsRow = 1;
inline constexpr int AutotuneRowCount = 9;

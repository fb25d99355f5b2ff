#pragma once
// The value texts of the results windows: a reflection magnitude in one of the
// five reflection units, a power in one of the six power units (scaled watts
// or decibels, absolute or relative to the incident power), and the error byte.
#include <QString>
#include <cstdint>

// 0 Mag, 1 dB, 2 VSWR, 3 %, 4 mU.
using TRunit = int32_t;
// 0 W, 1 dBm, 2 dBW, 3 dBkW, 4 dB rel Pinc, 5 % of Pinc.
using TPunit = int32_t;
// 0 °C, 1 °F.
using TTunit = int32_t;

inline constexpr int RunitCount = 5;
inline constexpr int PunitCount = 6;

// The label of each reflection unit ("Mag", "dB", "SWR", "%", "mU").
QString RunitLabel(TRunit U);
// The value text of magnitude X in unit U.
QString RflValueText(double X, TRunit U);

struct TPowerText {
    QString Value;
    QString Unit;
};
// Power P in watts with the incident power Pi as the reference of units 4 and 5.
TPowerText PowerValueText(TPunit U, double P, double Pi);
// Without data: a blank value and the unit's name.
TPowerText PowerNoDataText(TPunit U);

// "005=00000101": the byte in three digits and its eight binary digits.
QString ErrByteText(uint8_t ErrByte);

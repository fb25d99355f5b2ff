#pragma once
// The catalogue of display types: names, menu captions, trace titles, units,
// built-in axis setups and limit lines, and the sets of types on offer.
#include "plots/axis_setup.h"
#include <QString>
#include <array>
#include <cstdint>

using TDispInterv = int32_t;    // display type 0..19
using OxInterv = int32_t;       // X axis type 0..7
using TSetOfDisp = uint32_t;    // bit t = display type t
using TSetOsiX = uint32_t;      // bit k = X axis type k
using TConvRes = std::array<double, 4>;

inline constexpr int32_t DisplayTypeCount = 20;
inline constexpr int32_t XAxisTypeCount = 8;

inline constexpr bool InSet(uint32_t Set, int32_t T) { return T >= 0 && T < 32 && ((Set >> T) & 1u) != 0; }

// The types the main window shows (0..7, 10, 11, 15) and the X axis types it uses (3, 4).
inline constexpr TSetOfDisp StandardDisplays = 36095;
inline constexpr TSetOsiX StandardXAxes = (1u << 3) | (1u << 4);
extern TSetOfDisp OfferedDisplays;
extern TSetOsiX OfferedXAxes;

enum TPlotClass { pcRaster, pcCirc, pcZSmith, pcYSmith, pcOven };

extern const std::array<QString, DisplayTypeCount> DisplayNames;
extern const std::array<QString, DisplayTypeCount> DisplayMenuCaptions;
extern const std::array<QString, DisplayTypeCount> TraceNames;
extern const std::array<QString, DisplayTypeCount> LimitTitles;
extern const std::array<TUnits, DisplayTypeCount> YUnits;
extern const std::array<TUnits, XAxisTypeCount> XUnits;

TPlotClass PlotClassOf(TDispInterv T);
// Reflection displays offer the input/load choice.
inline bool IsReflDisplay(TDispInterv T) { return T >= 0 && T <= 7; }
// Circular types have no sample-index X axis.
inline bool IsCircular(TDispInterv T) { return T >= 4 && T <= 9; }
// Their limit lines share one reflection magnitude.
inline bool IsMagLimitType(TDispInterv T) { return T == 0 || T == 1 || T == 2 || (T >= 4 && T <= 9) || (T >= 16 && T <= 19); }
// The lowest type of the set; 0 when the set holds none of 0..19.
TDispInterv LowestOffered(TSetOfDisp Set);

TOsData YAxisDefault(TDispInterv T);
TOsData XAxisDefault(OxInterv K);
TRozne LimitDefault(TDispInterv T);

#pragma once
// The depot in which every display type keeps its own axis setups, limit line
// and zoom, one per display window plus the one new windows start from.
#include "plots/display_types.h"
#include <array>

class TIniFile;
class TLimLine;

using TOxDepot = std::array<TOsSetup, XAxisTypeCount>;
using TOyDepot = std::array<TOsSetup, DisplayTypeCount>;

struct TRasterDepot {
    TOxDepot DepotX;
    TOyDepot DepotY;
    std::array<TRozne, DisplayTypeCount> DepotIne;
    bool Changed = false;
};

// Filled from the built-in tables on first use; a closing window leaves its depot here.
TRasterDepot& DefaultRasterDepot();
// The type of the next new display window (and of every raster created).
extern TDispInterv NewDisplayType;

void InitRasterDepot(TRasterDepot& Depot);
void CopyRasterDepot(TRasterDepot& Dest, const TRasterDepot& Src);
void WriteDepotStp(const TRasterDepot& Depot, TIniFile& Ini, const QString& Section);
void ReadDepotStp(TRasterDepot& Depot, TIniFile& Ini, const QString& Section);
QString DepotXSection(const QString& Section, OxInterv K);
QString DepotYSection(const QString& Section, TDispInterv J);

void StoreLimPen(TRasterDepot& Depot, const TLimLine& Lim, TDispInterv ty);
void StoreLimVisible(TRasterDepot& Depot, const TLimLine& Lim, TDispInterv ty);
void StoreLimValue(TRasterDepot& Depot, const TLimLine& Lim, TDispInterv ty);

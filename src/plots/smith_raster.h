/*
 * Precomputes the circles of all zoom levels in SmithArray, from which the overridden layout and
 * drawing steps of TCircRaster take the level that iZoom selects.
 */
#pragma once
// Smith chart of impedance (Z) or admittance (Y) with five zoom levels.
#include "plots/circ_raster.h"
#include <array>

enum TSmith { ZSmith, YSmith };

// A circle of constant resistance R: Rad is its radius and Cross the place where its left edge
// cuts the horizontal axis, both in chart units.
struct TSmithReZ { double R = 0, Rad = 0, Cross = 0, LblH = 0; };
// An arc of constant reactance X; (h, l) is the point where it meets the outer circle of radius A,
// used to place its label.
struct TSmithImZ { double X = 0, Rad = 0, h = 0, l = 0; };
struct TSmithItem {
    double A = 1;
    std::array<TSmithReZ, 5> ReZ;
    std::array<TSmithImZ, 5> ImZ;
};
using TSmithArray = std::array<TSmithItem, 5>;

struct TSmithZoomRow { double Radius; std::array<double, 5> Res, Reac; };
extern const std::array<TSmithZoomRow, 5> SmithZoomTable;

// A chart value with two decimals, tidied.
QString SmithValueText(double V);

class TSmithRaster : public TCircRaster {
    Q_OBJECT
public:
    TSmith Typ = ZSmith;
    TSmithArray SmithArray;

    TSmithRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne, TSmith Typ = ZSmith);

    void SetDefaults() override;
    void FindRasterParams() override;
    void MakeAxisTitles() override;
    void Draw() override;
    void FindRpolar() override;
    void Kruznice() override;
    void FindCircParams() override;
    void MakeSmithArray();
};

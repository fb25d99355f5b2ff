/*
 * Specialises the circular chart with zoom steps, each having its own radius and set of circles.
 */
#pragma once
// Oven chart: constant-VSWR circles with quarter-wavelength marks.
#include "plots/circ_raster.h"
#include <array>
#include <vector>

// One zoom step: Radius is a reflection magnitude, while Vswr holds ratios that must be converted
// before the two are compared.
struct TOvenZoomRow { double Radius; std::vector<double> Vswr; };
extern const std::array<TOvenZoomRow, 5> OvenZoomTable;

class TOvenRaster : public TCircRaster {
    Q_OBJECT
public:
    TOvenRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne);

    void SetDefaults() override;
    void FindRasterParams() override;
    void MakeAxisTitles() override;
    void Draw() override;
    void DrawLimitLine() override;
    void FindRpolar() override;
    void FindCircParams() override;
};

/*
 * Works out the geometry of a round VSWR chart and draws it. The zoom index picks a table row,
 * which gives both the chart's radius and its circles. FindCircParams turns these into the pixel
 * positions of circles, lines and labels that are kept in the base class's members, and Draw then
 * paints the chart through the base class, with the limit circle before the frame and the labels.
 */
#include "plots/oven_raster.h"
#include "common/physics.h"
#include "common/string_conversion.h"
#include <cmath>

// Values rise within a row, and the largest still falls inside the row's radius: 2.6 gives 1.6 /
// 3.6 = 0.44, below 0.5. The index limits 0..4 elsewhere rely on there being five rows.
const std::array<TOvenZoomRow, 5> OvenZoomTable = {{
    {1.0, {1.2, 1.5, 2, 3, 4, 5, 7, 10, 20}},
    {0.5, {1.2, 1.4, 1.6, 1.8, 2, 2.2, 2.4, 2.6}},
    {0.3, {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8}},
    {0.1, {1.05, 1.1, 1.15, 1.2}},
    {0.05, {1.02, 1.04, 1.06, 1.08, 1.1}},
}};

TOvenRaster::TOvenRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne)
    : TCircRaster(Owner, StpX, StpY, StpIne)
{
    TOvenRaster::SetDefaults();
}

void TOvenRaster::SetDefaults()
{
    TCircRaster::SetDefaults();
}

void TOvenRaster::FindRpolar()
{
    // Default scaling forces the widest view. The clamped index is stored back, so later users of
    // iZoom see a valid row.
    if (Oy.Stp.UseDflt) iZoom = 0;
    iZoom = std::clamp(iZoom, 0, 4);
    Rpolar = OvenZoomTable[size_t(iZoom)].Radius;
}

void TOvenRaster::FindRasterParams()
{
    TCircRaster::FindRasterParams();
}

void TOvenRaster::MakeAxisTitles()
{
    Ox.Title.clear();
    Oy.Title.clear();
}

void TOvenRaster::FindCircParams()
{
    const TOvenZoomRow& z = OvenZoomTable[size_t(std::clamp(iZoom, 0, 4))];
    const double R = z.Radius;
    const int32_t n = int32_t(z.Vswr.size());
    const int32_t x0 = Ox.Gtr(0), y0 = Oy.Gtr(0);
    const TMyRect& r = ChartRect;
    // One more than the table's circles: the last is the chart's outer edge.
    Nk = n + 1;
    std::array<int, 20> th{};
    for (int32_t k = 0; k < n; ++k) {
        const double v = z.Vswr[size_t(k)];
        // VSWR to reflection magnitude, the circle's radius: 3 gives 2 / 4 = 0.5.
        const double rho = (v - 1.0) / (v + 1.0);
        SetCircG(0, 0, rho, Kr.TL[size_t(k)], Kr.BR[size_t(k)]);
        Kr.LblTxt[size_t(k)] = FloatToStr3(v);
        th[size_t(k)] = Canv().TextHeight(Kr.LblTxt[size_t(k)]);
        Kr.LblPos[size_t(k)] = QPoint(x0 + 4, Oy.Gtr(rho) - th[size_t(k)] / 2);
    }
    Kr.TL[size_t(n)] = QPoint(r.Left, r.Top);
    Kr.BR[size_t(n)] = QPoint(r.Right + 1, r.Bottom + 1);
    // Labels up the vertical axis, thinned against the last one shown.
    int32_t prev = 0;
    // Screen y falls going up. With the last shown label at 100, the top one at 60 and heights of
    // 12, a label at 80 is shown, but one at 90 is too close to the one below.
    for (int32_t k = 1; k < n - 1; ++k) {
        const int yk = Kr.LblPos[size_t(k)].y();
        const bool show = yk < Kr.LblPos[size_t(prev)].y() - th[size_t(prev)] &&
                          Kr.LblPos[size_t(n - 1)].y() < yk - th[size_t(k)];
        Kr.LblShow[size_t(k)] = show;
        if (show) prev = k;
    }
    if (n > 0) { Kr.LblShow[0] = true; Kr.LblShow[size_t(n - 1)] = true; }
    Nli = 6;
    const double rho0 = n > 0 ? (z.Vswr[0] - 1.0) / (z.Vswr[0] + 1.0) : 0.0;
    // Projections of the two radii at 45 degrees. The diagonals run from the smallest circle to
    // the edge, leaving the centre clear.
    const double h = R / std::sqrt(2.0), g = rho0 / std::sqrt(2.0);
    SetLine(0, -h, -h, -g, -g);
    SetLine(1, g, g, h, h);
    SetLine(2, -h, h, -g, g);
    SetLine(3, g, -g, h, -h);
    Li.Zac[4] = QPoint(Ox.Gstart, y0);
    Li.Kon[4] = QPoint(Ox.Gstop, y0);
    Li.Zac[5] = QPoint(x0, Oy.Gstart);
    Li.Kon[5] = QPoint(x0, Oy.Gstop);
    auto put = [&](int32_t i, const QString& t, int x, int y) {
        Kr.LblTxt[size_t(i)] = t;
        Kr.LblPos[size_t(i)] = QPoint(x, y);
        Kr.LblShow[size_t(i)] = true;
    };
    auto W = [&](const QString& t) { return Canv().TextWidth(t); };
    const int t = Canv().TextHeight("M");
    // Fixed labels take the seven slots after the circle labels, so Nlbl below must grow with
    // them.
    put(n, "Ref Plane: 0", x0 - W("Ref Plane: 0") + 4, r.Top - t - 2);
    put(n + 1, "(VSWR)", x0 + 12, r.Top - t - 2);
    put(n + 2, "0.125", Ox.Gtr(R) + 4, y0 - t / 2);
    put(n + 3, "0.25", x0 - W("0.25") / 2, r.Bottom + 2);
    put(n + 4, "0.375", Ox.Gtr(-R) - W("0.375") - 4, y0 - t / 2);
    put(n + 5, "To Load", Ox.Gtr(R / std::sqrt(2.0)), Oy.Gtr(R / std::sqrt(2.0)) - W("To Load") / 2 - t / 2);
    put(n + 6, "R=" + FloatToStr3(R), r.Left, r.Top - t - 1);
    Nlbl = n + 7;
}

void TOvenRaster::Draw()
{
    SetVport(vpCely);
    Canv().Pen.Mode = pmCopy;
    Canv().Pen.Width = 1;
    TCircRaster::Kruznice();
    DrawLimitLine();
    Ramik();
    OznacKruhovy();
}

void TOvenRaster::DrawLimitLine()
{
    SetVport(ClipPort);
    // The limit value is a VSWR, so it is converted to a magnitude to serve as the radius.
    if (LimLine.IsVisible()) Circ(0, 0, VswrToMag(LimLine.Value()), LimLine.LimPen);
}

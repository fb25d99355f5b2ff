/*
 * Computes and draws the grid of a Smith chart in the plane of the reflection coefficient, where
 * the full chart has radius 1. MakeSmithArray turns the zoom table into circle data once, and
 * FindRpolar picks the outer radius for the current zoom. FindCircParams then converts that zoom's
 * data to pixel boxes, lines and label positions, which Kruznice and Draw paint. The admittance
 * chart uses the same data mirrored left to right.
 */
#include "plots/smith_raster.h"
#include "common/format.h"
#include "common/string_conversion.h"
#include <cmath>

// One row per zoom level: outer radius, resistances, reactances. A reactance must not be 0,
// because its reciprocal is taken.
const std::array<TSmithZoomRow, 5> SmithZoomTable = {{
    {1.0, {0.2, 0.5, 1, 2, 5}, {0.2, 0.5, 1, 2, 5}},
    {0.5, {0.4, 0.6, 1, 1.5, 2.5}, {0.2, 0.4, 0.7, 0.9, 1.1}},
    {0.3, {0.6, 0.8, 1, 1.3, 1.6}, {0.1, 0.2, 0.3, 0.4, 0.5}},
    {0.1, {0.85, 0.9, 1, 1.1, 1.2}, {0.04, 0.07, 0.1, 0.14, 0.17}},
    {0.05, {0.92, 0.96, 1, 1.04, 1.08}, {0.017, 0.033, 0.05, 0.067, 0.083}},
}};

QString SmithValueText(double V)
{
    return TidyNumStr(Format("%.2f", {V}), 0, true);
}

TSmithRaster::TSmithRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne, TSmith T)
    : TCircRaster(Owner, StpX, StpY, StpIne), Typ(T)
{
    // While the base constructor runs, virtual calls cannot reach this class and SmithArray does
    // not exist yet, so the defaults are set here.
    TSmithRaster::SetDefaults();
}

void TSmithRaster::SetDefaults()
{
    MakeSmithArray();   // first, so that the inherited layout can use it
    TCircRaster::SetDefaults();
}

void TSmithRaster::MakeSmithArray()
{
    for (size_t z = 0; z < SmithArray.size(); ++z) {
        TSmithItem& it = SmithArray[z];
        const double A = SmithZoomTable[z].Radius;
        it.A = A;
        for (size_t j = 0; j < 5; ++j) {
            const double R = SmithZoomTable[z].Res[j];
            // Centre distance, radius and left crossing follow from R alone: R = 1 gives radius
            // 0.5 and a crossing at 0, the chart's centre.
            it.ReZ[j] = TSmithReZ{R, 1.0 / (R + 1.0), 1.0 - 2.0 / (R + 1.0), 0.0};
            const double X = SmithZoomTable[z].Reac[j];
            // The arc of X has its centre at (1, 1/X) and radius 1/X. Putting it into x² + y² = A²
            // leaves x² - e·x + q = 0, and the smaller root h is where the arc meets the outer
            // circle away from the right end. For A = 1 and X = 1, e = 1 and q = 0, so h = 0 and l
            // = 1, the top of the chart. The max calls keep rounding from giving sqrt a negative
            // number.
            const double e = X * X * (A * A + 1.0) / (X * X + 1.0);
            const double q = (std::pow(X * (A * A + 1.0) / 2.0, 2.0) - A * A) / (X * X + 1.0);
            const double h = (e - std::sqrt(std::max(0.0, e * e - 4.0 * q))) / 2.0;
            it.ImZ[j] = TSmithImZ{X, 1.0 / X, h, std::sqrt(std::max(0.0, A * A - h * h))};
        }
    }
}

void TSmithRaster::FindRpolar()
{
    // Default scaling on the Y axis also cancels the zoom, which gives the full chart of radius 1.
    if (Oy.Stp.UseDflt) iZoom = 0;
    iZoom = std::clamp(iZoom, 0, 4);
    Rpolar = SmithArray[size_t(iZoom)].A;
}

void TSmithRaster::MakeAxisTitles()
{
    Ox.Title.clear();
    Oy.Title.clear();
}

void TSmithRaster::FindRasterParams()
{
    TCircRaster::FindRasterParams();
}

void TSmithRaster::FindCircParams()
{
    const TSmithItem& it = SmithArray[size_t(std::clamp(iZoom, 0, 4))];
    // Y = 1/Z turns the sign of the reflection coefficient, so the admittance grid is mirrored by
    // s = -1.
    const double s = Typ == YSmith ? -1.0 : 1.0;
    // Slots 0-4 are resistance circles, 5-9 the upper arcs, 10-14 the lower arcs and 15 the outer
    // circle, which Kruznice expects last.
    Nk = 16;
    for (size_t j = 0; j < 5; ++j) {
        const double R = it.ReZ[j].R;
        SetCircG(s * R / (R + 1.0), 0, it.ReZ[j].Rad, Kr.TL[j], Kr.BR[j]);
        const double X = it.ImZ[j].X;
        SetCircG(s, 1.0 / X, 1.0 / X, Kr.TL[j + 5], Kr.BR[j + 5]);
        SetCircG(s, -1.0 / X, 1.0 / X, Kr.TL[j + 10], Kr.BR[j + 10]);
    }
    const TMyRect& r = ChartRect;
    Kr.TL[15] = QPoint(r.Left, r.Top);
    Kr.BR[15] = QPoint(r.Right + 1, r.Bottom + 1);
    const int32_t y0 = Oy.Gtr(0), x0 = Ox.Gtr(0);
    Nli = 1;
    Li.Zac[0] = QPoint(Ox.Gstart, y0);
    Li.Kon[0] = QPoint(Ox.Gstop, y0);
    Nlbl = 18;
    const int th = Canv().TextHeight("M");
    // Puts a label outside the chart: left of its point on the left side, right of it on the right
    // side, and centred within 20 pixels of the middle.
    auto sideX = [x0](int px, int w) {
        if (px < x0 - 20) return px - w - 1;
        if (px > x0 + 20) return px + 1;
        return px - w / 2;
    };
    for (size_t j = 0; j < 5; ++j) {
        QString t = SmithValueText(it.ReZ[j].R) + " ";
        Kr.LblTxt[j] = t;
        Kr.LblPos[j] = QPoint(Ox.Gtr(s * it.ReZ[j].Cross) - Canv().TextWidth(t) / 2, y0 - th - 2);
        // On the admittance chart the upper half carries the negative values, hence the factor s.
        t = SmithValueText(s * it.ImZ[j].X) + " ";
        const QPoint P(Ox.Gtr(s * it.ImZ[j].h), Oy.Gtr(it.ImZ[j].l));
        Kr.LblTxt[j + 5] = t;
        Kr.LblPos[j + 5] = QPoint(sideX(P.x(), Canv().TextWidth(t)), P.y() - th - 1);
        // The lower label is the upper one with its sign flipped, placed at the point's mirror
        // image below the horizontal axis.
        const QString f = t.startsWith('-') ? t.mid(1) : "-" + t;
        Kr.LblTxt[j + 10] = f;
        Kr.LblPos[j + 10] = QPoint(sideX(P.x(), Canv().TextWidth(f)), 2 * y0 - P.y() + 1);
    }
    // Slot 15 belongs to the outer circle, which has no value to show, but it still counts in
    // Nlbl.
    Kr.LblTxt[15].clear();
    Kr.LblTxt[16] = "R=" + FloatToStr3(it.A);
    Kr.LblPos[16] = QPoint(r.Left, r.Top - th - 1);
    Kr.LblTxt[17] = Typ == YSmith ? "Y" : "Z";
    Kr.LblPos[17] = QPoint(r.Right - Canv().TextWidth(Kr.LblTxt[17]), r.Top - th - 1);
}

void TSmithRaster::Kruznice()
{
    Canv().Pen.Mode = pmCopy;
    Canv().Pen.Color = GrdColor;
    Canv().Pen.Style = psSolid;
    SetVport(ClipPort);
    for (int32_t i = 0; i < Nk; ++i) {
        // The outer circle is drawn with the full viewport so that ClipPort cannot cut it. This
        // viewport and the frame colour then stay set for the axis line below.
        if (i == Nk - 1) {
            SetVport(vpCely);
            Canv().Pen.Color = FrmColor;
        }
        DrawCircle(i);
    }
    for (int32_t i = 0; i < Nli; ++i)
        Canv().Line(Li.Zac[size_t(i)].x(), Li.Zac[size_t(i)].y(), Li.Kon[size_t(i)].x(), Li.Kon[size_t(i)].y());
}

void TSmithRaster::Draw()
{
    SetVport(vpCely);
    Canv().Pen.Mode = pmCopy;
    Canv().Pen.Width = 1;
    // The grid goes first, so the limit line, frame and labels are painted over it.
    Kruznice();
    DrawLimitLine();
    Ramik();
    OznacKruhovy();
}

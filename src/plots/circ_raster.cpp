/*
 * Lays out and draws a round chart centred on the origin, with its radius taken from the Y axis
 * setup. FindRasterParams gives both axes the same span and pixel mapping, then FindCircParams
 * turns circles and spokes into pixels kept in Kr and Li. Kruznice only replays those pixels, so a
 * new radius or chart rectangle needs the layout computed again before Draw.
 */
#include "plots/circ_raster.h"
#include "common/numeric_helpers.h"
#include <algorithm>
#include <cmath>

TCircRaster::TCircRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne)
    : TRaster(Owner, StpX, StpY, StpIne)
{
    // Virtual calls do not reach this class while the base constructor runs, so its own defaults
    // are applied here.
    TCircRaster::SetDefaults();
}

void TCircRaster::PageLayoutConstants()
{
    if (!Canv().IsValid()) return;
    TRaster::PageLayoutConstants();
    // Width follows height, keeping the left edge, so one unit is equally long on both axes and
    // circles come out round.
    ChartRect.Right = ChartRect.Left + (ChartRect.Bottom - ChartRect.Top);
}

void TCircRaster::SetDefaults()
{
    NcircWanted = 6;
    TRaster::SetDefaults();
    ClipPort = vpSmith;
    CircLblColor = clBlue;
}

void TCircRaster::FindRpolar()
{
    Rpolar = Oy.Stp.UseDflt ? Oy.Stp.MaxDflt : Oy.Stp.MaxAsk;
}

void TCircRaster::FindRasterParams()
{
    FindRpolar();
    // A radius that cannot span a chart would give no mapping at all.
    if (!std::isfinite(Rpolar) || Rpolar <= 0.0) Rpolar = 1.0;
    const double R = Rpolar;
    auto square = [R](TOs& A, int32_t from, int32_t to, int32_t tickStart, int32_t tickEnd) {
        A.Stp.Blin = true;
        A.Stp.Bshort = false;
        A.SetGlimits(from, to);
        A.TickStart = tickStart;
        A.TickEnd = tickEnd;
        A.D = R;
        A.OsMin = A.MinLin = -R;
        A.OsMax = A.MaxLin = R;
        A.FindGtr();
        A.MakeLinearDivisions();
    };
    const TMyRect& r = ChartRect;
    square(Ox, r.Left, r.Right, r.Bottom, r.Top);
    Ox.PlaceLabels(r, Canv());
    // Y runs from the bottom pixel to the top one, so larger values lie higher.
    square(Oy, r.Bottom, r.Top, r.Left, r.Right);
    Oy.PlaceLabels(r, Canv());
    MakeAxisTitles();
    Ox.PlaceTitle(r, Canv());
    Oy.PlaceTitle(r, Canv());
    Kr.LblShow.fill(true);
    // Needs both axis mappings, since the circle and spoke pixels are computed through them.
    FindCircParams();
}

void TCircRaster::MakeAxisTitles()
{
    Ox.Title = Ox.Stp.Meno;
    Oy.Title = Oy.Stp.Meno;
}

void TCircRaster::SetLine(int32_t i, double x0, double y0, double x1, double y1)
{
    Li.Zac[size_t(i)] = QPoint(Ox.Gtr(x0), Oy.Gtr(y0));
    Li.Kon[size_t(i)] = QPoint(Ox.Gtr(x1), Oy.Gtr(y1));
}

void TCircRaster::FindCircParams()
{
    const double R = std::max(Oy.MaxLin, 1e-12);
    double major, minor;
    NiceStep(NcircWanted, 0.0, R, major, minor);
    const double eps = R / 1000.0;
    auto count = [&](double step) {
        // The margin keeps a circle that rounding would lose: 0.3 / 0.1 comes out just below 3,
        // while 0.3003 / 0.1 truncates to 3. The cap of 19 leaves one of the 20 slots for the rim.
        const int64_t c = Trunc((R + eps) / step);
        return std::clamp<int64_t>(c, 1, 19);
    };
    const int64_t cMinor = count(minor);
    const double step = cMinor <= NcircWanted ? minor : major;
    Nk = int32_t(cMinor <= NcircWanted ? cMinor : count(major));
    for (int32_t k = 1; k <= Nk; ++k) SetCircG(0, 0, k * step, Kr.TL[size_t(k - 1)], Kr.BR[size_t(k - 1)]);
    SetCircG(0, 0, R, Kr.TL[size_t(Nk)], Kr.BR[size_t(Nk)]);
    ++Nk;
    Nli = 4;
    // Points at 45 degrees on the rim and on the first circle: with R = 1 and step 0.2 they are
    // 0.7071 and 0.1414, so the spokes leave the centre free.
    const double h = R / std::sqrt(2.0), g = step / std::sqrt(2.0);
    SetLine(0, -h, -h, -g, -g);
    SetLine(1, g, g, h, h);
    SetLine(2, -h, h, -g, g);
    SetLine(3, g, -g, h, -h);
    Nlbl = 0;
}

void TCircRaster::DrawCircle(int32_t i)
{
    const QPoint& a = Kr.TL[size_t(i)];
    const QPoint& b = Kr.BR[size_t(i)];
    Canv().Ellipse(a.x(), a.y(), b.x(), b.y());
}

void TCircRaster::Kruznice()
{
    Canv().Pen.Mode = pmCopy;
    Canv().Pen.Color = GrdColor;
    Canv().Pen.Style = psSolid;
    for (int32_t i = 0; i < Nk; ++i) {
        // The last slot holds the rim, drawn in the frame colour over a grid circle of equal
        // radius.
        if (i == Nk - 1) Canv().Pen.Color = FrmColor;
        DrawCircle(i);
    }
    Canv().Pen.Color = GrdColor;
    for (int32_t i = 0; i < Nli; ++i)
        Canv().Line(Li.Zac[size_t(i)].x(), Li.Zac[size_t(i)].y(), Li.Kon[size_t(i)].x(), Li.Kon[size_t(i)].y());
}

void TCircRaster::Draw()
{
    SetVport(vpCely);
    Canv().Pen.Mode = pmCopy;
    Canv().Pen.Width = 1;
    DrawAxes();
    Kruznice();
    DrawLimitLine();
    Ramik();
}

void TCircRaster::DrawLimitLine()
{
    SetVport(ClipPort);
    if (LimLine.IsVisible()) Circ(0, 0, LimLine.Value(), LimLine.LimPen);
}

void TCircRaster::OznacKruhovy()
{
    Canv().Font.Color = CircLblColor;
    for (int32_t i = 0; i < Nlbl && i < 20; ++i) {
        if (!Kr.LblShow[size_t(i)]) continue;
        Canv().Font.Orientation = Kr.LblTxt[size_t(i)] == "To Load" ? -450 : 0;
        Canv().TextOut(Kr.LblPos[size_t(i)].x(), Kr.LblPos[size_t(i)].y(), Kr.LblTxt[size_t(i)]);
    }
    Canv().Font.Orientation = 0;
}

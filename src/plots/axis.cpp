/*
 * Works out an axis of a plot: its range, the division step, the mapping from values to pixels,
 * and the labels and grid lines drawn from them. FindParams runs the chain in a fixed order: pixel
 * limits, FindScale, one of the two division makers, then PlaceLabels. The results pass through
 * shared members, with Nd telling how many entries of the division tables are valid. On a
 * logarithmic axis MinLin, MaxLin and the mapping are in powers of ten, while OsMin and OsMax stay
 * plain values. Drawing only reads what FindParams and PlaceTitle left.
 */
#include "plots/axis.h"
#include "common/format.h"
#include "common/math_helpers.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "plots/canvas.h"
#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Indexed by the leading digit, so entry 0 is only a filler. Entry 10 is the start of the next
// decade.
const std::array<double, 11> LogTable = {
    0.0, 0.0, std::log10(2.0), std::log10(3.0), std::log10(4.0), std::log10(5.0),
    std::log10(6.0), std::log10(7.0), std::log10(8.0), std::log10(9.0), 1.0};

// Offers two steps, and the caller takes the finer one if it does not give too many divisions. For
// n = 5 over 0 to 10, b is 2.1, p is 1 and m is 2, so Major is 5 and Minor is 2.
void NiceStep(int32_t n, double lo, double hi, double& Major, double& Minor)
{
    if (n < 1) n = 1;
    const double b = (hi - lo) / n * 1.05;
    if (!std::isfinite(b) || b <= 0.0) {
        // No usable span: any finite step keeps the callers' loops bounded.
        Major = 1.0;
        Minor = 0.5;
        return;
    }
    double p = std::pow(10.0, double(Round(std::log10(b))));
    int64_t m = Trunc(b / p);
    // Rounding the logarithm can pick the power above b: 7 gives p = 10 and m = 0, and one turn
    // brings p to 1 and m to 7. The guard ends the loop when p runs out of range.
    for (int guard = 0; (m < 1 || m > 9) && guard < 40; ++guard) {
        if (m < 1) p /= 10.0; else p *= 10.0;
        m = Trunc(b / p);
    }
    if (m <= 1) { Major = 2 * p; Minor = p; }
    else if (m <= 4) { Major = 5 * p; Minor = 2 * p; }
    else { Major = 10 * p; Minor = 5 * p; }
}

void WidenRange(double& lo, double& hi)
{
    // The range is left alone if a tenth of it still changes lo when added, so that steps inside
    // it are distinct numbers. Otherwise 100 to 100 becomes 50 to 150, and 0 to 0 becomes -1 to 1.
    if (std::fabs((hi - lo) / 10.0) + std::fabs(lo) != std::fabs(lo)) return;
    if (std::fabs(lo) < 0.5) { lo = -1.0; hi = 1.0; return; }
    hi = 1.5 * lo;
    lo = 0.5 * lo;
    // A negative lo turns the ends round: -100 gives -50 and -150.
    if (lo > hi) SwapD(lo, hi);
}

TOs::TOs(const TOsData& se)
{
    Nastav(se);
    Stp.LastMin = Stp.MinAsk;
    Stp.LastMax = Stp.MaxAsk;
}

void TOs::FindGtr()
{
    const double span = MaxLin - MinLin;
    if (!std::isfinite(span) || span == 0.0 || !std::isfinite(MinLin)) {
        // Only reachable through a broken setup: map something finite.
        Gmult = (Gstop - Gstart) != 0 ? double(Gstop - Gstart) : 1.0;
        Gshift = (std::isfinite(MinLin) ? MinLin : 0.0) - Gstart / Gmult;
        return;
    }
    Gmult = (Gstop - Gstart) / span;
    if (!std::isfinite(Gmult) || Gmult == 0.0) {
        // A span too small for doubles: one unit per pixel around the minimum.
        Gmult = (Gstop - Gstart) != 0 ? ((Gstop > Gstart) ? 1.0 : -1.0) : 1.0;
    }
    // Chosen so that MinLin lands on Gstart. With values 0 to 10 on pixels 50 to 550, Gmult is 50
    // and Gshift is -1, so 10 maps to (10 + 1) * 50 = 550. Gmult must not be zero here.
    Gshift = MinLin - Gstart / Gmult;
}

namespace {

// Round of a value strictly inside +-2^31 without a library call: adding
// 1.5 * 2^52 leaves no fraction bits, so the sum is rounded half to even like
// std::nearbyint in the default rounding mode, and the subtraction is exact.
// The library is built without contraction (src/plots/CMakeLists.txt), so the
// scaling before it is not fused into the sum.
inline int32_t RoundInPixelRange(double V)
{
    // The extra half of 2^52 keeps the sum between 2^52 and 2^53 for negative V too, where
    // neighbouring doubles are exactly 1 apart. So 2.5 gives 2 and 3.5 gives 4.
    constexpr double Shifter = 6755399441055744.0;
    return int32_t((V + Shifter) - Shifter);
}

} // namespace

// X must already be on the axis's own scale: on a logarithmic axis the caller passes the
// logarithm, as GtrOf does through Mapped.
int32_t TOs::Gtr(double X) const
{
    const double v = (X - Gshift) * Gmult;
    // NaN and the infinities fail this test and take the general path.
    if (v > -2147483647.0 && v < 2147483647.0) return RoundInPixelRange(v);
    if (X == INFINITY) return GtrPlusInf;
    if (X == -INFINITY) return -GtrPlusInf;
    return int32_t(RoundLim(v, 2147483647.0));
}

void TOs::GtrOf(const std::vector<double>& Values, std::vector<int32_t>& Pixels) const
{
    const size_t n = Values.size();
    Pixels.resize(n);
    const double* v = Values.data();
    int32_t* g = Pixels.data();
    const double shift = Gshift, mult = Gmult;
    auto one = [&](double X) {
        const double p = (X - shift) * mult;
        return p > -2147483647.0 && p < 2147483647.0 ? RoundInPixelRange(p) : Gtr(X);
    };
    if (!Stp.Blin) {
        for (size_t j = 0; j < n; ++j) g[j] = one(Mapped(v[j]));
        return;
    }
    size_t j = 0;
#if defined(__SSE2__)
    // Two values at a time: the conversion rounds in the current mode, half to
    // even, as Round does; a pair with a value outside the pixel range goes
    // through Gtr.
    const __m128d vShift = _mm_set1_pd(shift), vMult = _mm_set1_pd(mult);
    const __m128d lo = _mm_set1_pd(-2147483647.0), hi = _mm_set1_pd(2147483647.0);
    for (; j + 2 <= n; j += 2) {
        const __m128d p = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(v + j), vShift), vMult);
        // Both comparisons are false for NaN, so 3 means that both values are ordinary and in
        // range.
        if (_mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(p, lo), _mm_cmplt_pd(p, hi))) == 3) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(g + j), _mm_cvtpd_epi32(p));
        } else {
            g[j] = Gtr(v[j]);
            g[j + 1] = Gtr(v[j + 1]);
        }
    }
#endif
    // Takes the odd last value, or all of them where SSE2 is not there.
    for (; j < n; ++j) g[j] = one(v[j]);
}

double TOs::Mapped(double v) const
{
    if (Stp.Blin) return v;
    // Zero and negative values have no logarithm; minus infinity makes Gtr return -GtrPlusInf for
    // them.
    return v > 0 ? std::log10(v) : -INFINITY;
}

void TOs::ClrGrBuf()
{
    for (auto& a : g0) a.clear();
}

void TOs::FillGrBuf()
{
    for (size_t k = 0; k < g.size(); ++k) g0[k] = g[k];
}

void TOs::TreatUnit(int32_t n, const TUnits& Units)
{
    // The index is clamped before it is stored, so Nunit, Nasob and Jedn always describe the same
    // unit.
    n = Clamp(0, n, 3);
    Stp.Nunit = n;
    Stp.Nasob = Units.Prevod[size_t(n)];
    Stp.Jedn = Units.Nazov[size_t(n)];
}

QString TOs::GetBoundsStr() const
{
    return FloatToStrTidy(Stp.MinAsk) + " to " + FloatToStrTidy(Stp.MaxAsk);
}

void TOs::FindScale()
{
    double lo = Stp.UseDflt ? Stp.MinDflt : Stp.MinAsk;
    double hi = Stp.UseDflt ? Stp.MaxDflt : Stp.MaxAsk;
    // If the chosen pair of limits is not finite, the other pair is tried, and then 0 to 1.
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        const double a = Stp.UseDflt ? Stp.MinAsk : Stp.MinDflt;
        const double b = Stp.UseDflt ? Stp.MaxAsk : Stp.MaxDflt;
        if (std::isfinite(a) && std::isfinite(b)) { lo = a; hi = b; }
        else { lo = 0.0; hi = 1.0; }
    }
    SortTwoD(lo, hi);
    if (Stp.Blin || lo <= 0.0) {
        // A logarithmic axis cannot reach zero or below, so it turns linear. The change stays in
        // Stp, and FindParams tests it only after this call, so that the divisions match the
        // scale.
        Stp.Blin = true;
        int32_t n = std::abs(Gstop - Gstart) / std::max(1, MinDiviPixels);
        if (n < 2) n = 2;
        if (n > NdivWanted) n = NdivWanted;
        // lo and hi go by reference: a range widened in there must also reach MinLin and MaxLin
        // below when Bcele is off.
        FindLinearScale(lo, hi, n);
    } else {
        // The limits leave room for the factors of ten that FindLogScale applies.
        lo = ClampD(1e-300, lo, 1e300);
        hi = ClampD(1e-300, hi, 1e300);
        if (std::fabs((hi - lo) / 10.0) + lo == lo) {
            // Equal ends: widened as on a linear axis, which keeps lo > 0.
            hi = 1.5 * lo;
            lo = 0.5 * lo;
        }
        FindLogScale(lo, hi);
    }
    if (Stp.Bcele) { MinLin = OsMin; MaxLin = OsMax; }
    else { MinLin = lo; MaxLin = hi; }
    if (!Stp.Blin) {
        MinLin = std::log10(MinLin);
        MaxLin = std::log10(MaxLin);
    }
    FindGtr();
}

namespace {

struct Aligned {
    double first, last, amin, amax;
    int64_t count;
};

// Spreads the range outwards to whole steps; first and last are the outermost multiples inside the
// new ends. For 0.3 to 9.7 with step 2, amin is 0, first 2, last 8, amax 10 and count 5. An end
// within eps of a multiple is taken as that multiple, which saves a nearly empty division.
Aligned AlignToStep(double lo, double hi, double step, double eps)
{
    Aligned a;
    a.first = std::ceil(lo / step) * step;
    a.last = std::floor(hi / step) * step;
    if (a.first - lo > eps) a.amin = a.first - step;
    else { a.amin = a.first; a.first += step; }
    if (hi - a.last > eps) a.amax = a.last + step;
    else { a.amax = a.last; a.last -= step; }
    a.count = Round((a.amax - a.amin) / step);
    return a;
}

void SplitLog10(double x, int64_t& d, double& r)
{
    const double a = std::log10(x);
    // Trunc goes towards zero, so negative logarithms are moved down by one first: 0.02 gives d =
    // -2 and r = 0.301. An exact power below 1 gives r = 1, as 0.01 does with d = -3, which entry
    // 10 of LogTable covers.
    d = a >= 0 ? Trunc(a) : Trunc(a - 1);
    r = a - double(d);
}

} // namespace

void TOs::FindLinearScale(double& lo, double& hi, int32_t n)
{
    WidenRange(lo, hi);
    double major, minor;
    NiceStep(n, lo, hi, major, minor);
    const double eps = (hi - lo) / 1000.0;
    const Aligned A = AlignToStep(lo, hi, major, eps);
    const Aligned B = AlignToStep(lo, hi, minor, eps);
    const bool useMinor = B.count <= n;
    const Aligned& U = useMinor ? B : A;
    D = useMinor ? minor : major;
    OsMin = U.amin;
    OsMax = U.amax;
    Min1 = U.first;
    Max1 = U.last;
}

void TOs::FindLogScale(double lo, double hi)
{
    // A thousandth of the span in decades, the counterpart of eps on a linear axis: a limit this
    // close to a mark counts as lying on it.
    const double f = std::log10(hi / lo) / 1000.0;
    if (Stp.Bfine) {
        int64_t d;
        double r;
        SplitLog10(lo, d, r);
        int k = 10;
        for (int j = 1; j <= 10; ++j)
            if (r < LogTable[size_t(j)]) { k = j; break; }
        // Min1 is the first mark above lo and OsMin the one before it: 25 has r = 0.398, so k is
        // 3, Min1 is 30 and OsMin is 20.
        Min1 = k * std::pow(10.0, double(d));
        OsMin = (k - 1) * std::pow(10.0, double(d));
        if (f > LogTable[size_t(k)] - r) {
            if (k < 10) { OsMin = k * std::pow(10.0, double(d)); Min1 = (k + 1) * std::pow(10.0, double(d)); }
            else { OsMin = std::pow(10.0, double(d + 1)); Min1 = 2 * std::pow(10.0, double(d + 1)); }
        }
        SplitLog10(hi, d, r);
        k = 1;
        for (int j = 10; j >= 1; --j)
            if (LogTable[size_t(j)] <= r) { k = j; break; }
        // The mirror image for the upper end: 3400 gives k = 3, so Max1 is 3000 and OsMax is 4000.
        Max1 = k * std::pow(10.0, double(d));
        OsMax = (k + 1) * std::pow(10.0, double(d));
        if (f > r - LogTable[size_t(k)]) {
            if (k > 1) { OsMax = k * std::pow(10.0, double(d)); Max1 = (k - 1) * std::pow(10.0, double(d)); }
            else { OsMax = std::pow(10.0, double(d)); Max1 = 0.9 * std::pow(10.0, double(d)); }
        }
        return;
    }
    // Whole decades only. The exponent starts low and climbs to the first power not below lo: for
    // 20 it goes 0, 1, 2, so Min1 is 100 and OsMin is 10.
    int64_t e = Trunc(std::log10(lo)) - 1;
    for (int guard = 0; std::pow(10.0, double(e)) < lo && guard < 8; ++guard) ++e;
    Min1 = std::pow(10.0, double(e));
    OsMin = Min1 / 10.0;
    e = Trunc(std::log10(hi)) + 1;
    for (int guard = 0; std::pow(10.0, double(e)) > hi && guard < 8; ++guard) --e;
    Max1 = std::pow(10.0, double(e));
    OsMax = Max1 * 10.0;
    if (f > std::log10(Min1 / lo)) { OsMin = Min1; Min1 *= 10.0; }
    if (f > std::log10(hi / Max1)) { OsMax = Max1; Max1 /= 10.0; }
}

QString TOs::DivLabelText(double V, double Step)
{
    return FloatToStrGeneral(RoundSig(7, V, Step / 10000.0));
}

void TOs::MakeLinearDivisions()
{
    // One more division than there are steps, as both ends count: 0 to 10 by 2 gives 6. At least
    // two are kept, which PlaceLabels relies on.
    Nd = int32_t(Clamp64(2, Round((OsMax - OsMin) / D) + 1, MaxDivisions));
    for (int32_t i = 0; i < Nd; ++i) {
        // The ends take the axis limits themselves, which are no multiples of D when Bcele is off.
        if (i == 0) { Dval[0] = MinLin; Dpos[0] = Gstart; }
        else if (i == Nd - 1) { Dval[size_t(i)] = MaxLin; Dpos[size_t(i)] = Gstop; }
        else { Dval[size_t(i)] = OsMin + i * D; Dpos[size_t(i)] = Gtr(Dval[size_t(i)]); }
        LblTxt[size_t(i)] = DivLabelText(Dval[size_t(i)], D);
        LblShow[size_t(i)] = false;
    }
}

void TOs::MakeLogDivisions()
{
    auto text = [](double v) { return FloatToStrN(6, true, v); };
    int64_t b = Trunc(MinLin);
    // Trunc would put -0.5 into decade 0, so the search starts one lower. A start that is too low
    // does no harm, because marks up to MinLin are dropped.
    if (b <= 0) b -= 1;
    const int64_t top = Trunc(MaxLin);
    struct Mark { double e; int j; };
    std::vector<Mark> marks;
    for (int64_t d = b; d <= top && int32_t(marks.size()) + 1 < MaxDivisions; ++d)
        for (int j = 2; j <= 10 && int32_t(marks.size()) + 1 < MaxDivisions; ++j) {
            const double e = double(d) + LogTable[size_t(j)];
            if (MinLin < e && e <= MaxLin && (Stp.Bfine || j == 10)) marks.push_back({e, j});
        }
    Nd = 1;
    Dval[0] = MinLin;
    Dpos[0] = Gstart;
    LblTxt[0] = text(std::pow(10.0, MinLin));
    LblShow[0] = true;
    for (size_t m = 0; m < marks.size(); ++m) {
        const bool lastMark = m + 1 == marks.size();
        const int j = marks[m].j;
        const size_t i = size_t(Nd++);
        Dpos[i] = Gtr(marks[m].e);
        // Within a decade only the digit is kept, so 20 is labelled like 2; full decades and the
        // last mark carry the whole value. The position therefore comes from e and not from Dval.
        Dval[i] = (j == 10 || lastMark) ? std::pow(10.0, marks[m].e) : double(j);
        LblTxt[i] = text(Dval[i]);
        LblShow[i] = j == 2 || j == 3 || j == 4 || j == 6 || j == 10;
    }
    const QString endText = text(std::pow(10.0, MaxLin));
    // The upper limit gets its own division unless the last mark already reads the same. This also
    // makes Nd at least 2.
    if (endText != LblTxt[size_t(Nd - 1)] || Nd == 1) {
        // The tables hold 100 divisions: when full, the end replaces the last mark.
        if (Nd >= MaxDivisions) Nd = MaxDivisions - 1;
        const size_t i = size_t(Nd++);
        Dval[i] = std::pow(10.0, MaxLin);
        Dpos[i] = Gtr(MaxLin);
        LblTxt[i] = endText;
    }
    LblShow[size_t(Nd - 1)] = true;
}

void TOs::DrawAxis(TCanvas& Cnv, TColor GridColour, TColor FrameColour, TColor LabelColour)
{
    Cnv.Pen.Style = psSolid;
    DrawGridLines(Cnv, Stp.Bshort ? FrameColour : GridColour);
    DrawLabels(Cnv, LabelColour);
}

void TOs::DrawLabels(TCanvas& Cnv, TColor Colour)
{
    Cnv.Font.Color = Colour;
    for (int32_t i = 0; i < Nd; ++i)
        if (LblShow[size_t(i)]) Cnv.TextOut(LblPos[size_t(i)].x(), LblPos[size_t(i)].y(), LblTxt[size_t(i)]);
    Cnv.TextOut(NamePos.x(), NamePos.y(), Title);
}

void TOsX::FindParams(const TMyRect& Rct, TCanvas& Cnv)
{
    // The limits come first because FindScale derives the number of divisions from the pixel
    // length.
    SetGlimits(Rct.Left, Rct.Right);
    TickStart = Rct.Bottom;
    TickEnd = Rct.Top;
    FindScale();
    if (Stp.Blin) MakeLinearDivisions(); else MakeLogDivisions();
    PlaceLabels(Rct, Cnv);
}

void TOsY::FindParams(const TMyRect& Rct, TCanvas& Cnv)
{
    // Bottom comes first, so Gmult is negative and values grow upwards on the screen.
    SetGlimits(Rct.Bottom, Rct.Top);
    TickStart = Rct.Left;
    TickEnd = Rct.Right;
    FindScale();
    if (Stp.Blin) MakeLinearDivisions(); else MakeLogDivisions();
    PlaceLabels(Rct, Cnv);
}

void TOsX::PlaceLabels(const TMyRect& Rct, TCanvas& Cnv)
{
    std::array<int32_t, MaxDivisions> w{};
    for (int32_t i = 0; i < Nd; ++i) {
        const size_t k = size_t(i);
        w[k] = Cnv.TextWidth(LblTxt[k]);
        LblPos[k] = QPoint(Dpos[k] - w[k] / 2, Rct.Bottom + Cnv.TextHeight(LblTxt[k]) / 2);
    }
    const size_t last = size_t(Nd - 1);
    size_t prev = 0;   // thinning compares with the last label shown, so none overlap
    for (size_t i = 1; i < last; ++i) {
        const bool flag = Stp.Blin || LblShow[i];
        // A label needs more than 5 pixels of space to the last one shown and also to the end
        // label, which is always drawn. After one at 100 that is 30 wide, the next must start
        // beyond 135.
        const bool cand = LblPos[prev].x() + w[prev] + 5 < LblPos[i].x() && LblPos[i].x() + w[i] + 5 < LblPos[last].x();
        LblShow[i] = flag && cand;
        if (LblShow[i]) prev = i;
    }
    LblShow[0] = LblShow[last] = true;
}

void TOsY::PlaceLabels(const TMyRect& Rct, TCanvas& Cnv)
{
    std::array<int32_t, MaxDivisions> h{};
    for (int32_t i = 0; i < Nd; ++i) {
        const size_t k = size_t(i);
        h[k] = Cnv.TextHeight(LblTxt[k]);
        LblPos[k] = QPoint(std::max(0, Rct.Left - Cnv.TextWidth(LblTxt[k]) - 5), Dpos[k] - h[k] / 2);
    }
    const size_t last = size_t(Nd - 1);
    size_t prev = 0;
    for (size_t i = 1; i < last; ++i) {
        const bool flag = Stp.Blin || LblShow[i];
        // Positions fall as i grows, so each label must lie above the previous one shown and below
        // the end label.
        const bool cand = LblPos[i].y() < LblPos[prev].y() - h[prev] && LblPos[last].y() < LblPos[i].y() - h[i];
        LblShow[i] = flag && cand;
        if (LblShow[i]) prev = i;
    }
    LblShow[0] = LblShow[last] = true;
}

void TOsX::PlaceTitle(const TMyRect& Rct, TCanvas& Cnv)
{
    // Placed under the first label, so PlaceLabels must have run before.
    NamePos = QPoint((Gstart + Gstop) / 2 - Cnv.TextWidth(Title) / 2, LblPos[0].y() + Cnv.TextHeight(Title) + 2);
}

void TOsY::PlaceTitle(const TMyRect& Rct, TCanvas& Cnv)
{
    NamePos = QPoint(std::max(1, Rct.Left - Cnv.TextWidth(Title)), Rct.Top - 3 * Cnv.TextHeight(Title) / 2 - 2);
}

void TOsX::DrawGridLines(TCanvas& Cnv, TColor Colour)
{
    Cnv.Pen.Color = Colour;
    for (int32_t i = 0; i < Nd; ++i) {
        const int32_t p = Dpos[size_t(i)];
        // Short marks stand on both edges of the frame and point inwards; otherwise the line
        // crosses the whole plot.
        if (Stp.Bshort) {
            Cnv.Line(p, TickStart, p, TickStart - Tick - 1);
            Cnv.Line(p, TickEnd, p, TickEnd + Tick + 1);
        } else {
            Cnv.Line(p, TickStart, p, TickEnd - 1);
        }
    }
}

void TOsY::DrawGridLines(TCanvas& Cnv, TColor Colour)
{
    Cnv.Pen.Color = Colour;
    for (int32_t i = 0; i < Nd; ++i) {
        const int32_t p = Dpos[size_t(i)];
        if (Stp.Bshort) {
            Cnv.Line(TickStart, p, TickStart + Tick, p);
            Cnv.Line(TickEnd, p, TickEnd - Tick, p);
        } else {
            Cnv.Line(TickStart, p, TickEnd, p);
        }
    }
}

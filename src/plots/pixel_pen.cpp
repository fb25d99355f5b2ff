#include "plots/pixel_pen.h"
#include "plots/pixel_steps.h"
#include <array>
#include <algorithm>
#include <climits>
#include <cmath>

const std::vector<int>& DashPattern(TPenStyle Style)
{
    // Expanded on/off tables, one entry per pixel step; looked up for every line.
    static const std::array<std::vector<int>, 6> patterns = [] {
        const auto expand = [](std::initializer_list<int> runs) {
            std::vector<int> v;
            bool on = true;
            for (int n : runs) { v.insert(v.end(), size_t(n), on ? 1 : 0); on = !on; }
            return v;
        };
        return std::array<std::vector<int>, 6>{std::vector<int>{}, expand({18, 6}), expand({3, 3}),
                                               expand({9, 6, 3, 6}), expand({9, 3, 3, 3, 3, 3}), expand({1, 1})};
    }();
    switch (Style) {
    case psDash: return patterns[1];
    case psDot: return patterns[2];
    case psDashDot: return patterns[3];
    case psDashDotDot: return patterns[4];
    case psAlternate: return patterns[5];
    default: return patterns[0];
    }
}

void PenPixel(QImage& Img, const TClipRegion& Clip, uint32_t Rgb, TPenMode Mode, int64_t x, int64_t y)
{
    if (!Clip.Contains(x, y) || x >= Img.width() || y >= Img.height() || x < 0 || y < 0) return;
    auto* line = reinterpret_cast<uint32_t*>(Img.scanLine(int(y)));
    ApplyPixel(line[x], Rgb, Mode);
}

bool ClipSegment(double x0, double y0, double x1, double y1, double l, double t, double r, double b,
                 double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - l, r - x0, y0 - t, b - y0};
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(p[i]) || !std::isfinite(q[i])) return false;
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double u = q[i] / p[i];
        if (p[i] < 0.0) { if (u > t1) return false; t0 = std::max(t0, u); }
        else { if (u < t0) return false; t1 = std::min(t1, u); }
    }
    return t0 <= t1;
}

void PenBox(QImage& Img, const TClipRegion& Clip, int l, int t, int r, int b, uint32_t PenRgb, TPenMode PenMode,
            bool DrawPen, bool Fill, uint32_t BrushRgb, TPenMode BrushMode)
{
    if (Img.isNull() || r <= l || b <= t || (!DrawPen && !Fill)) return;
    uchar* bits = Img.bits();
    const qsizetype bpl = Img.bytesPerLine();
    for (int y = std::max(t, 0); y < std::min(b, Img.height()); ++y) {
        int cl, cr;
        Clip.Row(y, cl, cr);
        const int from = std::max({l, cl, 0}), to = std::min({r, cr, Img.width()});
        if (from >= to) continue;
        auto* line = reinterpret_cast<uint32_t*>(bits + bpl * y);
        const bool edgeRow = y == t || y == b - 1;
        if (edgeRow || !Fill) {
            if (!DrawPen) continue;
            if (edgeRow) {
                for (int x = from; x < to; ++x) ApplyPixel(line[x], PenRgb, PenMode);
            } else {
                if (l >= from && l < to) ApplyPixel(line[l], PenRgb, PenMode);
                if (r - 1 != l && r - 1 >= from && r - 1 < to) ApplyPixel(line[r - 1], PenRgb, PenMode);
            }
            continue;
        }
        for (int x = from; x < to; ++x) {
            const bool edge = x == l || x == r - 1;
            if (!edge) ApplyPixel(line[x], BrushRgb, BrushMode);
            else if (DrawPen) ApplyPixel(line[x], PenRgb, PenMode);
        }
    }
}

namespace {

// What every segment of one drawing needs, looked up once.
struct TLineContext {
    TLineContext(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen)
        : Bits(Img.bits()), Bpl(Img.bytesPerLine()), W(Img.width()), H(Img.height()), Spans(Clip.Spans()),
          Top(Clip.Top()), Bottom(Clip.Bottom()), Bounds(Clip.Bounds()), Rgb(Pen.Rgb), Mode(Pen.Mode)
    {
        const std::vector<int>& pat = DashPattern(Pen.Style);
        Pattern = pat.data();
        Plen = int64_t(pat.size());
        // Ends within two pixels of the clip's bounds need no clipping in double.
        L = Bounds.left() - 2;
        T = Bounds.top() - 2;
        R = Bounds.right() + 2;
        B = Bounds.bottom() + 2;
        const QRect& in = Clip.Inner();   // none: right < left
        IL = std::max(in.left(), 0);
        IT = std::max(in.top(), 0);
        IR = std::min(in.right(), W - 1);
        IB = std::min(in.bottom(), H - 1);
        Stride = Bpl / qsizetype(sizeof(uint32_t));
    }
    // Both ends, and so every pixel between, inside the region and the image.
    bool Inside(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
    {
        return std::min(x0, x1) >= IL && std::max(x0, x1) <= IR && std::min(y0, y1) >= IT && std::max(y0, y1) <= IB;
    }
    // The pixels of row y that may be set, [l, r): the clip's span within the image.
    uint32_t* Row(int64_t y, int& l, int& r) const
    {
        if (y < Top || y >= Bottom || y < 0 || y >= H) { l = r = 0; return nullptr; }
        const TClipRegion::Span& s = Spans[y - Top];
        l = std::max(s.l, 0);
        r = std::min(s.r, W);
        return reinterpret_cast<uint32_t*>(Bits + Bpl * y);
    }
    bool Near(int64_t x, int64_t y) const { return x >= L && x <= R && y >= T && y <= B; }

    uchar* Bits;
    qsizetype Bpl;
    int W, H;
    const TClipRegion::Span* Spans;
    int Top, Bottom;
    QRect Bounds;
    const int* Pattern = nullptr;
    int64_t Plen = 0;
    int64_t L, T, R, B;
    int64_t IL, IT, IR, IB;
    qsizetype Stride;   // pixels per scan line
    uint32_t Rgb;
    TPenMode Mode;
};

// Steps n pixels from (x, y) towards (x + dx, y + dy), the dash pattern at step
// Step; every pixel inside the clip gets the pen.
template <bool Dashed>
void Bresenham(const TLineContext& C, int64_t x, int64_t y, int64_t dx, int64_t dy, int64_t n, int64_t Step)
{
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    int64_t rowY = y;
    int rl, rr;
    uint32_t* line = C.Row(y, rl, rr);
    const auto pixel = [&] {
        if (!Dashed || C.Pattern[Step]) {
            if (y != rowY) {
                rowY = y;
                line = C.Row(y, rl, rr);
            }
            if (x >= rl && x < rr) ApplyPixel(line[x], C.Rgb, C.Mode);
        }
        if (Dashed && ++Step == C.Plen) Step = 0;
    };
    const auto stepX = [&] { x += sx; };
    const auto stepY = [&] { y += sy; };
    if (adx >= ady) LineSteps(adx, ady, n, pixel, stepX, stepY);
    else LineSteps(ady, adx, n, pixel, stepY, stepX);
}

// The same steps as Bresenham for a solid segment that lies wholly inside the
// region and the image: straight through the scan lines, nothing to test.
template <TPenMode Mode>
void Direct(const TLineContext& C, int64_t x0, int64_t y0, int64_t dx, int64_t dy)
{
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const qsizetype stepX = dx > 0 ? 1 : -1, stepY = dy > 0 ? C.Stride : -C.Stride;
    uint32_t* p = reinterpret_cast<uint32_t*>(C.Bits + C.Bpl * y0) + x0;
    const uint32_t rgb = C.Rgb;
    auto apply = [rgb](uint32_t& P) { if (Mode == pmNotXor) P ^= (~rgb) & 0x00FFFFFFu; else P = rgb; };
    const auto pixel = [&] { apply(*p); };
    const auto moveX = [&] { p += stepX; };
    const auto moveY = [&] { p += stepY; };
    if (adx >= ady) LineSteps(adx, ady, adx, pixel, moveX, moveY);
    else LineSteps(ady, adx, ady, pixel, moveY, moveX);
}

void Segment(const TLineContext& C, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    if (x0 == x1 && y0 == y1) return;
    if (C.Plen == 0 && C.Inside(x0, y0, x1, y1)) {
        if (C.Mode == pmNotXor) Direct<pmNotXor>(C, x0, y0, x1 - x0, y1 - y0);
        else Direct<pmCopy>(C, x0, y0, x1 - x0, y1 - y0);
        return;
    }
    const bool inside0 = C.Near(x0, y0), inside1 = C.Near(x1, y1);
    int64_t sx0 = x0, sy0 = y0, sx1 = x1, sy1 = y1;
    int64_t phase = 0;
    if (!inside0 || !inside1) {
        double t0, t1;
        const double dx = double(x1) - double(x0), dy = double(y1) - double(y0);
        if (!ClipSegment(double(x0), double(y0), double(x1), double(y1), double(C.L), double(C.T), double(C.R),
                         double(C.B), t0, t1))
            return;
        if (!inside0) {
            sx0 = int64_t(std::llround(double(x0) + t0 * dx));
            sy0 = int64_t(std::llround(double(y0) + t0 * dy));
            phase = std::max(std::llabs(sx0 - x0), std::llabs(sy0 - y0));
        }
        if (!inside1) {
            // The cut end lies on the widened border, outside the clip: keep it drawn.
            sx1 = int64_t(std::llround(double(x0) + t1 * dx));
            sy1 = int64_t(std::llround(double(y0) + t1 * dy));
        }
    }
    const int64_t dx = sx1 - sx0, dy = sy1 - sy0;
    int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    if (!inside1) ++n;   // include the cut end (it is outside anyway)
    if (C.Plen == 0) Bresenham<false>(C, sx0, sy0, dx, dy, n, 0);
    else Bresenham<true>(C, sx0, sy0, dx, dy, n, phase % C.Plen);
}

constexpr int ShortStepReach = 4;
struct TStep { int8_t dx, dy; };
using TShortSteps = std::array<std::array<TStep, ShortStepReach>, (2 * ShortStepReach + 1) * (2 * ShortStepReach + 1)>;

// The pixels of every step of at most ShortStepReach each way, found by the
// same stepping as every line; the rest of each entry repeats the first pixel.
const TShortSteps& ShortSteps()
{
    static const TShortSteps table = [] {
        TShortSteps t{};
        constexpr int R = ShortStepReach;
        for (int dy = -R; dy <= R; ++dy)
            for (int dx = -R; dx <= R; ++dx) {
                auto& e = t[size_t((dy + R) * (2 * R + 1) + (dx + R))];
                const int adx = std::abs(dx), ady = std::abs(dy), sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
                int x = 0, y = 0, k = 0;
                const auto pixel = [&] { e[size_t(k++)] = TStep{int8_t(x), int8_t(y)}; };
                const auto stepX = [&] { x += sx; };
                const auto stepY = [&] { y += sy; };
                if (adx >= ady) LineSteps(adx, ady, adx, pixel, stepX, stepY);
                else LineSteps(ady, adx, ady, pixel, stepY, stepX);
            }
        return t;
    }();
    return table;
}

} // namespace

void PenLine(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    if (Pen.Style == psClear || Clip.IsEmpty() || (x0 == x1 && y0 == y1) || Img.isNull()) return;
    Segment(TLineContext(Img, Clip, Pen), x0, y0, x1, y1);
}

void PenLines(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen, const int64_t* Ends, int N)
{
    if (Pen.Style == psClear || Clip.IsEmpty() || N <= 0 || Img.isNull()) return;
    const TLineContext C(Img, Clip, Pen);
    for (int i = 0; i < N; ++i, Ends += 4) Segment(C, Ends[0], Ends[1], Ends[2], Ends[3]);
}

void PenPolyline(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen, const int32_t* xs, const int32_t* ys,
                 int n)
{
    if (Pen.Style == psClear || Clip.IsEmpty() || n < 2 || Img.isNull()) return;
    const TLineContext C(Img, Clip, Pen);
    if (C.Plen != 0 || C.Mode == pmNotXor) {
        for (int i = 1; i < n; ++i) Segment(C, xs[i - 1], ys[i - 1], xs[i], ys[i]);
        return;
    }
    // A measured trace is mostly steps of a few pixels in any direction, where
    // the stepping itself costs more than the pixels. A solid copy-mode step
    // within the region takes its pixels from a table instead; the unused
    // entries repeat the first pixel, which in copy mode changes nothing.
    constexpr int Reach = ShortStepReach, Side = 2 * Reach + 1;
    const TShortSteps& steps = ShortSteps();
    std::array<std::array<qsizetype, Reach>, Side * Side> offset;
    for (size_t e = 0; e < offset.size(); ++e)
        for (size_t k = 0; k < size_t(Reach); ++k) offset[e][k] = steps[e][k].dy * C.Stride + steps[e][k].dx;
    uint32_t* const origin = reinterpret_cast<uint32_t*>(C.Bits);
    const uint32_t rgb = C.Rgb;
    // Starts from which a step of Reach either way stays inside.
    const int64_t fromX = C.IL + Reach, toX = C.IR - Reach, fromY = C.IT + Reach, toY = C.IB - Reach;
    for (int i = 1; i < n; ++i) {
        const int64_t x0 = xs[i - 1], y0 = ys[i - 1], x1 = xs[i], y1 = ys[i];
        const int64_t dx = x1 - x0, dy = y1 - y0;
        if (dx == 0 && dy == 0) continue;
        if (uint64_t(dx + Reach) <= uint64_t(2 * Reach) && uint64_t(dy + Reach) <= uint64_t(2 * Reach) && x0 >= fromX
            && x0 <= toX && y0 >= fromY && y0 <= toY) {
            uint32_t* p = origin + y0 * C.Stride + x0;
            const auto& o = offset[size_t((dy + Reach) * Side + (dx + Reach))];
            static_assert(Reach == 4, "four pixels a step");
            p[o[0]] = rgb;
            p[o[1]] = rgb;
            p[o[2]] = rgb;
            p[o[3]] = rgb;
            continue;
        }
        Segment(C, x0, y0, x1, y1);
    }
}

#include "plots/pixel_pen.h"
#include <array>
#include <algorithm>
#include <climits>
#include <cmath>

void TClipRegion::SetEmpty()
{
    FromRegion(QRegion());
    Remember(TShape::None, QRect(), QRect());
}

void TClipRegion::SetRect(int l, int t, int r, int b, const QRect& Limit)
{
    if (r <= l || b <= t) { SetEmpty(); return; }
    const QRect box(l, t, r - l, b - t);
    if (Same(TShape::Rect, box, Limit)) return;
    FromRegion(QRegion(box).intersected(Limit));
    Remember(TShape::Rect, box, Limit);
}

void TClipRegion::SetEllipse(int l, int t, int r, int b, const QRect& Limit)
{
    if (r <= l || b <= t) { SetEmpty(); return; }
    const QRect box(l, t, r - l, b - t);
    if (Same(TShape::Ellipse, box, Limit)) return;
    FromRegion(QRegion(box, QRegion::Ellipse).intersected(Limit));
    Remember(TShape::Ellipse, box, Limit);
}

void TClipRegion::FromRegion(const QRegion& R)
{
    region_ = R;
    bounds_ = R.boundingRect();
    inner_ = QRect();
    if (bounds_.isEmpty()) { top_ = bottom_ = 0; bounds_ = QRect(); rows_.reset(); return; }
    top_ = bounds_.top();
    bottom_ = bounds_.bottom() + 1;
    auto rows = std::make_shared<std::vector<Span>>(size_t(bottom_ - top_), Span{INT_MAX, INT_MIN});
    for (const QRect& q : R) {
        for (int y = q.top(); y <= q.bottom(); ++y) {
            Span& s = (*rows)[size_t(y - top_)];
            s.l = std::min(s.l, q.left());
            s.r = std::max(s.r, q.right() + 1);
        }
    }
    for (Span& s : *rows)
        if (s.l >= s.r) s = Span{0, 0};
    rows_ = std::move(rows);
    FindInner();
}

void TClipRegion::FindInner()
{
    // Grows a band of rows from the widest one, each time by the neighbour that
    // narrows the common span less, and keeps the band of greatest area.
    const std::vector<Span>& rows = *rows_;
    const int n = int(rows.size());
    int m = 0;
    for (int i = 1; i < n; ++i)
        if (rows[size_t(i)].r - rows[size_t(i)].l > rows[size_t(m)].r - rows[size_t(m)].l) m = i;
    int l = rows[size_t(m)].l, r = rows[size_t(m)].r, top = m, bottom = m;
    int64_t best = 0;
    for (;;) {
        const int64_t area = int64_t(r - l) * (bottom - top + 1);
        if (r > l && area > best) {
            best = area;
            inner_ = QRect(QPoint(l, top_ + top), QPoint(r - 1, top_ + bottom));
        }
        const bool canUp = top > 0, canDown = bottom + 1 < n;
        if (!canUp && !canDown) break;
        const auto widthWith = [&](int i) {
            return std::min(r, rows[size_t(i)].r) - std::max(l, rows[size_t(i)].l);
        };
        const bool up = canUp && (!canDown || widthWith(top - 1) >= widthWith(bottom + 1));
        const int i = up ? --top : ++bottom;
        l = std::max(l, rows[size_t(i)].l);
        r = std::min(r, rows[size_t(i)].r);
        if (r <= l) break;
    }
}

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

// Bresenham's steps along a line of Major by Minor pixels (Major >= Minor):
// Pixel() at each of N pixels, then MinorStep() where the line moves across and
// MajorStep() along. Every line, table and marker outline steps this way, so
// that they all set the same pixels.
template <class PixelF, class MajorF, class MinorF>
inline void LineSteps(int64_t Major, int64_t Minor, int64_t N, PixelF Pixel, MajorF MajorStep, MinorF MinorStep)
{
    int64_t err = 2 * Minor - Major;
    for (int64_t i = 0; i < N; ++i) {
        Pixel();
        if (err > 0) { MinorStep(); err -= 2 * Major; }
        err += 2 * Minor;
        MajorStep();
    }
}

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

namespace {

// std::floor and std::ceil without a library call, exact wherever a pixel can be.
double FloorOf(double v)
{
    if (!(std::fabs(v) < 4e18)) return std::floor(v);
    const double t = double(int64_t(v));
    return t > v ? t - 1.0 : t;
}
double CeilOf(double v)
{
    return -FloorOf(-v);
}

// Inclusive pixel span of row y inside the ellipse of centre (cx, cy) and radii (ex, ey)
// measured to the pixels' outer edges.
bool EllipseRow(double cx, double cy, double ex, double ey, int64_t y, int64_t& a, int64_t& b)
{
    if (ex <= 0.0 || ey <= 0.0) return false;
    const double d = (double(y) - cy) / ey;
    if (d < -1.0 || d > 1.0) return false;
    const double half = ex * std::sqrt(std::max(0.0, 1.0 - d * d));
    a = int64_t(CeilOf(cx - half - 1e-9));
    b = int64_t(FloorOf(cx + half + 1e-9));
    return a <= b;
}

// An ellipse to draw: the centre and radii of its pixel centres, its pen's
// width, the outer radii of its outline, and the outline's pattern round it.
struct TEllipseShape {
    double cx, cy, ax, ay;
    int w;
    double shrink;
    double ox, oy;
    const std::vector<int>* pat;
    int64_t plen;
    double meanR;
};

TEllipseShape EllipseShape(double cx, double cy, double ax, double ay, int Width, TPenStyle Style)
{
    const int w = std::max(1, Width);
    const double grow = w > 1 ? (w - 1) / 2.0 : 0.0;
    const double shrink = w > 1 ? (w + 1) / 2.0 : 0.0;
    const double ox = ax + 0.5 + grow, oy = ay + 0.5 + grow;
    const std::vector<int>& pat = (w == 1) ? DashPattern(Style) : DashPattern(psSolid);
    const int64_t plen = int64_t(pat.size());
    const double meanR = (ax + ay) / 2.0 + 0.5;
    return {cx, cy, ax, ay, w, shrink, ox, oy, &pat, plen, meanR};
}

// The outer span of a row is needed for the row itself and for both of its
// neighbours: each is worked out once, rows being visited in order.
class TOuterRows {
public:
    explicit TOuterRows(const TEllipseShape& S) : s_(S) {}
    bool Get(int64_t y, int64_t& a, int64_t& b)
    {
        Outer& o = outer_[size_t(((y % 3) + 3) % 3)];
        if (o.y != y) {
            o.y = y;
            o.ok = EllipseRow(s_.cx, s_.cy, s_.ox, s_.oy, y, o.a, o.b);
        }
        a = o.a;
        b = o.b;
        return o.ok;
    }

private:
    struct Outer { int64_t y = INT64_MIN; bool ok = false; int64_t a = 0, b = 0; };
    const TEllipseShape& s_;
    std::array<Outer, 3> outer_;
};

// Interior of row y, whose outer span is a..b: what is not outline (empty when ia > ib).
void RowInterior(const TEllipseShape& S, TOuterRows& Rows, int64_t y, int64_t a, int64_t b, int64_t& ia, int64_t& ib)
{
    ia = 1;
    ib = 0;
    if (S.w == 1) {
        int64_t ua, ub, da, db;
        if (Rows.Get(y - 1, ua, ub) && Rows.Get(y + 1, da, db)) {
            ia = std::max({a + 1, ua, da});
            ib = std::min({b - 1, ub, db});
        }
    } else {
        int64_t qa, qb;
        if (EllipseRow(S.cx, S.cy, S.ax + 0.5 - S.shrink + 0.5, S.ay + 0.5 - S.shrink + 0.5, y, qa, qb)) {
            ia = std::max(qa, a);
            ib = std::min(qb, b);
        }
    }
}

// Row y of the image, and the clip's columns cl..cr-1 on it.
struct TImageRow { uint32_t* line; int64_t y; int cl, cr; };

// The outline's pixels from..to of a row, where its pattern is on.
void OutlineRun(const TImageRow& R, const TEllipseShape& S, const TPixelPen& Pen, int64_t from, int64_t to)
{
    from = std::max<int64_t>(from, R.cl);
    to = std::min<int64_t>(to, R.cr - 1);
    for (int64_t x = from; x <= to; ++x) {
        if (S.plen) {
            double ang = std::atan2((double(R.y) - S.cy) / S.oy, (double(x) - S.cx) / S.ox);
            if (ang < 0) ang += 2.0 * M_PI;
            if (!(*S.pat)[size_t(int64_t(ang * S.meanR) % S.plen)]) continue;
        }
        ApplyPixel(R.line[x], Pen.Rgb, Pen.Mode);
    }
}

void FillRun(const TImageRow& R, int64_t from, int64_t to, uint32_t Rgb, TPenMode Mode)
{
    from = std::max<int64_t>(from, R.cl);
    to = std::min<int64_t>(to, R.cr - 1);
    for (int64_t x = from; x <= to; ++x) ApplyPixel(R.line[x], Rgb, Mode);
}

} // namespace

void PenEllipse(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen, int Width, double l, double t,
                double r, double b, bool Fill, uint32_t FillRgb, TPenMode FillMode)
{
    if (Clip.IsEmpty() || !std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b)) return;
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    const double cx = (l + r - 1.0) / 2.0, cy = (t + b - 1.0) / 2.0;
    const double ax = (r - l - 1.0) / 2.0, ay = (b - t - 1.0) / 2.0;
    if (ax < 0.0 || ay < 0.0) return;
    const bool drawPen = Pen.Style != psClear;
    const TEllipseShape S = EllipseShape(cx, cy, ax, ay, Width, Pen.Style);
    const QRect& B = Clip.Bounds();
    const int64_t yFrom = std::max<int64_t>(B.top(), int64_t(std::floor(cy - S.oy)) - 1);
    const int64_t yTo = std::min<int64_t>(std::min(B.bottom(), Img.height() - 1), int64_t(std::ceil(cy + S.oy)) + 1);
    uchar* bits = Img.bits();
    const qsizetype bpl = Img.bytesPerLine();
    TOuterRows rows(S);
    for (int64_t y = std::max<int64_t>(0, yFrom); y <= yTo; ++y) {
        int64_t a, bb;
        if (!rows.Get(y, a, bb)) continue;
        int cl, cr;
        Clip.Row(y, cl, cr);
        cr = std::min(cr, Img.width());
        cl = std::max(cl, 0);
        if (cl >= cr) continue;
        int64_t ia, ib;
        RowInterior(S, rows, y, a, bb, ia, ib);
        const TImageRow R{reinterpret_cast<uint32_t*>(bits + bpl * y), y, cl, cr};
        if (ia > ib) {
            if (drawPen) OutlineRun(R, S, Pen, a, bb);
        } else {
            if (drawPen) { OutlineRun(R, S, Pen, a, ia - 1); OutlineRun(R, S, Pen, ib + 1, bb); }
            if (Fill) FillRun(R, ia, ib, FillRgb, FillMode);
        }
    }
}

TMarkerMask::TMarkerMask(int x0, int y0, int w, int h, int PenWidth)
    : x0_(x0), y0_(y0), w_(std::max(0, w)), h_(std::max(0, h)), r_(std::max(0, (PenWidth - 1) / 2)),
      m_(size_t(w_) * size_t(h_), 0)
{
}

void TMarkerMask::Stamp(int x, int y)
{
    if (r_ == 0) { Set(x, y, 2); return; }
    const int rr = r_ * r_ + r_;
    for (int j = -r_; j <= r_; ++j)
        for (int i = -r_; i <= r_; ++i)
            if (i * i + j * j <= rr) Set(x + i, y + j, 2);
}

void TMarkerMask::Line(int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int x = x0, y = y0;
    const auto pixel = [&] { Stamp(x, y); };
    const auto stepX = [&] { x += sx; };
    const auto stepY = [&] { y += sy; };
    if (dx >= dy) LineSteps(dx, dy, dx, pixel, stepX, stepY);
    else LineSteps(dy, dx, dy, pixel, stepY, stepX);
}

void TMarkerMask::ClosedPolygon(const int* xy, int n, bool Fill)
{
    if (Fill && n > 0) {
        // Even-odd test of each pixel centre, row by row: an edge counts for a row
        // when it crosses it, and then for every pixel left of where it crosses.
        // Outside the polygon's extent no pixel is inside (every row has an even
        // number of crossings, all of them within the extent).
        int top = xy[1], bottom = xy[1], left = xy[0], right = xy[0];
        for (int i = 1; i < n; ++i) {
            top = std::min(top, xy[2 * i + 1]);
            bottom = std::max(bottom, xy[2 * i + 1]);
            left = std::min(left, xy[2 * i]);
            right = std::max(right, xy[2 * i]);
        }
        const int xFrom = std::max(x0_, left), xTo = std::min(x0_ + w_, right + 1);
        std::array<double, 8> cross{};
        for (int y = std::max(y0_, top); y < std::min(y0_ + h_, bottom + 1); ++y) {
            int k = 0;
            for (int i = 0, j = n - 1; i < n && k < int(cross.size()); j = i++) {
                const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                if ((yi > y) != (yj > y)) cross[size_t(k++)] = (xj - xi) * (y - yi) / (yj - yi) + xi;
            }
            if (k == 0) continue;
            for (int x = xFrom; x < xTo; ++x) {
                bool in = false;
                for (int c = 0; c < k; ++c)
                    if (x < cross[size_t(c)]) in = !in;
                if (in) Set(x, y, 1);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
    }
}

void TMarkerMask::Box(int l, int t, int r, int b, bool Fill)
{
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const bool edge = x == l || x == r - 1 || y == t || y == b - 1;
            if (edge) Stamp(x, y);
            else if (Fill) Set(x, y, 1);
        }
}

void TMarkerMask::Oval(int l, int t, int r, int b, bool Fill)
{
    const double cx = (l + r - 1.0) / 2.0, cy = (t + b - 1.0) / 2.0;
    const double ex = (r - l) / 2.0, ey = (b - t) / 2.0;
    for (int y = t; y < b; ++y) {
        int64_t a, bb;
        if (!EllipseRow(cx, cy, ex, ey, y, a, bb)) continue;
        int64_t ia = 1, ib = 0, ua, ub, da, db;
        if (EllipseRow(cx, cy, ex, ey, y - 1, ua, ub) && EllipseRow(cx, cy, ex, ey, y + 1, da, db)) {
            ia = std::max({a + 1, ua, da});
            ib = std::min({bb - 1, ub, db});
        }
        for (int64_t x = a; x <= bb; ++x) {
            if (x >= ia && x <= ib) { if (Fill) Set(int(x), y, 1); }
            else Stamp(int(x), y);
        }
    }
}

void TMarkerMask::Dot(int x, int y)
{
    Set(x, y, 2);
}

void TMarkerMask::MakeRuns() const
{
    for (int j = usedT_; j <= usedB_; ++j) {
        const uint8_t* row = m_.data() + size_t(j) * size_t(w_);
        for (int i = usedL_; i <= usedR_;) {
            const uint8_t v = row[i];
            int e = i + 1;
            while (e <= usedR_ && row[e] == v) ++e;
            if (v != 0) runs_.push_back(Run{j, i, e - i, v == 2});
            i = e;
        }
    }
}

void TMarkerMask::Apply(QImage& Img, const TClipRegion& Clip, uint32_t PenRgb, TPenMode PenMode, bool DrawPen,
                        bool DrawBrush, uint32_t BrushRgb, TPenMode BrushMode, int Dx, int Dy) const
{
    const QPoint at(Dx, Dy);
    Apply(Img, Clip, PenRgb, PenMode, DrawPen, DrawBrush, BrushRgb, BrushMode, &at, 1);
}

void TMarkerMask::Apply(QImage& Img, const TClipRegion& Clip, uint32_t PenRgb, TPenMode PenMode, bool DrawPen,
                        bool DrawBrush, uint32_t BrushRgb, TPenMode BrushMode, const QPoint* At, int Count) const
{
    if (usedR_ < usedL_ || Img.isNull()) return;
    if (runs_.empty()) MakeRuns();
    const int W = Img.width(), H = Img.height();
    const qsizetype stride = Img.bytesPerLine();
    uchar* bits = Img.bits();   // detaches once, not at every row
    const QRect& in = Clip.Inner();
    const qsizetype pixelsPerLine = stride / qsizetype(sizeof(uint32_t));
    if (offsetStride_ != pixelsPerLine) {
        offsets_.clear();
        for (const Run& run : runs_) offsets_.push_back(run.dy * pixelsPerLine + run.dx);
        offsetStride_ = pixelsPerLine;
    }
    const auto one = [&](int Dx, int Dy) {
        const int x0 = x0_ + Dx, y0 = y0_ + Dy;
        if (x0 + usedL_ >= std::max(in.left(), 0) && x0 + usedR_ <= std::min(in.right(), W - 1)
            && y0 + usedT_ >= std::max(in.top(), 0) && y0 + usedB_ <= std::min(in.bottom(), H - 1)) {
            // Wholly inside: every run as it is (the common case along a trace).
            const auto all = [&](auto PenOp, auto BrushOp) {
                uint32_t* corner = reinterpret_cast<uint32_t*>(bits + stride * y0) + x0;
                const size_t n = runs_.size();
                for (size_t r = 0; r < n; ++r) {
                    const Run& run = runs_[r];
                    uint32_t* p = corner + offsets_[r];
                    if (run.pen) { if (DrawPen) for (int k = 0; k < run.len; ++k) PenOp(p[k]); }
                    else if (DrawBrush) for (int k = 0; k < run.len; ++k) BrushOp(p[k]);
                }
            };
            const uint32_t penXor = ~PenRgb & 0x00FFFFFFu, brushXor = ~BrushRgb & 0x00FFFFFFu;
            const auto penCopy = [PenRgb](uint32_t& P) { P = PenRgb; };
            const auto penNotXor = [penXor](uint32_t& P) { P ^= penXor; };
            const auto brushCopy = [BrushRgb](uint32_t& P) { P = BrushRgb; };
            const auto brushNotXor = [brushXor](uint32_t& P) { P ^= brushXor; };
            if (PenMode == pmNotXor && BrushMode == pmNotXor) all(penNotXor, brushNotXor);
            else if (PenMode != pmNotXor && BrushMode != pmNotXor) all(penCopy, brushCopy);
            else if (PenMode == pmNotXor) all(penNotXor, brushCopy);
            else all(penCopy, brushNotXor);
            return;
        }
        for (const Run& run : runs_) {
            if (!(run.pen ? DrawPen : DrawBrush)) continue;
            const int y = y0 + run.dy;
            if (y < 0 || y >= H) continue;
            int cl, cr;
            Clip.Row(y, cl, cr);
            const int from = std::max({x0 + run.dx, cl, 0});
            const int to = std::min({x0 + run.dx + run.len, cr, W});
            auto* line = reinterpret_cast<uint32_t*>(bits + stride * y);
            const uint32_t rgb = run.pen ? PenRgb : BrushRgb;
            const TPenMode mode = run.pen ? PenMode : BrushMode;
            for (int x = from; x < to; ++x) ApplyPixel(line[x], rgb, mode);
        }
    };
    for (int i = 0; i < Count; ++i) one(At[i].x(), At[i].y());
}

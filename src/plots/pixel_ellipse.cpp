#include "plots/pixel_pen.h"
#include "plots/pixel_steps.h"
#include <algorithm>
#include <cmath>

namespace {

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

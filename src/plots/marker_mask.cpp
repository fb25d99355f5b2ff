/*
 * Draws a marker shape once into a byte mask, then paints it at many places in an image. The shape
 * methods write 2 for pen pixels and 1 for brush pixels, with thick outlines made by stamping a
 * small disc. Apply turns the mask into horizontal runs when it has none, and replays those runs
 * at each position. Colours and modes are chosen only in Apply, so one mask serves several of
 * them.
 */
#include "plots/pixel_pen.h"
#include "plots/pixel_steps.h"
#include <array>
#include <algorithm>
#include <climits>
#include <cmath>

// An even width gets the radius of the odd width below it: 3 and 4 both give 1, while 1 and 2 give
// 0, a single pixel. Negative sizes become an empty mask.
TMarkerMask::TMarkerMask(int x0, int y0, int w, int h, int PenWidth)
    : x0_(x0), y0_(y0), w_(std::max(0, w)), h_(std::max(0, h)), r_(std::max(0, (PenWidth - 1) / 2)),
      m_(size_t(w_) * size_t(h_), 0)
{
}

void TMarkerMask::Stamp(int x, int y)
{
    if (r_ == 0) { Set(x, y, 2); return; }
    // The extra r_ rounds the disc outwards. Radius 1 gives 2, which keeps the corners of the 3x3
    // block; radius 2 gives 6, which keeps (2,1) at 5 but drops the corner (2,2) at 8.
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
    // The longer axis leads, and its length is the number of pixels, so the end point itself is
    // not stamped and a zero-length line draws nothing.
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
        // xTo is exclusive, hence right + 1; both limits are also held to the mask's own columns.
        const int xFrom = std::max(x0_, left), xTo = std::min(x0_ + w_, right + 1);
        // Room for eight crossings, so a filled polygon must not cross a row more often than that.
        std::array<double, 8> cross{};
        for (int y = std::max(y0_, top); y < std::min(y0_ + h_, bottom + 1); ++y) {
            int k = 0;
            for (int i = 0, j = n - 1; i < n && k < int(cross.size()); j = i++) {
                const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                // Comparing with > on both ends counts a vertex shared by two edges consistently
                // and skips horizontal edges, so the division never meets zero. The edge
                // (0,0)-(4,8) crosses row 2 at x = 4 * 2 / 8 = 1.
                if ((yi > y) != (yj > y)) cross[size_t(k++)] = (xj - xi) * (y - yi) / (yj - yi) + xi;
            }
            if (k == 0) continue;
            for (int x = xFrom; x < xTo; ++x) {
                // With crossings at 2 and 6, x = 3 lies left of one and is inside; x = 1 lies left
                // of both and is outside.
                bool in = false;
                for (int c = 0; c < k; ++c)
                    if (x < cross[size_t(c)]) in = !in;
                if (in) Set(x, y, 1);
            }
        }
    }
    // The outline follows the fill, so pen pixels are written last. Each edge leaves out its end
    // point, which the next edge stamps as its start.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
    }
}

void TMarkerMask::Box(int l, int t, int r, int b, bool Fill)
{
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            // r and b are exclusive: l = 0 and r = 5 put the side edges in columns 0 and 4.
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
        // Starts as an empty interior. It stays so when the row above or below misses the ellipse,
        // which makes the whole top or bottom row outline.
        int64_t ia = 1, ib = 0, ua, ub, da, db;
        if (EllipseRow(cx, cy, ex, ey, y - 1, ua, ub) && EllipseRow(cx, cy, ex, ey, y + 1, da, db)) {
            // An interior pixel needs neighbours within the shape on all four sides. For a row
            // spanning 1..9 with 3..7 above and 1..9 below, the interior is 3..7, and 1, 2, 8 and
            // 9 are outline.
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
            // A run ends where the value changes or the row does: 2 2 1 1 1 2 gives runs of 2, 3
            // and 1 pixels. Zeros make no run.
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
    // Offsets depend on the image's line length, so they are rebuilt when it changes. With 100
    // pixels a line, a run at dy 2, dx 3 starts at offset 203.
    if (offsetStride_ != pixelsPerLine) {
        offsets_.clear();
        for (const Run& run : runs_) offsets_.push_back(run.dy * pixelsPerLine + run.dx);
        offsetStride_ = pixelsPerLine;
    }
    const auto one = [&](int Dx, int Dy) {
        const int x0 = x0_ + Dx, y0 = y0_ + Dy;
        // Tests the used part of the mask, not its full size. An empty inner rectangle, with right
        // below left, can never pass.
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
            // Not-xor flips the bits that are 0 in the colour and leaves the top byte alone: black
            // inverts a pixel, white changes nothing, and a second pass restores it.
            const uint32_t penXor = ~PenRgb & 0x00FFFFFFu, brushXor = ~BrushRgb & 0x00FFFFFFu;
            const auto penCopy = [PenRgb](uint32_t& P) { P = PenRgb; };
            const auto penNotXor = [penXor](uint32_t& P) { P ^= penXor; };
            const auto brushCopy = [BrushRgb](uint32_t& P) { P = BrushRgb; };
            const auto brushNotXor = [brushXor](uint32_t& P) { P ^= brushXor; };
            // The mode is settled here once, so the pixel loops carry no mode test. Modes other
            // than pmNotXor are painted as copy.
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
            // Cuts the run to the clip's span and the image; to is exclusive. A run of 5 from x =
            // 8 in an image 10 wide, with no tighter clip, paints 8 and 9.
            const int from = std::max({x0 + run.dx, cl, 0});
            const int to = std::min({x0 + run.dx + run.len, cr, W});
            auto* line = reinterpret_cast<uint32_t*>(bits + stride * y);
            const uint32_t rgb = run.pen ? PenRgb : BrushRgb;
            const TPenMode mode = run.pen ? PenMode : BrushMode;
            for (int x = from; x < to; ++x) ApplyPixel(line[x], rgb, mode);
        }
    };
    // Positions are painted in order, so under pmNotXor two markers at the same place cancel out.
    for (int i = 0; i < Count; ++i) one(At[i].x(), At[i].y());
}

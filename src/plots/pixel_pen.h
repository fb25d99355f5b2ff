#pragma once
// Our own 1-pixel rasteriser. Lines are drawn from the first point up to, not
// including, the second, so that a not-XOR segment drawn twice restores every
// pixel and the vertices of a polyline are coloured once. Everything is clipped
// through a row-span clip region; coordinates are clipped in double precision
// first (off-scale values arrive as +-1073741823).
#include "plots/draw_types.h"
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

// A clip region whose rows are single spans (rectangles and ellipses), so that
// a pixel test is two comparisons.
class TClipRegion {
public:
    void SetEmpty();
    // Right and bottom exclusive; cut to Limit.
    void SetRect(int l, int t, int r, int b, const QRect& Limit);
    void SetEllipse(int l, int t, int r, int b, const QRect& Limit);
    bool Contains(int64_t x, int64_t y) const
    {
        if (y < top_ || y >= bottom_) return false;
        const Span& s = (*rows_)[size_t(y - top_)];
        return x >= s.l && x < s.r;
    }
    // Span of row y (l >= r when empty).
    void Row(int64_t y, int& l, int& r) const
    {
        if (y < top_ || y >= bottom_) { l = r = 0; return; }
        const Span& s = (*rows_)[size_t(y - top_)];
        l = s.l;
        r = s.r;
    }
    const QRect& Bounds() const { return bounds_; }   // right/bottom inclusive QRect
    // A large rectangle wholly inside the region (right/bottom inclusive): what lies
    // in it needs no test pixel by pixel.
    const QRect& Inner() const { return inner_; }
    const QRegion& Region() const { return region_; }
    bool IsEmpty() const { return bounds_.isEmpty(); }
    // Made by the same making as Other (so equal to it in every way).
    bool SameAs(const TClipRegion& Other) const { return rows_ == Other.rows_ && bounds_ == Other.bounds_; }

    struct Span { int l, r; };
    // The span table of rows Top() .. Bottom() - 1, for loops that look up many rows.
    const Span* Spans() const { return rows_ ? rows_->data() : nullptr; }
    int Top() const { return top_; }
    int Bottom() const { return bottom_; }

private:
    void FromRegion(const QRegion& R);
    void FindInner();
    int top_ = 0, bottom_ = 0;
    // Shared and never changed once built: a raster selects its regions for
    // every point of a run, and a copy must not cost a row table.
    std::shared_ptr<const std::vector<Span>> rows_;
    QRect bounds_, inner_;
    QRegion region_;
    // What the region was last made from: a raster makes its regions at every
    // full repaint, mostly of the same shape and size.
    enum class TShape { None, Rect, Ellipse };
    TShape shape_ = TShape::None;
    QRect made_, limit_;
    bool Same(TShape S, const QRect& Made, const QRect& Limit) const
    {
        return shape_ == S && made_ == Made && limit_ == Limit;
    }
    void Remember(TShape S, const QRect& Made, const QRect& Limit)
    {
        shape_ = S;
        made_ = Made;
        limit_ = Limit;
    }
};

// The on/off run lengths of a 1-pixel pen style; empty for solid.
const std::vector<int>& DashPattern(TPenStyle Style);

struct TPixelPen {
    uint32_t Rgb = 0xFF000000u;   // as stored in the image
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

inline void ApplyPixel(uint32_t& P, uint32_t Rgb, TPenMode Mode)
{
    if (Mode == pmNotXor) P ^= (~Rgb) & 0x00FFFFFFu;
    else P = Rgb;
}

// One pixel through the clip region.
void PenPixel(QImage& Img, const TClipRegion& Clip, uint32_t Rgb, TPenMode Mode, int64_t x, int64_t y);

// Line from (x0, y0) up to, not including, (x1, y1); the dash pattern starts at (x0, y0).
void PenLine(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// The box [l, r) x [t, b), each pixel once: its outermost pixels with the pen
// (when DrawPen), the others with the brush (when Fill), through the clip region.
void PenBox(QImage& Img, const TClipRegion& Clip, int l, int t, int r, int b, uint32_t PenRgb, TPenMode PenMode,
            bool DrawPen, bool Fill, uint32_t BrushRgb, TPenMode BrushMode);

// N separate lines, each as PenLine draws it, in turn; Ends holds x0, y0, x1, y1
// of each (a run's erase of the old segment and draw of the new one).
void PenLines(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen, const int64_t* Ends, int N);

// The lines joining n points, each as PenLine draws it, with what every segment
// needs of the image, the clip region and the dashes looked up once: a trace of
// many short segments costs little more than its pixels.
void PenPolyline(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen, const int32_t* xs, const int32_t* ys,
                 int n);

// Clips the segment to the rectangle [l, r] x [t, b] (inclusive) in double precision.
// Returns false when nothing is left; the parameters of the kept part are t0 <= t1.
bool ClipSegment(double x0, double y0, double x1, double y1, double l, double t, double r, double b,
                 double& t0, double& t1);

// Ellipse inscribed in the box (l, t) .. (r, b), right and bottom exclusive, given in
// double so that huge arcs (small reactances on a zoomed Smith chart) stay exact;
// only the rows inside the clip region are visited. Outline with Pen (width >= 1),
// interior with FillRgb when Fill is set. Each pixel is touched at most once.
void PenEllipse(QImage& Img, const TClipRegion& Clip, const TPixelPen& Pen, int Width, double l, double t,
                double r, double b, bool Fill, uint32_t FillRgb, TPenMode FillMode);

// A small marker composed in a mask first: every pixel gets either the pen (2) or
// the brush (1) once, so a not-XOR marker drawn twice vanishes exactly.
class TMarkerMask {
public:
    // Box of the marker's pixels; PenWidth thickens every outline pixel to a disc.
    TMarkerMask(int x0, int y0, int w, int h, int PenWidth);
    void Line(int x0, int y0, int x1, int y1);            // end excluded
    void ClosedPolygon(const int* xy, int n, bool Fill);  // outline (+ interior)
    void Box(int l, int t, int r, int b, bool Fill);        // right/bottom exclusive
    void Oval(int l, int t, int r, int b, bool Fill);
    void Dot(int x, int y);
    // Every pixel the marker can set, before it is moved.
    QRect Box() const { return QRect(x0_, y0_, w_, h_); }
    // Dx, Dy move the marker before it is drawn.
    void Apply(QImage& Img, const TClipRegion& Clip, uint32_t PenRgb, TPenMode PenMode, bool DrawPen,
               bool DrawBrush, uint32_t BrushRgb, TPenMode BrushMode, int Dx = 0, int Dy = 0) const;
    // The same at each of Count moves in turn (a moving marker's erase and draw).
    void Apply(QImage& Img, const TClipRegion& Clip, uint32_t PenRgb, TPenMode PenMode, bool DrawPen,
               bool DrawBrush, uint32_t BrushRgb, TPenMode BrushMode, const QPoint* At, int Count) const;

private:
    void Set(int x, int y, uint8_t v)
    {
        x -= x0_;
        y -= y0_;
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        uint8_t& p = m_[size_t(y) * size_t(w_) + size_t(x)];
        if (v > p) p = v;
        runs_.clear();
        offsetStride_ = -1;
        usedL_ = std::min(usedL_, x);
        usedR_ = std::max(usedR_, x);
        usedT_ = std::min(usedT_, y);
        usedB_ = std::max(usedB_, y);
    }
    void Stamp(int x, int y);
    // The marked pixels as runs along the rows, each all pen or all brush, made
    // from the mask when first drawn: drawing then costs little more than its pixels.
    struct Run { int dy, dx, len; bool pen; };
    void MakeRuns() const;
    int x0_, y0_, w_, h_, r_;
    std::vector<uint8_t> m_;
    mutable std::vector<Run> runs_;
    // Where each run starts from the marker's corner, in pixels of an image of
    // scan lines of offsetStride_ pixels.
    mutable std::vector<qsizetype> offsets_;
    mutable qsizetype offsetStride_ = -1;
    // Mask coordinates of the pixels set so far (none while right < left).
    int usedL_ = INT_MAX, usedR_ = INT_MIN, usedT_ = INT_MAX, usedB_ = INT_MIN;
};

#pragma once
// The stepping that lines, ellipses and markers share, so that every one of
// them sets the same pixels for the same shape.
#include <algorithm>
#include <cmath>
#include <cstdint>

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

// std::floor and std::ceil without a library call, exact wherever a pixel can be.
inline double FloorOf(double v)
{
    if (!(std::fabs(v) < 4e18)) return std::floor(v);
    const double t = double(int64_t(v));
    return t > v ? t - 1.0 : t;
}
inline double CeilOf(double v)
{
    return -FloorOf(-v);
}

// Inclusive pixel span of row y inside the ellipse of centre (cx, cy) and radii (ex, ey)
// measured to the pixels' outer edges.
inline bool EllipseRow(double cx, double cy, double ex, double ey, int64_t y, int64_t& a, int64_t& b)
{
    if (ex <= 0.0 || ey <= 0.0) return false;
    const double d = (double(y) - cy) / ey;
    if (d < -1.0 || d > 1.0) return false;
    const double half = ex * std::sqrt(std::max(0.0, 1.0 - d * d));
    a = int64_t(CeilOf(cx - half - 1e-9));
    b = int64_t(FloorOf(cx + half + 1e-9));
    return a <= b;
}

/*
 * Checks the drawing canvas pixel by pixel, mostly by comparing two ways of drawing the same thing
 * or by drawing it twice. In not-xor mode a second identical drawing restores the image, which
 * moving markers and redrawn traces depend on, so the sets of pixels touched must match exactly.
 * Batched calls such as Polyline, Lines and MoveDotG are held to the result of their single-call
 * counterparts. Clip regions and coordinates near the 32-bit limits are part of most of these
 * checks.
 */
#include "plots/canvas.h"
#include "plots/raster.h"
#include <QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Opaque white with the alpha byte set, as pixels of the canvas image are read back.
constexpr uint32_t White = 0xFFFFFFFFu;

struct CanvasFixture : ::testing::Test {
    TCanvas c;
    void SetUp() override
    {
        c.Resize(200, 160, clWhite);
        // The clip leaves a margin of 10 pixels on each side, where any stray drawing shows up
        // against the background.
        c.Clip.SetRect(10, 10, 190, 150, c.Image.rect());
    }
    void Grid()
    {
        // Gives the not-xor tests a background that is not plain white. It replaces the canvas
        // pen, so a test must set its own pen afterwards.
        c.Pen = TPen{12369084, psSolid, 1, pmCopy};
        for (int x = 12; x < 190; x += 7) c.Line(x, 0, x, 160);
        for (int y = 11; y < 150; y += 5) c.Line(0, y, 200, y);
    }
};

// The banded copy of a backing image puts every pixel of the exposed part where
// it belongs and touches nothing outside it, for parts of any height.
TEST(BackingImage, BandedCopyIsExactInsideAndLeavesTheRest)
{
    QImage src(300, 250, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) src.setPixel(x, y, 0xFF000000u | uint32_t(x * 7919 + y * 104729));
    // The parts include the whole image, a strip two rows high, a single pixel, and one of 200 by
    // 200 that overhangs the image so that just 50 by 50 pixels of it exist.
    const QRect cases[] = {src.rect(), QRect(10, 70, 100, 130), QRect(0, 63, 300, 2), QRect(250, 200, 200, 200),
                           QRect(5, 5, 1, 1)};
    for (const QRect& r : cases) {
        QImage dst(src.size(), QImage::Format_RGB32);
        dst.fill(0xFF123456u);
        {
            // The inner block ends the painter before the target's pixels are read.
            QPainter p(&dst);
            DrawBackingImage(p, src, r);
        }
        // What is exposed beyond the source counts as outside, so the fill colour must survive
        // there.
        const QRect in = r & src.rect();
        int wrong = 0;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const uint32_t want = in.contains(x, y) ? src.pixel(x, y) : 0xFF123456u;
                wrong += dst.pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

} // namespace

TEST_F(CanvasFixture, ZigZagsColourEveryVertexOnce)
{
    const int dirs[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const auto& d : dirs) {
        c.Resize(200, 160, clWhite);
        c.Clip.SetRect(0, 0, 200, 160, c.Image.rect());
        // Black in not-xor mode turns white to black and a second pass turns it back, so a vertex
        // painted by both of its segments would look undrawn.
        c.Pen = TPen{clBlack, psSolid, 1, pmNotXor};
        // Steps of 9 along the direction, alternately 3 to either side of it.
        std::vector<int32_t> xs, ys;
        for (int i = 0; i < 8; ++i) {
            const int side = (i % 2) ? 3 : -3;
            // The offset is taken at right angles to the direction. For direction (1, 0) the first
            // two vertices are (64, 77) and (73, 83).
            xs.push_back(100 + d[0] * 9 * (i - 4) - d[1] * side);
            ys.push_back(80 + d[1] * 9 * (i - 4) + d[0] * side);
        }
        c.Polyline(xs.data(), ys.data(), int(xs.size()));
        for (size_t i = 0; i + 1 < xs.size(); ++i)
            EXPECT_NE(c.PixelAt(xs[i], ys[i]), White) << "direction " << d[0] << "," << d[1] << " vertex " << i;
        // A segment leaves out its own end point and the next one paints it as its start, so the
        // last vertex has no segment to paint it.
        EXPECT_EQ(c.PixelAt(xs.back(), ys.back()), White) << "the end point is not drawn";
    }
}

TEST_F(CanvasFixture, EveryPrimitiveDrawnTwiceInNotXorVanishes)
{
    for (bool grid : {false, true}) {
        for (int width : {1, 3}) {
            for (int style = psSolid; style <= psClear; ++style) {
                c.Resize(200, 160, clWhite);
                c.Clip.SetRect(10, 10, 190, 150, c.Image.rect());
                // The grid has to be drawn before the pen is set, since Grid leaves its own pen on
                // the canvas.
                if (grid) Grid();
                // A deep copy, so that later writes to the canvas cannot reach the reference
                // image.
                const QImage before = c.Image.copy();
                // Not-xor undoes itself: not(not(d xor p) xor p) is d again. This holds for any
                // background d, provided both passes touch the same pixels.
                c.Pen = TPen{clRed, TPenStyle(style), width, pmNotXor};
                c.Brush = TBrush{0x00AA33, bsSolid};
                auto draw = [&] {
                    c.Line(20, 20, 180, 37);
                    c.Line(30, 140, 35, 15);
                    c.Line(-1073741823, 80, 1073741823, 90);
                    // The two ends are 4294967294 apart, more than a 32-bit integer holds, so the
                    // clipping arithmetic has to be wider than the coordinates.
                    c.Line(100, 2147483647, 100, -2147483647);
                    c.Ellipse(40, 40, 120, 101);
                    c.Ellipse(-400000.0, -100.0, 400150.0, 800000.0);   // a huge arc
                    c.Rectangle(60, 30, 90, 70);
                };
                draw();
                // The clear style is exempt from having to change the image, but it still has to
                // leave it as it was after two passes.
                if (style != psClear) {
                    EXPECT_NE(c.Image, before);
                }
                draw();
                EXPECT_EQ(c.Image, before) << "grid " << grid << " width " << width << " style " << style;
            }
        }
    }
}

TEST_F(CanvasFixture, EveryMarkerDrawnTwiceInNotXorVanishes)
{
    for (bool grid : {false, true})
        for (int tvar = 0; tvar <= 10; ++tvar)
            for (int size : {1, 2, 5, 11})
                for (int width : {1, 3})
                    for (TBrushStyle bs : {bsSolid, bsClear}) {
                        c.Resize(200, 160, clWhite);
                        c.Clip.SetRect(10, 10, 190, 150, c.Image.rect());
                        if (grid) Grid();
                        // The marker tests use the same double-drawing check, over 11 shapes, four
                        // sizes, two pen widths, and both filled and hollow brushes.
                        const QImage before = c.Image.copy();
                        c.Pen = TPen{clBlue, psSolid, width, pmNotXor};
                        c.Brush = TBrush{0x3377FF, bs};
                        for (int pass = 0; pass < 2; ++pass) {
                            TRaster::DotG(tvar, size, 60, 70, c);
                            TRaster::DotG(tvar, size, 12, 12, c);   // cut by the clip region
                            TRaster::DotG(tvar, size, -1, -1, c);   // a reset moving marker
                            if (pass == 0) {
                                // Without this check, a shape that draws nothing would pass as
                                // having vanished.
                                EXPECT_NE(c.Image, before) << tvar;
                            }
                        }
                        EXPECT_EQ(c.Image, before) << "shape " << tvar << " size " << size << " width " << width;
                    }
}

TEST_F(CanvasFixture, OffScaleValuesDrawNothingOutsideTheClip)
{
    const QImage before = c.Image.copy();
    const int32_t big = 1073741823, max = 2147483647;
    c.Pen = TPen{clBlack, psSolid, 1, pmCopy};
    c.Brush = TBrush{clRed, bsSolid};
    // Lines run between every pair of these points, including each point with itself, so steep,
    // flat, zero-length and fully off-scale lines all occur.
    const int32_t pts[][2] = {{-big, -big}, {big, 100}, {100, max}, {-max, 40}, {50, 50}, {max, -max}, {189, 149}};
    for (int w : {1, 4}) {
        c.Pen.Width = w;
        for (const auto& a : pts)
            for (const auto& b : pts) c.Line(a[0], a[1], b[0], b[1]);
        for (const auto& a : pts) TRaster::DotG(0, 5, a[0], a[1], c);
        c.Ellipse(-big, -big, big, big);
    }
    int inside = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            // Inside the clip, painted pixels are merely counted; outside it each pixel must be
            // untouched, and the first stray one ends the test instead of flooding the log.
            if (c.Clip.Contains(x, y)) { inside += c.PixelAt(x, y) != White; continue; }
            ASSERT_EQ(c.PixelAt(x, y), before.pixel(x, y)) << x << "," << y;
        }
    // Shows that the off-scale lines really cross the clip, since a canvas that drew nothing would
    // also leave the outside untouched.
    EXPECT_GT(inside, 100);
}

TEST_F(CanvasFixture, DashPatternsLeaveGaps)
{
    // The line starts at x = 0 and runs along y = 5, both outside the fixture's clip, so the clip
    // is opened to the whole image.
    c.Clip.SetRect(0, 0, 200, 160, c.Image.rect());
    c.Pen = TPen{clBlack, psDot, 1, pmCopy};
    c.Line(0, 5, 12, 5);
    std::string row;
    for (int x = 0; x < 13; ++x) row += c.PixelAt(x, 5) == White ? '.' : '#';
    // Pixels 0 to 2 and 6 to 8 are on. The pattern would be on again at 12, so the dot there comes
    // from leaving out the end point and not from a gap.
    EXPECT_EQ(row, "###...###...."); // 3 on, 3 off; the end point excluded
}

// A polyline, and the same segments given as separate lines in one call, set
// exactly the pixels of the segments drawn one by one, in every pen style and
// mode, through a rectangle and an ellipse, for traces of short noisy steps,
// long strokes and off-scale points.
TEST_F(CanvasFixture, PolylineEqualsItsSegmentsDrawnOneByOne)
{
    // The fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    std::normal_distribution<double> step(0.0, 2.0);
    std::uniform_int_distribution<int> anywhere(-40, 240), pick(0, 19);
    const int32_t far[] = {-1073741823, 1073741823, -2147483647, 2147483647};
    struct Shape { const char* name; bool noisy; int offScaleEvery; };
    const Shape shapes[] = {{"noisy", true, 0}, {"strokes", false, 0}, {"off-scale", true, 7}, {"mixed", false, 3}};
    const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot, psAlternate};
    for (bool ellipse : {false, true})
        for (const Shape& sh : shapes)
            for (TPenStyle style : styles)
                for (TPenMode mode : {pmCopy, pmNotXor}) {
                    std::vector<int32_t> xs, ys;
                    double x = 100, y = 80;
                    for (int i = 0; i < 600; ++i) {
                        // The walk is held to 30 pixels beyond the image on each side, so it keeps
                        // crossing the clip edge without drifting away for good.
                        if (sh.noisy) { x = std::clamp(x + step(rng), -30.0, 230.0); y = std::clamp(y + step(rng), -30.0, 190.0); }
                        else { x = anywhere(rng); y = anywhere(rng); }
                        int32_t px = int32_t(std::lround(x)), py = int32_t(std::lround(y));
                        // Just one coordinate of the stored point is replaced; the walk itself
                        // goes on from the undisturbed x and y, so the trace comes back to the
                        // canvas after each jump.
                        if (sh.offScaleEvery && i % sh.offScaleEvery == 0) (pick(rng) % 2 ? px : py) = far[pick(rng) % 4];
                        xs.push_back(px);
                        ys.push_back(py);
                    }
                    // Three canvases with the same clip and pen receive the same segments: one
                    // line per call, as one polyline, and as a batch of separate lines.
                    TCanvas one, all, pairs;
                    for (TCanvas* cv : {&one, &all, &pairs}) {
                        cv->Resize(200, 160, clWhite);
                        if (ellipse) cv->Clip.SetEllipse(15, 8, 185, 150, cv->Image.rect());
                        else cv->Clip.SetRect(10, 10, 190, 150, cv->Image.rect());
                        cv->Pen = TPen{0x2040C0, style, 1, mode};
                    }
                    for (size_t i = 1; i < xs.size(); ++i) one.Line(xs[i - 1], ys[i - 1], xs[i], ys[i]);
                    all.Polyline(xs.data(), ys.data(), int(xs.size()));
                    std::vector<int64_t> ends;
                    // Lines takes four numbers per segment, start and then end, so inner points
                    // appear twice and 600 points make 599 segments.
                    for (size_t i = 1; i < xs.size(); ++i) ends.insert(ends.end(), {xs[i - 1], ys[i - 1], xs[i], ys[i]});
                    pairs.Lines(ends.data(), int(xs.size() - 1));
                    EXPECT_EQ(pairs.Image, one.Image) << "separate lines, " << sh.name << " style " << style;
                    int differ = 0, drawn = 0;
                    for (int j = 0; j < 160; ++j)
                        for (int i = 0; i < 200; ++i) {
                            differ += one.PixelAt(i, j) != all.PixelAt(i, j);
                            drawn += one.PixelAt(i, j) != White;
                        }
                    EXPECT_EQ(differ, 0) << (ellipse ? "ellipse " : "rectangle ") << sh.name << " style " << style
                                         << " mode " << mode;
                    // Rules out agreement between blank canvases.
                    EXPECT_GT(drawn, 50) << sh.name;
                }
}

// The rectangle that lines and markers fill without a test per pixel lies wholly
// inside its region, and covers most of it; a region made again after the image
// changed follows the image.
TEST(ClipRegion, InnerRectangleLiesInsideAndCoversMostOfTheRegion)
{
    struct Case { bool ellipse; int l, t, r, b; double share; };
    // The largest rectangle in an ellipse covers 2/pi, or about 0.64, of its area, so 0.6 asks for
    // nearly the best possible. Tiny, very narrow and image-cut ellipses get a lower bound, while
    // a rectangle has to be covered completely.
    const Case cases[] = {{false, 10, 10, 190, 150, 1.0}, {true, 51, 31, 652, 632, 0.6}, {true, 15, 8, 185, 150, 0.6},
                          {true, 0, 0, 1, 1, 1.0},          {true, 3, 4, 5, 7, 0.3},       {true, 20, 20, 23, 600, 0.3},
                          {false, -50, -20, 120, 90, 1.0},  {true, -300, -100, 500, 400, 0.5}};
    const QRect image(0, 0, 700, 640);
    for (const Case& c : cases) {
        TClipRegion clip;
        if (c.ellipse) clip.SetEllipse(c.l, c.t, c.r, c.b, image);
        else clip.SetRect(c.l, c.t, c.r, c.b, image);
        const QRect in = clip.Inner();
        ASSERT_FALSE(in.isEmpty()) << c.l << "," << c.t;
        int outside = 0;
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x) outside += !clip.Contains(x, y);
        EXPECT_EQ(outside, 0) << c.l << "," << c.t << " " << c.r << "," << c.b;
        int64_t area = 0;
        // The region's area is counted pixel by pixel, so rounding at the rim and cutting by the
        // image are both included.
        for (int y = clip.Bounds().top(); y <= clip.Bounds().bottom(); ++y)
            for (int x = clip.Bounds().left(); x <= clip.Bounds().right(); ++x) area += clip.Contains(x, y);
        EXPECT_GE(double(in.width()) * in.height(), c.share * double(area)) << c.l << "," << c.t;
    }
    TClipRegion clip;
    clip.SetEllipse(0, 0, 400, 300, QRect(0, 0, 400, 300));
    // A region that compared just its shape before rebuilding would keep the old width. The point
    // (250, 150) is inside the ellipse but beyond an image 200 pixels wide.
    clip.SetEllipse(0, 0, 400, 300, QRect(0, 0, 200, 300));   // the same shape on a narrower image
    EXPECT_FALSE(clip.Contains(250, 150));
    EXPECT_LE(clip.Inner().right(), 199);
    clip.SetRect(0, 0, 400, 300, QRect(0, 0, 200, 300));
    // The point (5, 2) lies in the corner that the ellipse left out, so finding it inside shows
    // that the rectangle has replaced the ellipse.
    EXPECT_TRUE(clip.Contains(5, 2));
    EXPECT_FALSE(clip.Contains(250, 150));
}

// A moving marker's erase and draw in one call leave what two single markers
// leave, for every shape, wholly inside, across the clip's edge and far off it.
TEST_F(CanvasFixture, MovingMarkerEqualsItsTwoSingleMarkers)
{
    // The moves cover overlapping markers, no movement at all, a start near the clip's corner, a
    // marker coming from the reset position, a step across the edge, and targets far off the
    // canvas.
    const int moves[][4] = {{60, 70, 61, 72}, {60, 70, 60, 70}, {12, 12, 40, 40}, {-1, -1, 100, 90},
                            {188, 148, 185, 150}, {100, 80, 2000000, 80}, {100, 80, -2147483647, 5}};
    for (int tvar = 0; tvar <= 10; ++tvar)
        for (int size : {1, 3, 7, 80})
            for (int width : {1, 3})
                for (TPenMode mode : {pmNotXor, pmCopy}) {
                    TCanvas one, both;
                    for (TCanvas* cv : {&one, &both}) {
                        cv->Resize(200, 160, clWhite);
                        cv->Clip.SetEllipse(10, 10, 190, 150, cv->Image.rect());
                        cv->Pen = TPen{clBlue, psSolid, width, mode};
                        // Odd shapes are drawn hollow and even ones filled, which covers both
                        // brushes without another loop.
                        cv->Brush = TBrush{0x3377FF, tvar % 2 ? bsClear : bsSolid};
                    }
                    for (const auto& m : moves) {
                        TRaster::DotG(tvar, size, m[0], m[1], one);
                        TRaster::DotG(tvar, size, m[2], m[3], one);
                        // Where the old and new markers overlap, pixels have to be treated twice,
                        // as two single calls would; in not-xor mode a move to the same place
                        // therefore cancels out.
                        TRaster::MoveDotG(tvar, size, m[0], m[1], m[2], m[3], both);
                        // The images are not cleared between moves, so a difference would carry
                        // over into later ones; stopping at the first names the move that caused
                        // it.
                        ASSERT_EQ(one.Image, both.Image) << "shape " << tvar << " size " << size << " width " << width
                                                         << " mode " << mode << " at " << m[0] << "," << m[1];
                    }
                }
}

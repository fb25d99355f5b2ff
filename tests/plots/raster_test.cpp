/*
 * Draws traces into off-screen charts and compares pixels or computed layout fields with what the
 * geometry predicts. The fixture tests feed two sine traces point by point through
 * MoveTraceSection and compare image copies taken between the steps. Their order matters: Start
 * leaves a blank chart, and Run then adds a whole sweep on top of whatever is there. The polar,
 * Smith and oven tests call resize and pBox1Paint first and then read the circle and label arrays.
 * The last two tests write pictures to disk and draw a trace whose points all coincide.
 */
#include "plots/circ_raster.h"
#include "plots/oven_raster.h"
#include "plots/smith_raster.h"
#include <QDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Gives the default and the asked range the same limits, so a test that switches UseDflt changes
// the chart's behaviour without changing the axis limits.
TOsData Axis(const char* name, double lo, double hi)
{
    TOsData s;
    s.Meno = name;
    s.MinDflt = s.MinAsk = lo;
    s.MaxDflt = s.MaxAsk = hi;
    return s;
}

struct Sweep {
    double phase;
    int n;
};

// Adds point i of a sweep of n points: x runs evenly from 0 to 10 and y is one sine period between
// 0.1 and 0.9. With n = 40, i = 0 gives x = 0 and i = 39 gives x = 10. n must be at least 2, since
// n - 1 is the divisor.
void Fill(TOneTrace& t, int i, const Sweep& s)
{
    const double a = i * 2 * M_PI / (s.n - 1);
    t.AddXY(10.0 * i / (s.n - 1), 0.5 + 0.4 * std::sin(a + s.phase));
}

struct RasterFixture : ::testing::Test {
    // Declared before r, so it is destroyed after it: the chart goes first, while the traces
    // assigned to it still exist.
    TTraces traces;
    std::unique_ptr<TRaster> r;
    void SetUp() override
    {
        r = std::make_unique<TRaster>(nullptr, Axis("Freq", 0, 10), Axis("Mag", 0, 1), TRozne{});
        r->resize(500, 360);
        traces.Pridaj("a", nullptr, 4);
        traces.Pridaj("b", nullptr, 4);
        // The two traces cover both marker kinds: this one has a fixed marker at its points, while
        // trace 0 has one marker that travels with the newest point.
        traces[1].fAttr.LinePen.Color = clBlue;
        traces[1].fAttr.Dots.Tvar = 3;
        traces[1].fAttr.Dots.Visible = true;
        traces[1].fAttr.Dots.Moving = false;
        traces[0].fAttr.Dots.Tvar = 10;   // a moving single pixel
        r->AssignTraces(&traces);
    }
    // Plays one complete sweep as a measurement would. Only the trace data is emptied, not the
    // picture, so an earlier sweep is still on the chart and has to be removed by the steps
    // themselves. Both traces must have point i before MoveTraceSection is called for i.
    // FillGrBufXY closes the sweep after its last point.
    void Run(const Sweep& s)
    {
        traces.VyprazdniVsetky();
        for (int i = 0; i < s.n; ++i) {
            Fill(traces[0], i, s);
            Fill(traces[1], i, Sweep{s.phase + 1, s.n});
            r->MoveTraceSection(traces, i);
        }
        r->FillGrBufXY();
    }
    // Returns the chart to its blank state. The traces are emptied and their last positions set to
    // -1 before the paint, so that the paint finds nothing to draw and the next sweep has no
    // previous position to start from.
    void Start()
    {
        r->ClrGrBufXY();
        traces.VyprazdniVsetky();
        for (int k = 0; k < traces.Count(); ++k) traces[k].last_x = traces[k].last_y = -1;
        r->pBox1Paint();
    }
};

} // namespace

TEST_F(RasterFixture, SecondSweepErasesTheFirstSegmentBySegment)
{
    Start();
    // copy() makes a deep copy, so later drawing on the chart cannot alter the picture kept for
    // comparison.
    const QImage empty = r->Image().copy();
    Run({0.0, 60});
    const QImage first = r->Image().copy();
    EXPECT_NE(first, empty);
    // Same number of points but another phase, so the curve differs while each x position is met
    // again.
    Run({2.0, 60});
    const QImage two = r->Image().copy();

    // The same second sweep alone on a fresh chart.
    Start();
    // Shows that Start really gives a blank chart; otherwise the comparison below could pass with
    // remains of the earlier sweeps in both pictures.
    EXPECT_EQ(r->Image(), empty);
    Run({2.0, 60});
    EXPECT_EQ(two, r->Image());

    // The moving marker goes at the end of the run.
    r->EraseMovingDot(traces);
    r->EraseMovingDot(traces);   // a second erase must not bring it back
    const QImage erased = r->Image().copy();
    int changed = 0;
    for (int y = 0; y < erased.height(); ++y)
        for (int x = 0; x < erased.width(); ++x) changed += erased.pixel(x, y) != two.pixel(x, y);
    EXPECT_EQ(changed, 1);   // exactly the single moving pixel
}

TEST_F(RasterFixture, PersistKeepsBothSweeps)
{
    // With Persist on, the second Run must leave the first sweep standing instead of erasing it.
    r->Persist = true;
    Start();
    Run({0.0, 40});
    Run({2.0, 40});
    const QRgb red = ToQColor(clRed).rgb();
    int onFirst = 0, onSecond = 0;
    // Rebuilds both sweeps of the red trace in a scratch trace: index 0 is the point of the first
    // sweep, index 1 that of the second. Ox and Oy turn them into pixels, and each comparison adds
    // 1 when the pixel is red. Of 40 points up to 5 may be hidden.
    for (int i = 0; i < 40; ++i) {
        TOneTrace t;
        Fill(t, i, {0.0, 40});
        Fill(t, i, {2.0, 40});
        onFirst += r->Image().pixel(r->Ox.Gtr(t.GetX(0)), r->Oy.Gtr(t.GetY(0))) == red;
        onSecond += r->Image().pixel(r->Ox.Gtr(t.GetX(1)), r->Oy.Gtr(t.GetY(1))) == red;
    }
    EXPECT_GE(onFirst, 35);   // a few points are covered by the other trace's markers
    EXPECT_GE(onSecond, 35);
}

TEST_F(RasterFixture, FullRedrawDuringARunDoesNotBringOldSegmentsBack)
{
    Start();
    Run({0.0, 50});
    // The second sweep is written out instead of calling Run, so that a full repaint can fall
    // between points 19 and 20. Phases 2 and 3 are those that Run({2.0, 50}) would use.
    traces.VyprazdniVsetky();
    for (int i = 0; i < 20; ++i) {
        Fill(traces[0], i, {2.0, 50});
        Fill(traces[1], i, {3.0, 50});
        r->MoveTraceSection(traces, i);
    }
    r->pBox1Paint();   // e.g. the window was resized
    for (int i = 20; i < 50; ++i) {
        Fill(traces[0], i, {2.0, 50});
        Fill(traces[1], i, {3.0, 50});
        r->MoveTraceSection(traces, i);
    }
    // Every trace pixel now belongs to the second sweep: a complete drawing of it in
    // copy mode changes no pixel that is not already the trace's colour.
    const QImage now = r->Image().copy();
    TRaster ref(nullptr, Axis("Freq", 0, 10), Axis("Mag", 0, 1), TRozne{});
    ref.resize(500, 360);
    TTraces only;
    // Copies the red trace with its points into a list of its own, so the reference picture holds
    // that line without the blue one.
    only.Pridaj("a", &traces[0], 4);
    // Without the moving marker the reference is the bare line; the marker pixel on the tested
    // chart is what the tolerance of 1 below allows for.
    only[0].fAttr.Dots.Moving = false;
    ref.AssignTraces(&only);
    ref.pBox1Paint();
    // The list is declared after the chart and is therefore destroyed first; the chart must let go
    // of it before that.
    ref.AssignTraces(nullptr);
    TRaster emptyChart(nullptr, Axis("Freq", 0, 10), Axis("Mag", 0, 1), TRozne{});
    emptyChart.resize(500, 360);
    emptyChart.pBox1Paint();
    const QRgb red = ToQColor(clRed).rgb();
    // Counts pixels that are red now but not in the reference, which is what a leftover of the
    // first sweep would look like. Red pixels missing from the tested chart are not counted.
    int stray = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (now.pixel(x, y) == red && ref.Image().pixel(x, y) != red) ++stray;
    EXPECT_LE(stray, 1);   // at most the moving pixel
}

TEST_F(RasterFixture, OffScaleTracesStayInsideTheChart)
{
    r->pBox1Paint();
    const QImage before = r->Image().copy();
    traces.VyprazdniVsetky();
    // Finite values far off the scale, both infinities and NaN are paired with each other and with
    // the in-range 0.5, giving 7 * 7 = 49 points. Segments therefore run between ordinary, huge
    // and undefined positions.
    const double vals[] = {-1e300, 1e300, INFINITY, -INFINITY, 0.5, std::nan(""), 1e9};
    for (double x : vals)
        for (double y : vals) {
            traces[0].AddXY(x, y);
            // The swapped coordinates give the second trace the same extremes in another order.
            traces[1].AddXY(y, x);
            r->MoveTraceSection(traces, traces[0].TraceLength() - 1);
        }
    // Draws the traces whole as well, so that both the stepwise and the complete drawing are held
    // to the clip region.
    r->PutTrace();
    // Pixels outside this region must equal the picture taken before the first point was drawn,
    // which protects the scale and labels around the plot.
    const TClipRegion& clip = r->Region(vpRaster);
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (!clip.Contains(x, y)) {
                ASSERT_EQ(r->Image().pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
}

TEST_F(RasterFixture, OnePointTraceDrawnPointByPointGetsOneMarker)
{
    // Selects drawing point by point, and the trace has a single point: the case in which its
    // first and its last marker are the same one.
    traces.Postup = 1;
    traces.VyprazdniVsetky();
    traces[1].AddXY(5, 0.5);
    traces[0].fAttr.TraceVisible = false;
    traces[1].fAttr.Dots.Tvar = 0;
    traces[1].fAttr.Dots.Border.Mode = pmNotXor;   // a second marker would erase the first
    r->pBox1Paint();
    // Looks two pixels up and left of the point, away from its centre, where one marker must have
    // changed the window colour.
    const int x = r->Ox.Gtr(5), y = r->Oy.Gtr(0.5);
    EXPECT_NE(r->Image().pixel(x - 2, y - 2), ToQColor(clWindow).rgb());
}

// What a step of a run shows again is what it drew: every pixel it changed lies
// in the drawn part, and that part is a few segments, not the plot.
TEST_F(RasterFixture, AStepShowsOnlyThePartItDrew)
{
    struct Case {
        const char* what;
        int penWidth;
        TTvar marker;
        int markerSize;
        bool moving;
    };
    // Each case combines a pen width with a marker that is either fixed at the points or moving,
    // since both widen the area a step touches.
    const Case cases[] = {
        {"thin line, triangles", 1, 3, 4, false},
        {"thin line, moving box", 1, 0, 6, true},
        {"wide line, cross", 4, 6, 5, false},
        {"wide line, moving pixel", 3, 10, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < traces.Count(); ++k) {
            traces[k].fAttr.LinePen.Width = c.penWidth;
            traces[k].fAttr.Dots.Visible = !c.moving;
            traces[k].fAttr.Dots.Moving = c.moving;
            traces[k].fAttr.Dots.Tvar = c.marker;
            traces[k].fAttr.Dots.Dsize = c.markerSize;
        }
        Start();
        // Also empties the record of drawn parts, as TakeDrawn does on each call.
        EXPECT_TRUE(r->Canv().TakeDrawn().isEmpty()) << "a complete drawing is shown whole";
        Run({0.0, 40});   // the first sweep, so that the second one erases it as it goes
        // Discards the area gathered during the first sweep, so that the next reading covers a
        // single step.
        r->Canv().TakeDrawn();
        traces.VyprazdniVsetky();
        const int64_t all = int64_t(r->Image().width()) * r->Image().height();
        for (int i = 0; i < 40; ++i) {
            Fill(traces[0], i, {2.0, 40});
            Fill(traces[1], i, Sweep{3.0, 40});
            const QImage before = r->Image().copy();
            r->MoveTraceSection(traces, i);
            const QRect drawn = r->Canv().TakeDrawn();
            // Counts pixels that changed outside the reported rectangle. Each of them would stay
            // stale on the screen if only that rectangle were shown again.
            int outside = 0;
            for (int y = 0; y < before.height(); ++y)
                for (int x = 0; x < before.width(); ++x)
                    outside += before.pixel(x, y) != r->Image().pixel(x, y) && !drawn.contains(x, y);
            ASSERT_EQ(outside, 0) << "step " << i;
            // At a sweep's first point a moving marker jumps back across the plot.
            if (i > 0 || !c.moving) {
                // The rectangle must be under an eighth of the picture: for 500 by 360 pixels that
                // is 180000 / 8 = 22500.
                EXPECT_LT(int64_t(drawn.width()) * drawn.height(), all / 8) << "step " << i;
            }
        }
        // The end of the run takes the moving marker away: that too is shown.
        const QImage before = r->Image().copy();
        r->EraseMovingDot(traces);
        const QRect drawn = r->Canv().TakeDrawn();
        int changed = 0, outside = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) != r->Image().pixel(x, y)) {
                    ++changed;
                    outside += !drawn.contains(x, y);
                }
        EXPECT_EQ(outside, 0);
        // Fixed markers belong to the finished picture, so here the erase may change pixels only
        // in the cases with a moving marker.
        EXPECT_EQ(changed > 0, c.moving);
    }
}

TEST(CircRaster, PolarCircleCounts)
{
    struct Case { double R; int circles; double step; };
    // In each case the step times the number of circles gives the radius, for example 5 * 0.05 =
    // 0.25. The X axis stays at -1..1 throughout, so the checks also show that the Y axis sets the
    // radius.
    for (const Case& c : {Case{1, 5, 0.2}, Case{0.25, 5, 0.05}, Case{0.5, 5, 0.1}}) {
        TCircRaster p(nullptr, Axis("Re S11", -1, 1), Axis("Im S11", -c.R, c.R), TRozne{});
        p.resize(400, 400);
        p.pBox1Paint();
        EXPECT_EQ(p.Nk, c.circles + 1) << c.R;
        const int x0 = p.Ox.Gtr(0);
        // BR lies one pixel beyond the circle's edge, hence the - 1 before comparing it with the
        // scaled step.
        EXPECT_EQ(p.Kr.BR[0].x() - 1, p.Ox.Gtr(c.step)) << c.R;
        EXPECT_EQ(p.Kr.TL[size_t(p.Nk - 1)].x(), p.Ox.Gtr(-c.R));
        EXPECT_EQ(p.Kr.TL[size_t(p.Nk - 1)].x(), p.ChartRect.Left);
        EXPECT_EQ(x0, (p.ChartRect.Left + p.ChartRect.Right) / 2);
        // The plot must be square, or the circles would come out as ellipses.
        EXPECT_EQ(p.ChartRect.Right - p.ChartRect.Left, p.ChartRect.Bottom - p.ChartRect.Top);
        EXPECT_EQ(p.Nli, 4);
        EXPECT_EQ(p.Nlbl, 0);
    }
}

TEST(SmithRaster, CrossingPointsLieOnBothCircles)
{
    TSmithRaster s(nullptr, Axis("", -1, 1), Axis("", -1, 1), TRozne{});
    for (const TSmithItem& it : s.SmithArray)
        for (const TSmithImZ& im : it.ImZ) {
            // The stored points are crossings of a reactance arc with a circle of radius A around
            // the centre. The arc has its centre at (1, 1/X) and radius 1/X, so each point must
            // satisfy both equations. The second tolerance is wider because its terms grow as X
            // gets small.
            EXPECT_NEAR(im.h * im.h + im.l * im.l, it.A * it.A, 1e-12);                              // chart circle
            EXPECT_NEAR((im.h - 1) * (im.h - 1) + (im.l - 1 / im.X) * (im.l - 1 / im.X), 1 / (im.X * im.X), 1e-9); // arc
            EXPECT_GT(im.l, 0);
        }
    EXPECT_DOUBLE_EQ(s.SmithArray[0].ReZ[2].Cross, 0.0);   // R = 1 passes through the centre
    // A constant-resistance circle has the radius 1 / (R + 1), so 1 / 1.2 belongs to R = 0.2.
    EXPECT_DOUBLE_EQ(s.SmithArray[0].ReZ[0].Rad, 1 / 1.2);
}

TEST(SmithRaster, ZoomFollowsDefaultSpanAndYChartFlipsSigns)
{
    TOsData y = Axis("", -1, 1);
    TRozne z;
    // The zoom takes effect only with UseDflt off: the first chart ignores it and keeps radius 1,
    // while the two later ones get radius 0.1.
    z.Zoom = 3;
    TSmithRaster dflt(nullptr, y, y, z);
    dflt.resize(400, 400);
    dflt.pBox1Paint();
    EXPECT_EQ(dflt.iZoom, 0);
    EXPECT_DOUBLE_EQ(dflt.Rpolar, 1);
    y.UseDflt = false;
    TSmithRaster zs(nullptr, y, y, z, ZSmith), ys(nullptr, y, y, z, YSmith);
    for (TSmithRaster* s : {&zs, &ys}) {
        s->resize(400, 400);
        s->pBox1Paint();
        EXPECT_DOUBLE_EQ(s->Rpolar, 0.1);
        EXPECT_EQ(s->Nk, 16);
        EXPECT_EQ(s->Nlbl, 18);
    }
    // Entries 5 and 10 are a pair of opposite sign, and the Y chart swaps the signs. The trailing
    // space is part of the label.
    EXPECT_EQ(zs.Kr.LblTxt[5], "0.04 ");
    EXPECT_EQ(zs.Kr.LblTxt[10], "-0.04 ");
    EXPECT_EQ(ys.Kr.LblTxt[5], "-0.04 ");
    EXPECT_EQ(ys.Kr.LblTxt[10], "0.04 ");
    EXPECT_EQ(zs.Kr.LblTxt[16], "R=0.1");
    EXPECT_EQ(ys.Kr.LblTxt[17], "Y");
    // The Y chart's constant-resistance circles are the Z chart's mirrored.
    EXPECT_EQ(zs.Kr.TL[0].x() - zs.Ox.Gtr(0), zs.Ox.Gtr(0) - ys.Kr.BR[0].x() + 1);
}

TEST(OvenRaster, VswrCirclesAndLimit)
{
    TOsData y = Axis("", -1, 1);
    y.UseDflt = false;
    TRozne z;
    z.Zoom = 3;
    z.Lim.Vi = true;
    z.Lim.V = 1.5;
    z.Lim.St = psSolid;
    TOvenRaster o(nullptr, y, y, z);
    o.resize(400, 400);
    o.pBox1Paint();
    EXPECT_DOUBLE_EQ(o.Rpolar, 0.1);
    EXPECT_EQ(o.Nk, 5);
    EXPECT_EQ(o.Nli, 6);
    EXPECT_EQ(o.Nlbl, 11);
    for (int k = 0; k < 4; ++k) {
        const double v = OvenZoomTable[3].Vswr[size_t(k)];
        // A VSWR of v has the reflection magnitude (v - 1) / (v + 1). For 1.05 that is 0.05 /
        // 2.05, about 0.024, well inside the zoomed radius of 0.1.
        EXPECT_EQ(o.Kr.BR[size_t(k)].x() - 1, o.Ox.Gtr((v - 1) / (v + 1)));
    }
    EXPECT_EQ(o.Kr.LblTxt[0], "1.05");
    EXPECT_EQ(o.Kr.LblTxt[3 + 4 + 2], "To Load");
    // On the full chart the VSWR limit 1.5 is the circle of radius 0.2.
    TOvenRaster o0(nullptr, Axis("", -1, 1), Axis("", -1, 1), z);
    // z still asks for zoom 3, but these axes keep the default span, so the radius is 1. At the
    // zoomed radius of 0.1 a circle of 0.2 would lie outside the plot.
    o0.resize(400, 400);
    o0.pBox1Paint();
    const QRgb fuchsia = ToQColor(clFuchsia).rgb();
    EXPECT_EQ(o0.Image().pixel(o0.Ox.Gtr(0.2), o0.Oy.Gtr(0)), fuchsia);
}

TEST(ChartPictures, WriteOnePictureOfEachKind)
{
    const QString dir = PLOTS_ARTEFACT_DIR;
    ASSERT_TRUE(QDir().mkpath(dir));
    TTraces tr;
    tr.Pridaj("S11", nullptr, 4);
    tr.Pridaj("S11 b", nullptr, 4);
    tr[0].fAttr.Dots.Visible = true;
    tr[0].fAttr.Dots.Tvar = 0;
    tr[1].fAttr.LinePen.Color = clBlue;
    tr[1].fAttr.Dots.Visible = true;
    tr[1].fAttr.Dots.Tvar = 1;
    for (int i = 0; i < 200; ++i) {
        // A spiral that shrinks from 0.9 by the factor e every 150 points and turns 0.08 radians
        // per point, about two and a half turns in all. The second trace turns the other way at
        // half the size, shifted up by 0.1.
        const double a = i * 0.08, m = 0.9 * std::exp(-i / 150.0);
        tr[0].AddXY(m * std::cos(a), m * std::sin(a));
        tr[1].AddXY(0.5 * m * std::cos(-a), 0.5 * m * std::sin(-a) + 0.1);
    }
    TRozne lim;
    lim.Lim.Vi = true;
    lim.Lim.V = 0.5;
    const TOsData x = Axis("Re S11", -1, 1), y = Axis("Im S11", -1, 1);
    std::vector<std::pair<QString, std::unique_ptr<TRaster>>> charts;
    charts.emplace_back("cartesian", std::make_unique<TRaster>(nullptr, x, y, lim));
    charts.emplace_back("polar", std::make_unique<TCircRaster>(nullptr, x, y, lim));
    charts.emplace_back("smith_z", std::make_unique<TSmithRaster>(nullptr, x, y, lim, ZSmith));
    charts.emplace_back("smith_y", std::make_unique<TSmithRaster>(nullptr, x, y, lim, YSmith));
    TRozne vs = lim;
    // The oven chart takes its limit as a VSWR: 3 gives (3 - 1) / (3 + 1) = 0.5, the same number
    // as the limit of the other charts.
    vs.Lim.V = 3;
    charts.emplace_back("oven", std::make_unique<TOvenRaster>(nullptr, x, y, vs));
    TOsData ylog = Axis("VSWR", 1, 1000);
    ylog.Blin = false;
    ylog.Bfine = true;
    charts.emplace_back("cartesian_log", std::make_unique<TRaster>(nullptr, Axis("Freq", 0, 200), ylog, TRozne{}));
    TTraces logTr;
    logTr.Pridaj("v", nullptr, 4);
    // Climbs three decades, from 1 to 1000, with a ripple factor between 0.1 and 2.1, so the curve
    // leaves the logarithmic scale at both ends.
    for (int i = 0; i < 200; ++i) logTr[0].AddXY(i, std::pow(10.0, 3.0 * i / 199.0) * (1.1 + std::sin(i * 0.2)));
    for (auto& [name, c] : charts) {
        c->AssignTraces(name == "cartesian_log" ? &logTr : &tr);
        c->resize(520, 440);
        c->pBox1Paint();
        EXPECT_TRUE(c->Image().save(dir + "/" + name + ".png")) << name.toStdString();
        // logTr is declared after the charts and is destroyed before them, so no chart may still
        // refer to it by then.
        c->AssignTraces(nullptr);
    }
}

TEST(ChartTraces, ASteadyReflectionLeavesItsPixel)
{
    // A whole sweep of one reflection: every point falls on the same pixel.
    struct Case { const char* chart; int width; TPenMode mode; };
    // pmNotXor is included because repeated drawing on one pixel cancels itself: an even number of
    // strokes would leave nothing to see.
    const Case cases[] = {{"polar", 1, pmCopy}, {"smith", 1, pmCopy}, {"oven", 1, pmCopy},
                          {"smith", 3, pmCopy}, {"smith", 1, pmNotXor}, {"polar", 3, pmNotXor}};
    const TOsData unit = Axis("", -1, 1);
    for (const Case& c : cases) {
        std::unique_ptr<TRaster> r;
        const std::string chart = c.chart;
        if (chart == "polar") r = std::make_unique<TCircRaster>(nullptr, unit, unit, TRozne{});
        else if (chart == "smith") r = std::make_unique<TSmithRaster>(nullptr, unit, unit, TRozne{});
        else r = std::make_unique<TOvenRaster>(nullptr, unit, unit, TRozne{});
        r->resize(400, 400);
        r->pBox1Paint();
        const QImage empty = r->Image().copy();
        TTraces tr;
        tr.Pridaj("Refl", nullptr, 4);
        tr[0].fAttr.LinePen.Width = c.width;
        tr[0].fAttr.LinePen.Mode = c.mode;
        for (int i = 0; i < 50; ++i) tr[0].AddXY(0.31, 0.17);
        r->AssignTraces(&tr);
        // Draws over the chart already painted, so the differences from the empty picture come
        // from the trace alone.
        r->PutTrace();
        const int x = r->Ox.Gtr(0.31), y = r->Oy.Gtr(0.17);
        const QRgb red = ToQColor(clRed).rgb();
        // In copy mode the pixel takes the pen colour. In the other mode the result depends on the
        // background, so only a change can be expected.
        if (c.mode == pmCopy) EXPECT_EQ(r->Image().pixel(x, y), red) << c.chart << " width " << c.width;
        else EXPECT_NE(r->Image().pixel(x, y), empty.pixel(x, y)) << c.chart << " width " << c.width;
        int changed = 0;
        for (int j = 0; j < empty.height(); ++j)
            for (int i = 0; i < empty.width(); ++i) changed += r->Image().pixel(i, j) != empty.pixel(i, j);
        EXPECT_LE(changed, c.width * c.width) << c.chart;   // a dot, not a stroke
        if (c.mode == pmNotXor) {
            r->PutTrace();   // the same trace again takes it away
            EXPECT_EQ(r->Image(), empty) << c.chart << " width " << c.width;
        }
        // The trace list dies before the chart, which was declared earlier, so it is detached
        // first.
        r->AssignTraces(nullptr);
    }
}

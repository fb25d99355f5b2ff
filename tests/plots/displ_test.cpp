/*
 * Checks TDispl, which joins a drawing object, its traces and a TRasterDepot that keeps axis,
 * limit line and zoom settings by display type. Make opens a display on the fixture's depot, and
 * SetTypXY moves it to another type, passing settings between the live axes and the depot.
 * Autoscale and DefaultY act on the live axes, while WriteDepotStp and ReadDepotStp carry a depot
 * through an ini file. The last test compares finished images to see that a Smith chart drops
 * earlier sweeps.
 */
#include "scripted_prompts.h"
#include "platform/ini_file.h"
#include "plots/displ.h"
#include "plots/smith_raster.h"
#include "support/test_env.h"
#include <QWidget>
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace {

// The member order matters because destruction runs backwards: guard goes before the sp it points
// to, and d goes before the depot and owner it was given.
struct DisplFixture : ::testing::Test {
    QWidget owner;
    TRasterDepot depot;
    std::unique_ptr<TDispl> d;
    ScriptedPrompts sp;
    std::unique_ptr<ScopedPrompts> guard;

    void SetUp() override
    {
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        guard = std::make_unique<ScopedPrompts>(&sp);
        owner.resize(400, 300);
        InitRasterDepot(depot);
    }
    // May be called again within a test: the display is replaced, but the depot stays with
    // whatever the earlier one left in it.
    void Make(TDispInterv ty)
    {
        d = std::make_unique<TDispl>(&owner, depot, -1, ty);
        d->Grf->resize(380, 280);
    }
    // Reflection points of the given magnitudes on trace 0.
    void AddMags(std::initializer_list<double> mags)
    {
        // The angle moves on by 1.1 radians for each point, so the magnitudes come out right only
        // when both coordinates are used.
        double a = 0.3;
        for (double m : mags) {
            d->TracesToDraw[0].AddXY(m * std::cos(a), m * std::sin(a));
            a += 1.1;
        }
    }
};

TEST_F(DisplFixture, LimitSetOnLogMagShowsOnEveryMagnitudeDisplay)
{
    Make(1);
    // -20 dB is the magnitude 10^(-20/20) = 0.1, or (1 + 0.1) / (1 - 0.1) = 1.2222 as VSWR. The
    // steps build on each other: the limit goes into the depot, LimToMag turns it into the common
    // magnitude, and SpreadLimMag writes that back in the unit of each magnitude type.
    d->Grf->LimLine.fValue = -20;
    StoreLimValue(depot, d->Grf->LimLine, 1);
    d->LimToMag();
    d->SpreadLimMag();
    EXPECT_NEAR(d->LimFdrMag, 0.1, 1e-12);
    EXPECT_NEAR(depot.DepotIne[0].Lim.V, 0.1, 1e-12);
    EXPECT_NEAR(depot.DepotIne[2].Lim.V, 1.1 / 0.9, 1e-9);   // VSWR
    EXPECT_NEAR(depot.DepotIne[4].Lim.V, 0.1, 1e-12);         // polar radius
    EXPECT_NEAR(depot.DepotIne[7].Lim.V, 1.1 / 0.9, 1e-9);    // oven VSWR
    EXPECT_EQ(depot.DepotIne[3].Lim.V, LimitDefault(3).Lim.V);   // phase keeps its own
    EXPECT_EQ(depot.DepotIne[15].Lim.V, 2450);

    d->SetTypXY(3, 2);
    EXPECT_NEAR(d->Grf->LimLine.Value(), 1.1 / 0.9, 1e-9);
    d->SetTypXY(3, 0);   // a stored switch: the common magnitude survives it
    EXPECT_NEAR(d->Grf->LimLine.Value(), 0.1, 1e-12);
}

TEST_F(DisplFixture, FirstSwitchKeepsLoadedDepotSecondStoresCurrentAxes)
{
    Make(0);
    // The first switch must not store this 0.77, or it would replace the 0.25 already in the
    // depot. The second switch does store the axes it leaves.
    d->Grf->Oy.Stp.MaxAsk = 0.77;
    d->SetTypXY(3, 1);
    EXPECT_EQ(depot.DepotY[0].MaxAsk, 0.25);
    EXPECT_TRUE(depot.Changed);
    d->Grf->Oy.Stp.MaxAsk = -5;
    d->Grf->LimLine.fVisible = true;
    d->SetTypXY(3, 5);
    EXPECT_EQ(depot.DepotY[1].MaxAsk, -5);
    EXPECT_TRUE(depot.DepotIne[1].Lim.Vi);
    // X type 3 was asked for, but display type 5 brings its own, 4. The drawing object is now a
    // TSmithRaster, so reach it through d->Grf after a switch instead of keeping a pointer.
    EXPECT_EQ(d->TypX, 4);
    EXPECT_EQ(NewDisplayType, 5);
    EXPECT_NE(dynamic_cast<TSmithRaster*>(d->Grf.get()), nullptr);
    d->Grf->Oy.Stp.UseDflt = false;
    d->Grf->iZoom = 2;
    d->SetTypXY(3, 0);
    // The zoom is filed under the type being left, 5, not the one being entered.
    EXPECT_EQ(depot.DepotIne[5].Zoom, 2);
}

TEST_F(DisplFixture, TracesFollowTheType)
{
    struct Case { TDispInterv t; QStringList titles; };
    const Case cases[] = {{0, {"Mag"}}, {1, {"dB"}}, {10, {"Pinc", "Prefl", "Pabs"}}, {11, {"Pinc", "Prefl", "Pabs"}},
                          {5, {"Refl"}}, {15, {"Freq"}}};
    Make(0);
    for (const Case& c : cases) {
        d->SetTypXY(3, c.t);
        QStringList got;
        for (int i = 0; i < d->TracesToDraw.Count(); ++i) got << d->TracesToDraw[i].Title;
        EXPECT_EQ(got, c.titles) << c.t;
        EXPECT_EQ(d->Grf->GTraces, &d->TracesToDraw);
    }
}

TEST_F(DisplFixture, AutoscaleOfSmithAndOvenPicksTheClosestZoom)
{
    struct Case { TDispInterv t; double m; int zoom; };
    // The zoom step rises as the largest magnitude shrinks: on type 5, 0.9 gives 0, 0.2 gives 2
    // and 0.04 gives 4.
    const Case cases[] = {{5, 0.2, 2}, {5, 0.04, 4}, {5, 0.9, 0}, {6, 0.5, 1}, {7, 0.09, 3}, {7, 0.31, 1}};
    for (const Case& c : cases) {
        Make(c.t);
        // The largest magnitude stands in the middle, so looking at only the first or last point
        // would pick a wrong zoom.
        AddMags({c.m / 2, c.m, c.m / 3});
        EXPECT_EQ(d->Autoscale(), 1);
        EXPECT_EQ(d->Grf->iZoom, c.zoom) << c.t << " " << c.m;
        EXPECT_FALSE(d->Grf->Oy.Stp.UseDflt);
    }
}

TEST_F(DisplFixture, AutoscaleOfPolarAndCartesianSpans)
{
    Make(4);
    AddMags({0.1, 0.4567, 0.2});
    EXPECT_EQ(d->Autoscale(), 1);
    // The radius is the largest magnitude, 0.4567, rounded to three decimals.
    EXPECT_NEAR(d->Grf->Oy.Stp.MaxAsk, 0.457, 1e-9);

    Make(1);
    for (double v : {-33.3333, -12.0, -7.25}) d->TracesToDraw[0].AddXY(0, v);
    d->Grf->Ox.Stp.MinAsk = 3;
    EXPECT_EQ(d->Autoscale(), 1);
    EXPECT_NEAR(d->Grf->Oy.Stp.MinAsk, -33.333, 1e-9);   // three decimals, as typed
    EXPECT_NEAR(d->Grf->Oy.Stp.MaxAsk, -7.25, 1e-9);
    EXPECT_EQ(d->Grf->Ox.Stp.MinAsk, 3);   // X left alone
    // X leaves its default span as well, although its own limits are not recalculated.
    EXPECT_FALSE(d->Grf->Ox.Stp.UseDflt);
}

TEST_F(DisplFixture, AutoscaleWithoutVisibleDataChangesNothing)
{
    Make(1);
    d->TracesToDraw[0].AddXY(0, -3);
    // A hidden trace counts as no data even though it holds a point.
    d->TracesToDraw[0].Attr().TraceVisible = false;
    const TOsData before = d->Grf->Oy.Stp;
    // Autoscale puts up a message, so the answer has to be queued before the call.
    sp.QueueButton(0);
    EXPECT_EQ(d->Autoscale(), 2);
    ASSERT_EQ(sp.MessageTexts().size(), 1);
    EXPECT_TRUE(sp.MessageTexts()[0].startsWith("No data to autoscale:\r\n"));
    EXPECT_EQ(d->Grf->Oy.Stp.MinAsk, before.MinAsk);
    EXPECT_EQ(d->Grf->Oy.Stp.MaxAsk, before.MaxAsk);
    EXPECT_TRUE(d->Grf->Oy.Stp.UseDflt);
}

TEST_F(DisplFixture, DefaultYUsesDefaultSpanOnYOnly)
{
    Make(2);
    // Both flags start opposite to the expected result, so DefaultY has to change each of them: Y
    // to its default span, X to its asked one.
    d->Grf->Oy.Stp.UseDflt = false;
    d->Grf->Ox.Stp.UseDflt = true;
    EXPECT_EQ(d->DefaultY(), 1);
    EXPECT_TRUE(d->Grf->Oy.Stp.UseDflt);
    EXPECT_FALSE(d->Grf->Ox.Stp.UseDflt);
}

TEST_F(DisplFixture, PowerUnitFromTheTable)
{
    Make(10);
    EXPECT_EQ(d->Grf->Oy.Stp.Jedn, "W");
    EXPECT_EQ(d->Grf->Oy.Stp.Nasob, 1);
    Make(15);
    EXPECT_EQ(d->Grf->Oy.Stp.Jedn, "MHz");
    EXPECT_EQ(d->Grf->Oy.Stp.Nasob, 1e-06);
}

struct DepotIniTest : DisplFixture {
    testenv::TempHome home;
};

TEST_F(DepotIniTest, RoundTripAndDamagedValues)
{
    const QString file = home.file("d.ini");
    {
        TRasterDepot a;
        InitRasterDepot(a);
        a.DepotY[2].MaxAsk = 3.5;
        a.DepotIne[11].Lim = TLimData{true, -2.5, psDashDot, 3, 0x123456};
        a.DepotIne[6].Zoom = 2;
        a.DepotX[3].MaxAsk = 200;
        TIniFile ini(file);
        WriteDepotStp(a, ini, "DForm_1");
        // The file must be written before another TIniFile reads it. The depot a ends with this
        // block, so b can get the values only from the file.
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_FALSE(ini.SectionExists("DForm_1 DepotY_12"));   // not offered
        EXPECT_FALSE(ini.SectionExists("DForm_1 DepotX_0"));
    }
    TRasterDepot b;
    InitRasterDepot(b);
    {
        TIniFile ini(file);
        ReadDepotStp(b, ini, "DForm_1");
    }
    EXPECT_EQ(b.DepotY[2].MaxAsk, 3.5);
    EXPECT_EQ(b.DepotIne[11].Lim.V, -2.5);
    EXPECT_TRUE(b.DepotIne[11].Lim.Vi);
    EXPECT_EQ(b.DepotIne[11].Lim.St, psDashDot);
    EXPECT_EQ(b.DepotIne[11].Lim.Wi, 3);
    EXPECT_EQ(b.DepotIne[11].Lim.Co, 0x123456);
    EXPECT_EQ(b.DepotIne[6].Zoom, 2);
    EXPECT_EQ(b.DepotX[3].MaxAsk, 200);

    {
        TIniFile ini(file);
        // Unreadable abc gives 48 for type 3 and 1e40 gives 0 for type 1. LimStyle 5 becomes
        // psDot, LimWidth 40 is cut to 11 and Zoom 9 to 4. The default span is not taken from the
        // file, so 5..9 is ignored and 0..1 stays.
        ini.WriteString("DForm_1 DepotY_3", "LimValue", "abc");
        ini.WriteInteger("DForm_1 DepotY_3", "LimStyle", 5);
        ini.WriteInteger("DForm_1 DepotY_3", "LimWidth", 40);
        ini.WriteInteger("DForm_1 DepotY_3", "Zoom", 9);
        ini.WriteString("DForm_1 DepotY_0", "MinDflt", "5");
        ini.WriteString("DForm_1 DepotY_0", "MaxDflt", "9");
        ini.WriteString("DForm_1 DepotY_1", "LimValue", "1e40");
        ReadDepotStp(b, ini, "DForm_1");
    }
    EXPECT_EQ(b.DepotIne[3].Lim.V, 48);
    EXPECT_EQ(b.DepotIne[3].Lim.St, psDot);
    EXPECT_EQ(b.DepotIne[3].Lim.Wi, 11);
    EXPECT_EQ(b.DepotIne[3].Zoom, 4);
    EXPECT_EQ(b.DepotY[0].MinDflt, 0);
    EXPECT_EQ(b.DepotY[0].MaxDflt, 1);
    EXPECT_EQ(b.DepotIne[1].Lim.V, 0);
}

TEST_F(DepotIniTest, StoredTypeIsValidated)
{
    struct Case { QString stored; TDispInterv expected; };
    // 12 lies within the range of numbers but is not an offered type, so like 25 and -3 it becomes
    // 0. Text that is no number keeps the current type, 7 from Make below.
    const Case cases[] = {{"12", 0}, {"5", 5}, {"15", 15}, {"25", 0}, {"-3", 0}, {"x", 7}};
    Make(7);
    TIniFile ini(home.file("t.ini"));
    for (const Case& c : cases) {
        ini.WriteString("S", "DsplTyp", c.stored);
        int32_t tx = -1;
        TDispInterv ty = -1;
        d->ReadStp(ini, "S", tx, ty);
        EXPECT_EQ(ty, c.expected) << c.stored.toStdString();
    }
}

} // namespace

namespace {
// Reflections of a steady load with measurement noise, one sweep.
std::vector<std::pair<double, double>> NoisySweep(int n, unsigned seed)
{
    // A fixed seed repeats the same points, which lets two displays receive an identical sweep.
    std::mt19937 g(seed);
    std::normal_distribution<double> noise(0, 0.02);
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < n; ++i) v.emplace_back(0.3 * std::cos(1.0) + noise(g), 0.3 * std::sin(1.0) + noise(g));
    return v;
}
} // namespace

TEST(SmithRun, SecondSweepLeavesOnlyItselfAfterARunStartedMidSweep)
{
    // As the run drives a display: the stored sweep is on the chart, the run starts
    // where the stored sweep stopped (so its first sweep is short), the chart is
    // cleared ("Clear and Go"), and every point is added, then drawn.
    for (TDispInterv ty : {5, 6}) {
        QWidget owner;
        owner.resize(500, 500);
        TRasterDepot depot;
        InitRasterDepot(depot);
        auto runOn = [&](TDispl& d, const std::vector<std::vector<std::pair<double, double>>>& sweeps,
                         bool shownBefore) {
            d.Grf->resize(480, 480);
            d.Grf->pBox1Paint();
            if (shownBefore) {
                for (const auto& [re, im] : NoisySweep(60, 9)) d.TracesToDraw[0].AddXY(re, im);
                d.Grf->PutTrace();
            }
            d.ResetTracesToDraw(true);
            d.Grf->ClrGrBufXY();
            d.Grf->ClrRaster();
            for (const auto& s : sweeps) {
                for (const auto& [re, im] : s) {
                    d.TracesToDraw[0].AddXY(re, im);
                    // The point just added is the last one in the trace, so its index is the
                    // length less one.
                    d.Grf->MoveTraceSection(d.TracesToDraw, d.TracesToDraw[0].TraceLength() - 1);
                }
                // The finished sweep goes into the buffer while the traces still hold it; the
                // reset must come after.
                d.Grf->FillGrBufXY();
                d.ResetTracesToDraw(false);
            }
        };
        auto first = NoisySweep(60, 1);
        // Leaves 35 of 60 points, so the second sweep is longer than the one it replaces.
        first.erase(first.begin(), first.begin() + 25);
        const auto second = NoisySweep(60, 2);
        TDispl run(&owner, depot, -1, ty);
        runOn(run, {first, second}, true);
        TDispl only(&owner, depot, -1, ty);
        runOn(only, {second}, false);
        int stray = 0;
        const QImage& a = run.Grf->Image();
        const QImage& b = only.Grf->Image();
        // Type, size and last sweep are the same for both displays, so a differing pixel means
        // that something of the stored or the short sweep stayed behind.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) stray += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(stray, 0) << DisplayNames[size_t(ty)].toStdString();
    }
}

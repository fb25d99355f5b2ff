#include "app/display_feeder.h"
#include "command_fixture.h"
#include "display_windows.h"
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include "support/test_env.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

TZresults Sample()
{
    TZresults r;
    r.je_zm = r.zm_ok = true;
    r.Rho_m = Cmplx(0.3, -0.4);
    r.Mag_m = 0.5;
    r.Pha_m = -53.13;
    r.Rho_z = Cmplx(-0.1, 0.2);
    r.Mag_z = 0.2236;
    r.Pha_z = 116.57;
    r.Pinc = 100;
    r.Prfl = 25;
    r.Pabs = 75;
    r.FreD = 2.45e9;
    r.V = {0.5, -2, 0, 4};
    return r;
}

TEST(ConvertTest, ValuesPerDisplayType)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        TDispInterv t;
        double nasob;
        bool load;
        TConvRes want;
    };
    const Case cases[] = {
        {0, 1000, false, {500, 0, 0, 0}},
        {0, 1, true, {0.2236, 0, 0, 0}},
        {1, 1000, false, {20 * std::log10(0.5), 0, 0, 0}},  // no multiplier on dB
        {2, 1, false, {3, 0, 0, 0}},
        {3, 1, true, {116.57, 0, 0, 0}},
        {4, 1, false, {0.3, -0.4, 0, 0}},
        {7, 1, true, {-0.1, 0.2, 0, 0}},
        {10, 0.001, false, {0.1, 0.025, 0.075, 0}},
        {11, 1, false, {50, 10 * std::log10(25000.0), 10 * std::log10(75000.0), 0}},
        {12, 2, false, {1, -4, 0, 8}},
        {13, 1, false, {10 * std::log10(0.5), 10 * std::log10(2.0), -inf, 10 * std::log10(4.0)}},
        {15, 1e-6, false, {2450, 0, 0, 0}},
        {8, 1, false, {0, 0, 0, 0}},  // a type the main window does not offer
    };
    const TZresults r = Sample();
    for (const Case& c : cases) {
        const TConvRes got = Convert(c.t, r, c.nasob, c.load);
        for (size_t k = 0; k < 4; ++k) {
            if (std::isinf(c.want[k])) EXPECT_EQ(got[k], c.want[k]) << c.t << " " << k;
            else EXPECT_NEAR(got[k], c.want[k], 1e-9 * std::max(1.0, std::fabs(c.want[k]))) << c.t << " " << k;
        }
    }
    TZresults match = r;
    match.Mag_m = 0;
    EXPECT_EQ(Convert(1, match, 1, false)[0], -inf) << "a perfect match is minus infinity, not an error";
}

class FeederFixture : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        InitRasterDepot(DefaultRasterDepot());
        displays.Serve(feeder);
    }
    TGDisplForm& NewForm(TDispInterv t) { return displays.New(t); }
    DisplayWindows displays;   // Listings: how often the feeder asked for the window list
    TDisplayFeeder feeder;
};

// The paint events a widget receives.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget& W) { W.installEventFilter(this); }
    QList<QRect> Rects;
    bool eventFilter(QObject*, QEvent* E) override
    {
        if (E->type() == QEvent::Paint) Rects << static_cast<QPaintEvent*>(E)->rect();
        return false;
    }
};

// The plot as it paints itself.
QImage Shown(TRaster& G) { return G.grab().toImage().convertToFormat(QImage::Format_RGB32); }
// The plot's image with what covers it on the screen (its legend) taken from Screen.
QImage Uncovered(TRaster& G, const QImage& Screen)
{
    QImage out = G.Image().copy();
    for (QObject* o : G.parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == &G || !w->isVisible()) continue;
        const QRect over = QRect(G.mapFromParent(w->pos()), w->size()) & out.rect();
        for (int y = over.top(); y <= over.bottom(); ++y)
            for (int x = over.left(); x <= over.right(); ++x) out.setPixel(x, y, Screen.pixel(x, y));
    }
    return out;
}

// The plot as its window holds it for the screen.
QImage OnScreen(TRaster& G)
{
    QWidget* top = G.window();
    const QPoint at = G.mapTo(top, QPoint(0, 0));
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), G.width(), G.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pumps events until each plot has been shown and painted (its first paint is
// of the whole plot); false when one is not within a generous deadline.
bool ShownAndPainted(std::initializer_list<TGDisplForm*> Forms)
{
    std::vector<std::unique_ptr<PaintLog>> logs;
    for (TGDisplForm* f : Forms) logs.push_back(std::make_unique<PaintLog>(*f->Plot()));
    return testenv::PumpUntil([&] {
        for (const auto& l : logs)
            if (l->Rects.isEmpty()) return false;
        return true;
    }, 20000);
}

// Time passing between two records of a stream.
void ProcessEventsFor(int Ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

TEST_F(FeederFixture, FillTracesAllByDisplayType)
{
    TOneSweep& s = *ZmWin->LastSwp;
    s.SetNwanted(3);
    s.Init(0);
    s.Add(StoredRecord(10, 0.5, 0.25));
    s.Add(StoredRecord(20, -0.25, 0.5));
    s.Add(StoredRecord(30, 0, -0.5));
    TGDisplForm& oven = NewForm(7);
    TGDisplForm& power = NewForm(10);
    TGDisplForm& smith = NewForm(5);
    ZmWin->Res = TZresults{};
    feeder.FillDisplayWindows(&s);
    EXPECT_FALSE(ZmWin->Res.je_zm) << "the refill decodes into a record of its own";

    const TTraces& o = oven.Dspl->TracesToDraw;
    ASSERT_EQ(o[0].TraceLength(), 3);
    EXPECT_DOUBLE_EQ(o[0].GetX(0), 0.25);   // imaginary part
    EXPECT_DOUBLE_EQ(o[0].GetY(0), -0.5);   // minus the real part
    EXPECT_DOUBLE_EQ(smith.Dspl->TracesToDraw[0].GetX(1), -0.25);
    EXPECT_DOUBLE_EQ(smith.Dspl->TracesToDraw[0].GetY(1), 0.5);

    const TTraces& p = power.Dspl->TracesToDraw;
    ASSERT_EQ(p.Count(), 3);
    const double n = power.Plot()->Oy.Stp.Nasob;
    for (int k = 0; k < 3; ++k) ASSERT_EQ(p[k].TraceLength(), 3);
    EXPECT_DOUBLE_EQ(p[0].GetX(2), 2);
    EXPECT_NEAR(p[0].GetY(2), 30 * n, 1e-9);
    EXPECT_NEAR(p[1].GetY(2), 30 * 0.25 * n, 1e-9);   // reflected: |rho|^2 x incident
    EXPECT_NEAR(p[2].GetY(2), 30 * 0.75 * n, 1e-9);
    EXPECT_EQ(p.Postup, 0);
}

TEST_F(FeederFixture, RecordsWithoutMeasuredDataGiveNoPoint)
{
    TOneSweep& s = *ZmWin->LastSwp;
    s.SetNwanted(3);
    s.Init(0);
    s.Add(StoredRecord(10, 0.5, 0));
    TMerObjekt invalid = StoredRecord(20, 0.5, 0);
    invalid[1] = 0x40;  // the device marks the values invalid
    s.Add(invalid);
    s.Add(StoredRecord(30, 0.5, 0));
    TGDisplForm& mag = NewForm(0);
    feeder.RefillDisplayTraces(&s);
    const TOneTrace& t = mag.Dspl->TracesToDraw[0];
    ASSERT_EQ(t.TraceLength(), 2);
    EXPECT_DOUBLE_EQ(t.GetX(0), 0);
    EXPECT_DOUBLE_EQ(t.GetX(1), 2) << "X stays the record's index in the sweep";
}

TEST_F(FeederFixture, ShowLoadTakesTheLoadSide)
{
    TGDisplForm& f = NewForm(0);
    ZmWin->Res = Sample();
    f.sbGmaL->click();
    ASSERT_TRUE(f.LoadShown());
    feeder.AddSampleToDisplayWindows(ZmWin->LastSwp.get(), 0);
    f.sbGmaI->click();
    ASSERT_FALSE(f.LoadShown());
    feeder.AddSampleToDisplayWindows(ZmWin->LastSwp.get(), 1);
    const TOneTrace& t = f.Dspl->TracesToDraw[0];
    const double n = f.Plot()->Oy.Stp.Nasob;
    ASSERT_EQ(t.TraceLength(), 2);
    EXPECT_NEAR(t.GetY(0), 0.2236 * n, 1e-9);
    EXPECT_NEAR(t.GetY(1), 0.5 * n, 1e-9);
}

TEST_F(FeederFixture, ClearAllEmptiesTracesAndTheSweep)
{
    TOneSweep& s = *ZmWin->LastSwp;
    s.SetNwanted(2);
    s.Init(0);
    s.Add(StoredRecord(10, 0.5, 0));
    TGDisplForm& f = NewForm(0);
    feeder.ImpressLastSweep();
    ASSERT_EQ(f.Dspl->TracesToDraw[0].TraceLength(), 1);
    feeder.ClearAll();
    EXPECT_EQ(f.Dspl->TracesToDraw[0].TraceLength(), 0);
    EXPECT_EQ(s.Count(), 0);
}

TEST_F(FeederFixture, PointsPerSweepPromptIsClamped)
{
    struct Case {
        const char* answer;
        int32_t want;
    };
    for (const Case& c : {Case{"0", 1}, Case{"30000", 20001}, Case{"250", 250}}) {
        prompts.QueueInput(c.answer);
        EXPECT_TRUE(feeder.AskPointsPerSweep());
        EXPECT_EQ(ZmWin->PtsPerSwp, c.want) << c.answer;
        EXPECT_EQ(ZmWin->LastSwp->Nwanted(), c.want) << c.answer;
    }
}

TEST_F(FeederFixture, PreTriggerPrompt)
{
    int32_t n = 3;
    prompts.QueueButton(0);
    feeder.AskPreTrigger(n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"No data available: make measurement first"});

    TOneSweep& s = *ZmWin->LastSwp;
    s.SetNwanted(4);
    s.Init(0);
    for (int i = 0; i < 4; ++i) s.Add(StoredRecord(i + 1, 0, 0));
    prompts.QueueInput("9");
    feeder.AskPreTrigger(n);
    EXPECT_EQ(n, 3) << "at most the record count - 1";
}

TEST_F(FeederFixture, SignalBarAndSpan)
{
    ZmWin->VarPar.Waveform = wfCw;
    TSignalBarState cw = SignalBarState();
    EXPECT_TRUE(cw.CwDown && cw.PointsEnabled && cw.FreqOnlyEnabled);
    EXPECT_FALSE(cw.SamplEnabled || cw.OneShotEnabled || cw.ProgressVisible);
    EXPECT_EQ(SpanInfoText(), QString());

    ZmWin->VarPar.Waveform = wfPulsed;
    ZmWin->Pulsed.Bsamples = true;
    ZmWin->Pulsed.TsamplUs = 2500;
    TSignalBarState p = SignalBarState();
    EXPECT_TRUE(p.PulsDown && p.SamplDown && p.OneShotEnabled && p.PreTrgEnabled && p.ProgressVisible);
    EXPECT_FALSE(p.PointsEnabled) << "with samples the sweep length is the sample count";
    EXPECT_TRUE(SpanInfoText().startsWith(". Span: ")) << SpanInfoText().toStdString();

    ZmWin->Pulsed.Bsamples = false;
    EXPECT_TRUE(SignalBarState().PointsEnabled);
    EXPECT_EQ(SpanInfoText(), QString());
}

// Records streaming in repaint the few pixels each drew, once a screen frame,
// and the last of them once no more come; the window list is made once a record.
TEST_F(FeederFixture, StreamedRecordsRepaintOnlyWhatTheyDrew)
{
    TGDisplForm& f = NewForm(0);
    TRaster* g = f.Plot();
    ASSERT_NE(g, nullptr);
    // A plot without the records, which the feeder does not serve.
    DisplayWindows unserved;
    TGDisplForm& ref = unserved.New(0);
    ASSERT_TRUE(ShownAndPainted({&f, &ref}));
    const QImage empty = ref.Plot()->Image().copy();
    PaintLog log(*g);
    const QRect whole = g->rect();
    const int records = 60;
    for (int i = 0; i < records; ++i) {
        ZmWin->Res = Sample();
        ZmWin->Res.Mag_m = 0.1 + 0.8 * std::fabs(std::sin(i * 0.2));
        displays.Listings = 0;
        feeder.AddSampleToDisplayWindows(ZmWin->LastSwp.get(), i);
        EXPECT_EQ(displays.Listings, 1) << "record " << i;
        ProcessEventsFor(i % 10 == 9 ? TDisplayFeeder::RepaintPeriodMs + 5 : 1);
    }
    ASSERT_EQ(empty.size(), g->Image().size());
    QRect shown;
    // The region shown holds the whole trace as drawn into the backing store
    // (the last points once the feeder's timer has shown them): the first pixel
    // drawn and not shown, if any.
    const auto unshown = [&]() -> std::optional<QPoint> {
        shown = QRect();
        for (const QRect& r : log.Rects) shown |= r;
        for (int y = 0; y < empty.height(); ++y)
            for (int x = 0; x < empty.width(); ++x)
                if (empty.pixel(x, y) != g->Image().pixel(x, y) && !shown.contains(x, y)) return QPoint(x, y);
        return std::nullopt;
    };
    testenv::PumpUntil([&] { return !unshown(); }, 20000);
    if (const auto p = unshown()) ADD_FAILURE() << "drawn and never shown: " << p->x() << "," << p->y();
    ASSERT_FALSE(log.Rects.isEmpty());
    for (const QRect& r : log.Rects)
        EXPECT_LT(r.width() * r.height(), whole.width() * whole.height() / 2) << "a whole-plot repaint";
}

// The points of a run are drawn in batches when the plot is shown: what the
// windows show after a run is the same whether each record was painted before
// the next came or all of them once at the end, also with the old sweep erased
// under the new one, a window resized in the middle and another one closed.
TEST_F(FeederFixture, BatchedPointsShowWhatPointByPointShows)
{
    struct Case {
        const char* Name;
        TDispInterv Type;
        bool Persist, Pixels, Markers;
    };
    const Case cases[] = {
        {"magnitude, moving marker", 0, false, false, false},
        {"magnitude, every marker and the pixel", 0, false, true, true},
        {"magnitude, persisting", 0, true, false, true},
        {"Smith chart, moving marker and pixel", 4, false, true, false},
    };
    const int perSweep = 25, records = 70, resizeAt = 33, closeAt = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ZmWin->LastSwp->SetNwanted(perSweep);
        DisplayWindows batched;
        TDisplayFeeder batchedFeeder;
        batched.Serve(batchedFeeder);
        const auto setUp = [&c](TGDisplForm& F) {
            ASSERT_NE(F.Plot(), nullptr);
            F.Plot()->Persist = c.Persist;
            TDots& d = F.Dspl->TracesToDraw[0].fAttr.Dots;
            d.Kakaj = c.Pixels;
            d.Visible = c.Markers;
        };
        TGDisplForm& each = NewForm(c.Type);
        TGDisplForm& once = batched.New(c.Type);
        TGDisplForm& closed = batched.New(c.Type);
        setUp(each);
        setUp(once);
        setUp(closed);
        ASSERT_TRUE(ShownAndPainted({&each, &once, &closed}));
        for (int i = 0; i < records; ++i) {
            const int inSweep = i % perSweep;
            ZmWin->Res = Sample();
            ZmWin->Res.Mag_m = 0.1 + 0.8 * std::fabs(std::sin(i * 0.37));
            ZmWin->Res.Rho_m = Cmplx(0.6 * std::cos(i * 0.3), 0.5 * std::sin(i * 0.41));
            if (i == resizeAt) {
                each.resize(460, 330);
                once.resize(460, 330);
            }
            if (i == closeAt) batched.Close(closed);
            feeder.AddSampleToDisplayWindows(ZmWin->LastSwp.get(), inSweep);
            feeder.FlushRepaint();
            batchedFeeder.AddSampleToDisplayWindows(ZmWin->LastSwp.get(), inSweep);
            if (inSweep == perSweep - 1) {
                // The run loop at the end of a sweep.
                for (TDisplayFeeder* f : {&feeder, &batchedFeeder}) {
                    f->FillGraphBuffers();
                    f->ResetTraces(false);
                }
            }
            QCoreApplication::processEvents();   // the point-by-point window painted
            ASSERT_EQ(Shown(*each.Plot()), each.Plot()->Image()) << "record " << i;
        }
        // The batched window's last points, once the feeder's timer has shown them.
        testenv::PumpUntil([&] {
            return once.Plot()->Image() == each.Plot()->Image() && OnScreen(*once.Plot()) == OnScreen(*each.Plot());
        }, 20000);
        EXPECT_EQ(once.Plot()->Image(), each.Plot()->Image());
        EXPECT_EQ(Shown(*once.Plot()), each.Plot()->Image());
        EXPECT_EQ(OnScreen(*once.Plot()), OnScreen(*each.Plot()));
        EXPECT_EQ(OnScreen(*once.Plot()), Uncovered(*once.Plot(), OnScreen(*once.Plot())));
        displays.Close(each);
    }
}

} // namespace

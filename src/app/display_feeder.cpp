#include "app/display_feeder.h"
#include "app/run_loop_pump.h"
#include "common/format.h"
#include "common/input_dialogs.h"
#include "common/physics.h"
#include "common/prompts.h"
#include "common/quantity_texts.h"
#include "device/zm_link.h"
#include "device/device_object.h"
#include "device/device_params.h"
#include "plots/gdispl_form.h"
#include <QTimer>
#include <QToolButton>
#include <cmath>

TConvRes Convert(TDispInterv Dtyp, const TZresults& Data, double Nasob, bool ShowLoad)
{
    TConvRes r{0, 0, 0, 0};
    const complex& rho = ShowLoad ? Data.Rho_z : Data.Rho_m;
    const double mag = ShowLoad ? Data.Mag_z : Data.Mag_m;
    const double pha = ShowLoad ? Data.Pha_z : Data.Pha_m;
    switch (Dtyp) {
    case 0: r[0] = Nasob * mag; break;
    case 1: r[0] = MagToDb(mag); break;
    case 2: r[0] = MagToVswr(mag); break;
    case 3: r[0] = pha; break;
    case 4: case 5: case 6: case 7:
        r[0] = rho.re;
        r[1] = rho.im;
        break;
    case 10:
        r[0] = Nasob * Data.Pinc;
        r[1] = Nasob * Data.Prfl;
        r[2] = Nasob * Data.Pabs;
        break;
    case 11:
        r[0] = WattToDbm(Nasob * Data.Pinc);
        r[1] = WattToDbm(Nasob * Data.Prfl);
        r[2] = WattToDbm(Nasob * Data.Pabs);
        break;
    case 12:
        for (size_t k = 0; k < 4; ++k) r[k] = Nasob * Data.V[k];
        break;
    case 13:
        for (size_t k = 0; k < 4; ++k) r[k] = PowToDb(std::fabs(Nasob * Data.V[k]));
        break;
    case 15: r[0] = Nasob * Data.FreD; break;
    default: break;
    }
    return r;
}

void AddConvPoints(TTraces& T, TDispInterv Dtyp, const TConvRes& R, double x)
{
    auto add = [&T](int32_t k, double X, double Y) {
        if (k < T.Count()) T[k].AddXY(X, Y);
    };
    switch (Dtyp) {
    case 0: case 1: case 2: case 3: case 15: add(0, x, R[0]); break;
    case 4: case 5: case 6: add(0, R[0], R[1]); break;
    case 7: add(0, R[1], -R[0]); break;  // the oven chart is turned by a quarter
    case 10: case 11:
        for (int32_t k = 0; k < 3; ++k) add(k, x, R[size_t(k)]);
        break;
    case 12: case 13:
        for (int32_t k = 0; k < 4; ++k) add(k, x, R[size_t(k)]);
        break;
    default: break;
    }
}

bool DecodeStoredRecord(const TMerObjekt& Mo, TZresults& Vysl)
{
    if (!ZmWin) return false;
    // A copy in a sweep, never the receive buffer: decoded in the link's form
    // without touching the tuner state.
    return ZmWin->DekodMerData(Mo, Vysl);
}

TSignalBarState SignalBarState()
{
    TSignalBarState s;
    if (!ZmWin) return s;
    const TWaveform wf = ZmWin->VarPar.Waveform;
    s.CwDown = wf == wfCw;
    s.RectDown = wf == wfRectified;
    s.PulsDown = wf == wfPulsed;
    s.SamplDown = (s.RectDown && ZmWin->Rectif.Bsamples) || (s.PulsDown && ZmWin->Pulsed.Bsamples);
    s.SamplEnabled = s.TrgLvlEnabled = s.FreeRunEnabled = !s.CwDown;
    s.OneShotEnabled = s.PreTrgEnabled = !s.CwDown && s.SamplDown;
    s.FreqOnlyEnabled = s.CwDown;
    // With samples the sweep length is the sample count.
    s.PointsEnabled = s.CwDown || !s.SamplDown;
    s.FreeRunDown = GetTrgMeth(ZmWin->VarPar.TrgMeth_AccLvl) == 0;
    s.ProgressVisible = !s.CwDown && s.SamplDown;
    return s;
}

QString SpanInfoText()
{
    if (!ZmWin) return QString();
    int32_t us = -1;
    if (ZmWin->VarPar.Waveform == wfRectified && ZmWin->Rectif.Bsamples)
        us = SamplWindowUs(ZmWin->Rectif.Nvzoriek, ZmWin->Rectif.Fvzork);
    else if (ZmWin->VarPar.Waveform == wfPulsed && ZmWin->Pulsed.Bsamples)
        us = ZmWin->Pulsed.TsamplUs;
    if (us < 0) return QString();
    return Format(". Span: %s", {TimeUsToStr(us, 5)});
}

bool TDisplayFeeder::Service() { return DeviceBuildProfile().service; }

TDisplayFeeder::TDisplayFeeder() : repaint_(std::make_unique<QTimer>())
{
    repaint_->setSingleShot(true);
    // Later than the record that ends the period would come: while records
    // stream, the timer never runs out, and so never wakes the thread.
    repaint_->setInterval(LastPointsDelayMs);
    QObject::connect(repaint_.get(), &QTimer::timeout, [this] {
        repaintArmed_ = false;
        FlushRepaint();
    });
}

TDisplayFeeder::~TDisplayFeeder() = default;

void TDisplayFeeder::ScheduleRepaint(const QList<TGDisplForm*>& Windows) const
{
    // While points stream, the point that finds a period gone shows what came
    // before it: no timer wakes the thread between records for that. The timer
    // only shows the last points when no more come, or come slower than it.
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= RepaintPeriodMs) {
        ShowDrawn(Windows);
        return;
    }
    if (!repaintArmed_) {
        repaint_->start();
        repaintArmed_ = true;
    }
}

namespace {
TRaster* PlotOf(TGDisplForm& F) { return F.Dspl ? F.Dspl->Grf.get() : nullptr; }
} // namespace

void TDisplayFeeder::FillTracesAll(TGDisplForm& Frm, TOneSweep* Source) const
{
    if (!Frm.Dspl) return;
    TTraces& T = Frm.Dspl->TracesToDraw;
    T.VyprazdniVsetky();
    if (Source) {
        const TDispInterv ty = Frm.Dspl->GetTypY();
        TRaster* g = PlotOf(Frm);
        const double nasob = g ? g->Oy.Stp.Nasob : 1.0;
        const bool load = Frm.LoadShown();
        TZresults r;  // a working record: the run loop's Res stays as it is
        const int32_t n = std::min<int32_t>(Source->Count(), int32_t(Source->Swp.size()));
        for (int32_t i = 0; i < n; ++i) {
            if (!DecodeStoredRecord(Source->Swp[size_t(i)], r) || !r.je_zm) continue;
            AddConvPoints(T, ty, Convert(ty, r, nasob, load), double(i));
        }
    }
    T.Postup = 0;
}

void TDisplayFeeder::FillTracesOne(TGDisplForm& Frm, int32_t i) const
{
    if (!Frm.Dspl || !ZmWin) return;
    const TDispInterv ty = Frm.Dspl->GetTypY();
    TRaster* g = PlotOf(Frm);
    const double nasob = g ? g->Oy.Stp.Nasob : 1.0;
    AddConvPoints(Frm.Dspl->TracesToDraw, ty, Convert(ty, ZmWin->Res, nasob, Frm.LoadShown()), double(i));
}

void TDisplayFeeder::FillDisplayWindows(TOneSweep* Source) const
{
    if (Service()) return;  // the service edition has no display windows to fill
    for (TGDisplForm* f : DisplayWindows()) {
        FillTracesAll(*f, Source);
        f->PutTrace();
    }
}

void TDisplayFeeder::RefillDisplayTraces(TOneSweep* Source) const
{
    for (TGDisplForm* f : DisplayWindows()) FillTracesAll(*f, Source);
}

void TDisplayFeeder::AddSampleToDisplayWindows(TOneSweep*, int32_t i) const
{
    // One list per record, for the drawing and its showing.
    const QList<TGDisplForm*> windows = DisplayWindows();
    for (TGDisplForm* f : windows) {
        FillTracesOne(*f, i);
        TRaster* g = PlotOf(*f);
        if (!g || f->Dspl->TracesToDraw.Count() == 0) continue;
        // The new section ends at the point just added, wherever the trace began.
        // It is drawn with the others that came before the plot is next shown.
        g->QueueTraceSection(f->Dspl->TracesToDraw, f->Dspl->TracesToDraw[0].TraceLength() - 1);
    }
    // The sections are drawn and shown once a period; a timer shows the last ones.
    ScheduleRepaint(windows);
}

void TDisplayFeeder::FlushRepaint() const { ShowDrawn(DisplayWindows()); }

void TDisplayFeeder::ShowDrawn(const QList<TGDisplForm*>& Windows) const
{
    if (repaintArmed_) {
        repaint_->stop();
        repaintArmed_ = false;
    }
    sinceRepaint_.start();
    for (TGDisplForm* f : Windows)
        if (TRaster* g = PlotOf(*f)) g->ShowDrawn();
    // Painted by the pump at the end of the run loop's pass.
    PumpRunMessagesAtOnce();
}

void TDisplayFeeder::DrawDisplayWindows() const
{
    if (Service()) return;
    for (TGDisplForm* f : DisplayWindows()) f->PutTrace();
}

void TDisplayFeeder::EraseMovingDots() const
{
    for (TGDisplForm* f : DisplayWindows())
        if (TRaster* g = PlotOf(*f)) {
            g->EraseMovingDot(f->Dspl->TracesToDraw);
            g->ShowDrawn();
        }
}

void TDisplayFeeder::ImpressLastSweep() const
{
    FillDisplayWindows(ZmWin ? ZmWin->LastSwp.get() : nullptr);
}

void TDisplayFeeder::ClearRasters(bool OnlyClearGo) const
{
    for (TGDisplForm* f : DisplayWindows()) {
        if (OnlyClearGo && !(f->sbClearGo && f->sbClearGo->isChecked())) continue;
        if (TRaster* g = PlotOf(*f)) {
            g->ClrRaster();
            g->update();
        }
    }
}

void TDisplayFeeder::ClearGraphBuffers() const
{
    for (TGDisplForm* f : DisplayWindows())
        if (TRaster* g = PlotOf(*f)) g->ClrGrBufXY();
}

void TDisplayFeeder::FillGraphBuffers() const
{
    for (TGDisplForm* f : DisplayWindows())
        if (TRaster* g = PlotOf(*f)) g->FillGrBufXY();
}

void TDisplayFeeder::ResetTraces(bool ClrLastI) const
{
    for (TGDisplForm* f : DisplayWindows())
        if (f->Dspl) f->Dspl->ResetTracesToDraw(ClrLastI);
}

void TDisplayFeeder::ShowSpanInfo() const
{
    const QString s = SpanInfoText();
    for (TGDisplForm* f : DisplayWindows())
        if (TRaster* g = PlotOf(*f)) g->Ox.DefineSpanInfo(s);
}

void TDisplayFeeder::RedrawAll() const
{
    ClearRasters(false);
    ImpressLastSweep();
}

void TDisplayFeeder::ClearAll() const
{
    ResetTraces(true);
    ClearRasters(false);
    if (ZmWin && ZmWin->LastSwp) ZmWin->LastSwp->Clear();
}

bool TDisplayFeeder::AskPointsPerSweep() const
{
    if (!ZmWin) return false;
    ZmWin->PtsPerSwp = InputIntClamp(QStringLiteral("Number of points per sweep"), ZmWin->PtsPerSwp, 1, 20001);
    if (ZmWin->LastSwp) ZmWin->LastSwp->SetNwanted(ZmWin->PtsPerSwp);
    return true;
}

void TDisplayFeeder::AskPreTrigger(int32_t& N_pretrg) const
{
    const int32_t n = ZmWin && ZmWin->LastSwp ? ZmWin->LastSwp->Count() : 0;
    if (n <= 0) {
        ShowMessage(QStringLiteral("No data available: make measurement first"));
        return;
    }
    N_pretrg = InputIntClamp(QStringLiteral("Points to show before triggering event"), N_pretrg, 0, n - 1);
}

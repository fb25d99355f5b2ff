/*
 * Answers the run loop's questions and requests through the main window: switches are read from
 * its named actions, and progress, hints and enabled states are written to its widgets. Run starts
 * and ends, results and motor records go out as signals of RunEvents(), so the loop needs no
 * knowledge of the tool windows. TMainRunLoop joins this host, the display feeder and the loop,
 * and connects display windows to them.
 */
#include "app/main_run_host.h"
#include "app/run_loop_pump.h"
#include "device/run_events.h"
#include "app/main_window.h"
#include "device/device_object.h"
#include "platform/event_wait.h"
#include "plots/gdispl_form.h"
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QToolButton>

namespace {
bool Checked(const TMainWindow& F, const char* Name)
{
    QAction* a = F.Item(QString::fromLatin1(Name));
    return a && a->isChecked();
}
} // namespace

TMainRunHost::TMainRunHost(TMainWindow& Form) : F(Form) {}

bool TMainRunHost::FinishSweepChecked() const { return Checked(F, "miFinishSwp"); }

// Unlike Checked, this also requires the button to be enabled: one that is still down but disabled
// counts as up.
bool TMainRunHost::SingleShotDown() const
{
    QAction* a = F.Item(QStringLiteral("sbOneShot"));
    return a && a->isEnabled() && a->isChecked();
}

bool TMainRunHost::SuspendOnLow() const { return F.Settings().SuspOnLow; }
int32_t& TMainRunHost::PreTrigger() { return F.Settings().n_pretrg; }
TDdePublisher* TMainRunHost::Dde() { return &F.DdePublisher(); }
// Clicks are handled in here while the loop is sweeping, so a second Run-Pause click arrives
// nested in the first and only asks for the end.
void TMainRunHost::PumpMessages() { PumpRunMessages(); }
void TMainRunHost::PumpUntilNextEvent(int32_t Ms) { PumpEventsFor(Ms); }

void TMainRunHost::SetPanel(int Panel, const QString& Text)
{
    QLabel* l = F.StatusPanel(Panel);
    if (l) l->setText(Text);
}

void TMainRunHost::ClearStatusBar()
{
    SetPanel(0, QString());
    SetPanel(1, QString());
}

void TMainRunHost::SetProgressMax(int32_t Max)
{
    // A maximum of 0 with a minimum of 0 would turn the bar into Qt's endless busy indicator, so 0
    // or less becomes 1.
    if (F.SamplesBar()) F.SamplesBar()->setMaximum(Max > 0 ? Max : 1);
}

void TMainRunHost::SetProgress(int32_t Pos, bool Red)
{
    if (!F.SamplesBar()) return;
    F.SamplesBar()->setValue(Pos);
    F.SamplesBar()->setStyleSheet(Red ? QStringLiteral("QProgressBar::chunk { background: red; }") : QString());
}

void TMainRunHost::SetRunHint(const QString& Hint)
{
    if (QAction* a = F.Item(QStringLiteral("miSweep"))) a->setStatusTip(Hint);
    if (QAction* b = F.Item(QStringLiteral("sbRun1"))) b->setToolTip(Hint + QStringLiteral("|"));
}

void TMainRunHost::SetRunButtonDown(bool Down)
{
    if (QAction* b = F.Item(QStringLiteral("sbRun1"))) b->setChecked(Down);
}

void TMainRunHost::EnableForRun(bool Enable)
{
    // The two flags are opposites: Enable true means no run, so Running is passed as false.
    F.EnableMenusForRun(!Enable);
    for (QWidget* w : F.DisplayWindows()) {
        auto* d = qobject_cast<TGDisplForm*>(w);
        if (!d) continue;
        for (QToolButton* b : {d->sbTraces, d->sbScale, d->sbAutoScale, d->sbDflt, d->sbClrScr, d->sbRedraw,
                               d->sbClearGo, d->sbPersist})
            if (b) b->setEnabled(Enable);
        if (d->GdisplMainMenu)
            for (QAction* a : d->GdisplMainMenu->actions()) a->setEnabled(Enable);
        if (d->pnlLgnd) d->pnlLgnd->setEnabled(Enable);
    }
}

void TMainRunHost::RunStarting()
{
    // The window's state changes before the signal goes out, here and in RunEnded.
    F.SetSweeping(true);
    emit RunEvents().RunStarting();
}

void TMainRunHost::RunEnded()
{
    F.SetSweeping(false);
    emit RunEvents().RunEnded();
}

void TMainRunHost::RefreshDeviceList() { emit RunEvents().DeviceListChanged(); }
bool TMainRunHost::ReceptionSuspended() { return ReceptionHeld; }
void TMainRunHost::BeforeStart() { emit RunEvents().BeforeStart(); }
void TMainRunHost::ShowResults(const TZresults& Res) { emit RunEvents().Result(Res); }
void TMainRunHost::ShowMotorData() { emit RunEvents().MotorRecord(ProgramTuner().Motors()); }
void TMainRunHost::LogRecord(const TZresults& Res) { emit RunEvents().LogRecord(Res); }

// Loop is built from Host and Feeder, so both must stay declared before it. The callback keeps
// this, so the object must stay at its address.
TMainRunLoop::TMainRunLoop(TMainWindow& Form) : Host(Form), DisplayList(Form), Loop(Host, Feeder)
{
    Feeder.Windows = [this] { return DisplayList.Windows(); };
}

void TMainRunLoop::AssignDisplForm(TGDisplForm& W)
{
    TDisplayFeeder* feeder = &Feeder;
    W.AssignConvAllProc([feeder](TGDisplForm& Frm, TOneSweep* Source) { feeder->FillTracesAll(Frm, Source); });
    W.AssignData(ZmWin ? ZmWin->LastSwp.get() : nullptr);
    // The fill reads W.SrcData, so it follows AssignData.
    Feeder.FillTracesAll(W, W.SrcData);
    // ZmWin is looked up at each call, so the answer follows the current device object and is
    // false without one.
    W.AssignBilinActive([] { return ZmWin && ZmWin->BiTr && ZmWin->BiTr->Active(); });
    // The caption says whether the transform is active, which it can tell only now.
    W.SetCaption();
}

/*
 * Drives the simulator's main window from command-line switches and reports on stdout as
 * name=value lines. FromArgs turns the switches into a TAutomation, and RunAutomation carries out
 * its steps in a fixed order: wait for a DDE client, run sweeps, take the picture, quit. The
 * picture therefore shows the finished run, and the close outcome comes last. Everything runs on
 * the caller's thread, which pumps Qt events while it waits.
 */
#include "automation.h"
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "device/device_object.h"
#include "plots/displ.h"
#include "plots/gdispl_form.h"
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

void Print(const QString& Line)
{
    // Flushed per line, because stdout into a pipe is block-buffered and a reader would otherwise
    // get the lines late.
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void Settle(int Ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Returns without printing anything when there is no ZmWin. Otherwise miSweepClick holds control
// until the run is over, so the totals printed after it are final.
void RunSweeps(TForm1& F, int N)
{
    if (!ZmWin) return;
    TRunLoop& loop = F.RunLoop().Loop;
    // "Fi&nish Sweep" holds the requested end until the current sweep is whole:
    // asking once the last sweep has begun gives exactly N sweeps.
    F.Item(QStringLiteral("miFinishSwp"))->setChecked(true);
    const int64_t wanted = ZmWin->LastSwp->Nwanted();
    // Every measured record passes the results hook before it is stored.
    TMainRunHost& host = F.RunLoop().Host;
    // The earlier hook is kept and called first, so its own work on each record goes on during the
    // run.
    const auto results = host.OnShowResults;
    bool asked = false;
    host.OnShowResults = [&](const TZresults& Res) {
        if (results) results(Res);
        // With N = 3 and 101 points per sweep, the end is asked for once Stored exceeds 202, which
        // is inside the third sweep.
        if (!asked && loop.Stats().Stored > (N - 1) * wanted) {
            asked = true;
            F.KonciSweep();
        }
    };
    F.miSweepClick();
    // The temporary hook refers to locals of this function, so it must be gone before the return.
    host.OnShowResults = results;
    Print(QStringLiteral("records=%1").arg(loop.Stats().Records));
    Print(QStringLiteral("stored=%1").arg(loop.Stats().Stored));
    Print(QStringLiteral("points_per_sweep=%1").arg(wanted));
    int i = 0;
    for (QWidget* w : F.DisplayWindows()) {
        auto* d = qobject_cast<TGDisplForm*>(w);
        // Skipped windows use up no display number.
        if (!d || !d->Dspl) continue;
        const TTraces& t = d->Dspl->TracesToDraw;
        Print(QStringLiteral("display=%1 type=%2 points=%3")
                  .arg(i++)
                  .arg(d->Dspl->GetTypY())
                  .arg(t.Count() > 0 ? t[0].TraceLength() : 0));
    }
}

} // namespace

TAutomation TAutomation::FromArgs(const QStringList& Args)
{
    TAutomation a;
    for (const QString& s : Args) {
        // The number given to mid is the length of the switch. Text that is no number gives 0,
        // which leaves the step out.
        if (s.startsWith(QLatin1String("--run-sweeps="))) a.RunSweeps = s.mid(13).toInt();
        else if (s.startsWith(QLatin1String("--wait-dde-client="))) a.WaitDdeClientMs = s.mid(18).toInt();
        else if (s.startsWith(QLatin1String("--screenshot="))) a.Screenshot = s.mid(13);
        else if (s == QLatin1String("--quit-save")) a.QuitSave = true;
    }
    return a;
}

void RunAutomation(TForm1& F, const TAutomation& A)
{
    Print(QStringLiteral("dde_server=%1").arg(F.Dde.IsOpen() ? QStringLiteral("open") : QStringLiteral("closed")));
    Settle(300);
    if (A.WaitDdeClientMs > 0) {
        QElapsedTimer t;
        t.start();
        // Ends at the first client or at the timeout; after a timeout the count printed is 0.
        while (F.Dde.ZeltoDdeTopic.ClientCount() == 0 && t.elapsed() < A.WaitDdeClientMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Print(QStringLiteral("dde_clients=%1").arg(F.Dde.ZeltoDdeTopic.ClientCount()));
    }
    if (A.RunSweeps > 0) RunSweeps(F, A.RunSweeps);
    if (!A.Screenshot.isEmpty()) {
        Settle(500);
        auto rect = [](const QWidget* W) {
            const QRect r = W->frameGeometry();
            return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        Print(QStringLiteral("main_window=") + rect(&F));
        if (QWidget* m = FormMngr.ZeMdlForm()) Print(QStringLiteral("model_window=") + rect(m));
        QScreen* s = QGuiApplication::primaryScreen();
        const QPixmap p = s ? s->grabWindow(0) : QPixmap();
        // Platforms without a screen to grab give the main window alone.
        const QPixmap pic = p.isNull() ? F.grab() : p;
        Print(QStringLiteral("screenshot=%1").arg(pic.save(A.Screenshot) ? QStringLiteral("saved") : QStringLiteral("failed")));
    }
    if (A.QuitSave) {
        Settle(100);
        F.miExitClick();
        // Indexed by the value of LastCloseOutcome, so the order here must follow that
        // enumeration.
        static const char* const names[] = {"None", "Saved", "SaveFailed", "Restored", "Removed", "KeptUnrestored"};
        Print(QStringLiteral("close=%1").arg(QString::fromLatin1(names[int(F.LastCloseOutcome())])));
        QCoreApplication::quit();
    }
}

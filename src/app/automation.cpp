#include "app/automation.h"
#include "app/link_starter.h"
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "common/wait_window.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "device/zm_link.h"
#include "platform/event_wait.h"
#include "plots/displ.h"
#include "plots/gdispl_form.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The close question of --close-twice; empty otherwise.
std::function<int(int Default)> g_closeQuestion;

void Print(const QString& Line)
{
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void Settle(int Ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) PumpEventsFor(int32_t(Ms - t.elapsed()));
}

// Runs the event loop until Done holds or Ms have passed; true when it holds.
// Done is looked at again every 10 ms as well: what it reads may change without an event.
bool WaitFor(const std::function<bool()>& Done, int Ms)
{
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() >= Ms) return false;
        PumpEventsFor(int32_t(std::min<qint64>(10, Ms - t.elapsed())));
    }
    return true;
}

// What the run ends with: the last measured record and every display window.
void PrintRunResults(TForm1& F)
{
    TRunLoop& loop = F.RunLoop().Loop;
    Print(QStringLiteral("records=%1").arg(loop.Stats().Records));
    Print(QStringLiteral("stored=%1").arg(loop.Stats().Stored));
    Print(QStringLiteral("timeouts=%1").arg(loop.Stats().Timeouts));
    Print(QStringLiteral("points_per_sweep=%1").arg(ZmWin->LastSwp->Nwanted()));
    const TZresults& r = ZmWin->Res;
    if (r.je_zm)
        Print(QStringLiteral("last_result=f_MHz:%1 mag:%2 pha:%3 pinc_W:%4 temp_C:%5")
                  .arg(r.FreD / 1e6, 0, 'f', 3)
                  .arg(r.Mag_m, 0, 'f', 4)
                  .arg(r.Pha_m, 0, 'f', 2)
                  .arg(r.Pinc, 0, 'f', 3)
                  .arg(r.Temp, 0, 'f', 1));
    int i = 0;
    for (QWidget* w : F.DisplayWindows()) {
        auto* d = qobject_cast<TGDisplForm*>(w);
        if (!d || !d->Dspl) continue;
        const TTraces& t = d->Dspl->TracesToDraw;
        const int32_t n = t.Count() > 0 ? t[0].TraceLength() : 0;
        QString line = QStringLiteral("display=%1 type=%2 points=%3").arg(i++).arg(d->Dspl->GetTypY()).arg(n);
        if (n > 0) line += QStringLiteral(" last_y=%1").arg(t[0].GetY(n - 1), 0, 'f', 4);
        Print(line);
    }
    // The "Measurement Results" window, when it is open, as it reads.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QWidget* res = w->objectName() == QLatin1String("ZeResForm") ? w : w->findChild<QWidget*>(QStringLiteral("ZeResForm"));
        if (!res) continue;
        QString line = QStringLiteral("results_window=");
        for (const char* n : {"pFre", "pMag", "edPha", "pPinc"})
            if (auto* l = res->findChild<QLabel*>(QLatin1String(n)))
                line += QStringLiteral("%1:%2 ").arg(QLatin1String(n), l->text().simplified().remove(QLatin1Char(' ')));
        Print(line.trimmed());
        break;
    }
}

// The control a user clicks for Name: a button of a tool window, or the tool bar
// button of a main-window item.
QWidget* ControlNamed(TForm1& F, const QString& Name)
{
    if (QAction* a = F.Item(Name))
        for (QToolBar* t : F.findChildren<QToolBar*>())
            if (QWidget* w = t->widgetForAction(a)) return w;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == Name && w->isVisible()) return w;
    return nullptr;
}

// Where on the screen each named control can be clicked ("widget=<name> x y"),
// or that it cannot ("widget=<name> missing" or "covered").
void PrintControls(TForm1& F, const QStringList& Names)
{
    for (const QString& n : Names) {
        QWidget* w = ControlNamed(F, n);
        if (!w) {
            Print(QStringLiteral("widget=%1 missing").arg(n));
            continue;
        }
        const QPoint c = w->mapToGlobal(w->rect().center());
        const bool seen = QApplication::widgetAt(c) == w;
        Print(seen ? QStringLiteral("widget=%1 %2 %3").arg(n).arg(c.x()).arg(c.y())
                   : QStringLiteral("widget=%1 covered").arg(n));
    }
}

// The close question as a box asks it, with its own event loop, in which the
// window system delivers a second close of the main window. The default answer
// comes after a moment; a box whose loop the program's quit ends has none.
int AskWithASecondClose(TForm1& F, int Default)
{
    if (QWindow* w = F.windowHandle()) QCoreApplication::postEvent(w, new QCloseEvent);
    QEventLoop box;
    bool answered = false;
    QTimer::singleShot(300, &box, [&] {
        answered = true;
        box.quit();
    });
    box.exec();
    return answered ? Default : -1;
}

// "E&xit" with a second close inside its question.
void CloseTwice(TForm1& F)
{
    g_closeQuestion = [&F](int Default) {
        g_closeQuestion = nullptr;
        return AskWithASecondClose(F, Default);
    };
    F.miExitClick();
}

void RunForMs(TForm1& F, int Ms, const QStringList& Show = {}, bool CloseInRun = false)
{
    if (!ZmWin) return;
    // The loop pumps messages between records: the timer ends it from inside.
    QTimer::singleShot(Ms, &F, [&F, CloseInRun] { CloseInRun ? CloseTwice(F) : F.KonciSweep(); });
    QMetaObject::Connection shown, status;
    if (!Show.isEmpty()) {
        // Once records stream, the controls to click; after every command the
        // single-shot window's status ("Fetch" OK), as it shows it.
        shown = QObject::connect(&RunEvents(), &TRunEvents::Result, &F, [&F, &shown, Show, n = 0]() mutable {
            if (++n < 20) return;
            QObject::disconnect(shown);
            PrintControls(F, Show);
        });
        auto* watch = new QObject(&F);
        QObject::connect(&RunEvents(), &TRunEvents::CommandStatusShown, watch,
                         [last = QString()](const QString& Text) mutable {
                             if (Text == last) return;
                             last = Text;
                             Print(QStringLiteral("trg_status=") + Text);
                         });
        QObject::connect(&RunEvents(), &TRunEvents::RunEnded, watch, &QObject::deleteLater);
    }
    Print(QStringLiteral("run=start"));
    F.miSweepClick();
    QObject::disconnect(shown);
    PrintRunResults(F);
}

void RunSweeps(TForm1& F, int N)
{
    if (!ZmWin) return;
    TRunLoop& loop = F.RunLoop().Loop;
    // "Fi&nish Sweep" holds the requested end until the current sweep is whole:
    // asking once the last sweep has begun gives exactly N sweeps.
    F.Item(QStringLiteral("miFinishSwp"))->setChecked(true);
    const int64_t wanted = ZmWin->LastSwp->Nwanted();
    // Every measured record is announced before it is stored.
    bool asked = false;
    const QMetaObject::Connection c = QObject::connect(&RunEvents(), &TRunEvents::Result, &F, [&] {
        if (!asked && loop.Stats().Stored > (N - 1) * wanted) {
            asked = true;
            F.KonciSweep();
        }
    });
    F.miSweepClick();
    QObject::disconnect(c);
    PrintRunResults(F);
}

// What a user finds of the windows: every child of the window area with its
// place there, its rectangle on the screen and whether it is shown ("child=x,y
// gx,gy,w,h shown|hidden Title"); what the Window menu lists and whether that
// menu is offered; which window items of View and Tuner are checked.
void PrintWindows(TForm1& F)
{
    for (QMdiSubWindow* s : F.MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        const QPoint g = s->mapToGlobal(QPoint(0, 0));
        const QString title = s->widget() ? s->widget()->windowTitle() : s->windowTitle();
        Print(QStringLiteral("child=%1,%2 %3,%4,%5,%6 %7 %8")
                  .arg(s->x()).arg(s->y()).arg(g.x()).arg(g.y()).arg(s->width()).arg(s->height())
                  .arg(s->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"), title));
    }
    auto opened = [](QMenu* M) {
        if (M) emit M->aboutToShow();
        return M ? M->actions() : QList<QAction*>();
    };
    QStringList listed, checked;
    for (QAction* a : opened(F.Menu(QStringLiteral("mWindow"))))
        if (a->property("zelWindowList").toBool() && !a->isSeparator()) listed << a->text().section(QLatin1Char(' '), 1);
    opened(F.Menu(QStringLiteral("mView")));
    opened(F.Menu(QStringLiteral("mTuner")));
    for (const char* n : {"miViewResMaxi", "miViewResMini", "miViewSysInfo", "miViewLogWin", "miViewSingleShot",
                          "miKaView", "miScenario"})
        if (QAction* a = F.Item(QString::fromLatin1(n)); a && a->isChecked()) checked << a->objectName();
    // The area's part in view on the screen, and its scroll bars that reach the rest.
    const QWidget* view = F.MdiArea->viewport();
    const QPoint v = view->mapToGlobal(QPoint(0, 0));
    Print(QStringLiteral("window_area=%1,%2,%3,%4%5%6")
              .arg(v.x()).arg(v.y()).arg(view->width()).arg(view->height())
              .arg(F.MdiArea->horizontalScrollBar()->isVisible() ? QStringLiteral(" hscroll") : QString(),
                   F.MdiArea->verticalScrollBar()->isVisible() ? QStringLiteral(" vscroll") : QString()));
    QMenu* window = F.Menu(QStringLiteral("mWindow"));
    Print(QStringLiteral("window_menu=") + (window && window->menuAction()->isVisible() ? QStringLiteral("shown")
                                                                                          : QStringLiteral("hidden")));
    Print(QStringLiteral("window_list=") + listed.join(QLatin1Char('|')));
    Print(QStringLiteral("view_checked=") + checked.join(QLatin1Char(',')));
    Print(QStringLiteral("main_title=") + F.windowTitle());
}

} // namespace

TAutomation TAutomation::FromArgs(const QStringList& Args)
{
    TAutomation a;
    for (const QString& s : Args) {
        if (s.startsWith(QLatin1String("--extra-port="))) a.ExtraPort = s.mid(13);
        else if (s.startsWith(QLatin1String("--run-sweeps="))) a.RunSweeps = s.mid(13).toInt();
        else if (s.startsWith(QLatin1String("--run-ms="))) a.RunMs = s.mid(9).toInt();
        else if (s.startsWith(QLatin1String("--idle-ms="))) a.IdleMs = s.mid(10).toInt();
        else if (s.startsWith(QLatin1String("--wait-dde-client="))) a.WaitDdeClientMs = s.mid(18).toInt();
        else if (s.startsWith(QLatin1String("--screenshot="))) a.Screenshot = s.mid(13);
        else if (s.startsWith(QLatin1String("--switch-to="))) a.SwitchTo = s.mid(12).toInt();
        else if (s.startsWith(QLatin1String("--show-during-run=")))
            a.ShowDuringRun = s.mid(18).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (s == QLatin1String("--quit-save")) a.QuitSave = true;
        else if (s == QLatin1String("--close-twice")) a.CloseTwice = true;
    }
    return a;
}

int TAutoPrompts::MessageDlg(const QString&, const QString& Text, MsgKind, const QStringList&, int DefaultButton,
                            const QString&)
{
    Print(QStringLiteral("message=") + QString(Text).replace(QLatin1String("\r\n"), QLatin1String(" ")));
    const int answer = DefaultButton < 0 ? 0 : DefaultButton;
    if (g_closeQuestion && Text.startsWith(QLatin1String("Terminate"))) return g_closeQuestion(answer);
    return answer;
}

void TAutoPrompts::TimedMsg(const QString& Text, int)
{
    Print(QStringLiteral("notice=") + QString(Text).replace(QLatin1String("\r\n"), QLatin1String(" ")));
}

void PrepareAutomation(const TAutomation& A, TLinkStarter* Starter)
{
    if (A.ExtraPort.isEmpty() || !Starter) return;
    Print(QStringLiteral("extra_port=") + Starter->UseAutomationPort(A.ExtraPort));
}

namespace {
// Tells every wait window shown, and every text of status panel 0 as it is
// painted: a text changed is painted at the next pass of the event loop, so no
// timer has to wake the program to look for it.
class TWaitWindowWatch : public QObject {
public:
    TWaitWindowWatch(TForm1& F) : QObject(&F), form_(F) {}
    bool eventFilter(QObject* O, QEvent* E) override
    {
        if (E->type() == QEvent::Show && Cakaj && O == Cakaj)
            Print(QStringLiteral("wait_window=") + QString(Cakaj->FullMsg).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        if (E->type() == QEvent::Paint && O == form_.StatusPanel(0)) ShowPanel();
        return false;
    }
    void ShowPanel()
    {
        const QString now = form_.StatusPanel(0) ? form_.StatusPanel(0)->text() : QString();
        if (now == last_) return;
        last_ = now;
        Print(QStringLiteral("panel0=") + now);
    }

private:
    TForm1& form_;
    QString last_;
};
} // namespace

void WatchPanels(TForm1& F)
{
    auto* w = new TWaitWindowWatch(F);
    qApp->installEventFilter(w);
    w->ShowPanel();
}

void RunAutomation(TForm1& F, const TAutomation& A)
{
    Print(QStringLiteral("startup=done"));
    Print(QStringLiteral("devices=%1 selected=%2 addr=%3").arg(CurrentZmCount()).arg(CurrentZmIndex()).arg(CurrentZmAddr()));
    Print(QStringLiteral("dde_server=%1").arg(F.Dde.IsOpen() ? QStringLiteral("open") : QStringLiteral("closed")));
    Settle(300);
    if (A.WaitDdeClientMs > 0) {
        // A client that is connected but has not yet subscribed would miss what
        // the run publishes.
        WaitFor([&F] { return F.Dde.ZeltoDdeTopic.SubscriberCount() > 0; }, A.WaitDdeClientMs);
        Print(QStringLiteral("dde_clients=%1").arg(F.Dde.ZeltoDdeTopic.ClientCount()));
    }
    if (A.IdleMs > 0) {
        // The program's own idle: its event loop sleeps until something happens.
        Print(QStringLiteral("idle=start"));
        QEventLoop idle;
        QTimer::singleShot(A.IdleMs, &idle, &QEventLoop::quit);
        idle.exec();
        Print(QStringLiteral("idle=done"));
    }
    if (A.RunSweeps > 0) RunSweeps(F, A.RunSweeps);
    if (A.RunMs > 0) RunForMs(F, A.RunMs, A.ShowDuringRun, A.CloseTwice);
    if (A.SwitchTo > 0) {
        F.SwitchToZelto(A.SwitchTo);
        Print(QStringLiteral("selected=%1 addr=%2").arg(CurrentZmIndex()).arg(CurrentZmAddr()));
        if (A.RunMs > 0) RunForMs(F, A.RunMs);
    }
    if (A.WaitDdeClientMs > 0 && (A.RunSweeps > 0 || A.RunMs > 0)) {
        // The newest text reaches a client that reads slowly only once it has
        // read the one before; a close before then would drop it.
        const bool sent = WaitFor([&F] { return F.Dde.ZeltoDdeTopic.BufferedBytes() == 0; }, A.WaitDdeClientMs);
        Print(QStringLiteral("dde_sent=%1").arg(sent ? QStringLiteral("all") : QStringLiteral("not all")));
    }
    if (!A.Screenshot.isEmpty()) {
        Settle(500);
        auto rect = [](const QWidget* W) {
            // On the screen, also for a child window.
            const QRect r = W->isWindow() ? W->frameGeometry() : QRect(W->mapToGlobal(QPoint(0, 0)), W->size());
            return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        Print(QStringLiteral("main_window=") + rect(&F));
        PrintWindows(F);
        if (QWidget* m = FormMngr.ZeMdlForm()) {
            Print(QStringLiteral("model_window=") + rect(m));
            // Where its frame stands in the client area (the place its section keeps).
            if (const QWidget* f = m->parentWidget(); f && f != F.MdiArea->viewport())
                Print(QStringLiteral("model_place=%1,%2").arg(f->x()).arg(f->y()));
        }
        QScreen* s = QGuiApplication::primaryScreen();
        const QPixmap p = s ? s->grabWindow(0) : QPixmap();
        // Platforms without a screen to grab give the main window alone.
        const QPixmap pic = p.isNull() ? F.grab() : p;
        Print(QStringLiteral("screenshot=%1").arg(pic.save(A.Screenshot) ? QStringLiteral("saved") : QStringLiteral("failed")));
    }
    // The program ends when its windows are gone.
    if (A.CloseTwice && A.RunMs <= 0) CloseTwice(F);
    if (A.QuitSave) {
        Settle(100);
        F.miExitClick();
        static const char* const names[] = {"None", "Saved", "SaveFailed", "Restored", "Removed", "KeptUnrestored"};
        Print(QStringLiteral("close=%1").arg(QString::fromLatin1(names[int(F.LastCloseOutcome())])));
        QCoreApplication::quit();
    }
}

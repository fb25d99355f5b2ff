#pragma once
// Every menu item and tool button of a main window, walked as a user would. Each
// item has its own expected effect, written as "what: detail":
//   "asks Input: <text>"      a question of that kind whose caption or text holds <text>
//   "sends: <call>"           the command layer's call on the scripted serial link
//   "frame: <func>/<code>"    a frame of the PC that reached the CAN device peer
//   "opens: <class> <title>"  a window (tool window or modal dialog) that appeared
//   "closes: <class>"         a window that was there and is gone
//   "checks: <item>=<0|1>"    a check mark that changed
//   "bar: <tool bar>=<0|1>"   a tool bar shown or hidden
//   "stores: <name>=<value>"  a value of the main window or the device object
//   "clipboard: image", "desktop: <url>", "draws: <traces>"
//   "nothing"                 the item rightly does nothing in this program
// and several effects that must all be seen are joined by " && ".
// An item passes only when its own effect is seen; one that does something else
// fails, and so does an enabled item without an expected effect.
#include "app/form_mngr.h"
#include "app/tools/file_commands/file_commands.h"
#include "common/help_dispatcher.h"
#include "device/plane_ext.h"
#include "device/sweeps.h"
#include "device/tuner_state.h"
#include "plots/gdispl_form.h"
#include "results_fixture.h"
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <map>

// One item's expected effect, and what puts the window in the state where the
// effect shows (run before the item is chosen, not counted as its effect).
struct WalkRow {
    WalkRow(const char* E = "", std::function<void(TForm1*)> B = {}) : Effect(QString::fromUtf8(E)), Before(std::move(B)) {}
    WalkRow(const QString& E, std::function<void(TForm1*)> B = {}) : Effect(E), Before(std::move(B)) {}
    QString Effect;
    std::function<void(TForm1*)> Before;
};
// A row that answers the next input box with Value before the item is chosen.
inline WalkRow Answer(const char* Effect, ScriptedPrompts& P, const QString& Value)
{
    return {Effect, [&P, Value](TForm1*) { P.QueueInput(Value); }};
}
using WalkTable = std::map<QString, WalkRow>;

// Why an item is off, and whether that reason holds now.
struct OffRule {
    const char* Why;
    std::function<bool()> Holds;
};
using OffRules = QMap<QString, OffRule>;

class MenuWalk : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        // The COM-port dialog tests a real line when it closes: its waits end by
        // their time-outs, so time has to pass.
        SetCurrentClock(&running);
        // Every question is answered with Cancel unless a row queues an answer;
        // the desktop is never asked to open anything.
        prompts.OnFail = {};
        // Help pages go to the same desktop; the program's windows are minimised first.
        oldHelp = MyHelp;
        MyHelp.Opener = [this](const QUrl& U) { return ToDesktop(U); };
        MyHelp.Minimizer = [this] { desktop << QStringLiteral("minimised"); };
    }
    void TearDown() override
    {
        MyHelp = oldHelp;
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
        SetCurrentClock(&clock);
    }

    // Items that end the program without a question or start the measurement run
    // are walked by their own tests: "Exit (no setup)" and its button by
    // SetupFile (main_form_setup_test), "&Run-Pause" and its button by MainRunLoop
    // (main_run_host_test), MainFormRun (main_form_sim_test) and the programs' end-to-end tests.
    static inline const QStringList NotWalked = {"miExitNoIni", "sbExitNoIni", "miSweep", "sbRun1"};

    // The frames of the PC that the CAN device peer took, as "function/code";
    // empty for the other links. A broadcast is "b<function>/<code>".
    virtual QStringList PeerFrames() { return {}; }
    // Waits until the peer took every frame the program wrote (CAN only).
    virtual void Settle() {}

    // ---- what the user can see ----
    struct Window {
        QPointer<QWidget> W;
        QString Class, Title;
    };
    struct Picture {
        size_t Prompts = 0, Calls = 0;
        int Frames = 0, Desktop = 0;
        QList<Window> Windows;
        QMap<QString, bool> Checks, Bars;
        QMap<QString, QString> Values;
        qint64 Clip = 0;
    };
    static QString ClassOf(QWidget* W)
    {
        if (auto* s = qobject_cast<QMdiSubWindow*>(W)) W = s->widget() ? s->widget() : W;
        return QString::fromLatin1(W->metaObject()->className());
    }
    static QString Stubs()
    {
        return QStringLiteral("%1,%2,%3").arg(StubPos[1]).arg(StubPos[2]).arg(StubPos[3]);
    }
    QMap<QString, QString> Values(TForm1* F)
    {
        QMap<QString, QString> v;
        v["PicTyp"] = QString::number(F->Settings().PicTyp);
        v["PicArea"] = QString::number(F->Settings().PicArea);
        v["Separator"] = F->Settings().SeparForTxtSave;
        v["BkgColor"] = QString::number(F->BkgColor);
        v["MS1"] = QString::number(MS1);
        if (ZmWin) {
            v["PtsPerSwp"] = QString::number(ZmWin->PtsPerSwp);
            v["MotRefreshMs"] = QString::number(ZmWin->MotRefreshMs);
            v["Waveform"] = QString::number(ZmWin->VarPar.Waveform);
            v["IsCntOn"] = QString::number(ZmWin->VarPar.IsCntOn);
            v["LastSweep"] = QString::number(ZmWin->LastSwp->Count());
            if (ZmWin->PlaneExt) v["PlaneExt"] = QString::number(ZmWin->PlaneExt->Value());
        }
        v["StubPos"] = Stubs();
        v["MainWidth"] = QString::number(F->width());
        return v;
    }
    Picture Take(TForm1* F)
    {
        Picture p;
        p.Prompts = prompts.Log().size();
        p.Calls = link.Calls.size();
        p.Frames = int(PeerFrames().size());
        p.Desktop = int(desktop.size());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != F) p.Windows << Window{w, ClassOf(w), w->windowTitle()};
        if (auto* mdi = F->findChild<QMdiArea*>())
            for (QMdiSubWindow* s : mdi->subWindowList())
                if (s->isVisible() && s->widget()) p.Windows << Window{s, ClassOf(s), s->windowTitle()};
        for (QAction* a : F->findChildren<QAction*>())
            if (a->isCheckable() && !a->objectName().isEmpty()) p.Checks[a->objectName()] = a->isChecked();
        for (QToolBar* t : F->findChildren<QToolBar*>()) p.Bars[t->objectName()] = t->isVisible();
        p.Values = Values(F);
        p.Clip = QGuiApplication::clipboard()->image().cacheKey();
        return p;
    }
    static QString KindName(ScriptedPrompts::Kind K)
    {
        switch (K) {
        case ScriptedPrompts::Kind::Message: return "asks Message";
        case ScriptedPrompts::Kind::Input: return "asks Input";
        case ScriptedPrompts::Kind::OpenFile: return "asks OpenFile";
        case ScriptedPrompts::Kind::SaveFile: return "asks SaveFile";
        case ScriptedPrompts::Kind::Font: return "asks Font";
        case ScriptedPrompts::Kind::Color: return "asks Color";
        case ScriptedPrompts::Kind::TimedMsg: return "asks TimedMsg";
        case ScriptedPrompts::Kind::Beep: return "asks Beep";
        }
        return {};
    }
    // What changed since B, in the words of the table.
    QStringList Seen(TForm1* F, const Picture& B, const QStringList& Modals)
    {
        QStringList s;
        const auto& log = prompts.Log();
        for (size_t i = B.Prompts; i < log.size(); ++i)
            s << KindName(log[i].kind) + ": " + log[i].Caption + " | " + QString(log[i].Text).replace("\r\n", " ") +
                     (log[i].Filter.isEmpty() ? QString() : " | " + log[i].Filter);
        for (size_t i = B.Calls; i < link.Calls.size(); ++i) {
            const QString& n = link.Calls[i].Name;
            if (n != "citaj_dekod" && n != "ClrRecordFlags" && n != "SetZmIndex") s << "sends: " + n;
        }
        const QStringList frames = PeerFrames();
        for (int i = B.Frames; i < frames.size(); ++i) s << "frame: " + frames[i];
        for (int i = B.Desktop; i < desktop.size(); ++i) s << "desktop: " + desktop[i];
        s << Modals;
        const Picture a = Take(F);
        for (const Window& w : a.Windows) {
            bool was = false;
            for (const Window& o : B.Windows) was |= o.W == w.W;
            if (!was) s << "opens: " + w.Class + " " + w.Title;
        }
        for (const Window& o : B.Windows) {
            bool is = false;
            for (const Window& w : a.Windows) is |= o.W == w.W;
            if (!is || !o.W) s << "closes: " + o.Class;
        }
        for (auto it = a.Checks.begin(); it != a.Checks.end(); ++it)
            if (B.Checks.contains(it.key()) && B.Checks[it.key()] != it.value())
                s << "checks: " + it.key() + "=" + QString::number(int(it.value()));
        for (auto it = a.Bars.begin(); it != a.Bars.end(); ++it)
            if (B.Bars.value(it.key()) != it.value()) s << "bar: " + it.key() + "=" + QString::number(int(it.value()));
        for (auto it = a.Values.begin(); it != a.Values.end(); ++it)
            if (B.Values.value(it.key()) != it.value()) s << "stores: " + it.key() + "=" + it.value();
        if (a.Clip != B.Clip && !QGuiApplication::clipboard()->image().isNull()) s << "clipboard: image";
        int drawn = 0;
        for (QWidget* w : F->DisplayWindows())
            if (auto* d = qobject_cast<TGDisplForm*>(w)) drawn += d->Dspl->TracesToDraw[0].TraceLength();
        if (drawn > 0) s << "draws: " + QString::number(drawn);
        return s;
    }
    // "what: detail" is seen when an entry of the same kind holds the detail;
    // effects joined by " && " must all be seen.
    static bool Holds(const QStringList& Seen, const QString& Want)
    {
        if (Want == "nothing") return Seen.isEmpty();
        if (Want.contains(" && ")) {
            for (const QString& w : Want.split(" && "))
                if (!Holds(Seen, w)) return false;
            return true;
        }
        const int c = Want.indexOf(':');
        const QString head = Want.left(c + 1), body = Want.mid(c + 1).trimmed();
        for (const QString& s : Seen)
            if (s.startsWith(head) && s.mid(head.size()).contains(body)) return true;
        return false;
    }

    // Chooses A and waits (generously) for its own effect; a modal dialog it
    // opens is noted and closed at once, which is its Cancel.
    QStringList Choose(TForm1* F, QAction* A, const WalkRow& Row)
    {
        // The tuner commands act on the tuner view: it is open unless a row says otherwise.
        if (F->TunerPresent && !FormMngr.AssignedFlag(tfKaPic)) F->Item("miKaView")->trigger();
        // A sweep to show, and displays that do not show it yet.
        if (ZmWin->LastSwp->Count() == 0) {
            if (Measured) ZmWin->LastSwp->Assign(*Measured);
            else FillSweep();
        }
        for (QWidget* w : F->DisplayWindows())
            if (auto* d = qobject_cast<TGDisplForm*>(w)) d->Dspl->TracesToDraw.VyprazdniVsetky();
        Flush();
        if (Row.Before) {
            Row.Before(F);
            Flush();
        }
        Settle();
        const Picture before = Take(F);
        QStringList modals;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                modals << "opens: " + ClassOf(m) + " " + m->windowTitle();
                m->close();
            }
        });
        closer.start();
        A->trigger();
        Flush();
        closer.stop();
        // A frame crosses to the peer's process and its log.
        Settle();
        return Seen(F, before, modals);
    }

    static void Collect(QMenu* M, QList<QAction*>& Out)
    {
        for (QAction* a : M->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            if (a->menu()) Collect(a->menu(), Out);
            else Out << a;
        }
    }
    static QList<QAction*> AllItems(TForm1* F)
    {
        QList<QAction*> all;
        for (QAction* top : F->menuBar()->actions())
            if (top->menu() && top->isVisible()) Collect(top->menu(), all);
        for (QToolBar* tb : F->findChildren<QToolBar*>())
            for (QAction* a : tb->actions())
                if (!a->isSeparator() && a->isVisible() && !a->objectName().isEmpty() && !all.contains(a)) all << a;
        return all;
    }

    static bool Cw() { return ZmWin->VarPar.Waveform == 0; }
    // The signal tool bar follows the waveform: what only sampled modes have is
    // off in CW, and the samples' own buttons need the samples shown.
    static OffRules SignalRules(TForm1* F)
    {
        auto samplesOff = [F] { return Cw() || !F->Item("sbSampl")->isChecked(); };
        return {{"sbFreeRun", {"free run is for sampled modes", Cw}},
                {"sbTrgLvl", {"the trigger is for sampled modes", Cw}},
                {"sbSampl", {"samples are for sampled modes", Cw}},
                {"sbOneShot", {"one shot needs the samples shown", samplesOff}},
                {"sbPreTrg", {"pre-trigger needs the samples shown", samplesOff}},
                {"sbFreqOnly", {"frequency-only is for CW", [] { return !Cw(); }}}};
    }

    // Walks every item of F: a disabled one must be off for a stated reason, an
    // enabled one must show the effect of its row.
    void Walk(TForm1* F, const WalkTable& Table, OffRules Off)
    {
        ASSERT_TRUE(F->PendingItems().isEmpty()) << F->PendingItems().join(' ').toStdString();
        const OffRules sig = SignalRules(F);
        for (auto it = sig.begin(); it != sig.end(); ++it) Off.insert(it.key(), it.value());
        QStringList walked;
        for (QAction* a : AllItems(F)) {
            const QString n = a->objectName();
            SCOPED_TRACE(n.toStdString() + " \"" + a->text().toStdString() + "\"");
            const bool ruled = Off.contains(n) && Off[n].Holds();
            if (!a->isEnabled()) {
                EXPECT_TRUE(ruled) << "disabled without a rule";
                continue;
            }
            EXPECT_FALSE(ruled) << "enabled although " << Off.value(n).Why;
            if (NotWalked.contains(n)) continue;
            walked << n;
            const auto row = Table.find(n);
            if (row == Table.end()) {
                ADD_FAILURE() << "no expected effect for this item; it did: "
                              << Choose(F, a, {}).join("; ").toStdString();
                continue;
            }
            const QStringList seen = Choose(F, a, row->second);
            EXPECT_TRUE(Holds(seen, row->second.Effect))
                << "expected " << row->second.Effect.toStdString() << "\n  saw: " << seen.join("; ").toStdString();
            EXPECT_TRUE(prompts.AllUsed()) << "an answer the row queued was never asked for";
        }
        // Every row names an item the walk reached: a row of an item that is gone,
        // hidden or disabled is a fault too.
        for (const auto& [name, row] : Table)
            EXPECT_TRUE(walked.contains(name)) << name.toStdString() << " was not walked (" << row.Effect.toStdString()
                                               << ")";
    }

    TMyHelp oldHelp;
    RunningClock running{1000};
    QStringList desktop;
    bool ToDesktop(const QUrl& U)
    {
        desktop << U.toString();
        return true;
    }
    // The folder commands hand their folders to the same desktop.
    TScopedFolderOpener opener{[this](const QUrl& U) { return ToDesktop(U); }};
    // A sweep of the link's own records, where the test's records do not fit.
    std::unique_ptr<TOneSweep> Measured;
};

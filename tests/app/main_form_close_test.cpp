// A second close of the main window while its close question is open, idle and
// during a run: the question stays the only decision, and the window closes (or
// stays) as answered. A close that comes while a handler waits or pumps events
// (the timed notice), and a tool window closed during a run, are carried out
// once that handler has returned, once.
#include "main_form_fixture.h"
#include "app/tools/tool_window.h"
#include "common/input_dialogs.h"
#include "common/qt_prompts.h"
#include "device/line_guard.h"
#include "platform/ini_file.h"
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace {

// Prompts whose close question, while it is open, gets a second close and lets
// the events run as the box's own event loop does.
class SecondCloseInQuestion : public ScriptedPrompts {
public:
    std::function<void()> InQuestion;

    int MessageDlg(const QString& Caption, const QString& Text, MsgKind Type, const QStringList& Buttons,
                   int DefaultButton, const QString& HelpTopic) override
    {
        if (Text.startsWith(QLatin1String("Terminate")) && InQuestion) {
            const auto act = std::move(InQuestion);
            InQuestion = nullptr;
            act();
        }
        return ScriptedPrompts::MessageDlg(Caption, Text, Type, Buttons, DefaultButton, HelpTopic);
    }
};

class SecondClose : public MainFormFixture {
protected:
    // Where the second close comes to: the native window, as the window system's
    // close box sends it, or the window itself.
    enum class To { NativeWindow, Widget };

    void SetUp() override
    {
        MainFormFixture::SetUp();
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        WriteIni("[ZeltoForm]\nPreTrig=5\n[Stray]\nK=1\n");
    }
    // The second close, delivered inside the question; notes whether the window was
    // still on the screen once its events had run.
    void ArmSecondClose(To Target)
    {
        sp.InQuestion = [this, Target] {
            QObject* to = Target == To::NativeWindow ? static_cast<QObject*>(form->windowHandle()) : form.data();
            ASSERT_NE(to, nullptr);
            QCoreApplication::postEvent(to, new QCloseEvent);
            // The box's own loop, until the close has come and what it posted has run.
            testenv::RunLoopThroughPosted();
            shownInQuestion = form && form->isVisible();
        };
    }
    int Questions() const { return int(sp.MessageTexts().count(QStringLiteral("Terminate ZelSoft?"))); }
    // What the answer left in the setup file.
    void ExpectSetupAsAnswered(const QString& Button)
    {
        EXPECT_FALSE(QFileInfo::exists(IniPath("Ka_rs.tmpini"))) << "the undo copy is gone";
        TIniFile back(IniPath());
        if (Button == Yes) {
            EXPECT_FALSE(back.SectionExists("Stray")) << "saved";
            EXPECT_EQ(back.ReadInteger("ZeltoForm", "PreTrig", -1), 5);
            EXPECT_TRUE(back.ValueExists("ZeltoForm", "Width"));
        } else {
            EXPECT_EQ(testenv::readFile(IniPath()), QByteArray("[ZeltoForm]\nPreTrig=5\n[Stray]\nK=1\n"))
                << "restored";
        }
    }

    SecondCloseInQuestion sp;
    ScopedPrompts spGuard{&sp};
    bool shownInQuestion = false;
    static inline const QString No = QStringLiteral("&No");
};

struct Case {
    const char* Name;
    QString Button;
    bool Closes;
};
const Case Answers[] = {
    {"Yes", QStringLiteral("&Yes"), true},
    {"No", QStringLiteral("&No"), false},
    {"without saving", QStringLiteral("&Terminate without saving setup"), true},
};

TEST_F(SecondClose, IdleTheAnswerDecides)
{
    for (const To target : {To::NativeWindow, To::Widget}) {
        for (const Case& c : Answers) {
            SCOPED_TRACE(std::string(c.Name) + (target == To::NativeWindow ? " / native window" : " / window"));
            WriteIni("[ZeltoForm]\nPreTrig=5\n[Stray]\nK=1\n");
            ScriptHealthyDevice(60);
            const int asked0 = Questions();
            TForm1* f = Started();
            ArmSecondClose(target);
            sp.QueueButton(c.Button);
            f->close();
            Flush();
            Flush();
            EXPECT_TRUE(shownInQuestion) << "the window stays while the question is open";
            EXPECT_EQ(Questions() - asked0, 1) << "asked once";
            if (!c.Closes) {
                ASSERT_FALSE(form.isNull());
                EXPECT_TRUE(form->isVisible()) << "No keeps the program";
                EXPECT_NE(form->windowHandle(), nullptr);
                sp.QueueButton(NoSave);
                form->close();
                Flush();
            }
            EXPECT_TRUE(form.isNull());
            ExpectSetupAsAnswered(c.Button);
        }
    }
}

// During a run the close comes through the loop's message pump; an answer that
// closes ends the run, and the window closes once the loop has returned.
TEST_F(SecondClose, DuringARunTheAnswerDecidesAndEndsTheRun)
{
    for (const To target : {To::NativeWindow, To::Widget}) {
        for (const Case& c : Answers) {
            SCOPED_TRACE(std::string(c.Name) + (target == To::NativeWindow ? " / native window" : " / window"));
            device.Renew(Serial, nullptr);
            WriteIni("[ZeltoForm]\nPreTrig=5\n[Stray]\nK=1\n");
            ScriptHealthyDevice(60);
            const int asked0 = Questions();
            TForm1* f = Started();
            link.PriradZmBuf(&ZmWin->Mdo);
            ZmWin->VarPar.Waveform = wfCw;
            int ticks = 0;
            bool runningAfterAnswer = false;
            QTimer t;
            t.setInterval(0);
            QObject::connect(&t, &QTimer::timeout, f, [&] {
                ++ticks;
                if (ticks == 2) {
                    ArmSecondClose(target);
                    sp.QueueButton(c.Button);
                    f->close();
                    runningAfterAnswer = !form.isNull() && f->IsSweeping() && !ZmWin->MaKoncit;
                } else if (ticks == 4) {
                    t.stop();
                    // The run ends here when the answer kept the program.
                    if (!c.Closes) f->KonciSweep();
                }
            });
            t.start();
            f->Item("miSweep")->trigger();
            t.stop();
            EXPECT_TRUE(shownInQuestion) << "the window stays while the question is open";
            EXPECT_EQ(Questions() - asked0, 1) << "asked once";
            EXPECT_EQ(runningAfterAnswer, !c.Closes);
            if (c.Closes) {
                EXPECT_LT(ticks, 4) << "the answer ended the run at its next test";
            }
            Flush();
            Flush();
            if (!c.Closes) {
                ASSERT_FALSE(form.isNull());
                EXPECT_FALSE(form->IsSweeping());
                EXPECT_TRUE(form->isVisible()) << "No keeps the program";
                sp.QueueButton(NoSave);
                form->close();
                Flush();
            }
            EXPECT_TRUE(form.isNull()) << "closed once the loop had returned";
            ExpectSetupAsAnswered(c.Button);
        }
    }
}

} // namespace

namespace {

// Prompts whose timed notice is the real one (its box and its own pump, for a
// short life) and that note whether the close question came while it was shown.
class RealTimedNotice : public ScriptedPrompts {
public:
    std::function<void()> BeforeNotice;
    bool InNotice = false, AskedInNotice = false;
    int Notices = 0;

    void TimedMsg(const QString& Msg, int Ms) override
    {
        ScriptedPrompts::TimedMsg(Msg, Ms);
        ++Notices;
        if (BeforeNotice) BeforeNotice();
        InNotice = true;
        QtPrompts().TimedMsg(Msg, 300);
        InNotice = false;
    }
    int MessageDlg(const QString& Caption, const QString& Text, MsgKind Type, const QStringList& Buttons,
                   int DefaultButton, const QString& HelpTopic) override
    {
        if (Text.startsWith(QLatin1String("Terminate")) && InNotice) AskedInNotice = true;
        return ScriptedPrompts::MessageDlg(Caption, Text, Type, Buttons, DefaultButton, HelpTopic);
    }
};

using DeferredClose = MainFormFixture;

// A wait on the line (passes that let timers run, as a command's wait does)
// until Done holds, and then until what ran so far has had its passes inside
// the wait too: two zero-time timers, each started once the one before it has
// fired, fire inside it. False when that takes longer than a generous deadline.
bool LineWaitUntil(const std::function<bool()>& Done)
{
    QElapsedTimer t;
    t.start();
    const auto waitFor = [&t](const std::function<bool()>& Cond) {
        while (!Cond()) {
            if (t.elapsed() > 20000) return false;
            PumpLineWaitEvents();
        }
        return true;
    };
    if (!waitFor(Done)) return false;
    for (int round = 0; round < 2; ++round) {
        bool fired = false;
        QObject scope;   // the timer goes with it should the deadline pass first
        QTimer::singleShot(0, &scope, [&fired] { fired = true; });
        if (!waitFor([&fired] { return fired; })) return false;
    }
    return true;
}

// The window system's close while a handler shows the timed notice (which pumps
// events): the close is asked once the handler has returned, never over the
// notice, and the handler still has its window and setup after the notice.
TEST_F(DeferredClose, ACloseDuringTheTimedNoticeIsAskedOnceTheHandlerHasReturned)
{
    RealTimedNotice sp;
    sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    ScopedPrompts guard(&sp);
    TForm1* f = Started();
    sp.BeforeNotice = [this] { QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent); };
    sp.QueueButton(Yes);
    bool handlerKeptItsWindow = false, handlerReturned = false;
    QTimer::singleShot(0, f, [&] {
        ShowTimedMsg(QStringLiteral("Stopped"), 500);
        handlerKeptItsWindow = !form.isNull() && form->isVisible() && form->SetupFile();
        handlerReturned = true;
    });
    ASSERT_TRUE(testenv::PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }));
    EXPECT_TRUE(handlerReturned);
    EXPECT_EQ(sp.Notices, 1);
    EXPECT_TRUE(handlerKeptItsWindow) << "nothing was closed under the notice's handler";
    EXPECT_FALSE(sp.AskedInNotice) << "not asked over the notice";
    EXPECT_EQ(sp.MessageTexts().count(QStringLiteral("Terminate ZelSoft?")), 1) << "asked once";
    EXPECT_TRUE(QFileInfo::exists(IniPath())) << "saved as answered";
}

// A tool window closed during a run is freed once the run has returned; the
// handler that ran the run then waits on the line at once (a command after the
// run): the window's close comes after that wait, once, not inside it.
TEST_F(DeferredClose, AToolWindowClosedInARunClosesAfterTheWaitThatFollowsTheRun)
{
    device.Renew(Serial, nullptr);
    ScriptHealthyDevice(60);
    TForm1* f = Started();
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    ASSERT_TRUE(FormMngr.ToggleForm(tfZeRes));
    QPointer<QWidget> tool = FormMngr.Form(tfZeRes);
    ASSERT_FALSE(tool.isNull());

    bool inWait = false;
    int closesAfterRun = 0, closesInWait = 0;
    bool runOver = false;
    // Counts the close events that reach the window once the run is over.
    struct CloseSpy : QObject {
        std::function<void()> OnClose;
        bool eventFilter(QObject*, QEvent* E) override
        {
            if (E->type() == QEvent::Close && OnClose) OnClose();
            return false;
        }
    } spy;
    spy.OnClose = [&] {
        if (!runOver) return;
        ++closesAfterRun;
        if (inWait) ++closesInWait;
    };
    tool->installEventFilter(&spy);

    int ticks = 0;
    QTimer t;
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, f, [&] {
        ++ticks;
        if (ticks == 2) {
            qobject_cast<TToolWindow*>(tool.data())->Frame()->close();
        } else if (ticks == 4) {
            t.stop();
            f->KonciSweep();
        }
    });
    t.start();
    f->Item("miSweep")->trigger();
    t.stop();
    runOver = true;
    ASSERT_FALSE(tool.isNull()) << "not freed under the run";
    // The wait of the command that follows the run in the same handler.
    inWait = true;
    ASSERT_TRUE(LineWaitUntil([] { return true; }));
    inWait = false;
    EXPECT_FALSE(tool.isNull()) << "not freed inside the wait";
    ASSERT_TRUE(testenv::PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tool.isNull();
    }));
    EXPECT_EQ(closesInWait, 0);
    EXPECT_EQ(closesAfterRun, 1) << "closed once";
    EXPECT_EQ(FormMngr.Form(tfZeRes), nullptr);
    CloseWith(NoSave);
}

// A tool window closed by a timer that fires inside a wait on the line (the wait
// lets timers run): closed once the wait has ended, not under it.
TEST_F(DeferredClose, AToolWindowClosedInsideAWaitClosesOnceTheWaitHasEnded)
{
    Started();
    ASSERT_TRUE(FormMngr.ToggleForm(tfZeRes));
    QPointer<QWidget> tool = FormMngr.Form(tfZeRes);
    ASSERT_FALSE(tool.isNull());
    bool closeRan = false, shownAfterItsClose = false;
    QTimer::singleShot(0, tool, [&] {
        tool->close();
        closeRan = true;
        shownAfterItsClose = tool && tool->isVisible();
    });
    ASSERT_TRUE(LineWaitUntil([&] { return closeRan; }));
    EXPECT_TRUE(shownAfterItsClose) << "not closed inside the wait";
    ASSERT_TRUE(testenv::PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tool.isNull();
    }));
    EXPECT_EQ(FormMngr.Form(tfZeRes), nullptr);
    CloseWith(NoSave);
}

} // namespace

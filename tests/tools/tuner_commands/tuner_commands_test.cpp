// The Tuner menu's commands driven through their items on a started main
// window: what goes to the scripted device, what is stored, what is put back
// after a failure, the identity gate and the reports shown.
#include "app/form_mngr.h"
#include "app/tools/sys_info/sys_info_form.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

namespace {

using K = ScriptedPrompts::Kind;

// Presses the Tuner menu's items by name and compares the calls the scripted link recorded with
// the global tuner state and the last message shown. The fixture starts the main window, gives the
// autotune state known values and then empties the call list, so a test sees its own traffic. A
// test queues prompt answers, buttons and device replies first and calls Choose after that,
// because its checks follow the call directly. The prompts keep their history from one command to
// the next, so the Last helpers read the newest entry of a kind.
class TunerCommands : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Started();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use form
        // without checking it.
        ASSERT_TRUE(form);
        // The autotune record is global and outlives a test, so it is emptied before the known
        // values go in. The fields left at zero matter too: the cases expect WaitRF to start at 0
        // and the autotune switch to start off.
        AtunPar = TAutoTun{};
        AtunPar.Targ_mU = 100;
        AtunPar.Toler_mU = 50;
        // The pause is kept in units of 10 ms, so 12 here is the 120 that a user answers in
        // milliseconds.
        AtunPar.Pause_10ms = 12;
        AtunPar.Smooth = 4;
        AtunPar.Delay5b = 3;
        SrchStp.HystDg = 20;
        ZmWin->MotRefreshMs = 250;
        // Drops what starting the window sent, so counts and traffic lists begin at zero.
        link.ClearCalls();
    }
    void TearDown() override
    {
        // Closed windows are deleted later through the event loop, so they are flushed out while
        // the base fixture's window and link still exist.
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
    }
    TKaPic* OpenTunerView()
    {
        // An ASSERT cannot be used in a function that returns a value, so a missing view is
        // recorded here and the callers stop on the null pointer. The call list is emptied after
        // opening, which keeps the view's own start-up traffic out of the test.
        Choose("miKaView");
        auto* v = qobject_cast<TKaPic*>(FormMngr.Form(tfKaPic));
        EXPECT_NE(v, nullptr);
        link.ClearCalls();
        return v;
    }
    QString LastNotice() const
    {
        // Success is reported by a timed message. An empty string means none has been shown so
        // far, not that the last command was silent.
        const auto n = prompts.Of(K::TimedMsg);
        return n.empty() ? QString() : n.back().Text;
    }
    QString LastBox() const
    {
        // Failures and refusals come in a message box that waits for a button, so a test expecting
        // one must queue a button first.
        const QStringList m = prompts.MessageTexts();
        return m.isEmpty() ? QString() : m.back();
    }
    QString LastInputPrompt() const
    {
        const auto n = prompts.Of(K::Input);
        return n.empty() ? QString() : n.back().Text;
    }
};

// Each autotune item runs its own prompt: the answer goes out in its place of
// the parameters, a failed send puts the old value back.
TEST_F(TunerCommands, AutotunePromptsSendStoreAndPutBack)
{
    // One row drives both rounds. When the device accepts, stored() must equal sent; when it
    // fails, stored() must equal before.
    struct Case {
        const char* item;
        const char* prompt;     // start of the question; null: no question
        const char* answer;
        const char* call;       // the link call that carries the value
        size_t arg;             // its argument holding the value
        int64_t sent;
        // A function rather than a value, because the global has to be read after the command has
        // run.
        std::function<int()> stored;
        int before;
        const char* report;
    };
    // The tolerance answer 1500 is limited to 1000 before it is sent. The pause answer 125 ms
    // becomes 12 units of 10 ms, the value already stored, and is still sent because 125 differs
    // from the 120 on offer. Wait for RF has no question: the item flips 0 to 1.
    const Case cases[] = {
        {"miTarget", "Reflection coefficient target", "437", "set_at_params", 4, 437,
         [] { return int(AtunPar.Targ_mU); }, 100, "Target"},
        {"miToler", "Reflection coefficient tolerance", "1500", "set_at_params", 0, 1000,
         [] { return int(AtunPar.Toler_mU); }, 50, "Tolerance"},
        {"miTunPause", "Tuning pause (ms)", "125", "set_at_params", 1, 12,
         [] { return int(AtunPar.Pause_10ms); }, 12, "Tuning pause"},
        {"miKaSmooth", "Smoothing count", "9", "set_at_params", 2, 9, [] { return int(AtunPar.Smooth); }, 4, "Smoothing count"},
        {"miWaitRF", nullptr, nullptr, "set_at_params", 3, 1, [] { return int(AtunPar.WaitRF); }, 0, "Wait for RF"},
        {"miKaDelay", "Tuning delay after microwave power onset", "7", "set_at_params", 5, 7,
         [] { return int(AtunPar.Delay5b); }, 3, "Tuning delay"},
        {"miHyst", "Hysteresis for stubs 1-3 swapping", "33", "set_hyst", 0, 33,
         [] { return int(SrchStp.HystDg); }, 20, "Hysteresis"},
    };
    // The accepting round runs first. Both rounds need the same starting values, which is why each
    // success is undone at the end of its case.
    for (const bool fails : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.item) + (fails ? " failing" : ""));
            link.ClearCalls();
            if (c.answer) prompts.QueueInput(QString::fromLatin1(c.answer));
            if (fails) {
                // The failure is queued for this one call name, and button 0 answers the box that
                // reports it.
                link.Queue(QString::fromLatin1(c.call), Ans::Fail());
                prompts.QueueButton(0);
            }
            Choose(c.item);
            if (c.prompt) {
                EXPECT_TRUE(LastInputPrompt().startsWith(QString::fromLatin1(c.prompt)))
                    << LastInputPrompt().toStdString();
            }
            const auto calls = link.CallsOf(QString::fromLatin1(c.call));
            // Exactly one call is required, so a command that resent the value after a failure
            // would be caught here.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].Args.at(c.arg), c.sent);
            // For the tolerance this means 1000 after a success and 50 after a failure, although
            // 1000 was sent both times.
            EXPECT_EQ(c.stored(), fails ? c.before : int(c.sent));
            // Builds for example "Target" command OK, with the quotation marks as part of the
            // text.
            const QString name = QLatin1Char('"') + QString::fromLatin1(c.report) + QStringLiteral("\" command ");
            EXPECT_EQ(fails ? LastBox() : LastNotice(), name + (fails ? "fail: please retry" : "OK"));
            // Put the value of the case back for the next round.
            if (!fails) {
                // A failed command has restored its own value, so this is needed after a success
                // alone. Without it Wait for RF would stand at 1 in the failing round and the item
                // would send 0 instead of 1.
                AtunPar.Targ_mU = 100, AtunPar.Toler_mU = 50, AtunPar.Pause_10ms = 12, AtunPar.Smooth = 4;
                AtunPar.WaitRF = 0, AtunPar.Delay5b = 3, SrchStp.HystDg = 20;
            }
        }
    }
    // A leftover answer would mean that some item did not ask its question or did not show its
    // failure box.
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(TunerCommands, AnUnchangedAnswerSendsAndShowsNothing)
{
    // An item still listed as pending would also send nothing, and the checks below would pass for
    // the wrong reason.
    for (const char* n : {"miAllHome", "miRead", "miAtActive", "miTarget", "miToler", "miTunPause", "miKaSmooth",
                          "miWaitRF", "miKaDelay", "miHyst", "miAtDefaults", "miMrefresh"})
        EXPECT_FALSE(form->PendingItems().contains(n)) << n;
    // Each answer repeats the value from SetUp in the unit of its question, so the pause is 120
    // for the stored 12. Wait for RF is absent because it has no answer to leave unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"miTarget", "100"}, {"miToler", "50"}, {"miTunPause", "120"}, {"miKaSmooth", "4"},
        {"miKaDelay", "3"},  {"miHyst", "20"},  {"miMrefresh", "250"}};
    for (const auto& [item, answer] : cases) {
        SCOPED_TRACE(item);
        prompts.QueueInput(QString::fromLatin1(answer));
        Choose(item);
    }
    // Checked once after the loop: a single call from any of the cases would show up in this list.
    EXPECT_EQ(link.TrafficNames(), QStringList());
    EXPECT_TRUE(prompts.Of(K::TimedMsg).empty());
    EXPECT_TRUE(prompts.MessageTexts().isEmpty());
    EXPECT_EQ(ZmWin->MotRefreshMs, 250);
}

TEST_F(TunerCommands, DefaultsKeepTheSwitchAndAskFirst)
{
    // The switch is part of the same record as the parameters. Turning it on first shows whether
    // restoring the defaults overwrites it.
    SetAtOn(AtunPar, 1);
    // Answering No must leave both the device and the stored parameters alone, hence the empty
    // traffic and the target still at 100.
    prompts.QueueButton(BtnNo);
    Choose("miAtDefaults");
    EXPECT_EQ(link.TrafficNames(), QStringList());
    EXPECT_EQ(AtunPar.Targ_mU, 100);
    prompts.QueueButton(BtnYes);
    Choose("miAtDefaults");
    EXPECT_EQ(prompts.MessageTexts().front(),
              QStringLiteral("Set autotune parameters to defaults\r\n(except Max tune Mag) ?"));
    // The hysteresis is kept outside the autotune record and has its own link call, so the
    // defaults need two sends.
    EXPECT_EQ(link.Count("set_at_params"), 1);
    EXPECT_EQ(link.Count("set_hyst"), 1);
    EXPECT_EQ(GetAtOn(AtunPar), 1);
    EXPECT_EQ(LastNotice(), QStringLiteral("\"Autotune Defaults\" command OK"));
}

// The open windows follow a changed parameter; closed ones are not made.
TEST_F(TunerCommands, AChangedParameterReachesTheOpenWindows)
{
    // This change happens with no system information window open, and the command must not create
    // one.
    prompts.QueueInput("437");
    Choose("miTarget");
    EXPECT_EQ(FormMngr.Form(tfSysInfo), nullptr);
    Choose("miViewSysInfo");
    auto* s = qobject_cast<TSysInfoForm*>(FormMngr.Form(tfSysInfo));
    ASSERT_NE(s, nullptr);
    // Looks for the text anywhere in the autotune table, so the test does not depend on the row.
    // Cells without an item are null and are skipped, and contains also accepts a value that has
    // other text around it.
    auto shows = [s](const QString& Text) {
        for (int r = 0; r < s->sgAuto->rowCount(); ++r)
            for (int c = 0; c < s->sgAuto->columnCount(); ++c)
                if (s->sgAuto->item(r, c) && s->sgAuto->item(r, c)->text().contains(Text)) return true;
        return false;
    };
    EXPECT_TRUE(shows("437"));
    // The window is open now, so the new value must appear without reopening it, and the old one
    // must be gone.
    prompts.QueueInput("612");
    Choose("miTarget");
    EXPECT_TRUE(shows("612"));
    EXPECT_FALSE(shows("437"));
}

TEST_F(TunerCommands, AutotuneSwitchReportsAndSetsTheViewButton)
{
    // The view has to be open before the switching starts, because its button is compared after
    // each case.
    TKaPic* v = OpenTunerView();
    ASSERT_TRUE(v);
    struct Case { const char* name; bool fails; bool idFail; int onAfter; const char* text; };
    // The cases build on each other: 0 becomes 1, a failed switch-off leaves 1, a good one gives
    // 0, and the identity error keeps 0. Changing their order would change the expected values.
    const Case cases[] = {
        {"on", false, false, 1, "\"Autotune ON/OFF\" command OK"},
        {"off fails", true, false, 1, "\"Autotune ON/OFF\" command fail: please retry"},
        {"off", false, false, 0, "\"Autotune ON/OFF\" command OK"},
        {"identity error", false, true, 0, "\"Autotune ON/OFF\" command disabled\r\ndue to ZELTO Identity Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.ClearCalls();
        ZmWin->IdFail = c.idFail;
        // Read before the command, since the item asks for the opposite of the present state.
        const int before = GetAtOn(AtunPar);
        // The device answers the state it is in.
        link.Queue("set_at", c.fails ? Ans::Fail() : Ans::Ok({before ? 0 : 1}));
        // Both the failure and the refusal show a box; a success needs no button.
        if (c.fails || c.idFail) prompts.QueueButton(0);
        Choose("miAtActive");
        const auto sent = link.CallsOf("set_at");
        // The gate stops the command before the link, so the answer queued above stays unused in
        // this last case.
        if (c.idFail) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].Args[0], before ? 0 : 1);
        }
        EXPECT_EQ(GetAtOn(AtunPar), c.onAfter);
        // The view's button must follow the state the device is really in, so after a failed
        // switch-off it stays pressed.
        EXPECT_EQ(v->sbAuto->isChecked(), c.onAfter == 1);
        EXPECT_EQ(c.fails || c.idFail ? LastBox() : LastNotice(), QString::fromLatin1(c.text));
    }
    ZmWin->IdFail = false;
}

TEST_F(TunerCommands, MotorsRefreshPeriod)
{
    struct Case {
        const char* name;
        const char* answer;   // null: the gate refuses before asking
        bool fails;
        bool idFail;
        int64_t sent;         // -1: nothing sent
        int stored;
        const char* text;     // the report; null: none
    };
    // The period is limited to the range named in the question, so 70000 is sent and stored as
    // 65535. When the device refuses 100, the stored value returns to 250.
    const Case cases[] = {
        {"taken", "100", false, false, 100, 100, "\"Motors Refresh Period\" command OK"},
        {"clamped", "70000", false, false, 65535, 65535, "\"Motors Refresh Period\" command OK"},
        {"refused by the device", "100", true, false, 100, 250, "\"Motors Refresh Period\" command fail: please retry"},
        {"identity error", nullptr, false, true, -1, 250,
         "\"Motors Refresh Period\" command disabled\r\ndue to ZELTO Identity Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.ClearCalls();
        // Set again for each case. After the first one the value is 100, and the refused case
        // answers 100 too, which would count as unchanged and send nothing.
        ZmWin->MotRefreshMs = 250;
        ZmWin->IdFail = c.idFail;
        // The prompts keep earlier questions, so the check compares counts to see whether this
        // case asked anything.
        const size_t inputs = prompts.Of(K::Input).size();
        if (c.answer) prompts.QueueInput(QString::fromLatin1(c.answer));
        if (c.fails) link.Queue("mot_refresh", Ans::Fail());
        if (c.fails || c.idFail) prompts.QueueButton(0);
        Choose("miMrefresh");
        EXPECT_EQ(prompts.Of(K::Input).size(), inputs + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(LastInputPrompt().toStdString(), "Period [ms] of sending motors data (0 to 65535):");
        }
        const auto sent = link.CallsOf("mot_refresh");
        if (c.sent < 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].Args[0], c.sent);
        }
        EXPECT_EQ(ZmWin->MotRefreshMs, c.stored);
        EXPECT_EQ(c.fails || c.idFail ? LastBox() : LastNotice(), QString::fromLatin1(c.text));
    }
    ZmWin->IdFail = false;
}

TEST_F(TunerCommands, HomeAndReadNeedTheTunerView)
{
    // With no tuner view open both items are silent, without even a message.
    Choose("miAllHome");
    Choose("miRead");
    EXPECT_EQ(link.TrafficNames(), QStringList());

    TKaPic* v = OpenTunerView();
    ASSERT_TRUE(v);
    // Makes a reply that writes stub 1's position as it is delivered. P is captured by value
    // because the function runs after moveTo has returned.
    auto moveTo = [](int32_t P) {
        Ans a;
        a.Side = [P] { StubPos[1] = P; };
        return a;
    };
    link.Queue("read_stub_pos", moveTo(1234));
    Choose("miRead");
    EXPECT_EQ(link.TrafficNames(), QStringList{"read_stub_pos"});
    // The expected text comes from the view's own formatting and current unit, so the test does
    // not depend on the unit.
    const QString shown = v->ShowIndic(1234, v->fIndic);
    EXPECT_EQ(v->lbMotor[1]->text(), shown);
    // A failed read reports nothing and leaves the positions shown.
    Ans bad = moveTo(99);
    // The reply carries an error and also a new position, 99, so a view that drew after a failed
    // read would give itself away.
    bad.Result = 1;
    link.Queue("read_stub_pos", bad);
    Choose("miRead");
    EXPECT_EQ(v->lbMotor[1]->text(), shown);
    EXPECT_TRUE(prompts.MessageTexts().isEmpty());

    link.ClearCalls();
    link.Queue("read_stub_pos", moveTo(0));
    Choose("miAllHome");
    // Homing comes first and the read second, because the labels must show where the stubs stand
    // after the move.
    EXPECT_EQ(link.TrafficNames(), (QStringList{"init_mot_all", "read_stub_pos"}));
    EXPECT_EQ(v->lbMotor[1]->text(), v->ShowIndic(0, v->fIndic));
}

} // namespace

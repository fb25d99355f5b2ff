// The single-shot commands window against the scripted link: what each button
// sends, the status panels and the counter, the Run-Stop steps on failure, the
// stub and motor displays.
#include "support/tool_host.h"
#include "app/form_mngr.h"
#include "app/tools/results_window/results_window.h"
#include "app/tools/single_shot/single_shot.h"
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "device/tuner_records.h"
#include "device/tuner_state.h"
#include "platform/ini_file.h"
#include "scripted_link.h"
#include "support/test_env.h"
#include "tools/tool_window_fixture.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Clicks the buttons of the single-shot window and compares the calls recorded by the scripted
// link, the status bar and the displays with what is expected. A click sends through the link,
// takes the next queued answer or the default, and reports its outcome in the status panel, while
// the counter panel numbers the commands. The window also listens to the motor records emitted by
// RunEvents. Link answers and prompt buttons have to be queued before the click that uses them,
// and device state such as StubPos, MS1 and RunState is global, so the tests set what they rely
// on.
class SingleShotTest : public ToolWindowFixture<TTrgForm> {
protected:
    QString Status() const { return w->SBarPanel[2]->text(); }
    QString Count() const { return w->SBarPanel[1]->text(); }
    std::vector<LinkCall> Commands() const { return link.CallsOf(QStringLiteral("Command")); }
};

TEST_F(SingleShotTest, CreationState)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Single-Shot Commands"));
    EXPECT_EQ(w->SBarPanel[0]->text(), QStringLiteral("Command #/Status:"));
    EXPECT_TRUE(Count().isEmpty());
    EXPECT_TRUE(Status().isEmpty());
    EXPECT_FALSE(w->bPing->isVisible());
    EXPECT_TRUE(w->gbTuner->isVisible());
    // The boxes start grey because no query has yet told the window the device's state.
    for (QCheckBox* c : {w->cbRunning, w->cbSending, w->cbAutotune})
        EXPECT_EQ(c->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(w->bRunStop->isDefault());
    EXPECT_EQ(w->lbUnit->text(), QStringLiteral("mm"));
}

TEST_F(SingleShotTest, EachRecordButtonSendsItsCommand)
{
    // Button is a pointer to member, applied to the window under test at the click. Cmd and Resp
    // are compared with arguments 0 and 3 of the recorded call.
    struct Case { QPushButton* TTrgForm::*Button; int Cmd; int Resp; bool Stopped; const char* Name; };
    const Case cases[] = {
        {&TTrgForm::bMeas, 85, 1, true, "Measure"},
        {&TTrgForm::bFetch, 39, 1, false, "Fetch"},
        {&TTrgForm::bClrFifo, 84, 5, false, "Clear Zelto FIFO"},
        {&TTrgForm::bMeaTun, 88, 3, true, "Measure & Tune"},
        {&TTrgForm::bMeaTunMea, 89, 3, true, "Measure-Tune-Measure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (bool fail : {false, true}) {
            link.ClearCalls();
            if (fail) link.Queue(QStringLiteral("Command"), Ans::Fail());
            QTest::mouseClick((*w).*c.Button, Qt::LeftButton);
            const auto cmds = Commands();
            // Exactly one call is expected in the failing pass too: a failed command is not
            // repeated.
            ASSERT_EQ(cmds.size(), 1u);
            EXPECT_EQ(cmds[0].Args[0], c.Cmd);
            // Checked in both passes, so the stop goes out whether or not the command itself then
            // succeeds.
            EXPECT_EQ(cmds[0].Args[3], c.Resp);
            // The stopped commands stop the device first and restore it afterwards.
            EXPECT_EQ(link.Count(QStringLiteral("zel_stop")) > 0, c.Stopped);
            EXPECT_EQ(Status(), QStringLiteral("\"%1\" %2").arg(QString::fromLatin1(c.Name), fail ? "FAIL" : "OK"));
        }
    }
}

TEST_F(SingleShotTest, CounterWrapsAfter255)
{
    // Refresh leaves the counter panel empty, so the first real command below is number 001.
    QTest::mouseClick(w->bRefresh, Qt::LeftButton);  // no command, no status
    EXPECT_TRUE(Count().isEmpty());
    QTest::mouseClick(w->bClrFifo, Qt::LeftButton);
    EXPECT_EQ(Count(), QStringLiteral("001"));
    // ShowCmdStatus does the counting itself: from 254 it shows 255, and the next command wraps to
    // 000. An empty command name is shown as (n.a.).
    w->CmdCount = 254;
    w->ShowCmdStatus(QString(), true);
    EXPECT_EQ(Count(), QStringLiteral("255"));
    EXPECT_EQ(Status(), QStringLiteral("(n.a.)"));
    QTest::mouseClick(w->bClrFifo, Qt::LeftButton);
    EXPECT_EQ(Count(), QStringLiteral("000"));
}

// The letters before the name tell which steps failed: G the first state query, S the stop or
// start, Q the second query. They add up, so a failed query followed by a failed stop reads GS.
TEST_F(SingleShotTest, RunStopStepsOnFailure)
{
    struct Case {
        const char* What;
        std::vector<Ans> RunSend;  // answers of the state queries, in order
        // The first answer picks the move: a running device is stopped and a stopped one started.
        // When the query fails the state is unknown and the device is stopped.
        const char* Move;          // "zel_stop" or "zel_start"
        bool MoveFails;
        const char* Status;
    };
    const Case cases[] = {
        {"all steps succeed", {Ans::Ok({1, 1}), Ans::Ok({0, 1})}, "zel_stop", false, "\"Run/Stop\" OK"},
        {"starts a stopped device", {Ans::Ok({0, 0}), Ans::Ok({1, 1})}, "zel_start", false, "\"Run/Stop\" OK"},
        {"query fails: stopped anyway", {Ans::Fail(), Ans::Ok({0, 0})}, "zel_stop", false, "\"G Run/Stop\" FAIL"},
        {"query and stop fail", {Ans::Fail()}, "zel_stop", true, "\"GS Run/Stop\" FAIL"},
        {"start fails", {Ans::Ok({0, 0})}, "zel_start", true, "\"S Run/Stop\" FAIL"},
        {"second query fails", {Ans::Ok({0, 0}), Ans::Fail()}, "zel_start", false, "\"Q Run/Stop\" FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Removes the failing default of an earlier row. Otherwise zel_start, made to fail in the
        // fifth row, would also fail in the sixth, where only the second query may.
        link.ResetScript();
        link.ClearCalls();
        for (const Ans& a : c.RunSend) link.Queue(QStringLiteral("set_run_send"), a);
        if (c.MoveFails) {
            link.SetDefault(QString::fromLatin1(c.Move), Ans::Fail());
            // A failed move brings up a prompt, which Abort answers; the move is then not tried
            // again, so its count stays at 1.
            prompts.QueueButton(QStringLiteral("Abort"));
        }
        QTest::mouseClick(w->bRunStop, Qt::LeftButton);
        EXPECT_EQ(link.Count(QString::fromLatin1(c.Move)), 1);
        EXPECT_EQ(Status(), QString::fromLatin1(c.Status));
    }
    // Proves that the prompt really came up in both rows with a failing move.
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(SingleShotTest, QueryAndSetRunSend)
{
    // The first value of the answer is the run state and the second the send state.
    link.Queue(QStringLiteral("set_run_send"), Ans::Ok({1, 0}));
    QTest::mouseClick(w->bQueryRS, Qt::LeftButton);
    EXPECT_EQ(w->cbRunning->checkState(), Qt::Checked);
    EXPECT_EQ(w->cbSending->checkState(), Qt::Unchecked);
    EXPECT_EQ(w->bRunStop->toolTip(), QStringLiteral("Pause monitoring (ZELTO remains running)"));
    EXPECT_EQ(RunState[1], 1);
    EXPECT_EQ(SendState[1], 0);
    EXPECT_EQ(Status(), QStringLiteral("\"Query Run/Send\" OK"));
    // A grey box counts as unchecked.
    w->cbRunning->setCheckState(Qt::PartiallyChecked);
    w->cbSending->setCheckState(Qt::Checked);
    link.ClearCalls();
    QTest::mouseClick(w->bSetRS, Qt::LeftButton);
    const auto calls = link.CallsOf(QStringLiteral("set_run_send"));
    ASSERT_EQ(calls.size(), 1u);
    // The grey Running box goes out as 0 and the checked Sending box as 1; the globals then follow
    // what was set.
    EXPECT_EQ(calls[0].Args[0], 0);
    EXPECT_EQ(calls[0].Args[1], 1);
    EXPECT_EQ(RunState[1], 0);
    EXPECT_EQ(SendState[1], 1);
    EXPECT_EQ(Status(), QStringLiteral("\"Set Run/Send\" OK"));
    // A failed query leaves the boxes as they were.
    link.Queue(QStringLiteral("set_run_send"), Ans::Fail());
    QTest::mouseClick(w->bQueryRS, Qt::LeftButton);
    EXPECT_EQ(w->cbSending->checkState(), Qt::Checked);
    EXPECT_EQ(Status(), QStringLiteral("\"Query Run/Send\" FAIL"));
}

TEST_F(SingleShotTest, AutotuneAndTimeouts)
{
    // Starts from off, so that the 1 read back below can only come from the click.
    SetAtOn(AtunPar, 0);
    w->cbAutotune->setCheckState(Qt::Checked);
    link.Queue(QStringLiteral("set_at"), Ans::Ok({1}));
    QTest::mouseClick(w->bSetAt, Qt::LeftButton);
    ASSERT_EQ(link.Count(QStringLiteral("set_at")), 1);
    EXPECT_EQ(link.CallsOf(QStringLiteral("set_at"))[0].Args[0], 1);
    EXPECT_EQ(GetAtOn(AtunPar), 1);
    EXPECT_EQ(Status(), QStringLiteral("\"Autotune ON/OFF\" OK"));
    // The query sends 2 (in the link's form) and shows the flag as it stands even on failure.
    link.Queue(QStringLiteral("set_at"), Ans::Fail());
    QTest::mouseClick(w->bQueryAt, Qt::LeftButton);
    // The calls were not cleared, so index 0 is still the set command and index 1 is the query.
    EXPECT_EQ(link.CallsOf(QStringLiteral("set_at"))[1].Args[0], 5);
    EXPECT_EQ(w->cbAutotune->checkState(), Qt::Checked);
    EXPECT_EQ(Status(), QStringLiteral("\"Query Autotune\" FAIL"));

    link.Queue(QStringLiteral("query_timeouts"), Ans::Ok({3000, 12000}));
    QTest::mouseClick(w->bQueryTout, Qt::LeftButton);
    EXPECT_EQ(w->lbToutZm->text(), QStringLiteral("3000"));
    EXPECT_EQ(w->lbToutMot->text(), QStringLiteral("12000"));
    link.Queue(QStringLiteral("query_timeouts"), Ans::Fail());
    QTest::mouseClick(w->bQueryTout, Qt::LeftButton);
    // The failed query leaves the earlier figures on show.
    EXPECT_EQ(w->lbToutZm->text(), QStringLiteral("3000"));
    EXPECT_EQ(Status(), QStringLiteral("\"Query Timeouts\" FAIL"));
}

TEST_F(SingleShotTest, AMotorRecordIsShownFromTheValuesItCarries)
{
    TunSendPar.M_MmPerStep = 0.005;
    // The globals are zeroed while the record carries other values, so a display drawn from the
    // globals would show zeros and fail.
    StubPos = {0, 0, 0, 0};
    MS1 = 0;
    MS2 = 0;
    emit RunEvents().MotorRecord({{0, 1000, 0, 4540}, 5, 0x80, 0});
    // Position 1 of the array belongs to stub 1: 1000 steps of 0.005 mm give 5.000, and 4540 steps
    // give 22.700. The status bytes are shown as bits, 5 as 00000101.
    EXPECT_EQ(w->lbStub1->text(), QStringLiteral("5.000"));
    EXPECT_EQ(w->lbStub3->text(), QStringLiteral("22.700"));
    EXPECT_EQ(w->lbStat1->text(), QStringLiteral("00000101 "));
    EXPECT_EQ(w->lbStat2->text(), QStringLiteral("10000000 "));
}

TEST_F(SingleShotTest, MotorDisplayInEachUnit)
{
    TunSendPar.M_MmPerStep = 0.005;
    StubPos = {0, 1000, 0, 4540};
    MS1 = 5;
    MS2 = 0x80;
    // Here the record is built from the globals set above, the opposite of the previous test.
    emit RunEvents().MotorRecord(ProgramTuner().Motors());
    EXPECT_EQ(w->lbStub1->text(), QStringLiteral("5.000"));
    EXPECT_EQ(w->lbStub3->text(), QStringLiteral("22.700"));
    EXPECT_EQ(w->lbStat1->text(), QStringLiteral("00000101 "));
    EXPECT_EQ(w->lbStat2->text(), QStringLiteral("10000000 "));
    // A click on the unit label steps through mm, inch and Steps and redraws the positions at
    // once, with no new record: 5.000 mm / 25.4 gives 0.1969 inch.
    QTest::mouseClick(w->lbUnit, Qt::LeftButton);
    EXPECT_EQ(w->lbUnit->text(), QStringLiteral("inch"));
    EXPECT_EQ(w->lbStub1->text(), QStringLiteral("0.1969"));
    QTest::mouseClick(w->lbUnit, Qt::LeftButton);
    EXPECT_EQ(w->lbUnit->text(), QStringLiteral("Steps"));
    EXPECT_EQ(w->lbStub1->text(), QStringLiteral("1000"));
    QTest::mouseClick(w->lbUnit, Qt::LeftButton);
    EXPECT_EQ(w->lbUnit->text(), QStringLiteral("mm"));
}

TEST_F(SingleShotTest, RefreshHandsOnlyACompleteRecordToTheResultsWindow)
{
    // The results window is created through the form manager, so its kind needs a factory before
    // ToggleForm can open it.
    FormMngr.RegisterKind(tfZeRes, {[](QWidget*) { return new TZeResForm(DeviceProfileHost()); }, {}, {}});
    ASSERT_TRUE(FormMngr.ToggleForm(tfZeRes));
    auto* res = qobject_cast<TZeResForm*>(FormMngr.Form(tfZeRes));
    ASSERT_NE(res, nullptr);
    // A fresh record has je_zm false and counts as incomplete, so its ErrByte of 7 must not reach
    // the window.
    ZmWin->Res = TZresults{};
    ZmWin->Res.ErrByte = 7;
    StubPos = {0, 12, 0, 0};
    // Selects steps, so that the stub position reads as the plain number 12. Refresh redraws the
    // stubs even while the record is incomplete.
    w->Indic = 2;
    QTest::mouseClick(w->bRefresh, Qt::LeftButton);
    EXPECT_EQ(res->edErr->text(), QStringLiteral("No data"));
    EXPECT_EQ(w->lbStub1->text(), QStringLiteral("12"));
    ZmWin->Res.je_zm = true;
    // Measure: the record the command brought is shown.
    QTest::mouseClick(w->bMeas, Qt::LeftButton);
    EXPECT_EQ(res->edErr->text(), QStringLiteral("007=00000111"));
    // A closed window that waits to be freed is handed nothing.
    QPointer<TZeResForm> closed = res;
    res->close();
    // A different value, so that a hand-over to the closed window would change its text.
    ZmWin->Res.ErrByte = 9;
    QTest::mouseClick(w->bRefresh, Qt::LeftButton);
    // The object must still be alive here; only then does the unchanged text show that nothing was
    // handed to it.
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->edErr->text(), QStringLiteral("007=00000111"));
    FormMngr.CloseAll();
    // Deferred deletions wait for an event loop, so they are carried out here explicitly, while
    // the test is still in control.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty entry replaces the factory, because the form manager is global and outlives this
    // test.
    FormMngr.RegisterKind(tfZeRes, {});
    EXPECT_FALSE(FormMngr.ZeResFormAssigned);
}

TEST_F(SingleShotTest, SetupSection)
{
    testenv::TempHome home;
    TIniFile ini(home.file("t.ini"));
    // Out of range on purpose: 7 is limited to 2, the last unit.
    ini.WriteInteger("TrgForm", "Indic", 7);
    w->ReadStp(ini);
    EXPECT_EQ(w->Indic, 2);
    EXPECT_EQ(w->lbUnit->text(), QStringLiteral("Steps"));
    TIniFile empty(home.file("e.ini"));
    w->ReadStp(empty);
    EXPECT_EQ(w->Indic, 2);  // the current unit is the default
    const QSize scr = QGuiApplication::primaryScreen()->size();
    // A missing position falls back to 320, 160, pulled in on a small screen: at 800 x 600 it
    // becomes 300, 100.
    EXPECT_EQ(w->Frame()->pos(), QPoint(std::min(320, scr.width() - 500), std::min(160, scr.height() - 500)));
    w->WriteStp(empty);
    // The default of -1 would show up if WriteStp had not written the key.
    EXPECT_EQ(empty.ReadInteger("TrgForm", "Indic", -1), 2);
}

} // namespace

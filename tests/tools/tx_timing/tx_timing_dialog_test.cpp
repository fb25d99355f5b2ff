// The TX timing dialog driven by its buttons against the scripted link.
#include "app/tools/tx_timing/setup_report.h"
#include "app/tools/tx_timing/tx_timing_dialog.h"
#include "dialog_fixture.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives the TX timing dialog through its buttons and checks the text it shows, the calls the
// scripted link receives and the values left in the device object. SetUp writes known settings
// into ZmWin, which the dialog reads when it is built and again after Apply. The echoing link
// copies a setup into ZmWin only when the send returns 0, so a scripted failure leaves the stored
// values as they were. Answers to modal prompts are queued before the click that raises them.
class TxTiming : public DialogFixture {
protected:
    void SetUp() override
    {
        // The base call renews the device object and clears the link's records, so the values
        // below are written after it.
        DialogFixture::SetUp();
        ZmWin->DaqStp.OnPeriod_ms = 100;
        ZmWin->DaqStp.TxPeriod_ms = 200;
        // 5 is binary 101: cbZmData (bit 0) and cbMotTime (bit 2) start checked, cbZmTime (bit 1)
        // does not.
        ZmWin->DaqStp.TxMask = 5;
        ZmWin->DaqStp.TPeriodWin_s = 30;
        ZmWin->MotRefreshMs = 500;
    }
};

TEST_F(TxTiming, ShowsTheDeviceObjectsValuesAndTheMaskCaption)
{
    TTxTimingForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    EXPECT_EQ(dlg.windowTitle(), "TX Timing");
    EXPECT_EQ(dlg.edOnPeri->text(), "100");
    EXPECT_EQ(dlg.edTxPeri->text(), "200");
    EXPECT_EQ(dlg.edMotPeri->text(), "500");
    EXPECT_TRUE(dlg.cbZmData->isChecked());
    EXPECT_FALSE(dlg.cbZmTime->isChecked());
    EXPECT_TRUE(dlg.cbMotTime->isChecked());
    EXPECT_EQ(dlg.gbMask->title(), "SEND EVENT MASK:  5 = 0000 0101");
}

TEST_F(TxTiming, MaskCaptionFollowsTheBoxes)
{
    TTxTimingForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    struct Case { bool data, time, mot; const char* caption; };
    const Case cases[] = {
        {true, false, false, "SEND EVENT MASK:  1 = 0000 0001"},
        {false, true, false, "SEND EVENT MASK:  2 = 0000 0010"},
        {true, true, true, "SEND EVENT MASK:  7 = 0000 0111"},
        {false, false, false, "SEND EVENT MASK:  0 = 0000 0000"},
    };
    for (const Case& c : cases) {
        // Set the two others quietly, then click the first into its state.
        dlg.cbZmTime->setChecked(c.time);
        dlg.cbMotTime->setChecked(c.mot);
        // The opposite state comes first because a click toggles: in the row with all three true
        // the box starts clear, the click checks it and the bits add up to 1 + 2 + 4 = 7.
        dlg.cbZmData->setChecked(!c.data);
        Click(dlg.cbZmData);
        EXPECT_EQ(dlg.gbMask->title(), c.caption);
    }
    // Only the low three bits of a stored mask count.
    EXPECT_EQ(TxMaskCaption(0xFD), "SEND EVENT MASK:  5 = 0000 0101");
}

TEST_F(TxTiming, ApplySendsClampedValuesInOrderAndReports)
{
    TTxTimingForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    // One value lies above 65535 and one below 0, so each must stop at the nearer end; a 16-bit
    // wrap would give 4464 and 65531 instead.
    dlg.edOnPeri->setText("70000");
    dlg.edTxPeri->setText("-5");
    dlg.edMotPeri->setText("abc");
    // The stored mask 5 becomes 3: bit 0 stays, bit 1 is added and bit 2 is dropped.
    dlg.cbZmTime->setChecked(true);
    dlg.cbMotTime->setChecked(false);
    Click(dlg.bApply);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(CallsOf({"send_daq_setup", "read_daq_setup", "mot_refresh"}),
              (QStringList{"send_daq_setup", "read_daq_setup", "mot_refresh"}));
    // Asserted, because the lines below index the first record.
    ASSERT_EQ(link.SentDaq.size(), 1u);
    EXPECT_EQ(link.SentDaq[0].OnPeriod_ms, 65535);
    EXPECT_EQ(link.SentDaq[0].TxPeriod_ms, 0);
    EXPECT_EQ(link.SentDaq[0].TxMask, 3);
    EXPECT_EQ(link.SentDaq[0].TPeriodWin_s, 30) << "the other fields travel unchanged";
    EXPECT_EQ(link.CallsOf("send_daq_setup")[0].Args[0], 4) << "all pages";
    EXPECT_EQ(link.CallsOf("mot_refresh")[0].Args[0], 500) << "an unreadable period keeps the current one";
    EXPECT_EQ(TimedNotices(), QStringList{"Set Measurement Setup command OK"});
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 65535);
    EXPECT_EQ(dlg.edOnPeri->text(), "65535") << "the dialog shows what the device object now holds";
}

TEST_F(TxTiming, FailedStepsAreListedAndTheDeviceObjectKeepsItsValues)
{
    TTxTimingForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    dlg.edOnPeri->setText("300");
    dlg.edMotPeri->setText("700");
    // Both failures are scripted before the one click that runs both steps; finding both in the
    // message shows that a failed send does not stop the later step.
    link.Queue("send_daq_setup", Ans::Fail());
    link.Queue("mot_refresh", Ans::Fail());
    prompts.QueueButton(BtnOK);
    Click(dlg.bApply);
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << "the dialog closes anyway";
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts()[0],
              "Errors encountered in the following procedures\r\nwhile modifying measurement setup:\r\n"
              "\r\nSend DaqStp\r\nSend MotRefresh");
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 100);
    EXPECT_EQ(ZmWin->MotRefreshMs, 500);
    // The typed 300 and 700 give way to the values ZmWin still holds.
    EXPECT_EQ(dlg.edOnPeri->text(), "100");
    EXPECT_EQ(dlg.edMotPeri->text(), "500");
}

TEST_F(TxTiming, IdentityErrorIsNamedAsTheCause)
{
    ZmWin->IdFail = true;
    // Each pair is a success flag and a step name. Only steps with a false flag are listed, so A
    // is left out and B named.
    const QString text = SetupFailureText({{true, "A"}, {false, "B"}}, ZmWin);
    EXPECT_EQ(text, "Errors encountered in the following procedures\r\nwhile modifying measurement setup:\r\n"
                    "\r\nB\r\n\r\nCause: Zelto Identity Error");
    // With no failed step the text is empty even while IdFail is set.
    EXPECT_TRUE(SetupFailureText({{true, "A"}}, ZmWin).isEmpty());
    EXPECT_EQ(SetupFailureText({{false, "B"}}, nullptr), "Errors encountered in the following procedures\r\n"
                                                       "while modifying measurement setup:\r\n\r\nB");
}

TEST_F(TxTiming, DefaultsThenCancelSendNothing)
{
    TTxTimingForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    prompts.QueueButton(BtnNo);
    Click(dlg.bDefaults);
    EXPECT_EQ(dlg.edOnPeri->text(), "100") << "No keeps the values";
    prompts.QueueButton(BtnYes);
    Click(dlg.bDefaults);
    EXPECT_EQ(prompts.Log().back().Text, "Set all to recommended defaults?");
    EXPECT_EQ(dlg.edOnPeri->text(), "0");
    EXPECT_EQ(dlg.edTxPeri->text(), "0");
    EXPECT_EQ(dlg.edMotPeri->text(), "1000");
    EXPECT_EQ(dlg.gbMask->title(), "SEND EVENT MASK:  7 = 0000 0111");
    Click(dlg.bCancel);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // The defaults change only the dialog's own fields, so Cancel has nothing to undo on the link
    // or in ZmWin.
    EXPECT_TRUE(link.Calls.empty());
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 100);
    EXPECT_EQ(ZmWin->DaqStp.TxMask, 5);
    EXPECT_EQ(ZmWin->MotRefreshMs, 500);
}

TEST_F(TxTiming, SimulatorSendsWithoutReporting)
{
    // Renews the device object under the simulator profile; this has to precede the dialog, which
    // is built from DeviceBuildProfile() and ZmWin.
    Init(TBuildProfile{TBuildProfile::Sim, false});
    TTxTimingForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    // The same failure raises an error message under the serial profile; here the prompt log must
    // stay empty although the send took place.
    link.Queue("send_daq_setup", Ans::Fail());
    Click(dlg.bApply);
    EXPECT_TRUE(prompts.Log().empty());
    EXPECT_EQ(link.Count("send_daq_setup"), 1);
}

} // namespace

// The power calibration dialog driven by its buttons against the scripted link.
#include "app/tools/power_cal/pow_cal_dialog.h"
#include "common/qt_prompts.h"
#include "dialog_fixture.h"
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

class PowCal : public DialogFixture {
protected:
    // Call it before the dialog is built: the constructor already shows the factor in its labels,
    // and these tests do not refresh them.
    void SetFactor(float F) { ZmWin->UserPowCorr = F; }
    std::vector<ScriptedPrompts::Asked> Inputs() const { return prompts.Of(ScriptedPrompts::Kind::Input); }
};

TEST_F(PowCal, LimitsOfTheMultiplierForAFactor)
{
    struct Case { float factor; bool lin; double lo, hi; };
    // The bounds keep factor times multiplier between 0.1 and 10. For factor 2 that gives 0.1 / 2
    // = 0.05 and 10 / 2 = 5, the latter drawn in by 0.1% to 4.995; for 0.5 the lower bound 0.2 is
    // drawn in instead. The dB rows are 10*log10 of the same limits, -13.0103 and 6.9897, with a
    // margin of 0.001 dB.
    const Case cases[] = {
        {1.0f, true, 0.1, 10.0},
        {1.0f, false, -10.0, 10.0},
        {2.0f, true, 0.05, 4.995},
        {2.0f, false, -13.0103, 6.9897 - 0.001},
        {0.5f, true, 0.2 * 1.001, 20.0},
    };
    for (const Case& c : cases) {
        SetFactor(c.factor);
        TPowCal dlg(nullptr);
        (c.lin ? dlg.rbLin : dlg.rbLog)->setChecked(true);
        double lo = 0, hi = 0;
        dlg.MultiplierBounds(lo, hi);
        EXPECT_NEAR(lo, c.lo, 1e-4) << c.factor << (c.lin ? " lin" : " dB");
        EXPECT_NEAR(hi, c.hi, 1e-4) << c.factor << (c.lin ? " lin" : " dB");
    }
}

TEST_F(PowCal, ShowsTheFactorAndTheMultiplierInTheChosenForm)
{
    SetFactor(2.0f);
    TPowCal dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Power Measurement Calibration Factor");
    EXPECT_EQ(dlg.lbCurrCal->text(), "2");
    EXPECT_EQ(dlg.lbNewCal->text(), "2");
    EXPECT_EQ(dlg.lbMult->text(), "1");
    // Only the form changes, not the multiplier: 10*log10(1) is 0 dB.
    dlg.rbLog->setChecked(true);
    EXPECT_EQ(dlg.lbMult->text(), "0");
}

TEST_F(PowCal, ModifyPromptsAgainUntilTheAnswerFitsThenWrites)
{
    SetFactor(2.0f);
    TPowCal dlg(nullptr);
    // All answers are queued before the click, because the click runs the whole sequence of
    // prompts before it returns. The product 2 * 5 would be exactly 10, but the margin on the
    // upper bound already refuses it.
    prompts.QueueInput("5");      // above 4.995
    prompts.QueueButton(BtnOK);   // the error box
    prompts.QueueInput("1.5");
    Click(dlg.bModify);
    ASSERT_EQ(Inputs().size(), 2u);
    EXPECT_TRUE(Inputs()[0].Text.contains("Calibration Factor Multiplier (Lin) ")) << Inputs()[0].Text.toStdString();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"Error: Bad input or out of bounds.\r\nPlease re-enter."});
    EXPECT_EQ(dlg.lbMult->text(), "1.5");
    EXPECT_EQ(dlg.lbNewCal->text(), "3");
    EXPECT_EQ(link.Count("zm_pcor"), 0) << "nothing is sent before Write";

    prompts.QueueButton(BtnYes);
    // The device's answer has its own queue; the two buttons around it answer the question before
    // the write and the report after it.
    link.Queue("zm_pcor", Ans::Ok({3000}));
    prompts.QueueButton(BtnOK);
    Click(dlg.bWrite);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(link.Count("zm_pcor"), 1);
    // The factor travels as a whole number of thousandths: 2 * 1.5 = 3.0 is sent as 3000.
    EXPECT_EQ(link.CallsOf("zm_pcor")[0].Args, (std::vector<int64_t>{3000, 0})) << "the product, written";
    const QStringList texts = prompts.MessageTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], "Confirm: Write CAL factor multiplier 1.5 = 1.761 dB?");
    EXPECT_EQ(texts[2], "CAL factor written successfully");
    EXPECT_FLOAT_EQ(ZmWin->UserPowCorr, 3.0f);
}

TEST_F(PowCal, ModifyInDecibels)
{
    SetFactor(1.0f);
    TPowCal dlg(nullptr);
    dlg.rbLog->setChecked(true);
    prompts.QueueInput("3");
    Click(dlg.bModify);
    EXPECT_EQ(dlg.lbMult->text(), "3");
    // The dB entry is kept as a linear multiplier, 10^(3/10) = 1.9953, so switching the form below
    // only converts it for display.
    EXPECT_NEAR(dlg.LinMult, 1.9953, 1e-4);
    dlg.rbLin->setChecked(true);
    EXPECT_EQ(dlg.lbMult->text(), "1.995");
}

TEST_F(PowCal, CancelOfTheMultiplierPromptEndsItEvenWithADefaultOutsideTheBounds)
{
    SetFactor(10.0f);  // the limit: a multiplier of 1 lies above 0.999
    TPowCal dlg(nullptr);
    // The default of 1 would itself be refused here, so a cancel that was checked like an answer
    // would bring the error box and another prompt.
    prompts.QueueInputCancel();
    Click(dlg.bModify);
    EXPECT_EQ(Inputs().size(), 1u);
    EXPECT_TRUE(prompts.MessageTexts().isEmpty());
    EXPECT_EQ(dlg.LinMult, 1.0);
}

TEST_F(PowCal, FailedWriteReportsAndKeepsTheWrittenValue)
{
    SetFactor(1.0f);
    TPowCal dlg(nullptr);
    prompts.QueueInput("2");
    Click(dlg.bModify);
    prompts.QueueButton(BtnYes);
    link.Queue("zm_pcor", Ans::Fail());
    prompts.QueueButton(BtnOK);
    Click(dlg.bWrite);
    EXPECT_EQ(prompts.MessageTexts().back(), "ERROR while writing CAL factor");
    // The failure changes only the report: the product 1 * 2 stays in UserPowCorr although the
    // device did not take it.
    EXPECT_FLOAT_EQ(ZmWin->UserPowCorr, 2.0f);
}

TEST_F(PowCal, WriteAnsweredNoClosesWithoutSending)
{
    TPowCal dlg(nullptr);
    prompts.QueueButton(BtnNo);
    Click(dlg.bWrite);
    // Accepted therefore does not prove that a factor was sent; the call count below does.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(link.Count("zm_pcor"), 0);
}

TEST_F(PowCal, RestoreWritesUnity)
{
    SetFactor(4.0f);
    TPowCal dlg(nullptr);
    prompts.QueueButton(BtnYes);
    // No device answer is queued, so the scripted link's default reply has to count as success for
    // the report checked below.
    prompts.QueueButton(BtnOK);
    Click(dlg.bRestore);
    EXPECT_EQ(prompts.MessageTexts()[0], "Confirm: Restore CAL factor to unity?");
    EXPECT_EQ(prompts.MessageTexts()[1], "CAL factor restored successfully");
    ASSERT_EQ(link.Count("zm_pcor"), 1);
    EXPECT_EQ(link.CallsOf("zm_pcor")[0].Args[0], 1000);
    EXPECT_FLOAT_EQ(ZmWin->UserPowCorr, 1.0f);
}

TEST_F(PowCal, CancelAfterModifyLeavesTheFactorAsItWas)
{
    SetFactor(2.0f);
    TPowCal dlg(nullptr);
    prompts.QueueInput("1.5");
    Click(dlg.bModify);
    // Modify changed only the dialog's own multiplier, so Cancel has nothing to undo in
    // UserPowCorr.
    Click(dlg.bCancel);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FLOAT_EQ(ZmWin->UserPowCorr, 2.0f);
    EXPECT_EQ(link.Count("zm_pcor"), 0);
}

TEST_F(PowCal, IdentityErrorRefusesTheDialog)
{
    ZmWin->IdFail = true;
    prompts.QueueButton(BtnOK);
    ShowPowCalDialog(nullptr);
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_TRUE(prompts.MessageTexts()[0].contains("Power Calib Factor")) << prompts.MessageTexts()[0].toStdString();
}

// With the real message boxes: each box the dialog opens while it runs (the
// question, then the report) is the dialog's child, so it is shown above the
// dialog, which stays on top.
TEST_F(PowCal, TheBoxesItOpensAreItsChildren)
{
    SetFactor(1.0f);
    QtPrompts real;
    // Puts the real boxes in place of the fixture's scripted prompts until the test ends. It is
    // declared after the object it points to, so it is destroyed first.
    ScopedPrompts guard(&real);
    TPowCal dlg(nullptr);
    struct Seen { QString text; QWidget* parent; };
    std::vector<Seen> seen;
    QTimer watch;
    watch.setInterval(10);
    // A modal box blocks its caller in a nested event loop, but timers still fire there, so this
    // polling can find the box and answer it. The text and parent are recorded before the click,
    // which ends the box.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen.push_back({box->text(), box->parentWidget()});
        box->buttons().constFirst()->click();   // "&Yes", then "&OK"
    });
    watch.start();
    // Runs only once exec() has started its event loop, so the dialog is already up when the first
    // box opens.
    QTimer::singleShot(0, &dlg, [&] { dlg.bWrite->click(); });
    QTimer::singleShot(20000, &dlg, [&] { dlg.reject(); });   // a box that never came
    dlg.exec();
    watch.stop();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].text.startsWith("Confirm: Write CAL factor multiplier")) << seen[0].text.toStdString();
    EXPECT_EQ(seen[1].text, "CAL factor written successfully");
    for (const Seen& s : seen) EXPECT_EQ(s.parent, &dlg) << s.text.toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

} // namespace

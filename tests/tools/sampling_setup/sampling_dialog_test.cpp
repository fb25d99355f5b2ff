// The sampling dialog on records of its own: corrections, rounding, defaults,
// "&Apply", "&Cancel" and its setup section.
#include "app/tools/sampling_setup/sampling_dialog.h"
#include "scripted_prompts.h"
#include "platform/ini_file.h"
#include "support/qstring_printer.h"
#include "support/test_env.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Drives the sampling dialog on records owned by the fixture. The dialog gets their addresses
// once, and TakeCopies then loads them into its own copies, MyVar, MyRect, MyPuls and MyPreTrg,
// and into the controls. "&Refresh" checks the inputs, corrects them and stores them in the
// copies; only "&Apply" carries them back to the records. So the tests look at the dialog's copies
// for corrections and at the fixture's fields for what was applied.
class SamplingDialog : public ::testing::Test {
protected:
    SamplingDialog() : guard(&prompts)
    {
        // What the scripted prompts report through OnFail becomes a failure of the running test.
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        fix = DefFixPar;
        var = DefVarPar;
        rect = DefRectif;
        puls = DefPulsed;
        // The dialog works through these addresses later on, so the records must outlive it. That
        // is why dlg is the last member and the first to be destroyed.
        dlg.AssignPointers(&fix, &var, &rect, &puls, &pretrg, &oneShot);
        // A QAction that is not checkable never reports itself as checked, and the one-shot tests
        // would see nothing.
        oneShot.setCheckable(true);
    }
    // Shows the copies on page Page, as a showing does.
    void Open(int Page)
    {
        // Page numbers and TWaveform values run alike: 0 is CW, 1 rectified, 2 pulsed. TakeCopies
        // picks the page from the record, so the waveform is set first.
        var.Waveform = TWaveform(Page);
        dlg.TakeCopies();
    }
    // "&Refresh" with the answer to the correction box, when one is expected.
    QString Refresh(bool ExpectBox)
    {
        // The count before the click tells a new box from an older one; an empty result means that
        // no box came up.
        const size_t before = prompts.MessageTexts().size();
        // The box opens inside click(), so its answer has to be waiting already.
        if (ExpectBox) prompts.QueueButton(BtnOK);
        dlg.bRefresh->click();
        const QStringList t = prompts.MessageTexts();
        return size_t(t.size()) > before ? t.back() : QString();
    }
    static QString Box(const QString& Lines)
    {
        // The comparison is exact: several items in Lines are parted by \n\r, while the fixed text
        // around them uses \r\n.
        return "Some inputs were incorrect or out of bounds:\r\n" + Lines + "\r\nSet to defaults or trimmed.";
    }

    ScriptedPrompts prompts;
    ScopedPrompts guard;
    TFixPar fix;
    TVarPar var;
    TRectif rect;
    TPulsed puls;
    int32_t pretrg = 7;
    QAction oneShot{nullptr};
    TZeSamplForm dlg{nullptr};
};

TEST_F(SamplingDialog, CwInputsAreCorrectedAndCountTimesRounded)
{
    struct Case { const char* n; const char* fs; const char* tc; int32_t wantN, wantFs, wantTc; const char* lines; };
    // Numbers out of range are trimmed to 1..4095 samples, a rate of 10..200000 and a count time
    // of 16..1000000; text that is no number gives the default. Count times go to a multiple of 16
    // without a message: 1000 is 62.5 × 16 and becomes 992, 1001 becomes 63 × 16 = 1008.
    const Case cases[] = {
        {"201", "500000", "20000", 201, 200000, 20000, " - Sampling Rate (500000)"},
        {"201", "abc", "20000", 201, 10000, 20000, " - Sampling Rate (abc)"},
        {"201", "10000", "1000", 201, 10000, 992, ""},
        {"201", "10000", "1001", 201, 10000, 1008, ""},
        {"201", "10000", "1000000", 201, 10000, 1000000, ""},
        {"0", "5", "1", 1, 10, 16, " - Sample Count (0)\n\r - Sampling Rate (5)\n\r - Count Time (1)"},
        {"9999", "10000", "2000000", 4095, 10000, 1000000, " - Sample Count (9999)\n\r - Count Time (2000000)"},
    };
    Open(0);
    for (const Case& c : cases) {
        dlg.edCwN->setText(c.n);
        dlg.edCwFs->setText(c.fs);
        dlg.edCwTc->setText(c.tc);
        // An empty lines text marks a case in which no box may appear.
        const QString box = Refresh(*c.lines != 0);
        EXPECT_EQ(box, *c.lines ? Box(c.lines) : QString()) << c.n << " " << c.fs << " " << c.tc;
        EXPECT_EQ(dlg.MyVar.Vrpt, c.wantN);
        EXPECT_EQ(dlg.MyVar.FsamplCw, c.wantFs);
        EXPECT_EQ(dlg.MyVar.TcountCw, c.wantTc);
        EXPECT_EQ(dlg.edCwFs->text(), QString::number(c.wantFs)) << "the accepted value is written back";
        EXPECT_EQ(dlg.edCwTc->text(), QString::number(c.wantTc));
    }
}

TEST_F(SamplingDialog, CwShowsSamplingTimeStepAndTheLongWarning)
{
    Open(0);
    dlg.edCwN->setText("201");
    dlg.edCwFs->setText("10000");
    Refresh(false);
    // The time spans the gaps between the samples: 201 samples have 200 steps of 100 us, which
    // makes 20 ms.
    EXPECT_EQ(dlg.edCwTsampl->text(), "20 ms");
    EXPECT_EQ(dlg.edCwStep->text(), "100 us");
    EXPECT_TRUE(dlg.lbCwLong->isHidden());
    dlg.edCwN->setText("4095");
    // The longest sampling the bounds allow: 4094 steps of 0.1 s, about 409 s.
    dlg.edCwFs->setText("10");
    Refresh(false);
    EXPECT_FALSE(dlg.lbCwLong->isHidden()) << dlg.edCwTsampl->text().toStdString();
}

TEST_F(SamplingDialog, RectifiedAndPulsedBoundsAndDefaults)
{
    Open(1);
    dlg.edRpFreq->setText("0");
    dlg.edRpPeri->setText("5000");
    dlg.edRcN->setText("3");
    dlg.edRcAcc->setText("101");
    dlg.edRcTc->setText("x");
    // One box lists all five corrections in the order of the checks.
    EXPECT_EQ(Refresh(true), Box(" - Ripple Freq (0)\n\r - Ripple Periods (5000)\n\r - Sample Count (3)\n\r"
                                 " - Accept Level (101)\n\r - Count Time (x)"));
    EXPECT_EQ(dlg.MyRect.RippleFreq, 1);
    // The limit on the periods uses the corrected frequency: 0 was raised to 1 Hz first, so ten
    // seconds hold 10 periods.
    EXPECT_EQ(dlg.MyRect.Periods, 10) << "ten seconds of ripple at most";
    EXPECT_EQ(dlg.MyRect.RplPeri_us, 1000000);
    EXPECT_EQ(GetRectAccLvl(dlg.MyVar.TrgMeth_AccLvl), 100);
    // An unreadable count time takes the default, 2992, which is itself a multiple of 16 (187 ×
    // 16).
    EXPECT_EQ(dlg.MyRect.TcntUs, 2992);

    // From here on the refresh reads the pulsed page, so only the sampling time is reported.
    dlg.pcWform->setCurrentIndex(2);
    dlg.edPuN->setText("201");
    dlg.edPuTs->setText("5");
    dlg.cbPuTsUnit->setCurrentIndex(0);  // 5 us: below 10 us
    dlg.edPuTmax->setText("100");
    dlg.cbPuTmaxUnit->setCurrentIndex(1);
    dlg.edPuAcc->setText("50");
    dlg.edPuTc->setText("32");
    EXPECT_EQ(Refresh(true), Box(" - Sampling Time (5)"));
    EXPECT_EQ(dlg.MyPuls.TmaxExpectedMs, 100);
}

TEST_F(SamplingDialog, MaxPeriodIsRaisedToTheSamplingTimeInWholeMillisecondsOnce)
{
    Open(2);
    // 301 samples over 1.5 ms give 300 steps of exactly 5 us, so the sampling time itself needs no
    // correction and the box holds the period alone.
    dlg.edPuN->setText("301");
    dlg.edPuTs->setText("1.5");
    dlg.cbPuTsUnit->setCurrentIndex(1);  // 1.5 ms
    dlg.edPuTmax->setText("1");
    dlg.cbPuTmaxUnit->setCurrentIndex(1);
    EXPECT_EQ(Refresh(true), Box(" - Max Period truncated to Sampling Time"));
    // The period is kept in whole milliseconds. Rounding 1.5 ms down to 1 would leave it below the
    // 1500 us of sampling, so it goes up to 2.
    EXPECT_EQ(dlg.MyPuls.TmaxExpectedMs, 2) << "rounded up, never below the sampling time";
    EXPECT_GE(int32_t(dlg.MyPuls.TmaxExpectedMs) * 1000, dlg.MyPuls.TsamplUs);
    EXPECT_EQ(dlg.edPuTmax->text(), "2");
    EXPECT_EQ(dlg.cbPuTmaxUnit->currentIndex(), 1);
    // The field now reads 2, which passes the check. A value written back below the sampling time
    // would bring the box up on each refresh.
    EXPECT_EQ(Refresh(false), QString()) << "the same correction is not reported again";
    EXPECT_EQ(Refresh(false), QString());
    EXPECT_EQ(dlg.MyPuls.TmaxExpectedMs, 2);
}

TEST_F(SamplingDialog, PulsedSamplingTimeIsFittedToTheSamples)
{
    Open(2);
    dlg.edPuN->setText("201");
    dlg.edPuTs->setText("1");
    dlg.cbPuTsUnit->setCurrentIndex(1);
    Refresh(false);
    EXPECT_EQ(dlg.MyPuls.TsamplUs, 1000);
    // 200 steps in 1000 us are 5 us each, which makes 200000 samples a second.
    EXPECT_EQ(dlg.MyPuls.Fvzork, 200000);
    EXPECT_EQ(dlg.edPuFs->text(), "200000");
    EXPECT_EQ(dlg.edPuStep->text(), "5 us");
}

TEST_F(SamplingDialog, DefaultsOfEachPage)
{
    Open(2);
    dlg.edPuTs->setText("3");
    dlg.edPuTmax->setText("7");
    Refresh(false);
    // The defaults button asks first, so the answer is queued before the click.
    prompts.QueueButton(BtnYes);
    dlg.bPuDef->click();
    EXPECT_EQ(prompts.MessageTexts().back(), "Set Pulsed sampling to defaults?");
    EXPECT_EQ(dlg.MyPuls.TsamplUs, 1000);
    EXPECT_EQ(dlg.MyPuls.Nvzoriek, 201);
    EXPECT_EQ(dlg.MyPuls.TcntUs, 32);
    EXPECT_EQ(dlg.MyPuls.TmaxExpectedMs, 100);
    EXPECT_FALSE(dlg.MyPuls.Bsamples);
    EXPECT_EQ(dlg.MyVar.Waveform, wfPulsed);
    // One number carries the trigger method and both accept levels: 6425 = 25 × 256 + 50, and the
    // getters below read back method 0, pulsed level 50 and rectified level 25.
    EXPECT_EQ(dlg.MyVar.TrgMeth_AccLvl, 6425);
    EXPECT_EQ(GetTrgMeth(dlg.MyVar.TrgMeth_AccLvl), 0);
    EXPECT_EQ(GetPulsAccLvl(dlg.MyVar.TrgMeth_AccLvl), 50);
    EXPECT_EQ(GetRectAccLvl(dlg.MyVar.TrgMeth_AccLvl), 25);
    EXPECT_EQ(dlg.MyVar.MinMaxTrgLvl, 50);
    EXPECT_EQ(dlg.MyPreTrg, 0);
    EXPECT_TRUE(dlg.cbFreeRun->isChecked());
    EXPECT_EQ(dlg.edPuAcc->text(), "50");

    dlg.pcWform->setCurrentIndex(1);
    prompts.QueueButton(BtnYes);
    dlg.bRcDef->click();
    EXPECT_EQ(dlg.MyRect.RippleFreq, 50);
    EXPECT_EQ(dlg.MyRect.Periods, 1);
    EXPECT_EQ(dlg.MyRect.TcntUs, 2992);
    EXPECT_EQ(dlg.MyVar.Waveform, wfRectified);
    EXPECT_EQ(dlg.edRcAcc->text(), "25");

    dlg.pcWform->setCurrentIndex(0);
    // The default is 1, so a 0 here shows both that No leaves the copy alone and that Yes restores
    // it.
    dlg.MyVar.IsCntOn = 0;
    prompts.QueueButton(BtnNo);
    dlg.bCwDef->click();
    EXPECT_EQ(dlg.MyVar.IsCntOn, 0) << "No changes nothing";
    prompts.QueueButton(BtnYes);
    dlg.bCwDef->click();
    EXPECT_EQ(dlg.MyVar.Vrpt, 201);
    EXPECT_EQ(dlg.MyVar.TcountCw, 20000);
    EXPECT_EQ(dlg.MyVar.FsamplCw, 10000);
    EXPECT_EQ(dlg.MyVar.IsCntOn, 1);
    EXPECT_EQ(dlg.MyVar.Waveform, wfCw);
}

TEST_F(SamplingDialog, CwPageDisablesTriggerControlsButChecksThem)
{
    Open(0);
    // The casts give the list one element type, which a range-for over braces needs.
    for (QWidget* w : {static_cast<QWidget*>(dlg.edTrgLvl), static_cast<QWidget*>(dlg.edPreTrg),
                       static_cast<QWidget*>(dlg.cbFreeRun), static_cast<QWidget*>(dlg.cbOneShot)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(dlg.cbCntOn->isEnabled());
    // Disabling keeps only the user out: setText still works, and the trigger level is checked on
    // the CW page too, where 150 is trimmed to 100.
    dlg.edTrgLvl->setText("150");
    EXPECT_EQ(Refresh(true), Box(" - Trig Level (150)"));
    EXPECT_EQ(dlg.MyVar.MinMaxTrgLvl, 100);
    dlg.pcWform->setCurrentIndex(1);
    EXPECT_TRUE(dlg.edTrgLvl->isEnabled());
    EXPECT_TRUE(dlg.cbOneShot->isEnabled());
}

TEST_F(SamplingDialog, ApplyOnTheRectifiedPageSetsTheWaveformAndWritesBack)
{
    Open(0);
    // This edit stays on the CW page and is never taken over, because the page changes before
    // "&Apply" and only the trigger controls are shared by the pages.
    dlg.edCwN->setText("51");
    dlg.pcWform->setCurrentIndex(1);
    dlg.edPreTrg->setText("12");
    dlg.cbOneShot->setChecked(true);
    // Free run ticked is trigger method 0, as the defaults show; unticked it is 1.
    dlg.cbFreeRun->setChecked(false);
    dlg.cbRcSampl->setChecked(true);
    // No refresh comes before: the button reads the inputs itself, then writes the copies to the
    // records and closes the dialog.
    dlg.bApply->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(var.Waveform, wfRectified);
    EXPECT_EQ(var.Vrpt, DefVarPar.Vrpt) << "only the shown page is read";
    EXPECT_TRUE(rect.Bsamples);
    EXPECT_EQ(GetTrgMeth(var.TrgMeth_AccLvl), 1);
    EXPECT_EQ(pretrg, 12);
    EXPECT_TRUE(oneShot.isChecked());
}

TEST_F(SamplingDialog, CancelLeavesTheRecordsUntouched)
{
    const TVarPar before = var;
    Open(2);
    dlg.edPuTs->setText("9");
    dlg.edPreTrg->setText("40");
    // The refresh takes the edits into the dialog's copies, so the checks below show that the
    // records stay apart from them until "&Apply".
    Refresh(false);
    dlg.bCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(puls.TsamplUs, DefPulsed.TsamplUs);
    EXPECT_EQ(pretrg, 7);
    EXPECT_EQ(var.Vrpt, before.Vrpt);
}

TEST_F(SamplingDialog, ShowingOpensThePageOfTheWaveformAndTheCopies)
{
    // Set before Open, since the dialog reads the pre-trigger and the action through their
    // addresses only when it takes its copies.
    pretrg = 33;
    oneShot.setChecked(true);
    Open(2);
    EXPECT_EQ(dlg.pcWform->currentIndex(), 2);
    EXPECT_EQ(dlg.edPreTrg->text(), "33");
    EXPECT_TRUE(dlg.cbOneShot->isChecked());
    EXPECT_EQ(dlg.windowTitle(), "Sampling Setup (Ctrl+Q)");
    EXPECT_EQ(dlg.bApply->property("Hint").toString(), "Apply new settings and close the dialog|");
}

TEST_F(SamplingDialog, SetupRoundTripWithPlacementBounds)
{
    testenv::TempHome home;
    const QString path = home.file("s.ini");
    const QSize scr = QGuiApplication::primaryScreen()->size();
    struct Case { const char* top; const char* left; int wantTop, wantLeft; };
    // Both coordinates are held between 50 and the screen size less 50, so -20 becomes 50 and 120
    // stays.
    const Case cases[] = {
        {"-20", "-20", 50, 50},
        {"120", "130", 120, 130},
        {"99999", "99999", scr.height() - 50, scr.width() - 50},
    };
    for (const Case& c : cases) {
        // The section name is in lower case on purpose: reading must find it all the same, and
        // writing must replace it with "ZeSamplForm", which then stands after "Other", instead of
        // adding a second one.
        ASSERT_TRUE(testenv::writeFile(path, QByteArray("[zesamplform]\r\nTop=") + c.top + "\r\nLeft=" + c.left +
                                                 "\r\n[Other]\r\nA=1\r\n"));
        TIniFile ini(path);
        dlg.ReadStp(ini);
        EXPECT_EQ(dlg.y(), c.wantTop) << c.top;
        EXPECT_EQ(dlg.x(), c.wantLeft) << c.left;
        // What is written is the dialog's actual place, so a trimmed coordinate replaces the
        // stored one.
        dlg.WriteStp(ini);
        QStringList sections;
        ini.ReadSections(sections);
        EXPECT_EQ(sections, (QStringList{"Other", "ZeSamplForm"})) << "a section in other letter case goes";
        EXPECT_EQ(ini.ReadInteger("ZeSamplForm", "Top", -1), c.wantTop);
        EXPECT_EQ(ini.ReadInteger("ZeSamplForm", "Left", -1), c.wantLeft);
        // The next case writes the file anew, so the changes held in ini are dropped.
        ini.DiscardChanges();
    }
}

} // namespace

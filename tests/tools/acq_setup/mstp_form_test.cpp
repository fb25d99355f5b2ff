// The acquisition setup dialog: its range lists for several spans, the
// enabling rule, and its buttons against the scripted link.
#include "app/tools/acq_setup/daq_range_lists.h"
#include "app/tools/acq_setup/mstp_form.h"
#include "dialog_fixture.h"
#include "device/device_object.h"
#include "support/machine_needs.h"
#include "xvfb_shot.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Each table slot gets a name that carries its own index, so an expected list such as "R2", "R3"
// shows directly which slots were picked.
TDaqRangeNames Names()
{
    TDaqRangeNames n;
    for (int i = 0; i < MaxDaqRanges; ++i) n[size_t(i)] = QStringLiteral("R%1").arg(i);
    return n;
}

TEST(DaqRangeLists, SpansListAutoThenTheOfferedRanges)
{
    struct Case { int lo, hi; QStringList items; int posOf3; };
    // posOf3 is where range 3 stands in the list: for 2..5, "Auto" is 0, R2 is 1 and R3 is 2. The
    // value 0 doubles as "not listed". The span 0..-1 is empty and leaves "Auto" alone; -3..12 is
    // cut to the table, R0 to R7.
    const Case cases[] = {
        {2, 5, {"Auto", "R2", "R3", "R4", "R5"}, 2},
        {0, 7, {"Auto", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"}, 4},
        {0, 1, {"Auto", "R0", "R1"}, 0},
        {0, -1, {"Auto"}, 0},
        {-3, 12, {"Auto", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"}, 4},
    };
    for (const Case& c : cases) {
        const TDaqRangeLists l = BuildDaqRangeLists(Names(), c.lo, c.hi);
        EXPECT_EQ(l.Items, c.items) << c.lo << ".." << c.hi;
        EXPECT_EQ(l.MaxItIndex, c.items.size() - 1);
        EXPECT_EQ(l.PositionOf(-1), 0) << "Auto is always first";
        EXPECT_EQ(l.PositionOf(3), c.posOf3) << "a range not listed is at \"Auto\"";
        // Position 0 is given both for "Auto" and for a range that is not in the list; Lists()
        // tells the two apart.
        EXPECT_EQ(l.Lists(3), c.posOf3 != 0);
        EXPECT_TRUE(l.Lists(-1));
        // Going from position to range and back must end at the same position. 99 is the fallback
        // for a bad position; if a valid position above 0 fell back to it, PositionOf would give 0
        // and the check would fail.
        for (int p = 0; p <= l.MaxItIndex; ++p) EXPECT_EQ(l.PositionOf(l.RangeAt(p, 99)), p);
    }
}

TEST(DaqRangeLists, RangesOutsideTheTablesAreAtAutoAndNotListed)
{
    const TDaqRangeLists l = BuildDaqRangeLists(Names(), 2, 5);
    // 0, 1, 6 and 7 are in the name table but outside the span 2..5; the others are outside the
    // table as well, out to the ends of a signed 8-bit value. -1 is left out because it means
    // "Auto", which is listed.
    for (int r : {-128, -2, 0, 1, 6, 7, 8, 100, 127}) {
        EXPECT_EQ(l.PositionOf(r), 0) << r;
        EXPECT_FALSE(l.Lists(r)) << r;
    }
    EXPECT_EQ(l.RangeAt(-1, 42), 42);
    // The list holds "Auto" and four ranges at positions 0 to 4, so 5 is the first position past
    // the end and gives the caller's fallback.
    EXPECT_EQ(l.RangeAt(5, 42), 42);
}

// Fixture with a device that offers four named ranges and a stored setup. The periods 10, 20, 30
// and 40 all differ, so a value shown in the wrong edit field fails a case. Ranges count from 0
// and -1 stands for "Auto". The cases change these values before they build a dialog.
class MstpForm : public DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        ZmWin->Dq.Info.NRanges = 4;
        ZmWin->Dq.Info.RangeNames = {"5 mV", "50 mV", "500 mV", "5 V"};
        TDaqStp_win& s = ZmWin->DaqStp;
        s.OnPeriod_ms = 10;
        s.OfsPeriodWin_s = 20;
        s.FPeriod_ms = 30;
        s.TPeriodWin_s = 40;
        s.OnRnge = 2;
        s.OfsRnge = -1;
        s.OfsEqualOn = false;
        // None of the cases edits this value; the Apply case uses it to check that a part of the
        // setup without an entry of its own is sent back as it was.
        s.TxMask = 6;
        ZmWin->VarPar.Trpt = 4;
        // Goes out together with the averaging count, as the first argument of zm_set_avrg.
        ZmWin->VarPar.Vrpt = 201;
    }
    static QStringList Items(const QGroupBox* G)
    {
        QStringList r;
        for (auto* b : G->findChildren<QRadioButton*>()) r << b->text();
        return r;
    }
    // The button id is the position in the list: 0 is "Auto" and range r has id r + 1 here, as the
    // device's ranges start at 0. checkedId() gives -1 when no button is checked.
    static int Checked(const QButtonGroup* G) { return G->checkedId(); }
};

TEST_F(MstpForm, RangeListsAndValuesFromTheDevice)
{
    TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    dlg.FormShow();
    EXPECT_EQ(dlg.windowTitle(), "Data Acquisition Setup");
    EXPECT_EQ(Items(dlg.rgOnRng), (QStringList{"Auto", "5 mV", "50 mV", "500 mV", "5 V"}));
    EXPECT_EQ(Items(dlg.rgOfsRng), Items(dlg.rgOnRng));
    // For the five items this comes to 133 pixels.
    EXPECT_EQ(dlg.rgOnRng->height(), 4 * 28 + 21);
    EXPECT_EQ(Checked(dlg.onRngButtons), 3) << "range 2 is the third range";
    EXPECT_EQ(Checked(dlg.ofsRngButtons), 0) << "Auto";
    EXPECT_EQ(dlg.edOnPeri->text(), "10");
    EXPECT_EQ(dlg.edOfsPeri->text(), "20");
    EXPECT_EQ(dlg.edFperi->text(), "30");
    EXPECT_EQ(dlg.edTperi->text(), "40");
    EXPECT_EQ(dlg.edTrpt->text(), "4");
    EXPECT_TRUE(dlg.lbHowOnOff->isHidden());
    // A second showing keeps the lists it built.
    dlg.FormShow();
    // Building the lists a second time on top of the first would give ten items.
    EXPECT_EQ(Items(dlg.rgOnRng).size(), 5);
}

// Every text of the dialog shows whole inside its group.
void ExpectUnclipped(const QWidget* W)
{
    // W must have a parent widget. Its geometry is in the parent's coordinates, so it can be
    // compared with the parent's contents rectangle without mapping. The size hint is the width
    // the widget asks for with its present text.
    const QWidget* p = W->parentWidget();
    const QRect inside = p->contentsRect();
    EXPECT_TRUE(inside.contains(W->geometry()))
        << W->metaObject()->className() << " \"" << W->property("text").toString().toStdString() << "\" leaves its group";
    EXPECT_GE(W->width(), W->sizeHint().width())
        << W->metaObject()->className() << " \"" << W->property("text").toString().toStdString() << "\" is cut";
}

TEST_F(MstpForm, ShownTheRangesAreThereWithTheCurrentOneCheckedAndNoTextIsCut)
{
    // Eight ranges need the most room and have only four names, so the unnamed ones are covered
    // too; one range leaves the shortest list, "Auto" and a single item.
    for (int nRanges : {4, 8, 1}) {
        SCOPED_TRACE(nRanges);
        ZmWin->Dq.Info.NRanges = Byte(nRanges);
        ZmWin->Dq.Info.RangeNames = {"5 mV", "50 mV", "500 mV", "5 V"};  // the rest by number
        // The two groups get different choices, range 0 at button 1 and "Auto" at button 0, so a
        // group that showed the other one's value would fail the checks below.
        ZmWin->DaqStp.OnRnge = 0;
        ZmWin->DaqStp.OfsRnge = -1;
        TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
        dlg.show();
        // Visibility and positions are measured below, so the dialog has to be shown and its
        // pending events handled first.
        QCoreApplication::processEvents();
        for (QGroupBox* g : {dlg.rgOnRng, dlg.rgOfsRng}) {
            const auto buttons = g->findChildren<QRadioButton*>();
            // One more than the ranges, for "Auto". It must stop the test on a mismatch because
            // buttons[0] and buttons[1] are read without a further check.
            ASSERT_EQ(buttons.size(), nRanges + 1);
            EXPECT_EQ(buttons[0]->text(), "Auto");
            for (int i = 0; i < buttons.size(); ++i) {
                QRadioButton* b = buttons[i];
                EXPECT_TRUE(b->isVisible()) << b->text().toStdString() << " is not on screen";
                EXPECT_TRUE(g->rect().contains(b->geometry())) << b->text().toStdString() << " leaves its group";
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString() << " is cut";
                EXPECT_GE(b->y(), g->fontMetrics().height()) << b->text().toStdString() << " on the title";
                if (i > 0) {
                    // bottom() is y + height - 1, so a button placed directly under its neighbour
                    // passes.
                    EXPECT_GE(b->y(), buttons[i - 1]->geometry().bottom()) << b->text().toStdString() << " overlaps";
                }
            }
            EXPECT_EQ(buttons[0]->isChecked(), g == dlg.rgOfsRng) << "offset: Auto";
            EXPECT_EQ(buttons[1]->isChecked(), g == dlg.rgOnRng) << "signal: the first range";
        }
        for (QLabel* l : dlg.findChildren<QLabel*>())
            if (l->isVisible()) ExpectUnclipped(l);
        EXPECT_TRUE(dlg.cbEqual->isVisible());
        ExpectUnclipped(dlg.cbEqual);
        for (QGroupBox* g : {dlg.gbSignal, dlg.gbOffset, dlg.gbFreq, dlg.gbTemp})
            EXPECT_TRUE(dlg.rect().contains(g->geometry())) << g->title().toStdString();
    }
}

// Half of a pair: the picture case below has this one run by its full test name, which must stay
// equal to the string passed there. A picture path is set only in that child run, and without one
// this case skips itself.
TEST(MstpPictureChild, ShowsTheDialog)
{
    const QString path = xvfbshot::ChildShotPath();
    if (path.isEmpty()) GTEST_SKIP() << "runs as the child of the picture case";
    // There is no fixture here, so the case makes its own device object; it has to exist before
    // ZmWin is filled and must outlive the dialog.
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, false});
    ZmWin->Dq.Info.NRanges = 4;
    ZmWin->Dq.Info.RangeNames = {"5 mV", "50 mV", "500 mV", "5 V"};
    ZmWin->DaqStp.OnRnge = 2;
    ZmWin->DaqStp.OfsRnge = -1;
    {
        TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
        dlg.move(40, 40);
        EXPECT_TRUE(xvfbshot::SaveWindowShot(&dlg, path));
    }
}

TEST(MstpPicture, ScreenshotOnAnXServer)
{
    // With a picture path set this process is itself the child, which must not start another
    // picture run.
    if (!xvfbshot::ChildShotPath().isEmpty()) GTEST_SKIP();
    ZEL_NEEDS(!QStandardPaths::findExecutable("Xvfb").isEmpty(), "Xvfb is not installed");
    const QString path = QStringLiteral(ZEL_ARTEFACT_DIR) + "/daq_setup_dialog.png";
    const QImage img = xvfbshot::ShotOnXvfb("MstpPictureChild.ShowsTheDialog", path);
    ASSERT_FALSE(img.isNull());
    // An image that loads can still be blank, so more than 5 % of it has to count as painted.
    EXPECT_GT(xvfbshot::PaintedShare(img), 0.05);
}

// Showing "Auto" for a range the list lacks must not turn the stored value into -1: Apply with no
// choice made sends 6 and -100 as they were.
TEST_F(MstpForm, StoredRangeOutsideTheListShowsAutoAndApplyKeepsIt)
{
    ZmWin->DaqStp.OnRnge = 6;    // the device offers 0..3 only
    ZmWin->DaqStp.OfsRnge = -100;
    TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    dlg.FormShow();
    EXPECT_EQ(Checked(dlg.onRngButtons), 0) << "Auto";
    EXPECT_EQ(Checked(dlg.ofsRngButtons), 0) << "Auto";
    Click(dlg.bApply);
    ASSERT_EQ(link.SentDaq.size(), 1u);
    EXPECT_EQ(link.SentDaq[0].OnRnge, 6);
    EXPECT_EQ(link.SentDaq[0].OfsRnge, -100);
}

// The offset range 7 of a device that lists 0..3: the group opens at "Auto",
// and only an item the user clicks replaces the range in effect.
TEST_F(MstpForm, UnlistedOffsetRangeOpensAtAutoAndOnlyAClickReplacesIt)
{
    struct Case { int click; int wantOfs; };
    // click is a button id, with -1 for no click. Id 4 gives range 3 and id 1 gives range 0. Id 0
    // is already checked when the dialog opens, yet clicking it counts as a choice and sends -1 in
    // place of 7.
    const Case cases[] = {{-1, 7}, {0, -1}, {4, 3}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        link.SentDaq.clear();
        // Both ranges are set anew in each round, since the Apply of the round before may have
        // changed them.
        ZmWin->DaqStp.OnRnge = 2;
        ZmWin->DaqStp.OfsRnge = 7;
        TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
        dlg.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(Checked(dlg.ofsRngButtons), 0) << "the OFFSET group opens with \"Auto\" checked";
        EXPECT_EQ(Checked(dlg.onRngButtons), 3) << "a listed range as before";
        if (c.click >= 0) Click(dlg.ofsRngButtons->button(c.click));
        Click(dlg.bApply);
        ASSERT_EQ(link.SentDaq.size(), 1u);
        EXPECT_EQ(link.SentDaq[0].OfsRnge, c.wantOfs);
        EXPECT_EQ(link.SentDaq[0].OnRnge, 2);
    }
}

// The box is enabled only while the offset period is 0, and the offset range group is disabled
// only when the box is also checked. The fixture starts with an offset period of 20, so the box
// begins disabled.
TEST_F(MstpForm, EnablingRule)
{
    TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    dlg.FormShow();
    EXPECT_FALSE(dlg.cbEqual->isEnabled()) << "an offset period is set";
    EXPECT_TRUE(dlg.rgOfsRng->isEnabled());
    dlg.edOfsPeri->setText("0");
    // The text was set by code and not typed, so the case runs the rule itself.
    dlg.EnableRule(true);
    EXPECT_TRUE(dlg.cbEqual->isEnabled());
    EXPECT_TRUE(dlg.rgOfsRng->isEnabled());
    Click(dlg.cbEqual);
    EXPECT_TRUE(dlg.cbEqual->isChecked());
    EXPECT_FALSE(dlg.rgOfsRng->isEnabled()) << "offset period 0 with the signal's range";
    Click(dlg.cbEqual);
    EXPECT_TRUE(dlg.rgOfsRng->isEnabled());
    dlg.edOfsPeri->setText("500");  // clamped to 120: not zero
    dlg.EnableRule(true);
    EXPECT_FALSE(dlg.cbEqual->isEnabled());
}

TEST_F(MstpForm, ApplySendsInOrderWithClampedValues)
{
    TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    dlg.FormShow();
    // Each entry tries one limit: 70000 becomes 65535, 121 becomes 120, -1 becomes 0 and 40
    // becomes 16. "x" is no number, so the stored 30 stays.
    dlg.edOnPeri->setText("70000");
    dlg.edOfsPeri->setText("121");
    dlg.edFperi->setText("x");
    dlg.edTperi->setText("-1");
    dlg.edTrpt->setText("40");
    // Ids are one above the range, so buttons 4 and 1 are sent as ranges 3 and 0.
    dlg.onRngButtons->button(4)->setChecked(true);
    dlg.ofsRngButtons->button(1)->setChecked(true);
    Click(dlg.bApply);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The setup is sent, then read back, and the averaging follows last.
    EXPECT_EQ(CallsOf({"send_daq_setup", "read_daq_setup", "zm_set_avrg"}),
              (QStringList{"send_daq_setup", "read_daq_setup", "zm_set_avrg"}));
    ASSERT_EQ(link.SentDaq.size(), 1u);
    const TDaqStp_win& s = link.SentDaq[0];
    EXPECT_EQ(s.OnPeriod_ms, 65535);
    EXPECT_EQ(s.OfsPeriodWin_s, 120);
    EXPECT_EQ(s.FPeriod_ms, 30);
    EXPECT_EQ(s.TPeriodWin_s, 0);
    EXPECT_EQ(s.OnRnge, 3);
    EXPECT_EQ(s.OfsRnge, 0);
    EXPECT_EQ(s.TxMask, 6) << "carried unchanged";
    EXPECT_EQ(link.CallsOf("zm_set_avrg")[0].Args, (std::vector<int64_t>{201, 16})) << "40 is sent as 16";
    EXPECT_EQ(TimedNotices(), QStringList{"Set Measurement Setup command OK"});
    // The device object holds the count that was sent, not the 40 that was typed.
    EXPECT_EQ(ZmWin->VarPar.Trpt, 16);
}

TEST_F(MstpForm, AveragingZeroIsSentAsOne)
{
    TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    dlg.FormShow();
    dlg.edTrpt->setText("0");
    Click(dlg.bApply);
    // With 40 sent as 16 in the case above, this fixes both ends of the averaging count, 1 and 16.
    EXPECT_EQ(link.CallsOf("zm_set_avrg")[0].Args[1], 1);
}

TEST_F(MstpForm, FailedStepsAreListedAndTheDialogShowsTheDeviceObject)
{
    ZmWin->IdFail = true;  // the gate refuses the sending steps; the read may pass
    TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
    dlg.FormShow();
    dlg.edOnPeri->setText("999");
    // The answer must be queued before the click, because the error report opens while Apply is
    // still running.
    prompts.QueueButton(BtnOK);
    Click(dlg.bApply);
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts()[0],
              "Errors encountered in the following procedures\r\nwhile modifying measurement setup:\r\n"
              "\r\nSend DAQ Setup\r\nSend/Read Temperature Avrg\r\n\r\nCause: Zelto Identity Error");
    EXPECT_TRUE(link.SentDaq.empty());
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 10);
    // After the failure the fields are filled from the device object again, so the typed 999 gives
    // way to the stored 10.
    EXPECT_EQ(dlg.edOnPeri->text(), "10");
}

TEST_F(MstpForm, DefaultsSelectTheSecondHighestOffsetRangeAndSendNothing)
{
    struct Case { int nRanges; int wantOfs; };
    // The offset range is the count less 2: 3 gives 1 and 4 gives 2. A single range leaves only
    // range 0, and with none it is "Auto", -1.
    const Case cases[] = {{3, 1}, {4, 2}, {1, 0}, {0, -1}};
    for (const Case& c : cases) {
        ZmWin->Dq.Info.NRanges = Byte(c.nRanges);
        TMstpForm dlg(nullptr, DeviceBuildProfile(), ZmWin);
        dlg.FormShow();
        prompts.QueueButton(BtnYes);
        Click(dlg.bDefaults);
        // DqStp is the dialog's own copy of the setup; the one in ZmWin stays untouched, as the
        // last check of this case shows.
        EXPECT_EQ(dlg.DqStp.OfsRnge, c.wantOfs) << c.nRanges << " ranges";
        EXPECT_EQ(dlg.DqStp.OnRnge, -1);
        EXPECT_EQ(Checked(dlg.onRngButtons), 0);
        EXPECT_EQ(dlg.edOfsPeri->text(), "30");
        EXPECT_EQ(dlg.edTperi->text(), "30");
        EXPECT_EQ(dlg.edOnPeri->text(), "0");
        EXPECT_EQ(dlg.edTrpt->text(), "8");
        EXPECT_TRUE(dlg.cbEqual->isChecked());
        Click(dlg.bClose);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // Checked after all rounds, so neither "Defaults" nor "Close" may have reached the link in any
    // of them.
    EXPECT_TRUE(link.Calls.empty());
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 10);
}

TEST_F(MstpForm, MethodLabelStepsThroughItsNames)
{
    EXPECT_EQ(AkoOnOffName(0), "Off");
    EXPECT_EQ(AkoOnOffName(1), "On");
    EXPECT_EQ(AkoOnOffName(2), "On-Off");
}

} // namespace

// The numeric results window: figures and their colours from a known record and
// from none, its caption with and without the transform, its menus.
#include "support/tool_host.h"
#include "app/tools/num_results/num_results.h"
#include "app/tools/results_window/results_window.h"
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "platform/ini_file.h"
#include "support/scoped_device_object.h"
#include "support/test_env.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Feeds known records to a numeric results window and reads back its label texts, ink colours,
// captions, menus and saved position. The fixture renews the device object, switches the counter
// on through the shared ZmWin and only then builds the window. Most tests pass Record() to Napln
// themselves; one sends it through RunEvents() to check the window's own connection. A change of
// unit or of Show Load reaches the figures with the next record, so the tests call Napln again
// before they read them.
QColor Ink(const QLabel* L) { return L->palette().color(QPalette::WindowText); }

// The input and load reflections differ in magnitude and in the sign of the phase, so a mix-up of
// the two shows in the text. The powers are in watts and agree with each other: 0.002 incident
// less 0.0005 reflected leaves 0.0015 absorbed.
TZresults Record()
{
    TZresults r;
    r.je_zm = true;
    r.FreD = 915000000.0;
    r.Mag_m = 0.1;
    r.Pha_m = 90;
    r.Mag_z = 0.2;
    r.Pha_z = -90;
    r.Pinc = 0.002;
    r.Prfl = 0.0005;
    r.Pabs = 0.0015;
    return r;
}

class NumResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.Renew(TBuildProfile{TBuildProfile::Serial, false});
        ZmWin->VarPar.IsCntOn = 1;
        w = std::make_unique<TZeSmallForm>(DeviceProfileHost());
    }
    void TearDown() override
    {
        // The window goes before the device object it was built over is freed.
        w.reset();
        device.Free();
    }
    ScopedDeviceObject device;
    std::unique_ptr<TZeSmallForm> w;
};

TEST_F(NumResultsTest, KnownRecordAndNoRecord)
{
    // These are the units before the first record; the power unit changes as soon as a figure
    // needs a prefix.
    EXPECT_EQ(w->pRunit->text(), QStringLiteral("Mag"));
    EXPECT_EQ(w->pPincUnit->text(), QStringLiteral("W"));
    const TZresults r = Record();
    w->Napln(&r);
    EXPECT_EQ(w->pMag->text(), QStringLiteral("  0.100"));
    EXPECT_EQ(w->lbPha->text(), QStringLiteral("  90.0"));
    EXPECT_EQ(w->lbFre->text(), QStringLiteral(" 915.00"));
    // Each power picks its own prefix: 0.002 W reads as 2.0 mW, while 0.0005 W reads as 500.0 uW.
    EXPECT_EQ(w->pPinc->text(), QStringLiteral("  2.0  "));
    EXPECT_EQ(w->pPincUnit->text(), QStringLiteral("mW"));
    EXPECT_EQ(w->pPrefl->text(), QStringLiteral("500.0  "));
    EXPECT_EQ(w->pPreflUnit->text(), QStringLiteral("uW"));
    for (QLabel* l : {w->pPinc, w->pPincUnit, w->lbFre, w->lbMHz}) EXPECT_EQ(Ink(l), QColor(Qt::black));
    // No record keeps the frequency and blanks the rest.
    w->Napln(nullptr);
    EXPECT_EQ(w->lbFre->text(), QStringLiteral(" 915.00"));
    EXPECT_TRUE(w->pMag->text().isEmpty());
    EXPECT_TRUE(w->lbPha->text().isEmpty());
    // A blanked power is two spaces, unlike the reflection labels, which become empty, and its
    // unit falls back to W.
    EXPECT_EQ(w->pPinc->text(), QStringLiteral("  "));
    EXPECT_EQ(w->pPabsUnit->text(), QStringLiteral("W"));
    // The client area ends 4 pixels after the letter "A" and the absorbed power.
    EXPECT_EQ(w->width(), w->lbA->geometry().right() + 1 + 4);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below the
    // label and + 4 adds the margin.
    EXPECT_EQ(w->height(), w->pPabs->geometry().bottom() + 1 + 4);
}

// Low signal takes precedence over overflow: with both flags set the powers are blue, with
// overflow alone red. A substituted frequency is red while the counter is on and blue when it is
// off.
TEST_F(NumResultsTest, ColoursOfTheFigures)
{
    struct Case { const char* What; std::function<void(TZresults&)> Set; QColor Fre, Pow; };
    const Case cases[] = {
        {"normal", [](TZresults&) {}, Qt::black, Qt::black},
        {"low and overflow", [](TZresults& r) { r.LowSignal = r.Oflow = true; }, Qt::black, TResultsView::Blue},
        {"overflow", [](TZresults& r) { r.Oflow = true; }, Qt::black, TResultsView::Red},
        {"substituted", [](TZresults& r) { r.FreSubst = true; }, TResultsView::Red, Qt::black},
        {"counter off", [](TZresults& r) { r.FreSubst = true; ZmWin->VarPar.IsCntOn = 0; }, TResultsView::Blue,
         Qt::black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The "counter off" case clears this shared setting, so it is set again before each case.
        ZmWin->VarPar.IsCntOn = 1;
        TZresults r = Record();
        c.Set(r);
        w->Napln(&r);
        EXPECT_EQ(Ink(w->lbFre), c.Fre);
        EXPECT_EQ(Ink(w->lbMHz), c.Fre);
        for (QLabel* l : {w->pPinc, w->pPincUnit, w->pPrefl, w->pPreflUnit, w->pPabs, w->pPabsUnit})
            EXPECT_EQ(Ink(l), c.Pow);
    }
    // Black again without a record.
    w->Napln(nullptr);
    EXPECT_EQ(Ink(w->pPabs), QColor(Qt::black));
}

TEST_F(NumResultsTest, CaptionFollowsShowLoadAndTheTransform)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Input"));
    // The flags are set straight on the transform, with no file loaded, so the test calls
    // RflCaption() itself to bring the title up to date.
    ZmWin->BiTr->FEnabled = true;
    ZmWin->BiTr->FActive = true;
    w->RflCaption();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Input (Transformed)"));
    const TZresults r = Record();
    w->Napln(&r);
    // The title changes at once and loses "(Transformed)" although the transform is still active:
    // that suffix belongs to the input reflection.
    w->miShowLoad->trigger();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Load"));
    EXPECT_EQ(w->pMag->text(), QStringLiteral("  0.100"));  // until the next record
    w->Napln(&r);
    EXPECT_EQ(w->pMag->text(), QStringLiteral("  0.200"));
    EXPECT_EQ(w->lbPha->text(), QStringLiteral(" -90.0"));
}

TEST_F(NumResultsTest, MenusAndTheirItems)
{
    w->show();
    QStringList rfl;
    for (QAction* a : w->pmRfl->actions()) rfl << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(rfl, (QStringList{"&Mag", "&dB", "&VSWR", "%", "m&U", "-", "&Show Load"}));
    EXPECT_EQ(w->miPow[3]->text(), QStringLiteral("dBkW"));
    // The power menu is shared by the labels, and its item 4 depends on which one was clicked:
    // disabled for the incident power, enabled for the absorbed.
    QTest::mouseClick(w->pPinc, Qt::RightButton);
    EXPECT_FALSE(w->miPow[4]->isEnabled());
    w->pmPow->hide();
    QTest::mouseClick(w->pPabsUnit, Qt::RightButton);
    EXPECT_TRUE(w->miPow[4]->isEnabled());
    w->miPow[4]->trigger();
    w->pmPow->hide();
    const TZresults r = Record();
    w->Napln(&r);
    // The dB figure relates absorbed to incident power: 10 * log10(0.0015 / 0.002) = -1.249, shown
    // as -1.25.
    EXPECT_EQ(w->pPabs->text(), QStringLiteral("  -1.25"));
    EXPECT_EQ(w->pPabsUnit->text(), QStringLiteral("dB"));
    QTest::mouseClick(w->pMag, Qt::RightButton);
    w->miRfl[4]->trigger();
    w->pmRfl->hide();
    EXPECT_EQ(w->pRunit->text(), QStringLiteral("mU"));
    EXPECT_EQ(w->pMag->text(), QStringLiteral("  100.0"));
}

TEST_F(NumResultsTest, WorksWithoutTheResultsWindowAndFollowsTheRunEvents)
{
    // The reflection text is the results window's, which needs no instance.
    const TZresults r = Record();
    // Napln is not called here, so the label can only fill if the window has connected itself to
    // the run events. The text is read straight after the emit, so delivery has to be immediate.
    emit RunEvents().Result(r);
    EXPECT_EQ(w->pMag->text(), TZeResForm::ConvertToStr(0.1, 0));
}

TEST_F(NumResultsTest, SetupSection)
{
    testenv::TempHome home;
    TIniFile ini(home.file("t.ini"));
    // Nothing has been written to the file yet, so this checks the default position.
    w->ReadStp(ini);
    EXPECT_EQ(w->Frame()->pos(), QPoint(40, 20));
    w->Frame()->move(11, 12);
    w->WriteStp(ini);
    EXPECT_EQ(ini.ReadInteger("ZeSmallForm", "Top", 0), 12);
    EXPECT_EQ(ini.ReadInteger("ZeSmallForm", "Left", 0), 11);
}

TEST(NumResultsService, ClosesItselfInTheServiceEdition)
{
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, true});
    // The window deletes itself on closing, so a QPointer watches it; an owning pointer would
    // delete it a second time.
    QPointer<TZeSmallForm> w = new TZeSmallForm(DeviceProfileHost());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    EXPECT_TRUE(testenv::PumpUntil([&] {
        // WA_DeleteOnClose only posts a deferred delete, which merely processing events from a
        // test body may leave waiting, so it is delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }));
}

} // namespace

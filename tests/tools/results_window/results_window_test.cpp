// The measurement results window filled from a known record and from none, its
// unit menus, captions, counter lamp and setup section, driven offscreen.
#include "support/tool_host.h"
#include "app/tools/results_window/results_window.h"
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "platform/ini_file.h"
#include "support/scoped_device_object.h"
#include "support/test_env.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fills the measurement results window with records, by Napln or by the run events, and reads back
// its texts, lamp colours and captions. The fixture makes the device object first and the window
// on top of it, because the window also follows state kept in ZmWin, such as the counter switch
// and the transform. Tests start from KnownRecord and alter single fields or ZmWin. Lamp and Ink
// take the colours from a label's palette, where the window puts them.
QColor Lamp(const QLabel* L) { return L->palette().color(QPalette::Window); }
QColor Ink(const QLabel* L) { return L->palette().color(QPalette::WindowText); }

// The powers fit the first reflection: 0.25² × 1000 = 62.5 reflected, which leaves 937.5 absorbed.
// The _m and _z pairs differ, so a test can tell which of them is on display.
TZresults KnownRecord()
{
    TZresults r;
    r.je_zm = true;
    r.FreD = 2450123456.0;
    r.Mag_m = 0.25;
    r.Pha_m = -12.34;
    r.Mag_z = 0.5;
    r.Pha_z = 45.0;
    r.Pinc = 1000.0;
    r.Prfl = 62.5;
    r.Pabs = 937.5;
    r.Temp = 25.0;
    r.ErrByte = 5;
    return r;
}

class ResultsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.Renew(TBuildProfile{TBuildProfile::Serial, false});
        // With the counter off the frequency status would read "Cnt OFF" instead of following the
        // record.
        ZmWin->VarPar.IsCntOn = 1;
        w = std::make_unique<TZeResForm>(DeviceProfileHost());
    }
    void TearDown() override
    {
        // The window goes first, while the device object it reads is still there.
        w.reset();
        device.Free();
    }
    ScopedDeviceObject device;
    ScriptedPrompts prompts;
    // Declared after prompts, whose address it holds, and so destroyed before it.
    ScopedPrompts guard{&prompts};
    std::unique_ptr<TZeResForm> w;
};

TEST_F(ResultsWindowTest, NoDataRightAfterCreation)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Measurement Results"));
    EXPECT_EQ(w->lbFreStat->text(), QStringLiteral("No data"));
    EXPECT_EQ(w->lbPowStat->text(), QStringLiteral("No data"));
    EXPECT_EQ(w->lbTempStat->text(), QStringLiteral("No data"));
    EXPECT_EQ(w->edErr->text(), QStringLiteral("No data"));
    EXPECT_TRUE(w->pMag->text().isEmpty());
    EXPECT_TRUE(w->edPha->text().isEmpty());
    // Without data the power fields hold two spaces, while the magnitude and phase above are
    // really empty.
    EXPECT_EQ(w->pPinc->text(), QStringLiteral("  "));
    EXPECT_EQ(w->pRunit->text(), QStringLiteral("Mag"));
    EXPECT_EQ(w->pPincUnit->text(), QStringLiteral("W"));
    EXPECT_EQ(w->lbTunit->text(), QStringLiteral("C"));
    EXPECT_EQ(Lamp(w->shPow), FaceColor());
    // The client area ends 4 pixels after the reflection and the power groups.
    EXPECT_EQ(w->width(), w->gbRfl->geometry().right() + 1 + 4);
    // QRect's right() and bottom() name the last pixel inside the rectangle, so the + 1 gives the
    // true edge before the margin of 4 is added.
    EXPECT_EQ(w->height(), w->gbPow->geometry().bottom() + 1 + 4);
}

TEST_F(ResultsWindowTest, KnownRecordFillsEveryField)
{
    const TZresults r = KnownRecord();
    w->Napln(&r);
    EXPECT_EQ(w->pMag->text(), QStringLiteral("  0.250"));
    EXPECT_EQ(w->edPha->text(), QStringLiteral(" -12.3"));
    // The record's frequency is divided by a million and cut to two decimals: 2450123456 gives
    // 2450.12.
    EXPECT_EQ(w->pFre->text(), QStringLiteral("2450.12"));
    EXPECT_EQ(w->lbFreStat->text(), QStringLiteral("Valid"));
    EXPECT_EQ(Lamp(w->shFre), TResultsView::Lime);
    EXPECT_EQ(w->pPinc->text(), QStringLiteral("  1.0  "));
    EXPECT_EQ(w->pPincUnit->text(), QStringLiteral("kW"));
    EXPECT_EQ(w->pPrfl->text(), QStringLiteral(" 62.5  "));
    EXPECT_EQ(w->pPrflUnit->text(), QStringLiteral("W"));
    EXPECT_EQ(w->pPabs->text(), QStringLiteral("937.5  "));
    EXPECT_EQ(w->lbPowStat->text(), QStringLiteral("Normal"));
    EXPECT_EQ(w->pTemp->text(), QStringLiteral(" 25.0"));
    EXPECT_EQ(w->lbTempStat->text(), QStringLiteral("Normal"));
    EXPECT_EQ(w->edErr->text(), QStringLiteral("005=00000101"));
    // The large figures are lime on black.
    EXPECT_EQ(Ink(w->pMag), TResultsView::Lime);
    EXPECT_EQ(w->pMag->palette().color(QPalette::Window), QColor(Qt::black));
}

TEST_F(ResultsWindowTest, LampsFollowTheRecordsFlags)
{
    // The pointers to members let one loop check the frequency, power and temperature lamps, each
    // with its own status label.
    struct Case { const char* What; std::function<void(TZresults&)> Set; QLabel* TZeResForm::*Lamp;
                  QLabel* TZeResForm::*Status; QColor Color; const char* Text; };
    // Several cases set two conditions at once to fix which one wins: counter off over
    // substituted, low signal over overflow, too cold over too hot.
    const Case cases[] = {
        {"substituted", [](TZresults& r) { r.FreSubst = true; }, &TZeResForm::shFre, &TZeResForm::lbFreStat,
         TResultsView::Red, "Substit"},
        {"counter off", [](TZresults& r) { r.FreSubst = true; ZmWin->VarPar.IsCntOn = 0; }, &TZeResForm::shFre,
         &TZeResForm::lbFreStat, TResultsView::Blue, "Cnt OFF"},
        {"low before overflow", [](TZresults& r) { r.LowSignal = r.Oflow = true; }, &TZeResForm::shPow,
         &TZeResForm::lbPowStat, TResultsView::Blue, "Low"},
        {"overflow", [](TZresults& r) { r.Oflow = true; }, &TZeResForm::shPow, &TZeResForm::lbPowStat,
         TResultsView::Red, "OverRng"},
        {"too cold", [](TZresults& r) { r.TooCold = r.TooHot = true; }, &TZeResForm::shTemp,
         &TZeResForm::lbTempStat, TResultsView::Blue, "Too cold"},
        {"too hot", [](TZresults& r) { r.TooHot = true; }, &TZeResForm::shTemp, &TZeResForm::lbTempStat,
         TResultsView::Red, "Too hot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The counter switch lives in ZmWin and not in the record, so the "counter off" case would
        // otherwise carry over into those after it.
        ZmWin->VarPar.IsCntOn = 1;
        TZresults r = KnownRecord();
        c.Set(r);
        w->Napln(&r);
        EXPECT_EQ(Lamp((*w).*c.Lamp), c.Color);
        EXPECT_EQ(((*w).*c.Status)->text(), QString::fromLatin1(c.Text));
    }
}

TEST_F(ResultsWindowTest, ShowLoadAndTransformCaptions)
{
    const TZresults r = KnownRecord();
    w->Napln(&r);
    EXPECT_EQ(w->gbRfl->title(), QStringLiteral("Reflection Coefficient: Input"));
    ZmWin->BiTr->FEnabled = true;
    ZmWin->BiTr->FActive = true;
    // The transform flags are set directly on the device object, so the caption has to be asked to
    // follow.
    w->RflCaption();
    EXPECT_EQ(w->gbRfl->title(), QStringLiteral("Reflection Coefficient: Input (Transformed)"));
    // The tick changes the caption at once and drops "(Transformed)", though the transform is
    // still active. The magnitude stays at 0.250 until the next Napln, which then takes Mag_z and
    // Pha_z instead of Mag_m and Pha_m.
    QTest::mouseClick(w->cbShowLoad, Qt::LeftButton);
    EXPECT_EQ(w->gbRfl->title(), QStringLiteral("Reflection Coefficient: Load"));
    // The figures change with the next record.
    EXPECT_EQ(w->pMag->text(), QStringLiteral("  0.250"));
    w->Napln(&r);
    EXPECT_EQ(w->pMag->text(), QStringLiteral("  0.500"));
    EXPECT_EQ(w->edPha->text(), QStringLiteral("  45.0"));
}

TEST_F(ResultsWindowTest, PowerMenuOnEachPanel)
{
    w->show();
    QTest::mouseClick(w->pPinc, Qt::RightButton);
    // The three powers share one menu. The right click notes in KtoryVykon which power was hit,
    // and the unit picked later goes to that one.
    EXPECT_EQ(w->KtoryVykon, Postup);
    // Items 4 and 5, dB and %, are relative to the incident power and so are disabled for the
    // incident power itself.
    EXPECT_FALSE(w->miPow[4]->isEnabled());
    EXPECT_FALSE(w->miPow[5]->isEnabled());
    EXPECT_TRUE(w->miPow[0]->isChecked());
    w->pmPow->hide();
    QTest::mouseClick(w->pPrflUnit, Qt::RightButton);
    EXPECT_EQ(w->KtoryVykon, Odraz);
    EXPECT_TRUE(w->miPow[4]->isEnabled());
    EXPECT_TRUE(w->miPow[5]->isEnabled());
    w->miPow[5]->trigger();
    w->pmPow->hide();
    TZresults r = KnownRecord();
    // A zero incident power leaves the percentage without a divisor, so the value turns to "Error"
    // while the unit stays.
    r.Pinc = 0;
    w->Napln(&r);
    EXPECT_EQ(w->pPrfl->text(), QStringLiteral("Error"));
    EXPECT_EQ(w->pPrflUnit->text(), QStringLiteral("%"));
    // Only the reflected power changed its unit.
    EXPECT_EQ(w->PowUnits, (std::array<TPunit, 3>{0, 5, 0}));
    QTest::mouseClick(w->pPabs, Qt::RightButton);
    w->miPow[3]->trigger();
    // A null record clears the values but keeps the chosen unit, here dBkW for the absorbed power.
    w->Napln(nullptr);
    EXPECT_EQ(w->pPabsUnit->text(), QStringLiteral("dBkW"));
    EXPECT_EQ(w->miPow[3]->text(), QStringLiteral("dB&kW"));
}

TEST_F(ResultsWindowTest, ReflectionUnitAndTemperatureUnit)
{
    w->show();
    const TZresults r = KnownRecord();
    w->Napln(&r);
    QTest::mouseClick(w->pRunit, Qt::RightButton);
    EXPECT_TRUE(w->pmRfl->isVisible());
    // Unlike the load tick box, a new unit converts the record already shown without waiting for
    // another: 20·log10(0.25) = -12.04.
    w->miRfl[1]->trigger();
    w->pmRfl->hide();
    EXPECT_EQ(w->pRunit->text(), QStringLiteral("dB"));
    EXPECT_EQ(w->pMag->text(), QStringLiteral(" -12.04"));
    // A left click on the temperature or on its unit switches between C and F, and the shown value
    // is converted at once: 25 × 9 / 5 + 32 = 77.
    QTest::mouseClick(w->pTemp, Qt::LeftButton);
    EXPECT_EQ(w->Tunit, 1);
    EXPECT_EQ(w->pTemp->text(), QStringLiteral(" 77.0"));
    EXPECT_EQ(w->lbTunit->text(), QStringLiteral("F"));
    QTest::mouseClick(w->lbTunit, Qt::LeftButton);
    EXPECT_EQ(w->lbTunit->text(), QStringLiteral("C"));
}

TEST_F(ResultsWindowTest, CounterLampAndPlaneExtCaption)
{
    w->FreLedCounterOnOff(0);
    EXPECT_EQ(w->lbFreStat->text(), QStringLiteral("Cnt OFF"));
    EXPECT_EQ(Lamp(w->shFre), TResultsView::Blue);
    // A nonzero argument other than 1 also counts as on.
    w->FreLedCounterOnOff(3);
    EXPECT_EQ(w->lbFreStat->text(), QStringLiteral("Cnt ON"));
    EXPECT_EQ(Lamp(w->shFre), FaceColor());
    ZmWin->PlaneExt->SetValue(-5);
    w->SetExtCaption();
    EXPECT_EQ(w->lbExt->text(), ZmWin->PlaneExt->Msg());
    // The comparison above would also pass with two empty texts, so the caption is checked for
    // content as well.
    EXPECT_FALSE(w->lbExt->text().isEmpty());
}

TEST_F(ResultsWindowTest, FollowsTheRunEventsUntilItGoes)
{
    const TZresults r = KnownRecord();
    emit RunEvents().Result(r);
    EXPECT_EQ(w->edErr->text(), QStringLiteral("005=00000101"));
    w.reset();
    // There is nothing to compare here: the emission must simply not reach the destroyed window.
    emit RunEvents().Result(r);  // nobody listens any more
}

TEST_F(ResultsWindowTest, SetupSectionIsClampedToTheScreen)
{
    testenv::TempHome home;
    TIniFile ini(home.file("t.ini"));
    const QSize scr = QGuiApplication::primaryScreen()->size();
    ini.WriteInteger("ZeResForm", "Top", 5000);
    ini.WriteInteger("ZeResForm", "Left", -3);
    w->ReadStp(ini);
    // Top may be at most the screen height less 500, and a negative Left becomes 0. On a screen
    // 800 high, 5000 would give 300.
    EXPECT_EQ(w->Frame()->y(), scr.height() - 500);
    EXPECT_EQ(w->Frame()->x(), 0);
    TIniFile empty(home.file("e.ini"));
    w->ReadStp(empty);
    // With no stored values the place is 160 from the left and 80 from the top, under the same
    // upper limits: on a screen 550 high the top would be 50.
    EXPECT_EQ(w->Frame()->pos(), QPoint(std::min(160, scr.width() - 500), std::min(80, scr.height() - 500)));
    w->Frame()->move(30, 40);
    w->WriteStp(empty);
    EXPECT_EQ(empty.ReadInteger("ZeResForm", "Top", 0), 40);
    EXPECT_EQ(empty.ReadInteger("ZeResForm", "Left", 0), 30);
}

TEST(ResultsWindowService, DefaultPlaceOfTheServiceEdition)
{
    // The profile's second value is true here and false in the fixture, so this test makes its own
    // device object. It stands before the window, which is therefore destroyed first.
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, true});
    testenv::TempHome home;
    TIniFile ini(home.file("t.ini"));
    TZeResForm w(DeviceProfileHost());
    w.ReadStp(ini);
    EXPECT_EQ(w.Frame()->pos(), QPoint(5, 5));
}

} // namespace

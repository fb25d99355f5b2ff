// The tuner view against the scripted link, driven by the mouse offscreen: held
// steps, the step grid, dragging, the zero/maximum buttons, the position prompt,
// the motor error state, the plane-extension marker and its setup section.
#include "support/tool_host.h"
#include "app/tools/tuner_view/tuner_shape.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "scripted_prompts.h"
#include "device/command_reports.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "device/tuner_records.h"
#include "device/tuner_state.h"
#include "platform/ini_file.h"
#include "scripted_link.h"
#include "support/test_env.h"
#include "tools/tool_window_fixture.h"
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Works the tuner view's buttons, labels and stubs with mouse events and checks the positions sent
// to the scripted link. A move writes StubTarg and goes out as one set_mot call with the targets
// of stubs 1 to 3, and the read that follows copies the targets into StubPos, which the view then
// draws. Element 0 of the position arrays is not a stub, so argument 0 of a call belongs to stub
// 1. The full travel here is 4540 steps of 0.005 mm, or 22.7 mm.
constexpr int Travel = 4540;

class TunerViewTest : public ToolWindowFixture<TKaPic> {
protected:
    void Prepare() override
    {
        // Set before the view is made, because the view turns steps into pixels and units with
        // these two values.
        TunSendPar.M_MaxSteps = Travel;
        TunSendPar.M_MmPerStep = 0.005;
        StubPos = {0, 0, 0, 0};
        MotErrBits = 0;
        // The device's stubs arrive where they were sent.
        Ans arrive;
        // StubPos changes when the positions are read and not when a move is sent, so a test can
        // tell the target from the place reached.
        arrive.Side = [] { StubPos = StubTarg; };
        link.SetDefault(QStringLiteral("read_stub_pos"), arrive);
    }
    // The targets of the moves sent, stub by stub.
    std::vector<std::array<int64_t, 3>> Moves() const
    {
        std::vector<std::array<int64_t, 3>> m;
        for (const LinkCall& c : link.CallsOf(QStringLiteral("set_mot"))) m.push_back({c.Args[0], c.Args[1], c.Args[2]});
        return m;
    }
    // Measured from the shape on screen; at position 0 it equals Qgra, not zero.
    int DrawnHeight(int mo) const { return w->shStub[size_t(mo)]->height(); }
};

TEST_F(TunerViewTest, PositionTextsInEachUnit)
{
    struct Case { int32_t Steps; TIndic Ind; const char* Text; };
    // 1000 steps are 5 mm, and 5 / 25.4 gives 0.1969 inch. The full travel is 22.7 mm, or 0.8937
    // inch. A negative position keeps its sign.
    const Case cases[] = {{1000, 0, "5.000"}, {1000, 1, "0.1969"}, {1000, 2, "1000"},
                          {0, 0, "0.000"},    {4540, 1, "0.8937"}, {-3, 2, "-3"}};
    for (const Case& c : cases) EXPECT_EQ(w->ShowIndic(c.Steps, c.Ind), QString::fromLatin1(c.Text));
    // The unit panel cycles mm, inch, Steps and redraws the labels.
    StubPos[2] = 1000;
    w->ShowMotPositAll(false);
    EXPECT_EQ(w->lbMotor[2]->text(), QStringLiteral("5.000"));
    const QStringList names = {"inch", "Steps", "mm"};
    const QStringList texts = {"0.1969", "1000", "5.000"};
    // The view starts in mm, so three clicks pass through the other two units and come back.
    for (int k = 0; k < 3; ++k) {
        QTest::mouseClick(w->pIndic, Qt::LeftButton);
        EXPECT_EQ(w->pIndic->text(), names[k]);
        EXPECT_EQ(w->lbMotor[2]->text(), texts[k]);
    }
}

TEST_F(TunerViewTest, StepsMoveOntoTheGridOfTheStepSize)
{
    struct Case { int32_t From; TKaPic::TSmer Dir; int32_t To; };
    // Dolu goes up to the next multiple of the step and Hore down to the one before, so 123 gives
    // 200 or 100. A stub already on a multiple moves a whole step. The travel need not be a
    // multiple: 4500 goes to 4540, and 0 stays 0.
    const Case cases[] = {{123, TKaPic::Dolu, 200}, {123, TKaPic::Hore, 100}, {100, TKaPic::Hore, 0},
                          {100, TKaPic::Dolu, 200}, {4490, TKaPic::Dolu, 4500}, {4500, TKaPic::Dolu, Travel},
                          {0, TKaPic::Hore, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " dir " << c.Dir);
        StubPos[1] = SmallInt(c.From);
        // Targets and positions start equal, so the step is taken from the case's own position and
        // not from the previous case.
        StubTarg = StubPos;
        // Index 2 picks the largest of the three step sizes, set to 100 below.
        w->Steps[1] = 2;
        w->Smery[1] = c.Dir;
        w->StepSize = {1, 10, 100};
        // Makes one step directly, without a button or its timer.
        w->UrobKrok(1);
        EXPECT_EQ(StubTarg[1], c.To);
        EXPECT_EQ(StubPos[1], c.To);
    }
}

TEST_F(TunerViewTest, HeldStepStopsAtTheTravel)
{
    w->StepSize = {1, 100, 1000};  // medium = 100
    // 4490 is off the grid of 100, so the first step is a short one to 4500 and the next reaches
    // the end at 4540.
    StubPos = {0, 4490, 7, 9};
    // The press itself makes the first step at once; the timer is for the repeats.
    QTest::mousePress(w->sbDn[1], Qt::LeftButton);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0], (std::array<int64_t, 3>{4500, 7, 9}));  // the other stubs stay
    EXPECT_TRUE(w->tmMo[1]->isActive());
    // The timer repeats the step until the travel is reached, then stops.
    ASSERT_TRUE(testenv::PumpUntil([&] { return !w->tmMo[1]->isActive(); }, 3000));
    // The last step is cut to the 40 steps that remain.
    EXPECT_EQ(StubPos[1], Travel);
    EXPECT_EQ(Moves().back(), (std::array<int64_t, 3>{Travel, 7, 9}));
    QTest::mouseRelease(w->sbDn[1], Qt::LeftButton);
    // At the travel a press does nothing.
    link.ClearCalls();
    // With nowhere left to go, the press must neither send a move nor start the timer.
    QTest::mousePress(w->sbDn[1], Qt::LeftButton);
    QTest::mouseRelease(w->sbDn[1], Qt::LeftButton);
    EXPECT_TRUE(Moves().empty());
    EXPECT_FALSE(w->tmMo[1]->isActive());
}

TEST_F(TunerViewTest, ReleaseStopsTheHeldStep)
{
    // Starting on a multiple of 10 makes the expected result one full step down.
    StubPos = {0, 0, 500, 0};
    QTest::mousePress(w->sbUp[2], Qt::LeftButton);
    EXPECT_TRUE(w->tmMo[2]->isActive());
    QTest::mouseRelease(w->sbUp[2], Qt::LeftButton);
    EXPECT_FALSE(w->tmMo[2]->isActive());
    // A repeat after the release would have taken the stub below 490.
    EXPECT_EQ(StubPos[2], 490);  // the medium step of 10 towards 0
}

TEST_F(TunerViewTest, ModifiersAndTheRightButtonChooseTheStepSize)
{
    struct Case { Qt::MouseButton Button; Qt::KeyboardModifiers Mods; int32_t To; };
    // The step sizes are 1, 10 and 100: Control takes the small one, Shift or the right button the
    // large one, and a plain left press the medium one. From 500 that gives 501, 600 and 510.
    const Case cases[] = {{Qt::LeftButton, Qt::ControlModifier, 501}, {Qt::RightButton, Qt::NoModifier, 600},
                          {Qt::LeftButton, Qt::ShiftModifier, 600}, {Qt::LeftButton, Qt::NoModifier, 510}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.To);
        StubPos = {0, 0, 0, 500};
        QTest::mousePress(w->sbDn[3], c.Button, c.Mods);
        QTest::mouseRelease(w->sbDn[3], c.Button, c.Mods);
        EXPECT_EQ(StubPos[3], c.To);
    }
}

TEST_F(TunerViewTest, ZeroAndMaximumButtons)
{
    StubPos = {0, 100, 200, 300};
    // The lower button sends its stub to the full travel and the upper one to 0.
    QTest::mouseClick(w->sbBott[2], Qt::LeftButton);
    QTest::mouseClick(w->sbTop[3], Qt::LeftButton);
    ASSERT_EQ(Moves().size(), 2u);
    EXPECT_EQ(Moves()[0], (std::array<int64_t, 3>{100, Travel, 300}));
    // Stub 2 stays at the travel in the second call, because each call carries the targets of the
    // three stubs and not just the one moved.
    EXPECT_EQ(Moves()[1], (std::array<int64_t, 3>{100, Travel, 0}));
    // A stub at the full travel ends 13 pixels above the guide's lower outline.
    EXPECT_EQ(w->shStub[2]->geometry().bottom() + 1, w->Lay.Guide.bottom() + 1 - 13);
    // A stub at position 0 still shows its shortest height.
    EXPECT_EQ(DrawnHeight(3), w->Qgra);
}

TEST_F(TunerViewTest, DragSendsTheClampedTargetAndSuspendsReception)
{
    StubPos = {0, 1000, 0, 0};
    // Redrawn first, so that the height read below belongs to position 1000.
    w->ShowMotPositAll(false);
    TShape* s = w->shStub[1];
    const int h0 = s->height();
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, h0 - 2));
    // On the scripted link reception is held during the drag, so that arriving records do not
    // redraw the stub under the mouse.
    EXPECT_TRUE(w->SuspendReceive);
    EXPECT_TRUE(w->MouseActive);
    // The stub is drawn hollow while it is dragged and is filled again after the release.
    EXPECT_EQ(s->BrushStyle(), Qt::NoBrush);
    // Far below the guide: the stub snaps to the full travel.
    QTest::mouseMove(s, QPoint(5, h0 + 400));
    EXPECT_EQ(StubTarg[1], Travel);
    // The label follows the target during the drag: 4540 x 0.005 = 22.700.
    EXPECT_EQ(w->lbMotor[1]->text(), QStringLiteral("22.700"));
    EXPECT_EQ(StubPos[1], 1000) << "the device stub moves only when released";
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(5, h0 + 400));
    EXPECT_FALSE(w->SuspendReceive);
    EXPECT_FALSE(w->MouseActive);
    // The moves of the mouse send nothing; the release sends the final target once.
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0][0], Travel);
    EXPECT_EQ(StubPos[1], Travel);
    EXPECT_EQ(s->BrushStyle(), Qt::SolidPattern);
    // Above the guide's top: position 0.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, 2));
    QTest::mouseMove(s, QPoint(5, -500));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(5, -500));
    // A position above the guide would be negative and is limited to 0.
    EXPECT_EQ(Moves().back()[0], 0);
    EXPECT_EQ(DrawnHeight(1), w->Qgra);
}

TEST_F(TunerViewTest, FailedReadShowsItsText)
{
    link.Queue(QStringLiteral("read_stub_pos"), Ans::Fail());
    // The button's read reports its failure in a box, which this answers. The direct call further
    // down queues no button, so a box there would fail the test.
    prompts.QueueButton(0);
    QTest::mouseClick(w->sbReadPos, Qt::LeftButton);
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts()[0], CmdResultText(QStringLiteral("Read Stub Position"), 1));
    // The motor data did not arrive: the stubs are cross-hatched with the text.
    MotErrBits = 0x08;
    link.Queue(QStringLiteral("read_stub_pos"), Ans::Fail());
    EXPECT_EQ(w->ReadAndShowStubPosit(), 1);
    EXPECT_TRUE(w->lbMotErr->isVisible());
    EXPECT_EQ(w->lbMotErr->text(), QStringLiteral("Read Stub Positions Fail"));
    for (int mo = 1; mo <= 3; ++mo) EXPECT_EQ(w->shStub[size_t(mo)]->BrushStyle(), Qt::DiagCrossPattern);
    // Motor errors colour their stubs.
    MotErrBits = 0x05;
    // The bits stand for the stubs, lowest first: 0x05 has bits 0 and 2 set, so stubs 1 and 3 turn
    // red and stub 2 stays yellow.
    w->ShowMotPositAll(false);
    EXPECT_EQ(w->lbMotErr->text(), QStringLiteral("Motors Error"));
    EXPECT_EQ(w->shStub[1]->Fill(), QColor(Qt::red));
    EXPECT_EQ(w->shStub[2]->Fill(), QColor(Qt::yellow));
    EXPECT_EQ(w->shStub[3]->Fill(), QColor(Qt::red));
    MotErrBits = 0;
    // Clearing the bits must hide the text again, not just stop new ones.
    w->ShowMotPositAll(false);
    EXPECT_FALSE(w->lbMotErr->isVisible());
}

TEST_F(TunerViewTest, PositionPromptInEachUnit)
{
    struct Case { TIndic Ind; const char* Answer; const char* Prompt; int32_t Target; };
    // Answers are turned into steps: 5 mm / 0.005 = 1000, and 0.1 inch = 2.54 mm, which is 508
    // steps. 99999 is limited to the travel.
    const Case cases[] = {{2, "1234", "Set Motor 2 to steps ", 1234},
                          {0, "5", "Set Motor 2 to mm ", 1000},
                          {1, "0.1", "Set Motor 2 to inch ", 508},
                          {2, "99999", "Set Motor 2 to steps ", Travel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Prompt);
        // Set directly, since the prompt takes its unit and its wording from this field.
        w->fIndic = c.Ind;
        StubPos = {0, 11, 22, 33};
        prompts.QueueInput(QString::fromLatin1(c.Answer));
        QTest::mouseClick(w->lbMotor[2], Qt::LeftButton);
        const auto asked = prompts.Of(ScriptedPrompts::Kind::Input);
        ASSERT_FALSE(asked.empty());
        EXPECT_TRUE(asked.back().Text.contains(QString::fromLatin1(c.Prompt))) << asked.back().Text.toStdString();
        // Stubs 1 and 3 must go out with their present positions 11 and 33, or setting motor 2
        // would move them too.
        EXPECT_EQ(Moves().back(), (std::array<int64_t, 3>{11, c.Target, 33}));
    }
}

TEST_F(TunerViewTest, PlaneExtensionMarker)
{
    // An extension this small counts as none, so the marker and its label stay hidden.
    ZmWin->PlaneExt->SetValue(0.0005);
    w->pbTunPaint();
    EXPECT_FALSE(w->imPla2e->isVisible());
    EXPECT_FALSE(w->lbExt->isVisible());
    // QRect's right() is the last pixel inside, so 1 is added to get the edge where the next part
    // begins.
    EXPECT_EQ(w->imGmaL->geometry().right() + 1, w->load_x0);
    ZmWin->PlaneExt->SetValue(-5);
    w->pbTunPaint();
    EXPECT_TRUE(w->imPla2e->isVisible());
    EXPECT_TRUE(w->lbExt->isVisible());
    EXPECT_LT(w->imPla2e->x(), w->load_x0);
    // With the marker left of the load plane, the symbol moves to end at the marker, and the label
    // ends 4 pixels before the symbol.
    EXPECT_EQ(w->imGmaL->geometry().right() + 1, w->imPla2e->x());
    EXPECT_EQ(w->lbExt->geometry().right() + 1, w->imGmaL->x() - 4);
    EXPECT_EQ(w->lbExt->text(), ZmWin->PlaneExt->Msg());
    ZmWin->PlaneExt->SetValue(5);
    w->pbTunPaint();
    // A positive extension lies on the other side of the load plane.
    EXPECT_GT(w->imPla2e->x(), w->load_x0);
}

TEST_F(TunerViewTest, FollowsTheRunEvents)
{
    StubPos = {0, 0, 2270, 0};
    // The record is taken from the program's tuner state, so it carries the 2270 set above: 2270 x
    // 0.005 = 11.350.
    emit RunEvents().MotorRecord(ProgramTuner().Motors());
    EXPECT_EQ(w->lbMotor[2]->text(), QStringLiteral("11.350"));
    emit RunEvents().TunerParams(17, 283);
    // The event brings the medium and large steps; the small one stays 1.
    EXPECT_EQ(w->StepSize, (std::array<Word, 3>{1, 17, 283}));
    // Started by hand, as if a button were held, to show that the start of a run ends the
    // repeating.
    w->tmMo[1]->start();
    emit RunEvents().RunStarting();
    EXPECT_FALSE(w->tmMo[1]->isActive());
    // Over a COM port the stubs stay movable while a measurement runs.
    EXPECT_TRUE(w->sbDn[1]->isEnabled());
    SetAtOn(AtunPar, 1);
    // Changing the state alone does not touch the button; the event makes the view read it again.
    emit RunEvents().AutotuneChanged();
    EXPECT_TRUE(w->sbAuto->isChecked());
}

TEST_F(TunerViewTest, AutotuneSwitchAndSingleTune)
{
    SetAtOn(AtunPar, 0);
    // The reply names the state the device is in, and the button is expected to show it.
    link.Queue(QStringLiteral("set_at"), Ans::Ok({1}));
    prompts.QueueButton(0);
    QTest::mouseClick(w->sbAuto, Qt::LeftButton);
    EXPECT_EQ(link.CallsOf(QStringLiteral("set_at"))[0].Args[0], 1);
    EXPECT_TRUE(w->sbAuto->isChecked());
    // A single tune needs a running measurement.
    link.ClearCalls();
    prompts.QueueButton(0);
    QTest::mouseClick(w->sbTune1, Qt::LeftButton);
    EXPECT_TRUE(prompts.MessageTexts().contains(QStringLiteral("Start measurement first")));
    // The refusal must come before the autotune switch is touched, so nothing is sent.
    EXPECT_EQ(link.Count(QStringLiteral("set_at")), 0);
}

TEST_F(TunerViewTest, StepSizesAndParams)
{
    w->SetStepSize(0, 10, 60000);
    // Sizes are kept between 1 and the travel, so 0 becomes 1 and 60000 becomes 4540.
    EXPECT_EQ(w->StepSize, (std::array<Word, 3>{1, 10, Travel}));
    w->UpdateParams();
    Word s = 0, l = 0;
    // The view must derive its medium and large steps with the same function, so they are computed
    // here and not written as numbers.
    SplitMaxSteps(Travel, s, l);
    EXPECT_EQ(w->StepSize, (std::array<Word, 3>{1, s, l}));
    // Of the guide's height, 17 pixels are not used for travel: a guide of 67 leaves 50 pixels for
    // 4540 steps.
    EXPECT_DOUBLE_EQ(w->Kgra, double(w->Lay.G - 17) / Travel);
}

TEST_F(TunerViewTest, SetupSection)
{
    testenv::TempHome home;
    TIniFile ini(home.file("t.ini"));
    // There are three units, 0 to 2, so 9 is limited to 2, which is Steps.
    ini.WriteInteger("TunPic", "Indic", 9);
    ini.WriteString("TunPic", "XSizeFactor", "2");
    ini.WriteString("TunPic", "YSizeFactor", "1e9");
    ini.WriteInteger("TunPic", "Bcolor", 0x00FF0000);  // blue as 0x00BBGGRR
    w->ReadStp(ini);
    EXPECT_EQ(w->fIndic, 2);
    EXPECT_EQ(w->pIndic->text(), QStringLiteral("Steps"));
    EXPECT_DOUBLE_EQ(w->XSizeFactor, 2);
    EXPECT_DOUBLE_EQ(w->YSizeFactor, 10);  // kept within what the prompt allows
    EXPECT_EQ(w->pTun->palette().color(QPalette::Window), QColor(Qt::blue));
    // The factors take effect on reading: 47 is the button size at a width factor of 2.
    EXPECT_EQ(w->Lay.Btn, 47);
    EXPECT_EQ(w->width(), w->Lay.Client.width());
    TIniFile out(home.file("o.ini"));
    // The saved place is that of the frame, so the frame is what has to be moved.
    w->Frame()->move(12, 34);
    w->WriteStp(out);
    EXPECT_EQ(out.ReadInteger("TunPic", "Top", 0), 34);
    EXPECT_EQ(out.ReadInteger("TunPic", "Left", 0), 12);
    EXPECT_EQ(out.ReadInteger("TunPic", "Indic", -1), 2);
    // The colour must come back in the byte order it was read in, although Qt holds it in another
    // form.
    EXPECT_EQ(out.ReadInteger("TunPic", "Bcolor", 0), 0x00FF0000);
    EXPECT_DOUBLE_EQ(out.ReadFloat("TunPic", "XSizeFactor", 0), 2);
}

TEST_F(TunerViewTest, ScaleFactorPrompt)
{
    prompts.QueueInput(QStringLiteral("1.5"));
    QTest::mouseClick(w->sbX, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w->XSizeFactor, 1.5);
    // The hint carries the factor in use, so it has to be rewritten with each change.
    EXPECT_EQ(w->sbX->property("Hint").toString(), QStringLiteral("Window size scaling factor (1.5)|"));
    // 1.5 x 51 = 76.5, which gives the odd size 77.
    EXPECT_EQ(w->Lay.MotW, OddSize(1.5 * 51));
    prompts.QueueInput(QStringLiteral("50"));
    QTest::mouseClick(w->sbY, Qt::LeftButton);
    // The prompt limits the factor as reading the setup does: 50 becomes 10.
    EXPECT_DOUBLE_EQ(w->YSizeFactor, 10);
}

TEST_F(TunerViewTest, AMotorRecordIsDrawnFromTheValuesItCarries)
{
    // The program's state says otherwise: what the record reported is drawn.
    StubPos = {0, 0, 0, 0};
    MotErrBits = 0;
    // The error bits are in the last field: 0x02 is bit 1, so stub 2 is the one in error.
    const TMotorReport sent{{0, 1000, 2270, 4540}, 0, 0, 0x02};
    emit RunEvents().MotorRecord(sent);
    const char* const shown[] = {"", "5.000", "11.350", "22.700"};
    for (int mo = 1; mo <= 3; ++mo) {
        EXPECT_EQ(w->lbMotor[size_t(mo)]->text(), QString::fromLatin1(shown[mo])) << mo;
        // The pixels are cut to a whole number before Qgra is added, and the expected height must
        // do it in the same order.
        EXPECT_EQ(DrawnHeight(mo), int(sent.StubPos[size_t(mo)] * w->Kgra) + w->Qgra) << mo;
    }
    EXPECT_EQ(w->lbMotErr->text(), QStringLiteral("Motors Error"));
    EXPECT_EQ(w->shStub[1]->Fill(), QColor(Qt::yellow));
    EXPECT_EQ(w->shStub[2]->Fill(), QColor(Qt::red));
}

TEST_F(TunerViewTest, AViewShowsTheDeviceAndTunerItWasHanded)
{
    // A second view on a device object and tuner state of its own, while the
    // program's stay at no plane extension and a travel of 4540 steps.
    TZmWin device;
    // This local object hides the fixture member of the same name, so the program's own device is
    // not changed here.
    device.PlaneExt->SetValue(-5);
    TTunerData tuner;
    // Fills in the whole state first; the lines after it override single values and must stay
    // behind it.
    InitTunerState(tuner);
    tuner.TunSendPar.M_MaxSteps = 1000;
    tuner.TunSendPar.M_MmPerStep = 0.01;
    tuner.StubPos = {0, 500, 0, 1000};
    TToolHost host = DeviceProfileHost();
    host.Device = &device;
    host.Tuner = &tuner;
    // Declared after the device and the tuner it points to, so it is destroyed before them.
    TKaPic other(host);
    other.show();
    EXPECT_TRUE(other.imPla2e->isVisible());
    EXPECT_EQ(other.lbExt->text(), device.PlaneExt->Msg());
    // Here a step is 0.01 mm, so 500 steps read 5.000. With the program's 0.005 they would read
    // 2.500.
    EXPECT_EQ(other.lbMotor[1]->text(), QStringLiteral("5.000"));
    EXPECT_EQ(other.lbMotor[3]->text(), QStringLiteral("10.000"));
    EXPECT_EQ(other.ShowIndic(1000, 0), QStringLiteral("10.000"));
    // The fixture's view must not follow the second view's device or positions.
    EXPECT_FALSE(w->imPla2e->isVisible());
    EXPECT_EQ(w->lbMotor[1]->text(), QStringLiteral("0.000"));
}

// Uses no fixture, because the identity error has to be set before the view is constructed and the
// fixture makes its window in SetUp.
TEST(TunerViewIdentity, IdentityErrorDisablesTheWindow)
{
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, false});
    ZmWin->IdFail = true;
    // Switched on beforehand, so that the 0 checked below shows that making the view turned
    // autotune off.
    SetAtOn(AtunPar, 1);
    ScriptedLink link;
    ScopedLink g(&link);
    TKaPic w(DeviceProfileHost());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Disabled: Zelto ID Error!"));
    EXPECT_FALSE(w.tbTun->isEnabled());
    EXPECT_FALSE(w.pTun->isEnabled());
    EXPECT_EQ(GetAtOn(AtunPar), 0);
    EXPECT_FALSE(w.sbAuto->isChecked());
}

} // namespace

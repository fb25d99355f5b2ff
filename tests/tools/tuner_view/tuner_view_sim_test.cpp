// The tuner view in the simulator: a drag moves the simulated stubs with the
// mouse, without holding reception, and the model takes them at its next record;
// the single-shot window's measure-and-tune takes a tuned record from the model.
#include "support/tool_host.h"
#include "app/tool_events.h"
#include "app/tools/single_shot/single_shot.h"
#include "app/tools/tuner_view/tuner_shape.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "common/numeric_helpers.h"
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "device/record_waits.h"
#include "device/standard_timeout.h"
#include "device/tuner_state.h"
#include "platform/clock.h"
#include "simulator/device_model.h"
#include "simulator/simulated_link.h"
#include "sim_link_fixture.h"
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the tuner view and the single-shot window against the simulated device, where records
// come from a model instead of queued answers. Mouse moves write the global stub positions, and
// the model picks them up when the next record is received. The fixture clears those positions
// before it makes the view, and destroys the view before the simulated link goes.
class TunerViewSimTest : public SimLinkFixture {
protected:
    void SetUp() override
    {
        SimLinkFixture::SetUp();
        StubPos = {0, 0, 0, 0};
        MotErrBits = 0;
        w = std::make_unique<TKaPic>(DeviceProfileHost());
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        SimLinkFixture::TearDown();
    }

    std::unique_ptr<TKaPic> w;
};

TEST_F(TunerViewSimTest, DragMovesTheModelsStub)
{
    // The drag below needs some travel to work with, so the test stops here if the simulator gave
    // none.
    ASSERT_GT(TunSendPar.M_MaxSteps, 100);
    EXPECT_TRUE(w->pTuneTime->isVisible()) << "the simulator shows the tune time";
    TShape* s = w->shStub[2];
    const int h0 = s->height();
    // The stub is gripped 2 pixels above its lower edge. The move keeps that grip, so moving down
    // by dy makes the stub dy taller.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, h0 - 2));
    EXPECT_FALSE(w->SuspendReceive) << "the model's records keep coming while a stub is dragged";
    const int dy = 20;
    QTest::mouseMove(s, QPoint(5, h0 - 2 + dy));
    // The drawing makes a stub steps x Kgra + Qgra pixels high; this is the same formula solved
    // for the steps.
    const int32_t expected = int32_t(Round((h0 + dy - w->Qgra) / w->Kgra));
    EXPECT_EQ(StubTarg[2], expected);
    EXPECT_EQ(StubPos[2], expected) << "the simulated stub follows the mouse at once";
    // Far past the end of the guide, so the position must stop at the travel.
    QTest::mouseMove(s, QPoint(5, h0 + 10000));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(5, h0 + 10000));
    EXPECT_EQ(StubPos[2], TunSendPar.M_MaxSteps);
    // The model takes the stubs with its next record.
    ASSERT_TRUE(rcv_zm_data(GetMeaTout(-1)) && ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res));
    // Compared after the record has been received and decoded, since the mouse alone does not
    // change the model.
    EXPECT_EQ(model.Tuner.St.StubPos[2], TunSendPar.M_MaxSteps);
}

TEST_F(TunerViewSimTest, HomeClearsTheTuneTimeAndSendsTheStubsHome)
{
    StubPos = {0, 100, 200, 300};
    // The argument is in seconds and the panel shows milliseconds: 0.1234 gives 123.
    w->ShowTuneTime(0.1234);
    EXPECT_EQ(w->pTuneTime->text(), QStringLiteral("123"));
    EXPECT_EQ(w->AllStubsHome(), 0);
    EXPECT_TRUE(w->pTuneTime->text().isEmpty());
    EXPECT_EQ(StubPos, (TMotPos{0, 0, 0, 0}));
    // The label has to be redrawn as well, not just the stored position.
    EXPECT_EQ(w->lbMotor[3]->text(), w->ShowIndic(0, w->fIndic));
}

TEST_F(TunerViewSimTest, SingleShotMeasureTakesARecordFromTheModel)
{
    TTrgForm t(DeviceProfileHost());
    bool armed = false;
    // The listener is the connection's context, so the connection ends with this test although the
    // event object is global.
    QObject listener;
    QObject::connect(&ToolEvents(), &TToolEvents::ArmModelTune, &listener, [&] { armed = true; });
    // The result is emptied first, so je_zm can be set only by the record measured now.
    ZmWin->Res = TZresults{};
    QTest::mouseClick(t.bMeas, Qt::LeftButton);
    EXPECT_TRUE(ZmWin->Res.je_zm);
    // A plain measurement must not arm the model's tuning; the same flag is then expected after
    // the second button.
    EXPECT_FALSE(armed);
    EXPECT_EQ(t.SBarPanel[2]->text(), QStringLiteral("\"Measure\" OK"));
    QTest::mouseClick(t.bMeaTun, Qt::LeftButton);
    EXPECT_TRUE(armed);
    EXPECT_EQ(t.SBarPanel[2]->text(), QStringLiteral("\"Measure & Tune\" OK"));
    // The simulated device needs no start or stop and has its time-outs here.
    QTest::mouseClick(t.bRunStop, Qt::LeftButton);
    // The two measurements above left the count at 2, and the run button does not add to it.
    EXPECT_EQ(t.SBarPanel[1]->text(), QStringLiteral("002"));
    QTest::mouseClick(t.bQueryTout, Qt::LeftButton);
    EXPECT_EQ(t.lbToutZm->text(), QString::number(GetMeaTout(-1)));
    EXPECT_EQ(t.lbToutMot->text(), QString::number(TunSendPar.M_TimeOut));
}

} // namespace

// The CAN bus dialog offscreen, driven by its buttons, against the scripted
// device on the in-process bus: the speed search, its stop, the adapter change,
// the single test and the modal results.
#include "can_link_fixture.h"
#include "common/help_dispatcher.h"
#include "scripted_prompts.h"
#include "device/can/can_bus_dialog.h"
#include "device/line_guard.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Drives a real dialog over the link and bus of CanLinkTest. The scripted device can be limited to
// one speed, so a test sees success or failure from the speeds the bus was set to, recorded in
// bus.BitRates.
class CanBusDialogTest : public CanLinkTest {
protected:
    void SetUp() override
    {
        CanLinkTest::SetUp();
        // A failure reported by the scripted prompts becomes a test failure with its text.
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        // Speeds set during the base set-up are forgotten, so RatesKBd lists just what the test
        // itself causes.
        bus.BitRates.clear();
    }
    void TearDown() override
    {
        // The dialog works on the link of the base class, so it has to go before the base tears
        // down.
        dlg.reset();
        CanLinkTest::TearDown();
    }
    // The dialog as the opener shows it.
    TDlgCanSet& Open()
    {
        dlg = std::make_unique<TDlgCanSet>(link);
        dlg->show();
        return *dlg;
    }
    static void Click(QPushButton* B) { QTest::mouseClick(B, Qt::LeftButton); }
    // Picks an entry as the user does from the drop-down list.
    static void Choose(QComboBox* C, int Index)
    {
        C->setCurrentIndex(Index);
        // Qt emits activated for a choice by the user but not for setCurrentIndex, so it is
        // emitted by hand. This also makes choosing the entry already shown count as a choice.
        emit C->activated(Index);
    }
    // The device hears only at this speed (kBd).
    void DeviceAt(int kBd) { Dev().OnlyAtBitRate = kBd * 1000; }
    // Runs Action once, from the dialog's own event loop, right after the bus was set
    // to kBd. Like a user's click it waits while a wait on the bus lets events through.
    void WhenBusSetTo(int kBd, std::function<void()> Action)
    {
        // The previous handler is kept and still gets every frame, so the scripted device goes on
        // answering.
        auto inner = bus.OnWrite;
        bus.OnWrite = [this, kBd, inner, Action, fired = false](const CanBusFrame& F) mutable {
            // The rate is checked when a frame is written, so the action is posted with the first
            // frame sent at that speed. The flag keeps later frames from posting it again.
            if (!fired && !bus.BitRates.empty() && bus.BitRates.back() == kBd * 1000) {
                fired = true;
                PostAsInput(dlg.get(), Action);
            }
            inner(F);
        };
    }
    static void PostAsInput(QObject* To, std::function<void()> Action)
    {
        // The queued call runs from the event loop, not inside the write. While the line is busy
        // it posts itself again, which lets the loop handle other events in between. With To as
        // context, Qt drops a pending call when the dialog is destroyed.
        QMetaObject::invokeMethod(To, [To, Action] {
            if (LineBusy()) PostAsInput(To, Action);
            else Action();
        }, Qt::QueuedConnection);
    }
    std::vector<int> RatesKBd() const
    {
        std::vector<int> v;
        for (int r : bus.BitRates) v.push_back(r / 1000);
        return v;
    }
    QString Msg() const { return dlg->lbMsg->text(); }
    QColor MsgColour() const { return dlg->lbMsg->palette().color(QPalette::WindowText); }

    ScriptedPrompts prompts;
    // Declared after prompts, so it is destroyed first and takes the scripted prompts out of use
    // while they still exist.
    ScopedPrompts promptGuard{&prompts};
    std::unique_ptr<TDlgCanSet> dlg;
};

TEST_F(CanBusDialogTest, ShowsTheLinkSettingsAndTheControlsOfTheForm)
{
    link.SetSpeed(3);
    // SetSpeed records a rate of its own, which would spoil the check at the end that opening the
    // dialog sets none.
    bus.BitRates.clear();
    TDlgCanSet& d = Open();
    EXPECT_EQ(d.windowTitle(), "CAN Bus Setting");
    EXPECT_EQ(d.cmbCanHw->count(), 2);
    EXPECT_EQ(d.cmbCanHw->itemText(0), "Peak PCAN-USB");
    EXPECT_EQ(d.cmbCanHw->itemText(1), "Sontheim CAN-USB Light");
    EXPECT_EQ(d.cmbCanHw->currentIndex(), 0);
    ASSERT_EQ(d.cmbSpeed->count(), 7);
    QStringList speeds;
    for (int i = 0; i < 7; ++i) speeds << d.cmbSpeed->itemText(i);
    EXPECT_EQ(speeds, QStringList({"20", "50", "100", "125", "250", "500", "1000"}));
    // Index 3 is 125 in the list above, the speed set on the link before the dialog opened.
    EXPECT_EQ(d.cmbSpeed->currentIndex(), 3);
    EXPECT_EQ(d.OldSpeedIndex, 3);
    EXPECT_EQ(d.cbTmout->currentText(), "2");
    EXPECT_TRUE(d.cbTmout->isEditable());
    EXPECT_EQ(d.bAutoFind->text(), "&AutoFind");
    EXPECT_EQ(d.bAutoFind->toolTip(), "Try to find Baudrate automatically");
    EXPECT_EQ(d.bClose->text(), "C&ontinue");
    EXPECT_EQ(d.bCancel->toolTip(), "Return to original baudrate");
    EXPECT_EQ(Msg(), "Searching for Communication...");
    EXPECT_FALSE(d.bStop->isEnabled());
    EXPECT_FALSE(d.gbAnim->isVisible());
    EXPECT_FALSE(d.fConnected);
    // 0 means the device answered, 1 an adapter failure and 2 no answer or no test yet. The modal
    // results in these tests are numbered differently: 1, 3 and 2 for the same three states.
    EXPECT_EQ(d.chyba_can, 2);
    // The dialog ends 4 pixels past the right and lower edges of Continue, so moving that button
    // changes the window size.
    EXPECT_EQ(d.width(), d.bClose->x() + d.bClose->width() + 4);
    EXPECT_EQ(d.height(), d.bClose->y() + d.bClose->height() + 4);
    EXPECT_TRUE(bus.BitRates.empty()) << "opening the dialog tests nothing";
}

TEST_F(CanBusDialogTest, AutoFindTriesTheSpeedsFromTheFastestUntilTheDeviceAnswers)
{
    DeviceAt(125);
    TDlgCanSet& d = Open();
    Click(d.bAutoFind);
    // The search goes down the list from index 6 and stops at the first answer, so 100, 50 and 20
    // are not tried.
    EXPECT_EQ(RatesKBd(), (std::vector<int>{1000, 500, 250, 125}));
    EXPECT_EQ(Msg(), "CONNECTION ESTABLISHED");
    EXPECT_EQ(MsgColour(), QColor(Qt::darkGreen));
    EXPECT_EQ(d.cmbSpeed->currentIndex(), 3);
    EXPECT_EQ(link.GetSpeedIndex(), 3);
    EXPECT_TRUE(d.fConnected);
    EXPECT_EQ(d.chyba_can, 0);
    EXPECT_FALSE(d.bStop->isEnabled());
    EXPECT_FALSE(d.gbAnim->isVisible());
    EXPECT_TRUE(d.bAutoFind->isEnabled());
    Click(d.bClose);
    EXPECT_EQ(d.result(), 1);
}

TEST_F(CanBusDialogTest, AutoFindWithoutAnAnswerReturnsToTheSpeedItStartedFrom)
{
    Dev().Silent = true;
    TDlgCanSet& d = Open();
    d.cbTmout->setEditText("1");
    Click(d.bAutoFind);
    // After all seven speeds fail, the bus is set back to 500, index 5, where the search began.
    // Without that last step the link would stay at 20.
    EXPECT_EQ(RatesKBd(), (std::vector<int>{1000, 500, 250, 125, 100, 50, 20, 500}));
    EXPECT_EQ(Msg(), "COMMUNICATION FAIL");
    EXPECT_EQ(MsgColour(), QColor(Qt::red));
    EXPECT_EQ(d.cmbSpeed->currentIndex(), 5);
    EXPECT_EQ(link.GetSpeedIndex(), 5);
    Click(d.bClose);
    EXPECT_EQ(d.result(), 2);
}

// How the user stops a running search; every way leaves the dialog open.
struct StopWay {
    const char* name;
    std::function<void(TDlgCanSet&)> stop;
};
// GoogleTest uses this to show the parameter by name instead of as raw bytes.
void PrintTo(const StopWay& W, std::ostream* Os) { *Os << W.name; }

class CanBusDialogStop : public CanBusDialogTest, public ::testing::WithParamInterface<StopWay> {};

TEST_P(CanBusDialogStop, EndsTheSearchAfterTheCurrentTestAndRestoresTheOldSpeed)
{
    // The device would answer at 125, a speed the search has not reached when it is stopped, so
    // the failure below comes from the stop.
    DeviceAt(125);
    TDlgCanSet& d = Open();
    bool sawLocked = false;
    size_t ratesWhenStopped = 0;
    // The action is armed by the first frame at 500 but waits until the line is free. It can use
    // the locals by reference because it runs inside the click on AutoFind below.
    WhenBusSetTo(500, [&] {
        // While the search runs only Stop can be used, and a second search is refused.
        sawLocked = d.Searching() && d.bStop->isEnabled() && !d.bAutoFind->isEnabled() &&
                    !d.bConnect->isEnabled() && !d.bCancel->isEnabled() && !d.bClose->isEnabled() &&
                    !d.bHelp->isEnabled() && !d.cmbSpeed->isEnabled() && !d.cmbCanHw->isEnabled() &&
                    !d.cbTmout->isEnabled();
        ratesWhenStopped = bus.BitRates.size();
        // The handlers are called directly because the buttons are disabled; this checks that the
        // handlers themselves refuse to start a second test.
        d.bAutoFindClick();
        d.bConnectClick();
        EXPECT_EQ(bus.BitRates.size(), ratesWhenStopped) << "nothing else may start while searching";
        GetParam().stop(d);
        // Stopping sets a flag and disables Stop at once; the search ends when the current test
        // has finished.
        EXPECT_TRUE(d.DoStop);
        EXPECT_FALSE(d.bStop->isEnabled());
    });
    // The click returns when the search is over, so the checks after it see the final state.
    Click(d.bAutoFind);
    EXPECT_TRUE(sawLocked);
    // 250 is the last speed tested, 125 is skipped, and the final 500 is the old speed being
    // restored.
    EXPECT_EQ(RatesKBd(), (std::vector<int>{1000, 500, 250, 500}));
    EXPECT_EQ(Msg(), "COMMUNICATION FAIL");
    EXPECT_EQ(d.cmbSpeed->currentIndex(), 5);
    EXPECT_EQ(link.GetSpeedIndex(), 5);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.Searching());
    EXPECT_TRUE(d.bAutoFind->isEnabled());
    EXPECT_FALSE(d.bStop->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CanBusDialogStop,
    ::testing::Values(StopWay{"StopButton", [](TDlgCanSet& d) { QTest::mouseClick(d.bStop, Qt::LeftButton); }},
                      StopWay{"EscKey", [](TDlgCanSet& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
                      StopWay{"CloseBox", [](TDlgCanSet& d) { d.close(); }}),
    [](const ::testing::TestParamInfo<StopWay>& I) { return std::string(I.param.name); });

TEST_F(CanBusDialogTest, ConnectTestsTheChosenSpeedWithTheTimeoutOfTheBox)
{
    DeviceAt(250);
    TDlgCanSet& d = Open();
    // Index 6 is 1000, while the device listens at 250, so this test must fail.
    Choose(d.cmbSpeed, 6);
    Click(d.bConnect);
    EXPECT_EQ(RatesKBd(), (std::vector<int>{1000}));
    EXPECT_EQ(Msg(), "COMMUNICATION FAIL");
    EXPECT_EQ(d.chyba_can, 2);
    EXPECT_TRUE(Dev().Received.empty()) << "the device hears nothing at the wrong speed";
    // A 4 s time-out: 4000 / 100 + 1 stop attempts of two frames each.
    const size_t before = bus.Written.size();
    d.cbTmout->setEditText("4");
    Click(d.bConnect);
    // 4000 / 100 + 1 = 41 attempts of two frames make 82 frames.
    EXPECT_EQ(bus.Written.size() - before, 2u * 41);
    Choose(d.cmbSpeed, 4);
    Click(d.bConnect);
    EXPECT_EQ(Msg(), "CONNECTION ESTABLISHED");
    EXPECT_TRUE(d.fConnected);
    EXPECT_EQ(link.GetSpeedIndex(), 4);
}

TEST_F(CanBusDialogTest, ATimeoutThatIsNoWholeNumberEndsTheActionWithTheConversionError)
{
    TDlgCanSet& d = Open();
    // The last text is a whole number but is refused as well; in milliseconds it would be
    // 99999999000, which does not fit 32 bits.
    for (const char* text : {"2.5", "x", "", "99999999"}) {
        d.cbTmout->setEditText(text);
        // The answer is queued before the click because the message box opens during it; each
        // click uses up one answer.
        prompts.QueueButton("&OK");
        Click(d.bConnect);
        prompts.QueueButton("&OK");
        Click(d.bAutoFind);
        // The text is converted before the bus is touched, so a bad one changes neither the speed
        // nor the message.
        EXPECT_TRUE(bus.BitRates.empty()) << text;
        EXPECT_EQ(Msg(), "Searching for Communication...") << text;
        EXPECT_TRUE(d.bAutoFind->isEnabled());
    }
    const auto boxes = prompts.Of(ScriptedPrompts::Kind::Message);
    // Four texts with two buttons give eight boxes. Even indices come from Connect and odd ones
    // from AutoFind, so box 2 is the first one for "x".
    ASSERT_EQ(boxes.size(), 8u);
    EXPECT_EQ(boxes[0].Text, "'2.5' is not a valid integer value.");
    EXPECT_EQ(boxes[0].Type, MsgKind::Error);
    EXPECT_EQ(boxes[2].Text, "'x' is not a valid integer value.");
}

TEST_F(CanBusDialogTest, ChangingTheSpeedAfterASuccessCountsAsUntested)
{
    DeviceAt(500);
    TDlgCanSet& d = Open();
    Click(d.bConnect);
    ASSERT_TRUE(d.fConnected);
    // The choice alone clears the earlier success and its message, because the new speed has not
    // been tested. Continue then gives 2, although the device did answer at 500.
    Choose(d.cmbSpeed, 2);
    EXPECT_EQ(Msg(), "");
    EXPECT_FALSE(d.fConnected);
    EXPECT_EQ(d.chyba_can, 2);
    Click(d.bClose);
    EXPECT_EQ(d.result(), 2);
}

// Cancel tests the speed the dialog opened with; its answer is the result.
struct CancelCase {
    const char* name;
    // The dialog opens at 500, so the device answers Cancel's test only when this is 500.
    int deviceKBd;      // 0: silent
    int result;
};
void PrintTo(const CancelCase& C, std::ostream* Os) { *Os << C.name; }

class CanBusDialogCancel : public CanBusDialogTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CanBusDialogCancel, ReturnsToTheOriginalSpeed)
{
    const CancelCase& c = GetParam();
    if (c.deviceKBd) DeviceAt(c.deviceKBd);
    else Dev().Silent = true;
    TDlgCanSet& d = Open();
    Choose(d.cmbSpeed, 3);
    Click(d.bConnect);
    // 1000 is chosen but not tested, so it does not appear among the rates below.
    Choose(d.cmbSpeed, 6);
    Click(d.bCancel);
    // 125 comes from Connect and 500 from Cancel, which sets the speed the dialog opened with and
    // tests it.
    EXPECT_EQ(RatesKBd(), (std::vector<int>{125, 500}));
    EXPECT_EQ(link.GetSpeedIndex(), 5);
    EXPECT_FALSE(d.isVisible());
    // The earlier answer at 125 does not count: a device heard only there still gives 2, because
    // Cancel's own test at 500 fails.
    EXPECT_EQ(d.result(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanBusDialogCancel,
                         ::testing::Values(CancelCase{"DeviceAnswersAtTheOldSpeed", 500, 1},
                                           CancelCase{"DeviceAnswersOnlyAtTheTriedSpeed", 125, 2},
                                           CancelCase{"NoDevice", 0, 2}),
                         [](const ::testing::TestParamInfo<CancelCase>& I) { return std::string(I.param.name); });

// Ways of ending the dialog and the modal result each gives.
struct EndCase {
    const char* name;
    int deviceKBd;                               // 0: silent
    bool connectFirst;                           // a test at the shown speed before the end
    std::function<void(TDlgCanSet&)> end;
    int result;
};
void PrintTo(const EndCase& C, std::ostream* Os) { *Os << C.name; }

class CanBusDialogEnd : public CanBusDialogTest, public ::testing::WithParamInterface<EndCase> {};

// Continue and the close box pass on the state of the last test and make none themselves, so an
// untested link gives 2 even if the device would answer. Esc acts as Cancel and tests first, so
// the same untested link gives 1. This holds while no search runs; during one, Esc and the close
// box stop the search.
TEST_P(CanBusDialogEnd, GivesTheModalResultOfTheLastTest)
{
    const EndCase& c = GetParam();
    if (c.deviceKBd) DeviceAt(c.deviceKBd);
    else Dev().Silent = true;
    TDlgCanSet& d = Open();
    if (c.connectFirst) Click(d.bConnect);
    c.end(d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), c.result);
}

void PressContinue(TDlgCanSet& d) { QTest::mouseClick(d.bClose, Qt::LeftButton); }
void PressEsc(TDlgCanSet& d) { QTest::keyClick(&d, Qt::Key_Escape); }
void CloseBox(TDlgCanSet& d) { d.close(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CanBusDialogEnd,
    ::testing::Values(EndCase{"ContinueUntested", 500, false, PressContinue, 2},
                      EndCase{"ContinueConnected", 500, true, PressContinue, 1},
                      EndCase{"ContinueNoAnswer", 0, true, PressContinue, 2},
                      EndCase{"CloseBoxUntested", 500, false, CloseBox, 2},
                      EndCase{"CloseBoxConnected", 500, true, CloseBox, 1},
                      EndCase{"EscCancelsAndFindsTheDevice", 500, false, PressEsc, 1},
                      EndCase{"EscCancelsWithoutAnswer", 0, false, PressEsc, 2}),
    [](const ::testing::TestParamInfo<EndCase>& I) { return std::string(I.param.name); });

TEST_F(CanBusDialogTest, AFailedAdapterOpenShowsTheErrorAndAnyTestThenFailsAsAdapterFailure)
{
    DeviceAt(500);
    TDlgCanSet& d = Open();
    Click(d.bConnect);
    ASSERT_TRUE(d.fConnected);
    // The failure is switched on after a good test, so the checks below can show that the earlier
    // success is withdrawn.
    bus.FailOpen = true;
    prompts.QueueButton("&OK");
    Choose(d.cmbCanHw, 1);
    // The chosen adapter stays selected although it could not be opened; CanNoHardware marks it as
    // unusable.
    EXPECT_EQ(CanHW, chwCanUsbLight);
    EXPECT_TRUE(CanNoHardware);
    const auto boxes = prompts.Of(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Device: Sontheim CAN-USB Light\r\n\r\nCAN HW error or incorrect HW type:\r\n"
                             "CAN-USB InitApi fail");
    EXPECT_EQ(boxes[0].Type, MsgKind::Error);
    EXPECT_EQ(Msg(), "HARDWARE ERROR");
    EXPECT_EQ(MsgColour(), QColor(Qt::red));
    // The earlier test was made on the other adapter.
    EXPECT_FALSE(d.fConnected);
    EXPECT_EQ(d.chyba_can, 1);
    Click(d.bConnect);
    // With no adapter the test still reports 1, not 2, so Continue returns 3, although the message
    // reads like a missing answer.
    EXPECT_EQ(d.chyba_can, 1);
    EXPECT_EQ(Msg(), "COMMUNICATION FAIL");
    Click(d.bClose);
    EXPECT_EQ(d.result(), 3);
}

TEST_F(CanBusDialogTest, ARefusedSpeedAfterTheOpenShowsTheErrorWithoutAReason)
{
    TDlgCanSet& d = Open();
    bus.FailSpeed = true;
    prompts.QueueButton("&OK");
    // Entry 0 is already selected; choosing it again still opens the adapter and sets the speed.
    Choose(d.cmbCanHw, 0);
    // The open itself succeeded, so the hardware counts as present and the message has no reason
    // line. The refused speed alone makes it a hardware error.
    EXPECT_FALSE(CanNoHardware);
    EXPECT_EQ(prompts.MessageTexts(), QStringList({"Device: Peak PCAN-USB\r\n\r\nCAN HW error or incorrect HW type"}));
    EXPECT_EQ(Msg(), "HARDWARE ERROR");
    Click(d.bCancel);
    // The bus still refuses speeds when Cancel tests the old one, so the result is that of an
    // adapter failure.
    EXPECT_EQ(d.result(), 3);
}

TEST_F(CanBusDialogTest, TheCanUsbLightHasNo20kBdAndItsFirstEntryRunsAt50)
{
    DeviceAt(50);
    TDlgCanSet& d = Open();
    Choose(d.cmbSpeed, 0);
    // The speed index stays 0 across the change, but its meaning does not: on this adapter entry 0
    // runs at 50, and its text says so.
    Choose(d.cmbCanHw, 1);
    EXPECT_FALSE(CanNoHardware);
    EXPECT_TRUE(prompts.MessageTexts().isEmpty());
    const auto notices = prompts.Of(ScriptedPrompts::Kind::TimedMsg);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Text, "CAN HW setting completed");
    EXPECT_EQ(notices[0].Ms, 1000);
    EXPECT_EQ(Msg(), "HARDWARE READY");
    EXPECT_EQ(MsgColour(), QColor(Qt::darkGreen));
    EXPECT_EQ(d.cmbSpeed->itemText(0), "50 (20 n.a.)");
    EXPECT_EQ(d.cmbSpeed->currentIndex(), 0);
    Click(d.bConnect);
    EXPECT_EQ(bus.BitRates.back(), 50000);
    EXPECT_EQ(Msg(), "CONNECTION ESTABLISHED");
    Choose(d.cmbCanHw, 0);
    EXPECT_EQ(d.cmbSpeed->itemText(0), "20");
    EXPECT_EQ(CanHW, chwPcanUsb);
    // Changing back sets the bus at once, without a Connect, and entry 0 means 20 again.
    EXPECT_EQ(bus.BitRates.back(), 20000);
}

TEST_F(CanBusDialogTest, HelpShowsItsTopicAndMinimisesTheApplication)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("Establishing Communication.htm");
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // MyHelp is shared by the whole program. It is saved after the ASSERT above, so an early
    // return there leaves nothing to restore.
    const TMyHelp saved = MyHelp;
    MyHelp.Init(1);
    MyHelp.SetPath(dir.path());
    QStringList opened;
    int minimised = 0;
    MyHelp.Opener = [&](const QUrl& U) { opened << U.toLocalFile(); return true; };
    MyHelp.Minimizer = [&] { ++minimised; };
    TDlgCanSet& d = Open();
    Click(d.bHelp);
    // Restored before the checks, because Opener and Minimizer refer to locals that end with this
    // test.
    MyHelp = saved;
    EXPECT_EQ(opened, QStringList({QFileInfo(page).absoluteFilePath()}));
    EXPECT_EQ(minimised, 1);
}

TEST_F(CanBusDialogTest, RunCanBusDialogShowsThePresetMessageAndReturnsTheModalResult)
{
    DeviceAt(500);
    QString shown;
    QColor colour;
    // RunCanBusDialog blocks until the dialog closes, so the clicks are queued beforehand and run
    // from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Other top-level widgets may exist, so only a visible TDlgCanSet is taken.
            auto* d = dynamic_cast<TDlgCanSet*>(w);
            if (!d || !d->isVisible()) continue;
            shown = d->lbMsg->text();
            colour = d->lbMsg->palette().color(QPalette::WindowText);
            QTest::mouseClick(d->bConnect, Qt::LeftButton);
            // This click closes the dialog and lets RunCanBusDialog return; the successful test
            // before it makes the result 1.
            QTest::mouseClick(d->bClose, Qt::LeftButton);
            return;
        }
        ADD_FAILURE() << "no dialog shown";
    });
    EXPECT_EQ(RunCanBusDialog(link, "COMMUNICATION FAIL", Qt::red), 1);
    EXPECT_EQ(shown, "COMMUNICATION FAIL");
    EXPECT_EQ(colour, QColor(Qt::red));
}

TEST_F(CanBusDialogTest, ARunnerReplacesTheDialogUntilItIsRemoved)
{
    QString got;
    // While a runner is installed, it gets the link, message and colour, and its return value
    // becomes the result. The setter hands back the runner it replaces.
    TCanBusDialogRunner prev = SetCanBusDialogRunner([&](TZmWinCan& L, const QString& M, const QColor&) {
        EXPECT_EQ(&L, &link);
        got = M;
        return 3;
    });
    EXPECT_EQ(RunCanBusDialog(link, "x"), 3);
    EXPECT_EQ(got, "x");
    // The setter returns the runner installed above, which proves it was still active; from here
    // the real dialog is used.
    EXPECT_TRUE(SetCanBusDialogRunner(nullptr));
    // The real dialog again: Continue without a test.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TDlgCanSet*>(w); d && d->isVisible()) d->bClose->click();
    });
    EXPECT_EQ(RunCanBusDialog(link), 2);
    // The runner found at the start is put back so that later tests see the state they expect.
    SetCanBusDialogRunner(prev);
}

} // namespace

// The "&Zelto" menu: its captions at each opening, its enabled states before,
// during and after a run, and the "More" submenu's suspend switch.
#include "signal_fixture.h"
#include <QMenu>
#include <QTimer>
#include <QToolBar>

namespace {

// Opens the Zelto menu by emitting aboutToShow, which runs the refresh handlers without a popup,
// and compares captions, check marks and enabled states with the values just set in ZmWin or the
// settings. Refreshing happens at opening, so a test that changes a value has to emit the signal
// again before it reads the menu. Commands are run by triggering their actions, with scripted
// answers for the prompts and the device.
class ZeltoMenu : public SignalFixture {
protected:
    // Looks among the form's registered items first and then among the menu's own actions by
    // object name, without descending into submenus. An unknown name gives a marker text, so the
    // comparison fails readably instead of using a null action.
    QString Caption(const char* Name) const
    {
        if (QAction* a = form->Item(QString::fromLatin1(Name))) return a->text();
        for (QAction* a : form->Menu(QStringLiteral("mZelto"))->actions())
            if (a->objectName() == QLatin1String(Name)) return a->text();
        return QStringLiteral("<missing>");
    }
    QAction* More() const { return form->Item(QStringLiteral("miMore")); }
};

TEST_F(ZeltoMenu, OpeningShowsTheCurrentValues)
{
    struct Case { TWaveform wf; const char* countTime; };
    const Case cases[] = {
        {wfCw, "Count &Time CW  (335 us)"},
        {wfRectified, "Count &Time Rectif  (2.992 ms)"},
        {wfPulsed, "Count &Time Pulsed  (48 us)"},
    };
    TVarPar& vp = ZmWin->VarPar;
    vp.FdeltaMHz = 61;
    vp.FsubstKHz = 2450000;
    ZmWin->PtsPerSwp = 300;
    ZmWin->UserPowCorr = 1.25f;
    ZmWin->PlaneExt->SetValue(12.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.wf));
        vp.Waveform = c.wf;
        // All three count times are set in each row and differ, so a caption built from the wrong
        // record shows the wrong number. Microseconds turn into milliseconds for the larger value:
        // 2992 us reads 2.992 ms, while 335 us stays as it is.
        vp.TcountCw = 335;
        ZmWin->Rectif.TcntUs = 2992;
        ZmWin->Pulsed.TcntUs = 48;
        vp.IsCntOn = c.wf == wfRectified ? 0 : 1;
        form->Menu(QStringLiteral("mZelto"))->aboutToShow();
        EXPECT_EQ(Caption("miCntTime"), c.countTime);
        // The caption helper and the menu must agree, since the test during a run compares the
        // menu with the helper.
        EXPECT_EQ(CountTimeCaption("Count &Time", *ZmWin), Caption("miCntTime"));
        EXPECT_EQ(Caption("miCntOn"), vp.IsCntOn ? "C&ounter  (ON)" : "C&ounter  (OFF)");
        EXPECT_EQ(form->Item("miCntOn")->isChecked(), vp.IsCntOn == 1);
    }
    // These values were set before the loop, so the openings inside it have already refreshed
    // them; 2450000 kHz reads 2.45 GHz.
    EXPECT_EQ(Caption("PlaneExt1"), "Plane &Ext  (12.5 mm)");
    EXPECT_EQ(Caption("miPtsPerSweep"), "&Points per Sweep  (300)");
    EXPECT_EQ(Caption("miFToler"), "&Freq Toler  (61 MHz)");
    EXPECT_EQ(Caption("miPowCal"), "&Pow Cal Factor  (1.25)");
    EXPECT_EQ(Caption("miFsubst"), "Su&bstit Freq  (2.45 GHz)");
}

TEST_F(ZeltoMenu, EnabledBeforeDuringAndAfterARun)
{
    const char* mine[] = {"miCntOn", "miCntTime", "miFToler", "miFsubst", "miMore", "miSuspend"};
    for (const char* n : mine) {
        EXPECT_TRUE(form->Item(n)->isEnabled()) << n;
        EXPECT_FALSE(form->PendingItems().contains(n)) << n;
    }
    EXPECT_TRUE(form->ToolBar(QStringLiteral("tbSignl"))->isEnabled());

    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->LastSwp->SetNwanted(3);
    QueueCw(3);
    bool seen = false;
    // Click does not return until the sweep is over, so the checks during the run are posted
    // beforehand and fire from the event loop that the sweep keeps turning.
    QTimer::singleShot(0, form, [&] {
        seen = true;
        // A failed assertion leaves the lambda only, not the test.
        ASSERT_TRUE(form->IsSweeping());
        form->Menu(QStringLiteral("mZelto"))->aboutToShow();
        for (const char* n : mine) { EXPECT_FALSE(form->Item(n)->isEnabled()) << "during the run: " << n; }
        EXPECT_TRUE(form->Item("miSweep")->isEnabled());
        EXPECT_FALSE(form->ToolBar(QStringLiteral("tbSignl"))->isEnabled());
        EXPECT_EQ(Caption("miCntTime"), CountTimeCaption("Count &Time", *ZmWin)) << "captions are refreshed all the same";
        // Ends the sweep from inside, which lets Click return.
        form->KonciSweep();
    });
    Click("miSweep");
    // Without this a timer that had not fired would let the test pass with none of the checks
    // during the run made.
    ASSERT_TRUE(seen);
    EXPECT_FALSE(form->IsSweeping());
    form->Menu(QStringLiteral("mZelto"))->aboutToShow();
    for (const char* n : mine) { EXPECT_TRUE(form->Item(n)->isEnabled()) << "after the run: " << n; }
    EXPECT_TRUE(form->ToolBar(QStringLiteral("tbSignl"))->isEnabled());
}

TEST_F(ZeltoMenu, PointsPerSweepFollowsTheSamplesWhenBound)
{
    if (form->PendingItems().contains("miPtsPerSweep")) GTEST_SKIP() << "no handler for Points per Sweep in this build";
    // The sample flag of the current waveform alone decides: rectified with only the pulsed flag
    // set stays enabled, and CW ignores both flags.
    struct Case { TWaveform wf; bool rect, puls, enabled; };
    const Case cases[] = {
        {wfCw, true, true, true},
        {wfRectified, false, true, true},
        {wfRectified, true, false, false},
        {wfPulsed, true, false, true},
        {wfPulsed, false, true, false},
    };
    for (const Case& c : cases) {
        ZmWin->VarPar.Waveform = c.wf;
        ZmWin->Rectif.Bsamples = c.rect;
        ZmWin->Pulsed.Bsamples = c.puls;
        form->Menu(QStringLiteral("mZelto"))->aboutToShow();
        EXPECT_EQ(form->Item("miPtsPerSweep")->isEnabled(), c.enabled) << int(c.wf) << c.rect << c.puls;
    }
}

TEST_F(ZeltoMenu, MoreShowsAndTogglesTheSuspendSwitch)
{
    QMenu* more = More()->menu();
    ASSERT_NE(more, nullptr);
    for (const char* n : {"miSuspend", "miStopSrv", "miRstSrv"})
        EXPECT_TRUE(more->actions().contains(form->Item(n))) << n;
    QAction* susp = form->Item("miSuspend");
    for (bool on : {true, false}) {
        // Puts the check mark wrong on purpose, so that only the refresh at opening can correct
        // it. With on = true the mark goes from false to true, and the trigger then clears both
        // the mark and SuspOnLow.
        susp->setChecked(!on);
        form->Settings().SuspOnLow = on;   // as the setup leaves it
        more->aboutToShow();
        EXPECT_EQ(susp->isChecked(), on);
        susp->trigger();
        EXPECT_EQ(form->Settings().SuspOnLow, !on);
    }
}

// The service tool has the same commands, with the same captions.
TEST_F(ZeltoMenu, ServiceEditionHasTheSameCommands)
{
    CloseWith(NoSave);
    ScriptHealthyDevice(60);
    // The device answers and the button for the notice must be scripted before the start that uses
    // them.
    prompts.QueueButton(BtnOK);   // the first-start notice
    TForm1* f = Started(Service);
    ASSERT_TRUE(f->Profile().service);
    for (const char* n : {"miCntOn", "miCntTime", "sbTcnt", "miFToler", "miFsubst", "miMore", "miSuspend", "sbCW",
                          "sbRect", "sbPuls"})
        EXPECT_TRUE(f->Item(n)->isEnabled() && f->Item(n)->isVisible()) << n;
    ZmWin->VarPar.Waveform = wfRectified;
    ZmWin->Rectif.TcntUs = 2992;
    f->Menu(QStringLiteral("mZelto"))->aboutToShow();
    EXPECT_EQ(Caption("miCntTime"), "Count &Time Rectif  (2.992 ms)");
    link.ClearCalls();
    Mark();
    // A cancelled input must leave the device alone, hence the zero count of fre_zelto below.
    prompts.QueueInputCancel();
    Click("miFToler");
    EXPECT_EQ(InputPrompts().size(), 1);
    EXPECT_EQ(link.Count("fre_zelto"), 0);
}

} // namespace

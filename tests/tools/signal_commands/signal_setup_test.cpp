// The signal-setup transaction: wait box, report, refusal during an identity
// error, and the tool bar brought in line with the device after a success.
#include "common/wait_window.h"
#include "signal_fixture.h"
#include "plots/gdispl_form.h"
#include "plots/raster.h"
#include <QProgressBar>
#include <QToolBar>

namespace {

// Drives ZmSendWform_Msg, directly and through ApplySamplingSetup, against the scripted link and
// checks what the user sees and what the link receives. A test edits the records in ZmWin, the
// scripted answer to send_wfrm_all copies them into the link as the read-back, and the window is
// then compared with a table row. The rows of a table share one window and one link, so calls and
// the prompt mark are reset wherever a row counts them.
class SignalSetup : public SignalFixture {};

// The result, the wait box and the report vary separately: a failure raises the error box even
// when the call is quiet, and an identity error returns 138 whether or not it is reported.
TEST_F(SignalSetup, WaitBoxReportAndRefusal)
{
    struct Case {
        const char* name;
        // In milliseconds. The caption starts naming the time at 5000, shown as Tout=5 s; 4999
        // still gives the plain text.
        int32_t tout;
        // dlg asks for the wait box and the success notice together; oznam decides whether an
        // identity refusal is reported.
        bool dlg, fails, idFail, oznam;
        int32_t result;
        const char* waitCaption;   // null: no wait box
        const char* notice;        // the timed report, or null
        const char* box;           // the error box, or null
    };
    const Case cases[] = {
        {"4999 ms: default caption", 4999, true, false, false, true, 0, "Wait please...", "\"Waveform\" command OK", nullptr},
        {"5000 ms names the seconds", 5000, true, false, false, true, 0, "Wait (Tout=5 s)...", "\"Waveform\" command OK", nullptr},
        {"quiet success", 3000, false, false, false, true, 0, nullptr, nullptr, nullptr},
        {"quiet failure is reported", 3000, false, true, false, true, 1, nullptr, nullptr, "\"Waveform\" command fail: please retry"},
        {"failure with the box", 3000, true, true, false, true, 1, "Wait please...", nullptr, "\"Waveform\" command fail: please retry"},
        {"identity error reported", 3000, true, false, true, true, 138, nullptr, nullptr,
         "\"Waveform\" command disabled\r\ndue to ZELTO Identity Error"},
        {"identity error unreported", 3000, true, false, true, false, 138, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.ClearCalls();
        Mark();
        ZmWin->IdFail = c.idFail;
        QString caption, text;
        bool waited = false;
        Ans a;
        a.Side = [&] {
            // This answer replaces the fixture's echo for one send, so it has to supply the
            // read-back itself.
            link.VarParRec = ZmWin->VarPar;
            // The box is up only while the transaction runs, so it is sampled from inside the
            // send. The assignment keeps the finding for the checks after the call.
            if ((waited = Cakaj && Cakaj->isVisible())) {
                caption = Cakaj->windowTitle();
                text = Cakaj->FullMsg;
            }
        };
        link.Queue("send_wfrm_all", a);
        // The failure sits in the read-back, after the send has been answered, so the wait box is
        // still sampled in the failing rows.
        if (c.fails) FailSignalSetup();
        if (c.box) prompts.QueueButton(BtnOK);
        EXPECT_EQ(ZmSendWform_Msg(*form, *form, c.tout, c.dlg, QStringLiteral("Waveform"), c.oznam), c.result);
        if (c.idFail) {
            EXPECT_EQ(link.Count("send_wfrm_all"), 0) << "nothing goes out";
            // The answer queued above was not consumed. Left in place it would serve a later send
            // and write through references to this row's dead locals, so the script is reset and
            // the echo installed again.
            link.ResetScript();
            EchoSignalSetup();
        } else {
            EXPECT_EQ(waited, c.waitCaption != nullptr);
            if (c.waitCaption) {
                EXPECT_EQ(caption, c.waitCaption);
                EXPECT_EQ(text, "\"Waveform\" command running...");
            }
        }
        EXPECT_TRUE(!Cakaj || !Cakaj->isVisible()) << "the wait box is gone afterwards";
        EXPECT_EQ(Notices(), c.notice ? QStringList{c.notice} : QStringList{});
        EXPECT_EQ(Boxes(), c.box ? QStringList{c.box} : QStringList{});
        ZmWin->IdFail = false;
    }
}

// After a success the buttons show the device object's waveform and sampling.
TEST_F(SignalSetup, ToolBarFollowsTheDeviceAfterASuccess)
{
    // The fields from samplDown on are the expected button states; down names the one waveform
    // button that must be pressed.
    struct Case {
        TWaveform wf;
        bool samples, freeRun;
        const char* down;
        bool samplDown, samplOn, freqOnlyOn, oneShotOn, progress;
    };
    const Case cases[] = {
        {wfCw, false, false, "sbCW", false, false, true, false, false},
        {wfRectified, true, true, "sbRect", true, true, false, true, true},
        {wfRectified, false, false, "sbRect", false, true, false, false, false},
        {wfPulsed, true, false, "sbPuls", true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.wf) * 10 + c.samples);
        ZmWin->VarPar.Waveform = c.wf;
        // Both records get the same value, so a row does not depend on which of them the waveform
        // uses.
        ZmWin->Rectif.Bsamples = ZmWin->Pulsed.Bsamples = c.samples;
        SetTrgMeth(c.freeRun ? 0 : 1, ZmWin->VarPar.TrgMeth_AccLvl);
        // Sent quietly, without a wait box. The button checks mean nothing after a failed setup,
        // so a non-zero result ends the test.
        ASSERT_EQ(ZmSendWform_Msg(*form, *form, 1000, false, QStringLiteral("Waveform"), true), 0);
        for (const char* b : {"sbCW", "sbRect", "sbPuls"})
            EXPECT_EQ(form->Item(b)->isChecked(), QString(b) == c.down) << b;
        EXPECT_EQ(form->Item("sbSampl")->isChecked(), c.samplDown);
        EXPECT_EQ(form->Item("sbSampl")->isEnabled(), c.samplOn);
        EXPECT_EQ(form->Item("sbTrgLvl")->isEnabled(), c.wf != wfCw);
        EXPECT_EQ(form->Item("sbFreeRun")->isEnabled(), c.wf != wfCw);
        EXPECT_EQ(form->Item("sbFreeRun")->isChecked(), c.freeRun);
        EXPECT_EQ(form->Item("sbFreqOnly")->isEnabled(), c.freqOnlyOn);
        EXPECT_EQ(form->Item("sbOneShot")->isEnabled(), c.oneShotOn);
        // Shown through its tool-bar action (the bar may fold it away when narrow).
        bool progressShown = false;
        // The bar wraps an embedded widget in an action, so the action that carries SamplesBar has
        // to be searched for; if none does, progressShown stays false.
        for (QAction* a : form->ToolBar(QStringLiteral("tbSignl"))->actions())
            if (form->ToolBar(QStringLiteral("tbSignl"))->widgetForAction(a) == form->SamplesBar()) progressShown = a->isVisible();
        EXPECT_EQ(progressShown, c.progress);
        EXPECT_EQ(form->Item("sbFreeRun")->toolTip(), c.freeRun ? "Free Run ON\r\n(Measurement without triggering)"
                                                                : "Free Run OFF\r\n(Measurement with triggering)");
        // An item nobody handles stays off whatever the mode.
        for (const char* n : {"sbPoints", "sbPreTrg"})
            if (form->PendingItems().contains(n)) { EXPECT_FALSE(form->Item(n)->isEnabled()) << n; }
    }
}

// The sampling dialog's Apply: averaging and rate in CW, counter, then the
// signal setup with its wait box and report.
TEST_F(SignalSetup, ApplySamplingSetupSendsInOrder)
{
    struct Case { TWaveform wf; QStringList expected; };
    const Case cases[] = {
        {wfCw, {"zm_set_avrg", "fre_zelto", "cnt_set", "send_wfrm_all"}},
        {wfPulsed, {"cnt_set", "send_wfrm_all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.wf));
        link.ClearCalls();
        Mark();
        ZmWin->VarPar.Waveform = c.wf;
        ApplySamplingSetup(*form, *form, form->Forms());
        QStringList sent;
        // Traffic outside the row's list is dropped, so the comparison covers the order and the
        // repeats of the listed calls alone.
        for (const QString& n : link.TrafficNames())
            if (c.expected.contains(n)) sent << n;
        EXPECT_EQ(sent, c.expected);
        EXPECT_EQ(Notices(), QStringList{Ok("Waveform")});
    }
    // Refused during an identity error, the signal setup is reported as such.
    ZmWin->IdFail = true;
    // The earlier rows have already sent send_wfrm_all, so the count of zero below needs a cleared
    // record.
    link.ClearCalls();
    Mark();
    prompts.QueueButton(BtnOK);
    ApplySamplingSetup(*form, *form, form->Forms());
    EXPECT_EQ(Boxes(), QStringList{Refused("Waveform")});
    EXPECT_EQ(link.Count("send_wfrm_all"), 0);
}

// With sampling on, the sweep has as many points as the burst and the axis runs from 0 to count -
// 1: 201 samples end at 200. With sampling off, PtsPerSwp applies and 101 points end at 100, even
// though the pulsed record still holds 201.
TEST_F(SignalSetup, ASentBurstSpansTheXAxis)
{
    // Points per sweep stays at its own value; the burst of samples is longer.
    ZmWin->PtsPerSwp = 101;
    // value(0) yields null when no display window is open, and the assertion then stops the test
    // before d is used.
    auto* d = qobject_cast<TGDisplForm*>(form->DisplayWindows().value(0));
    ASSERT_NE(d, nullptr);
    struct Case { TWaveform wf; bool samples; int32_t count; double xmax; };
    const Case cases[] = {
        {wfPulsed, true, 201, 200.0},
        {wfRectified, true, 1001, 1000.0},
        {wfPulsed, false, 201, 100.0},
        {wfCw, false, 0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.wf) << " samples " << c.samples);
        ZmWin->VarPar.Waveform = c.wf;
        ZmWin->Pulsed.Bsamples = ZmWin->Rectif.Bsamples = c.samples;
        // Only the record of the row's waveform takes the count; the CW row writes neither.
        if (c.wf == wfPulsed) ZmWin->Pulsed.Nvzoriek = Word(c.count);
        if (c.wf == wfRectified) ZmWin->Rectif.Nvzoriek = Word(c.count);
        ApplySamplingSetup(*form, *form, form->Forms());
        EXPECT_EQ(form->PointsPerSweep(), c.samples ? c.count : 101);
        EXPECT_DOUBLE_EQ(d->Plot()->Ox.Stp.MaxAsk, c.xmax) << "the X axis ends at the last sample";
        EXPECT_DOUBLE_EQ(d->Plot()->Ox.Stp.MinAsk, 0.0);
    }
}

} // namespace

// The signal tool bar: what each button sends, keeps and puts back.
#include "device/standard_timeout.h"
#include "signal_fixture.h"

namespace {

// Presses the tool bar's buttons against the scripted link and checks what was sent, what ZmWin
// keeps and how the button looks afterwards. Most tests first send the starting waveform, so that
// device and object agree, and then clear the recorded calls. What a failure leaves behind
// differs: waveform, samples flag and trigger level go back to the old value, while the trigger
// method and the frequency-only button keep the request.
class SignalButtons : public SignalFixture {
protected:
    // The stop that opens the signal setup waits with the setup's time-out.
    int64_t SetupTimeout() const
    {
        // Comes back as -2 if no stop went out before the waveform.
        int64_t t = -2;
        for (const auto& c : link.Calls) {
            // Ends at the first waveform record, so the last stop before it counts and later ones
            // do not.
            if (c.Name == "send_wfrm_all") break;
            if (c.Name == "zel_stop") t = c.Args[0];
        }
        return t;
    }
};

TEST_F(SignalButtons, WaveformButtons)
{
    struct Case {
        const char* name;
        TWaveform from;
        const char* button;
        bool fails, idFail;
        TWaveform after;
        bool sent, cwExtras;
        const char* box;
    };
    const Case cases[] = {
        {"the active one sends nothing", wfCw, "sbCW", false, false, wfCw, false, false, nullptr},
        {"CW to rectified", wfCw, "sbRect", false, false, wfRectified, true, false, nullptr},
        {"rectified to CW sends averaging and rate", wfRectified, "sbCW", false, false, wfCw, true, true, nullptr},
        {"a failure puts the waveform back", wfCw, "sbPuls", true, false, wfCw, true, false,
         "\"Waveform\" command fail: please retry"},
        {"identity error", wfCw, "sbRect", false, true, wfCw, false, false,
         "\"Waveform\" command disabled\r\ndue to ZELTO Identity Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZmWin->VarPar.Waveform = c.from;
        // Brings the device to the starting waveform. It must come before IdFail and the queued
        // failure, which would otherwise hit this preparation and not the button.
        ASSERT_EQ(ZmSendWform_Msg(*form, *form, 1000, false, QStringLiteral("Waveform"), true), 0);
        link.ClearCalls();
        Mark();
        ZmWin->IdFail = c.idFail;
        if (c.fails) FailSignalSetup();
        if (c.box) prompts.QueueButton(BtnOK);
        Click(c.button);
        EXPECT_EQ(ZmWin->VarPar.Waveform, c.after);
        EXPECT_EQ(link.Count("send_wfrm_all"), c.sent ? 1 : 0);
        // Averaging and rate are sent again just on the way back to CW, not with the other
        // waveforms.
        EXPECT_EQ(link.Count("zm_set_avrg"), c.cwExtras ? 1 : 0);
        EXPECT_EQ(link.Count("fre_zelto"), c.cwExtras ? 1 : 0);
        if (c.sent) {
            // On a failure c.after is the old waveform, while the record sent carried the new one.
            // The one failing case presses "sbPuls", hence wfPulsed.
            EXPECT_EQ(link.CallsOf("send_wfrm_all")[0].Args[0], c.fails ? int(wfPulsed) : int(c.after));
            EXPECT_EQ(link.Count("cnt_set"), 1);
        }
        EXPECT_EQ(Boxes(), c.box ? QStringList{c.box} : QStringList{});
        EXPECT_EQ(Notices(), c.sent && !c.fails ? QStringList{Ok("Waveform")} : QStringList{});
        // The pressed button always ends showing the waveform the device object holds.
        const char* shown = c.after == wfCw ? "sbCW" : (c.after == wfRectified ? "sbRect" : "sbPuls");
        // Checked after failures and refusals too: the click alone would leave the new button
        // down.
        EXPECT_TRUE(form->Item(shown)->isChecked());
        ZmWin->IdFail = false;
    }
}

TEST_F(SignalButtons, RectifiedToPulsedWaitsWithThePulsedTimeout)
{
    ZmWin->VarPar.Waveform = wfRectified;
    // Samples are on for one waveform and off for the other, which makes the two time-outs differ.
    ZmWin->Rectif.Bsamples = false;
    ZmWin->Pulsed.Bsamples = true;
    ZmWin->Pulsed.Nvzoriek = 4000;
    ASSERT_EQ(ZmSendWform_Msg(*form, *form, 1000, false, QStringLiteral("Waveform"), true), 0);
    // GetMeaTout() works from the waveform currently set, so it is switched for a moment to learn
    // the pulsed time-out and then put back before the click.
    ZmWin->VarPar.Waveform = wfPulsed;
    const int32_t pulsed = GetMeaTout(-1);
    ZmWin->VarPar.Waveform = wfRectified;
    ASSERT_NE(pulsed, GetMeaTout(-1)) << "the two setups must differ for the test to tell";
    link.ClearCalls();
    Click("sbPuls");
    // The stop already waits with the time-out of the waveform to come, not of the one still
    // running.
    EXPECT_EQ(SetupTimeout(), pulsed);
}

TEST_F(SignalButtons, SamplesButton)
{
    struct Case {
        const char* name;
        TWaveform wf;
        bool before, press, fails;
        bool sent, rectAfter, pulsAfter;
    };
    // Each waveform has its own flag, and only that of the active one changes: "pulsed off" clears
    // the pulsed flag and leaves the rectified one on.
    const Case cases[] = {
        {"rectified on", wfRectified, false, true, false, true, true, false},
        {"pulsed off", wfPulsed, true, false, false, true, true, false},
        {"unchanged sends nothing", wfRectified, true, true, false, false, true, true},
        {"a failure puts both flags back", wfPulsed, false, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZmWin->VarPar.Waveform = c.wf;
        // Both flags start equal, so a change to the inactive one would show.
        ZmWin->Rectif.Bsamples = ZmWin->Pulsed.Bsamples = c.before;
        ASSERT_EQ(ZmSendWform_Msg(*form, *form, 1000, false, QStringLiteral("Waveform"), true), 0);
        // Must be read before the press, because the time-out depends on the flag that the press
        // changes.
        const int32_t oldTout = GetMeaTout(-1);
        link.ClearCalls();
        Mark();
        if (c.fails) {
            FailSignalSetup();
            prompts.QueueButton(BtnOK);
        }
        Press("sbSampl", c.press);
        EXPECT_EQ(link.Count("send_wfrm_all"), c.sent ? 1 : 0);
        if (c.sent) { EXPECT_EQ(SetupTimeout(), oldTout) << "the time-out of the flags as they were"; }
        EXPECT_EQ(ZmWin->Rectif.Bsamples, c.rectAfter);
        EXPECT_EQ(ZmWin->Pulsed.Bsamples, c.pulsAfter);
        EXPECT_EQ(form->Item("sbSampl")->isChecked(), c.wf == wfRectified ? c.rectAfter : c.pulsAfter);
        if (c.sent) {
            // A sent command reports once: a box if it failed, otherwise a notice.
            EXPECT_EQ(c.fails ? Boxes() : Notices(),
                      QStringList{c.fails ? Fail("Send Samples ON/OFF") : Ok("Send Samples ON/OFF")});
        }
    }
}

TEST_F(SignalButtons, FreeRunSwitchesTheTriggerMethodAndTheHint)
{
    ZmWin->VarPar.Waveform = wfPulsed;
    // Starts with triggering on, so that pressing "Free Run" is a real change from 1 to 0.
    SetTrgMeth(1, ZmWin->VarPar.TrgMeth_AccLvl);
    ASSERT_EQ(ZmSendWform_Msg(*form, *form, 1000, false, QStringLiteral("Waveform"), true), 0);
    Mark();
    Press("sbFreeRun", true);
    EXPECT_EQ(GetTrgMeth(ZmWin->VarPar.TrgMeth_AccLvl), 0);
    // Argument 1 of the record is the trigger method. back() is needed because the preparing send
    // is still in the list of calls.
    EXPECT_EQ(link.CallsOf("send_wfrm_all").back().Args[1], 0);
    EXPECT_EQ(Notices(), QStringList{Ok("Free Run")});
    EXPECT_EQ(form->Item("sbFreeRun")->property("Hint").toString(), "Free Run ON\r\n(Measurement without triggering)|");
    // A failure leaves the method as sent.
    Mark();
    FailSignalSetup();
    prompts.QueueButton(BtnOK);
    Press("sbFreeRun", false);
    // Unlike the trigger level, the method is not put back: 1 was requested and stays although the
    // send failed, and the hint below follows it.
    EXPECT_EQ(GetTrgMeth(ZmWin->VarPar.TrgMeth_AccLvl), 1);
    EXPECT_EQ(Boxes(), QStringList{Fail("Free Run")});
    EXPECT_EQ(form->Item("sbFreeRun")->property("Hint").toString(), "Free Run OFF\r\n(Measurement with triggering)|");
}

TEST_F(SignalButtons, TriggerLevel)
{
    struct Case {
        const char* name;
        const char* answer;   // null: Cancel
        bool fails, idFail;
        int stored;
        bool sent;
        const char* box;
    };
    // 150 is clamped to 100 and sent. On a failure the record carried 60, but the stored level
    // goes back to 40. An unchanged level and Cancel both send nothing.
    const Case cases[] = {
        {"new level", "70", false, false, 70, true, nullptr},
        {"clamped to 100", "150", false, false, 100, true, nullptr},
        {"unchanged", "40", false, false, 40, false, nullptr},
        {"cancel", nullptr, false, false, 40, false, nullptr},
        {"failure puts it back", "60", true, false, 40, true, "\"Trigger Level\" command fail: please retry"},
        {"identity error", nullptr, false, true, 40, false,
         "\"Trigger Level\" command disabled\r\ndue to ZELTO Identity Error"},
    };
    ZmWin->VarPar.Waveform = wfPulsed;
    SyncSignalToolBar(*form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, or the 100 left by the clamped one would make "40" a change.
        ZmWin->VarPar.MinMaxTrgLvl = 40;
        ZmWin->IdFail = c.idFail;
        link.ClearCalls();
        Mark();
        if (!c.idFail) c.answer ? prompts.QueueInput(c.answer) : prompts.QueueInputCancel();
        if (c.fails) FailSignalSetup();
        if (c.box) prompts.QueueButton(BtnOK);
        Click("sbTrgLvl");
        EXPECT_EQ(ZmWin->VarPar.MinMaxTrgLvl, c.stored);
        EXPECT_EQ(link.Count("send_wfrm_all"), c.sent ? 1 : 0);
        // Argument 2 of the record is the trigger level.
        if (c.sent) { EXPECT_EQ(link.CallsOf("send_wfrm_all")[0].Args[2], c.fails ? 60 : c.stored); }
        EXPECT_EQ(InputPrompts(), c.idFail ? QStringList{} : QStringList{"Trigger level (0 to 100):"});
        EXPECT_EQ(Boxes(), c.box ? QStringList{c.box} : QStringList{});
        EXPECT_EQ(Notices(), c.sent && !c.fails ? QStringList{Ok("Trigger Level")} : QStringList{});
        ZmWin->IdFail = false;
    }
}

TEST_F(SignalButtons, FrequencyOnlyTakesTheDevicesAnswer)
{
    const QString advice = QStringLiteral(
        "You are advised to close Result Windows:\r\nupdating them is excessively time-consuming.\r\nFor the same "
        "reason, you may wish to close\r\nall graphical displays except Freq display.\r\n");
    struct Case { bool press; int deviceSays; int result; bool downAfter; bool advised; };
    // The button ends as the device answers, not as it was pressed: the second case presses it
    // down and finds it up again. The advice comes whenever it ends down, even after an error.
    const Case cases[] = {
        {true, 1, 0, true, true},
        {true, 0, 0, false, false},   // the device stays off
        {false, 0, 0, false, false},
        {true, 1, 1, true, true},     // a failure keeps the request
    };
    ZmWin->VarPar.Waveform = wfCw;
    SyncSignalToolBar(*form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press * 100 + c.deviceSays * 10 + c.result);
        link.ClearCalls();
        Mark();
        // Built as a good answer and then given the result code, so that the last case has both an
        // error and a returned state.
        Ans a = Ans::Ok({c.deviceSays});
        a.Result = c.result;
        link.Queue("set_freq_only", a);
        // The answers are queued in the order the boxes open: first the failure, then the advice.
        // The expected list below is built in the same order.
        if (c.result) prompts.QueueButton(BtnOK);
        if (c.advised) prompts.QueueButton(BtnOK);
        Press("sbFreqOnly", c.press);
        ASSERT_EQ(link.Count("set_freq_only"), 1);
        // The request goes out as pressed; the device's own answer matters only for what the
        // button shows afterwards.
        EXPECT_EQ(link.CallsOf("set_freq_only")[0].Args[0], c.press ? 1 : 0);
        EXPECT_EQ(form->Item("sbFreqOnly")->isChecked(), c.downAfter);
        QStringList boxes;
        if (c.result) boxes << Fail("Set Frequency Profile Measurement");
        if (c.advised) boxes << advice;
        EXPECT_EQ(Boxes(), boxes);
        EXPECT_EQ(Notices(), c.result ? QStringList{} : QStringList{Ok("Set Frequency Profile Measurement")});
    }
}

} // namespace

// The counter items: counter switch, counting times, tolerance and substitute
// frequency, against the scripted device and the scripted prompts.
#include "common/quantity_texts.h"
#include "device/device_checks.h"
#include "app/tools/results_window/results_window.h"
#include "signal_fixture.h"
#include <QLabel>

namespace {

// Each test puts known values into ZmWin, queues what the user and the device will answer, clicks
// one item and then compares three things: the stored value, the calls recorded by the link, and
// the texts shown. ClearCalls() and Mark() come before the click, so that one case does not see
// the calls and texts of the case before it. IdFail is shared state and is set back after each
// case. The pattern under test is that a value which fails to reach the device is not kept.
class CounterCommands : public SignalFixture {
protected:
    // The expected numbers rest on these values: half of 2450000 kHz is the 1.225 GHz tolerance
    // limit, FsubstKHz is the "2.45GHz" offered as default, and TcountCw is the time sent with the
    // counter switch.
    void SetUp() override
    {
        SignalFixture::SetUp();
        ZmWin->FixPar.FnominKHz = 2450000;
        ZmWin->VarPar.FdeltaMHz = 50;
        ZmWin->VarPar.FsubstKHz = 2450000;
        ZmWin->VarPar.TcountCw = 20000;
        ZmWin->VarPar.IsCntOn = 1;
    }
    // Null stands for Cancel, so a table can hold typed answers and cancelled prompts in one
    // column.
    void Answer(const char* A) { A ? prompts.QueueInput(A) : prompts.QueueInputCancel(); }
};

TEST_F(CounterCommands, CounterSwitch)
{
    struct Case { Byte before; bool fails, idFail; Byte after; bool sent; int beeps; const char* box; };
    // The switch inverts the stored state, and a failure leaves it as it was. A device failure
    // gives a beep without a box, an identity error gives a box without a beep and sends nothing.
    const Case cases[] = {
        {1, false, false, 0, true, 0, nullptr},
        {0, false, false, 1, true, 0, nullptr},
        {1, true, false, 1, true, 1, nullptr},   // a plain beep and nothing else
        {1, false, true, 1, false, 0, "\"Counter ON/OFF\" command disabled\r\ndue to ZELTO Identity Error"},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: 110 is "was on, device fails",
        // 101 is "was on, identity error".
        SCOPED_TRACE(c.before * 100 + c.fails * 10 + c.idFail);
        ZmWin->VarPar.IsCntOn = c.before;
        ZmWin->IdFail = c.idFail;
        link.ClearCalls();
        Mark();
        if (c.fails) link.Queue("cnt_set", Ans::Fail());
        if (c.box) prompts.QueueButton(BtnOK);
        Click("miCntOn");
        EXPECT_EQ(ZmWin->VarPar.IsCntOn, c.after);
        ASSERT_EQ(link.Count("cnt_set"), c.sent ? 1 : 0);
        // The command carries the counting time along with the requested state, 1 - before. It is
        // the same when the device fails, because the failure is known only after sending.
        if (c.sent) { EXPECT_EQ(link.CallsOf("cnt_set")[0].Args, (std::vector<int64_t>{20000, 1 - c.before})); }
        EXPECT_EQ(Beeps(), c.beeps);
        EXPECT_EQ(Boxes(), c.box ? QStringList{c.box} : QStringList{});
        EXPECT_TRUE(Notices().isEmpty());
        ZmWin->IdFail = false;
    }
}

// The results window's counter lamp follows the switch the device confirmed.
TEST_F(CounterCommands, CounterLampOfTheResultsWindow)
{
    ASSERT_TRUE(FormMngr.KindKnown(tfZeRes));
    // Toggled only if no such window exists yet, as this test needs it open.
    if (!FormMngr.Form(tfZeRes)) FormMngr.ToggleForm(tfZeRes);
    auto* res = qobject_cast<TZeResForm*>(FormMngr.Form(tfZeRes));
    ASSERT_NE(res, nullptr);
    ZmWin->VarPar.IsCntOn = 1;
    Click("miCntOn");
    EXPECT_EQ(res->lbFreStat->text(), "Cnt OFF");
    Click("miCntOn");
    EXPECT_EQ(res->lbFreStat->text(), "Cnt ON");
    link.Queue("cnt_set", Ans::Fail());
    Click("miCntOn");
    EXPECT_EQ(res->lbFreStat->text(), "Cnt ON") << "a failed switch leaves the lamp";
    // No Mark() in this test, so the count covers all three clicks: the two good ones were silent.
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(CounterCommands, CwCountingTime)
{
    // sent is -1 if nothing may go to the device. stored and sent differ when the device fails:
    // 7000 was sent, but 20000 stays.
    struct Case { const char* answer; bool fails, idFail; int32_t stored; int64_t sent; const char* notice; const char* box; };
    // Values outside the range are clamped, not refused: 0 becomes 16 and 2000000 becomes 1000000.
    // Entering the current 20000 sends nothing and shows no notice, just like Cancel.
    const Case cases[] = {
        {"5000", false, false, 5000, 5000, "\"Count Time\" command OK", nullptr},
        {"0", false, false, 16, 16, "\"Count Time\" command OK", nullptr},
        {"2000000", false, false, 1000000, 1000000, "\"Count Time\" command OK", nullptr},
        {"20000", false, false, 20000, -1, nullptr, nullptr},
        {nullptr, false, false, 20000, -1, nullptr, nullptr},
        {"7000", true, false, 20000, 7000, nullptr, "\"Count Time\" command fail: please retry"},
        {"7000", false, true, 20000, -1, nullptr, "\"Count Time\" command disabled\r\ndue to ZELTO Identity Error"},
    };
    ZmWin->VarPar.Waveform = wfCw;
    // The tool bar has to follow the waveform set directly above, before its counting time button
    // is clicked.
    SyncSignalToolBar(*form);
    const QString prompt = QStringLiteral("Recommended min counting time for full accuracy:  ")
                           + TimeUsToStr(GetTcountMinRecommended_us(), 7)
                           + QStringLiteral("\r\n\r\nFrequency counting time in microseconds for CW mode (16 to 1000000):");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "cancel");
        ZmWin->VarPar.TcountCw = 20000;
        ZmWin->IdFail = c.idFail;
        link.ClearCalls();
        Mark();
        // With an identity error the command is refused before it asks; an answer queued here
        // would be left for the next case.
        if (!c.idFail) Answer(c.answer);
        if (c.fails) link.Queue("cnt_set", Ans::Fail());
        if (c.box) prompts.QueueButton(BtnOK);
        Click("sbTcnt");
        EXPECT_EQ(ZmWin->VarPar.TcountCw, c.stored);
        ASSERT_EQ(link.Count("cnt_set"), c.sent >= 0 ? 1 : 0);
        if (c.sent >= 0) { EXPECT_EQ(link.CallsOf("cnt_set")[0].Args[0], c.sent); }
        EXPECT_EQ(InputPrompts(), c.idFail ? QStringList{} : QStringList{prompt});
        EXPECT_EQ(Notices(), c.notice ? QStringList{c.notice} : QStringList{});
        EXPECT_EQ(Boxes(), c.box ? QStringList{c.box} : QStringList{});
        ZmWin->IdFail = false;
    }
}

TEST_F(CounterCommands, RectifiedAndPulsedCountingTime)
{
    // A ripple of 100 Hz has a period of 1000000 / 100 = 10000 us, the first time in the prompt.
    const QString rectPrompt = QStringLiteral("Note: Ripple Period = ") + TimeUsToStr(10000, 7)
                               + QStringLiteral("\r\nRecommended max counting time: ") + TimeUsToStr(3750, 7)
                               + QStringLiteral("\r\n\r\nFrequency counting time in microseconds for Rectified "
                                                "waveform (16 to 1000000):");
    const QString pulsPrompt = QStringLiteral(
        "Note: The counting time should be lower than the expected pulse width.\r\n\r\nFrequency counting time in "
        "microseconds for Pulsed waveform (16 to 1000000):");
    struct Case { TWaveform wf; const char* answer; bool fails, idFail; int32_t stored; bool sent; const char* box; };
    // 2992 is the stored rectified time, so entering it sends nothing. On a failure the old 2992
    // or 32 must be back, not the typed value.
    const Case cases[] = {
        {wfRectified, "1600", false, false, 1600, true, nullptr},
        {wfRectified, "2992", false, false, 2992, false, nullptr},
        {wfRectified, "1600", true, false, 2992, true, "\"Count Time\" command fail: please retry"},
        {wfPulsed, "48", false, false, 48, true, nullptr},
        {wfPulsed, nullptr, false, false, 32, false, nullptr},
        {wfPulsed, "48", false, true, 32, false, "\"Count Time\" command disabled\r\ndue to ZELTO Identity Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.wf) * 1000 + (c.answer ? QString(c.answer).toInt() : 0));
        ZmWin->VarPar.Waveform = c.wf;
        ZmWin->Rectif.RippleFreq = 100;
        // The two waveforms keep separate times. Different start values, 2992 and 32, show if the
        // wrong one was used.
        ZmWin->Rectif.TcntUs = 2992;
        ZmWin->Pulsed.TcntUs = 32;
        ZmWin->IdFail = c.idFail;
        link.ClearCalls();
        Mark();
        if (!c.idFail) Answer(c.answer);
        // The whole signal setup is made to fail here, not "cnt_set" as for CW, because this time
        // travels with the waveform.
        if (c.fails) FailSignalSetup();
        if (c.box) prompts.QueueButton(BtnOK);
        Click("miCntTime");
        const int32_t now = c.wf == wfRectified ? ZmWin->Rectif.TcntUs : ZmWin->Pulsed.TcntUs;
        EXPECT_EQ(now, c.stored);
        EXPECT_EQ(link.Count("send_wfrm_all"), c.sent ? 1 : 0);
        EXPECT_EQ(link.Count("cnt_set"), 0) << "the counting time goes with the waveform record";
        // The test sets just the frequency, so the period must have been worked out by the
        // command, even if nothing was sent.
        if (c.wf == wfRectified) { EXPECT_EQ(ZmWin->Rectif.RplPeri_us, 10000); }
        EXPECT_EQ(InputPrompts(), c.idFail ? QStringList{} : QStringList{c.wf == wfRectified ? rectPrompt : pulsPrompt});
        EXPECT_EQ(Notices(), c.sent && !c.fails ? QStringList{Ok("Count Time")} : QStringList{});
        EXPECT_EQ(Boxes(), c.box ? QStringList{c.box} : QStringList{});
        ZmWin->IdFail = false;
    }
}

TEST_F(CounterCommands, FrequencyTolerance)
{
    struct Case { const char* answer; bool idFail; int64_t sentMHz; const char* box; };
    // The fraction is cut, not rounded: 12.7 gives 12. The upper limit follows the nominal
    // frequency: 2450 MHz / 2 = 1225 MHz.
    const Case cases[] = {
        {"12.7", false, 12, nullptr},     // whole MHz
        {"0.5", false, 1, nullptr},       // clamped to 1 MHz
        {"5000", false, 1225, nullptr},   // clamped to half the nominal frequency
        {"50", false, -1, nullptr},       // unchanged
        {nullptr, false, -1, nullptr},
        {"12", true, -1, "\"Set Frequency Tolerance\" command disabled\r\ndue to ZELTO Identity Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "cancel");
        // Restored for each case, since an accepted value would make "50" a change instead of the
        // current value.
        ZmWin->VarPar.FdeltaMHz = 50;
        ZmWin->IdFail = c.idFail;
        link.ClearCalls();
        Mark();
        if (!c.idFail) Answer(c.answer);
        if (c.box) prompts.QueueButton(BtnOK);
        Click("miFToler");
        const auto sent = link.CallsOf("fre_zelto");
        ASSERT_EQ(sent.size(), c.sentMHz >= 0 ? 1u : 0u);
        if (c.sentMHz >= 0) {
            // The value goes in whole MHz after a 6. The substitute frequency uses the same call
            // with a 7 and a value in kHz, so the first argument tells them apart.
            EXPECT_EQ(sent[0].Args, (std::vector<int64_t>{6, c.sentMHz}));
            EXPECT_EQ(Notices(), QStringList{Ok("Set Frequency Tolerance")});
        } else {
            EXPECT_TRUE(Notices().isEmpty());
        }
        if (!c.idFail) {
            ASSERT_EQ(InputPrompts().size(), 1);
            EXPECT_EQ(InputPrompts()[0], QStringLiteral("Enter maximal deviation of counted frequency from nominal\r\n"
                                                        "to be accepted as valid   (1 MHz to 1.225 GHz)"));
        }
        EXPECT_EQ(Boxes(), c.box ? QStringList{c.box} : QStringList{});
        ZmWin->IdFail = false;
    }
}

TEST_F(CounterCommands, SubstituteFrequencyAsksAgainUntilItFits)
{
    const QString retry = QStringLiteral("Error: Bad input or out of bounds.\r\nPlease re-enter.");
    // answers are given in turn within one click. sentKHz is -1 if nothing may be sent, and errors
    // counts the boxes between the prompts.
    struct Case { std::vector<const char*> answers; int64_t sentKHz; int errors; };
    // A value outside the band is not clamped here, unlike the tolerance: it brings an error box
    // and a new prompt. 2410.5 MHz is kept to the kHz, as 2410500.
    const Case cases[] = {
        {{"2460"}, 2460000, 0},
        {{"2600", "x", "2410.5"}, 2410500, 2},   // out of band, unreadable, then good
        {{"2450"}, -1, 0},                       // unchanged
        {{"3000", nullptr}, -1, 1},              // Cancel after an error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers[0]);
        link.ClearCalls();
        Mark();
        for (const char* a : c.answers) Answer(a);
        // One OK for each error box, or the command could not get to its next prompt.
        for (int i = 0; i < c.errors; ++i) prompts.QueueButton(BtnOK);
        Click("miFsubst");
        const auto sent = link.CallsOf("fre_zelto");
        ASSERT_EQ(sent.size(), c.sentKHz >= 0 ? 1u : 0u);
        if (c.sentKHz >= 0) { EXPECT_EQ(sent[0].Args, (std::vector<int64_t>{7, c.sentKHz})); }
        EXPECT_EQ(Boxes(), QStringList(c.errors, retry));
        // Every prompt offers the same default and the band.
        const auto asked = prompts.Of(K::Input);
        // Guards the subtraction below: with fewer prompts than answers the unsigned start index
        // would wrap round.
        ASSERT_GE(asked.size(), c.answers.size());
        // Of() returns the prompts of the whole test, so the last answers.size() entries belong to
        // this case. The default must stay the stored value, not the text that was just refused.
        for (size_t i = asked.size() - c.answers.size(); i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].Value, "2.45GHz");
            EXPECT_EQ(asked[i].Text, "Enter substitute frequency ZELTO should send\r\nin case of disabled counter   "
                                     "(2.4 GHz to 2.5 GHz)");
        }
        // Undoes an accepted value; otherwise the next case would be offered another default and
        // "2450" would count as a change.
        ZmWin->VarPar.FsubstKHz = 2450000;
    }
    // The refused case stands apart from the table because it asks for nothing: one box and no
    // prompt.
    ZmWin->IdFail = true;
    Mark();
    prompts.QueueButton(BtnOK);
    Click("miFsubst");
    EXPECT_EQ(Boxes(), QStringList{Refused("Set Substitute Frequency")});
    EXPECT_TRUE(InputPrompts().isEmpty());
}

} // namespace

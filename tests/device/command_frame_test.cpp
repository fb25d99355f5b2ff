/*
 * Drives the command layer against a scripted link and checks which calls reach it, in what order
 * and with which arguments, plus the global state left behind. Each test first queues link answers
 * and button presses, then runs the operation, then reads the recorded calls and prompts. Queued
 * answers are used up in order, so the order of the Queue lines is part of each scenario. RunState
 * and SendState are indexed by device number starting at 1, and the operations both read and write
 * them.
 */
#include "command_fixture.h"
#include "device/run_events.h"
#include "common/tick_timers.h"
#include "common/wait_window.h"
#include "device/standard_timeout.h"

namespace {

using K = ScriptedPrompts::Kind;

class Gate : public CommandFixture {};

// Every code either passes the gate (one transaction reaches the link) or is
// refused with 138 and nothing at all is sent.
TEST_F(Gate, PermittedAndRefusedCodesUnderIdentityError)
{
    // The table holds both start codes used by zm_run_stop: 17 passes the gate while 12 is
    // refused. Stop, code 18, passes as well.
    struct Case { Byte code; bool passes; };
    const Case cases[] = {{0, true},   {5, true},   {17, true},  {18, true},  {42, true},
                          {45, true},  {72, true},  {73, true},  {97, true},  {3, false},
                          {12, false}, {14, false}, {53, false}, {69, false}, {76, false},
                          {94, false}, {96, false}, {98, false}, {255, false}};
    ZmWin->IdFail = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Names() is compared with the whole log, so calls of the previous case must be gone
        // first.
        link.ClearCalls();
        int32_t nrx = 0;
        const int32_t r = zm_command(c.code, nullptr, 0, nrx, 5, -1);
        EXPECT_EQ(id_blocked(c.code), !c.passes);
        if (c.passes) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(link.Names(), QStringList{"Command"});
        } else {
            EXPECT_EQ(r, IdBlockedErr);
            EXPECT_TRUE(link.Calls.empty());
            // A refused command does not stop the device either.
            EXPECT_EQ(zm_command_stopped(c.code, nullptr, 0, nrx, 5, -1, false), IdBlockedErr);
            // The log was already empty before the bracketed call, so this shows that the gate is
            // checked ahead of the bracket's own zel_stop.
            EXPECT_TRUE(link.Calls.empty());
        }
    }
    // Code 3 was refused in the loop; with the flag cleared it passes, so the block depends on
    // IdFail and not on the code alone.
    ZmWin->IdFail = false;
    EXPECT_FALSE(id_blocked(3));
}

// Operations refused by their own code or outright while the identity is wrong:
// nothing goes out and the tuner state stays.
TEST_F(Gate, OperationsRefusedWithoutTraffic)
{
    ZmWin->IdFail = true;
    // Distinct, mostly nonzero positions make an unwanted write to the tuner state visible in the
    // comparison after the loop.
    StubPos = {0, 10, 20, 30};
    struct Case { const char* name; std::function<int32_t()> op; };
    const Case cases[] = {
        {"move_stubs", [] { return move_stubs(false); }},
        {"send_at_params", [] { return send_at_params(false); }},
        {"set_autotune", [] { return set_autotune(1); }},
        {"single_tune", [] { return single_tune(); }},
        {"init_motors", [] { return init_motors(); }},
        {"set_mot_refresh", [] { return set_mot_refresh(500, false); }},
        {"send_signal_setup", [] { return send_signal_setup(-1, false); }},
        {"set_hyst", [] { return set_hyst(7, false); }},
        {"set_freq_par 6", [] { return set_freq_par(6, 30, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.ClearCalls();
        EXPECT_EQ(c.op(), IdBlockedErr);
        EXPECT_TRUE(link.Calls.empty());
    }
    EXPECT_EQ(StubPos, (TMotPos{0, 10, 20, 30}));
}

class Bracket : public CommandFixture {};

TEST_F(Bracket, StopsHushesRunsAndRestoresInOrder)
{
    // The hush is sent from server version 35 on. Without this call the expected set_run_send pair
    // could not be relied on.
    ModernServer();
    // Both remembered states are 1, so the restore has to switch sending on and start the device
    // again.
    RunState[1] = 1;
    SendState[1] = 1;
    // The answer carries 54 bytes, the same count as nrx asks for, so nrx must come back
    // unchanged.
    link.Queue("Command", [] { Ans a; a.Data = QByteArray(54, 'x'); return a; }());
    int32_t nrx = 54;
    EXPECT_EQ(zm_command_stopped(45, nullptr, 0, nrx, 6, -1, false), 0);
    // Sending is hushed after the stop and restored before the start, so the run state is the
    // outermost layer of the bracket.
    EXPECT_EQ(Traffic(link), (QStringList{"zel_stop", "set_run_send", "Command", "set_run_send",
                                          "zel_start"}));
    const auto rs = link.CallsOf("set_run_send");
    EXPECT_EQ(rs[0].Args[0], 2);  // run left alone
    EXPECT_EQ(rs[0].Args[1], 0);  // hush
    EXPECT_EQ(rs[1].Args[1], 1);  // sending restored
    // The restore goes by the remembered state: a stored 1 becomes a start with code 17, as for
    // kind 2 in the StartStop table.
    EXPECT_EQ(link.CallsOf("zel_start")[0].Args[0], 17);
    EXPECT_EQ(nrx, 54);
    EXPECT_EQ(RunState[1], 1);  // the bracket's stop is not remembered
}

TEST_F(Bracket, RestoreOfAStoppedDeviceSendsAnotherStop)
{
    ModernServer();
    int32_t nrx = 0;
    EXPECT_EQ(zm_command_stopped(61, nullptr, 0, nrx, 5, -1, false), 0);
    // RunState[1] is not set to 1 here, so the restore resolves to a stop. It is sent even though
    // the device has just been stopped.
    EXPECT_EQ(Traffic(link), (QStringList{"zel_stop", "set_run_send", "Command", "set_run_send",
                                          "zel_stop"}));
}

TEST_F(Bracket, FailedStopEndsWithTheDialogsAnswerAndRestoresNothing)
{
    ModernServer();
    link.Queue("zel_stop", Ans::Fail(2));
    prompts.QueueButton("Abort");
    int32_t nrx = 0;
    // The caller gets the dialog's code, not the link's failure code, and can tell an abort from a
    // failed command.
    EXPECT_EQ(zm_command_stopped(61, nullptr, 0, nrx, 5, -1, false), DlgAbortErr);
    EXPECT_EQ(Traffic(link), QStringList{"zel_stop"});
}

TEST_F(Bracket, FailedHushReturnsItsCodeWithoutCommandOrRestore)
{
    ModernServer();
    link.Queue("set_run_send", Ans::Fail());
    prompts.QueueButton("&Ignore");
    int32_t nrx = 0;
    EXPECT_NE(zm_command_stopped(61, nullptr, 0, nrx, 5, -1, false), 0);
    // The stop that succeeded is not undone on this path: no zel_start or second zel_stop follows
    // the failed hush.
    EXPECT_EQ(Traffic(link), (QStringList{"zel_stop", "set_run_send"}));
}

class StartStop : public CommandFixture {};

TEST_F(StartStop, KindsCodesAndRememberedState)
{
    // Kind 0 stops, 1 starts with code 17, 3 starts with code 12, and 2 repeats the stored state.
    // With idFail set, each listed kind turns into a stop. Kind 1 stores 1 even with store false
    // and even when idFail turned it into a stop; kind 0 stores 0 only when store is true.
    struct Case { Byte kind; Byte stored; bool store; bool idFail; const char* call; int code;
                  Byte after; };
    const Case cases[] = {
        {0, 1, false, false, "zel_stop", 18, 1},  {0, 1, true, false, "zel_stop", 18, 0},
        {1, 0, false, false, "zel_start", 17, 1}, {3, 0, false, false, "zel_start", 12, 0},
        {2, 0, false, false, "zel_stop", 18, 0},  {2, 1, false, false, "zel_start", 17, 1},
        {1, 0, false, true, "zel_stop", 18, 1},   {2, 1, false, true, "zel_stop", 18, 1},
        {3, 0, false, true, "zel_stop", 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " stored " << int(c.stored)
                                        << " idFail " << c.idFail);
        link.ClearCalls();
        // Seeded for each case, because kind 2 reads this value and the other kinds may overwrite
        // it.
        RunState[1] = c.stored;
        ZmWin->IdFail = c.idFail;
        EXPECT_EQ(zm_run_stop(c.kind, 700, c.store), 0);
        ASSERT_EQ(link.Names(), QStringList{c.call});
        // zel_stop carries no code argument; its first argument is already the timeout. Only
        // zel_start has a code to compare.
        if (c.code != 18) {
            EXPECT_EQ(link.Calls[0].Args[0], c.code);
        }
        EXPECT_EQ(link.Calls[0].Args.back(), 700);
        EXPECT_EQ(RunState[1], c.after);
    }
}

TEST_F(StartStop, DialogRetryLongerWaitAbortAndComSetup)
{
    const int32_t T = GetMeaTout(-1);
    // Three failures need three button answers; the fourth stop gets the link's default success.
    // The timeouts run T, T after Retry, 4T after the input of 4, and 4T again after the close
    // box, so a longer wait is kept for later tries but not multiplied again.
    link.QueueN("zel_stop", 3, Ans::Fail(2));
    prompts.QueueButton("Retry");
    prompts.QueueButton("Try longer wait");
    prompts.QueueInput("4");
    prompts.QueueButton(-1);  // closed by the close box: tried again
    EXPECT_EQ(zm_run_stop_dlg(false, 0, -1, false), 0);
    const auto stops = link.CallsOf("zel_stop");
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[0].Args[0], T);
    EXPECT_EQ(stops[1].Args[0], T);
    EXPECT_EQ(stops[2].Args[0], 4 * T);
    EXPECT_EQ(stops[3].Args[0], 4 * T);

    const auto box = prompts.Of(K::Message).at(0);
    EXPECT_EQ(box.Buttons, (QStringList{"Abort", "Retry", "COM Setup", "Try longer wait"}));
    EXPECT_EQ(box.DefaultButton, 2);
    EXPECT_TRUE(box.Text.startsWith("ZELTO Start/Stop command fail.\r\n\r\nSome of the possible causes:"));
    EXPECT_TRUE(box.Text.endsWith(" -  Tuner is busy."));
    EXPECT_TRUE(prompts.Of(K::Input).at(0).Text.startsWith(
        QString("Multiply the standard timeout (%1 ms) by:  (1 to 10)").arg(T)));

    struct Case { const char* button; int32_t result; };
    for (const Case c : {Case{"Abort", DlgAbortErr}, Case{"COM Setup", DlgComSetupErr}}) {
        link.Queue("zel_stop", Ans::Fail(2));
        prompts.QueueButton(c.button);
        EXPECT_EQ(zm_run_stop_dlg(false, 0, -1, false), c.result);
    }
    // Leftover buttons or inputs would mean that a dialog was asked fewer times than scripted.
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(StartStop, LongerWaitIsClampedNeverWrapped)
{
    link.Queue("zel_start", Ans::Fail());
    prompts.QueueButton("Try longer wait");
    prompts.QueueInput("20");  // limited to 10
    link.Queue("zel_start", Ans::Fail());
    prompts.QueueButton("Abort");
    // The input 20 is cut to 10, giving 30000 * 10 = 300000, which is then held at 65535.
    EXPECT_EQ(zm_run_stop_dlg(false, 1, 30000, false), DlgAbortErr);
    const auto starts = link.CallsOf("zel_start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].Args[1], 30000);
    EXPECT_EQ(starts[1].Args[1], 65535);  // 300000 would wrap to 37856 in 16 bits
    // 20000 * 4 = 80000 exceeds 16 bits and is held at the top; 1000 * 4 fits and passes
    // unchanged.
    EXPECT_EQ(LongerWaitMs(20000, 4), 65535);
    EXPECT_EQ(LongerWaitMs(1000, 4), 4000);
}

TEST_F(StartStop, WaitWindowOnlyWithSampleTransfer)
{
    ZmWin->VarPar.Waveform = wfRectified;
    ZmWin->Rectif.Bsamples = true;
    bool shown = false;
    // Side runs while the link is answering, the one moment when the window can be observed: Cakaj
    // is null again once the call returns.
    link.Queue("zel_stop", [&] { Ans a; a.Side = [&] { shown = Cakaj != nullptr; }; return a; }());
    EXPECT_EQ(zm_run_stop_dlg(true, 0, -1, false), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Cakaj, nullptr);
    link.Queue("zel_stop", [&] { Ans a; a.Side = [&] { shown = Cakaj != nullptr; }; return a; }());
    EXPECT_EQ(zm_run_stop_dlg(false, 0, -1, false), 0);
    // shown was still true from the first call, so false also proves that the second Side ran.
    // Only the first argument differs between the two calls.
    EXPECT_FALSE(shown);
}

class AllDevices : public CommandFixture {
protected:
    // Addresses differ from the device numbers 1 to 3, so swapped columns in the failure table
    // would be noticed.
    AllDevices() : CommandFixture(3, 20) { link.Addrs = {4, 7, 9}; }
};

TEST_F(AllDevices, FailureTableListsFailedDevicesAndRestoresSelection)
{
    // The middle device is selected, so a loop that left the selection on the first or last device
    // would fail the check.
    link.SetZmIndex(2);
    link.Queue("zel_stop", Ans::Ok());
    link.Queue("zel_stop", Ans::Ok());
    link.Queue("zel_stop", Ans::Fail(2));  // device 3 fails once
    prompts.QueueButton("Retry");
    // False means success here; the ignored failure in the next test returns true.
    EXPECT_FALSE(run_stop_all_dlg(false, 0, -1, true));
    EXPECT_EQ(link.ZmIndex(), 2);
    // Retry goes through all three devices again, not just the failed one: 3 + 3 = 6.
    EXPECT_EQ(link.Count("zel_stop"), 6);
    const QString text = prompts.Of(K::Message).at(0).Text;
    EXPECT_TRUE(text.startsWith("Start/Stop command fail for ZELTOS:\r\n    #  Addr  Command\r\n"
                                "    3    9      Stop\r\n\r\nSome of the possible causes:"))
        << text.toStdString();
    EXPECT_EQ(prompts.Of(K::Message).at(0).Buttons, (QStringList{"Retry", "Ignore", "Try longer wait"}));
    const auto notes = prompts.Of(K::TimedMsg);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Text, "ZELTO Start/Stop command OK");
    EXPECT_EQ(notes[0].Ms, 1000);
}

TEST_F(AllDevices, IgnoreEndsWithFailureAndNoNotice)
{
    // A default answer, unlike a queued one, is not used up, so the start fails for each of the
    // three devices.
    link.SetDefault("zel_start", Ans::Fail());
    prompts.QueueButton("Ignore");
    EXPECT_TRUE(run_stop_all_dlg(false, 1, -1, false));
    EXPECT_TRUE(prompts.Of(K::TimedMsg).empty());
    EXPECT_TRUE(prompts.Of(K::Message).at(0).Text.contains("    1    4      Start\r\n    2    7      Start\r\n    3    9      Start"));
    // Kind 1 is always remembered, even for the devices that did not start.
    EXPECT_EQ(RunState[1] + RunState[2] + RunState[3], 3);
}

TEST_F(StartStop, OneDeviceShowsNoTableAndAbortOfStopAllReports)
{
    link.SetDefault("zel_stop", Ans::Fail(2));
    // The first button closes the start/stop dialog, the second the abort report that follows it.
    prompts.QueueButton("Ignore");
    prompts.QueueButton("&OK");
    EXPECT_FALSE(stop_all_or_abort());
    const auto boxes = prompts.MessageTexts();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith("ZELTO Start/Stop command fail.\r\n\r\n"));
    EXPECT_EQ(boxes[1], "ZELTO Stop command fail:\r\nOperation aborted");
}

class SendHush : public CommandFixture {};

TEST_F(SendHush, ServerVersionDecidesWhetherTheSwitchIsSent)
{
    struct Case { Word ver; bool sent; };
    // 34 and 35 pin the version limit from both sides. An unsent switch still returns 0, so
    // callers see no error with an older server.
    for (const Case c : {Case{0, false}, Case{34, false}, Case{35, true}, Case{60, true}}) {
        SCOPED_TRACE(c.ver);
        link.ClearCalls();
        ZmWin->SrvVerNum = c.ver;
        EXPECT_EQ(zm_send_hush(1, -1, false), 0);
        EXPECT_EQ(link.Count("set_run_send"), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_EQ(link.Calls[0].Args[0], 2);
            EXPECT_EQ(link.Calls[0].Args[1], 1);
        }
    }
}

TEST_F(SendHush, StoreKeepsTheKindWhateverTheResult)
{
    ModernServer();
    link.Queue("set_run_send", Ans::Fail());
    EXPECT_EQ(zm_send_hush(1, -1, false), 1);
    EXPECT_EQ(SendState[1], 1);
    // Set again so that the restore below does not depend on the outcome of the failed call above.
    SendState[1] = 1;
    EXPECT_EQ(zm_send_hush(2, -1, false), 0);  // restore: sends the remembered 1
    // The remembered 1 must go out, not the kind 2 itself: query_run_send passes 2 in this place
    // when it only reads the states.
    EXPECT_EQ(link.CallsOf("set_run_send").back().Args[1], 1);
}

TEST_F(SendHush, DialogRetriesOnlyOnRetry)
{
    ModernServer();
    // Two failures match two tries: one retry, then Ignore. A third try would get the default
    // success, and the result would be 0.
    link.QueueN("set_run_send", 2, Ans::Fail());
    prompts.QueueButton("&Retry");
    prompts.QueueButton("&Ignore");
    EXPECT_NE(send_hush_all_dlg(false, 0, -1, false), 0);
    EXPECT_EQ(link.Count("set_run_send"), 2);
    const auto box = prompts.Of(K::Message).at(0);
    EXPECT_EQ(box.Buttons, (QStringList{BtnRetry, BtnIgnore}));
    EXPECT_TRUE(box.Text.startsWith("ZELTO Send/Hush command fail.\r\n\r\nSome of the possible causes:\r\n  -  ZELTO"));
}

TEST_F(SendHush, QueryRunSendCopiesOnlyOnSuccess)
{
    link.Queue("set_run_send", Ans::Ok({1, 0}));
    // 7 is neither of the answered values, so a variable that was not written stands out.
    Byte run = 7, send = 7;
    EXPECT_EQ(query_run_send(run, send, -1), 0);
    EXPECT_EQ(link.Calls[0].Args[0], 2);
    EXPECT_EQ(link.Calls[0].Args[1], 2);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(send, 0);
    link.Queue("set_run_send", Ans::Fail());
    EXPECT_EQ(query_run_send(run, send, -1), 1);
    // After the failed query run still holds the 1 from the successful one.
    EXPECT_EQ(run, 1);
}

class Reports : public CommandFixture {};

TEST_F(Reports, TextsAndKinds)
{
    // Error 0 gives a timed note and any other listed code an error box with OK. 138 has its own
    // text, and an empty name drops the quotes and starts the sentence with "Command".
    struct Case { const char* name; int32_t err; int32_t ms; const char* text; bool timed; };
    const Case cases[] = {
        {"Target", 0, 1000, "\"Target\" command OK", true},
        {"", 0, 500, "Command OK", true},
        {"Target", 138, 1000, "\"Target\" command disabled\r\ndue to ZELTO Identity Error", false},
        {"", 1, 1000, "Command fail: please retry", false},
        {"Hysteresis", 5, 1000, "\"Hysteresis\" command fail: please retry", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh prompt script for each case keeps its log at one entry. The inner guard ends
        // with the iteration, and the fixture's prompts are in use again after the loop.
        ScriptedPrompts sp;
        ScopedPrompts g(&sp);
        CmdResultMsg(c.name, c.err, c.ms);
        ASSERT_EQ(sp.Log().size(), 1u);
        const auto& a = sp.Log()[0];
        EXPECT_EQ(a.Text, c.text);
        if (c.timed) {
            EXPECT_EQ(a.kind, K::TimedMsg);
            EXPECT_EQ(a.Ms, c.ms);
        } else {
            EXPECT_EQ(a.kind, K::Message);
            EXPECT_EQ(a.Type, MsgKind::Error);
            EXPECT_EQ(a.Buttons, QStringList{BtnOK});
        }
    }
    ShowCmdResult("Target", 0);
    EXPECT_EQ(prompts.Of(K::TimedMsg).at(0).Ms, 1000);
}

class RecordWait : public CommandFixture {};

// Builds a record marked as a motor part, with the done bit only on request. The due time is
// relative: values such as 50 lie far below the fake clock's start of 1000.
ScriptedRecord MotorRecord(int64_t due, bool done)
{
    ScriptedRecord r;
    r.DueMs = due;
    r.Bytes[0] = Byte(msMotorPart | (done ? msMotorsDone : 0));
    r.Flags = {false, true};
    return r;
}

TEST_F(RecordWait, MotorWaitNeedsTheDoneBitAndRecordsTheOutcome)
{
    link.QueueRecord(MotorRecord(50, false));
    const uint32_t t0 = GetTickCount();
    // The record arrives in time but lacks the done bit, so the wait goes on until the full 400 ms
    // are used up and bit 0x08 is set in MotErrBits.
    EXPECT_EQ(wait_zm_data(2, 400), 1);
    EXPECT_GE(TickDiff(t0, GetTickCount()), 400);
    EXPECT_NE(MotErrBits & 0x08, 0);

    int redraws = 0;
    // As the connection's context object, listener drops the connection when destroyed. It is
    // declared after redraws and so destroyed first, which keeps the lambda from touching a dead
    // counter.
    QObject listener;
    QObject::connect(&RunEvents(), &TRunEvents::MotorRecord, &listener, [&] { ++redraws; });
    link.QueueRecord(MotorRecord(50, false));
    link.QueueRecord(MotorRecord(20, true));
    ZmWin->Btest = true;
    EXPECT_EQ(wait_zm_data(2, 400), 0);
    EXPECT_EQ(MotErrBits & 0x08, 0);
    // Both records raise the signal, including the one without the done bit; the record of the
    // first wait came before the connection.
    EXPECT_EQ(redraws, 2);
    EXPECT_TRUE(ZmWin->Btest);  // restored after the wait
}

TEST_F(RecordWait, LateRecordCountsAsTimeOutAndStopFlagEndsTheWait)
{
    ScriptedRecord r;
    // One millisecond past the first limit of 100, and well inside the second limit of 200.
    r.DueMs = 101;
    link.QueueRecord(r);
    EXPECT_FALSE(rcv_zm_data(100));  // completes in the pass in which the time runs out
    EXPECT_TRUE(ZmWin->PcComErr);
    link.QueueRecord(r);
    EXPECT_TRUE(rcv_zm_data(200));
    // A successful receive clears the error flag that the time-out had set.
    EXPECT_FALSE(ZmWin->PcComErr);

    // No record is queued, so only this flag can end the 5000 ms wait early. The result is false,
    // the same as for a time-out.
    ZmWin->Skonci = true;
    const uint32_t t0 = GetTickCount();
    EXPECT_FALSE(rcv_zm_data(5000));
    EXPECT_LT(TickDiff(t0, GetTickCount()), 10);
}

} // namespace

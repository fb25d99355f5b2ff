/*
 * Runs the device command functions against a scripted link. A test queues an answer under the
 * name of a link call, runs the operation, then checks the arguments that went out, the returned
 * code and the values left in shared state such as ZmWin, AtunPar, SrchStp and StubTarg. Answers
 * have to be queued before the operation that uses them. The operations work on globals, so loops
 * over cases call SetUp or clear the recorded calls between passes. The prompt tests at the end
 * also queue the user's input and button presses, and read back the messages shown.
 */
#include "command_fixture.h"
#include "device/device_checks.h"
#include "device/link_mode.h"

namespace {

using K = ScriptedPrompts::Kind;

class Operations : public CommandFixture {};

// What each setting operation hands to the link and what it keeps: the device's
// answer on success, the old value on failure.
TEST_F(Operations, SettingsStoreTheConfirmedValueOrKeepTheOld)
{
    struct Case {
        const char* name;
        const char* call;
        std::function<int32_t()> op;
        std::vector<int64_t> args;     // expected leading arguments of the call
        std::vector<int64_t> answer;   // the device's confirmation
        std::function<int64_t()> kept; // the stored value
        int64_t okValue, oldValue;
    };
    // The confirmed values differ from the requests, so storing the request by mistake would show:
    // averaging asks for 300, the device confirms 299, and 299 is kept. Some requests are changed
    // on the way out: the counter's 3 is sent as 1, and a refresh of -1 as 65535. The power
    // correction is a factor, so the answer 1250 is kept as 1.25 and scaled by 1000 for the
    // comparison.
    const Case cases[] = {
        {"averaging", "zm_set_avrg", [] { return set_averaging(300, 4, false); }, {300, 4}, {299, 4},
         [] { return int64_t(ZmWin->VarPar.Vrpt); }, 299, 201},
        {"counter", "cnt_set", [] { return set_counter(5000, 3, false); }, {5000, 1}, {4992, 1},
         [] { return int64_t(ZmWin->VarPar.TcountCw); }, 4992, 20000},
        {"motor refresh", "mot_refresh", [] { return set_mot_refresh(-1, false); }, {65535}, {250},
         [] { return int64_t(ZmWin->MotRefreshMs); }, 250, 1000},
        {"hysteresis", "set_hyst", [] { return set_hyst(9, false); }, {9}, {8},
         [] { return int64_t(SrchStp.HystDg); }, 8, 5},
        {"power correction", "zm_pcor", [] { return zm_pow_corr(DruhOper::Cit); }, {1000, 1}, {1250},
         [] { return int64_t(ZmWin->UserPowCorr * 1000); }, 1250, 1000},
    };
    for (const Case& c : cases) {
        for (bool ok : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (ok ? " ok" : " fail"));
            // The success pass has already stored the new value, so the state is reset here.
            // Without that the failure pass would find 299 where it expects the old 201.
            SetUp();
            link.Queue(c.call, ok ? Ans::Ok(c.answer) : Ans::Fail());
            EXPECT_EQ(c.op() == 0, ok);
            const auto calls = link.CallsOf(c.call);
            // This has to stop the test when it fails, because the next line indexes calls[0].
            ASSERT_EQ(calls.size(), 1u);
            for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(calls[0].Args[i], c.args[i]);
            EXPECT_EQ(c.kept(), ok ? c.okValue : c.oldValue);
            // Every one of them runs inside the bracket.
            EXPECT_EQ(Traffic(link).front(), "zel_stop");
        }
    }
}

TEST_F(Operations, ChunkSizeIsLimitedAndMustBeEchoed)
{
    // A request is brought into the range 1 to 16368 before it is sent, so 0 goes out as 1 and
    // 20000 as 16368. The result is 0 only if the device echoes the size sent: 1022 answered with
    // 1018 gives 1.
    struct Case { SmallInt asked; int64_t sent; std::vector<int64_t> echo; int32_t result; };
    const Case cases[] = {{0, 1, {1}, 0}, {20000, 16368, {16368}, 0}, {1022, 1022, {1018}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Recorded calls pile up across the cases, and at(0) below must be the call of this one.
        link.ClearCalls();
        link.Queue("chunk_size", Ans::Ok(c.echo));
        EXPECT_EQ(set_chunk_size(c.asked), c.result);
        EXPECT_EQ(link.CallsOf("chunk_size").at(0).Args[0], c.sent);
    }
}

TEST_F(Operations, ServerVersionAndIdentityFlag)
{
    // The top bit of the answer is the identity failure flag and is removed from the version, so
    // 0x8000 | 60 yields version 60 with IdFail set.
    link.Queue("srv_num", Ans::Ok({0x8000 | 60}));
    link.Queue("srv_info", [] { Ans a; a.Text = "Srv 60"; return a; }());
    EXPECT_EQ(read_srv_ver(), 0);
    EXPECT_EQ(ZmWin->SrvVerNum, 60);
    EXPECT_TRUE(ZmWin->IdFail);
    EXPECT_EQ(ZmWin->SrvInfo, "Srv 60");
    EXPECT_EQ(link.CallsOf("srv_info").at(0).Args[0], 2000);

    // The number arrives but the text query after it fails. Version 35 may therefore be stored
    // only once both answers are in.
    link.Queue("srv_num", Ans::Ok({35}));
    link.Queue("srv_info", Ans::Fail());
    EXPECT_EQ(read_srv_ver(), 1);
    EXPECT_EQ(ZmWin->SrvVerNum, 60);  // nothing taken from a half read
}

TEST_F(Operations, FixedParametersReportTheStageThatFailed)
{
    // The result names the stage that failed: 1 for the stop, 2 for the reload, 3 for the read
    // itself. The read flag tells whether read_fixpar is reached, which the two earlier failures
    // prevent. A failed stop also asks the user, so that case needs a queued button.
    struct Case { const char* name; std::function<void()> script; int32_t result; bool read; };
    const Case cases[] = {
        {"ok", [] {}, 0, true},
        {"stop", [this] { link.Queue("zel_stop", Ans::Fail(2)); prompts.QueueButton("Abort"); }, 1, false},
        {"reload", [this] { link.Queue("zt_mem_read", Ans::Fail()); }, 2, false},
        {"read", [this] { link.Queue("read_fixpar", Ans::Fail()); }, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // This is the record the link hands back. A guide width of 86360 um is 86.36 mm, and half
        // the speed of light in mm/s divided by it gives a cut-off of about 1.7357 GHz.
        link.FixParRec = DefFixPar;
        link.FixParRec.IsCoax = 0;
        link.FixParRec.WgA_um = 86360;
        c.script();
        EXPECT_EQ(read_fix_par(true), c.result);
        EXPECT_EQ(link.Count("read_fixpar"), c.read ? 1 : 0);
        if (c.result == 0) {
            EXPECT_NEAR(ZmWin->f_cutoff, 1.49896229e11 / 86.36, 1.0);
            // A successful read is followed by one sending of the power correction.
            EXPECT_EQ(link.Count("zm_pcor"), 1);
            // One bracket only: the reload does not restart the device in between.
            EXPECT_EQ(link.Count("zel_stop"), 2);
            EXPECT_EQ(link.CallsOf("zt_mem_read").at(0).Args[0], 11);
        }
    }
}

TEST_F(Operations, FrequencyParameterKeepsTrimmedRequestUntilReadBack)
{
    ZmWin->FixPar.FnominKHz = 500000;  // tolerance limit 250 MHz
    // The command itself succeeds and only the read back fails, which gives 5. The stored
    // tolerance is then the request cut to half the nominal frequency: 500000 kHz is 500 MHz, so
    // the limit is 250.
    link.Queue("read_varpar", Ans::Fail());
    EXPECT_EQ(set_freq_par(6, 500, false), 5);
    EXPECT_EQ(link.CallsOf("fre_zelto").at(0).Args[1], 500);  // sent untrimmed
    EXPECT_EQ(ZmWin->VarPar.FdeltaMHz, 250);

    // The scripted record starts as a copy of the current parameters, so the tolerance is the only
    // difference the read back brings. The device's 240 then replaces the trimmed 250.
    link.VarParRec = ZmWin->VarPar;
    link.VarParRec.FdeltaMHz = 240;
    EXPECT_EQ(set_freq_par(6, 500, false), 0);
    EXPECT_EQ(ZmWin->VarPar.FdeltaMHz, 240);

    // With an identity failure the command is refused before anything reaches the link, yet the
    // requested value 12345 is still stored.
    ZmWin->IdFail = true;
    link.ClearCalls();
    EXPECT_EQ(set_freq_par(75, 12345, false), IdBlockedErr);
    EXPECT_EQ(ZmWin->VarPar.FsamplCw, 12345);
    EXPECT_TRUE(link.Calls.empty());
}

TEST_F(Operations, SignalSetupReadsBackTheRecordOfItsWaveform)
{
    // A sweep of -1 stands for "as many points as the fitted sample count". The other cases keep
    // the 101 points of the sweep: continuous wave even with the sample flags set, and rectified
    // without samples. A null readBack means that neither waveform record is read.
    struct Case { TWaveform wf; bool samples; const char* readBack; int32_t sweep; };
    const Case cases[] = {{wfCw, true, nullptr, 101},
                          {wfRectified, false, "read_rectif", 101},
                          {wfRectified, true, "read_rectif", -1},
                          {wfPulsed, true, "read_pulsed", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.wf));
        SetUp();
        ZmWin->VarPar.Waveform = c.wf;
        ZmWin->Rectif.Bsamples = c.samples;
        ZmWin->Pulsed.Bsamples = c.samples;
        // The link's record gets the same waveform, so reading it back cannot switch the case to
        // another one.
        link.VarParRec = ZmWin->VarPar;
        int32_t fitted = -1;  // the sample count as fitted before the setup went out
        link.Queue("send_wfrm_all", [&] {
            Ans a;
            // The hook runs while the link handles the send, which catches the sample count before
            // the later read back can overwrite it. It refers to locals of this loop pass, so the
            // answer must be used up before the pass ends.
            a.Side = [&] {
                fitted = c.wf == wfRectified ? ZmWin->Rectif.Nvzoriek : ZmWin->Pulsed.Nvzoriek;
            };
            return a;
        }());
        EXPECT_EQ(send_signal_setup(-1, false), 0);
        EXPECT_EQ(link.Count("read_rectif") + link.Count("read_pulsed"), c.readBack ? 1 : 0);
        if (c.readBack) {
            EXPECT_EQ(link.Count(c.readBack), 1);
        }
        EXPECT_EQ(ZmWin->LastSwp->Nwanted(), c.sweep > 0 ? c.sweep : fitted);
    }
}

TEST_F(Operations, DaqPagesEncodeDecodeAndReportTheFirstFailure)
{
    TDaqStp_win s;
    s.OnPeriod_ms = 0x1234;
    s.OfsPeriodWin_s = 30;
    s.OnRnge = -1;
    s.OfsRnge = 7;
    s.OfsEqualOn = true;
    s.AkoOnOff = 2;
    // The first byte is the page number and 16-bit values follow low byte first, so 0x1234 becomes
    // 0x34, 0x12. On page 3 the range -1 is sent as 0xFF.
    EXPECT_EQ(EncodeDaqPage(s, 0), (std::vector<Byte>{0, 0x34, 0x12, 30, 0}));
    EXPECT_EQ(EncodeDaqPage(s, 3), (std::vector<Byte>{3, 0xFF, 7, 1, 2}));

    std::vector<Byte> sent;
    // Page 1 fails with 4 and page 2 with 1. The remaining pages are still sent after a failure,
    // and the first code, 4, is returned.
    const int32_t results[] = {0, 4, 1, 0};
    EXPECT_EQ(SendDaqPages(4, [&](Byte p) { sent.push_back(p); return results[p]; }), 4);
    EXPECT_EQ(sent, (std::vector<Byte>{0, 1, 2, 3}));
    EXPECT_EQ(SendDaqPages(2, [](Byte) { return 0; }), 0);

    // The flag starts as true so that "left alone" and "cleared" can be told apart. It is taken
    // from the byte at index 6, so only an answer of at least 7 bytes can change it.
    IsSd2Flag() = true;
    const Byte p0[8] = {94, 0, 5, 0, 200, 0, 0, 0};
    decode_daq_page(0, p0, 6);
    EXPECT_TRUE(IsSd2Flag());                    // a 6-byte answer says nothing of it
    EXPECT_EQ(ZmWin->DaqStp.OfsPeriodWin_s, 120);  // clamped
    decode_daq_page(0, p0, 7);
    EXPECT_FALSE(IsSd2Flag());
    // The range and the last setting arrive as 8 and 9 and end up as 7 and 2, while 0xFF reads as
    // the signed value -1.
    const Byte p3[8] = {94, 3, 0xFF, 0x08, 1, 9, 0, 0};
    decode_daq_page(3, p3, 6);
    EXPECT_EQ(ZmWin->DaqStp.OnRnge, -1);
    EXPECT_EQ(ZmWin->DaqStp.OfsRnge, 7);
    EXPECT_TRUE(ZmWin->DaqStp.OfsEqualOn);
    EXPECT_EQ(ZmWin->DaqStp.AkoOnOff, 2);
}

TEST_F(Operations, DaqInfoFallsBackWhenTheObjectIsShort)
{
    // An answer of 100 bytes is too short for the information object, so the read returns 1 and
    // fills in a fallback text and default range names.
    link.Queue("Command", [] { Ans a; a.Data = QByteArray(100, 'a'); return a; }());
    EXPECT_EQ(read_daq_info(), 1);
    EXPECT_EQ(link.CallsOf("Command").at(0).Args[1], 10);  // the object request only
    EXPECT_EQ(ZmWin->Dq.DevInfo, "Unknown - system info transfer fail");
    EXPECT_EQ(ZmWin->Dq.Info.RangeNames[1], "500 mV");

    // The answer is built with the object's own ToBytes, which keeps its length and layout in step
    // with the decoder. InfoKind comes back as DevStat and InfoText as DevInfo.
    TDaqInfo info;
    info.InfoKind = 3;
    info.InfoText = "DAQ 8";
    info.KindText = "K";
    const auto bytes = info.ToBytes();
    link.Queue("Command", [&] { Ans a; a.Data = QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())); return a; }());
    EXPECT_EQ(read_daq_info(), 0);
    EXPECT_EQ(ZmWin->Dq.DevStat, 3);
    EXPECT_EQ(ZmWin->Dq.DevInfo, "DAQ 8");
}

TEST_F(Operations, ResAndResetAndPing)
{
    // The link's code is passed on unchanged, not reduced to a plain 1.
    link.Queue("set_res_format", Ans::Fail(3));
    EXPECT_EQ(set_res_format(1), 3);

    Byte st = 0;
    Cardinal v = 77;
    link.Queue("zm_reset", Ans::Fail());
    // The second argument 7 goes out as 3 and the caller's value 77 is sent along. After a failure
    // both outputs hold marker values, 255 and 0x80000000, rather than what the caller passed in.
    EXPECT_EQ(zm_reset(2, 7, st, v), 1);
    EXPECT_EQ(st, 255);
    EXPECT_EQ(v, 0x80000000u);
    EXPECT_EQ(link.CallsOf("zm_reset").at(0).Args, (std::vector<int64_t>{2, 3, 77}));

    Byte val = 7;
    // A ping sends the byte and compares the answer. Sending 7 and getting 9 gives 2 and leaves 9
    // in val, so the second ping sends 9 and matches. An answer without a byte gives 1.
    link.Queue("ping_zm", Ans::Ok({9}));
    EXPECT_EQ(ping_zm(val, false), 2);
    EXPECT_EQ(val, 9);
    link.Queue("ping_zm", Ans::Ok({9}));
    EXPECT_EQ(ping_zm(val, false), 0);
    link.Queue("ping_zm", Ans::Ok());  // no answer byte
    EXPECT_EQ(ping_zm(val, false), 1);
}

class Tuner : public CommandFixture {};

TEST_F(Tuner, MoveRefusedIsAFailureEvenWhenTheReadBackWorks)
{
    // A move that ends with a record needs no separate read back, hence zero reads in the last
    // case. Otherwise the stubs are read once even after a refused move, and either failure makes
    // the result 1.
    struct Case { bool endsWithRecord; bool accepted; bool read; int32_t result; int reads; };
    const Case cases[] = {{false, true, true, 0, 1},  {false, false, true, 1, 1},
                          {false, true, false, 1, 1}, {true, false, true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.endsWithRecord << c.accepted << c.read);
        SetUp();
        StubTarg = {0, 100, 200, 300};
        link.MoveRecord = c.endsWithRecord;
        link.Queue("set_mot", c.accepted ? Ans::Ok() : Ans::Fail());
        link.Queue("read_stub_pos", c.read ? Ans::Ok() : Ans::Fail());
        EXPECT_EQ(move_stubs(false), c.result);
        // Element 0 of the position array is not a stub: only elements 1 to 3 are sent.
        EXPECT_EQ(link.CallsOf("set_mot").at(0).Args, (std::vector<int64_t>{100, 200, 300}));
        EXPECT_EQ(link.Count("read_stub_pos"), c.reads);
    }
}

TEST_F(Tuner, AutotuneParametersAreLimitedOnTheWayOnly)
{
    // These four values lie outside their limits. They go out as tolerance 1000, smoothing 1,
    // delay 31 and target 1000, while the stored tolerance stays 1500.
    AtunPar.Toler_mU = 1500;
    AtunPar.Smooth = 0;
    AtunPar.Delay5b = 40;
    AtunPar.Targ_mU = 1001;
    EXPECT_EQ(send_at_params(false), 0);
    EXPECT_EQ(link.CallsOf("set_at_params").at(0).Args, (std::vector<int64_t>{1000, 0, 1, 1, 1000, 31}));
    EXPECT_EQ(AtunPar.Toler_mU, 1500);
}

TEST_F(Tuner, AutotuneSwitchQueryAndState)
{
    // Autotune starts as on, so the answer 0 to the query must visibly clear both the parameter
    // flag and the run-time state. A failed switch-on afterwards leaves the flag at 0.
    SetAtOn(AtunPar, 1);
    link.Queue("set_at", Ans::Ok({0}));
    EXPECT_EQ(set_autotune(2), 0);
    EXPECT_EQ(link.CallsOf("set_at").at(0).Args[0], 5);  // a query goes out as 5
    EXPECT_EQ(GetAtOn(AtunPar), 0);
    EXPECT_EQ(AtunState[1], 0);
    link.Queue("set_at", Ans::Fail());
    EXPECT_NE(set_autotune(1), 0);
    EXPECT_EQ(GetAtOn(AtunPar), 0);
}

TEST_F(Tuner, InitMotorsClearsStubsAndReadTunerParReturnsTheReloadFailure)
{
    StubPos = {0, 5, 6, 7};
    StubTarg = StubPos;
    EXPECT_EQ(init_motors(), 0);
    EXPECT_EQ(StubPos, (TMotPos{0, 0, 0, 0}));
    EXPECT_EQ(StubTarg, (TMotPos{0, 0, 0, 0}));

    // When the reload fails, the function returns before asking for the tuner record.
    link.Queue("zt_mem_read", Ans::Fail());
    EXPECT_EQ(read_tuner_par(true), 1);
    EXPECT_EQ(link.Count("read_tunpar"), 0);
}

TEST_F(Tuner, ParamReplyParsing)
{
    struct Case { const char* text; int32_t result; };
    // The results are 0 for accepted, 1 for a value that cannot be used, 2 for an unknown name and
    // 3 unless there is exactly one equals sign. Names match in either letter case and spaces
    // around the sign are ignored. An empty name is accepted, and a decimal comma is not.
    const Case cases[] = {{"pmax = 12.5", 0}, {"MaxMag=Error!", 1}, {"a=b=c", 3}, {"Foo=1", 2},
                          {"MaxMag = 850", 0}, {"HwEIP=Error!", 0}, {"Pmax=1,5", 1}, {" =5", 0},
                          {"no equals", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_param_reply(c.text), c.result);
    }
    // Replies are parsed again one at a time because the loop checks the results only. An unusable
    // value leaves a marker: -3 for MaxMag and -1 for Pmax.
    parse_param_reply("pmax = 12.5");
    EXPECT_DOUBLE_EQ(ZmWin->PowMax_Win, 12.5);
    parse_param_reply("MaxMag=Error!");
    EXPECT_EQ(MaxMag_mU, -3);
    parse_param_reply("MaxMag = 850");
    EXPECT_EQ(MaxMag_mU, 850);
    parse_param_reply("Pmax=x");
    EXPECT_DOUBLE_EQ(ZmWin->PowMax_Win, -1.0);
}

TEST_F(Tuner, TextQueriesNeedServer59)
{
    // Below version 59 the query returns 10 without using the link and marks the magnitude as -3.
    ZmWin->SrvVerNum = 58;
    EXPECT_EQ(query_max_mag(false), 10);
    EXPECT_TRUE(link.Calls.empty());
    EXPECT_EQ(MaxMag_mU, -3);

    ZmWin->SrvVerNum = 59;
    link.Queue("query_param_text", [] { Ans a; a.Text = "MaxMag=640"; return a; }());
    EXPECT_EQ(query_max_mag(false), 0);
    EXPECT_EQ(link.CallsOf("query_param_text").at(0).Text, "MaxMag");
    EXPECT_EQ(MaxMag_mU, 640);

    // A failed query reads as "HwEIP=Error!", which stores 0 and counts as success.
    ZmWin->HwEIP_Win = 1;
    link.Queue("query_param_text", Ans::Fail());
    EXPECT_EQ(query_hweip(false), 0);
    EXPECT_EQ(ZmWin->HwEIP_Win, 0);
}

TEST_F(Tuner, FullSetupLeavesTheDeviceStoppedAndRemembersAutotune)
{
    ModernServer(60);
    // The device is marked as running first, so the final 0 shows that the setup stopped it and
    // that no start followed.
    RunState[1] = 1;
    SetAtOn(AtunPar, 1);
    link.Queue("set_at", Ans::Ok({1}));
    send_full_setup();
    EXPECT_EQ(RunState[1], 0);
    EXPECT_EQ(link.Count("zel_start"), 0);
    EXPECT_EQ(link.Count("send_daq_setup"), 1);
    EXPECT_EQ(link.CallsOf("send_daq_setup").at(0).Args[0], 4);
    EXPECT_EQ(link.Count("set_hyst"), 1);
    EXPECT_EQ(AtunState[1], 1);
    // The waveform setup is expected to go out before the frequency parameters.
    const QStringList t = Traffic(link);
    EXPECT_LT(t.indexOf("send_wfrm_all"), t.indexOf("fre_zelto"));
}

class AutotunePrompts : public CommandFixture {};

TEST_F(AutotunePrompts, PromptStoreSendReportRestore)
{
    struct Case {
        const char* name;
        void (*fn)();
        std::function<int64_t()> field;
        int64_t start;
        const char* answer;
        int64_t stored;  // after success
        const char* report;
    };
    // The answers are in the units the user sees. A target of 1500 is limited to 1000. The pause
    // is entered in ms and kept in tens of ms, so 125 becomes 12. That equals the starting value,
    // but a command is still sent because 125 differs from the 120 shown.
    const Case cases[] = {
        {"target", AtSetTarget, [] { return int64_t(AtunPar.Targ_mU); }, 100, "1500", 1000, "\"Target\" command OK"},
        {"tolerance", AtSetToler, [] { return int64_t(AtunPar.Toler_mU); }, 25, "30", 30, "\"Tolerance\" command OK"},
        {"pause", AtSetTuningPause, [] { return int64_t(AtunPar.Pause_10ms); }, 12, "125", 12, "\"Tuning pause\" command OK"},
        {"smooth", AtSetSmooth, [] { return int64_t(AtunPar.Smooth); }, 1, "4", 4, "\"Smoothing count\" command OK"},
        {"delay", AtSetDelay, [] { return int64_t(AtunPar.Delay5b); }, 0, "3", 3, "\"Tuning delay\" command OK"},
        {"hysteresis", AtSetHyst, [] { return int64_t(SrchStp.HystDg); }, 5, "9", 9, "\"Hysteresis\" command OK"},
    };
    auto set = [](const char* n, int64_t v) {
        QString s(n);
        if (s == "target") AtunPar.Targ_mU = Word(v);
        if (s == "tolerance") AtunPar.Toler_mU = Word(v);
        if (s == "pause") AtunPar.Pause_10ms = Byte(v);
        if (s == "smooth") AtunPar.Smooth = Byte(v);
        if (s == "delay") AtunPar.Delay5b = Byte(v);
        if (s == "hysteresis") SrchStp.HystDg = Byte(v);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool ok : {true, false}) {
            SetUp();
            // A new prompt script for each pass keeps its queued answers and recorded messages
            // apart from other passes. It is declared before the guard, so it outlives the guard
            // that has it installed.
            ScriptedPrompts sp;
            sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
            ScopedPrompts g(&sp);
            set(c.name, c.start);
            sp.QueueInput(c.answer);
            if (!ok) {
                // Both calls are made to fail because the hysteresis command uses set_hyst and the
                // other commands use set_at_params. The failure box then waits for a button.
                link.SetDefault("set_at_params", Ans::Fail());
                link.SetDefault("set_hyst", Ans::Fail());
                sp.QueueButton("&OK");
            }
            c.fn();
            EXPECT_EQ(c.field(), ok ? c.stored : c.start);
            // One call in total: a command uses one of the two and does not repeat it after a
            // failure.
            EXPECT_EQ(link.Count("set_at_params") + link.Count("set_hyst"), 1);
            if (ok) EXPECT_EQ(sp.Of(K::TimedMsg).at(0).Text, c.report);
            else EXPECT_TRUE(sp.MessageTexts().at(0).endsWith("ommand fail: please retry"));
        }
    }
}

TEST_F(AutotunePrompts, SameValueSendsNothing)
{
    // A stored 12 is offered as 120 ms. Confirming that value counts as no change, so there is
    // neither a call nor a report.
    AtunPar.Pause_10ms = 12;
    prompts.QueueInput("120");
    AtSetTuningPause();
    EXPECT_TRUE(link.Calls.empty());
    EXPECT_TRUE(prompts.Of(K::Input).at(0).Text.startsWith("Tuning pause (ms):"));
    EXPECT_TRUE(prompts.Of(K::Input).at(0).Value == "120");
    EXPECT_TRUE(prompts.Of(K::TimedMsg).empty());
}

TEST_F(AutotunePrompts, DefaultsRestoreOnlyWhatFailedAndReportTheFirstFailure)
{
    // The tuning parameters are sent first. If they fail, the hysteresis is not tried, which gives
    // hystCalls 0. If only the hysteresis fails, the tuning defaults stay and the old hysteresis
    // is put back.
    struct Case { bool paramsOk, hystOk; bool atDefault, hystDefault; int hystCalls; };
    const Case cases[] = {{true, true, true, true, 1}, {true, false, true, false, 1},
                          {false, true, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paramsOk << c.hystOk);
        SetUp();
        ScriptedPrompts sp;
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        ScopedPrompts g(&sp);
        AtunPar.Toler_mU = 999;
        SetAtOn(AtunPar, 1);
        SrchStp.HystDg = 77;
        sp.QueueButton("&Yes");
        link.Queue("set_at_params", c.paramsOk ? Ans::Ok() : Ans::Fail());
        link.Queue("set_hyst", c.hystOk ? Ans::Ok() : Ans::Fail());
        if (!(c.paramsOk && c.hystOk)) sp.QueueButton("&OK");
        AtSetDefaults();
        EXPECT_EQ(AtunPar.Toler_mU, c.atDefault ? DefAutoTun.Toler_mU : 999);
        EXPECT_EQ(GetAtOn(AtunPar), 1);  // the on flag is kept
        EXPECT_EQ(SrchStp.HystDg, c.hystDefault ? DefSearchStp.HystDg : 77);
        EXPECT_EQ(link.Count("set_hyst"), c.hystCalls);
        // Success is reported in a timed message. A failure appears as the second message box,
        // after the question at index 0.
        const QString report = c.paramsOk && c.hystOk ? sp.Of(K::TimedMsg).at(0).Text
                                                      : sp.MessageTexts().at(1);
        EXPECT_TRUE(report.startsWith("\"Autotune Defaults\" command"));
        EXPECT_EQ(sp.MessageTexts().at(0), "Set autotune parameters to defaults\r\n(except Max tune Mag) ?");
    }
}

TEST_F(AutotunePrompts, IdentityErrorIsReportedAndValueKept)
{
    ZmWin->IdFail = true;
    // The toggle must leave the flag at 1 when the command is blocked.
    AtunPar.WaitRF = 1;
    prompts.QueueButton("&OK");
    AtToggleWaitRF();
    EXPECT_EQ(AtunPar.WaitRF, 1);
    EXPECT_EQ(prompts.MessageTexts().at(0), "\"Wait for RF\" command disabled\r\ndue to ZELTO Identity Error");
    EXPECT_TRUE(link.Calls.empty());
}

} // namespace

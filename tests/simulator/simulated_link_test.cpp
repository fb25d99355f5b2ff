/*
 * Drives the simulated link through the same command functions the program uses for a device, and
 * checks the state they leave behind. Commands write to shared state such as ZmWin, StubPos and
 * StubTarg; Receive() then fetches a record from the model into Mdo and decodes it into Res.
 * Averaging and stub positions reach the model with that next record, so a test that looks at the
 * model or at measured values has to receive after the command. The fixture sets up the device
 * object, model and link again for each test.
 */
#include "simulator/simulated_link.h"
#include "sim_link_fixture.h"
#include "scripted_prompts.h"
#include "device/about_texts.h"
#include "device/command_layer.h"
#include "device/zm_link.h"
#include "device/device_object.h"
#include "device/standard_timeout.h"
#include "device/tuner_state.h"
#include "platform/clock.h"
#include "simulator/device_model.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

TEST_F(SimLinkFixture, RunStopAndSendStatesAreKept)
{
    ZmWin->SrvVerNum = 60;  // a server with the send switch
    EXPECT_EQ(zm_run_stop(1, -1, true), 0);
    EXPECT_EQ(zm_send_hush(1, -1, true), 0);
    // Neither 9 is a possible switch state here, so the query has to overwrite both for the checks
    // to pass.
    Byte run = 9, send = 9;
    ASSERT_EQ(query_run_send(run, send, -1), 0);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(send, 1);
    EXPECT_EQ(RunState[1], 1);

    EXPECT_EQ(zm_run_stop(0, -1, true), 0);
    ASSERT_EQ(query_run_send(run, send, -1), 0);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(RunState[1], 0);
    EXPECT_TRUE(prompts.Log().empty()) << "no start/stop dialog in the simulator";
}

// The text queries store nothing: the peak power and the model's maximum tune
// magnitude stay, as do the EtherNet/IP flag and what the texts built from them say.
TEST_F(SimLinkFixture, ParameterQueriesSucceedAndStoreNothing)
{
    ASSERT_EQ(MaxMag_mU, 1000) << "the model's";
    ASSERT_EQ(ZmWin->PowMax_Win, 10000.0);
    ZmWin->HwEIP_Win = 0;
    for (const Word srv : {Word(0), Word(60)}) {
        ZmWin->SrvVerNum = srv;
        EXPECT_EQ(query_pmax(true), 0) << srv;
        EXPECT_EQ(query_max_mag(true), 0) << srv;
        EXPECT_EQ(query_hweip(true), 0) << srv;
        EXPECT_EQ(ZmWin->PowMax_Win, 10000.0) << srv;
        EXPECT_EQ(MaxMag_mU, 1000) << srv;
        EXPECT_EQ(ZmWin->HwEIP_Win, 0) << srv;
    }
    // The peak power of 10000 is shown as 10 kW. The whole string is compared, so any addition
    // made for a set EtherNet/IP flag would fail here.
    EXPECT_EQ(GetAboutStrings().AuxInfo, "Peak power=10 kW");
    EXPECT_TRUE(prompts.Log().empty());
}

TEST_F(SimLinkFixture, SettingsStoreWhatTheModelReadsBack)
{
    EXPECT_EQ(set_averaging(7, 3, true), 0);
    EXPECT_EQ(ZmWin->VarPar.Vrpt, 7);
    EXPECT_EQ(ZmWin->VarPar.Trpt, 3);

    EXPECT_EQ(set_counter(12345, 1, false), 0);
    EXPECT_EQ(ZmWin->VarPar.TcountCw, 12345);
    EXPECT_EQ(ZmWin->VarPar.IsCntOn, 1);

    EXPECT_EQ(set_mot_refresh(250, false), 0);
    EXPECT_EQ(ZmWin->MotRefreshMs, 250);
    // Every period is stored as given; no value is taken for a read.
    for (const Word ms : {Word(65535), Word(32768), Word(0), Word(1000)}) {
        // The parameter is signed: 65535 goes in as -1 and 32768 as -32768, and both must come
        // back as the unsigned value.
        EXPECT_EQ(set_mot_refresh(SmallInt(ms), false), 0) << ms;
        EXPECT_EQ(ZmWin->MotRefreshMs, ms) << ms;
    }

    TDaqStp_win stp = ZmWin->DaqStp;
    stp.OnPeriod_ms = 321;
    stp.TxMask = 5;
    EXPECT_EQ(send_daq_setup(stp, 4, false), 0);
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 321);
    EXPECT_EQ(ZmWin->DaqStp.TxMask, 5);

    for (Byte mode : {Byte(1), Byte(2), Byte(7), Byte(0)}) {
        const TOperMode before = ZmWin->OperMode_Win;
        EXPECT_EQ(set_res_format(mode), 0);
        // Modes 0 to 2 are stored. Mode 7 also returns 0 but changes nothing, so the mode stays at
        // the 2 set just before it.
        EXPECT_EQ(ZmWin->OperMode_Win, mode <= 2 ? TOperMode(mode) : before) << int(mode);
    }

    // The averaging count reaches the model with the next record.
    ASSERT_TRUE(Receive());
    EXPECT_EQ(model.Tuner.Dev.VarPar.Vrpt, 7);
}

TEST_F(SimLinkFixture, AutotuneSwitchAndQuery)
{
    EXPECT_EQ(set_autotune(1), 0);
    EXPECT_EQ(GetAtOn(AtunPar), 1);
    EXPECT_EQ(set_autotune(2), 0);  // a query leaves the switch
    EXPECT_EQ(GetAtOn(AtunPar), 1);
    EXPECT_EQ(set_autotune(0), 0);
    EXPECT_EQ(GetAtOn(AtunPar), 0);
}

TEST_F(SimLinkFixture, MoveStubsArriveAtOnce)
{
    StubTarg = {0, 100, 200, 300};
    // Both start at 1 so that the 119 and the 0 checked below can only come from move_stubs.
    MS1 = MS2 = 1;
    ASSERT_EQ(move_stubs(true), 0);
    EXPECT_EQ(StubPos, StubTarg);
    EXPECT_EQ(MS1, 119);
    EXPECT_EQ(MS2, 0);
    // The next record reports the new positions and the model has taken them.
    ASSERT_TRUE(Receive());
    EXPECT_TRUE(ZmWin->Res.su_mot);
    EXPECT_EQ(StubPos, (TMotPos{0, 100, 200, 300}));
    EXPECT_EQ(model.Tuner.St.StubPos, (TMotPos{0, 100, 200, 300}));
}

TEST_F(SimLinkFixture, SingleTuneMatchesAtTheNextRecord)
{
    // The load is held twice, as magnitude and angle and as a complex number, and the two must
    // agree: 0.5 at 40 degrees is about 0.383 + 0.321i.
    model.Mg11 = 0.5;
    model.Faza = 40;
    model.SimulRo = Cmplx(0.5 * std::cos(40 * M_PI / 180), 0.5 * std::sin(40 * M_PI / 180));
    StubTarg = StubPos = {0, 0, 0, 0};
    ASSERT_TRUE(Receive());
    const double before = ZmWin->Res.Mag_m;
    // Without a clear mismatch at the start, the comparison with a third of it below would prove
    // little.
    ASSERT_GT(before, 0.3);
    ASSERT_EQ(single_tune(), 0);
    EXPECT_NE(StubPos, (TMotPos{0, 0, 0, 0})) << "the stubs moved to the match";
    EXPECT_EQ(MotErrBits & 0x08, 0) << "no motor time-out";
    EXPECT_GT(model.Tuner.LastTuneTime, 0);
    // Res still holds the values from before the tune, so a new record is needed to see the match.
    ASSERT_TRUE(Receive());
    EXPECT_LT(ZmWin->Res.Mag_m, before / 3) << "the input is matched";
}

TEST_F(SimLinkFixture, InitMotorsPassesTheIdentityGate)
{
    // Positions that are all different and not zero for stubs 1 to 3 show that a blocked call
    // moves nothing, while the accepted one drives position and target to 0.
    StubTarg = StubPos = {0, 11, 22, 33};
    ZmWin->IdFail = true;
    EXPECT_EQ(init_motors(), IdBlockedErr);
    EXPECT_EQ(StubPos, (TMotPos{0, 11, 22, 33}));
    EXPECT_EQ(StubTarg, (TMotPos{0, 11, 22, 33}));

    ZmWin->IdFail = false;
    EXPECT_EQ(init_motors(), 0);
    EXPECT_EQ(StubPos, (TMotPos{0, 0, 0, 0}));
    EXPECT_EQ(StubTarg, (TMotPos{0, 0, 0, 0}));
}

TEST_F(SimLinkFixture, SignalSetupSetsTheSweepLength)
{
    struct Case {
        TWaveform wf;
        bool samples;
        const char* name;
    };
    const Case cases[] = {
        {wfCw, false, "CW"},
        {wfRectified, false, "rectified, no samples"},
        {wfRectified, true, "rectified with samples"},
        {wfPulsed, false, "pulsed, no samples"},
        {wfPulsed, true, "pulsed with samples"},
    };
    for (const Case& c : cases) {
        ZmWin->PtsPerSwp = 57;
        ZmWin->VarPar.Waveform = c.wf;
        ZmWin->Rectif.Bsamples = c.samples;
        ZmWin->Pulsed.Bsamples = c.samples;
        // The 3 is a marker: a call that left the sweep length alone would be caught, since the
        // check on want below makes sure that no expected length is 3.
        ZmWin->LastSwp->SetNwanted(3);
        ASSERT_EQ(send_signal_setup(-1, true), 0) << c.name;
        int32_t want = 57;
        // Samples replace the 57 points with the count of the waveform in use. Both Bsamples flags
        // are set alike, so the choice between the two counts rests on the waveform alone.
        if (c.samples && c.wf == wfRectified) want = ZmWin->Rectif.Nvzoriek;
        if (c.samples && c.wf == wfPulsed) want = ZmWin->Pulsed.Nvzoriek;
        EXPECT_EQ(ZmWin->LastSwp->Nwanted(), want) << c.name;
        EXPECT_GT(want, 3) << c.name;
        EXPECT_EQ(ZmWin->VarPar.Waveform, c.wf) << c.name;
    }
    // The same call was accepted in the loop above, so the refusal comes from the identity flag
    // alone.
    ZmWin->IdFail = true;
    EXPECT_EQ(send_signal_setup(-1, false), IdBlockedErr);
    TVarPar p = ZmWin->VarPar;
    EXPECT_EQ(send_waveform(p, -1, false), IdBlockedErr);
}

TEST_F(SimLinkFixture, DaqInfoIsTheFailedTransfersFallback)
{
    EXPECT_EQ(set_chunk_size(1000), 0);
    EXPECT_EQ(read_daq_info(), 0);
    // The read returns 0 although the text speaks of a failed transfer, so a caller cannot tell
    // the fallback from the return code.
    EXPECT_EQ(ZmWin->Dq.Info.InfoText, QStringLiteral("Unknown - system info transfer fail"));
    EXPECT_EQ(ZmWin->Dq.Info.NRanges, 4);
    EXPECT_EQ(read_daq_ranges(), 0);
    EXPECT_TRUE(ZmWin->Dq.Ranges.AutoRng);
    EXPECT_EQ(ZmWin->Dq.Ranges.ComRng, 3);
}

TEST_F(SimLinkFixture, RecordsDecodeToTheModelsValues)
{
    model.Pow = 250;
    model.Temp = 31.5;
    model.f_Hz = 2.46e9;
    model.Mg11 = 0.4;
    model.Faza = -60;
    // The same load as a complex number: -60 degrees is -pi/3, which gives about 0.2 - 0.346i. It
    // has to agree with Mg11 and Faza.
    model.SimulRo = Cmplx(0.4 * std::cos(-M_PI / 3), 0.4 * std::sin(-M_PI / 3));
    StubTarg = StubPos = {0, 0, 0, 0};
    // Nothing is changed between the three records, so each must decode to the same values within
    // the tolerances. Adopting the model in SetUp adds nothing to the record count, which ends at
    // 3.
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(Receive()) << k;
        const TZresults& r = ZmWin->Res;
        EXPECT_TRUE(r.je_zm);
        EXPECT_TRUE(r.su_mot);
        EXPECT_FALSE(r.FreSubst);
        EXPECT_NEAR(r.FreD, 2.46e9, 20);
        EXPECT_NEAR(r.Pinc, 250, 0.05);
        EXPECT_NEAR(r.Temp, 31.5, 0.051);
        EXPECT_NEAR(r.Mag_z, 0.4, 2e-3);
        EXPECT_NEAR(r.Pha_z, -60, 0.5);
        EXPECT_EQ(r.StatByte & msSampleMask, 0);
    }
    EXPECT_EQ(link.RecordCount(), 3);
}

TEST_F(SimLinkFixture, SampledModelSendsBurstsWithIndices)
{
    ZmWin->VarPar.Waveform = wfPulsed;
    ZmWin->Pulsed.Bsamples = true;
    ZmWin->Pulsed.Nvzoriek = 5;
    model.SetSmpl(true);
    std::vector<int> kinds, idx;
    for (int k = 0; k < 7; ++k) {
        ASSERT_TRUE(Receive());
        kinds.push_back(ZmWin->Mdo[0] & msSampleMask);
        idx.push_back(ZmWin->Res.je_jx ? ZmWin->Res.jx : -1);
    }
    // A burst of five is marked 1 for its first record, 2 for the inner ones and 3 for its last.
    // One record without mark or index follows, shown as -1, and then the next burst starts again
    // at index 0.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 2, 2, 3, 0, 1}));
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 2, 3, 4, -1, 0}));
}

TEST_F(SimLinkFixture, StoredRecordsDecodeWithoutMovingTheStubs)
{
    // A burst record (with its index, 31 bytes) kept in the sweep, then an
    // ordinary record (29 bytes) as the last one received.
    ZmWin->VarPar.Waveform = wfPulsed;
    ZmWin->Pulsed.Bsamples = true;
    ZmWin->Pulsed.Nvzoriek = 3;
    model.SetSmpl(true);
    StubTarg = StubPos = {0, 10, 20, 30};
    ASSERT_TRUE(Receive());
    ASSERT_EQ(link.RecordLen(), 31);
    // The copy has to be taken now, because the next Receive() overwrites Mdo.
    const TMerObjekt stored = ZmWin->Mdo;
    ZmWin->VarPar.Waveform = wfCw;
    StubTarg = {0, 40, 50, 60};
    ASSERT_EQ(move_stubs(false), 0);
    ASSERT_TRUE(Receive());
    ASSERT_EQ(link.RecordLen(), 29);

    TZresults r;
    // The last record received had 29 bytes, yet the index of this 31-byte one must be found, so
    // decoding cannot rest on the link's current length. The result goes to a local r, which
    // leaves the last one in Res alone.
    ASSERT_TRUE(ZmWin->DekodMerData(stored, r));
    EXPECT_TRUE(r.je_jx);
    EXPECT_EQ(r.jx, 0);
    EXPECT_EQ(StubPos, (TMotPos{0, 40, 50, 60})) << "an old record must not move the stubs back";
}

TEST_F(SimLinkFixture, WithoutTheModelTheBufferIsDecodedAsItStands)
{
    ASSERT_TRUE(Receive());
    const TZresults first = ZmWin->Res;
    const TMerObjekt kept = ZmWin->Mdo;
    link.SetModel(nullptr);
    // With no model the receive still succeeds and leaves Mdo untouched, so decoding it again must
    // give the same power and frequency. The record received first makes sure there is something
    // valid to decode.
    ASSERT_TRUE(rcv_zm_data(100));
    EXPECT_EQ(ZmWin->Mdo, kept);
    ASSERT_TRUE(ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res));
    EXPECT_DOUBLE_EQ(ZmWin->Res.Pinc, first.Pinc);
    EXPECT_DOUBLE_EQ(ZmWin->Res.FreD, first.FreD);
}

} // namespace

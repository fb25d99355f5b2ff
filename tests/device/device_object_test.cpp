// The device object after its defaults, its checks, tuner helpers and record decoding.
#include "can_device_node.h"
#include "device_object_fixture.h"
#include "peer_device_records.h"
#include "scripted_link.h"
#include "device/device_checks.h"
#include "device/tuner_state.h"
#include "common/physics.h"
#include <functional>
#include <vector>

namespace {

class DeviceObjectTest : public DeviceObjectFixture {};

struct DerivedCase {
    const char* what;
    std::function<double()> got;
    double want;
};

// SplitMaxSteps returns two numbers through references, and these two wrappers pick one each for
// the table. The expected values match the cube root of the travel and its square: 1000 gives 10
// and 100, and 4540 gives about 16.6, rounded to 17, and 274.
Word SmallOf(Word MaxSteps)
{
    Word s = 0, l = 0;
    SplitMaxSteps(MaxSteps, s, l);
    return s;
}
Word LargeOf(Word MaxSteps)
{
    Word s = 0, l = 0;
    SplitMaxSteps(MaxSteps, s, l);
    return l;
}
// The type is worked out from the version stored in the object, so the version must be set and the
// evaluation run before the result is read.
double MismatchType(Word Ver)
{
    ZmWin->SrvVerNum = Ver;
    ZmWin->DetermineSrvMismatchAndItsType();
    return ZmWin->SrvMismatchType();
}
// A mismatch is not the same as a nonzero type: version 58 has type 1 but does not count as a
// mismatch.
double Mismatch(Word Ver)
{
    ZmWin->SrvVerNum = Ver;
    ZmWin->DetermineSrvMismatchAndItsType();
    return ZmWin->SrvMismatch() ? 1 : 0;
}

TEST_F(DeviceObjectTest, DerivedValuesAfterDefaults)
{
    // The frequency limits follow from a nominal 2450 MHz with a 61 MHz tolerance. The widest
    // tolerance is half the nominal value, 1225 MHz, and the substitute frequency may lie between
    // 2450000 - 61000 = 2389000 and 2511000 kHz.
    const std::vector<DerivedCase> cases = {
        {"cut-off frequency (Hz)", [] { return ZmWin->f_cutoff; }, 1.49896229e11 / 86.36},
        {"recommended counter time (us)", [] { return GetTcountMinRecommended_us(); }, 335},
        {"MaxFdeltaMHz", [] { return MaxFdeltaMHz(); }, 1225},
        {"TrimFdeltaMHz(0)", [] { return TrimFdeltaMHz(0); }, 1},
        {"TrimFdeltaMHz(5000)", [] { return TrimFdeltaMHz(5000); }, 1225},
        {"TrimFdeltaMHz(70000), beyond 16 bits", [] { return TrimFdeltaMHz(70000); }, 1225},
        {"TrimFsubstKHz(0)", [] { return TrimFsubstKHz(0); }, 2389000},
        {"TrimFsubstKHz(9999999)", [] { return TrimFsubstKHz(9999999); }, 2511000},
        {"SplitMaxSteps(4540) small", [] { return SmallOf(4540); }, 17},
        {"SplitMaxSteps(4540) large", [] { return LargeOf(4540); }, 274},
        {"SplitMaxSteps(1000) small", [] { return SmallOf(1000); }, 10},
        {"SplitMaxSteps(1000) large", [] { return LargeOf(1000); }, 100},
        {"SplitMaxSteps(0) large", [] { return LargeOf(0); }, 0},
        {"firmware 57 type", [] { return MismatchType(57); }, 3},
        {"firmware 58 type", [] { return MismatchType(58); }, 1},
        {"firmware 60 type", [] { return MismatchType(60); }, 0},
        {"firmware 61 type", [] { return MismatchType(61); }, 2},
        {"firmware 57 mismatch", [] { return Mismatch(57); }, 1},
        {"firmware 58 mismatch", [] { return Mismatch(58); }, 0},
        {"firmware 60 mismatch", [] { return Mismatch(60); }, 0},
        {"firmware 61 mismatch", [] { return Mismatch(61); }, 1},
        {"PowMax_Win", [] { return ZmWin->PowMax_Win; }, -1},
        {"MaxMag_mU", [] { return MaxMag_mU; }, -2},
        {"PtsPerSwp", [] { return ZmWin->PtsPerSwp; }, 101},
        {"ContMeaTout", [] { return ZmWin->ContMeaTout; }, 2000},
        {"MotRefreshMs", [] { return ZmWin->MotRefreshMs; }, 1000},
        {"UserPowCorr", [] { return ZmWin->UserPowCorr; }, 1},
        {"DaqStp.OfsRnge", [] { return ZmWin->DaqStp.OfsRnge; }, 7},
        {"DaqStp.OnRnge", [] { return ZmWin->DaqStp.OnRnge; }, -1},
        {"DaqStp.TxMask", [] { return ZmWin->DaqStp.TxMask; }, 7},
        {"AtunPar.Smooth", [] { return AtunPar.Smooth; }, 1},
        {"motor time-out", [] { return TunSendPar.M_TimeOut; }, 1000},
        {"motor travel steps", [] { return TunSendPar.M_MaxSteps; }, 4540},
    };
    // The tolerance is a thousandth of the expected value, but at least 0.001. For 101 that is
    // 0.101, so a neighbouring integer fails, while the cut-off near 1.7 GHz may differ by about
    // 1.7 MHz.
    for (const auto& c : cases) EXPECT_NEAR(c.got(), c.want, 1e-3 * std::max(1.0, std::abs(c.want))) << c.what;
    EXPECT_EQ(ZmWin->SrvInfo, QStringLiteral("Not identified"));
    EXPECT_EQ(ZmWin->BiTr->Path, QStringLiteral("Spar.txt"));
}

TEST_F(DeviceObjectTest, SimulatorDefaultsShowItsPowerAndFirmware)
{
    // The object is built again for the simulator, which reports a power limit of 10000 where the
    // other profile starts with the marker -1.
    Init(TBuildProfile{TBuildProfile::Sim, false});
    EXPECT_EQ(ZmWin->PowMax_Win, 10000);
    EXPECT_EQ(ZmWin->SrvInfo, QStringLiteral("Simulated"));
}

TEST_F(DeviceObjectTest, CoaxialOrMissingWaveguideHasNoCutoff)
{
    TFixPar p = DefFixPar;
    p.IsCoax = 1;
    EXPECT_EQ(CutoffFreqHz(p), 0);
    p.IsCoax = 0;
    p.WgA_um = 0;  // damaged parameters must not give an infinite cut-off
    EXPECT_EQ(CutoffFreqHz(p), 0);
}

TEST_F(DeviceObjectTest, RecommendedCounterTimeFallsBackWhenLowestFrequencyIsNotPositive)
{
    // The lowest frequency is the nominal value minus the tolerance: 61 - 61 = 0 MHz here and 61 -
    // 100 = -39 MHz below. Neither can be divided by sensibly, so both give 1000.
    ZmWin->FixPar.FnominKHz = 61000;
    ZmWin->VarPar.FdeltaMHz = 61;
    EXPECT_EQ(GetTcountMinRecommended_us(), 1000);
    ZmWin->VarPar.FdeltaMHz = 100;
    EXPECT_EQ(GetTcountMinRecommended_us(), 1000);
}

TEST_F(DeviceObjectTest, SubstituteFrequencyNearTopOfRangeDoesNotWrap)
{
    // The upper bound would be 2147000000 + 61000000 = 2208000000 kHz, above the 32-bit signed
    // maximum of 2147483647. It must stop at that maximum, since a wrapped negative bound would
    // reject valid requests.
    ZmWin->FixPar.FnominKHz = 2147000000;
    ZmWin->VarPar.FdeltaMHz = 61000;
    EXPECT_EQ(TrimFsubstKHz(INT32_MAX), INT32_MAX);
    EXPECT_EQ(TrimFsubstKHz(0), 2147000000 - 61000000);
}

TEST_F(DeviceObjectTest, ApplyMotorRangeKeepsStubsInsideTravel)
{
    // With 4540 steps of travel, 5000 comes down to 4540, -3 goes up to 0 and 100 stays. The
    // targets are replaced by the corrected positions. One step is 0.005 mm, so the full travel is
    // 22.7 mm.
    StubPos = {0, 5000, -3, 100};
    StubTarg = {0, 1, 1, 1};
    Word Small = 0, Large = 0;
    ApplyMotorRange(ProgramTuner(), Small, Large);
    EXPECT_EQ(StubPos, (TMotPos{0, 4540, 0, 100}));
    EXPECT_EQ(StubTarg, StubPos);
    EXPECT_DOUBLE_EQ(FullTravelMm, 4540 * 0.005);
    EXPECT_EQ(Small, 17);
    EXPECT_EQ(Large, 274);

    // A travel beyond the 16-bit signed positions stops at their top, never wraps.
    TunSendPar.M_MaxSteps = 40000;
    StubPos = {0, 32767, 5, 6};
    ApplyMotorRange(ProgramTuner(), Small, Large);
    EXPECT_EQ(StubPos[1], 32767);
}

TEST_F(DeviceObjectTest, RunSendBackupsCopyAllPositions)
{
    // Positions are numbered from 1, so index 0 is left out. Each entry gets its own number to
    // reveal a shifted copy.
    for (int i = 1; i <= 20; ++i) {
        RunState[size_t(i)] = Byte(i);
        SendState[size_t(i)] = Byte(40 + i);
    }
    ZapisRunSendDoBufferov();
    // Changing the source after the copy shows that the backup holds its own data.
    RunState[20] = 0;
    EXPECT_EQ(RunStateBuf[20], 20);
    EXPECT_EQ(SendStateBuf[1], 41);
    EXPECT_EQ(SendStateBuf, SendState);
}

// Every link kind receives into Mdo, which the run loop and the waits decode,
// whether the link comes before or after the device object.
TEST_F(DeviceObjectTest, RecordBufferIsRegisteredWithEveryLinkKind)
{
    for (const auto kind : {TBuildProfile::Can, TBuildProfile::Serial, TBuildProfile::Sim}) {
        // The link is installed before the object is built, so building the object must register
        // the buffer. Freeing the object must take it back, or the link would write into freed
        // memory.
        ScriptedLink link;
        ScopedLink g(&link);
        Init(TBuildProfile{kind, false});
        EXPECT_EQ(link.Buffer(), &ZmWin->Mdo) << int(kind);
        FreeDeviceObject();
        EXPECT_EQ(link.Buffer(), nullptr) << "no buffer outlives its object";
    }
    // Here the order is reversed: the object exists first, and installing the link registers the
    // buffer.
    Init(TBuildProfile{TBuildProfile::Serial, false});
    ScriptedLink later;
    ScopedLink g(&later);
    EXPECT_EQ(later.Buffer(), &ZmWin->Mdo);
}

// A link deleted while installed leaves no link behind: a decode afterwards runs
// without one instead of calling into freed memory.
TEST_F(DeviceObjectTest, DeletedLinkLeavesNothingToCall)
{
    auto link = std::make_unique<ScriptedLink>();
    SetCurrentLink(link.get());
    // The link is destroyed while still installed, so its destruction must clear the current link.
    // With none installed, the device index and count both read as 1.
    link.reset();
    EXPECT_EQ(CurrentLink(), nullptr);
    TZresults r;
    EXPECT_FALSE(ZmWin->DekodMerData(ZmWin->Mdo, r));
    EXPECT_EQ(CurrentZmIndex(), 1);
    EXPECT_EQ(CurrentZmCount(), 1);
    // A link taken out first and deleted later is no different.
    auto other = std::make_unique<ScriptedLink>();
    SetCurrentLink(other.get());
    SetCurrentLink(nullptr);
    other.reset();
    EXPECT_EQ(CurrentLink(), nullptr);
    EXPECT_FALSE(ZmWin->DekodMerData(ZmWin->Mdo, r));
}

// A complete record: Pinc 1000 W, Rho_m 0.5, 2.45 GHz, 100 W reflected (the
// decoder's own layout).
TMerObjekt CompleteRecord()
{
    peer::RecordValues v = peer::ExactRecordValues();
    // The reflected power alone replaces the exact base values.
    v.PrflCode = peer::PowerCode{100, 10};
    return peer::MerObjekt(peer::BuildCanRecord(v));
}

TEST_F(DeviceObjectTest, DecodingFollowsTheLinkFlagsAndItsDecoder)
{
    TZresults r;
    // Without a link nothing has been received into Mdo; a stored record is complete.
    ZmWin->Mdo = CompleteRecord();
    EXPECT_FALSE(ZmWin->DekodMerData(ZmWin->Mdo, r));
    EXPECT_TRUE(ZmWin->DekodMerData(CompleteRecord(), r));

    // A link decodes in its own form; the received record with the link's flags.
    ScriptedLink link;
    ScopedLink g(&link);
    ScriptedRecord rec;
    rec.Bytes = CompleteRecord();
    // The record is queued and the flags are cleared first, so the flags the decoder sees come
    // from receiving this record.
    link.QueueRecord(rec);
    link.ClrRecordFlags();
    link.citaj_dekod();
    // The fields checked below mean something only after a successful decode, so a failure stops
    // the test here.
    ASSERT_TRUE(ZmWin->DekodMerData(ZmWin->Mdo, r));
    EXPECT_TRUE(r.je_zm);
    EXPECT_DOUBLE_EQ(r.FreD, 2.45e9);
    EXPECT_NEAR(r.Mag_m, 0.5, 1e-9);
    // The cut-off of the object reaches the decoder.
    EXPECT_NEAR(r.LG, GuideWaveLen(2.45e9, ZmWin->f_cutoff), 1e-12);
    // The link's flags say the record is incomplete: so it is.
    link.ClrRecordFlags();
    EXPECT_FALSE(ZmWin->DekodMerData(ZmWin->Mdo, r));
}

TEST(DeviceObjectLifetime, FreeLeavesNoObjectAndInitReplacesIt)
{
    // This test creates and frees the object itself, so it does without the fixture.
    InitDeviceObject(TBuildProfile{});
    TZmWin* first = ZmWin;
    ASSERT_NE(first, nullptr);
    // The value 7 marks the first object. Finding 101 afterwards shows that the second call built
    // a new one instead of reusing it.
    first->PtsPerSwp = 7;
    InitDeviceObject(TBuildProfile{TBuildProfile::Serial, true});
    ASSERT_NE(ZmWin, nullptr);
    EXPECT_EQ(ZmWin->PtsPerSwp, 101);
    EXPECT_TRUE(DeviceBuildProfile().service);
    FreeDeviceObject();
    EXPECT_EQ(ZmWin, nullptr);
    FreeDeviceObject();  // twice is harmless
}

} // namespace

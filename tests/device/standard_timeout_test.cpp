// The standard time-out of one device transaction from the sampling setup.
#include "device_object_fixture.h"
#include "device/standard_timeout.h"
#include "device/tuner_state.h"
#include <functional>
#include <vector>

namespace {

class MeaToutTest : public DeviceObjectFixture {
protected:
    // The base set-up runs first because the line after it writes through the global ZmWin.
    void SetUp() override
    {
        DeviceObjectFixture::SetUp();
        ZmWin->VarPar.FsamplCw = 200000;  // the CW rows are given at full rate
    }
};

// Sets the CW fields and nothing else, so trigger, counter and autotune keep the values the last
// Init gave them.
void Cw(int32_t Vrpt, int32_t Fs)
{
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->VarPar.Vrpt = Word(Vrpt);
    ZmWin->VarPar.FsamplCw = Fs;
}

void Rectified(int32_t Ripple, int32_t Periods, int32_t N, bool Triggered, bool Counter, bool Samples)
{
    TZmWin& Z = *ZmWin;
    Z.VarPar.Waveform = wfRectified;
    Z.Rectif.RippleFreq = Word(Ripple);
    Z.Rectif.Periods = Word(Periods);
    Z.Rectif.Nvzoriek = Word(N);
    Z.Rectif.Bsamples = Samples;
    // The method goes through SetTrgMeth because it is stored in TrgMeth_AccLvl. This helper
    // passes 1 for a triggered setup and Pulsed passes 2; both pass 0 for free run.
    SetTrgMeth(Triggered ? 1 : 0, Z.VarPar.TrgMeth_AccLvl);
    Z.VarPar.IsCntOn = Counter ? 1 : 0;
}

void Pulsed(int32_t Tsampl, int32_t Tmax, int32_t N, bool Triggered, bool Counter, bool Samples)
{
    TZmWin& Z = *ZmWin;
    Z.VarPar.Waveform = wfPulsed;
    Z.Pulsed.TsamplUs = Tsampl;
    Z.Pulsed.TmaxExpectedMs = Word(Tmax);
    Z.Pulsed.Nvzoriek = Word(N);
    Z.Pulsed.Bsamples = Samples;
    SetTrgMeth(Triggered ? 2 : 0, Z.VarPar.TrgMeth_AccLvl);
    Z.VarPar.IsCntOn = Counter ? 1 : 0;
}

// One row of the table. The setup is a function, not a value, because it has to run after the Init
// at the top of the loop; run earlier, its changes would be reset.
struct ToutCase {
    const char* setup;
    std::function<void()> prepare;
    // -1 asks for the standard time including the sample transfer, 0 and -2 for the standard time
    // without it; a positive value is an explicit time-out.
    int32_t request;
    int32_t want;
};

TEST_F(MeaToutTest, StandardTimeoutOfEachSetup)
{
    // The rectified rows differ by a base of 748 ms: 1768 with it once, 2516 with it twice when
    // triggered, 3264 with it three times when the counter is on too. Sending 4095 samples adds
    // 17597 - 3264 = 14333 ms, about 3.5 ms per sample. Standard results are held between 1000 and
    // 65535, while the explicit requests 250 and 70000 come back unchanged, outside both limits.
    const std::vector<ToutCase> cases = {
        {"CW 201 points", [] { Cw(201, 200000); }, -1, 1035},
        {"CW 4095 points", [] { Cw(4095, 200000); }, 0, 1228},
        {"CW, motor time-out 3000",
         [] { Cw(201, 200000); TunSendPar.M_TimeOut = 3000; }, -1, 3000},
        {"CW, autotune on adds the motor time-out",
         [] { Cw(201, 200000); AtunPar.IsOn = 1; }, -1, 2035},
        {"CW, counter on adds nothing",
         [] { Cw(201, 200000); ZmWin->VarPar.IsCntOn = 1; }, -1, 1035},
        {"rectified, triggered, counter, samples sent",
         [] { Rectified(50, 1, 4095, true, true, true); }, -1, 17597},
        {"the same without the transfer (0)",
         [] { Rectified(50, 1, 4095, true, true, true); }, 0, 3264},
        {"the same without the transfer (-2)",
         [] { Rectified(50, 1, 4095, true, true, true); }, -2, 3264},
        {"rectified, free run: base once",
         [] { Rectified(50, 1, 4095, false, true, false); }, -1, 1768},
        {"rectified, triggered: base twice",
         [] { Rectified(50, 1, 4095, true, false, false); }, -1, 2516},
        {"rectified, samples not sent: -1 adds nothing",
         [] { Rectified(50, 1, 4095, true, true, false); }, -1, 3264},
        {"pulsed, triggered, autotune on",
         [] { Pulsed(1000, 100, 401, true, false, false); AtunPar.IsOn = 1; }, -1, 2520},
        {"pulsed, samples sent",
         [] { Pulsed(1000, 100, 401, true, false, true); }, -1, 2923},
        {"pulsed, triggered with counter: pulse period twice",
         [] { Pulsed(1000, 100, 401, true, true, false); }, -1, 1620},
        {"rectified, 1 Hz ripple, 1000 periods: ceiling",
         [] { Rectified(1, 1000, 201, false, false, false); }, -1, 65535},
        {"negative base, no motor time-out: floor",
         [] { Cw(0, 10); TunSendPar.M_TimeOut = 0; }, -1, 1000},
        {"no points at full rate, no motor time-out",
         [] { Cw(0, 200000); TunSendPar.M_TimeOut = 0; }, 0, 1024},
        {"CW rate 0 is taken as 1 Hz", [] { Cw(2, 0); }, -1, 2025},
        {"CW rate 1 Hz", [] { Cw(2, 1); }, -1, 2025},
        {"ripple 0 is taken as 1 Hz",
         [] { Rectified(0, 1, 21, false, false, false); }, -1, 3040},
        {"explicit request", [] { Rectified(1, 1000, 201, true, true, true); }, 250, 250},
        {"explicit request above 16 bits", [] { Cw(201, 200000); }, 70000, 70000},
    };
    for (const ToutCase& c : cases) {
        // Without a fresh Init the rows would affect one another: the autotune row leaves
        // AtunPar.IsOn at 1, and the next row expects 1035, not 2035.
        Init(TBuildProfile{});
        c.prepare();
        EXPECT_EQ(GetMeaTout(c.request), c.want) << c.setup;
    }
}

TEST_F(MeaToutTest, StandardResultStaysInItsRange)
{
    // Extremes of every waveform with every switch; the callers keep the value in 16 bits.
    for (TWaveform wf : {wfCw, wfRectified, wfPulsed}) {
        // Bit 0 picks the extreme sizes, bit 1 sends the samples, bit 2 triggers and bit 3 turns
        // autotune on, so 16 values cover every combination for each waveform.
        for (int bits = 0; bits < 16; ++bits) {
            Init(TBuildProfile{});
            TZmWin& Z = *ZmWin;
            const bool big = bits & 1;
            Z.VarPar.Waveform = wf;
            Z.VarPar.Vrpt = big ? 65535 : 0;
            Z.VarPar.FsamplCw = big ? 1 : 200000;
            // A low ripple frequency makes the measurement longer, so the big case takes 1 Hz and
            // the small one 10000.
            Z.Rectif = {Word(big ? 1 : 10000), Word(big ? 65535 : 0), Word(big ? 65535 : 0), 0, 0, 0,
                        (bits & 2) != 0};
            // 2000000000 us still fits 32 signed bits, but multiplied by 65535 samples it gives
            // about 1.3e14, so a product kept in 32 bits would wrap.
            Z.Pulsed.TsamplUs = big ? 2000000000 : 0;
            Z.Pulsed.TmaxExpectedMs = big ? 65535 : 0;
            Z.Pulsed.Nvzoriek = big ? 65535 : 0;
            Z.Pulsed.Bsamples = (bits & 2) != 0;
            SetTrgMeth((bits & 4) ? 1 : 0, Z.VarPar.TrgMeth_AccLvl);
            AtunPar.IsOn = (bits & 8) ? 1 : 0;
            // Positive requests are left out because they are returned as they are and need not
            // lie in this range.
            for (int32_t req : {-1, 0, -2}) {
                const int32_t t = GetMeaTout(req);
                EXPECT_GE(t, 1000) << int(wf) << "/" << bits << "/" << req;
                EXPECT_LE(t, 65535) << int(wf) << "/" << bits << "/" << req;
            }
        }
    }
}

} // namespace

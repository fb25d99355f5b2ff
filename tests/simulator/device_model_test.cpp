/*
 * Drives a simulated measuring device with a fixed random source and checks the byte records it
 * produces. The record tests set fields of the model or of the settings it reads, call Record()
 * and then examine flags and multi-byte fields in the shared buffer. The model keeps state between
 * calls, such as the place in a burst or the next file row, so the number and order of Record()
 * calls is part of what is tested. Other tests take the power packing, the pulse shapes and the
 * animation step as plain functions, and one sends records back through the serial decoder.
 */
#include "simulator/device_model.h"
#include "serial/serial_record.h"
#include "simulator/two_port.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

// A model whose random source always gives 0.5: every uncertainty term is zero.
struct ModelFixture : ::testing::Test {
    // D, St and Dev must stay declared before Mo: members are built in declaration order and Mo's
    // initializer takes all three. The tests change Dev after construction and expect the next
    // record to follow.
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    TZeModel Mo{D, St, Dev, [] { return 0.5; }};
    TMdoBuf Mdo{};
    void SetUp() override { Mo.Tuner.KA_MdlDerivedData(); }
    int Record() { return Mo.GetMobBytesAndTune(1, Mdo); }
    // Joins two bytes, low byte first, and the cast restores the sign: 0x36 followed by 0xFF is
    // 0xFF36, which is -202.
    int16_t S16(int off) const { return int16_t(Mdo[off] | (Mdo[off + 1] << 8)); }
};

complex Polar(double m, double deg)
{
    return Cmplx(m * std::cos(deg * M_PI / 180), m * std::sin(deg * M_PI / 180));
}

} // namespace

TEST_F(ModelFixture, FactoryDefaultCwRecord)
{
    const std::vector<Byte> expect = {
        0x3C, 0x00, 0x16, 0x2E, 0x0A, 0xFA, 0x00, 0xFF, 0xA6, 0xFD, 0xD4, 0xFD, 0x40, 0x67, 0x9A,
        0x0E, 0xAF, 0x02, 0xBE, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x77, 0x00, 0x2D};
    ASSERT_EQ(Record(), 29);
    // The whole record is compared at once, so a field that moves, changes its byte order or
    // upsets the closing sum shows up here even if no other test looks at it.
    EXPECT_EQ(std::vector<Byte>(Mdo.begin(), Mdo.begin() + 29), expect);
}

TEST(PackPowerTest, MantissaAndExponent)
{
    // The packed value is man x 10^(ex - 10): 25 W is 2500 x 10^-2, hence exponent 8. The smallest
    // exponent in the table is 4, which zero and negative power get too, with mantissa 0.
    struct Case { double p; Word man; Byte ex; };
    const Case cases[] = {
        {1e8, 10000, 13},   // above 10 MW: written as 10 MW
        {1e7, 10000, 13},  {5678, 5678, 10},  {1234567, 1235, 13}, {25, 2500, 8},
        {2500.5, 2500, 10} /* halves to even */, {2501.5, 2502, 10},
        {0.05, 5000, 5},   {0.005, 5000, 4},  {0, 0, 4},           {-3, 0, 4},
    };
    for (const Case& c : cases) {
        // Both outputs start at values that no case expects, so a path that forgets to write one
        // of them fails.
        Word m = 1;
        Byte e = 1;
        PackPower(c.p, m, e);
        EXPECT_EQ(m, c.man) << c.p;
        EXPECT_EQ(e, c.ex) << c.p;
    }
}

TEST_F(ModelFixture, TemperatureFlagsAndField)
{
    // The field is in tenths of a degree, halves to even: -20.25 gives -202.5 and then -202. The
    // limits themselves raise no bit: 5 and 55 are still normal, 4.9 sets 0x04 and 55.1 sets 0x08.
    struct Case { double t; Byte bits; int16_t field; };
    const Case cases[] = {
        {4.9, 0x04, 49}, {5, 0, 50}, {55, 0, 550}, {55.1, 0x08, 551}, {-20.25, 0x04, -202},
        {5000, 0x08, 32767}, {-4000, 0x04, -32767},  // held at the 16-bit limits
    };
    for (const Case& c : cases) {
        Mo.Temp = c.t;
        Record();
        EXPECT_EQ(Mdo[1] & 0x0C, c.bits) << c.t;
        EXPECT_EQ(S16(5), c.field) << c.t;
    }
}

TEST_F(ModelFixture, ErrorBitsAndSubstituteFrequency)
{
    Mo.ErrByte = 2 + 16;
    Record();
    EXPECT_EQ(Mdo[1], 18);
    // With the counter off, bit 32 is added to the error bits already set, and the substitute
    // takes the place of the measured frequency.
    Dev.VarPar.IsCntOn = 0;
    Dev.VarPar.FsubstKHz = 2400000;
    Record();
    EXPECT_EQ(Mdo[1], 18 + 32);
    // The frequency field holds tens of hertz, low byte first: 2400000 kHz is 2.4e9 Hz, stored as
    // 240000000.
    EXPECT_EQ(uint32_t(Mdo[12] | Mdo[13] << 8 | Mdo[14] << 16 | Mdo[15] << 24), 240000000u);
    // Counter on, but the frequency outside the nominal window: the substitute again.
    Dev.VarPar.IsCntOn = 1;
    Mo.f_Hz = 2.6e9;
    Record();
    EXPECT_EQ(Mdo[1] & 32, 32);
    Mo.f_Hz = 2.45e9 + 61e6;  // the window's end is included
    Record();
    EXPECT_EQ(Mdo[1] & 32, 0);
}

TEST_F(ModelFixture, ReflectionComponentsAreLimited)
{
    Mo.SimulRo = Cmplx(10, -9);
    Record();
    // The limits are symmetric, so the negative side stops at -32767 and not at -32768.
    EXPECT_EQ(S16(16), 32767);
    EXPECT_EQ(S16(18), -32767);
}

TEST_F(ModelFixture, PulsedBurstKindsAndLengths)
{
    Dev.VarPar.Waveform = wfPulsed;
    Dev.Pulsed.Bsamples = true;
    Dev.Pulsed.Nvzoriek = 5;
    Mo.SetSmpl(true);
    struct Expect { int kind; int len; };
    // Five samples give one record of kind 1, three of kind 2 and one of kind 3. An ordinary
    // record of kind 0 follows, and then the next burst begins. Burst records are two bytes longer
    // because they carry a sample index at offset 20.
    const Expect seq[] = {{1, 31}, {2, 31}, {2, 31}, {2, 31}, {3, 31}, {0, 29}, {1, 31}};
    int i = 0;
    for (const Expect& e : seq) {
        int len = Record();
        EXPECT_EQ(len, e.len) << i;
        EXPECT_EQ(Mdo[0] & 3, e.kind) << i;
        EXPECT_EQ(Mdo[1], 0) << i;  // no error bits while sampling
        if (e.kind != 0) {
            // The cycle is six records long, so i = 6 is sample 0 of the second burst.
            EXPECT_EQ(S16(20), i % 6) << i;
        }
        // The last byte is the sum of all bytes before it, modulo 256; the cast back to Byte does
        // the wrapping.
        Byte sum = 0;
        for (int k = 0; k < len - 1; ++k) sum = Byte(sum + Mdo[k]);
        EXPECT_EQ(Mdo[len - 1], sum) << i;
        ++i;
    }
}

TEST_F(ModelFixture, BetweenPulsesTheReflectionIsNoiseAlone)
{
    Dev.VarPar.Waveform = wfPulsed;
    Dev.Pulsed.Bsamples = true;
    Dev.Pulsed.Nvzoriek = 100;
    // With this at zero and the random source at 0.5, nothing is left to blur the reflection, so
    // the quiet records can be compared with exactly 0.
    Mo.Runcert = 0;
    Mo.SetSmpl(true);
    int quiet = 0;
    for (int i = 0; i < 100; ++i) {
        Record();
        // PValid is read after Record(), so it belongs to the record now in the buffer.
        if (!Mo.PValid) {
            ++quiet;
            EXPECT_EQ(S16(8), 0) << i;
            EXPECT_EQ(S16(10), 0) << i;
        }
    }
    // The two bounds make sure that the burst held both quiet and powered samples; otherwise the
    // checks in the loop might never have run.
    EXPECT_GT(quiet, 30);
    EXPECT_LT(quiet, 100);
}

TEST_F(ModelFixture, RectifiedOrdinaryRecordCarriesTheBurstMean)
{
    Dev.VarPar.Waveform = wfRectified;
    Dev.Rectif.Bsamples = true;
    Dev.Rectif.Nvzoriek = 21;
    Dev.Rectif.Periods = 1;
    Mo.SetSmpl(true);
    double sum = 0;
    for (int i = 0; i < 21; ++i) {
        Record();
        // One period is spread over 21 samples, so sample i lies at the fraction i/21 of it. The
        // mean is built here from the shape function and compared in packed form.
        sum += RectifShape(double(i) / 21) * Mo.Pow;
    }
    Record();  // the ordinary record after the burst
    EXPECT_EQ(Mdo[0] & 3, 0);
    Word m;
    Byte e;
    PackPower(sum / 21, m, e);
    // The power mantissa has its high byte first, unlike the fields read with S16.
    EXPECT_EQ(Mdo[2] << 8 | Mdo[3], m);
    EXPECT_EQ(Mdo[4], e);
}

TEST(PowerShapes, PeaksAndGaps)
{
    // exp(-37.5) is about 5e-17, so within this tolerance the pulse is practically zero here.
    EXPECT_NEAR(PulseShape(0.05), std::exp(-37.5), 1e-15);  // rises from the floor
    EXPECT_NEAR(PulseShape(0.29), 0.99, 0.02);
    EXPECT_LT(PulseShape(0.6), 1e-6);
    EXPECT_EQ(RectifShape(0.5), 0);  // the negative half wave is cut
    EXPECT_GT(RectifShape(0.2), 0.5);
    EXPECT_EQ(RectifShape(0.9), 0);
}

TEST(Animation, StepsBounceOrRestart)
{
    double s = 0.1, e = 0.3;
    std::vector<double> got;
    double cur = 0.1;
    // Each result is fed back as the current value. From 0.1 the walk reaches 0.3, repeats it
    // while turning round, goes down to 0.1 and repeats that as well.
    for (int i = 0; i < 7; ++i) got.push_back(cur = AnimStep1D(s, e, true, 0.1, cur));
    const double bounce[] = {0.2, 0.3, 0.3, 0.2, 0.1, 0.1, 0.2};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(got[i], bounce[i], 1e-9) << i;
    // The limits are set afresh because the bouncing calls above may have changed them.
    s = 0.1;
    e = 0.3;
    cur = 0.3;
    EXPECT_NEAR(AnimStep1D(s, e, false, 0.1, cur), 0.1, 1e-12);  // restarts
    EXPECT_EQ(s, 0.1);
    EXPECT_NEAR(AnimStep1D(s, e, false, 0.5, 0.2), 0.1, 1e-12);  // step wider than the range
}

TEST_F(ModelFixture, AnimatedDutDwellsAtEachPoint)
{
    Mo.AnimRho.Active = true;
    Mo.AnimRho.RhoC = Cmplx(0, 0);
    // Equal radii keep the point on a circle around RhoC, so the phase alone shows the steps.
    Mo.AnimRho.R1 = Mo.AnimRho.R2 = 0.5;
    Mo.AnimRho.F1 = 0;
    Mo.AnimRho.F2 = 90;
    Mo.AnimRho.Fstep = 45;
    Mo.AnimRho.Ma = 0.5;
    Mo.AnimRho.Fa = 0;
    Mo.AnimRho.MeasPerPosit = 2;
    std::vector<double> ph;
    // Each call counts as one measurement. With two per position, the start point is also given
    // twice before the first step of 45 degrees.
    for (int i = 0; i < 6; ++i) ph.push_back(CArgDeg(Mo.AnimRhoNow()));
    const double expect[] = {0, 0, 45, 45, 90, 90};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(ph[i], expect[i], 1e-9) << i;
}

// The record goes through the serial decoder and gives back what the model was set to.
TEST_F(ModelFixture, RoundTripThroughTheSerialDecoder)
{
    struct Case { double pow, temp, fHz; complex rho; };
    const Case cases[] = {
        {5678, 25, 2.45e9, Polar(0.2, 33)},
        {123.4, 4.5, 2.41e9, Polar(0.75, -120)},
        {2.5e6, 60, 2.5e9, Polar(0.05, 170)},
    };
    for (const Case& c : cases) {
        Mo.Pow = c.pow;
        Mo.Temp = c.temp;
        Mo.f_Hz = c.fHz;
        Mo.SimulRo = c.rho;
        int len = Record();
        TMerObjekt mo{};
        std::copy(Mdo.begin(), Mdo.end(), mo.begin());
        TZresults r;
        Word nmo = 0;
        TDekodEnv env;
        env.f_cutoff = Dev.f_cutoff;
        TMotPos pos{};
        Byte ms1 = 0, ms2 = 0, err = 0;
        TMotTarget mot{pos, ms1, ms2, err};
        ASSERT_TRUE(DekodMerDataSerial(mo, len, r, nmo, env, mot)) << c.pow;
        // The four-digit mantissa is at least 1000 for these powers, so rounding costs at most
        // 0.5/1000 of the value. The other tolerances likewise follow the step of their field.
        EXPECT_NEAR(r.Pinc, c.pow, c.pow * 1e-3);
        EXPECT_NEAR(r.Temp, c.temp, 0.05);
        EXPECT_NEAR(r.FreD, c.fHz, 10);
        EXPECT_NEAR(r.Rho_z.re, c.rho.re, 1.0 / 4096);
        EXPECT_NEAR(r.Rho_z.im, c.rho.im, 1.0 / 4096);
        EXPECT_EQ(r.TooCold, c.temp < 5);
        EXPECT_EQ(r.TooHot, c.temp > 55);
        EXPECT_EQ(ms1, 119);
    }
}

TEST_F(ModelFixture, SingleTuneMatchesTheDut)
{
    Mo.SimulRo = Polar(0.4, 75);
    double f;
    complex rinp, rloa;
    Mo.GetFreAndRo(1, f, rinp, rloa);
    EXPECT_NEAR(CAbs(rinp), 0.4, 1e-9);
    Mo.Tuner.Btune1 = true;
    // The tuning happens inside this call, so the input reflection is asked for again only
    // afterwards.
    Record();
    Mo.GetFreAndRo(1, f, rinp, rloa);
    EXPECT_LT(CAbs(rinp), 0.02);
    EXPECT_NEAR(rloa.re, Mo.SimulRo.re, 1e-9);  // the load stays the DUT
    // The motor part of the record holds the new positions.
    Record();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(S16(18 + 2 * i), St.StubPos[i]);
}

TEST_F(ModelFixture, BusyPauseRunsForContinuousWaveOnly)
{
    int pauses = 0;
    Mo.BusyPause = [&](int32_t n) { pauses += n; };
    Mo.WaitCyclesCount = 3;
    Record();
    EXPECT_EQ(pauses, 3);
    Dev.VarPar.Waveform = wfPulsed;
    Dev.Pulsed.Bsamples = true;
    Dev.Pulsed.Nvzoriek = 3;
    Mo.SetSmpl(true);
    pauses = 0;
    for (int i = 0; i < 4; ++i) Record();  // 3 samples and the ordinary record
    // If every record paused, the total would be 12, not 3.
    EXPECT_EQ(pauses, 3);  // once, after the ordinary record
}

TEST_F(ModelFixture, FileRowsBecomeRecords)
{
    TFileResults r;
    r.f_MHz = 2450;
    r.Mag = 0.5;
    r.Pha_dg = 90;
    r.Pi_W = 1000;
    r.Pr_W = 250;
    r.Temp_C = 30;
    r.Err = 2;
    r.MagL = 0.25;
    r.PhaL_dg = 0;
    r.St_mm = {1, 2, 3};
    Mo.ResArray = {r, r};
    Mo.DutType = dutFile;
    int ends = 0;
    Mo.OnFileEnd = [&] { ++ends; };
    EXPECT_EQ(Record(), 31);
    EXPECT_EQ(Mdo[0], 0x7C);
    EXPECT_EQ(Mdo[1], 2);
    // 0.5 at 90 degrees is purely imaginary, and 0.5 x 4096 = 2048.
    EXPECT_EQ(S16(10), 2048);
    EXPECT_EQ(Mdo[7], 9);        // 250 W = 2500 x 10^-1
    EXPECT_EQ(S16(20), 2500);    // its mantissa, low byte first
    EXPECT_EQ(S16(22), 200);
    // Stub positions are stored in steps, 200 to the millimetre here: 3 mm gives 600.
    EXPECT_EQ(S16(26), 600);
    EXPECT_EQ(ends, 0);
    Record();
    // The callback comes with the record of the last row, not with the next request, and the row
    // index is back at 0 by then.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Mo.nFileRes, 0);
}

// Layout, factory defaults and helper routines of the device records.
#include "device/daq_records.h"
#include "device/device_driver.h"
#include "device/device_params.h"
#include "device/measurement_record.h"
#include "device/sampling_records.h"
#include "device/tuner_records.h"
#include <gtest/gtest.h>
#include <QByteArray>
#include <set>
#include <vector>

// Pins the byte layout, factory values and helper routines of the device records. Compile-time
// checks fix sizes and a few offsets; a probe handed to a record's Visit then shows whether its
// fields fill that size without gap or overlap. Golden bytes and round trips test ToBytes and
// FromBytes, including short input and damaged strings. The remaining tests cover the packed
// trigger word, the fitting of sample rate and count, and the motor error and autotune helpers.
static_assert(TFixPar::Size == 195 && TVarPar::Size == 24 && TRectif::Size == 19);
static_assert(TPulsed::Size == 17 && TTunBasicPar::Size == 172 && TTunSendPar::Size == 193);
static_assert(TSearchStp::Size == 7 && TAutoTun::Size == 9 && TDaqStp_win::Size == 15);
static_assert(TTestData::Size == 149 && TMotChar::Size == 54 && TStubPar::Size == 512);
static_assert(TShortPar::Size == 512 && TMdlParSet::Size == 811 && TZresults::Size == 167);
static_assert(TDaqInfo::Size == 351 && TDaqRanges::Size == 18 && MerObjektSize == 31);
// These offsets catch shifts inside a record that leave its total size unchanged.
static_assert(TFixPar::Off::FmaxSmpl == 162 && TTunSendPar::Off::M_TimeOut == 188);
static_assert(TZresults::Off::jx == 131 && TTestData::Off::Mpos == 139);

namespace {

// Marks every byte a record's field list touches; overlaps and gaps are layout faults.
class CoverageProbe {
public:
    // One counter per record byte, all starting at zero.
    explicit CoverageProbe(int Size) : hits(size_t(Size), 0) {}
    std::vector<int> hits;
    // The probe offers the field calls that Visit makes, but ignores the values; offset and width
    // are enough to mark the bytes.
    template <class T> void U8(int Off, T&&) { Mark(Off, 1); }
    template <class T> void S8(int Off, T&&) { Mark(Off, 1); }
    template <class T> void Bool(int Off, T&&) { Mark(Off, 1); }
    template <class T> void U16(int Off, T&&) { Mark(Off, 2); }
    template <class T> void S16(int Off, T&&) { Mark(Off, 2); }
    template <class T> void U32(int Off, T&&) { Mark(Off, 4); }
    template <class T> void S32(int Off, T&&) { Mark(Off, 4); }
    template <class T> void F64(int Off, T&&) { Mark(Off, 8); }
    // A fixed string takes one length byte in front of its N characters.
    template <class T> void Str(int Off, int N, T&&) { Mark(Off, N + 1); }
    template <class A> void Raw(int Off, A& Arr) { Mark(Off, int(Arr.size())); }

private:
    void Mark(int Off, int N)
    {
        for (int i = Off; i < Off + N; ++i) {
            // A mark outside the record lengthens the vector, which CoverageFault detects by
            // comparing its size with the record's.
            if (i < 0 || i >= int(hits.size())) hits.push_back(-1000);  // out of the record
            else ++hits[size_t(i)];
        }
    }
};

// Returns an empty string when each byte was marked exactly once, otherwise a text for the first
// fault. Two-byte fields at offsets 0 and 1, for example, would report byte 1 as covered 2 times.
template <class R> std::string CoverageFault()
{
    R r;
    CoverageProbe p(R::Size);
    R::Visit(p, r);
    if (int(p.hits.size()) != R::Size) return "field outside the record";
    for (int i = 0; i < R::Size; ++i)
        if (p.hits[size_t(i)] != 1)
            return "byte " + std::to_string(i) + " covered " + std::to_string(p.hits[size_t(i)]) +
                   " times";
    return "";
}

// Gives upper-case hex pairs separated by spaces, the form in which the golden strings are
// written.
template <size_t N> QByteArray Hex(const std::array<Byte, N>& A)
{
    return QByteArray(reinterpret_cast<const char*>(A.data()), int(N)).toHex(' ').toUpper();
}
// Off and Len must stay within the array, since the pointer arithmetic checks nothing.
template <size_t N> QByteArray HexAt(const std::array<Byte, N>& A, int Off, int Len)
{
    return QByteArray(reinterpret_cast<const char*>(A.data() + Off), Len).toHex(' ').toUpper();
}

} // namespace

TEST(RecordLayout, EveryByteBelongsToExactlyOneField)
{
    EXPECT_EQ(CoverageFault<TFixPar>(), "");
    EXPECT_EQ(CoverageFault<TVarPar>(), "");
    EXPECT_EQ(CoverageFault<TRectif>(), "");
    EXPECT_EQ(CoverageFault<TPulsed>(), "");
    EXPECT_EQ(CoverageFault<TTunBasicPar>(), "");
    EXPECT_EQ(CoverageFault<TTunSendPar>(), "");
    EXPECT_EQ(CoverageFault<TSearchStp>(), "");
    EXPECT_EQ(CoverageFault<TAutoTun>(), "");
    EXPECT_EQ(CoverageFault<TDaqStp_win>(), "");
    EXPECT_EQ(CoverageFault<TTestData>(), "");
    EXPECT_EQ(CoverageFault<TMotChar>(), "");
    EXPECT_EQ(CoverageFault<TStubPar>(), "");
    EXPECT_EQ(CoverageFault<TShortPar>(), "");
    EXPECT_EQ(CoverageFault<TMdlParSet>(), "");
    EXPECT_EQ(CoverageFault<TZresults>(), "");
    EXPECT_EQ(CoverageFault<TDaqInfo>(), "");
    EXPECT_EQ(CoverageFault<TDaqRanges>(), "");
}

TEST(RecordDefaults, SmallRecordsGoldenBytes)
{
    // Numbers are stored low byte first: 50 62 25 00 is 2450000, and C9 00 is 201.
    EXPECT_EQ(Hex(DefVarPar.ToBytes()),
              "00 3D 00 50 62 25 00 01 C9 00 08 00 19 19 20 4E 00 00 32 01 10 27 00 00");
    // FF FF FF FF is -1, the value Fvzork has until a rate has been fitted.
    EXPECT_EQ(Hex(DefRectif.ToBytes()), "32 00 01 00 C9 00 FF FF FF FF B0 0B 00 00 FF FF FF FF 00");
    EXPECT_EQ(Hex(DefPulsed.ToBytes()), "E8 03 00 00 C9 00 FF FF FF FF 20 00 00 00 64 00 00");
    EXPECT_EQ(Hex(DefAutoTun.ToBytes()), "00 19 00 00 00 01 01 00 00");
    EXPECT_EQ(Hex(DefSearchStp.ToBytes()), "64 00 1E 00 02 00 05");
    EXPECT_EQ(Hex(DefMotChar.ToBytes()),
              "07 4E 61 6E 6F 74 65 63 00 05 4C 33 35 31 38 00 00 00 00 00 00 00 BC 11 "
              "7B 14 AE 47 E1 7A 74 3F 4A 15 40 06 40 06 01 00 40 06 32 00 32 00 32 00 "
              "32 00 32 00 20 03");
}

TEST(RecordDefaults, LargeRecordsAtTheirOffsets)
{
    auto f = DefFixPar.ToBytes();
    EXPECT_EQ(HexAt(f, 0, 8), "81 06 51 55 41 52 49 58");  // MemVer, "QUARIX"
    EXPECT_EQ(HexAt(f, 34, 6), "05 5A 65 6C 74 6F");      // "Zelto"
    EXPECT_EQ(HexAt(f, 100, 5), "04 51 56 52 54");        // "QVRT"
    EXPECT_EQ(HexAt(f, 133, 20), "01 08 00 00 58 51 01 00 AC A8 00 00 50 62 25 00 00 00 01 20");
    EXPECT_EQ(HexAt(f, 153, 17), "00 80 84 1E 00 05 00 37 00 40 0D 03 00 0E 01 04 02");
    // These 25 zero bytes reach exactly to the end of the 195-byte record.
    EXPECT_EQ(HexAt(f, 170, 25), QByteArray(25, '\0').toHex(' ').toUpper());

    auto t = DefTunBasicPar.ToBytes();
    // The last four bytes, 7C 4E 03 00, are 216700, the value of Din_um[3].
    EXPECT_EQ(HexAt(t, 148, 24), "01 02 00 00 A0 F7 03 00 D4 F2 01 00 CC 04 02 00 A4 A9 02 00 "
                                 "7C 4E 03 00");
    auto s = DefStubPar.ToBytes();
    EXPECT_EQ(HexAt(s, 0, 13), "20 4E 00 00 58 1B 00 00 FC 08 00 00 2A");
    // The string starts at offset 12 with its length byte, 2A or 42, followed by 42 characters.
    // From there to the end of the record everything has to be zero.
    for (int i = 12 + 1 + 42; i < 512; ++i) ASSERT_EQ(s[size_t(i)], 0) << i;
    auto p = DefPar1.ToBytes();
    EXPECT_EQ(HexAt(p, 0, 11), "03 00 03 03 03 00 00 00 00 00 00");
    double c;
    TMdlParSet back;
    // The coefficient is read back through FromBytes, so this checks the stored bytes and not just
    // the default object.
    ASSERT_TRUE(back.FromBytes(p.data(), int(p.size())));
    c = back.COEF[3][2];
    EXPECT_DOUBLE_EQ(c, -0.00601363457);
    EXPECT_EQ(back.COEF[0][0], 0.0);
    EXPECT_EQ(DefPar2.COEF[3][0], 10.616361);
}

TEST(RecordBytes, RoundTripAndShortInput)
{
    TTunSendPar sp;
    sp.Basic = DefTunBasicPar;
    sp.M_MmPerStep = 0.005;
    sp.M_MaxSteps = 4540;
    sp.M_TimeOut = -5;
    sp.Enabled = true;
    auto b = sp.ToBytes();
    // Enabled is the last of the 193 bytes and is stored as 1.
    EXPECT_EQ(b[192], 1);
    TTunSendPar r;
    ASSERT_TRUE(r.FromBytes(b.data(), int(b.size())));
    // Comparing the bytes of both records covers all stored fields at once.
    EXPECT_EQ(r.ToBytes(), b);
    EXPECT_EQ(r.Basic.Din_um[3], 216700);
    EXPECT_EQ(r.M_TimeOut, -5);

    TVarPar v;
    EXPECT_FALSE(v.FromBytes(b.data(), TVarPar::Size - 1));  // too short: unchanged
    EXPECT_EQ(v.Vrpt, 0);
}

TEST(RecordBytes, FixedStringsTruncateAndLimitTheLengthByte)
{
    TMotChar m;
    m.Manuf = QStringLiteral("ABCDEFGHIJK");  // longer than string[8]
    m.Model = QString(QChar(0xE9));          // Latin-1 e-acute
    auto b = m.ToBytes();
    // The eleven characters are cut to eight, so the first string fills bytes 0 to 8 and the next
    // length byte is byte 9.
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[8], 'H');
    EXPECT_EQ(b[9], 1);
    EXPECT_EQ(b[10], 0xE9);
    b[9] = 200;  // a damaged length byte cannot reach into the next field
    TMotChar r;
    ASSERT_TRUE(r.FromBytes(b.data(), int(b.size())));
    EXPECT_EQ(r.Manuf, QStringLiteral("ABCDEFGH"));
    // The length byte of 200 is limited to the field's capacity of 8 characters.
    EXPECT_EQ(r.Model.size(), 8);
}

TEST(TriggerWord, AccessorsChangeOnlyTheirBits)
{
    // The word holds the method in bits 14 and 15, the pulsed level in bits 7 to 13 and the
    // rectified level in bits 0 to 6. Levels above 100 are stored as 100, and so is -1; a level of
    // 0 is kept.
    struct Case { Word start; int which; int32_t arg; Word expect; };
    const Case cases[] = {
        {0xFFFF, 0, 1, 0x7FFF},  {0x0000, 0, 3, 0x8000},   // method clamped to 2
        {0x0000, 0, 258, 0x8000},                           // low byte 2
        {0xC07F, 1, 150, 0xC07F | (100 << 7)}, {0xFFFF, 1, -1, (0xFFFF & ~0x3F80) | (100 << 7)},
        {0xFFFF, 2, 0, 0xFF80}, {0x0000, 2, 101, 100},
    };
    for (const Case& c : cases) {
        Word w = c.start;
        if (c.which == 0) SetTrgMeth(c.arg, w);
        else if (c.which == 1) SetPulsAccLvl(c.arg, w);
        else SetRectAccLvl(c.arg, w);
        EXPECT_EQ(w, c.expect) << c.which << " " << c.arg;
    }
    // The getter returns the raw two bits, so it can give 3 although the setter limits the method
    // to 2.
    EXPECT_EQ(GetTrgMeth(0xC000), 3);
    // The default word is 0x1919: its low seven bits are 25, the next seven are 50 and the top two
    // are 0.
    EXPECT_EQ(GetPulsAccLvl(DefVarPar.TrgMeth_AccLvl), 50);
    EXPECT_EQ(GetRectAccLvl(DefVarPar.TrgMeth_AccLvl), 25);
    EXPECT_EQ(GetTrgMeth(DefVarPar.TrgMeth_AccLvl), 0);
}

TEST(Sampling, FitSamplesTable)
{
    struct Case { int32_t N; double dur; int32_t res; int32_t Fs; Word Nout; Word MaxN; };
    // N samples span N - 1 intervals, so 4095 samples in 1 s need 4094 Hz. Result 2 means the rate
    // hit its limit: 0.001 s at 200000 Hz holds 200 intervals, or 201 samples. Result 1 means it
    // was raised to the minimum: 21 samples in 10 s would need 2 Hz, but 10 Hz is used and gives
    // 101 samples.
    const Case cases[] = {
        {4095, 1.0, 0, 4094, 4095, 4095},
        {4095, 0.001, 2, 200000, 201, 201},
        {21, 10.0, 1, 10, 101, 4095},
        {5, 0.02, 0, 1000, 21, 4095},      // works with 21 samples
        {5000, 1.0, 0, 4094, 4095, 4095},  // works with 4095
    };
    for (const Case& c : cases) {
        // The outputs start at values no row expects, so one that is not written fails the
        // comparison.
        int32_t Fs = -1;
        Word Nout = 0, MaxN = 0;
        EXPECT_EQ(FitSamples(c.N, 200000, Fs, c.dur, Nout, MaxN), c.res) << c.N << " " << c.dur;
        EXPECT_EQ(Fs, c.Fs);
        EXPECT_EQ(Nout, c.Nout);
        EXPECT_EQ(MaxN, c.MaxN);
    }
}

TEST(Sampling, AdjustRectifAndAdjustSampling)
{
    TRectif r = DefRectif;
    r.Periods = 1000;
    AdjustRectif(r);
    // The number of periods is limited to 500, and the ripple period follows from the frequency:
    // 1000000 / 50 = 20000 us.
    EXPECT_EQ(r.Periods, 500);
    EXPECT_EQ(r.RplPeri_us, 20000);

    TRectif R = DefRectif;
    TPulsed P = DefPulsed;
    R.RippleFreq = 0;  // clamped to 1 before the period is computed
    R.TcntUs = 5;
    Word MaxN = 0;
    EXPECT_EQ(AdjustSampling(wfRectified, 200000, R, P, MaxN), 0);
    EXPECT_EQ(R.RippleFreq, 1);
    EXPECT_EQ(R.RplPeri_us, 1000000);
    EXPECT_EQ(R.Fvzork, 200);  // 200 intervals in one second
    // The counter time comes out as a multiple of 16: 5 is raised to 16 here, and 33 becomes 32 in
    // the pulsed case below.
    EXPECT_EQ(R.TcntUs, 16);

    P.TsamplUs = 1000;
    P.Nvzoriek = 4095;
    // The expected maximum of 0 is raised to 1 ms, which leaves room for 201 samples at the
    // highest rate, hence result 2.
    P.TmaxExpectedMs = 0;
    P.TcntUs = 33;
    EXPECT_EQ(AdjustSampling(wfPulsed, 200000, R, P, MaxN), 2);
    EXPECT_EQ(P.Fvzork, 200000);
    EXPECT_EQ(P.Nvzoriek, 201);
    EXPECT_EQ(MaxN, 201);
    EXPECT_EQ(P.TsamplUs, 1000);
    EXPECT_EQ(P.TmaxExpectedMs, 1);
    EXPECT_EQ(P.TcntUs, 32);

    // Continuous wave needs no fitting here; the call succeeds and reports the full 4095 samples
    // as the maximum.
    EXPECT_EQ(AdjustSampling(wfCw, 200000, R, P, MaxN), 0);
    EXPECT_EQ(MaxN, 4095);
}

TEST(Sampling, UnfittedRateGivesZeroWindowAndDuration)
{
    // A rate of zero or below gives 0 instead of a division by it. With a valid rate, 200
    // intervals at 200000 Hz last 1000 us.
    EXPECT_EQ(SamplWindowUs(201, -1), 0);
    EXPECT_EQ(SamplWindowUs(201, 0), 0);
    EXPECT_EQ(SamplWindowUs(201, 200000), 1000);
    TRectif R = DefRectif;  // Fvzork -1
    TPulsed P = DefPulsed;
    EXPECT_EQ(SamplDuration(wfRectified, R, P), 0.0);
    R.Fvzork = 200;
    // The default 201 samples make 200 intervals, which take one second at 200 Hz.
    EXPECT_DOUBLE_EQ(SamplDuration(wfRectified, R, P), 1.0);
    P.TsamplUs = 3;
    EXPECT_DOUBLE_EQ(SamplDuration(wfPulsed, R, P), 10e-6);
    // SamplDuration changes the caller's record: a sampling time of 3 us is raised to 10 us and
    // written back.
    EXPECT_EQ(P.TsamplUs, 10);
}

TEST(TunerRecords, MotorErrorAndAutotuneSwitch)
{
    // Bit 0x08 alone does not count as a motor error, while 0x04 and 0x01 do.
    EXPECT_FALSE(IsMotErr(0x08));
    EXPECT_TRUE(IsMotErr(0x04));
    EXPECT_TRUE(IsMotErr(0x01));
    TAutoTun a = DefAutoTun;
    SetAtOn(a, 1);
    EXPECT_EQ(GetAtOn(a), 1);
    // The autotune switch is stored in the first byte of the record.
    EXPECT_EQ(a.ToBytes()[0], 1);
}

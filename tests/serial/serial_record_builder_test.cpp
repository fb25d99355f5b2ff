// The device peer's record builder against the program's decoder: what the peer
// means by a record is what the program reads from it, to the record's resolution.
#include "peer_device_records.h"
#include "serial/serial_record.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using peer::RecordValues;

namespace {

// Gathers what one decoding writes, so that a test can compare it after the call. The record
// buffer is kept as well, because the cases read the status bits back from mo[0].
struct Decoded {
    bool valid = false;
    TZresults r;
    TMerObjekt mo{};
    TMotPos stubs{};
    Byte ms1 = 0, ms2 = 0, bits = 0;
};

Decoded Decode(const peer::Bytes& Rec)
{
    Decoded d;
    EXPECT_LE(Rec.size(), size_t(MerObjektSize));
    std::copy(Rec.begin(), Rec.end(), d.mo.begin());
    d.r.Pinc = -7;  // what a rejected record must leave alone
    // The target refers to members of d, so the motor values the decoder writes end up in the
    // returned result.
    TMotTarget mot{d.stubs, d.ms1, d.ms2, d.bits};
    Word nmo = 0;
    d.valid = DekodMerDataSerial(d.mo, int(Rec.size()), d.r, nmo, TDekodEnv{}, mot);
    return d;
}

// A component is quantised to 1/4096, so a magnitude to about 1.8e-4.
constexpr double MagTol = 2e-4;
// An error of MagTol at right angles to the vector turns it by atan(MagTol / Mag), so the
// tolerance grows as the magnitude shrinks: about 0.012 degrees at 0.92, but 0.23 degrees at 0.05.
double PhaTolDeg(double Mag) { return std::atan2(MagTol, Mag) * 180 / M_PI; }
// Brings the difference into -180 to 180 degrees, so phases on either side of the wrap count as
// close: 179.9 and -179.9 differ by -0.2, not by 359.8.
double PhaDiff(double A, double B) { return std::remainder(A - B, 360.0); }

RecordValues Device() { return peer::StandardRecordValues(); }

peer::MotorPart Motor() { return peer::MotorPart{{100, -2, 4540}, 0x21, 0x0D}; }

} // namespace

// Each case is its own expectation: its values are built into a record, decoded, and compared with
// the result. A new case therefore needs no expected numbers, just whether the decoder should
// accept it.
TEST(SerialRecordBuilder, DecodesToTheValuesItWasBuiltFrom)
{
    struct Case {
        const char* name;
        RecordValues v;
        bool valid;
    };
    std::vector<Case> cases;
    cases.push_back({"device part only", Device(), true});
    {
        RecordValues v;
        v.DevicePart = false;
        v.Motor = Motor();
        v.MotorsDone = true;
        cases.push_back({"motor part only", v, true});
    }
    {
        RecordValues v = Device();
        v.RhoDevice = {0.92, -170};
        v.RhoLoad = {0.05, 3};
        v.PincW = 2.5e-3;
        v.FreqHz = 915.00123e6;
        v.TempC = -12.3;
        v.ErrByte = 0x10;  // low signal, still a result
        v.FreqPast = true;
        v.Motor = Motor();
        cases.push_back({"device and motor parts", v, true});
    }
    {
        RecordValues v = Device();
        // 298 is 0x012A, so the index comes back right only if both bytes of its field are used.
        v.SampleIndex = 298;
        v.SampleKind = 3;
        cases.push_back({"sample index", v, true});
    }
    {
        RecordValues v = Device();
        v.PrflW = 87.65;
        cases.push_back({"reflected power", v, true});
    }
    {
        RecordValues v = Device();
        v.SampleIndex = 7;
        v.PrflW = 87.65;  // no room for it: the field is the index
        cases.push_back({"sample index and reflected power", v, true});
    }
    {
        RecordValues v = Device();
        // The motor part is here to show that a wrong checksum holds back the stub positions too:
        // stubs[1] must stay 0 although the record carries 100.
        v.Motor = Motor();
        v.SpoilChecksum = true;
        cases.push_back({"bad checksum", v, false});
    }
    {
        RecordValues v = Device();
        // With the device part marked invalid and no motor part beside it, nothing usable remains,
        // so the record is refused although its checksum was not spoiled.
        v.ErrByte = 0x40;
        cases.push_back({"result invalid, no motor part", v, false});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const peer::Bytes rec = peer::BuildSerialRecord(c.v);
        EXPECT_EQ(int(rec.size()), SerialRecordLength(rec[0]));
        const Decoded d = Decode(rec);
        ASSERT_EQ(d.valid, c.valid);
        // Compared before the rejected cases leave the loop, because the decoder sets this flag
        // even from a record with a wrong checksum.
        EXPECT_EQ(d.r.FrePast, c.v.FreqPast);
        if (!c.valid) {
            EXPECT_EQ(d.r.Pinc, -7);
            EXPECT_EQ(d.stubs[1], 0);
            continue;
        }
        EXPECT_EQ(d.r.je_zm, c.v.DevicePart);
        EXPECT_EQ(d.r.su_mot, c.v.Motor.has_value());
        EXPECT_EQ((d.mo[0] & msMotorsDone) != 0, c.v.MotorsDone);
        if (c.v.DevicePart) {
            const RecordValues& v = c.v;
            EXPECT_NEAR(d.r.Mag_m, v.RhoDevice.Mag, MagTol);
            EXPECT_NEAR(PhaDiff(d.r.Pha_m, v.RhoDevice.PhaDeg), 0, PhaTolDeg(v.RhoDevice.Mag));
            EXPECT_NEAR(d.r.Mag_z, v.RhoLoad.Mag, MagTol);
            EXPECT_NEAR(PhaDiff(d.r.Pha_z, v.RhoLoad.PhaDeg), 0, PhaTolDeg(v.RhoLoad.Mag));
            EXPECT_NEAR(d.r.Pinc, v.PincW, v.PincW * 1e-4);
            EXPECT_NEAR(d.r.FreD, v.FreqHz, 5);
            EXPECT_NEAR(d.r.Temp, v.TempC, 0.05);
            EXPECT_EQ(d.r.ErrByte, v.ErrByte);
            EXPECT_EQ(d.r.LowSignal, (v.ErrByte & 0x10) != 0);
            EXPECT_EQ(d.r.je_jx, v.SampleIndex.has_value());
            if (v.SampleIndex) {
                EXPECT_EQ(d.r.jx, *v.SampleIndex);
                EXPECT_EQ(d.mo[0] & msSampleMask, v.SampleKind);
            }
            EXPECT_EQ(d.r.je_prfl, !v.SampleIndex && v.PrflW);
            // Without a reflected power in the record, the decoder works it out as magnitude
            // squared times incident power: 0.92 squared times 2.5e-3 W gives 2.116e-3 W. Squaring
            // doubles the relative error of the magnitude, hence the wider tolerance of 1e-3.
            const double prfl = d.r.je_prfl ? *v.PrflW : v.RhoDevice.Mag * v.RhoDevice.Mag * v.PincW;
            EXPECT_NEAR(d.r.Prfl, prfl, prfl * 1e-3);
        }
        if (c.v.Motor) {
            // The decoder's array counts the stubs from 1, the builder's from 0.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(d.stubs[size_t(i + 1)], c.v.Motor->Stubs[size_t(i)]) << i;
            EXPECT_EQ(d.ms1, c.v.Motor->MS1);
            EXPECT_EQ(d.ms2, c.v.Motor->MS2);
        }
    }
}

TEST(SerialRecordBuilder, PowerKeepsItsResolutionOverEveryDecade)
{
    // The exponent moves with the value so the mantissa keeps four to five digits;
    // below 6.5 uW the smallest step (1e-10 W) is the limit.
    auto tol = [](double W) { return std::max(W * 1e-4, 0.5e-10); };
    // 65535 and 65536 lie on either side of the 16-bit mantissa's limit. The second needs a
    // coarser step: 6554 times 10 is 65540, which is 4 W off and within the 6.55 W allowed.
    const double powers[] = {0, 3e-8, 1e-6, 1.234e-3, 0.5, 1, 9.9995, 999.9, 1000, 65535, 65536, 123456789, 2.5e12};
    for (double w : powers) {
        SCOPED_TRACE(w);
        RecordValues v = Device();
        v.PincW = w;
        // A third of 1 W has no finite decimal form, so the reflected power must be rounded where
        // the incident one is exact.
        v.PrflW = w / 3;
        const Decoded d = Decode(peer::BuildSerialRecord(v));
        ASSERT_TRUE(d.valid);
        EXPECT_NEAR(d.r.Pinc, w, tol(w));
        EXPECT_NEAR(d.r.Prfl, w / 3, tol(w / 3));
    }
}

// Giving the codes directly fixes the mantissa and exponent that would otherwise be derived from
// watts, so single bytes of the record can be compared.
TEST(SerialRecordBuilder, PowersInTheCodesGivenAndStatusBitsBesides)
{
    RecordValues v = Device();
    v.PincCode = peer::PowerCode{1000, 10};
    v.PrflCode = peer::PowerCode{100, 10};
    const peer::Bytes rec = peer::BuildSerialRecord(v);
    // Fatal on failure, because the slices below reach up to byte 21. The 23 bytes are the 21 of a
    // plain device record and two for the extra field.
    ASSERT_EQ(rec.size(), 23u);
    EXPECT_EQ(rec[0], msDevicePart | msPrfl);
    // 1000 is 0x03E8, high byte first, then the exponent code 10, which stands for a factor of 1.
    EXPECT_EQ(peer::Bytes(rec.begin() + 2, rec.begin() + 5), (peer::Bytes{0x03, 0xE8, 0x0A}));
    // In this field the low byte comes first: 100 is 0x64, 0x00.
    EXPECT_EQ(peer::Bytes(rec.begin() + 20, rec.begin() + 22), (peer::Bytes{0x64, 0x00}));
    Decoded d = Decode(rec);
    ASSERT_TRUE(d.valid);
    EXPECT_DOUBLE_EQ(d.r.Pinc, 1000);
    EXPECT_TRUE(d.r.je_prfl);
    EXPECT_DOUBLE_EQ(d.r.Prfl, 100);

    // Both bits announced: the field is the index, the power comes from the magnitude.
    v.SampleIndex = 7;
    // The kind sits in the low bits of the status byte, hence the 1 expected in mo[0] below.
    // PrflCode is still set from the first half and must not displace the index.
    v.SampleKind = 1;
    v.MoreStatus = msPrfl;
    d = Decode(peer::BuildSerialRecord(v));
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.mo[0], msDevicePart | msPrfl | 1);
    EXPECT_TRUE(d.r.je_jx);
    EXPECT_EQ(d.r.jx, 7);
    EXPECT_FALSE(d.r.je_prfl);
}

// Checks and decoding of the measurement record in its serial form.
#include "serial/serial_record.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Device part (19 bytes after the status): Pinc 1000 W, Rho_m 0.5, 2.45 GHz, Rho_z j0.25.
const std::vector<Byte> DevicePart = {0x00, 0x03, 0xE8, 0x0A, 0xFF, 0x00, 0x0A, 0x00, 0x08, 0x00,
                                      0x00, 0x40, 0x67, 0x9A, 0x0E, 0x00, 0x00, 0x00, 0x04};
// Stub positions 100, -2, 4540 and motor status 0x21, 0x0D.
const std::vector<Byte> MotorPart = {0x64, 0x00, 0xFE, 0xFF, 0xBC, 0x11, 0x21, 0x0D};

struct Built {
    TMerObjekt mo{};
    int len = 0;
};

Built Record(Byte Status, std::vector<Byte> Body, bool GoodSum = true)
{
    Built b;
    b.mo[0] = Status;
    int i = 1;
    for (Byte x : Body) b.mo[size_t(i++)] = x;
    unsigned s = 0;
    for (int k = 0; k < i; ++k) s += b.mo[size_t(k)];
    b.mo[size_t(i)] = Byte(s + (GoodSum ? 0 : 1));
    b.len = i + 1;
    return b;
}

std::vector<Byte> Cat(std::vector<Byte> A, const std::vector<Byte>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

struct Tuner {
    TMotPos StubPos{};
    Byte MS1 = 0, MS2 = 0, MotErrBits = 0x08;
    TMotTarget Target() { return TMotTarget{StubPos, MS1, MS2, MotErrBits}; }
};

} // namespace

TEST(SerialRecord, DecodeTable)
{
    struct Case {
        const char* name;
        Built rec;
        bool valid, je_zm, su_mot, je_jx, je_prfl;
        int len, nmo;
        double pinc, prfl;
        int32_t jx;
    };
    const Case cases[] = {
        {"motor part only", Record(0x10, MotorPart), true, false, true, false, false, 10, 9, -7, -8,
         -1},
        {"device part", Record(0x04, DevicePart), true, true, false, false, false, 21, 20, 1000,
         250, -1},
        {"device part, sample index", Record(0x05, Cat(DevicePart, {0x2A, 0x01})), true, true,
         false, true, false, 23, 22, 1000, 250, 298},
        {"device part, reflected power", Record(0x44, Cat(DevicePart, {0x64, 0x00})), true, true,
         false, false, true, 23, 22, 1000, 100, -1},
        {"both bits: the field is the index", Record(0x45, Cat(DevicePart, {0x64, 0x00})), true,
         true, false, true, false, 23, 22, 1000, 250, 100},
        {"device and motor parts", Record(0x14, Cat(DevicePart, MotorPart)), true, true, true,
         false, false, 29, 28, 1000, 250, -1},
        {"wrong checksum", Record(0x04, DevicePart, false), false, true, false, false, false, 21,
         20, -7, -8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.rec.len, c.len);
        EXPECT_EQ(SerialRecordLength(c.rec.mo[0]), c.len);
        TZresults r;
        r.Pinc = -7;
        r.Prfl = -8;
        r.jx = -1;
        Tuner t;
        auto mot = t.Target();
        Word nmo = 0;
        EXPECT_EQ(DekodMerDataSerial(c.rec.mo, c.rec.len, r, nmo, TDekodEnv{}, mot), c.valid);
        EXPECT_EQ(r.je_zm, c.je_zm);
        EXPECT_EQ(r.su_mot, c.su_mot);
        EXPECT_EQ(r.je_jx, c.je_jx);
        EXPECT_EQ(r.je_prfl, c.je_prfl);
        EXPECT_EQ(nmo, c.nmo);
        EXPECT_DOUBLE_EQ(r.Pinc, c.pinc);
        EXPECT_DOUBLE_EQ(r.Prfl, c.prfl);
        EXPECT_EQ(r.jx, c.jx);
        if (c.valid && c.su_mot) {
            EXPECT_EQ(t.StubPos[1], 100);
            EXPECT_EQ(t.StubPos[2], -2);
            EXPECT_EQ(t.StubPos[3], 4540);
            EXPECT_EQ(t.MS1, 0x21);
            EXPECT_EQ(t.MS2, 0x0D);
            EXPECT_EQ(t.MotErrBits, 0x05);  // bit 3 cleared by every motor record
        } else {
            EXPECT_EQ(t.StubPos[1], 0);
            EXPECT_EQ(t.MotErrBits, 0x08);
        }
    }
}

TEST(SerialRecord, InvalidMeasurementWithoutMotorIsRejected)
{
    std::vector<Byte> bad = DevicePart;
    bad[0] = 0x40;  // result invalid
    Built b = Record(0x04, bad);
    TZresults r;
    r.Pinc = -7;
    Tuner t;
    auto mot = t.Target();
    Word nmo;
    EXPECT_FALSE(DekodMerDataSerial(b.mo, b.len, r, nmo, TDekodEnv{}, mot));
    EXPECT_TRUE(r.ZmInvalid);
    EXPECT_DOUBLE_EQ(r.Pinc, -7);

    Built withMotor = Record(0x14, Cat(bad, MotorPart));
    EXPECT_TRUE(DekodMerDataSerial(withMotor.mo, withMotor.len, r, nmo, TDekodEnv{}, mot));
    EXPECT_DOUBLE_EQ(r.Pinc, -7);  // the invalid device part is skipped
    EXPECT_EQ(t.StubPos[3], 4540);
}

TEST(SerialRecord, WrongChecksumStillSetsFrePast)
{
    Built b = Record(0x0C, DevicePart, false);
    TZresults r;
    Tuner t;
    auto mot = t.Target();
    Word nmo;
    EXPECT_FALSE(DekodMerDataSerial(b.mo, b.len, r, nmo, TDekodEnv{}, mot));
    EXPECT_TRUE(r.FrePast);
}

TEST(SerialRecord, ShortRecordIsNotCheckedAgainstStaleBytes)
{
    // The buffer still holds a full, valid record; the new one is cut after 21 bytes
    // but announces the motor part as well.
    Built full = Record(0x14, Cat(DevicePart, MotorPart));
    TZresults r;
    r.Pinc = -7;
    Tuner t;
    auto mot = t.Target();
    Word nmo;
    EXPECT_FALSE(DekodMerDataSerial(full.mo, 21, r, nmo, TDekodEnv{}, mot));
    EXPECT_DOUBLE_EQ(r.Pinc, -7);
    EXPECT_EQ(t.StubPos[1], 0);
    EXPECT_FALSE(DekodMerDataSerial(full.mo, 0, r, nmo, TDekodEnv{}, mot));
    EXPECT_TRUE(DekodMerDataSerial(full.mo, full.len, r, nmo, TDekodEnv{}, mot));
}

// Checks and decoding of the measurement record in its serial form.
#include "peer_device_records.h"
#include "serial/serial_record.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

// Stub positions 100, -2, 4540 and motor status 0x21, 0x0D.
const peer::MotorPart Motors{{100, -2, 4540}, 0x21, 0x0D};

// The decoder takes a fixed-size buffer and a separate length. Keeping both lets a test pass a
// length shorter than the record the buffer holds.
struct Built {
    TMerObjekt mo{};
    int len = 0;
};

Built Record(const peer::RecordValues& V)
{
    const peer::Bytes b = peer::BuildSerialRecord(V);
    return Built{peer::MerObjekt(b), int(b.size())};
}

// A record with the device part (Pinc 1000 W, Rho_m 0.5, 2.45 GHz, Rho_z j0.25),
// as Edit changes it.
Built Device(const std::function<void(peer::RecordValues&)>& Edit = {})
{
    peer::RecordValues v = peer::ExactRecordValues();
    // Edit is empty by default, and calling an empty std::function throws, so a plain Device() has
    // to skip the call.
    if (Edit) Edit(v);
    return Record(v);
}

Built MotorOnly() { return Record(peer::MotorRecordValues(Motors, false)); }

// Owns the variables the decoder writes through the target, so it must stay in scope as long as
// the target is used. MotErrBits starts at 0x08 so that a cleared bit 3 can be told from one left
// alone.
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
        // Values expected after the call. Where a row has -7, -8 or -1, the mark set before
        // decoding must still be there, meaning the decoder left that field alone.
        double pinc, prfl;
        int32_t jx;
    };
    const Built sampled = Device([](auto& v) { v.SampleIndex = 298; v.SampleKind = 1; });
    const Built reflected = Device([](auto& v) { v.PrflCode = peer::PowerCode{100, 10}; });
    const Built bothBits = Device([](auto& v) { v.SampleIndex = 100; v.SampleKind = 1; v.MoreStatus = msPrfl; });
    const Built withMotor = Device([](auto& v) { v.Motor = Motors; });
    const Built badSum = Device([](auto& v) { v.SpoilChecksum = true; });
    // The lengths add up from the parts: 10 bytes for the motor part alone, 21 for the device
    // part, 2 more for the field that holds either index or reflected power, and 8 more for a
    // motor part after the device part, giving 29. In each row nmo is one less than the length. A
    // Prfl of 250 is computed, 0.5 squared times 1000 W.
    const Case cases[] = {
        {"motor part only", MotorOnly(), true, false, true, false, false, 10, 9, -7, -8, -1},
        {"device part", Device(), true, true, false, false, false, 21, 20, 1000, 250, -1},
        {"device part, sample index", sampled, true, true, false, true, false, 23, 22, 1000, 250, 298},
        {"device part, reflected power", reflected, true, true, false, false, true, 23, 22, 1000, 100, -1},
        {"both bits: the field is the index", bothBits, true, true, false, true, false, 23, 22, 1000, 250, 100},
        {"device and motor parts", withMotor, true, true, true, false, false, 29, 28, 1000, 250, -1},
        {"wrong checksum", badSum, false, true, false, false, false, 21, 20, -7, -8, -1},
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
        // The flags and nmo are checked for the refused record too: the wrong checksum row expects
        // je_zm true and nmo 20. Callers must therefore go by the return value, not by these
        // fields.
        EXPECT_EQ(r.je_zm, c.je_zm);
        EXPECT_EQ(r.su_mot, c.su_mot);
        EXPECT_EQ(r.je_jx, c.je_jx);
        EXPECT_EQ(r.je_prfl, c.je_prfl);
        EXPECT_EQ(nmo, c.nmo);
        EXPECT_DOUBLE_EQ(r.Pinc, c.pinc);
        EXPECT_DOUBLE_EQ(r.Prfl, c.prfl);
        EXPECT_EQ(r.jx, c.jx);
        // Motor state may change only when the record is accepted and carries a motor part;
        // otherwise both the positions and the error bits keep their starting values.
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
    peer::RecordValues bad = peer::ExactRecordValues();
    bad.ErrByte = 0x40;  // result invalid
    Built b = Record(bad);
    TZresults r;
    r.Pinc = -7;
    Tuner t;
    auto mot = t.Target();
    Word nmo;
    EXPECT_FALSE(DekodMerDataSerial(b.mo, b.len, r, nmo, TDekodEnv{}, mot));
    // The reason is reported although the record is refused, while the measured values stay as
    // they were.
    EXPECT_TRUE(r.ZmInvalid);
    EXPECT_DOUBLE_EQ(r.Pinc, -7);

    bad.Motor = Motors;
    // The same device error, now with a motor part beside it. Acceptance means that some part was
    // usable, not that the measurement was, so ZmInvalid still matters after a true return. The
    // results object is reused, so its -7 must survive both calls.
    Built withMotor = Record(bad);
    EXPECT_TRUE(DekodMerDataSerial(withMotor.mo, withMotor.len, r, nmo, TDekodEnv{}, mot));
    EXPECT_DOUBLE_EQ(r.Pinc, -7);  // the invalid device part is skipped
    EXPECT_EQ(t.StubPos[3], 4540);
}

// A refusal does not leave the whole results object untouched: this flag is taken over even when
// the checksum is wrong, unlike Pinc in the table above.
TEST(SerialRecord, WrongChecksumStillSetsFrePast)
{
    Built b = Device([](auto& v) { v.FreqPast = true; v.SpoilChecksum = true; });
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
    Built full = Device([](auto& v) { v.Motor = Motors; });
    TZresults r;
    r.Pinc = -7;
    Tuner t;
    auto mot = t.Target();
    Word nmo;
    // The status byte announces 29 bytes. Bytes 21 to 28 left in the buffer would complete a
    // matching checksum, so the decoder must hold the announced length against the received one.
    EXPECT_FALSE(DekodMerDataSerial(full.mo, 21, r, nmo, TDekodEnv{}, mot));
    EXPECT_DOUBLE_EQ(r.Pinc, -7);
    EXPECT_EQ(t.StubPos[1], 0);
    // With nothing received, even the status byte in the buffer is stale and must not count.
    EXPECT_FALSE(DekodMerDataSerial(full.mo, 0, r, nmo, TDekodEnv{}, mot));
    // Accepting the same buffer at its full length shows that the two refusals came from the
    // length alone.
    EXPECT_TRUE(DekodMerDataSerial(full.mo, full.len, r, nmo, TDekodEnv{}, mot));
}

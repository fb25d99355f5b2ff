// Decoding of CAN measurement records, with and without plane extension and transform.
#include "can_device_node.h"
#include "device/measurement_decoder.h"
#include "peer_device_records.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QFile>
#include <cmath>
#include <vector>

namespace {

// Status 0x40: reflected power sent. Pinc 1000 W, 25.5 C, Rho_m 0.5, 2.45 GHz,
// Rho_z j0.25, Prfl mantissa 100 at exponent 10 (100 W). Another Status stands
// over the same bytes.
TMerObjekt GoodRecord(Byte Status = 0x40, Byte Err = 0, Byte PrflExp = 10)
{
    peer::RecordValues v = peer::ExactRecordValues();
    v.ErrByte = Err;
    // The exponent byte is offset by 10: 100 with exponent 10 is 100 W, and with 13 it is 100 kW,
    // far above the 1000 W incident.
    v.PrflCode = peer::PowerCode{100, PrflExp};
    peer::Bytes b = peer::BuildCanRecord(v);
    b[0] = Status;
    return peer::MerObjekt(b);
}

// Values the decoder must leave alone when it has nothing new.
TZresults Stale()
{
    TZresults r;
    // None of these values can result from the bytes of GoodRecord, so a field that still holds
    // one was not written.
    r.Pinc = -7;
    r.Prfl = -8;
    r.Temp = -9;
    r.jx = -1;
    return r;
}

// The first flag says that a complete measurement came, the second that motor data came.
constexpr TMerPresence Complete{true, false};
constexpr TMerPresence MotorOnly{false, true};
constexpr TMerPresence CompleteAndMotor{true, true};
constexpr TMerPresence Nothing{false, false};

} // namespace

TEST(DekodMerData, PresenceAndResultTable)
{
    // je_zm says a measurement arrived, zm_ok that its values are usable; an invalid measurement
    // sets the first without the second. The return value can still be true then, if motor data
    // came along.
    struct Case {
        const char* name;
        TMerObjekt mo;
        TMerPresence flags;
        bool result, je_zm, su_mot, je_jx, je_prfl, zm_ok;
        // The number of record bytes used: 20 for the basic record, 22 when bytes 20 and 21 carry
        // a power or an index, 1 for motor data alone and 0 for nothing.
        int nmo;
        double pinc, prfl, pabs;
        int32_t jx;
    };
    // Without a sent reflected power it follows from the magnitude: 1000 W * 0.5 * 0.5 = 250 W,
    // leaving 750 W absorbed. The bytes holding 100 are read as power mantissa or as sample index,
    // depending on Status; with 0x42 the index wins over bit 6. Error bit 0x40 keeps powers and
    // index at their old values.
    const Case cases[] = {
        {"complete with reflected power", GoodRecord(), Complete, true, true, false, false, true,
         true, 22, 1000, 100, 900, -1},
        {"complete, reflected power from magnitude", GoodRecord(0x00), Complete, true, true, false,
         false, false, true, 20, 1000, 250, 750, -1},
        {"sample with bit 6: index, power from magnitude", GoodRecord(0x42), Complete, true, true,
         false, true, false, true, 22, 1000, 250, 750, 100},
        {"reflected above incident is clamped", GoodRecord(0x40, 0, 13), Complete, true, true,
         false, false, true, true, 22, 1000, 1000, 0, -1},
        {"motor data alone", GoodRecord(), MotorOnly, true, false, true, false, false, false, 1,
         -7, -8, 0, -1},
        {"invalid measurement, no motor", GoodRecord(0x40, 0x40), Complete, false, true, false,
         false, true, false, 22, -7, -8, 0, -1},
        {"invalid measurement with motor", GoodRecord(0x40, 0x40), CompleteAndMotor, true, true,
         true, false, true, false, 22, -7, -8, 0, -1},
        {"invalid sample with motor skips the index", GoodRecord(0x01, 0x40), CompleteAndMotor,
         true, true, true, true, false, false, 22, -7, -8, 0, -1},
        {"invalid, no index", GoodRecord(0x00, 0x40), CompleteAndMotor, true, true, true, false,
         false, false, 20, -7, -8, 0, -1},
        {"nothing came", GoodRecord(), Nothing, false, false, false, false, false, false, 0, -7, -8,
         0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the stale values, so nothing decoded in an earlier row can hide a
        // missing write.
        TZresults r = Stale();
        Word nmo = 0;
        EXPECT_EQ(DekodMerData(c.mo, r, nmo, c.flags, TDekodEnv{}), c.result);
        EXPECT_EQ(r.je_zm, c.je_zm);
        EXPECT_EQ(r.su_mot, c.su_mot);
        EXPECT_EQ(r.je_jx, c.je_jx);
        EXPECT_EQ(r.je_prfl, c.je_prfl);
        EXPECT_EQ(r.zm_ok, c.zm_ok);
        EXPECT_EQ(nmo, c.nmo);
        EXPECT_DOUBLE_EQ(r.Pinc, c.pinc);
        EXPECT_DOUBLE_EQ(r.Prfl, c.prfl);
        // The table's zero is just a filler in rows without usable values, so Pabs is not compared
        // there.
        if (c.zm_ok) {
            EXPECT_DOUBLE_EQ(r.Pabs, c.pabs);
        }
        EXPECT_EQ(r.jx, c.jx);
    }
}

TEST(DekodMerData, CompleteRecordValues)
{
    TZresults r;
    Word nmo = 0;
    // Error byte 0x21 raises flags but leaves the values usable, unlike 0x40 in the table above.
    ASSERT_TRUE(DekodMerData(GoodRecord(0x48, 0x21), r, nmo, Complete, TDekodEnv{}));
    EXPECT_DOUBLE_EQ(r.Temp, 25.5);
    // Fre counts tens of hertz, while FreD holds hertz.
    EXPECT_EQ(r.Fre, 245000000);
    EXPECT_DOUBLE_EQ(r.FreD, 2.45e9);
    EXPECT_DOUBLE_EQ(r.Rho_m.re, 0.5);
    EXPECT_DOUBLE_EQ(r.Mag_m, 0.5);
    EXPECT_DOUBLE_EQ(r.Pha_m, 0);
    EXPECT_DOUBLE_EQ(r.Rho_z.im, 0.25);
    EXPECT_DOUBLE_EQ(r.Mag_z, 0.25);
    EXPECT_DOUBLE_EQ(r.Pha_z, 90);
    EXPECT_NEAR(r.LG, 299792458.0 / 2.45e9, 1e-12);  // coaxial: free-space wavelength
    EXPECT_EQ(r.ErrByte, 0x21);
    EXPECT_TRUE(r.PulsErr);
    EXPECT_TRUE(r.FreSubst);
    EXPECT_FALSE(r.Oflow || r.TooCold || r.TooHot || r.LowSignal || r.ZmInvalid);
    EXPECT_TRUE(r.FrePast);
    EXPECT_EQ(r.StatByte, 0);  // shown from the raw record, never written here
}

TEST(DekodMerData, FieldScaling)
{
    // The pointer to member lets one loop check different result fields; at is the first record
    // byte to overwrite.
    struct Case { int at; std::vector<Byte> bytes; double TZresults::*field; double expect; };
    // Incident power has its high byte first: 0x0100 is 256, times 10^(13 - 10) gives 256000 W.
    // Temperature has its low byte first and counts signed tenths: 0xFF38 is -200, which gives
    // -20.0.
    const Case cases[] = {
        {2, {0x01, 0x00, 13}, &TZresults::Pinc, 256000},
        {2, {0x00, 0x01, 10}, &TZresults::Pinc, 1},
        {2, {0x00, 0x01, 0}, &TZresults::Pinc, 1e-10},
        {5, {0x38, 0xFF}, &TZresults::Temp, -20.0},
    };
    for (const Case& c : cases) {
        TMerObjekt mo = GoodRecord();
        for (size_t k = 0; k < c.bytes.size(); ++k) mo[size_t(c.at) + k] = c.bytes[k];
        TZresults r;
        Word nmo;
        ASSERT_TRUE(DekodMerData(mo, r, nmo, Complete, TDekodEnv{}));
        // The tolerance is relative, because a fixed one would accept almost anything for the
        // 1e-10 W case.
        EXPECT_NEAR(r.*c.field, c.expect, std::abs(c.expect) * 1e-12) << c.at;
    }
    // Bytes 8 and 9 form a signed number, low byte first, with 4096 standing for 1.0: 0x1000 gives
    // 1 and 0xF000 gives -1.
    for (auto [hi, re] : {std::pair<Byte, double>{0x10, 1.0}, {0xF0, -1.0}}) {
        TMerObjekt mo = GoodRecord();
        mo[8] = 0x00;
        mo[9] = hi;
        TZresults r;
        Word nmo;
        DekodMerData(mo, r, nmo, Complete, TDekodEnv{});
        EXPECT_DOUBLE_EQ(r.Rho_m.re, re);
    }
}

// Every exponent byte of the incident and the reflected power gives the power of
// ten it stands for, to the last bit of the product the device's formula makes.
TEST(DekodMerData, EveryPowerExponentByte)
{
    for (int e = 0; e < 256; ++e) {
        TMerObjekt mo = GoodRecord();
        mo[2] = 0xFF;   // the largest incident mantissa: the reflected power stays below it
        mo[3] = 0xFF;
        mo[4] = Byte(e);
        // Byte 7 is the exponent of the reflected power, whose mantissa lies apart from it in
        // bytes 20 and 21, low byte first.
        mo[7] = Byte(e);
        TZresults r;
        Word nmo;
        ASSERT_TRUE(DekodMerData(mo, r, nmo, Complete, TDekodEnv{}));
        // The factor runs from 1e-10 to 1e245, so even the largest product stays finite in a
        // double.
        const double ten = std::pow(10.0, e - 10);
        EXPECT_EQ(r.Pinc, ten * (0xFF * 256 + 0xFF)) << e;
        EXPECT_EQ(r.Prfl, ten * (mo[21] * 256 + mo[20])) << e;
    }
}

TEST(DekodMerData, StoredRecordsIgnoreTheLiveLinkFlags)
{
    // A stored sweep record is decoded again after a motor-only live record.
    TZresults r;
    Word nmo;
    // StoredMerPresence marks the record as complete and without motor data, so the flags of the
    // last live record play no part.
    ASSERT_TRUE(DekodMerData(GoodRecord(), r, nmo, StoredMerPresence, TDekodEnv{}));
    EXPECT_TRUE(r.zm_ok);
    EXPECT_FALSE(r.su_mot);
    EXPECT_DOUBLE_EQ(r.Pinc, 1000);
}

TEST(DekodMerData, PlaneExtensionRotatesTheLoadReflection)
{
    // Half the speed of light in mm/s divided by the guide width in mm gives the cut-off, about
    // 1.736 GHz.
    const double fc = 1.49896229e11 / 86.36;  // default waveguide
    TPlaneExt pe;
    // The environment keeps a pointer to pe, so the SetValue below takes effect in the next
    // decoding without rebuilding it.
    TDekodEnv env{fc, &pe, nullptr};
    TZresults off, on;
    Word nmo;
    ASSERT_TRUE(DekodMerData(GoodRecord(), off, nmo, Complete, env));
    pe.SetValue(10);
    ASSERT_TRUE(DekodMerData(GoodRecord(), on, nmo, Complete, env));
    // Guide wavelength above cut-off, about 0.1734 m at 2.45 GHz.
    const double lg = 299792458.0 / std::sqrt(2.45e9 * 2.45e9 - fc * fc);
    EXPECT_NEAR(on.LG, lg, 1e-12);
    // The wave passes the 10 mm twice, hence 4 pi instead of 2 pi; the load phase turns by about
    // 41.5 degrees.
    const double angleDeg = 4 * M_PI * 0.010 / lg * 180 / M_PI;
    // The remainder removes full turns, so a phase that wrapped at the end of its range still
    // compares equal.
    EXPECT_NEAR(std::remainder(on.Pha_z - off.Pha_z - angleDeg, 360.0), 0, 1e-9);
    EXPECT_NEAR(on.Mag_z, off.Mag_z, 1e-12);
    EXPECT_DOUBLE_EQ(on.Pha_m, off.Pha_m);  // the measured value is not moved

    // At or below cut-off the wavelength is -1 and the angle is -Factor.
    TMerObjekt low = GoodRecord();
    low[12] = low[13] = low[14] = low[15] = 0;  // 0 Hz
    TZresults r;
    ASSERT_TRUE(DekodMerData(low, r, nmo, Complete, env));
    EXPECT_EQ(r.LG, -1);
    // The unextended phase is 90 degrees, and Factor is in radians.
    EXPECT_NEAR(r.Pha_z, 90 - pe.Factor() * 180 / M_PI, 1e-9);
}

namespace {
// A transform loaded from a file of one S11 row set.
void LoadTransform(TBilinTransf& bt, const char* S11re)
{
    // The directory and its file vanish when this function returns, so loading has to take in
    // everything by then.
    QTemporaryDir dir;
    QString fn = dir.filePath(QStringLiteral("t.txt"));
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two equal rows at 2000 and 3000 MHz enclose the record's 2450 MHz, so interpolating between
    // them gives the same parameters.
    f.write(QByteArray("# MHZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\r\n") + "2000 " + S11re +
            " 0 1 0 0 0\r\n3000 " + S11re + " 0 1 0 0 0\r\nEND\r\n");
    // Closing writes out the buffered text before the loader opens the file by name.
    f.close();
    QString path;
    bt.LoadAndConvert(path, fn);
    ASSERT_TRUE(bt.GetActive());
}
} // namespace

TEST(DekodMerData, BilinearTransformOfTheMeasuredReflection)
{
    TBilinTransf through;
    LoadTransform(through, "0");
    TZresults plain, r;
    Word nmo;
    ASSERT_TRUE(DekodMerData(GoodRecord(0x00), plain, nmo, Complete, TDekodEnv{}));
    // S11 = 0 and S21 = 1 describe a plain through line, so the results must match decoding
    // without a transform. Status 0x00 is used so that the reflected power is computed from the
    // magnitude and would reveal any change.
    ASSERT_TRUE(DekodMerData(GoodRecord(0x00), r, nmo, Complete, TDekodEnv{0, nullptr, &through}));
    EXPECT_NEAR(r.Rho_m.re, plain.Rho_m.re, 1e-12);
    EXPECT_NEAR(r.Rho_m.im, plain.Rho_m.im, 1e-12);
    EXPECT_NEAR(r.Prfl, plain.Prfl, 1e-9);

    TBilinTransf shifted;  // S11 = 0.1 in front of a through line adds 0.1
    LoadTransform(shifted, "0.1");
    ASSERT_TRUE(DekodMerData(GoodRecord(0x00), r, nmo, Complete, TDekodEnv{0, nullptr, &shifted}));
    EXPECT_NEAR(r.Mag_m, 0.6, 1e-12);
    // The magnitude grows from 0.5 to 0.6, so 1000 W * 0.36 = 360 W is reflected and 640 W
    // absorbed.
    EXPECT_NEAR(r.Prfl, 360, 1e-9);  // from the transformed magnitude
    EXPECT_NEAR(r.Pabs, 640, 1e-9);
    // An inactive transform is ignored even though the environment still points to it, and the
    // magnitude returns to 0.5.
    shifted.SetActive(false);
    ASSERT_TRUE(DekodMerData(GoodRecord(0x00), r, nmo, Complete, TDekodEnv{0, nullptr, &shifted}));
    EXPECT_NEAR(r.Mag_m, 0.5, 1e-12);
}

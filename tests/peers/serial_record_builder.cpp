/*
 * Encodes physical values as the bytes of one measurement record. BuildSerialRecord first settles
 * which parts travel, since the status byte that announces them leads the record, then appends the
 * parts in fixed order and closes with the byte sum. Wandered can be applied to the values
 * beforehand to imitate measuring noise.
 */
#include "serial_record_builder.h"
#include <algorithm>
#include <cmath>

namespace peer {

namespace {

constexpr uint8_t stSampleMask = 0x03, stDevice = 0x04, stFreqPast = 0x08, stMotor = 0x10,
                  stMotorsDone = 0x20, stPrfl = 0x40;

int16_t Fixed4096(double X)
{
    const double v = std::nearbyint(X * 4096.0);
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

void Put16(Bytes& B, int32_t V)
{
    B.push_back(uint8_t(V & 0xFF));
    B.push_back(uint8_t((V >> 8) & 0xFF));
}

// Sends the real part, then the imaginary part, in units of 1/4096. Magnitude 0.5 at 90 degrees
// gives 0 and 2048, so 00 00 00 08.
void PutRho(Bytes& B, const Polar& P)
{
    const double a = P.PhaDeg * M_PI / 180.0;
    Put16(B, Fixed4096(P.Mag * std::cos(a)));
    Put16(B, Fixed4096(P.Mag * std::sin(a)));
}

} // namespace

PowerCode EncodePower(double W)
{
    PowerCode c;
    if (!(W > 0)) return c;  // zero, negative and NaN all read as no power
    // Going up from the smallest exponent, the first mantissa that fits is the largest. 1000 W
    // would need 100000 at exponent -2, so it goes out as 10000 at -1, with exponent byte 9. The
    // loop ends at 245 because 245 + 10 fills the byte.
    for (int x = -10; x <= 245; ++x) {
        const double m = std::nearbyint(W / std::pow(10.0, x));
        if (m <= 65535.0) {
            c.Mantissa = uint16_t(m);
            c.ExpByte = uint8_t(x + 10);
            return c;
        }
    }
    c.Mantissa = 65535;
    c.ExpByte = 255;
    return c;
}

RecordValues MotorRecordValues(const MotorPart& M, bool Done)
{
    RecordValues v;
    v.DevicePart = false;
    v.Motor = M;
    v.MotorsDone = Done;
    return v;
}

Bytes BuildSerialRecord(const RecordValues& V)
{
    const bool withIndex = V.DevicePart && V.SampleIndex.has_value();
    // The sample index and the reflected power share one optional field, so the index shuts the
    // power out.
    const bool withPrfl = V.DevicePart && !withIndex && (V.PrflW || V.PrflCode);
    uint8_t status = V.MoreStatus;
    if (V.DevicePart) status |= stDevice;
    if (withIndex) status |= uint8_t(std::clamp<int>(V.SampleKind, 1, 3) & stSampleMask);
    if (withPrfl) status |= stPrfl;
    if (V.FreqPast) status |= stFreqPast;
    if (V.Motor) status |= stMotor;
    if (V.MotorsDone) status |= stMotorsDone;

    Bytes r{status};
    if (V.DevicePart) {
        r.push_back(V.ErrByte);
        const PowerCode inc = V.PincCode ? *V.PincCode : EncodePower(V.PincW);
        r.push_back(uint8_t(inc.Mantissa >> 8));  // this mantissa travels high byte first
        r.push_back(uint8_t(inc.Mantissa & 0xFF));
        r.push_back(inc.ExpByte);
        Put16(r, int16_t(std::clamp(std::nearbyint(V.TempC * 10.0), -32768.0, 32767.0)));
        // The exponent byte has its fixed place here even when no reflected power travels; it is
        // then the default 10. The mantissa follows only in the optional field.
        const PowerCode rfl = !withPrfl ? PowerCode{} : V.PrflCode ? *V.PrflCode : EncodePower(*V.PrflW);
        r.push_back(rfl.ExpByte);
        PutRho(r, V.RhoDevice);
        // Counted in steps of 10 Hz, low half first: 2.45 GHz is 245000000, or 0x0E9A6740, sent as
        // 40 67 9A 0E.
        const auto f = int32_t(std::clamp(std::nearbyint(V.FreqHz / 10.0), -2147483648.0, 2147483647.0));
        Put16(r, f & 0xFFFF);
        Put16(r, (f >> 16) & 0xFFFF);
        PutRho(r, V.RhoLoad);
        if (withIndex) Put16(r, *V.SampleIndex);
        if (withPrfl) Put16(r, rfl.Mantissa);  // and this one low byte first
    }
    if (V.Motor) {
        for (int16_t s : V.Motor->Stubs) Put16(r, s);
        r.push_back(V.Motor->MS1);
        r.push_back(V.Motor->MS2);
    }
    unsigned sum = 0;
    for (uint8_t b : r) sum += b;
    // The sum covers the status byte too and keeps its low 8 bits; adding 1 makes it wrong for
    // certain.
    r.push_back(uint8_t(sum + (V.SpoilChecksum ? 1 : 0)));
    return r;
}

RecordValues Wandered(const RecordValues& V, const RecordSpread& Spread, std::mt19937& Rng)
{
    RecordValues v = V;
    // A spread of 0 draws nothing from Rng, so it leaves both the value and the random sequence
    // untouched.
    auto jitter = [&Rng](double Sd) { return Sd > 0 ? std::normal_distribution<double>(0, Sd)(Rng) : 0.0; };
    v.RhoDevice.Mag = std::max(0.0, v.RhoDevice.Mag + jitter(Spread.Mag));
    v.RhoLoad.Mag = std::max(0.0, v.RhoLoad.Mag + jitter(Spread.Mag));
    v.RhoDevice.PhaDeg += jitter(Spread.PhaDeg);
    v.RhoLoad.PhaDeg += jitter(Spread.PhaDeg);
    v.PincW *= std::max(0.0, 1 + jitter(Spread.PowerRel));
    if (v.PrflW) *v.PrflW *= std::max(0.0, 1 + jitter(Spread.PowerRel));
    return v;
}

} // namespace peer

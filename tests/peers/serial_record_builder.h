#pragma once
// The device's side of a measurement record on the serial line: from physical values
// to the record bytes (status byte, device part, optional field, motor part, byte sum).
// Written from the record layout alone, so that a test can hold it against the
// program's decoder.
#include "line_codec.h"
#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace peer {

// A reflection coefficient as the device's front panel shows it.
struct Polar {
    double Mag = 0;
    double PhaDeg = 0;
};

struct MotorPart {
    std::array<int16_t, 3> Stubs{};  // stub positions 1..3 in motor steps
    uint8_t MS1 = 0;
    uint8_t MS2 = 0;
};

// Power as the device sends it: a 16-bit mantissa and a decimal exponent byte
// (exponent + 10).
struct PowerCode {
    uint16_t Mantissa = 0;
    uint8_t ExpByte = 10;
};
// The code with the mantissa as large as it can be, for the best resolution.
PowerCode EncodePower(double W);

struct RecordValues {
    bool DevicePart = true;
    Polar RhoDevice;          // at the device
    Polar RhoLoad;            // at the load
    double PincW = 0;
    double FreqHz = 0;
    double TempC = 0;
    uint8_t ErrByte = 0;      // bit 6: result invalid
    bool FreqPast = false;
    // Only one of the two travels in the optional field; the sample index wins.
    std::optional<double> PrflW;
    std::optional<uint16_t> SampleIndex;
    uint8_t SampleKind = 2;   // 1 first, 2 further, 3 last sample of a burst
    // The powers in other codes than the best-resolution ones (1000 W as 1000 at
    // exponent 0, say); a reflected-power code travels as PrflW would.
    std::optional<PowerCode> PincCode, PrflCode;
    // Status bits sent besides those of the parts present (a device announcing the
    // reflected power beside the sample index).
    uint8_t MoreStatus = 0;
    std::optional<MotorPart> Motor;
    bool MotorsDone = false;
    bool SpoilChecksum = false;
};

// A record of the motor part alone.
RecordValues MotorRecordValues(const MotorPart& M, bool Done);

// How far a measuring device's values wander from record to record (standard
// deviations: magnitude as a number, phase in degrees, power relative).
struct RecordSpread {
    double Mag = 0, PhaDeg = 0, PowerRel = 0;
};
// V with both reflections and the powers moved by a random amount of Spread.
RecordValues Wandered(const RecordValues& V, const RecordSpread& Spread, std::mt19937& Rng);

// The record bytes, checksum included (at most 31).
Bytes BuildSerialRecord(const RecordValues& V);

} // namespace peer

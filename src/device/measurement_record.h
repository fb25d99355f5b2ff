#pragma once
// The raw measurement record as the device sends it and the decoded result record.
#include "common/complex_math.h"
#include "device/device_types.h"
#include "device/record_io.h"

// Raw record: status, error byte, 18 bytes of values, an optional 2-byte field and, in
// the serial form, a motor part and a checksum. Multi-byte values are little-endian
// except the incident-power mantissa (bytes 2-3, high byte first).
inline constexpr int MerObjektSize = 31;
using TMerObjekt = std::array<Byte, MerObjektSize>;

// Status byte bits.
inline constexpr Byte msSampleMask = 0x03;  // non-zero: a sample of a burst with an index
inline constexpr Byte msDevicePart = 0x04;  // serial form: the device part is present
inline constexpr Byte msFrePast = 0x08;     // the frequency is a held value
inline constexpr Byte msMotorPart = 0x10;   // serial form: the motor part is present
inline constexpr Byte msMotorsDone = 0x20;
inline constexpr Byte msPrfl = 0x40;        // the reflected power is sent

struct TZresults {
    Byte StatByte = 0;  // never written by the decoders; read byte 0 of the raw record
    Byte ErrByte = 0;
    bool je_zm = false;      // a measured part came
    bool su_mot = false;     // motor data came
    bool je_jx = false;      // the record carries a sample index
    bool je_prfl = false;    // the record carries the reflected power
    bool ZmInvalid = false;
    bool zm_ok = false;      // je_zm and not ZmInvalid
    int32_t Fre = 0;         // 10 Hz units
    double LG = 0;           // guide wavelength in metres, -1 below cut-off
    double FreD = 0;         // Hz
    complex Rho_m;           // measured (after the optional bilinear transform)
    complex Rho_z;           // at the load (after the optional plane extension)
    double Mag_m = 0, Pha_m = 0, Mag_z = 0, Pha_z = 0;  // phases in degrees
    double Pinc = 0, Prfl = 0, Pabs = 0;                // watts
    double Temp = 0;                                    // degrees Celsius
    bool PulsErr = false, Oflow = false, TooCold = false, TooHot = false, LowSignal = false,
         FreSubst = false, FrePast = false;
    int32_t jx = 0;          // sample index
    TRflKanD V{};            // carried, not written by the decoders

    static constexpr int Size = 167;
    struct Off {
        static constexpr int StatByte = 0, ErrByte = 1, je_zm = 2, su_mot = 3, je_jx = 4,
                             je_prfl = 5, ZmInvalid = 6, zm_ok = 7, Fre = 8, LG = 12, FreD = 20,
                             Rho_m = 28, Rho_z = 44, Mag_m = 60, Pha_m = 68, Mag_z = 76, Pha_z = 84,
                             Pinc = 92, Prfl = 100, Pabs = 108, Temp = 116, PulsErr = 124,
                             Oflow = 125, TooCold = 126, TooHot = 127, LowSignal = 128,
                             FreSubst = 129, FrePast = 130, jx = 131, V = 135;
    };
    static_assert(Off::V + 4 * 8 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U8(Off::StatByte, r.StatByte);
        io.U8(Off::ErrByte, r.ErrByte);
        io.Bool(Off::je_zm, r.je_zm);
        io.Bool(Off::su_mot, r.su_mot);
        io.Bool(Off::je_jx, r.je_jx);
        io.Bool(Off::je_prfl, r.je_prfl);
        io.Bool(Off::ZmInvalid, r.ZmInvalid);
        io.Bool(Off::zm_ok, r.zm_ok);
        io.S32(Off::Fre, r.Fre);
        io.F64(Off::LG, r.LG);
        io.F64(Off::FreD, r.FreD);
        io.F64(Off::Rho_m, r.Rho_m.re);
        io.F64(Off::Rho_m + 8, r.Rho_m.im);
        io.F64(Off::Rho_z, r.Rho_z.re);
        io.F64(Off::Rho_z + 8, r.Rho_z.im);
        io.F64(Off::Mag_m, r.Mag_m);
        io.F64(Off::Pha_m, r.Pha_m);
        io.F64(Off::Mag_z, r.Mag_z);
        io.F64(Off::Pha_z, r.Pha_z);
        io.F64(Off::Pinc, r.Pinc);
        io.F64(Off::Prfl, r.Prfl);
        io.F64(Off::Pabs, r.Pabs);
        io.F64(Off::Temp, r.Temp);
        io.Bool(Off::PulsErr, r.PulsErr);
        io.Bool(Off::Oflow, r.Oflow);
        io.Bool(Off::TooCold, r.TooCold);
        io.Bool(Off::TooHot, r.TooHot);
        io.Bool(Off::LowSignal, r.LowSignal);
        io.Bool(Off::FreSubst, r.FreSubst);
        io.Bool(Off::FrePast, r.FrePast);
        io.S32(Off::jx, r.jx);
        for (int k = 0; k < 4; ++k) io.F64(Off::V + 8 * k, r.V[k]);
    }
    ZEL_RECORD_BYTES(TZresults)
};

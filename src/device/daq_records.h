/*
 * Describes two device records by explicit byte offsets: a 15-byte acquisition setup and a
 * 149-byte block of test data. Each struct keeps its offsets in Off, and Visit hands every field
 * with its offset to an Io object, so the compiler's padding of the struct does not decide the
 * record layout. Self is a template parameter, so one field list can serve const and mutable
 * records. A field that is added or moved needs its offset, its Visit line and Size changed
 * together.
 */
#pragma once
// Data-acquisition setup and the device's raw test data.
#include "device/device_types.h"
#include "device/record_io.h"

// Five 16-bit words fill bytes 0 to 9, five single-byte fields bytes 10 to 14.
struct TDaqStp_win {
    Word OnPeriod_ms = 0;
    Word OfsPeriodWin_s = 0;
    Word FPeriod_ms = 0;
    Word TPeriodWin_s = 0;
    Word TxPeriod_ms = 0;
    Byte TxMask = 0;
    TRangeE OnRnge = 0;
    TRangeE OfsRnge = 0;
    bool OfsEqualOn = false;
    Byte AkoOnOff = 0;  // 0..2

    static constexpr int Size = 15;
    struct Off {
        static constexpr int OnPeriod_ms = 0, OfsPeriodWin_s = 2, FPeriod_ms = 4, TPeriodWin_s = 6,
                             TxPeriod_ms = 8, TxMask = 10, OnRnge = 11, OfsRnge = 12,
                             OfsEqualOn = 13, AkoOnOff = 14;
    };
    // Ties the end of the last field to Size: 14 + 1 = 15.
    static_assert(Off::AkoOnOff + 1 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U16(Off::OnPeriod_ms, r.OnPeriod_ms);
        io.U16(Off::OfsPeriodWin_s, r.OfsPeriodWin_s);
        io.U16(Off::FPeriod_ms, r.FPeriod_ms);
        io.U16(Off::TPeriodWin_s, r.TPeriodWin_s);
        io.U16(Off::TxPeriod_ms, r.TxPeriod_ms);
        io.U8(Off::TxMask, r.TxMask);
        io.S8(Off::OnRnge, r.OnRnge);
        io.S8(Off::OfsRnge, r.OfsRnge);
        io.Bool(Off::OfsEqualOn, r.OfsEqualOn);
        io.U8(Off::AkoOnOff, r.AkoOnOff);
    }
    ZEL_RECORD_BYTES(TDaqStp_win)
};

struct TTestData {
    TRflKanD Vn{};
    TRflKanD Vk{};
    double Vt = 0, F = 0, Rre = 0, Rim = 0, Rzre = 0, Rzim = 0, Pi = 0, Pr = 0;
    SmallInt T01 = 0;
    int32_t ismpl = 0;
    Byte ErrB = 0, StatB = 0, ErrB2 = 0, MstatB = 0, MerrB = 0;
    TMotPos Mpos{};  // index 1..3
    int32_t Csum = 0;

    static constexpr int Size = 149;
    struct Off {
        static constexpr int Vn = 0, Vk = 32, Vt = 64, F = 72, Rre = 80, Rim = 88, Rzre = 96,
                             Rzim = 104, Pi = 112, Pr = 120, T01 = 128, ismpl = 130, ErrB = 134,
                             StatB = 135, ErrB2 = 136, MstatB = 137, MerrB = 138, Mpos = 139,
                             Csum = 145;
    };
    // Three 16-bit positions from 139 end at 145, where the 4-byte Csum starts and brings the
    // total to 149.
    static_assert(Off::Mpos + 3 * 2 == Off::Csum && Off::Csum + 4 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        // Two blocks of four doubles: k = 3 puts Vn at 24 and Vk at 56, so Vk ends at 64, where Vt
        // begins.
        for (int k = 0; k < 4; ++k) {
            io.F64(Off::Vn + 8 * k, r.Vn[k]);
            io.F64(Off::Vk + 8 * k, r.Vk[k]);
        }
        io.F64(Off::Vt, r.Vt);
        io.F64(Off::F, r.F);
        io.F64(Off::Rre, r.Rre);
        io.F64(Off::Rim, r.Rim);
        io.F64(Off::Rzre, r.Rzre);
        io.F64(Off::Rzim, r.Rzim);
        io.F64(Off::Pi, r.Pi);
        io.F64(Off::Pr, r.Pr);
        io.S16(Off::T01, r.T01);
        io.S32(Off::ismpl, r.ismpl);
        io.U8(Off::ErrB, r.ErrB);
        io.U8(Off::StatB, r.StatB);
        io.U8(Off::ErrB2, r.ErrB2);
        io.U8(Off::MstatB, r.MstatB);
        io.U8(Off::MerrB, r.MerrB);
        // Mpos counts from 1 but its bytes from 0, hence i - 1: offsets 139, 141 and 143.
        for (int i = 1; i <= 3; ++i) io.S16(Off::Mpos + 2 * (i - 1), r.Mpos[i]);
        io.S32(Off::Csum, r.Csum);
    }
    ZEL_RECORD_BYTES(TTestData)
};

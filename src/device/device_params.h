#pragma once
// Fixed and variable device parameters and the packed trigger word.
#include "device/device_types.h"
#include "device/record_io.h"

// Fixed device parameters: read from the device, never sent back.
struct TFixPar {
    Byte MemVer = 0;
    QString Manuf;     // string[32]
    QString Nickname;  // string[32]
    QString MdlNme;    // string[32]
    QString IntMdl;    // string[32]
    Byte ModelNo = 0;
    Byte ModifNo = 0;
    Word SerNum = 0;
    int32_t WgA_um = 0;     // waveguide broad side
    int32_t WgB_um = 0;     // waveguide narrow side
    int32_t FnominKHz = 0;  // nominal frequency
    Byte IsCoax = 0;        // 1: coaxial, no waveguide cut-off
    Byte IsNuDaq_Dummy = 0;
    Byte IsTuner = 0;
    Word Divider = 0;       // prescaler of the frequency counter
    int32_t Fclk_Hz = 0;    // counter clock
    SmallInt TmpMin = 0;    // degrees Celsius
    SmallInt TmpMax = 0;
    int32_t FmaxSmpl = 0;   // highest sampling frequency in Hz
    Byte ZelModulBit = 0;
    Byte TrgDigIn = 0;
    Byte TempChnl = 0;
    Byte TempRng = 0;
    TArrB5 KodId{};
    TArrB20 ZmOptions{};    // carried and stored, not interpreted

    static constexpr int Size = 195;
    struct Off {
        static constexpr int MemVer = 0, Manuf = 1, Nickname = 34, MdlNme = 67, IntMdl = 100,
                             ModelNo = 133, ModifNo = 134, SerNum = 135, WgA_um = 137, WgB_um = 141,
                             FnominKHz = 145, IsCoax = 149, IsNuDaq_Dummy = 150, IsTuner = 151,
                             Divider = 152, Fclk_Hz = 154, TmpMin = 158, TmpMax = 160,
                             FmaxSmpl = 162, ZelModulBit = 166, TrgDigIn = 167, TempChnl = 168,
                             TempRng = 169, KodId = 170, ZmOptions = 175;
    };
    static_assert(Off::Nickname == Off::Manuf + 33 && Off::ModelNo == Off::IntMdl + 33);
    static_assert(Off::ZmOptions + 20 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U8(Off::MemVer, r.MemVer);
        io.Str(Off::Manuf, 32, r.Manuf);
        io.Str(Off::Nickname, 32, r.Nickname);
        io.Str(Off::MdlNme, 32, r.MdlNme);
        io.Str(Off::IntMdl, 32, r.IntMdl);
        io.U8(Off::ModelNo, r.ModelNo);
        io.U8(Off::ModifNo, r.ModifNo);
        io.U16(Off::SerNum, r.SerNum);
        io.S32(Off::WgA_um, r.WgA_um);
        io.S32(Off::WgB_um, r.WgB_um);
        io.S32(Off::FnominKHz, r.FnominKHz);
        io.U8(Off::IsCoax, r.IsCoax);
        io.U8(Off::IsNuDaq_Dummy, r.IsNuDaq_Dummy);
        io.U8(Off::IsTuner, r.IsTuner);
        io.U16(Off::Divider, r.Divider);
        io.S32(Off::Fclk_Hz, r.Fclk_Hz);
        io.S16(Off::TmpMin, r.TmpMin);
        io.S16(Off::TmpMax, r.TmpMax);
        io.S32(Off::FmaxSmpl, r.FmaxSmpl);
        io.U8(Off::ZelModulBit, r.ZelModulBit);
        io.U8(Off::TrgDigIn, r.TrgDigIn);
        io.U8(Off::TempChnl, r.TempChnl);
        io.U8(Off::TempRng, r.TempRng);
        io.Raw(Off::KodId, r.KodId);
        io.Raw(Off::ZmOptions, r.ZmOptions);
    }
    ZEL_RECORD_BYTES(TFixPar)
};

// Variable measurement parameters: read from and written to the device.
struct TVarPar {
    TWaveform Waveform = 0;
    Word FdeltaMHz = 0;      // tolerance around the nominal frequency
    int32_t FsubstKHz = 0;   // used when the measured frequency is out of tolerance
    Byte IsCntOn = 0;        // frequency counting on
    Word Vrpt = 0;           // points of a sweep the device sends
    Word Trpt = 0;
    Word TrgMeth_AccLvl = 0; // packed: see GetTrgMeth and friends
    int32_t TcountCw = 0;    // CW counting time in microseconds
    Byte MinMaxTrgLvl = 0;   // trigger level in percent
    Byte AutoRun = 0;
    int32_t FsamplCw = 0;    // CW sampling frequency in Hz

    static constexpr int Size = 24;
    struct Off {
        static constexpr int Waveform = 0, FdeltaMHz = 1, FsubstKHz = 3, IsCntOn = 7, Vrpt = 8,
                             Trpt = 10, TrgMeth_AccLvl = 12, TcountCw = 14, MinMaxTrgLvl = 18,
                             AutoRun = 19, FsamplCw = 20;
    };
    static_assert(Off::FsamplCw + 4 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U8(Off::Waveform, r.Waveform);
        io.U16(Off::FdeltaMHz, r.FdeltaMHz);
        io.S32(Off::FsubstKHz, r.FsubstKHz);
        io.U8(Off::IsCntOn, r.IsCntOn);
        io.U16(Off::Vrpt, r.Vrpt);
        io.U16(Off::Trpt, r.Trpt);
        io.U16(Off::TrgMeth_AccLvl, r.TrgMeth_AccLvl);
        io.S32(Off::TcountCw, r.TcountCw);
        io.U8(Off::MinMaxTrgLvl, r.MinMaxTrgLvl);
        io.U8(Off::AutoRun, r.AutoRun);
        io.S32(Off::FsamplCw, r.FsamplCw);
    }
    ZEL_RECORD_BYTES(TVarPar)
};

extern const TFixPar DefFixPar;
extern const TVarPar DefVarPar;

// Trigger word: bits 15-14 method, 13-7 pulsed acceptance level, 6-0 rectified level.
// The setters take the low byte of their argument, clamp it and change only their own bits.
int32_t GetTrgMeth(Word W);
void SetTrgMeth(int32_t M, Word& W);
int32_t GetPulsAccLvl(Word W);
void SetPulsAccLvl(int32_t L, Word& W);
Byte GetRectAccLvl(Word W);
void SetRectAccLvl(int32_t L, Word& W);

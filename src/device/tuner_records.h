/*
 * Gives each tuner record a packed byte layout that does not depend on how the compiler arranges
 * the struct in memory. Off holds byte positions, and Visit hands the fields with their positions
 * to an Io object, so one walk serves whatever that object does with them. Self is deduced, which
 * lets the same walk take a const or a writable record. Size, Off and Visit have to change
 * together. Numbers are zero in a fresh record; the Def constants and DefaultTunSendPar supply the
 * starting values.
 */
#pragma once
// Tuner identity, stub-motor and autotune records, and the tuner-model defaults.
#include "device/device_types.h"
#include "device/record_io.h"

// Lengths are in micrometres and the frequency in kHz. A string[32] takes 33 bytes of the record,
// so the four names start at 0, 33, 66 and 99.
struct TTunBasicPar {
    QString Manuf;     // string[32]
    QString Nickname;  // string[32]
    QString MdlNme;    // string[32]
    QString IntMdl;    // string[32]
    Byte ModelNo = 0;
    Byte ModifNo = 0;
    Word SerNum = 0;
    int32_t WgA_um = 0;
    int32_t WgB_um = 0;
    int32_t FnominKHz = 0;
    Byte CellType = 0;
    std::array<Byte, 3> pad{};  // carried as stored
    int32_t Ltot_um = 0;        // total tuner length
    int32_t Lcal_um = 0;        // calibration length
    TMotL Din_um{};             // stub distances, index 1..3

    static constexpr int Size = 172;
    struct Off {
        static constexpr int Manuf = 0, Nickname = 33, MdlNme = 66, IntMdl = 99, ModelNo = 132,
                             ModifNo = 133, SerNum = 134, WgA_um = 136, WgB_um = 140,
                             FnominKHz = 144, CellType = 148, pad = 149, Ltot_um = 152,
                             Lcal_um = 156, Din_um = 160;
    };
    // Three distances of 4 bytes close the record: 160 + 12 = 172. The assert checks this end
    // alone, so an offset changed in the middle must be compared with its neighbours by hand.
    static_assert(Off::Din_um + 3 * 4 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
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
        io.U8(Off::CellType, r.CellType);
        // The pad bytes are visited like data; without this line positions 149 to 151 would be
        // left out of the walk.
        io.Raw(Off::pad, r.pad);
        io.S32(Off::Ltot_um, r.Ltot_um);
        io.S32(Off::Lcal_um, r.Lcal_um);
        // The index starts at 1 but the stored positions do not skip a place: i = 1 goes to 160, 2
        // to 164 and 3 to 168. Element 0 has no place in the record.
        for (int i = 1; i <= 3; ++i) io.S32(Off::Din_um + 4 * (i - 1), r.Din_um[i]);
    }
    ZEL_RECORD_BYTES(TTunBasicPar)
};

struct TTunSendPar {
    TTunBasicPar Basic;
    double M_MmPerStep = 0;
    Word M_MaxSteps = 0;
    Word M_MaxRstSteps = 0;
    Word M_InRate = 0;
    Word M_OutRate = 0;
    int32_t M_TimeOut = 0;  // motor wait in ms
    bool Enabled = false;

    static constexpr int Size = 193;
    struct Off {
        // M_MmPerStep is an 8-byte double at 172, directly behind Basic and not on a multiple of
        // 8. The struct in memory may be padded there, so its bytes cannot stand in for the
        // record.
        static constexpr int Basic = 0, M_MmPerStep = 172, M_MaxSteps = 180, M_MaxRstSteps = 182,
                             M_InRate = 184, M_OutRate = 186, M_TimeOut = 188, Enabled = 192;
    };
    // The first half stops the build if TTunBasicPar grows without the motor offsets being moved
    // along.
    static_assert(Off::M_MmPerStep == Off::Basic + TTunBasicPar::Size && Off::Enabled + 1 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        // The nested walk uses its own offsets unchanged. If Basic were moved, each of its fields
        // would need the new start added.
        TTunBasicPar::Visit(io, r.Basic);  // Basic starts at offset 0
        io.F64(Off::M_MmPerStep, r.M_MmPerStep);
        io.U16(Off::M_MaxSteps, r.M_MaxSteps);
        io.U16(Off::M_MaxRstSteps, r.M_MaxRstSteps);
        io.U16(Off::M_InRate, r.M_InRate);
        io.U16(Off::M_OutRate, r.M_OutRate);
        io.S32(Off::M_TimeOut, r.M_TimeOut);
        io.Bool(Off::Enabled, r.Enabled);
    }
    ZEL_RECORD_BYTES(TTunSendPar)
};

// DefSearchStp initialises this struct by position, so swapping two Word fields here would still
// compile but exchange their default values.
struct TSearchStp {
    Word MaxIter = 0;
    Word Breakup = 0;
    Word MinStep = 0;
    Byte HystDg = 0;  // stub-swapping hysteresis in degrees

    static constexpr int Size = 7;
    struct Off { static constexpr int MaxIter = 0, Breakup = 2, MinStep = 4, HystDg = 6; };
    static_assert(Off::HystDg + 1 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U16(Off::MaxIter, r.MaxIter);
        io.U16(Off::Breakup, r.Breakup);
        io.U16(Off::MinStep, r.MinStep);
        io.U8(Off::HystDg, r.HystDg);
    }
    ZEL_RECORD_BYTES(TSearchStp)
};

// In-memory and setup form; the link's autotune frames pack these fields their own way.
struct TAutoTun {
    Byte IsOn = 0;
    // A value of 25 stands for a magnitude of 0.025.
    Word Toler_mU = 0;   // tolerance in milli-units of reflection magnitude
    Byte Pause_10ms = 0;
    // The record does not enforce this range: Visit passes the whole byte.
    Byte Delay5b = 0;    // 0..31
    Byte Smooth = 0;
    Byte WaitRF = 0;     // wait for RF power
    Word Targ_mU = 0;    // target reflection magnitude

    static constexpr int Size = 9;
    struct Off {
        // The single byte of IsOn puts the Word Toler_mU at the odd position 1, and Targ_mU
        // likewise at 7.
        static constexpr int IsOn = 0, Toler_mU = 1, Pause_10ms = 3, Delay5b = 4, Smooth = 5,
                             WaitRF = 6, Targ_mU = 7;
    };
    static_assert(Off::Targ_mU + 2 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U8(Off::IsOn, r.IsOn);
        io.U16(Off::Toler_mU, r.Toler_mU);
        io.U8(Off::Pause_10ms, r.Pause_10ms);
        io.U8(Off::Delay5b, r.Delay5b);
        io.U8(Off::Smooth, r.Smooth);
        io.U8(Off::WaitRF, r.WaitRF);
        io.U16(Off::Targ_mU, r.Targ_mU);
    }
    ZEL_RECORD_BYTES(TAutoTun)
};

// Stub-motor characteristics as the device reports them.
struct TMotChar {
    QString Manuf;  // string[8]
    QString Model;  // string[8]
    int32_t WasTout = 0;
    Word MaxSteps = 0;
    double MmPerStep = 0;
    Word MaxRstSteps = 0;
    Word InRate = 0;
    Word OutRate = 0;
    Word Ramp = 0;
    Word MinRate = 0;
    std::array<Word, 3> Nzero{};
    Word RstAddIn = 0;
    Word RstAddOut = 0;
    Word RstRate = 0;

    static constexpr int Size = 54;
    struct Off {
        // Each string[8] takes 9 bytes, so WasTout starts at 18, MaxSteps at 22 and the double at
        // 24.
        static constexpr int Manuf = 0, Model = 9, WasTout = 18, MaxSteps = 22, MmPerStep = 24,
                             MaxRstSteps = 32, InRate = 34, OutRate = 36, Ramp = 38, MinRate = 40,
                             Nzero = 42, RstAddIn = 48, RstAddOut = 50, RstRate = 52;
    };
    // Size equals the length of TMotCharBytes in tuner_operations.h; keep the two the same.
    static_assert(Off::RstRate + 2 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.Str(Off::Manuf, 8, r.Manuf);
        io.Str(Off::Model, 8, r.Model);
        io.S32(Off::WasTout, r.WasTout);
        io.U16(Off::MaxSteps, r.MaxSteps);
        io.F64(Off::MmPerStep, r.MmPerStep);
        io.U16(Off::MaxRstSteps, r.MaxRstSteps);
        io.U16(Off::InRate, r.InRate);
        io.U16(Off::OutRate, r.OutRate);
        io.U16(Off::Ramp, r.Ramp);
        io.U16(Off::MinRate, r.MinRate);
        // Unlike Din_um this array counts from 0: its entries go to 42, 44 and 46, and RstAddIn
        // follows at 48.
        for (int i = 0; i < 3; ++i) io.U16(Off::Nzero + 2 * i, r.Nzero[i]);
        io.U16(Off::RstAddIn, r.RstAddIn);
        io.U16(Off::RstAddOut, r.RstAddOut);
        io.U16(Off::RstRate, r.RstRate);
    }
    ZEL_RECORD_BYTES(TMotChar)
};

// Stub geometry of the tuner model.
struct TStubPar {
    int32_t StubDia_um = 0;
    int32_t StubRe_um = 0;
    int32_t StubZeroExt_um = 0;
    QString StubChokeInfo;  // string[255]
    // Fills the record up to 512 bytes: 12 for the numbers, 256 for the text and 244 here. A field
    // added at the front of this area, with the area shortened to match, leaves Size and the
    // earlier offsets as they are.
    std::array<Byte, 244> Reserved{};

    static constexpr int Size = 512;
    struct Off {
        static constexpr int StubDia_um = 0, StubRe_um = 4, StubZeroExt_um = 8, StubChokeInfo = 12,
                             Reserved = 268;
    };
    static_assert(Off::Reserved + 244 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.S32(Off::StubDia_um, r.StubDia_um);
        io.S32(Off::StubRe_um, r.StubRe_um);
        io.S32(Off::StubZeroExt_um, r.StubZeroExt_um);
        io.Str(Off::StubChokeInfo, 255, r.StubChokeInfo);
        io.Raw(Off::Reserved, r.Reserved);
    }
    ZEL_RECORD_BYTES(TStubPar)
};

// Short-circuit geometry of the tuner model.
struct TShortPar {
    int32_t ShortWgA_um = 0;
    int32_t ShortWgB_um = 0;
    int32_t Ls_pH = 0;
    QString AddInfo;  // string[255]
    std::array<Byte, 244> Reserved{};

    static constexpr int Size = 512;
    struct Off {
        // The byte plan matches TStubPar, three numbers, a text and a reserve, but the numbers
        // mean different things, so equal sizes do not make the two records interchangeable.
        static constexpr int ShortWgA_um = 0, ShortWgB_um = 4, Ls_pH = 8, AddInfo = 12,
                             Reserved = 268;
    };
    static_assert(Off::Reserved + 244 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.S32(Off::ShortWgA_um, r.ShortWgA_um);
        io.S32(Off::ShortWgB_um, r.ShortWgB_um);
        io.S32(Off::Ls_pH, r.Ls_pH);
        io.Str(Off::AddInfo, 255, r.AddInfo);
        io.Raw(Off::Reserved, r.Reserved);
    }
    ZEL_RECORD_BYTES(TShortPar)
};

// Polynomial coefficient set of the tuner model: rows 0..NH, row i uses COEF[i][0..NF[i]].
struct TMdlParSet {
    // The highest row in use, not a row count: 3 means rows 0 to 3. It must stay at 9 or below
    // because COEF has ten rows.
    Byte NH = 0;
    // The highest column of each row, so 3 means four coefficients and 0 still means one. Values
    // above 9 would point past the row.
    std::array<Byte, 10> NF{};
    double COEF[10][10] = {};

    static constexpr int Size = 811;
    struct Off { static constexpr int NH = 0, NF = 1, COEF = 11; };
    static_assert(Off::COEF + 100 * 8 == Size);

    template <class Io, class Self> static void Visit(Io& io, Self& r)
    {
        io.U8(Off::NH, r.NH);
        io.Raw(Off::NF, r.NF);
        // All 100 places are visited whatever NH and NF say, which keeps the record at a fixed
        // size. Rows follow one another: COEF[1][2] lies at 11 + 8 * 12 = 107, and the last place,
        // COEF[9][9], at 803.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) io.F64(Off::COEF + 8 * (10 * i + j), r.COEF[i][j]);
    }
    ZEL_RECORD_BYTES(TMdlParSet)
};

// These objects are built during static initialisation, so static initialisers in other source
// files must not rely on them.
extern const TTunBasicPar DefTunBasicPar;
extern const TSearchStp DefSearchStp;
extern const TAutoTun DefAutoTun;
extern const TMotChar DefMotChar;
extern const TStubPar DefStubPar;
extern const TShortPar DefShortPar;
extern const TMdlParSet DefPar1;
extern const TMdlParSet DefPar2;
// The tuner and stub-motor parameters before a tuner has reported its own.
TTunSendPar DefaultTunSendPar();

Byte GetAtOn(const TAutoTun& A);
void SetAtOn(TAutoTun& A, Byte On);
// True when any of bits 0-2 of a motor status byte is set.
bool IsMotErr(Byte MotStatus);

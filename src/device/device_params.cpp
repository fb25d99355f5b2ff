/*
 * Supplies the factory values for the fixed and variable parameters and packs three trigger
 * settings into one word. SetDefaults copies both constants into ZmWin, and the setup code uses
 * the getters and setters to reach one part of the word without disturbing the others.
 */
#include "device/device_params.h"
#include "common/numeric_helpers.h"

namespace {
TFixPar MakeDefFixPar()
{
    TFixPar p;
    p.MemVer = 129;
    p.Manuf = QStringLiteral("QUARIX");
    p.Nickname = QStringLiteral("Zelto");
    p.MdlNme = QStringLiteral("QVRT");
    p.IntMdl = QStringLiteral("QVRT");
    p.ModelNo = 1;
    p.ModifNo = 8;
    p.SerNum = 0;
    p.WgA_um = 86360;
    p.WgB_um = 43180;
    p.FnominKHz = 2450000;
    p.IsCoax = 0;
    p.IsNuDaq_Dummy = 0;
    p.IsTuner = 1;
    p.Divider = 32;
    p.Fclk_Hz = 2000000;
    p.TmpMin = 5;
    p.TmpMax = 55;
    p.FmaxSmpl = 200000;
    p.ZelModulBit = 14;
    p.TrgDigIn = 1;
    p.TempChnl = 4;
    p.TempRng = 2;
    return p;
}

TVarPar MakeDefVarPar()
{
    TVarPar v;
    v.Waveform = wfCw;
    v.FdeltaMHz = 61;
    v.FsubstKHz = 2450000;
    v.IsCntOn = 1;
    v.Vrpt = 201;
    v.Trpt = 8;
    // Method 0, pulsed level 50 and rectified level 25: 6400 + 25 = 6425.
    v.TrgMeth_AccLvl = Word((0 << 14) | (50 << 7) | 25);
    v.TcountCw = 20000;
    v.MinMaxTrgLvl = 50;
    v.AutoRun = 1;
    v.FsamplCw = 10000;
    return v;
}
} // namespace

// Built during static initialisation, so static initialisers in other files must not rely on it.
const TFixPar DefFixPar = MakeDefFixPar();
const TVarPar DefVarPar = MakeDefVarPar();

int32_t GetTrgMeth(Word W) { return (W >> 14) & 3; }

void SetTrgMeth(int32_t M, Word& W)
{
    W = Word((Clamp(0, M & 255, 2) << 14) | (W & 0x3FFF));
}

int32_t GetPulsAccLvl(Word W) { return (W & 0x3F80) >> 7; }

void SetPulsAccLvl(int32_t L, Word& W)
{
    // The low byte is taken before the clamp: 300 becomes 44, while -1 becomes 255 and then 100.
    W = Word((Clamp(0, L & 255, 100) << 7) | (W & 0xC07F));
}

Byte GetRectAccLvl(Word W) { return Byte(W & 0x7F); }

void SetRectAccLvl(int32_t L, Word& W)
{
    W = Word((W & 0xFF80) | Clamp(0, L & 255, 100));
}

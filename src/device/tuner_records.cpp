/*
 * Builds the default tuner records and the small helpers for the autotune switch and the motor
 * status. The Make functions fill local records, which then initialise the Def constants at
 * program start. DefaultTunSendPar combines two of those constants, so it must not be called from
 * a static initialiser in another source file, which may run before they are built.
 */
#include "device/tuner_records.h"

namespace {
TTunBasicPar MakeDefTunBasicPar()
{
    TTunBasicPar b;
    b.Manuf = QStringLiteral("QUARIX");
    b.Nickname = QStringLiteral("Zelto");
    b.MdlNme = QStringLiteral("QVRT");
    b.IntMdl = QStringLiteral("QVRT");
    b.ModelNo = 1;
    b.ModifNo = 8;
    b.SerNum = 0;
    b.WgA_um = 86360;
    b.WgB_um = 43180;
    b.FnominKHz = 2450000;
    b.CellType = 1;
    b.pad = {2, 0, 0};
    b.Ltot_um = 260000;
    b.Lcal_um = 127700;
    // Index 0 is a placeholder because stubs count from 1. The stubs stand 42200 um apart: 174500
    // - 132300 = 216700 - 174500.
    b.Din_um = {0, 132300, 174500, 216700};
    return b;
}

TMotChar MakeDefMotChar()
{
    TMotChar m;
    m.Manuf = QStringLiteral("Nanotec");
    m.Model = QStringLiteral("L3518");
    m.WasTout = 0;
    m.MaxSteps = 4540;
    m.MmPerStep = 0.005;
    m.MaxRstSteps = 5450;
    m.InRate = 1600;
    m.OutRate = 1600;
    m.Ramp = 1;
    m.MinRate = 1600;
    m.Nzero = {50, 50, 50};
    m.RstAddIn = 50;
    m.RstAddOut = 50;
    m.RstRate = 800;
    return m;
}

TStubPar MakeDefStubPar()
{
    TStubPar s;
    s.StubDia_um = 20000;
    s.StubRe_um = 7000;
    s.StubZeroExt_um = 2300;
    s.StubChokeInfo = QStringLiteral("PTFE 24/20-18.5+37/20-2.5; PTFE 37/25-16.7");
    return s;
}

TShortPar MakeDefShortPar()
{
    TShortPar s;
    s.ShortWgA_um = 86360;
    s.ShortWgB_um = 43180;
    s.Ls_pH = 2820;
    s.AddInfo = QStringLiteral("KVL dr19pq");
    return s;
}

// Rows fills COEF rows 1 to 3, while row 0 keeps its zeros. NF holds the highest column, so 3
// means four values per row. A table of another shape needs NH, NF, both loops and the parameter
// type changed together.
TMdlParSet MakeParSet(const double (&Rows)[3][4])
{
    TMdlParSet p;
    p.NH = 3;
    p.NF = {0, 3, 3, 3, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) p.COEF[i + 1][j] = Rows[i][j];
    return p;
}

const double Par1Rows[3][4] = {
    {0.104856064, 0.0156392685, -0.00190866259, -0.000353620708},
    {-0.756939936, -0.0641316325, 0.00708661803, 0.00224565683},
    {0.616396371, 0.0583914477, -0.00601363457, -0.00193255454}};
const double Par2Rows[3][4] = {
    {1.23850795, 0.0515001782, -0.00863182899, -0.00440290349},
    {1.52604545, -0.219766251, 0.0421373864, 0.0275197331},
    {10.616361, 0.524073401, -0.0481453371, -0.0453929265}};
} // namespace

const TTunBasicPar DefTunBasicPar = MakeDefTunBasicPar();
const TSearchStp DefSearchStp = {100, 30, 2, 5};
// Values go by field position: off, tolerance 25, no pause or delay, Smooth and WaitRF 1, target
// 0.
const TAutoTun DefAutoTun = {0, 25, 0, 0, 1, 1, 0};
const TMotChar DefMotChar = MakeDefMotChar();
const TStubPar DefStubPar = MakeDefStubPar();
const TShortPar DefShortPar = MakeDefShortPar();
const TMdlParSet DefPar1 = MakeParSet(Par1Rows);
const TMdlParSet DefPar2 = MakeParSet(Par2Rows);

TTunSendPar DefaultTunSendPar()
{
    TTunSendPar p;
    p.Basic = DefTunBasicPar;
    p.M_MmPerStep = DefMotChar.MmPerStep;
    p.M_MaxSteps = DefMotChar.MaxSteps;
    p.M_MaxRstSteps = DefMotChar.MaxRstSteps;
    p.M_InRate = DefMotChar.InRate;
    p.M_OutRate = DefMotChar.OutRate;
    // Set here, not copied from DefMotChar, whose WasTout is 0.
    p.M_TimeOut = 1000;
    p.Enabled = true;
    return p;
}

Byte GetAtOn(const TAutoTun& A) { return A.IsOn; }
void SetAtOn(TAutoTun& A, Byte On) { A.IsOn = On; }
// Higher bits are ignored: status 8 gives false, 10 (8 + 2) gives true.
bool IsMotErr(Byte MotStatus) { return (MotStatus & 7) != 0; }

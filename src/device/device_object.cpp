/*
 * Builds, resets and tears down the single device model that other code reaches through ZmWin.
 * InitDeviceObject drops the old object, stores the build profile, clears the shared tuner state
 * and only then creates the new object and calls SetDefaults, which reads that profile.
 * FreeDeviceObject takes the receive buffer away from the link before the memory goes. Decoding
 * runs through the link in force when there is one, otherwise through the free decoder with
 * presence flags.
 */
#include "device/device_object.h"
#include "device/tuner_state.h"
#include "device/zm_link.h"

TZmWin* ZmWin = nullptr;

namespace {
TBuildProfile& Profile()
{
    static TBuildProfile p;
    return p;
}
} // namespace

const TBuildProfile& DeviceBuildProfile() { return Profile(); }

double CutoffFreqHz(const TFixPar& P)
{
    if (P.IsCoax != 0 || P.WgA_um <= 0) return 0;
    // Half the speed of light in mm/s over the broad side in mm: the default 86360 um is 86.36 mm
    // and gives about 1.736 GHz.
    return 1.49896229e11 / (P.WgA_um / 1000.0);
}

TZmWin::TZmWin()
    : BiTr(std::make_unique<TBilinTransf>()),
      PlaneExt(std::make_unique<TPlaneExt>()),
      LastSwp(std::make_unique<TOneSweep>()),
      Sweeps(std::make_unique<TSweeps>()),
      ContMeaTout(2000)
{
    BiTr->Path = QStringLiteral("Spar.txt");
}

TZmWin::~TZmWin() { FreeMyWin(); }

void TZmWin::SetDefaults()
{
    const TBuildProfile& prof = DeviceBuildProfile();
    // The simulator's model works up to 10 kW; a real device tells its own value.
    PowMax_Win = prof.IsSim() ? 10000 : -1;
    Dq.Init();
    FixPar = DefFixPar;
    f_cutoff = CutoffFreqHz(FixPar);
    UserPowCorr = 1;
    VarPar = DefVarPar;
    FsubstKHzAsked = FsubstKHzBound = VarPar.FsubstKHz;
    Rectif = DefRectif;
    Pulsed = DefPulsed;
    PtsPerSwp = 101;
    DaqStp.OnPeriod_ms = 0;
    DaqStp.OfsPeriodWin_s = 30;
    DaqStp.FPeriod_ms = 0;
    DaqStp.TPeriodWin_s = 30;
    DaqStp.TxPeriod_ms = 0;
    DaqStp.TxMask = 7;
    DaqStp.OnRnge = -1;
    // Taken from Dq, so Dq.Init above has to run first.
    DaqStp.OfsRnge = TRangeE(Dq.Ranges.OfsRnge);
    DaqStp.OfsEqualOn = true;
    DaqStp.AkoOnOff = 2;
    AtunPar.Smooth = 1;
    MaxMag_mU = -2;
    if (TZmLink* L = CurrentLink()) L->PriradZmBuf(&Mdo);
    MotRefreshMs = 1000;
    SrvVerNum = 0;
    SrvInfo = prof.IsSim() ? QStringLiteral("Simulated") : QStringLiteral("Not identified");
    IdFail = false;
}

void TZmWin::FreeMyWin()
{
    // Runs twice on a normal release, from FreeDeviceObject and again from the destructor, so the
    // pointer is tested before use.
    if (Sweeps) Sweeps->Clear();
    Sweeps.reset();
    LastSwp.reset();
    BiTr.reset();
    PlaneExt.reset();
}

void TZmWin::DetermineSrvMismatchAndItsType()
{
    // Version 59 gives type 1 and no mismatch; 57 gives 3 and 61 gives 2, and both set the flag.
    if (SrvVerNum == 60) fSrvMismatchType = 0;
    else if (SrvVerNum < 58) fSrvMismatchType = 3;
    else if (SrvVerNum > 60) fSrvMismatchType = 2;
    else fSrvMismatchType = 1;
    fSrvMismatch = fSrvMismatchType == 2 || fSrvMismatchType == 3;
}

TDekodEnv TZmWin::DekodEnv() const
{
    TDekodEnv e;
    e.f_cutoff = f_cutoff;
    e.PlaneExt = PlaneExt.get();
    e.BiTr = BiTr.get();
    return e;
}

bool TZmWin::DekodMerData(const TMerObjekt& Mo, TZresults& Vysl)
{
    // The address decides, not the content: a copy of Mdo counts as a stored record.
    const bool live = &Mo == &Mdo;
    if (TZmLink* L = CurrentLink()) return L->DekodMerData(Mo, live, Vysl, Nmo, DekodEnv());
    // Without a link nothing has been received; a stored record is complete.
    return DekodMerData(Mo, Vysl, live ? TMerPresence{} : StoredMerPresence);
}

bool TZmWin::DekodMerData(const TMerObjekt& Mo, TZresults& Vysl, const TMerPresence& Flags)
{
    // The leading :: reaches the free function; without it the name would find the member
    // overloads.
    return ::DekodMerData(Mo, Vysl, Nmo, Flags, DekodEnv());
}

void InitDeviceObject(const TBuildProfile& P)
{
    FreeDeviceObject();
    Profile() = P;
    RunState.fill(0);
    SendState.fill(0);
    AtunState.fill(0);
    RunStateBuf.fill(0);
    SendStateBuf.fill(0);
    FullTravelMm = 0;
    InitTunerGlobals();
    ZmWin = new TZmWin();
    ZmWin->SetDefaults();
}

void FreeDeviceObject()
{
    if (!ZmWin) return;
    if (TZmLink* L = CurrentLink()) L->PriradZmBuf(nullptr);
    ZmWin->FreeMyWin();
    delete ZmWin;
    ZmWin = nullptr;
}

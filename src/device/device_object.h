#pragma once
// The PC-side model of the selected device: parameters, sampling setups, the last raw
// and decoded record, sweeps, plane extension, transform, run-loop stop flags, firmware
// identity and the data-acquisition object. Exactly one instance, ZmWin, made by
// InitDeviceObject from each program's main (and test fixtures) and released by
// FreeDeviceObject.
#include "device/bilin_transf.h"
#include "device/build_profile.h"
#include "device/daq_records.h"
#include "device/device_driver.h"
#include "device/device_params.h"
#include "device/measurement_decoder.h"
#include "device/plane_ext.h"
#include "device/sampling_records.h"
#include "device/sweeps.h"
#include <memory>

// 0 newest, 1 older but supported, 2 newer than supported, 3 older than supported.
using TSrvMismatchType = Byte;

class TZmWin {
public:
    // Create: the owned objects, ContMeaTout 2000; everything else zero.
    TZmWin();
    ~TZmWin();
    TZmWin(const TZmWin&) = delete;
    TZmWin& operator=(const TZmWin&) = delete;

    void SetDefaults();
    // Releases the owned objects; the instance itself goes with FreeDeviceObject.
    void FreeMyWin();

    bool SrvMismatch() const { return fSrvMismatch; }
    TSrvMismatchType SrvMismatchType() const { return fSrvMismatchType; }
    // Classifies SrvVerNum against the supported versions 58..60.
    void DetermineSrvMismatchAndItsType();

    // Decodes one raw record into Vysl with this object's cut-off, plane extension and
    // transform, in the record form of the link in force. Mo is the record just
    // received when it is Mdo itself, otherwise a stored record of a sweep.
    bool DekodMerData(const TMerObjekt& Mo, TZresults& Vysl);
    // CAN form with explicit presence flags (StoredMerPresence for sweep records).
    bool DekodMerData(const TMerObjekt& Mo, TZresults& Vysl, const TMerPresence& Flags);
    TDekodEnv DekodEnv() const;

    bool fSrvMismatch = false;
    TSrvMismatchType fSrvMismatchType = 0;
    std::unique_ptr<TBilinTransf> BiTr;
    TOperMode OperMode_Win = opmBin;
    TFixPar FixPar;
    double PowMax_Win = 0;   // peak working power in W, -1 until read
    Byte HwEIP_Win = 0;      // non-zero: Ethernet interface
    TVarPar VarPar;
    // The substitute frequency as the setup or the user asked for it, and the
    // bound of it that was last put in effect (VarPar.FsubstKHz). A changed
    // nominal frequency or tolerance only bounds the request: it stays the
    // setting until the value in effect is changed otherwise.
    int32_t FsubstKHzAsked = 0;
    int32_t FsubstKHzBound = 0;
    Word MotRefreshMs = 0;
    TTestData TestData;
    bool PcComErr = false;   // the last record wait timed out or failed
    TMerObjekt Mdo{};        // raw record buffer the link fills
    Word Nmo = 0;            // read position in Mdo
    TZresults Res;
    std::unique_ptr<TPlaneExt> PlaneExt;
    std::unique_ptr<TOneSweep> LastSwp;
    std::unique_ptr<TSweeps> Sweeps;
    bool Skonci = false, MaKoncit = false, MozeKoncit = false, ImmedStop = false;
    int32_t PtsPerSwp = 0;   // 1..20001
    TPulsed Pulsed;
    TRectif Rectif;
    bool Btest = false;
    double f_cutoff = 0;     // Hz; 0 for a coaxial device
    Word ContMeaTout = 0;    // ms
    float UserPowCorr = 0;   // 1 = none
    bool IdFail = false;
    Word SrvVerNum = 0;
    QString SrvInfo;
    TDaq Dq;
    TDaqStp_win DaqStp;
};

// Waveguide cut-off c / 2a in Hz; 0 for a coaxial device and for a broad side that
// is not positive (treated as coaxial rather than dividing by zero).
double CutoffFreqHz(const TFixPar& P);

extern TZmWin* ZmWin;

// Makes the tuner globals and the one device object for the program's link and
// edition (InitTunerGlobals, TZmWin::Create, SetDefaults). Calling it again replaces
// the object.
void InitDeviceObject(const TBuildProfile& Profile);
void FreeDeviceObject();
// The profile of the last InitDeviceObject (CAN, full edition before that).
const TBuildProfile& DeviceBuildProfile();

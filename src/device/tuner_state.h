#pragma once
// Tuner state beside the device object (one set per program) and the remembered run,
// send and autotune states of the bus device list.
#include "device/tuner_records.h"
#include <array>

class TIniFile;

// One byte per bus-list position 1..20 (index 0 unused).
using TZmStateArr = std::array<Byte, 21>;

// What a motor record tells of the stubs: their positions and the motor status.
struct TMotorReport {
    TMotPos StubPos{};       // stub positions in motor steps
    Byte MS1 = 0, MS2 = 0;   // motor status bytes
    Byte MotErrBits = 0;     // MS2 and 7, bit 3 a failed read of the positions
};

// The tuner state the tuner windows show and change. The program has one
// (ProgramTuner), which the device commands read and write under the names below;
// a window is handed the one it works on.
struct TTunerData {
    TTunSendPar TunSendPar{};   // tuner and stub-motor parameters of the selected device
    TMotPos StubTarg{};         // stub targets in motor steps
    TMotPos StubPos{};          // stub positions in motor steps, as last reported
    Byte MS1 = 0, MS2 = 0;      // motor status bytes of the last motor frame
    Byte MotErrBits = 0;        // MS2 and 7, bit 3 a failed read of the positions
    TAutoTun AtunPar{};
    TSearchStp SrchStp{};
    double FullTravelMm = 0;    // M_MaxSteps x M_MmPerStep
    int32_t MaxMag_mU = -1;     // -1 at start, -2 after SetDefaults: not yet read
    TZmStateArr RunState{}, SendState{}, AtunState{};
    TZmStateArr RunStateBuf{}, SendStateBuf{};

    // The stubs as the last motor record left them.
    TMotorReport Motors() const { return {StubPos, MS1, MS2, MotErrBits}; }
};

// The program's tuner state.
TTunerData& ProgramTuner();

extern TTunSendPar& TunSendPar;
extern TMotPos& StubTarg;
extern TMotPos& StubPos;
extern Byte& MS1;
extern Byte& MS2;
extern Byte& MotErrBits;
extern TAutoTun& AtunPar;
extern TSearchStp& SrchStp;
extern double& FullTravelMm;
extern int32_t& MaxMag_mU;
extern TZmStateArr &RunState, &SendState, &AtunState;
extern TZmStateArr &RunStateBuf, &SendStateBuf;

// Factory tuner state into T.
void InitTunerState(TTunerData& T);
// The same for the program's; runs before the device object exists.
void InitTunerGlobals();
// Copies RunState and SendState into their backups.
void ZapisRunSendDoBufferov();
// "RunStatus"i and "SendStatus"i of position Index (1..Count for 0) into section "ZeltoForm".
void ZapisRunSendDoIni(int Index, int Count, TIniFile& Ini);

// The tuner view's two step sizes: the cube root of MaxSteps and its square, rounded.
void SplitMaxSteps(Word MaxSteps, Word& Small, Word& Large);
// After new tuner data in T: its travel, step sizes, positions kept inside the
// travel, targets set to the positions.
void ApplyMotorRange(TTunerData& T, Word& Small, Word& Large);

#pragma once
// Tuner state beside the device object (one set per program) and the remembered run,
// send and autotune states of the bus device list.
#include "device/tuner_records.h"
#include <array>

class TIniFile;

// One byte per bus-list position 1..20 (index 0 unused).
using TZmStateArr = std::array<Byte, 21>;

extern TTunSendPar TunSendPar;   // tuner and stub-motor parameters of the selected device
extern TMotPos StubTarg;         // stub targets in motor steps
extern TMotPos StubPos;          // stub positions in motor steps, as last reported
extern Byte MS1, MS2;            // motor status bytes of the last motor frame
extern Byte MotErrBits;          // MS2 and 7
extern TAutoTun AtunPar;
extern TSearchStp SrchStp;
extern double FullTravelMm;      // M_MaxSteps x M_MmPerStep
extern int32_t MaxMag_mU;        // -1 at start, -2 after SetDefaults: not yet read
extern TZmStateArr RunState, SendState, AtunState;
extern TZmStateArr RunStateBuf, SendStateBuf;

// Factory tuner state; runs before the device object exists.
void InitTunerGlobals();
// Copies RunState and SendState into their backups.
void ZapisRunSendDoBufferov();
// "RunStatus"i and "SendStatus"i of position Index (1..Count for 0) into section "ZeltoForm".
void ZapisRunSendDoIni(int Index, int Count, TIniFile& Ini);

// The tuner view's two step sizes: the cube root of MaxSteps and its square, rounded.
void SplitMaxSteps(Word MaxSteps, Word& Small, Word& Large);
// After new tuner data: travel, step sizes, positions kept inside the travel, targets
// set to the positions.
void ApplyMotorRange(Word& Small, Word& Large);

#pragma once
// The simulated tuner's description block and the tuner state it shares with the
// device object. Both are plain records handed to the model by reference, so the
// program can later keep them inside the device object.
#include "common/constants.h"
#include "device/device_params.h"
#include "device/sampling_records.h"
#include "device/tuner_records.h"
#include <functional>

struct complex;

// Identity, geometry, motor, stub, short and coefficient records of the tuner,
// plus the search settings, the largest magnitude to tune and the user's maximum
// insertion that every source of the description also sets.
struct TTunerDescr {
    TTunSendPar TunSendPar;  // the motor part (M_...) is derived, never read
    TMotChar TunMotChar;
    TStubPar TunStubPar;
    TShortPar TunShortPar;
    TMdlParSet Par1;
    TMdlParSet Par2;
    TSearchStp SrchStp;
    int32_t MaxMag_mU = -1;
    double UserMax_mm = -1;  // 0 or less: the motor's full travel

    // The factory defaults of the tuner globals and the model records.
    static TTunerDescr Defaults();
};

// Stub targets and positions and the autotune switches of the tuner.
struct TTunerState {
    TMotPos StubTarg{};
    TMotPos StubPos{};
    TAutoTun AtunPar;
    double FullTravelMm = 0;
    static TTunerState Defaults();
};

// The parts of the device object that the model reads and writes.
struct TModelDevice {
    TFixPar FixPar = DefFixPar;
    TVarPar VarPar = DefVarPar;
    TRectif Rectif = DefRectif;
    TPulsed Pulsed = DefPulsed;
    double f_cutoff = 0;
    float UserPowCorr = 1;
    TRflKanD TestDataVn{};
    // The bilinear transform when it is active (empty otherwise): the reflection at f,
    // converted from input to load when InputToLoad, else from load to input.
    std::function<complex(const complex&, double, bool)> BilinTransform;
    static TModelDevice Defaults();
};

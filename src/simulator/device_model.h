#pragma once
// The simulated device: a load (DUT), the tuner model and simulated power,
// frequency and temperature, turned into one serial measurement record per call.
// No widgets: the model window reads its controls into this object.
#include "common/complex_math.h"
#include "simulator/tuner_model.h"
#include <array>
#include <functional>
#include <vector>

// Animation of the DUT reflection along a spiral or arc.
struct TAnimRho {
    bool Active = false;
    double Rc = 0, R1 = 0, R2 = 0;       // centre radius, start and stop magnitude
    double Fc = 0, F1 = 0, F2 = 0;       // centre, start and stop phase in degrees
    double Rstep = 0, Fstep = 0;
    double Ma = 0, Fa = 0;               // current magnitude and phase
    complex RhoC;                        // centre
    int32_t i_meas = 0, MeasPerPosit = 1;
};

// One row of a results text file.
struct TFileResults {
    double f_MHz = 0, Mag = 0, Pha_dg = 0, Pi_W = 0, Pr_W = 0, Temp_C = 0;
    Byte Err = 0;
    double MagL = 0, PhaL_dg = 0;
    std::array<double, 3> St_mm{};
};

// DUT sources in the order of the window's type list; File is not offered there.
enum TDutType : int { dutDefined = 0, dutMatch = 1, dutAnimated = 2, dutPlot = 3, dutFile = 4 };

inline constexpr int kMdoSize = 31;
using TMdoBuf = std::array<Byte, kMdoSize>;

// Power as a 16-bit mantissa and an exponent byte (exponent + 10).
void PackPower(double P, Word& Mantissa, Byte& ExpByte);
double RectifShape(double X);
double PulseShape(double X);
// One step of a 1-D animation; with Reverse, Start and Stop swap at the end of the range.
double AnimStep1D(double& Start, double& Stop, bool Reverse, double Step, double Cur);

class TZeModel {
public:
    // Uniform gives numbers in [0, 1); empty means a generator seeded from the clock.
    TZeModel(TTunerDescr& D, TTunerState& St, TModelDevice& Dev,
             std::function<double()> Uniform = {});

    // Writes one record into Mdo; returns its length (29, or 31 with the optional pair).
    int32_t GetMobBytesAndTune(SmallInt Avg, TMdoBuf& Mdo);
    void SetSmpl(bool Nuluj);
    void GetFreAndRo(SmallInt Avg, double& F, complex& Rinp, complex& Rloa);
    complex NoiseRho(SmallInt Avg, double Radius);
    double SimPower(SmallInt Avg);
    double SimTemperature();
    double SimFrequency();
    complex AnimRhoNow();
    void AnimStep();
    bool IsSampled() const;
    int32_t SamplesPerBurst() const;
    void SetRandom(std::function<double()> Uniform);

    TTunerModel Tuner;

    // Window fields
    double Mg11 = 0.2, Rloss = 0, Swr = 1, Faza = 33, AddLineLength = 0;
    Byte ErrByte = 0, FreErrB = 0, TempErrB = 0;
    TAnimRho AnimRho;
    int32_t WaitCyclesCount = 0;
    int32_t smpl = 0;
    bool PValid = false;
    int32_t nFileRes = 0;
    std::vector<TFileResults> ResArray;
    complex SimulRo;
    double Runcert = 0, f_Hz = 2.45e9, Funcert = 0, Pow = 5678, Paver = 0, Puncert = 5;
    double Temp = 25, Tuncert = 0;
    int DutType = dutDefined;
    bool AddLine = false;        // "Add Line Length"
    bool NoSpiral = false;       // "Do not spiral"
    bool ReverseMag = false, ReversePha = false;

    std::function<void()> OnFileEnd;  // the last row of the results file was sent
    // The busy pause between records; replaceable so that tests never spin.
    std::function<void(int32_t)> BusyPause;

private:
    int32_t FileRecord(TMdoBuf& Mdo);
    complex SimInputRho(SmallInt Avg);
    void InputToLoadRho(const complex& Rm, complex& Rinp, complex& Rloa);
    double U();
    std::function<double()> uniform_;
};

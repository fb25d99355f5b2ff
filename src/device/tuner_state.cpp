/*
 * Owns the program's tuner state and resets it, fits it to the motor travel and saves the run and
 * send states. The global names are references into that one object, so a write through either is
 * seen by both. Functions taking T also work on a separate state.
 */
#include "device/tuner_state.h"
#include "common/numeric_helpers.h"
#include "platform/ini_file.h"
#include <algorithm>
#include <cmath>

namespace {
// The names below are bound to its parts at compile time, before any static
// initialisation could read them.
TTunerData g_program;
} // namespace

TTunerData& ProgramTuner() { return g_program; }

TTunSendPar& TunSendPar = g_program.TunSendPar;
TMotPos& StubTarg = g_program.StubTarg;
TMotPos& StubPos = g_program.StubPos;
Byte& MS1 = g_program.MS1;
Byte& MS2 = g_program.MS2;
Byte& MotErrBits = g_program.MotErrBits;
TAutoTun& AtunPar = g_program.AtunPar;
TSearchStp& SrchStp = g_program.SrchStp;
double& FullTravelMm = g_program.FullTravelMm;
int32_t& MaxMag_mU = g_program.MaxMag_mU;
TZmStateArr& RunState = g_program.RunState;
TZmStateArr& SendState = g_program.SendState;
TZmStateArr& AtunState = g_program.AtunState;
TZmStateArr& RunStateBuf = g_program.RunStateBuf;
TZmStateArr& SendStateBuf = g_program.SendStateBuf;

// FullTravelMm and the run, send and autotune arrays are left alone; the travel is worked out
// later by ApplyMotorRange.
void InitTunerState(TTunerData& T)
{
    T.TunSendPar = DefaultTunSendPar();
    T.StubTarg.fill(0);
    T.StubPos.fill(0);
    T.MS1 = 0;
    T.MS2 = 0;
    T.MotErrBits = 0;
    T.AtunPar = DefAutoTun;
    T.SrchStp = DefSearchStp;
    T.MaxMag_mU = -1;
}

void InitTunerGlobals() { InitTunerState(g_program); }

void ZapisRunSendDoBufferov()
{
    RunStateBuf = RunState;
    SendStateBuf = SendState;
}

void SplitMaxSteps(Word MaxSteps, Word& Small, Word& Large)
{
    // log10(0) is -inf: X becomes 0 and both steps 0, which the view shows as such.
    double X = std::pow(10.0, std::log10(double(MaxSteps)) / 3);
    // For 4540 steps X is about 16.56, so Small is 17 and Large 274; Large comes from the
    // unrounded X, not from 17 * 17.
    Small = Word(Clamp(0, int32_t(RoundLim(X, 65535)), 65535));
    Large = Word(Clamp(0, int32_t(RoundLim(X * X, 65535)), 65535));
}

void ApplyMotorRange(TTunerData& T, Word& Small, Word& Large)
{
    T.FullTravelMm = T.TunSendPar.M_MaxSteps * T.TunSendPar.M_MmPerStep;
    SplitMaxSteps(T.TunSendPar.M_MaxSteps, Small, Large);
    // Positions are 16-bit signed: a travel beyond 32767 steps cannot be stored in them.
    const int32_t Hi = Clamp(0, T.TunSendPar.M_MaxSteps, 32767);
    // With 4540 steps a position of 5000 becomes 4540 and a negative one 0. This must precede the
    // copy below, so that the targets are inside the travel too.
    for (int i = 1; i <= 3; ++i) T.StubPos[size_t(i)] = SmallInt(Clamp(0, T.StubPos[size_t(i)], Hi));
    T.StubTarg = T.StubPos;
}

void ZapisRunSendDoIni(int Index, int Count, TIniFile& Ini)
{
    // Index 3 writes position 3 whatever Count is; Index 0 with Count 5 writes 1 to 5. A negative
    // Index or one above 20 writes nothing.
    const int from = Index != 0 ? Index : 1;
    const int to = Index != 0 ? Index : Count;
    for (int i = std::max(from, 1); i <= to && i < int(RunState.size()); ++i) {
        Ini.WriteInteger(QStringLiteral("ZeltoForm"), QStringLiteral("RunStatus") + QString::number(i), RunState[size_t(i)]);
        Ini.WriteInteger(QStringLiteral("ZeltoForm"), QStringLiteral("SendStatus") + QString::number(i), SendState[size_t(i)]);
    }
}

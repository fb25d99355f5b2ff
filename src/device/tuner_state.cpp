#include "device/tuner_state.h"
#include "common/numeric_helpers.h"
#include "platform/ini_file.h"
#include <algorithm>
#include <cmath>

TTunSendPar TunSendPar;
TMotPos StubTarg{};
TMotPos StubPos{};
Byte MS1 = 0, MS2 = 0;
Byte MotErrBits = 0;
TAutoTun AtunPar;
TSearchStp SrchStp;
double FullTravelMm = 0;
int32_t MaxMag_mU = -1;
TZmStateArr RunState{}, SendState{}, AtunState{};
TZmStateArr RunStateBuf{}, SendStateBuf{};

void InitTunerGlobals()
{
    TunSendPar.Basic = DefTunBasicPar;
    TunSendPar.M_MmPerStep = DefMotChar.MmPerStep;
    TunSendPar.M_MaxSteps = DefMotChar.MaxSteps;
    TunSendPar.M_MaxRstSteps = DefMotChar.MaxRstSteps;
    TunSendPar.M_InRate = DefMotChar.InRate;
    TunSendPar.M_OutRate = DefMotChar.OutRate;
    TunSendPar.M_TimeOut = 1000;
    TunSendPar.Enabled = true;
    StubTarg.fill(0);
    StubPos.fill(0);
    MS1 = 0;
    MS2 = 0;
    MotErrBits = 0;
    AtunPar = DefAutoTun;
    SrchStp = DefSearchStp;
    MaxMag_mU = -1;
}

void ZapisRunSendDoBufferov()
{
    RunStateBuf = RunState;
    SendStateBuf = SendState;
}

void SplitMaxSteps(Word MaxSteps, Word& Small, Word& Large)
{
    // log10(0) is -inf: X becomes 0 and both steps 0, which the view shows as such.
    double X = std::pow(10.0, std::log10(double(MaxSteps)) / 3);
    Small = Word(Clamp(0, int32_t(RoundLim(X, 65535)), 65535));
    Large = Word(Clamp(0, int32_t(RoundLim(X * X, 65535)), 65535));
}

void ApplyMotorRange(Word& Small, Word& Large)
{
    FullTravelMm = TunSendPar.M_MaxSteps * TunSendPar.M_MmPerStep;
    SplitMaxSteps(TunSendPar.M_MaxSteps, Small, Large);
    // Positions are 16-bit signed: a travel beyond 32767 steps cannot be stored in them.
    const int32_t Hi = Clamp(0, TunSendPar.M_MaxSteps, 32767);
    for (int i = 1; i <= 3; ++i) StubPos[size_t(i)] = SmallInt(Clamp(0, StubPos[size_t(i)], Hi));
    StubTarg = StubPos;
}

void ZapisRunSendDoIni(int Index, int Count, TIniFile& Ini)
{
    const int from = Index != 0 ? Index : 1;
    const int to = Index != 0 ? Index : Count;
    for (int i = std::max(from, 1); i <= to && i < int(RunState.size()); ++i) {
        Ini.WriteInteger(QStringLiteral("ZeltoForm"), QStringLiteral("RunStatus") + QString::number(i), RunState[size_t(i)]);
        Ini.WriteInteger(QStringLiteral("ZeltoForm"), QStringLiteral("SendStatus") + QString::number(i), SendState[size_t(i)]);
    }
}

/*
 * Holds plain values whose initialisers already describe a 0..1 span, so a record is usable before
 * ReadOsStp runs and can supply that call's defaults.
 */
#pragma once
// Setup records of an axis, its units and the limit line, and their INI keys.
#include "plots/draw_types.h"
#include <QString>
#include <array>
#include <cstdint>

class TIniFile;

using TUnitInterv = int32_t;   // 0..3

struct TOsData {
    double MinDflt = 0, MaxDflt = 1;
    double MinAsk = 0, MaxAsk = 1;
    // Not stored in the INI section; ReadOsStp sets it from MinAsk and MaxAsk.
    double LastMin = 0, LastMax = 1;
    bool UseDflt = true;
    QString Meno;
    QString Jedn;
    TUnitInterv Nunit = 0;
    // Neither written nor read by the INI functions, so it survives ReadOsStp unchanged.
    double Nasob = 1;
    bool Bcele = false;
    bool Blin = true;
    bool Bfine = false;
    bool Bshort = false;
};
using TOsSetup = TOsData;

struct TUnits {
    int32_t Pocet = 1;
    std::array<QString, 4> Nazov;
    std::array<double, 4> Prevod = {1, 1, 1, 1};
};

struct TLimData {
    bool Vi = false;
    double V = 0;
    int32_t St = psDot;
    int32_t Wi = 1;
    TColor Co = clFuchsia;
};

struct TRozne {
    TLimData Lim;
    int32_t Zoom = 0;
};

void WriteOsStp(TIniFile& Ini, const QString& Section, const TOsData& Stp);
void ReadOsStp(TIniFile& Ini, const QString& Section, TOsData& Stp);

/*
 * Holds the tables and built-in defaults that describe each display type, indexed by the type
 * number. The name and unit tables are filled during static initialisation, so they must not be
 * read from the initialisers of other source files. The default functions build a fresh setup per
 * call, and the order of the entries has to agree across the tables and switches.
 */
#include "plots/display_types.h"

// Can be changed at run time; TDispl::ReadStp replaces a stored type that is outside this set.
TSetOfDisp OfferedDisplays = StandardDisplays;
TSetOsiX OfferedXAxes = StandardXAxes;

const std::array<QString, DisplayTypeCount> DisplayNames = {
    "Mag", "LogMag", "VSWR", "Phase", "Polar", "Z-Smith", "Y-Smith", "Oven", "LogPolar", "SwrPolar",
    "Power", "LogPower", "Volts", "LogVolts", "Delay", "Freq", "True TDR", "Abs TDR", "Log TDR", "VSWR TDR"};

// An ampersand marks the shortcut letter, and these letters have to stay distinct. The captions
// without one belong to types outside StandardDisplays.
const std::array<QString, DisplayTypeCount> DisplayMenuCaptions = {
    "&Mag", "&LogMag", "V&SWR", "Ph&ase", "&Polar", "&Z-Smith", "&Y-Smith", "&Oven", "LogPolar", "SwrPolar",
    "Po&wer", "LogPow&er", "Volts", "LogVolts", "Delay", "&Freq", "True TDR", "Abs TDR", "Log TDR", "VSWR TDR"};

const std::array<QString, DisplayTypeCount> TraceNames = {
    "Mag", "dB", "SWR", "Pha", "Refl", "Refl", "Refl", "Refl", "Refl", "Refl",
    "Pinc", "Pinc", "V1", "V1", "Delay", "Freq", "TDR", "TDR", "TDR", "TDR"};

// Names the quantity in which the limit is given, so it has to match TDispl::LimValueOfMag: type 7
// takes a VSWR, although its trace is a reflection.
const std::array<QString, DisplayTypeCount> LimitTitles = {
    "Mag", "LogMag", "VSWR", "Phase", "Radius", "Radius", "Radius", "VSWR", "LogMag", "VSWR",
    "Power", "LogPower", "Volts", "LogVolts", "Delay", "MHz", "TDR", "TDR", "LogMag", "VSWR"};

namespace {
TUnits One(const QString& Text, double Factor)
{
    TUnits u;
    u.Pocet = 1;
    u.Nazov[0] = Text;
    u.Prevod[0] = Factor;
    return u;
}

std::array<TUnits, DisplayTypeCount> MakeYUnits()
{
    std::array<TUnits, DisplayTypeCount> a;
    a.fill(One("", 1));
    a[1] = One("dB", 1);
    a[3] = One("Deg", 1);
    a[10].Pocet = 4;
    a[10].Nazov = {"uW", "mW", "W", "kW"};
    // Factors from the base unit, here W: 2 W times 1000 gives 2000 mW.
    a[10].Prevod = {1000000, 1000, 1, 0.001};
    a[11].Pocet = 3;
    a[11].Nazov = {"dBm", "dBW", "dBkW", ""};
    // The factors apply to power before the logarithm: 0.001 lowers the level by 30 dB, the step
    // from dBm to dBW. Pocet is 3, so the fourth slot is only filler.
    a[11].Prevod = {1, 0.001, 1e-06, 1};
    a[15] = One("MHz", 1e-06);
    return a;
}

std::array<TUnits, XAxisTypeCount> MakeXUnits()
{
    std::array<TUnits, XAxisTypeCount> a;
    a.fill(One("", 1));
    return a;
}

// Carries two spans, the default and the asked one. UseDflt starts true, so the default span is in
// force until the asked one is chosen.
TOsData Axis(const QString& Meno, const QString& Jedn, double MinD, double MaxD, double MinA, double MaxA,
             int32_t Nunit)
{
    TOsData s;
    s.Meno = Meno;
    s.Jedn = Jedn;
    s.MinDflt = MinD;
    s.MaxDflt = MaxD;
    s.MinAsk = MinA;
    s.MaxAsk = MaxA;
    s.Nunit = Nunit;
    s.UseDflt = true;
    s.Bcele = false;
    s.Blin = true;
    s.Bfine = true;
    s.Bshort = false;
    s.Nasob = 1;
    s.LastMin = s.LastMax = 0;
    return s;
}
} // namespace

const std::array<TUnits, DisplayTypeCount> YUnits = MakeYUnits();
const std::array<TUnits, XAxisTypeCount> XUnits = MakeXUnits();

TPlotClass PlotClassOf(TDispInterv T)
{
    switch (T) {
    case 4: return pcCirc;
    case 5: return pcZSmith;
    case 6: return pcYSmith;
    case 7: return pcOven;
    default: return pcRaster;
    }
}

TDispInterv LowestOffered(TSetOfDisp Set)
{
    for (TDispInterv t = 0; t < DisplayTypeCount; ++t)
        if (InSet(Set, t)) return t;
    return 0;
}

TOsData YAxisDefault(TDispInterv T)
{
    switch (T) {
    case 0: return Axis("Mag", "", 0, 1, 0, 0.25, 0);
    case 1: return Axis("LogMag", "dB", -80, 0, -40, 0, 0);
    case 2: return Axis("VSWR", "", 1, 5, 1, 2, 0);
    case 3: return Axis("Phase", "Deg", -180, 180, -90, 90, 0);
    // TCircRaster takes its radius from the upper ends: 1 by default, 0.25 when the asked span is
    // used.
    case 4: return Axis("Im S11", "", -1, 1, -0.25, 0.25, 0);
    case 5:
    case 6: return Axis("", "", -1, 1, -0.25, 0.25, 0);
    case 7: return Axis("Oven", "", -1, 1, -0.25, 0.2, 0);
    case 10: return Axis("Power", "W", 0, 10000, 0, 6000, 2);
    case 11: return Axis("LogPower", "dB", 30, 70, 30, 70, 2);
    case 15: return Axis("Freq", "MHz", 800, 2600, 2425, 2475, 0);
    // Types never shown: a plain span under their own name.
    default: return Axis(T >= 0 && T < DisplayTypeCount ? DisplayNames[size_t(T)] : QString(), "", 0, 1, 0, 1, 0);
    }
}

TOsData XAxisDefault(OxInterv K)
{
    switch (K) {
    case 3: return Axis("Points", "", 0, 100, 0, 10, 0);
    // The zero span is a placeholder for the polar plot, which sets both axes to minus and plus
    // its radius.
    case 4: return Axis("Re S11", "", 0, 0, 0, 0, 0);
    default: return Axis("", "", 0, 100, 0, 100, 0);
    }
}

// Limit values are in the unit of the type, such as 2450 MHz for 15, and the line starts hidden.
// Magnitude types left at 0 receive theirs from entry 0 when TDispl spreads the shared magnitude.
TRozne LimitDefault(TDispInterv T)
{
    TRozne r;
    r.Lim.Vi = false;
    r.Lim.St = psDot;
    r.Lim.Wi = 1;
    r.Lim.Co = clFuchsia;
    r.Zoom = 0;
    switch (T) {
    case 0: r.Lim.V = 0.12; break;
    case 2: r.Lim.V = 1; break;
    case 3: r.Lim.V = 48; break;
    case 5: r.Zoom = 3; break;
    case 7: r.Lim.V = 2.8; break;
    case 10: r.Lim.V = 1000; break;
    case 11: r.Lim.V = 35; break;
    case 15: r.Lim.V = 2450; break;
    default: r.Lim.V = 0; break;
    }
    return r;
}

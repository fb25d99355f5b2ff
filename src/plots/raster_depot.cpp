/*
 * Holds axis setups, limit line and zoom per display type and moves them between the built-in
 * defaults, an INI file and live limit lines. A depot needs InitRasterDepot before ReadDepotStp,
 * which hands the values already held to the INI reads as defaults. Reading and writing build
 * their section names with the same two helpers, so an entry is found again under its type number.
 * The StoreLim functions bring the state of a limit line back into the slot of its type.
 */
#include "plots/raster_depot.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "platform/ini_file.h"
#include "plots/lim_line.h"

TDispInterv NewDisplayType = 4;

TRasterDepot& DefaultRasterDepot()
{
    // The lambda runs once, on the first call. Later calls return the same object, so changes made
    // through the reference last for the rest of the run.
    static TRasterDepot d = [] {
        TRasterDepot x;
        InitRasterDepot(x);
        return x;
    }();
    return d;
}

void InitRasterDepot(TRasterDepot& Depot)
{
    for (OxInterv k = 0; k < XAxisTypeCount; ++k) Depot.DepotX[size_t(k)] = XAxisDefault(k);
    for (TDispInterv j = 0; j < DisplayTypeCount; ++j) {
        Depot.DepotY[size_t(j)] = YAxisDefault(j);
        Depot.DepotIne[size_t(j)] = LimitDefault(j);
    }
}

void CopyRasterDepot(TRasterDepot& Dest, const TRasterDepot& Src)
{
    // Changed is not copied, so Dest keeps its own flag.
    Dest.DepotX = Src.DepotX;
    Dest.DepotY = Src.DepotY;
    Dest.DepotIne = Src.DepotIne;
}

QString DepotXSection(const QString& Section, OxInterv K) { return Section + " DepotX_" + QString::number(K); }
QString DepotYSection(const QString& Section, TDispInterv J) { return Section + " DepotY_" + QString::number(J); }

void WriteDepotStp(const TRasterDepot& Depot, TIniFile& Ini, const QString& Section)
{
    // Only offered types are written, whereas reading goes through all of them.
    for (OxInterv k = 0; k < XAxisTypeCount; ++k)
        if (InSet(OfferedXAxes, k)) WriteOsStp(Ini, DepotXSection(Section, k), Depot.DepotX[size_t(k)]);
    for (TDispInterv j = 0; j < DisplayTypeCount; ++j) {
        if (!InSet(OfferedDisplays, j)) continue;
        const QString s = DepotYSection(Section, j);
        WriteOsStp(Ini, s, Depot.DepotY[size_t(j)]);
        const TRozne& r = Depot.DepotIne[size_t(j)];
        // The limit and zoom keys share the section of the Y axis setup.
        Ini.WriteBool(s, "LimVisible", r.Lim.Vi);
        Ini.WriteString(s, "LimValue", FloatToStrTidy(r.Lim.V));
        Ini.WriteInteger(s, "LimStyle", r.Lim.St);
        Ini.WriteInteger(s, "LimWidth", r.Lim.Wi);
        Ini.WriteInteger(s, "LimColor", r.Lim.Co);
        Ini.WriteInteger(s, "Zoom", r.Zoom);
    }
}

void ReadDepotStp(TRasterDepot& Depot, TIniFile& Ini, const QString& Section)
{
    for (OxInterv k = 0; k < XAxisTypeCount; ++k) ReadOsStp(Ini, DepotXSection(Section, k), Depot.DepotX[size_t(k)]);
    for (TDispInterv j = 0; j < DisplayTypeCount; ++j) {
        const QString s = DepotYSection(Section, j);
        ReadOsStp(Ini, s, Depot.DepotY[size_t(j)]);
        TRozne& r = Depot.DepotIne[size_t(j)];
        r.Lim.Vi = Ini.ReadBool(s, "LimVisible", r.Lim.Vi);
        // Without the key the current limit stays and nothing is parsed.
        if (Ini.ValueExists(s, "LimValue")) {
            int32_t err = 0;
            r.Lim.V = StrToFloatLim(Ini.ReadString(s, "LimValue", ""), false, err, r.Lim.V, -1e38, 1e38);
        }
        int32_t st = Ini.ReadInteger(s, "LimStyle", r.Lim.St);
        // The invisible style would hide the line for good.
        if (st == psClear) st = psDot;
        r.Lim.St = PenStyleOf(st);
        // This second test looks at the style PenStyleOf returned, so psClear gets through neither
        // as a number nor as a result.
        if (r.Lim.St == psClear) r.Lim.St = psDot;
        // Widths outside 1..11 move to the nearer bound: 0 becomes 1 and 20 becomes 11.
        r.Lim.Wi = Clamp(1, Ini.ReadInteger(s, "LimWidth", r.Lim.Wi), 11);
        r.Lim.Co = Ini.ReadInteger(s, "LimColor", r.Lim.Co);
        r.Zoom = Clamp(0, Ini.ReadInteger(s, "Zoom", r.Zoom), 4);
    }
    // The Mag display always spans 0..1 by default, whatever a file says.
    Depot.DepotY[0].MinDflt = 0;
    Depot.DepotY[0].MaxDflt = 1;
}

void StoreLimPen(TRasterDepot& Depot, const TLimLine& Lim, TDispInterv ty)
{
    // A type outside the tables is ignored. Otherwise only the pen's three values change;
    // visibility, value and zoom stay.
    if (ty < 0 || ty >= DisplayTypeCount) return;
    TLimData& d = Depot.DepotIne[size_t(ty)].Lim;
    d.St = Lim.LimPen.Style;
    d.Wi = Lim.LimPen.Width;
    d.Co = Lim.LimPen.Color;
}

void StoreLimVisible(TRasterDepot& Depot, const TLimLine& Lim, TDispInterv ty)
{
    if (ty < 0 || ty >= DisplayTypeCount) return;
    Depot.DepotIne[size_t(ty)].Lim.Vi = Lim.IsVisible();
}

void StoreLimValue(TRasterDepot& Depot, const TLimLine& Lim, TDispInterv ty)
{
    if (ty < 0 || ty >= DisplayTypeCount) return;
    Depot.DepotIne[size_t(ty)].Lim.V = Lim.Value();
}

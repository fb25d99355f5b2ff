/*
 * Runs the contents of a display window across changes of display type. A switch first stores the
 * axes and limit line of the old plot in the depot, then builds a new plot from the entries of the
 * new type and refills the trace list. Limits of the reflection types are held as plain magnitudes
 * and converted to the unit of each type on the way to and from the depot, so a limit set in one
 * display appears in the others.
 */
#include "plots/displ.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/physics.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include "platform/ini_file.h"
#include "plots/circ_raster.h"
#include "plots/oven_raster.h"
#include "plots/smith_raster.h"

TDispl::TDispl(QWidget* Owner, TRasterDepot& Depot, int32_t, TDispInterv ty) : owner_(Owner)
{
    DisplDepot = &Depot;
    // Marks the depot as freshly loaded, so the first SetTypXY does not write the present plot
    // over it.
    DisplDepot->Changed = false;
    AkeY = Clamp(0, ty, DisplayTypeCount - 1);
    TypX = TypXOf(AkeY);
    VytvorNovyRaster(Owner, Depot.DepotX[size_t(TypX)], Depot.DepotY[size_t(AkeY)], Depot.DepotIne[size_t(AkeY)]);
    AutoX = true;
}

TDispl::~TDispl()
{
    // The plot holds a pointer to TracesToDraw, so it goes before the traces are cleared.
    Grf.reset();
    TracesToDraw.Clear();
}

void TDispl::VytvorNovyRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne)
{
    owner_ = Owner;
    // The new plot takes over the old one's place.
    QRect place;
    const bool hadPlace = Grf != nullptr;
    if (Grf) place = Grf->geometry();
    // The old plot is destroyed before its successor is created; its geometry had to be read
    // earlier.
    Grf.reset();
    switch (PlotClassOf(AkeY)) {
    case pcCirc: Grf = std::make_unique<TCircRaster>(Owner, StpX, StpY, StpIne); break;
    case pcZSmith: Grf = std::make_unique<TSmithRaster>(Owner, StpX, StpY, StpIne, ZSmith); break;
    case pcYSmith: Grf = std::make_unique<TSmithRaster>(Owner, StpX, StpY, StpIne, YSmith); break;
    case pcOven: Grf = std::make_unique<TOvenRaster>(Owner, StpX, StpY, StpIne); break;
    default: Grf = std::make_unique<TRaster>(Owner, StpX, StpY, StpIne); break;
    }
    if (AkeY == 0) Grf->Oy.Stp.Nunit = 0;
    Grf->Ox.TreatUnit(Grf->Ox.Stp.Nunit, XUnits[size_t(Clamp(0, TypX, XAxisTypeCount - 1))]);
    Grf->Oy.TreatUnit(Grf->Oy.Stp.Nunit, YUnits[size_t(AkeY)]);
    ModifDefaultY();
    MakeTraces();
    if (IsMagLimitType(AkeY)) {
        // The order matters. Loading sets both magnitudes from the depot, LimToMag then replaces
        // the one that belongs to the current type with the value of the new plot's line, and
        // spreading writes the result back to the related types.
        LoadLimMag();
        LimToMag();
        SpreadLimMag();
    }
    NewDisplayType = AkeY;
    if (hadPlace) Grf->setGeometry(place);
    // Qt leaves a child added to a visible parent hidden until it is shown.
    if (Owner && Owner->isVisible()) Grf->show();
}

// Rebuilds the trace list for the current type: three power traces for 10 and 11, four voltage
// traces for 12 and 13, and otherwise one trace titled from TraceNames. References to earlier
// traces do not survive this.
void TDispl::MakeTraces()
{
    TracesToDraw.Clear();
    if (AkeY == 10 || AkeY == 11) {
        for (const char* t : {"Pinc", "Prefl", "Pabs"}) TracesToDraw.Pridaj(t, nullptr, 4);
    } else if (AkeY == 12 || AkeY == 13) {
        for (const char* t : {"V1", "V2", "V3", "V4"}) TracesToDraw.Pridaj(t, nullptr, 4);
    } else {
        TracesToDraw.Pridaj(TraceNames[size_t(AkeY)], nullptr, 4);
    }
    if (Grf) Grf->AssignTraces(&TracesToDraw);
}

void TDispl::SetTypXY(int32_t, TDispInterv ty)
{
    ty = Clamp(0, ty, DisplayTypeCount - 1);
    // The first switch after creation or reading keeps the depot just loaded.
    if (DisplDepot->Changed) DajDoSkladu();
    else DisplDepot->Changed = true;
    AkeY = ty;
    if (IsMagLimitType(ty)) {
        // The entry of type 0 holds the shared magnitude. Spreading it now puts the limit of the
        // new type in its own unit before the plot is built from that entry.
        LimFdrMag = DisplDepot->DepotIne[0].Lim.V;
        SpreadLimMag();
    }
    TypX = TypXOf(ty);
    VytvorNovyRaster(owner_, DisplDepot->DepotX[size_t(TypX)], DisplDepot->DepotY[size_t(ty)],
                     DisplDepot->DepotIne[size_t(ty)]);
}

void TDispl::ResetTracesToDraw(bool ClrLast)
{
    for (int32_t i = 0; i < TracesToDraw.Count(); ++i) {
        TracesToDraw[i].VyprazdniJednu();
        if (ClrLast) TracesToDraw[i].last_x = TracesToDraw[i].last_y = -1;
    }
}

namespace {
void StoreAxis(TOsSetup& Dest, const TOsData& Src)
{
    // Last span, factor: not part of what a type remembers.
    Dest.MinDflt = Src.MinDflt;
    Dest.MaxDflt = Src.MaxDflt;
    Dest.MinAsk = Src.MinAsk;
    Dest.MaxAsk = Src.MaxAsk;
    Dest.UseDflt = Src.UseDflt;
    Dest.Meno = Src.Meno;
    Dest.Jedn = Src.Jedn;
    Dest.Nunit = Src.Nunit;
    Dest.Bcele = Src.Bcele;
    Dest.Blin = Src.Blin;
    Dest.Bfine = Src.Bfine;
    Dest.Bshort = Src.Bshort;
}
} // namespace

void TDispl::DajDoSkladu()
{
    DajDoSkladuX(TypX);
    DajDoSkladuY(AkeY);
}

void TDispl::DajDoSkladuX(OxInterv tx)
{
    if (!Grf || tx < 0 || tx >= XAxisTypeCount) return;
    StoreAxis(DisplDepot->DepotX[size_t(tx)], Grf->Ox.Stp);
}

void TDispl::DajDoSkladuY(TDispInterv ty)
{
    if (!Grf || ty < 0 || ty >= DisplayTypeCount) return;
    StoreAxis(DisplDepot->DepotY[size_t(ty)], Grf->Oy.Stp);
    TRozne& r = DisplDepot->DepotIne[size_t(ty)];
    // These types store the shared magnitude in entry 0 instead of their line's value, so a line
    // moved since the last LimToMag is not picked up here. Their own entries are brought up to
    // date by SpreadLimMag.
    if (ty == 0 || ty == 1 || ty == 2 || (ty >= 4 && ty <= 7)) DisplDepot->DepotIne[0].Lim.V = LimFdrMag;
    else r.Lim.V = Grf->LimLine.Value();
    r.Lim.Vi = Grf->LimLine.IsVisible();
    r.Lim.St = Grf->LimLine.LimPen.Style;
    r.Lim.Wi = Grf->LimLine.LimPen.Width;
    r.Lim.Co = Grf->LimLine.LimPen.Color;
    r.Zoom = Grf->iZoom;
}

// TDR types 16 and 17 state the limit in thousandths, so a magnitude of 0.05 gives 50. Value is
// left untouched when the result is false.
bool TDispl::LimValueOfMag(TDispInterv ty, double Nasob, double& Value) const
{
    switch (ty) {
    case 0: Value = LimFdrMag * Nasob; return true;
    case 1:
    case 8: Value = MagToDb(LimFdrMag); return true;
    case 2:
    case 7:
    case 9: Value = MagToVswr(LimFdrMag); return true;
    case 4:
    case 5:
    case 6: Value = LimFdrMag; return true;
    case 16:
    case 17: Value = LimTdrMag * 1000; return true;
    case 18: Value = MagToDb(LimTdrMag); return true;
    case 19: Value = MagToVswr(LimTdrMag); return true;
    default: return false;   // Phase, power and frequency keep their own limit
    }
}

void TDispl::LimToMag()
{
    if (!Grf) return;
    const double v = Grf->LimLine.Value();
    // A factor of 0 counts as 1, which keeps the division below defined.
    const double nasob = Grf->Oy.Stp.Nasob != 0 ? Grf->Oy.Stp.Nasob : 1.0;
    switch (AkeY) {
    case 0:
    case 4:
    case 5:
    case 6: LimFdrMag = v / nasob; break;
    case 1:
    case 8: LimFdrMag = DbToMag(v); break;
    case 2:
    case 7:
    case 9: LimFdrMag = VswrToMag(v); break;
    case 16:
    case 17: LimTdrMag = v / 1000; break;
    case 18: LimTdrMag = DbToMag(v); break;
    case 19: LimTdrMag = VswrToMag(v); break;
    default: break;
    }
}

void TDispl::MagToLim()
{
    if (!Grf) return;
    double v = 0;
    if (LimValueOfMag(AkeY, Grf->Oy.Stp.Nasob, v)) Grf->LimLine.fValue = v;
}

void TDispl::SpreadLimMag()
{
    for (TDispInterv t = 0; t < DisplayTypeCount; ++t) {
        if (!IsMagLimitType(t)) continue;
        double v = 0;
        // Factor 1 keeps the depot value of type 0 a plain magnitude, whatever unit the plot
        // shows.
        if (LimValueOfMag(t, 1.0, v)) DisplDepot->DepotIne[size_t(t)].Lim.V = v;
    }
}

void TDispl::LoadLimMag()
{
    LimFdrMag = DisplDepot->DepotIne[0].Lim.V;
    LimTdrMag = DisplDepot->DepotIne[16].Lim.V / 1000;
}

// Fits the plot's asked range, or its zoom, to the visible data. Each refusal returns before the
// plot is changed. Only setup values are written, so the layout still has to be computed from
// them.
int TDispl::Autoscale()
{
    auto error = [](const QString& Text) {
        CurrentPrompts().MessageDlg(QString(), Text, MsgKind::Error, {BtnOK}, 0);
        return mrCancel;
    };
    if (!Grf || TracesToDraw.MaxPtsVisible() <= 0)
        return error("No data to autoscale:\r\nMeasure or make traces visible first");
    double mn = 0, mx = 0;
    int32_t err = 0;
    if (AkeY == 4) {
        if (!TracesToDraw.MinMaxRvisible(mn, mx)) return error("Invalid data");
        Grf->Oy.Stp.MaxAsk = StrToFloatLim(FloatToStr3(mx), true, err, 1, 1e-6, 1e6);
    } else if (AkeY >= 5 && AkeY <= 7) {
        if (!TracesToDraw.MinMaxRvisible(mn, mx)) return error("Invalid data");
        // Tries zooms 4 down to 1 and takes the first whose radius holds the largest magnitude;
        // zoom 0 remains when none does.
        TZoom z = 0;
        for (TZoom k = 4; k >= 1; --k) {
            const double radius = AkeY == 7 ? OvenZoomTable[size_t(k)].Radius : SmithZoomTable[size_t(k)].Radius;
            if (radius >= mx) { z = k; break; }
        }
        Grf->iZoom = z;
    } else {
        if (!TracesToDraw.MinMaxYvisible(mn, mx)) return error("Invalid data");
        Grf->Oy.Stp.MinAsk = StrToFloatLim(FloatToStr3(mn), true, err, 1, -1e38, 1e38);
        Grf->Oy.Stp.MaxAsk = StrToFloatLim(FloatToStr3(mx), true, err, 10, -1e38, 1e38);
        // A non-finite end (a magnitude of 0 on LogMag) falls back to its default,
        // which may lie beyond the other end.
        SortTwoD(Grf->Oy.Stp.MinAsk, Grf->Oy.Stp.MaxAsk);
    }
    Grf->Ox.Stp.UseDflt = false;
    Grf->Oy.Stp.UseDflt = false;
    return mrOk;
}

int TDispl::DefaultY()
{
    if (!Grf) return mrCancel;
    Grf->Ox.Stp.UseDflt = false;
    Grf->Oy.Stp.UseDflt = true;
    return mrOk;
}

void TDispl::WriteStp(TIniFile& Ini, const QString& Section) const
{
    Ini.WriteInteger(Section, "DsplTyp", AkeY);
    Ini.WriteInteger(Section, "X-axis", TypX);
    Ini.WriteBool(Section, "AutoX", AutoX);
}

// Hands the stored types back through tx and ty without applying them; only AutoX changes at once.
// Missing keys yield the current values.
void TDispl::ReadStp(TIniFile& Ini, const QString& Section, int32_t& tx, TDispInterv& ty)
{
    ty = Clamp(0, Ini.ReadInteger(Section, "DsplTyp", AkeY), DisplayTypeCount - 1);
    // A stored type that is not on offer is replaced: with the standard set, 8 becomes 0.
    if (!InSet(OfferedDisplays, ty)) ty = LowestOffered(OfferedDisplays);
    tx = Clamp(0, Ini.ReadInteger(Section, "X-axis", TypX), XAxisTypeCount - 1);
    AutoX = Ini.ReadBool(Section, "AutoX", AutoX);
}

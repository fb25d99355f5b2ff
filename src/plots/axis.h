#pragma once
// One plot axis: value-to-pixel mapping, scale finder, linear and logarithmic
// divisions, label placement and thinning, grid and label drawing.
#include "common/constants.h"
#include "plots/axis_setup.h"
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TCanvas;

inline constexpr int32_t MaxDivisions = 100;
inline constexpr int32_t GtrPlusInf = 1073741823;

using TDivPos = std::array<int32_t, MaxDivisions>;
using TDivVal = std::array<double, MaxDivisions>;
using TDivTxt = std::array<QString, MaxDivisions>;
using TLblPos = std::array<QPoint, MaxDivisions>;
using TLblShow = std::array<bool, MaxDivisions>;
using TGrArray = std::array<std::vector<int32_t>, 4>;

// log10(k) for k = 1..10 at index k.
extern const std::array<double, 11> LogTable;

// The 1-2-5 step for about n divisions over lo..hi; finite steps for any input.
void NiceStep(int32_t n, double lo, double hi, double& Major, double& Minor);
// A zero or negligible span becomes a usable one.
void WidenRange(double& lo, double& hi);

class TOs {
public:
    TOsSetup Stp;
    QString Title;
    QPoint NamePos;
    int32_t Gstart = 100, Gstop = 200;
    int32_t MinDiviPixels = 15;
    double OsMin = 0, OsMax = 1;
    double MinLin = 0, MaxLin = 1;
    double Gshift = 0, Gmult = 1;
    double D = 0.1;
    int32_t Nd = 2;
    TDivPos Dpos{};
    TDivVal Dval{};
    TDivTxt LblTxt;
    TLblPos LblPos;
    TLblShow LblShow{};
    int32_t Tick = 5, TickStart = 0, TickEnd = 0;
    double Min1 = 0, Max1 = 1;
    int32_t NdivWanted = 10;
    TGrArray g, g0;

    explicit TOs(const TOsData& se);
    virtual ~TOs() = default;

    void Nastav(const TOsData& se) { Stp = se; }
    void SetGlimits(int32_t start, int32_t stop) { Gstart = start; Gstop = stop; }
    void FindGtr();
    int32_t Gtr(double X) const;
    // Pixels of many values at once, each Gtr(Mapped(value)).
    void GtrOf(const std::vector<double>& Values, std::vector<int32_t>& Pixels) const;
    // The mapped value of v: its decimal logarithm on a logarithmic axis (<= 0 as minus infinity).
    double Mapped(double v) const;
    void ClrGrBuf();
    void FillGrBuf();
    void TreatUnit(int32_t n, const TUnits& Units);
    QString GetBoundsStr() const;
    void FindScale();
    void FindLinearScale(double& lo, double& hi, int32_t n);
    void FindLogScale(double lo, double hi);
    void MakeLinearDivisions();
    void MakeLogDivisions();
    void DrawAxis(TCanvas& Cnv, TColor GridColour, TColor FrameColour, TColor LabelColour);
    void DrawLabels(TCanvas& Cnv, TColor Colour);
    virtual void DrawGridLines(TCanvas& Cnv, TColor Colour) = 0;

    static QString DivLabelText(double V, double Step);
};

class TOsX : public TOs {
public:
    QString FSpanInfo;
    explicit TOsX(const TOsData& se) : TOs(se) {}
    void FindParams(const TMyRect& Rct, TCanvas& Cnv);
    void PlaceLabels(const TMyRect& Rct, TCanvas& Cnv);
    void PlaceTitle(const TMyRect& Rct, TCanvas& Cnv);
    void DefineSpanInfo(const QString& info) { FSpanInfo = info; }
    void DrawGridLines(TCanvas& Cnv, TColor Colour) override;
};

class TOsY : public TOs {
public:
    explicit TOsY(const TOsData& se) : TOs(se) {}
    void FindParams(const TMyRect& Rct, TCanvas& Cnv);
    void PlaceLabels(const TMyRect& Rct, TCanvas& Cnv);
    void PlaceTitle(const TMyRect& Rct, TCanvas& Cnv);
    void DrawGridLines(TCanvas& Cnv, TColor Colour) override;
};

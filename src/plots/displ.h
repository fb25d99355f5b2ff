#pragma once
// The contents of one display window: its display type, its plot (replaced at
// every type change), its traces, the limit magnitude shared between the
// reflection displays, autoscale and default scale, and its INI keys.
#include "plots/raster.h"
#include "plots/raster_depot.h"
#include "plots/traces.h"
#include <memory>

class QWidget;
class TIniFile;
class TGDisplForm;

class TDispl {
public:
    OxInterv TypX = 3;
    TDispInterv AkeY = 0;
    TGDisplForm* ParentForm = nullptr;
    double LimFdrMag = 0;
    double LimTdrMag = 0;
    TRasterDepot* DisplDepot = nullptr;   // the window's, not owned
    std::unique_ptr<TRaster> Grf;
    TTraces TracesToDraw;
    bool AutoX = true;

    // Owner: the widget the plot is placed in. tx is not used: the X axis follows the type.
    TDispl(QWidget* Owner, TRasterDepot& Depot, int32_t tx, TDispInterv ty);
    ~TDispl();
    TDispl(const TDispl&) = delete;
    TDispl& operator=(const TDispl&) = delete;

    OxInterv GetTypX() const { return TypX; }
    TDispInterv GetTypY() const { return AkeY; }
    void SetTypX(int32_t n) { if (n >= 0 && n <= 7) TypX = n; }
    void SetTypXY(int32_t tx, TDispInterv ty);
    void VytvorNovyRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne);
    void ResetTracesToDraw(bool ClrLast);
    void DajDoSkladu();
    void DajDoSkladuX(OxInterv tx);
    void DajDoSkladuY(TDispInterv ty);
    // Results 1 (OK) or 2 (cancel).
    int Autoscale();
    int DefaultY();
    void ModifDefaultY() {}
    void WriteStp(TIniFile& Ini, const QString& Section) const;
    void ReadStp(TIniFile& Ini, const QString& Section, int32_t& tx, TDispInterv& ty);

    static OxInterv TypXOf(TDispInterv ty) { return (ty >= 4 && ty <= 7) ? 4 : 3; }
    void MakeTraces();
    // The current limit line's value into the shared magnitude, and back.
    void LimToMag();
    void MagToLim();
    // The shared magnitudes into the limit value of every magnitude-limit type in the depot.
    void SpreadLimMag();
    void LoadLimMag();

    // The limit value of type ty for the shared magnitudes (unit factor Nasob);
    // false for types that keep their own value.
    bool LimValueOfMag(TDispInterv ty, double Nasob, double& Value) const;

private:
    QWidget* owner_ = nullptr;
};

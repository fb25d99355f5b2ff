#pragma once
// The Cartesian plot: layout, clip regions, empty chart, complete and incremental
// trace drawing. Everything is painted into the canvas image (the backing store);
// paintEvent only copies it, so not-XOR drawing between paints stays exact.
#include "common/constants.h"
#include "plots/axis.h"
#include "plots/canvas.h"
#include "plots/lim_line.h"
#include "plots/traces.h"
#include <QPoint>
#include <QWidget>

enum TVport { vpCely, vpRaster, vpSmith };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using TZoom = int32_t;   // 0..4

class TRaster : public QWidget {
    Q_OBJECT
public:
    bool Persist = false;
    TCanvas Canv;
    TOsX Ox;
    TOsY Oy;
    TLimLine LimLine;
    TZoom iZoom = 0;
    QPoint LastPoint;
    TMyRect ChartRect;
    TClipRegion clpCely, clpRaster, clpSmith;
    TVport ClipPort = vpRaster;
    TVport Vport = vpCely;
    TColor Color = clWindow;   // panel colour
    TColor FrmColor = clBlack, GrdColor = 12369084, LblColor = clBlue;
    TPen PenBuf;
    TTraces* GTraces = nullptr;
    TAlign Align = alClient;

    // Set in the service edition, which draws no traces.
    static bool TracesDisabled;

    TRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne);
    ~TRaster() override = default;

    virtual void SetDefaults();
    virtual void FindRasterParams();
    virtual void MakeAxisTitles();
    virtual void Draw();
    virtual void DrawLimitLine();
    virtual void PageLayoutConstants();

    void SetCanvasDefaults();
    void SetPaintPnl(int l, int t, int w, int h, TAlign al);
    bool CreateVports();
    void DestroyVports();
    void SetVport(TVport vp);
    void ClrVport(TVport vp);
    void FindGtrXY() { Ox.FindGtr(); Oy.FindGtr(); }
    void ClrGrBufXY() { Ox.ClrGrBuf(); Oy.ClrGrBuf(); }
    void FillGrBufXY() { Ox.FillGrBuf(); Oy.FillGrBuf(); }
    void SetCircG(double Xc, double Yc, double R, QPoint& TL, QPoint& BR) const;
    void Circ(double xc, double yc, double r, const TPen& Cpen);
    void DrawAxes();
    void Ramik();
    void ClrRaster();
    void Redraw();
    void ClrPaintPnl() { ClrVport(vpCely); }
    // The full repaint of the backing store: chart and traces.
    void pBox1Paint();
    void AssignTraces(TTraces* Tr) { GTraces = Tr; }
    void SetCanvForDots(TCanvas& C, const TOneTrace& Trace) const;
    void PixelsOfTraces(TTraces& Traces);
    void PixelsOfTrace(TOneTrace& Trace, int32_t k);
    void PutTrace();
    void MoveTrace(TTraces& Traces);
    void MoveTraceSection(TTraces& Traces, int32_t i);
    void EraseMovingDot(TTraces& Traces);
    static void DotG(TTvar Tvar, int32_t Size, int32_t x, int32_t y, TCanvas& Cnv);
    // DotG at (x0, y0), then at (x1, y1): a moving marker's erase and draw.
    static void MoveDotG(TTvar Tvar, int32_t Size, int32_t x0, int32_t y0, int32_t x1, int32_t y1, TCanvas& Cnv);

    // Shows the part of the backing store drawn on since it was last shown: the
    // incremental steps of a run repaint a few segments, not the whole plot.
    void ShowDrawn();

    const QImage& Image() const { return Canv.Image; }
    const TClipRegion& Region(TVport vp) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    // Gives the canvas the panel's size; false without a canvas.
    bool EnsureCanvas();
};

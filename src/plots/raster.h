#pragma once
// The Cartesian plot: layout, clip regions, empty chart, complete and incremental
// trace drawing. Everything is painted into the canvas image (the backing store);
// paintEvent only copies it, so not-XOR drawing between paints stays exact.
// The steps of a run may wait to be drawn until the plot is next shown: whatever
// uses the canvas first draws them, in their order, so the image and the canvas's
// state are always what drawing each step at once would have left.
#include "common/constants.h"
#include "plots/axis.h"
#include "plots/canvas.h"
#include "plots/lim_line.h"
#include "plots/traces.h"
#include <QPoint>
#include <QWidget>
#include <vector>

enum TVport { vpCely, vpRaster, vpSmith };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using TZoom = int32_t;   // 0..4

class TRaster : public QWidget {
    Q_OBJECT
public:
    bool Persist = false;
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
    static void SetCanvForDots(TCanvas& C, const TDots& Dots);
    void PixelsOfTraces(TTraces& Traces);
    void PixelsOfTrace(TOneTrace& Trace, int32_t k);
    void PutTrace();
    void MoveTrace(TTraces& Traces);
    // The step of point i of a run: the trace's section up to it, its markers.
    void MoveTraceSection(TTraces& Traces, int32_t i);
    // The same step, its pixel buffers and moving marker taken at once and its
    // drawing kept until the canvas is next used or the plot shown.
    void QueueTraceSection(TTraces& Traces, int32_t i);
    // Draws the steps that wait.
    void DrawQueued() { if (!queued_.empty()) DrawQueuedSteps(); }
    void EraseMovingDot(TTraces& Traces);
    static void DotG(TTvar Tvar, int32_t Size, int32_t x, int32_t y, TCanvas& Cnv);
    // DotG at (x0, y0), then at (x1, y1): a moving marker's erase and draw.
    static void MoveDotG(TTvar Tvar, int32_t Size, int32_t x0, int32_t y0, int32_t x1, int32_t y1, TCanvas& Cnv);

    // Shows the part of the backing store drawn on since it was last shown: the
    // incremental steps of a run repaint a few segments, not the whole plot.
    void ShowDrawn();

    // The canvas, with the steps that waited drawn.
    TCanvas& Canv() { DrawQueued(); return canvas_; }
    const QImage& Image() { return Canv().Image; }
    const TClipRegion& Region(TVport vp) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    // Gives the canvas the panel's size; false without a canvas.
    bool EnsureCanvas();

private:
    // One trace's share of a step, with what it draws with at the time it came.
    struct TQueuedStep {
        TDrawAttrib Attr;
        TVport Port = vpRaster;
        TPenMode Mode = pmNotXor;
        bool Persist = false;
        bool Traced = false;    // a trace of the step (else only its viewport)
        bool Segment = false;   // the section from the point before
        bool HasOld = false;    // the old sweep's segment and marker to erase
        int32_t OldFrom[2] = {}, OldTo[2] = {}, From[2] = {}, To[2] = {};
        int32_t Last[2] = {};   // the moving marker's place before the step
    };
    void DrawQueuedSteps();
    void DrawStep(const TQueuedStep& S);
    TCanvas canvas_;
    std::vector<TQueuedStep> queued_;
};

/*
 * Draws a chart with axes, limit line, frame and up to four traces into an in-memory image, which
 * paintEvent copies to the widget. A full repaint sizes the image, rebuilds the clip regions from
 * the layout, finds the axis parameters, draws the chart, forgets the old sweep and then puts the
 * traces. During a run, each new point is queued as a self-contained step and drawn later in
 * not-XOR mode, where drawing the same pixels again erases them. For that, g0 of each axis holds
 * the earlier sweep's pixels, g the current ones, and last_x and last_y the place of the moving
 * marker.
 */
#include "plots/raster.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

// One switch for all rasters. PutTrace obeys it; MoveTrace and the queued steps do not look at it.
bool TRaster::TracesDisabled = false;

// The canvas gets its size before SetDefaults, because CreateVports makes no regions without a
// valid canvas.
TRaster::TRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne)
    : QWidget(Owner), Ox(StpX), Oy(StpY), LimLine(StpIne.Lim)
{
    setObjectName("pnlPaint");
    // Qt then skips clearing the background before paintEvent, so paintEvent has to cover
    // everything exposed itself, from the image or with a plain fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    iZoom = std::clamp(StpIne.Zoom, 0, 4);
    EnsureCanvas();
    TRaster::SetDefaults();
}

// Resizes the image only when the widget's size differs from it. A widget without area gets a 0 x
// 0 canvas and false, on which pBox1Paint gives up.
bool TRaster::EnsureCanvas()
{
    if (width() <= 0 || height() <= 0) { Canv().Resize(0, 0, Color); return false; }
    if (Canv().Width() != width() || Canv().Height() != height()) Canv().Resize(width(), height(), Color);
    return Canv().IsValid();
}

// The fixed ChartRect lasts only while there is no valid canvas; otherwise CreateVports replaces
// it through PageLayoutConstants before FindRasterParams reads it. The beep is for a valid canvas
// whose regions came out empty, not for a missing one.
void TRaster::SetDefaults()
{
    Persist = false;
    ChartRect = TMyRect{50, 50, 300, 200};
    if (!CreateVports() && Canv().IsValid()) QApplication::beep();
    FindRasterParams();
    Color = clWindow;
    FrmColor = clBlack;
    GrdColor = 12369084;
    LblColor = clBlue;
    SetCanvasDefaults();
    ClipPort = vpRaster;
}

void TRaster::SetCanvasDefaults()
{
    Canv().Font = TFontAttr{clRed, 8, 0};
    Canv().Pen.Mode = pmCopy;
    Canv().Pen.Style = psSolid;
    Canv().Pen.Width = 1;
    Canv().Brush.Style = bsClear;
}

// Only alNone uses l and t. Top and bottom take just the height, left and right just the width,
// and alClient leaves the geometry alone.
void TRaster::SetPaintPnl(int l, int t, int w, int h, TAlign al)
{
    Align = al;
    switch (al) {
    case alNone: setGeometry(l, t, w, h); break;
    case alTop:
    case alBottom: resize(width(), h); break;
    case alLeft:
    case alRight: resize(w, height()); break;
    case alClient: break;
    }
}

// Margins follow the size of the text. With w = 6, h = 13 and a canvas of 400 x 300, Top is 19 + 4
// = 23, Bottom 300 - 26 - 13 = 261, Left 43 and Right 370.
void TRaster::PageLayoutConstants()
{
    if (!Canv().IsValid()) return;
    const int w = Canv().TextWidth("0"), h = Canv().TextHeight("M");
    ChartRect.Top = 3 * h / 2 + 4;
    ChartRect.Bottom = Canv().Height() - 2 * h - 13;
    ChartRect.Left = 7 * w + 1;
    ChartRect.Right = Canv().Width() - 30;
}

bool TRaster::CreateVports()
{
    // Each region is replaced; one of the same shape and size is kept as it is.
    if (!Canv().IsValid()) { DestroyVports(); return false; }
    PageLayoutConstants();
    const QRect all = Canv().Image.rect();
    const TMyRect& r = ChartRect;
    clpCely.SetRect(0, 0, Canv().Width(), Canv().Height(), all);
    // Right and bottom are exclusive here: with Left 43 and Right 370 the region spans columns 44
    // to 371, so the column at Left stays outside it.
    clpRaster.SetRect(r.Left + 1, r.Top + 1, r.Right + 2, r.Bottom + 2, all);
    clpSmith.SetEllipse(r.Left + 1, r.Top + 1, r.Right + 3, r.Bottom + 3, all);
    // On a canvas too small for the margins a region can be empty; then no viewport is selected
    // here and Vport keeps its value.
    if (clpCely.IsEmpty() || clpRaster.IsEmpty() || clpSmith.IsEmpty()) return false;
    SetVport(vpCely);
    return true;
}

void TRaster::DestroyVports()
{
    DrawQueued();   // they draw through these regions
    clpCely.SetEmpty();
    clpRaster.SetEmpty();
    clpSmith.SetEmpty();
}

const TClipRegion& TRaster::Region(TVport vp) const
{
    switch (vp) {
    case vpRaster: return clpRaster;
    case vpSmith: return clpSmith;
    default: return clpCely;
    }
}

// Any value other than vpRaster and vpSmith is stored as vpCely, matching the default in Region.
// SameAs compares the shared row tables by pointer, so testing for an unchanged region does not
// walk its rows.
void TRaster::SetVport(TVport vp)
{
    if (vp != vpRaster && vp != vpSmith) vp = vpCely;
    // Selected for every point of a run: a region that is already the canvas's stays.
    if (!Canv().Clip.SameAs(Region(vp))) Canv().Clip = Region(vp);
    Vport = vp;
}

// Clears the whole image or the plot rectangle; for vpSmith no pixel is cleared. The brush always
// ends clear, so later shapes are outlined, not filled.
void TRaster::ClrVport(TVport vp)
{
    if (!Canv().IsValid()) return;
    Canv().Brush = TBrush{Color, bsSolid};
    if (vp == vpCely) {
        Canv().Image.fill(ToQColor(Color));
        // The fill writes to the image directly, so the area is reported by hand; ShowDrawn
        // updates just what TakeDrawn returns.
        Canv().MarkDrawn(Canv().Image.rect());
    } else if (vp == vpRaster) {
        const TMyRect& r = ChartRect;
        Canv().FillRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
    }
    Canv().Brush.Style = bsClear;
}

void TRaster::FindRasterParams()
{
    Ox.FindParams(ChartRect, Canv());
    Oy.FindParams(ChartRect, Canv());
    // Both titles are assigned before either PlaceTitle call, so the placing works with the
    // current text.
    MakeAxisTitles();
    Ox.PlaceTitle(ChartRect, Canv());
    Oy.PlaceTitle(ChartRect, Canv());
}

void TRaster::MakeAxisTitles()
{
    Ox.Title = Format("%s vs %s%s", {Oy.Stp.Meno, Ox.Stp.Meno, Ox.FSpanInfo});
    Oy.Title = Oy.Stp.Jedn.isEmpty() ? Oy.Stp.Meno : Oy.Stp.Jedn;
}

// The top edge comes from Yc + R because pixel rows count downwards. The added 1 makes right and
// bottom exclusive: edges at 100 and 140 give 100 to 141, which is 41 pixels.
void TRaster::SetCircG(double Xc, double Yc, double R, QPoint& TL, QPoint& BR) const
{
    TL = QPoint(Ox.Gtr(Xc - R), Oy.Gtr(Yc + R));
    BR = QPoint(Ox.Gtr(Xc + R) + 1, Oy.Gtr(Yc - R) + 1);
}

void TRaster::Circ(double xc, double yc, double r, const TPen& Cpen)
{
    // The box in double: arcs of huge radius keep their exact visible part.
    const double l = Ox.Gtr(xc - r), t = Oy.Gtr(yc + r);
    // The conversion to double comes before the addition, so an off-scale pixel near the top of
    // the int range cannot overflow.
    const double rr = double(Ox.Gtr(xc + r)) + 1.0, b = double(Oy.Gtr(yc - r)) + 1.0;
    // PenBuf is a member that DrawLimitLine uses as well, so neither may run between the other's
    // save and restore, or the saved pen is lost.
    PenBuf = Canv().Pen;
    Canv().Pen = Cpen;
    Canv().Ellipse(l, t, rr, b);
    Canv().Pen = PenBuf;
}

void TRaster::DrawAxes()
{
    Ox.DrawAxis(Canv(), GrdColor, FrmColor, LblColor);
    Oy.DrawAxis(Canv(), GrdColor, FrmColor, LblColor);
}

// The frame comes last, over the grid and the limit line. Ramik selects vpCely again because
// DrawLimitLine leaves ClipPort selected.
void TRaster::Draw()
{
    SetVport(vpCely);
    Canv().Pen.Mode = pmCopy;
    Canv().Pen.Width = 1;
    DrawAxes();
    DrawLimitLine();
    Ramik();
}

void TRaster::Ramik()
{
    SetVport(vpCely);
    Canv().Pen.Color = FrmColor;
    const TBrush keep = Canv().Brush;
    Canv().Brush.Style = bsClear;
    Canv().Rectangle(ChartRect.Left, ChartRect.Top, ChartRect.Right + 1, ChartRect.Bottom + 1);
    Canv().Brush = keep;
}

void TRaster::DrawLimitLine()
{
    if (!LimLine.IsVisible()) return;
    SetVport(ClipPort);
    const int32_t y = Oy.Gtr(Oy.Mapped(LimLine.Value()));
    PenBuf = Canv().Pen;
    Canv().Pen = LimLine.LimPen;
    // A line leaves out its end point, so it has to run to Gstop + 1 to colour the pixel at Gstop.
    Canv().Line(Ox.Gstart, y, Ox.Gstop + 1, y);
    Canv().Pen = PenBuf;
}

// Leaves the empty chart: unlike pBox1Paint it neither puts the traces nor resets the erase
// buffers and marker positions.
void TRaster::ClrRaster()
{
    ClrVport(vpRaster);
    Draw();
}

void TRaster::Redraw()
{
    ClrVport(vpRaster);
    pBox1Paint();
}

// The order matters: CreateVports sets ChartRect, which FindRasterParams needs, and Draw needs the
// resulting axes. Everything is rebuilt, so no earlier drawing has to be erased first.
void TRaster::pBox1Paint()
{
    if (!EnsureCanvas()) return;
    Canv().Image.fill(ToQColor(Color));
    if (!CreateVports()) QApplication::beep();
    Canv().Brush.Style = bsClear;
    FindRasterParams();
    Draw();
    // The old sweep and the moving marker are gone from the image: nothing of
    // them may be erased (that is, drawn again) by the next incremental step.
    ClrGrBufXY();
    if (GTraces)
        for (int32_t k = 0; k < GTraces->Count(); ++k) {
            (*GTraces)[k].last_x = -1;
            (*GTraces)[k].last_y = -1;
        }
    // resizeEvent runs this, and Qt does not support exceptions that escape from an event handler.
    try {
        PutTrace();
    } catch (...) {
        // The empty chart stays.
    }
    Canv().TakeDrawn();   // all of it is shown
    update();
}

// Going through Canv() draws the waiting steps first, so the area handed to update() includes
// them. Passing just that area keeps the repaint of a run's step small.
void TRaster::ShowDrawn()
{
    const QRect r = Canv().TakeDrawn();
    if (!r.isEmpty()) update(r);
}

void TRaster::paintEvent(QPaintEvent* E)
{
    // Shown 25 times a second during a run: copied without a painter where the
    // widget paints into a plain image (its window's backing store).
    QPoint offset;
    // A non-null sharedPainter() means Qt already has a painter open on the target, so the direct
    // copy is not tried. When CopyBackingImage returns false, the painter below does the work.
    if (Canv().IsValid() && !sharedPainter() && CopyBackingImage(redirected(&offset), offset, Canv().Image, E->region()))
        return;
    QPainter p(this);
    if (Canv().IsValid()) DrawBackingImage(p, Canv().Image, E->rect());
    else p.fillRect(rect(), ToQColor(Color));
}

void TRaster::resizeEvent(QResizeEvent*)
{
    pBox1Paint();
}

void TRaster::SetCanvForDots(TCanvas& C, const TOneTrace& Trace) const { SetCanvForDots(C, Trace.fAttr.Dots); }

// Replaces the whole pen, its mode included, so a caller that needs pmNotXor must set the mode
// after this call. Shapes 6 to 8 are bare lines and take their width from LineWidth and a solid
// style instead of the border's.
void TRaster::SetCanvForDots(TCanvas& C, const TDots& d)
{
    C.Pen = d.Border;
    if (d.Tvar >= 6 && d.Tvar <= 8) {
        C.Pen.Style = psSolid;
        C.Pen.Width = d.LineWidth;
    }
    C.Brush = d.Fill;
}

void TRaster::PixelsOfTrace(TOneTrace& Trace, int32_t k)
{
    Ox.GtrOf(Trace.Xvalues(), Ox.g[size_t(k)]);
    Oy.GtrOf(Trace.Yvalues(), Oy.g[size_t(k)]);
}

// Maps at most four traces, the same limit as in the drawing loops, so those never read a buffer
// that was not considered here. Hidden traces are skipped and their buffers keep older contents.
void TRaster::PixelsOfTraces(TTraces& Traces)
{
    const int32_t n = std::min<int32_t>(Traces.Count(), 4);
    for (int32_t k = 0; k < n; ++k)
        if (Traces[k].fAttr.TraceVisible) PixelsOfTrace(Traces[k], k);
}

// With order 0, which a single trace always gets, each trace is finished before the next, its dots
// over its own line. Otherwise the traces advance together point by point, so none lies wholly on
// top.
void TRaster::PutTrace()
{
    if (TracesDisabled || !GTraces || GTraces->Count() == 0 || !Canv().IsValid()) return;
    TTraces& T = *GTraces;
    PixelsOfTraces(T);
    SetVport(ClipPort);
    const int32_t n = std::min<int32_t>(T.Count(), 4);
    const TPostup order = T.Count() == 1 ? 0 : T.Postup;
    if (order == 0) {
        for (int32_t k = 0; k < n; ++k) {
            const TOneTrace& tr = T[k];
            if (!tr.fAttr.TraceVisible) continue;
            const auto& gx = Ox.g[size_t(k)];
            const auto& gy = Oy.g[size_t(k)];
            const int32_t len = tr.TraceLength();
            if (tr.fAttr.LineVisible) {
                Canv().Pen = tr.fAttr.LinePen;
                Canv().Polyline(gx.data(), gy.data(), len);
            }
            if (tr.fAttr.Dots.Visible) {
                SetCanvForDots(Canv(), tr);
                for (int32_t j = 0; j < len; ++j)
                    DotG(tr.fAttr.Dots.Tvar, tr.fAttr.Dots.Dsize, gx[size_t(j)], gy[size_t(j)], Canv());
            }
        }
        return;
    }
    const int32_t most = T.MaxPtsVisible();
    for (int32_t j = 0; j < most; ++j)
        for (int32_t k = 0; k < n; ++k) {
            const TOneTrace& tr = T[k];
            if (!tr.fAttr.TraceVisible || j >= tr.TraceLength()) continue;
            const auto& gx = Ox.g[size_t(k)];
            const auto& gy = Oy.g[size_t(k)];
            if (tr.fAttr.LineVisible) {
                Canv().Pen = tr.fAttr.LinePen;
                if (j == 0) Canv().MoveTo(gx[0], gy[0]);
                else Canv().Line(gx[size_t(j - 1)], gy[size_t(j - 1)], gx[size_t(j)], gy[size_t(j)]);
            }
            if (tr.fAttr.Dots.Visible) {
                SetCanvForDots(Canv(), tr);
                const TDots& d = tr.fAttr.Dots;
                // A dot waits until the segment leaving its point is drawn, so that this segment
                // does not cover it. With three points, j = 1 draws segment 0-1 and dot 0, and j =
                // 2 draws segment 1-2, then dots 1 and 2.
                if (j > 0) DotG(d.Tvar, d.Dsize, gx[size_t(j - 1)], gy[size_t(j - 1)], Canv());
                if (j == tr.TraceLength() - 1) DotG(d.Tvar, d.Dsize, gx[size_t(j)], gy[size_t(j)], Canv());
            }
        }
}

// Replaces one complete sweep by another without clearing the chart: pass 0 draws the pixels in g0
// again, which erases them, and pass 1 draws the new ones in g. An empty g0 gives len 0, so there
// is nothing to erase.
void TRaster::MoveTrace(TTraces& Traces)
{
    if (Traces.Count() == 0 || !Canv().IsValid()) return;
    PixelsOfTraces(Traces);
    SetVport(ClipPort);
    const int32_t n = std::min<int32_t>(Traces.Count(), 4);
    for (int32_t k = 0; k < n; ++k) {
        const TOneTrace& tr = Traces[k];
        if (!tr.fAttr.TraceVisible) continue;
        for (int pass = 0; pass < 2; ++pass) {
            const auto& gx = pass == 0 ? Ox.g0[size_t(k)] : Ox.g[size_t(k)];
            const auto& gy = pass == 0 ? Oy.g0[size_t(k)] : Oy.g[size_t(k)];
            const int32_t len = int32_t(std::min(gx.size(), gy.size()));
            if (tr.fAttr.LineVisible) {
                Canv().Pen = tr.fAttr.LinePen;
                // A red pen, 0xFF0000, flips the bits 0x00FFFF: white 0xFFFFFF turns red, and
                // drawing it a second time turns it white again.
                Canv().Pen.Mode = pmNotXor;
                Canv().Polyline(gx.data(), gy.data(), len);
            }
            if (tr.fAttr.Dots.Visible) {
                SetCanvForDots(Canv(), tr);
                Canv().Pen.Mode = pmNotXor;
                for (int32_t j = 0; j < len; ++j)
                    DotG(tr.fAttr.Dots.Tvar, tr.fAttr.Dots.Dsize, gx[size_t(j)], gy[size_t(j)], Canv());
            }
        }
    }
    // Comes after the loop because pass 0 of every trace still reads g0 there.
    FillGrBufXY();
}

void TRaster::MoveTraceSection(TTraces& Traces, int32_t i)
{
    QueueTraceSection(Traces, i);
    DrawQueued();
}

// Stores for point i of each trace everything DrawStep will need: attributes, viewport, mode and
// pixels are copied, so later changes to the trace or the axes do not alter a waiting step.
void TRaster::QueueTraceSection(TTraces& Traces, int32_t i)
{
    // Not Canv(): the steps that wait stay waiting.
    if (Traces.Count() == 0 || !canvas_.IsValid() || i < 0) return;
    const int32_t n = std::min<int32_t>(Traces.Count(), 4);
    const size_t ui = size_t(i);
    const size_t first = queued_.size();
    for (int32_t k = 0; k < n; ++k) {
        TOneTrace& tr = Traces[k];
        if (i >= tr.TraceLength()) continue;   // the caller adds the point first
        auto& gx = Ox.g[size_t(k)];
        auto& gy = Oy.g[size_t(k)];
        if (i == 0) {
            // A new sweep: what the buffers hold beyond its first point was never
            // drawn by it (a complete drawing, a longer sweep before), and must
            // not become the next sweep's segments to erase.
            gx.clear();
            gy.clear();
        }
        // Makes index i valid, since i < TraceLength() was checked above; the sizes compared for
        // HasOld below rely on this too.
        if (gx.size() < size_t(tr.TraceLength())) gx.resize(size_t(tr.TraceLength()));
        if (gy.size() < size_t(tr.TraceLength())) gy.resize(size_t(tr.TraceLength()));
        gx[ui] = Ox.Gtr(Ox.Mapped(tr.GetX(i)));
        gy[ui] = Oy.Gtr(Oy.Mapped(tr.GetY(i)));
        const TDrawAttrib& a = tr.fAttr;
        // Tested after the pixels are stored, so the buffers of a hidden trace keep up with the
        // sweep.
        if (!a.TraceVisible) continue;
        TQueuedStep& q = queued_.emplace_back(TQueuedStep{.Attr = a,
                                                          .Port = ClipPort,
                                                          .Mode = Persist ? pmCopy : pmNotXor,
                                                          .Persist = Persist,
                                                          .Traced = true,
                                                          .Segment = i > 0});
        const auto& hx = Ox.g0[size_t(k)];
        const auto& hy = Oy.g0[size_t(k)];
        // An old point exists only if g0 is at least as long as g. With 201 old points and 51 new
        // ones at i = 50, hx[50] is there to erase; with an empty g0 the step just draws. Persist
        // keeps old sweeps, so it never erases.
        q.HasOld = !Persist && hx.size() >= gx.size() && hy.size() >= gy.size();
        q.To[0] = gx[ui];
        q.To[1] = gy[ui];
        if (q.Segment) {
            q.From[0] = gx[ui - 1];
            q.From[1] = gy[ui - 1];
        }
        if (q.HasOld) {
            q.OldTo[0] = hx[ui];
            q.OldTo[1] = hy[ui];
            if (q.Segment) {
                q.OldFrom[0] = hx[ui - 1];
                q.OldFrom[1] = hy[ui - 1];
            }
        }
        // The marker's old place is taken before last_x and last_y move on. Since they move when
        // queuing, not when drawing, waiting steps form a chain: step 6 erases the marker that
        // step 5 will have drawn.
        q.Last[0] = tr.last_x;
        q.Last[1] = tr.last_y;
        if (a.Dots.Moving && !Persist) {
            tr.last_x = gx[ui];
            tr.last_y = gy[ui];
        }
    }
    // A step with no trace to draw still selects the viewport.
    if (queued_.size() == first) queued_.emplace_back().Port = ClipPort;
}

void TRaster::DrawQueuedSteps()
{
    // Taken first: the drawing below uses the canvas, which must not find them again.
    std::vector<TQueuedStep> steps;
    steps.swap(queued_);
    // Queue order has to be kept: pmCopy pixels mixed with not-XOR ones would come out differently
    // in another order.
    for (const TQueuedStep& s : steps) DrawStep(s);
    steps.clear();
    if (queued_.empty()) queued_.swap(steps);   // the buffer kept for the next steps
}

// Draws one step from its own record, without looking at the traces or axis buffers. The first
// point of a sweep has no segment, so it gets at most its marks.
void TRaster::DrawStep(const TQueuedStep& S)
{
    TCanvas& c = canvas_;
    SetVport(S.Port);
    if (!S.Traced) return;
    const TDrawAttrib& a = S.Attr;
    const TPenMode m = S.Mode;
    if (a.LineVisible && S.Segment) {
        c.Pen = a.LinePen;
        c.Pen.Mode = m;
        if (S.HasOld) {
            // The old segment first (which erases it), then the new one.
            const int64_t ends[8] = {S.OldFrom[0], S.OldFrom[1], S.OldTo[0], S.OldTo[1], S.From[0], S.From[1], S.To[0], S.To[1]};
            c.Lines(ends, 2);
        } else {
            c.Line(S.From[0], S.From[1], S.To[0], S.To[1]);
        }
    }
    const TDots& d = a.Dots;
    if (d.Visible || d.Moving) {
        SetCanvForDots(c, d);
        c.Pen.Mode = m;
        if (d.Moving) {
            // A moving marker is erased at its last place and drawn at the new one, whether or not
            // Visible is set. Under Persist nothing can be erased, so a marker is left at each
            // point, provided Visible is set.
            if (!S.Persist) MoveDotG(d.Tvar, d.Dsize, S.Last[0], S.Last[1], S.To[0], S.To[1], c);
            else if (d.Visible) DotG(d.Tvar, d.Dsize, S.To[0], S.To[1], c);
        } else {
            // Fixed dots stay on the chart for a whole sweep, so the one to erase is the earlier
            // sweep's dot at the same index.
            if (S.HasOld) DotG(d.Tvar, d.Dsize, S.OldTo[0], S.OldTo[1], c);
            DotG(d.Tvar, d.Dsize, S.To[0], S.To[1], c);
        }
    }
    // One pixel in the line's colour, in pmCopy whatever the step's mode, so it is not undone by a
    // second drawing.
    if (d.Kakaj) {
        c.Pen.Color = a.LinePen.Color;
        c.Pen.Mode = pmCopy;
        DotG(10, 0, S.To[0], S.To[1], c);
    }
}

void TRaster::EraseMovingDot(TTraces& Traces)
{
    if (!Canv().IsValid()) return;
    SetVport(ClipPort);
    const int32_t n = std::min<int32_t>(Traces.Count(), 4);
    for (int32_t k = 0; k < n; ++k) {
        TOneTrace& tr = Traces[k];
        // Under Persist markers are drawn in pmCopy, and a not-XOR drawing would not remove them.
        if (!tr.fAttr.Dots.Moving || Persist) continue;
        SetCanvForDots(Canv(), tr);
        Canv().Pen.Mode = pmNotXor;
        DotG(tr.fAttr.Dots.Tvar, tr.fAttr.Dots.Dsize, tr.last_x, tr.last_y, Canv());
        // Forgotten, so that a second erase cannot bring the marker back.
        tr.last_x = -1;
        tr.last_y = -1;
    }
}

namespace {

// Marker Tvar (0..9) of half size s composed around (x, y).
TMarkerMask ComposeMarker(TTvar Tvar, int s, int pw, bool fill, int x, int y)
{
    const int pad = pw + 1;
    // Shapes 4 and 5 reach 2 * s above or below the point, hence the height. With s = 4 and pw =
    // 1, pad is 2 and the box 14 x 22. The mask drops pixels outside its box without notice, so a
    // new shape must fit in it.
    TMarkerMask mask(x - s - pad, y - 2 * s - pad, 2 * s + 2 * pad + 2, 4 * s + 2 * pad + 2, pw);
    switch (Tvar) {
    // The exclusive right and bottom need the + 1: s = 4 gives 9 x 9 pixels, centred on (x, y).
    case 0: mask.Box(x - s, y - s, x + s + 1, y + s + 1, fill); break;
    case 1: mask.Oval(x - s, y - s, x + s + 1, y + s + 1, fill); break;
    case 2: { const int p[] = {x, y - s, x - s, y + s, x + s, y + s}; mask.ClosedPolygon(p, 3, fill); break; }
    case 3: { const int p[] = {x, y + s, x - s, y - s, x + s, y - s}; mask.ClosedPolygon(p, 3, fill); break; }
    // Shapes 4 and 5 touch the point with their tip, 4 standing above it and 5 hanging below.
    case 4: { const int p[] = {x, y, x + s, y - 2 * s, x - s, y - 2 * s}; mask.ClosedPolygon(p, 3, fill); break; }
    case 5: { const int p[] = {x, y, x + s, y + 2 * s, x - s, y + 2 * s}; mask.ClosedPolygon(p, 3, fill); break; }
    case 6:
        // Only the horizontal line crosses the centre; both vertical arms stop one pixel short of
        // it. With s = 2 it covers x - 2 to x + 2, and the arms cover two pixels each.
        mask.Line(x - s, y, x + s + 1, y);
        mask.Line(x, y + s, x, y);
        mask.Line(x, y - s, x, y);
        break;
    case 7:
        mask.Line(x - s, y - s, x + s + 1, y + s + 1);
        mask.Line(x - s, y + s, x, y);
        mask.Line(x + s, y - s, x, y);
        break;
    case 8:
        mask.Line(x - s, y, x + s + 1, y);
        mask.Line(x - s + 1, y - s + 1, x, y);
        mask.Line(x + s - 1, y + s - 1, x, y);
        mask.Line(x - s + 1, y + s - 1, x, y);
        mask.Line(x + s - 1, y - s + 1, x, y);
        mask.Line(x, y + s, x, y);
        mask.Line(x, y - s, x, y);
        break;
    case 9: { const int p[] = {x, y + s, x - s, y, x, y - s, x + s, y}; mask.ClosedPolygon(p, 4, fill); break; }
    default: break;
    }
    return mask;
}

// A marker's pixels depend on where it stands only by a shift (whole-pixel
// corners, a circle centred on a pixel), so the moving marker of a run is
// composed once and then only moved. Far off the image, where the arithmetic
// of the circle is no longer exact, or when it is large, it is composed in place.
const TMarkerMask* MarkerAtOrigin(TTvar Tvar, int s, int pw, bool fill)
{
    struct Entry {
        TTvar Tvar;
        int s, pw;
        bool fill;
        TMarkerMask mask;
    };
    static std::vector<Entry> cache;
    // Colours and mode are not part of the key: the mask only tells pen pixels from brush pixels,
    // and ApplyMarker supplies the colours.
    for (const Entry& e : cache)
        if (e.Tvar == Tvar && e.s == s && e.pw == pw && e.fill == fill) return &e.mask;
    if (cache.size() >= 32) cache.clear();   // a few attributes are in use at a time
    cache.push_back(Entry{Tvar, s, pw, fill, ComposeMarker(Tvar, s, pw, fill, 0, 0)});
    // The pointer holds only until the next call, which may clear the vector or make it grow and
    // move its entries. Use it at once and do not keep it.
    return &cache.back().mask;
}

// Draws M moved to each of At with the canvas's pen and brush.
void ApplyMarker(const TMarkerMask& M, TTvar Tvar, TCanvas& Cnv, const QPoint* At, int Count)
{
    const bool lineShape = Tvar >= 6 && Tvar <= 8;
    const bool fill = Cnv.Brush.Style != bsClear;
    for (int i = 0; i < Count; ++i) Cnv.MarkDrawn(M.Box().translated(At[i]));
    // The brush gets the pen's mode as well, so the interior of a filled not-XOR marker also
    // vanishes when drawn twice.
    M.Apply(Cnv.Image, Cnv.Clip, ToRgb32(Cnv.Pen.Color), Cnv.Pen.Mode, Cnv.Pen.Style != psClear, fill && !lineShape,
            ToRgb32(Cnv.Brush.Color), Cnv.Pen.Mode, At, Count);
}

constexpr int NearImage = 1 << 20;
bool NearTheImage(int32_t x, int32_t y)
{
    return x > -NearImage && x < NearImage && y > -NearImage && y < NearImage;
}

} // namespace

// Draws one marker with the canvas's current pen and brush; Size is held to 0..1000. The limit of
// 1 << 29, or 536870912, leaves ample room for y - 2 * s and y + 2 * s within an int.
void TRaster::DotG(TTvar Tvar, int32_t Size, int32_t x, int32_t y, TCanvas& Cnv)
{
    if (!Cnv.IsValid() || Tvar < 0 || Tvar > 10) return;
    // Off-scale points (up to +-2147483647) are far outside any image.
    if (x < -(1 << 29) || x > (1 << 29) || y < -(1 << 29) || y > (1 << 29)) return;
    if (Tvar == 10) {
        // Follows the pen mode, so a not-XOR moving pixel can be erased.
        Cnv.PenPixelAt(x, y);
        return;
    }
    const int s = Clamp(0, Size, 1000);
    const int pw = std::max(1, Cnv.Pen.Width);
    const bool fill = Cnv.Brush.Style != bsClear;
    if (s <= 64 && NearTheImage(x, y)) {
        const QPoint at(x, y);
        ApplyMarker(*MarkerAtOrigin(Tvar, s, pw, fill), Tvar, Cnv, &at, 1);
    } else {
        // The mask was composed at (x, y) already, so it is applied with no shift.
        const QPoint here(0, 0);
        ApplyMarker(ComposeMarker(Tvar, s, pw, fill, x, y), Tvar, Cnv, &here, 1);
    }
}

// Draws the marker at both places in the same pen mode, so the first drawing erases only if the
// caller has set pmNotXor. Cases the cached marker cannot serve go through DotG twice, which sets
// the same pixels and drops far off-scale points.
void TRaster::MoveDotG(TTvar Tvar, int32_t Size, int32_t x0, int32_t y0, int32_t x1, int32_t y1, TCanvas& Cnv)
{
    const int s = Clamp(0, Size, 1000);
    if (!Cnv.IsValid() || Tvar < 0 || Tvar > 9 || s > 64 || !NearTheImage(x0, y0) || !NearTheImage(x1, y1)) {
        DotG(Tvar, Size, x0, y0, Cnv);
        DotG(Tvar, Size, x1, y1, Cnv);
        return;
    }
    // Both with one look-up of the composed marker and of the image.
    const QPoint at[2] = {QPoint(x0, y0), QPoint(x1, y1)};
    ApplyMarker(*MarkerAtOrigin(Tvar, s, std::max(1, Cnv.Pen.Width), Cnv.Brush.Style != bsClear), Tvar, Cnv, at, 2);
}

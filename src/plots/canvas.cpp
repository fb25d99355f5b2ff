/*
 * Draws lines, shapes and text into one 32-bit image and keeps a running box of what was touched.
 * A primitive checks that the image is valid, widens the box and draws through the clip region:
 * thin pens go to the pixel routines, while wide lines, dots and rectangles open a QPainter for
 * that one call. Resize has to come first, since without it nothing is drawn. TakeDrawn hands the
 * box over and starts a new one. The two functions at the end bring the image to a widget, through
 * a painter or by copying rows.
 */
#include "plots/canvas.h"
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

bool TCanvas::Resize(int w, int h, TColor Background)
{
    if (w <= 0 || h <= 0) {
        Image = QImage();
        valid_ = false;
        Clip.SetEmpty();
        return false;
    }
    // An image of the same size and format is kept and only refilled, which saves an allocation.
    if (Image.width() != w || Image.height() != h || Image.format() != QImage::Format_RGB32)
        Image = QImage(w, h, QImage::Format_RGB32);
    valid_ = !Image.isNull();
    Image.setDevicePixelRatio(1.0);
    Image.fill(ToQColor(Background));
    Clip.SetRect(0, 0, w, h, Image.rect());
    // The background fill does not count as drawn, so a caller that resizes has to show the whole
    // image itself.
    ForgetDrawn();
    return true;
}

QRect TCanvas::TakeDrawn()
{
    // Nothing is set outside the image, whatever the coordinates.
    const int64_t l = std::max<int64_t>(drawnL_, 0), t = std::max<int64_t>(drawnT_, 0);
    // Bounds are inclusive. On an image 100 wide, a one-pixel line from x = -5 to 20 was marked as
    // -7..22 and comes out as 0..22. With nothing drawn, the start values leave l > r.
    const int64_t r = std::min<int64_t>(drawnR_, Width() - 1), b = std::min<int64_t>(drawnB_, Height() - 1);
    ForgetDrawn();
    if (!IsValid() || l > r || t > b) return QRect();
    return QRect(QPoint(int(l), int(t)), QPoint(int(r), int(b)));
}

void TCanvas::LineTo(int x, int y)
{
    Line(PenPos.x(), PenPos.y(), x, y);
    PenPos = QPoint(x, y);
}

void TCanvas::Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    if (!IsValid() || Pen.Style == psClear) return;
    MarkDrawn(x0, y0, x1, y1, PenMargin());
    if (Pen.Width <= 1) {
        PenLine(Image, Clip, PixelPen(), x0, y0, x1, y1);
        return;
    }
    // Wide pens are solid with round ends; clip in double before the painter sees them.
    const QRect& B = Clip.Bounds();
    if (B.isEmpty()) return;
    // The clip box grows by more than half the pen width, so a line whose centre runs just outside
    // still shows its edge and round end.
    const double m = Pen.Width + 2.0;
    double t0, t1;
    const double dx = double(x1 - x0), dy = double(y1 - y0);
    if (!ClipSegment(double(x0), double(y0), double(x1), double(y1), B.left() - m, B.top() - m, B.right() + m,
                     B.bottom() + m, t0, t1))
        return;
    QPainter p(&Image);
    p.setClipRegion(Clip.Region());
    if (Pen.Mode == pmNotXor) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // t0 and t1 are the fractions of the segment inside the grown box. With x from 0 to 1000000,
    // clip bounds 0..99 and width 4, the box ends at 105, t1 is 0.000105 and the painter gets an
    // end at 105.
    p.drawLine(QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy));
}

void TCanvas::Lines(const int64_t* Ends, int N)
{
    if (!IsValid() || Pen.Style == psClear) return;
    if (Pen.Width <= 1) {
        for (int i = 0; i < N; ++i) MarkDrawn(Ends[4 * i], Ends[4 * i + 1], Ends[4 * i + 2], Ends[4 * i + 3], PenMargin());
        PenLines(Image, Clip, PixelPen(), Ends, N);
        return;
    }
    // Wide lines are marked one by one inside Line, so they are not marked here.
    for (int i = 0; i < N; ++i, Ends += 4) Line(Ends[0], Ends[1], Ends[2], Ends[3]);
}

void TCanvas::Polyline(const int32_t* xs, const int32_t* ys, int n)
{
    if (n <= 0) return;
    if (IsValid() && Pen.Style != psClear && Pen.Width <= 1) {
        // The thin pen of a long trace: the image looked up once for all segments.
        const auto [xl, xh] = std::minmax_element(xs, xs + n);
        const auto [yl, yh] = std::minmax_element(ys, ys + n);
        // One box covers the whole trace, which is cheaper than marking each segment.
        MarkDrawn(*xl, *yl, *xh, *yh, PenMargin());
        PenPolyline(Image, Clip, PixelPen(), xs, ys, n);
    } else {
        // Also reached with no image or a clear pen; Line then returns at once, but PenPos still
        // moves below.
        for (int i = 1; i < n; ++i) Line(xs[i - 1], ys[i - 1], xs[i], ys[i]);
    }
    // Stays true for a single point, which has no segment and so becomes a dot.
    bool onePixel = true;
    for (int i = 1; i < n && onePixel; ++i) onePixel = xs[i] == xs[0] && ys[i] == ys[0];
    // Every segment ends short of its last pixel, so points that all fall on one
    // pixel (a steady reflection) would leave nothing. That pixel is set once, in
    // the pen's mode: a not-XOR pass over the same trace still takes it away.
    if (onePixel) Dot(xs[0], ys[0]);
    PenPos = QPoint(xs[n - 1], ys[n - 1]);
}

void TCanvas::Dot(int x, int y)
{
    if (!IsValid() || Pen.Style == psClear) return;
    MarkDrawn(x, y, x, y, PenMargin());
    if (Pen.Width <= 1) {
        PenPixel(Image, Clip, ToRgb32(Pen.Color), Pen.Mode, x, y);
        return;
    }
    const QRect& B = Clip.Bounds();
    const int m = Pen.Width + 2;
    // A wide dot centred outside the clip may still reach into it. With width 5 and a left bound
    // of 0, x = -7 goes on and x = -8 is dropped.
    if (x < B.left() - m || x > B.right() + m || y < B.top() - m || y > B.bottom() + m) return;
    QPainter p(&Image);
    p.setClipRegion(Clip.Region());
    if (Pen.Mode == pmNotXor) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPoint(x, y);
}

void TCanvas::Rectangle(int l, int t, int r, int b)
{
    if (!IsValid()) return;
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    // Corners are in order by now, so this drops only boxes with no width or no height.
    if (r - l < 1 || b - t < 1) return;
    MarkDrawn(l, t, r, b, PenMargin());
    if (Pen.Width <= 1) {
        // Each pixel once: a not-XOR rectangle drawn twice vanishes.
        PenBox(Image, Clip, l, t, r, b, ToRgb32(Pen.Color), Pen.Mode, Pen.Style != psClear, Brush.Style != bsClear,
               ToRgb32(Brush.Color), Pen.Mode);
        return;
    }
    QPainter p(&Image);
    p.setClipRegion(Clip.Region());
    if (Pen.Mode == pmNotXor) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(Pen.Style == psClear ? QPen(Qt::NoPen) : QPen(ToQColor(Pen.Color), Pen.Width));
    p.setBrush(Brush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(Brush.Color)));
    // The painter's outline runs along both edges of the QRect, one unit past its last column. For
    // l = 10 and r = 20 the width of 9 puts the pen's centre on 10 and 19, keeping 20 exclusive.
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void TCanvas::Ellipse(double l, double t, double r, double b)
{
    if (!IsValid()) return;
    // Rounds outwards so that fractional edges are covered: 2.3..7.6 is marked as 2..8 before the
    // margin.
    MarkDrawn(int64_t(std::floor(std::min(l, r))), int64_t(std::floor(std::min(t, b))), int64_t(std::ceil(std::max(l, r))),
              int64_t(std::ceil(std::max(t, b))), PenMargin());
    PenEllipse(Image, Clip, PixelPen(), Pen.Width, l, t, r, b, Brush.Style != bsClear, ToRgb32(Brush.Color), Pen.Mode);
}

void TCanvas::FillRect(int l, int t, int r, int b)
{
    if (!IsValid()) return;
    // A reversed box gets zero size and fills nothing. The raw row writes below have no bounds
    // check of their own, so they depend on the clip region lying within the image.
    const QRegion area = Clip.Region().intersected(QRect(l, t, std::max(0, r - l), std::max(0, b - t)));
    const uint32_t rgb = ToRgb32(Brush.Color);
    MarkDrawn(area.boundingRect());
    for (const QRect& q : area)
        for (int y = q.top(); y <= q.bottom(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(Image.scanLine(y));
            // QRect's right is inclusive, while std::fill wants one past the end.
            std::fill(line + q.left(), line + q.right() + 1, rgb);
        }
}

void TCanvas::PenPixelAt(int x, int y)
{
    if (!IsValid()) return;
    // No margin, because exactly one pixel is set whatever the pen's width or style.
    MarkDrawn(x, y, x, y, 0);
    PenPixel(Image, Clip, ToRgb32(Pen.Color), Pen.Mode, x, y);
}

QFont TCanvas::QtFont() const
{
    QFont f;
    // Points become pixels at a fixed 96 per inch, so text size does not follow the screen: 12
    // points give 16 pixels. Qt rejects a pixel size of zero, hence the minimum of 1.
    f.setPixelSize(std::max(1, int(std::lround(Font.Size * 96.0 / 72.0))));
    return f;
}

void TCanvas::TextOut(int x, int y, const QString& S)
{
    if (!IsValid() || S.isEmpty()) return;
    // Text may be turned: its whole clip region counts as drawn.
    MarkDrawn(Clip.Bounds());
    QPainter p(&Image);
    p.setClipRegion(Clip.Region());
    const QFont f = QtFont();
    p.setFont(f);
    p.setPen(ToQColor(Font.Color));
    const QFontMetrics fm(f);
    p.translate(x, y);
    // Orientation is in tenths of a degree, counter-clockwise, while Qt turns clockwise for
    // positive angles: 900 becomes -90 and the text reads upwards, turned about (x, y).
    if (Font.Orientation != 0) p.rotate(-Font.Orientation / 10.0);
    // drawText places the baseline; adding the ascent makes y the top of the text.
    p.drawText(0, fm.ascent(), S);
}

int TCanvas::TextWidth(const QString& S) const
{
    return QFontMetrics(QtFont()).horizontalAdvance(S);
}

int TCanvas::TextHeight(const QString& S) const
{
    // The font's line height, the same for whatever S holds.
    return QFontMetrics(QtFont()).height();
}

void DrawBackingImage(QPainter& P, const QImage& Image, const QRect& Exposed)
{
    const QRect r = Exposed & Image.rect();
    if (r.isEmpty()) return;
    constexpr int band = 64;
    for (int y = r.top(); y <= r.bottom(); y += band) {
        // The last band takes what is left: 150 rows go as 64, 64 and 22.
        const QRect part(r.left(), y, r.width(), std::min(band, r.bottom() - y + 1));
        P.drawImage(part.topLeft(), Image, part);
    }
}

bool CopyBackingImage(QPaintDevice* Target, QPoint Offset, const QImage& Image, const QRegion& Exposed)
{
    // The device type has to be checked before the cast to QImage below.
    if (!Target || Target->devType() != QInternal::Image) return false;
    auto& to = static_cast<QImage&>(*Target);
    // Only where a painter's copy would be these very bytes: one pixel per
    // pixel, opaque 32-bit pixels on both sides.
    const bool same = to.format() == QImage::Format_RGB32 || to.format() == QImage::Format_ARGB32_Premultiplied;
    if (!same || Image.format() != QImage::Format_RGB32 || to.devicePixelRatio() != 1.0 || Image.devicePixelRatio() != 1.0)
        return false;
    // Clipping is done in widget coordinates, and Offset is subtracted again for the write: with
    // Offset (10, 20), widget pixel (15, 30) lands at (5, 10) in the target.
    const QRect target = to.rect().translated(Offset);   // the target in the widget's coordinates
    for (const QRect& e : Exposed) {
        const QRect r = e & Image.rect() & target;
        if (r.isEmpty()) continue;
        const size_t bytes = size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(to.scanLine(y - Offset.y()) + size_t(r.left() - Offset.x()) * 4,
                        Image.constScanLine(y) + size_t(r.left()) * 4, bytes);
    }
    // True even if no rectangle overlapped: there was nothing to copy, and no painter is needed.
    return true;
}


#pragma once
// The drawing surface of a raster: an opaque RGB32 image with the class library's
// canvas state (pen, brush, font, pen position, clip region). One-pixel lines and
// outlines go through our own rasteriser (pixel_pen.h); wide lines and text
// through QPainter on the same image.
#include "plots/draw_types.h"
#include "plots/pixel_pen.h"
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;
class QPaintDevice;
class QRegion;
#include <QString>
#include <algorithm>
#include <cstdint>

class TCanvas {
public:
    QImage Image;
    TPen Pen;
    TBrush Brush;
    TFontAttr Font;
    TClipRegion Clip;
    QPoint PenPos;

    // A fresh image of w x h filled with Background; false (no canvas) when empty.
    // The image is sized only here.
    bool Resize(int w, int h, TColor Background);
    // Asked at every primitive: kept by Resize rather than asked of the image.
    bool IsValid() const { return valid_; }
    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }

    void MoveTo(int x, int y) { PenPos = QPoint(x, y); }
    void LineTo(int x, int y);
    // Current pen from (x0, y0) up to, not including, (x1, y1).
    void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    // N lines in turn, each as Line draws it; Ends holds x0, y0, x1, y1 of each.
    void Lines(const int64_t* Ends, int N);
    // Joins the points; points that all fall on one pixel leave that pixel.
    void Polyline(const int32_t* xs, const int32_t* ys, int n);
    // A dot of the pen's width at (x, y), in the pen's mode.
    void Dot(int x, int y);
    // Outline with the pen, inside with the brush; right and bottom exclusive.
    void Rectangle(int l, int t, int r, int b);
    void Ellipse(double l, double t, double r, double b);
    // Filled with the brush in copy mode, through the clip region.
    void FillRect(int l, int t, int r, int b);
    // The pixel in the pen colour, following the pen mode.
    void PenPixelAt(int x, int y);
    uint32_t PixelAt(int x, int y) const { return Image.pixel(x, y); }

    QFont QtFont() const;
    void TextOut(int x, int y, const QString& S);
    int TextWidth(const QString& S) const;
    int TextHeight(const QString& S) const;

    TPixelPen PixelPen() const { return TPixelPen{ToRgb32(Pen.Color), Pen.Style, Pen.Mode}; }

    // The part of the image drawn on since the last call, so that only that part
    // is shown again; empty when nothing was drawn.
    QRect TakeDrawn();
    // For what is drawn straight into the image: Area counts as drawn.
    void MarkDrawn(const QRect& Area)
    {
        if (!Area.isEmpty()) MarkDrawn(Area.left(), Area.top(), Area.right(), Area.bottom(), 0);
    }

private:
    // Adds the box of x0..x1, y0..y1 widened by Margin on every side to what was
    // drawn. Called at every primitive of a run, so it only widens four bounds;
    // TakeDrawn cuts them to the image.
    void MarkDrawn(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t Margin)
    {
        drawnL_ = std::min(drawnL_, std::min(x0, x1) - Margin);
        drawnT_ = std::min(drawnT_, std::min(y0, y1) - Margin);
        drawnR_ = std::max(drawnR_, std::max(x0, x1) + Margin);
        drawnB_ = std::max(drawnB_, std::max(y0, y1) + Margin);
    }
    // Nothing drawn: the left and top bounds lie right of and below the others.
    static constexpr int64_t NoLowBound = INT64_MAX / 2, NoHighBound = INT64_MIN / 2;
    void ForgetDrawn() { drawnL_ = drawnT_ = NoLowBound; drawnR_ = drawnB_ = NoHighBound; }
    // A margin that holds what the pen sets around its path (width, round ends).
    int PenMargin() const { return std::max(1, Pen.Width) + 1; }
    bool valid_ = false;
    int64_t drawnL_ = NoLowBound, drawnT_ = NoLowBound, drawnR_ = NoHighBound, drawnB_ = NoHighBound;
};

// Shows the part Exposed of a backing image at the same place. Qt spreads a blit
// of about a hundred lines or more over its thread pool; a plot repainted tens of
// times a second while records stream in then spends more on waking those threads
// than on the copy, so the copy goes in bands of fewer lines.
void DrawBackingImage(QPainter& P, const QImage& Image, const QRect& Exposed);
// The same without a painter, straight into Target, the image a widget paints
// into, at Offset from the widget's corner: a painter costs more to set up than
// the copy of a few segments. False, having done nothing, when Target is not an
// image that takes the bytes as they are (another format or pixel ratio).
bool CopyBackingImage(QPaintDevice* Target, QPoint Offset, const QImage& Image, const QRegion& Exposed);

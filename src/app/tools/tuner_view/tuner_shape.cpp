/*
 * A widget that paints a filled rectangle with a black outline; SetFill repaints it only when
 * colour or style changes.
 */
#include "app/tools/tuner_view/tuner_shape.h"
#include <QPainter>

TShape::TShape(QWidget* Parent, const char* Name, int PenWidth, const QColor& Fill)
    : QWidget(Parent), pen_(PenWidth), fill_(Fill)
{
    setObjectName(Name);
}

void TShape::SetFill(const QColor& C, Qt::BrushStyle S)
{
    if (C == fill_ && S == style_) return;
    fill_ = C;
    style_ = S;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Insets the outline so the pen is not clipped: pen 3 in width 21 draws edges at 1 and 19,
    // covering 0 to 20.
    const int h = pen_ / 2;
    const QRect r = rect().adjusted(h, h, -(pen_ - h), -(pen_ - h));
    if (style_ != Qt::NoBrush) p.fillRect(r, QBrush(fill_, style_));
    QPen pen(Qt::black, pen_);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(h, h, -(pen_ - h), -(pen_ - h)));
}

/*
 * Keeps the owner's drawing in a canvas image, so that paint events need only copy the exposed
 * rectangle; the owner's callback runs again on request or when the image no longer matches the
 * widget's size.
 */
#include "plots/image_box.h"
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TImageBox::TImageBox(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageBox::Repaint()
{
    if (!canv_.Resize(width(), height(), Color)) return;
    canv_.Clip.SetRect(0, 0, width(), height(), canv_.Image.rect());
    if (OnPaint) OnPaint(canv_);
    update();
}

void TImageBox::paintEvent(QPaintEvent* E)
{
    if (canv_.Width() != width() || canv_.Height() != height()) Repaint();
    QPainter p(this);
    if (canv_.IsValid()) DrawBackingImage(p, canv_.Image, E->rect());
    else p.fillRect(rect(), ToQColor(Color));
}

void TImageBox::mouseReleaseEvent(QMouseEvent* E)
{
    if (OnMouseUp) OnMouseUp(E);
}

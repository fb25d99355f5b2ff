#pragma once
// One drawn part of the tuner (generator, flange, guide, motor box, stub, load):
// a rectangle with an outline of a given width and a brush that may be solid,
// hollow or cross-hatched.
#include <QColor>
#include <QWidget>

class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* Parent, const char* Name, int PenWidth, const QColor& Fill);

    void SetFill(const QColor& C, Qt::BrushStyle S);
    QColor Fill() const { return fill_; }
    Qt::BrushStyle BrushStyle() const { return style_; }

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    int pen_;
    QColor fill_;
    Qt::BrushStyle style_ = Qt::SolidPattern;
};

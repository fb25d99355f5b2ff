#pragma once
// A paint box: drawn through a canvas image by its owner, copied to the screen.
#include "plots/canvas.h"
#include <QWidget>
#include <functional>

class TImageBox : public QWidget {
    Q_OBJECT
public:
    std::function<void(TCanvas& Cnv)> OnPaint;
    std::function<void(QMouseEvent* E)> OnMouseUp;
    TColor Color = clWindow;

    explicit TImageBox(QWidget* Parent = nullptr);
    // Draws the picture again now (also done at every paint).
    void Repaint();
    const QImage& Image() const { return canv_.Image; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    TCanvas canv_;
};

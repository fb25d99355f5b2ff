#pragma once
// Polar chart of the reflection plane: concentric magnitude circles and spokes.
#include "plots/raster.h"
#include <array>

struct TKruz {
    std::array<QPoint, 20> TL, BR;       // pixel boxes of the circles
    std::array<QPoint, 20> LblPos;
    std::array<QString, 20> LblTxt;
    std::array<bool, 20> LblShow{};
};

struct TLi {
    std::array<QPoint, 8> Zac, Kon;       // start and end pixels of straight grid lines
    std::array<QPoint, 8> LblPos;
    std::array<QString, 8> LblTxt;
};

class TCircRaster : public TRaster {
    Q_OBJECT
public:
    double Rpolar = 1;
    int32_t NcircWanted = 6;
    TKruz Kr;
    int32_t Nk = 0, Nlbl = 0;
    TLi Li;
    int32_t Nli = 0;
    TColor CircLblColor = clBlue;

    TCircRaster(QWidget* Owner, const TOsData& StpX, const TOsData& StpY, const TRozne& StpIne);

    void SetDefaults() override;
    void FindRasterParams() override;
    void MakeAxisTitles() override;
    void Draw() override;
    void DrawLimitLine() override;
    void PageLayoutConstants() override;
    virtual void FindRpolar();
    virtual void Kruznice();
    virtual void FindCircParams();
    void OznacKruhovy();

protected:
    void SetLine(int32_t i, double x0, double y0, double x1, double y1);
    void DrawCircle(int32_t i);
};

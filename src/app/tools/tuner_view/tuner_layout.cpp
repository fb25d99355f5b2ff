/*
 * Computes the tuner drawing's geometry without touching a widget. Sizes come first, then vertical
 * positions, then the parts from left to right, since each x builds on the part before it.
 * Symbols, markers and the panel size come last because they are derived from the placed parts.
 */
#include "app/tools/tuner_view/tuner_layout.h"
#include "common/numeric_helpers.h"

int OddSize(double V)
{
    // 20.4 rounds to 20 and becomes 21; 22.95 rounds to 23 and stays.
    const int r = int(Round(V));
    return r % 2 == 0 ? r + 1 : r;
}

TTunerLayout ComputeTunerLayout(double X, double Y, int LineW)
{
    TTunerLayout L;
    L.Btn = OddSize(X * 22.95);
    L.MotW = OddSize(X * 51);
    L.MotH = 2 * L.Btn + LabelH + 8;
    L.StubW = OddSize(X * 20.4);
    L.GenW = OddSize(X * 35.7);
    L.LoadW = OddSize(X * 48.45);
    L.G = OddSize(L.MotW * 1.3 * Y);
    const int flW = 9, flH = L.G + 12;

    // Top down: the tune-time panel, the motor boxes, then the guide where they end.
    L.TuneTime = QRect(5, 2, 120, 16);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1; the boxes start at 17 +
    // 1 + 2 = 20.
    const int boxTop = L.TuneTime.bottom() + 1 + 2;
    const int boxBottom = boxTop + L.MotH;
    const int guideTop = boxBottom - LineW + 2;
    // Centres the flanges on the guide: with G 67 and flH 79 this is 33 - 39, so they stand out 6
    // above and 6 below.
    const int flTop = guideTop + L.G / 2 - flH / 2;

    // Left to right, each part overlapping its left neighbour by the outline width.
    L.Gen = QRect(5, guideTop, L.GenW, L.G);
    L.Flng1a = QRect(L.Gen.x() + L.GenW - LineW, flTop, flW, flH);
    L.Flng1b = QRect(L.Flng1a.x() + flW - LineW, flTop, flW, flH);
    const int guideX = L.Flng1b.x() + flW - LineW;
    const int inset = (L.MotW - 2 * L.Btn) / 3 + LineW;
    for (int i = 0; i < 3; ++i) {
        // Boxes are 5 apart, and the first starts 5 inside the guide.
        const int x = guideX + 5 + i * (L.MotW + 5);
        L.Mot[size_t(i)] = QRect(x, boxTop, L.MotW, L.MotH);
        L.StubTop[size_t(i)] = QRect(x + (L.MotW - L.StubW) / 2, guideTop, L.StubW, 0);
        const int lowY = boxBottom - LineW - L.Btn;
        // With Btn 23 and LineW 3, MotH is 67 and the upper buttons start 16 below the box top,
        // just where the label ends (3 + LabelH).
        const int highY = lowY - 2 - L.Btn;
        L.Bott[size_t(i)] = QRect(x + inset, lowY, L.Btn, L.Btn);
        L.Top[size_t(i)] = QRect(x + inset, highY, L.Btn, L.Btn);
        L.Dn[size_t(i)] = QRect(x + L.MotW - inset - L.Btn, lowY, L.Btn, L.Btn);
        L.Up[size_t(i)] = QRect(x + L.MotW - inset - L.Btn, highY, L.Btn, L.Btn);
        L.MotorLabel[size_t(i)] = QRect(x + LineW, boxTop + 3, L.MotW - 2 * LineW, LabelH);
        L.StubNumber[size_t(i)] = QRect(L.StubTop[size_t(i)].x() - 12, guideTop + 2, 10, StubNumberH);
    }
    const int guideRight = L.Mot[2].x() + L.MotW + 5;
    L.Guide = QRect(guideX, guideTop, guideRight - guideX, L.G);
    L.Flng2a = QRect(guideRight - LineW, flTop, flW, flH);
    L.Flng2b = QRect(L.Flng2a.x() + flW - LineW, flTop, flW, flH);
    L.Load = QRect(L.Flng2b.x() + flW - LineW, guideTop, L.LoadW, L.G);
    // The load reference plane is the first column right of flange 2a; the load symbol and
    // extended-plane marker are placed from it.
    L.LoadX0 = L.Flng2a.x() + flW;

    L.Indic = QRect(L.Mot[2].x() + L.MotW + 5, boxTop, 40, LabelH + 4);
    L.MotErr = QRect(L.Mot[0].x(), 2, 3 * L.MotW, LabelH);

    // The symbols stand on the guide's lower part, the markers a little higher.
    const int guideBottom = guideTop + L.G;
    const int symTop = guideBottom - (LineW + 10);
    const int plaTop = symTop - 6;
    const int stub1Centre = L.StubTop[0].x() + L.StubW / 2;
    L.Pla1 = QRect(stub1Centre - MarkerW / 2, plaTop, MarkerW, MarkerH);
    L.GmaI = QRect(L.Pla1.x() - SymbolW, symTop, SymbolW, SymbolH);
    L.Pla2e = QRect(L.LoadX0 - MarkerW / 2, plaTop, MarkerW, MarkerH);
    L.GmaL = QRect(L.LoadX0 - SymbolW, symTop, SymbolW, SymbolH);
    const int extW = 120;
    L.Ext = QRect(L.GmaL.x() - 4 - extW, flTop + flH + 2, extW, LabelH);
    // The panel's width follows the load and its height the extension text, so both must be placed
    // first.
    L.Client = QSize(L.Load.x() + L.LoadW + 5, L.Ext.bottom() + 1 + 2);
    return L;
}

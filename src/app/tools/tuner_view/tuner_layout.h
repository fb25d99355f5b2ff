#pragma once
// Where the parts of the drawn tuner go for a window size factor X and a guide
// height factor Y: generator, flanges, guide, the three motor boxes with their
// buttons and labels, the stubs, the load, the reflection symbols and markers.
// Coordinates are those of the picture panel.
#include <QRect>
#include <array>

struct TTunerLayout {
    int Btn = 0;      // step, zero and maximum buttons (square)
    int MotW = 0, MotH = 0;
    int StubW = 0, GenW = 0, LoadW = 0;
    int G = 0;        // height of generator, guide and load
    QRect TuneTime;   // the tune-time panel, above the boxes
    QRect Gen, Flng1a, Flng1b, Guide, Flng2a, Flng2b, Load;
    std::array<QRect, 3> Mot, StubTop;  // StubTop: the stub's column, zero height, at the guide's top
    std::array<QRect, 3> Top, Bott, Up, Dn;  // zero, maximum, step-up, step-down buttons
    std::array<QRect, 3> MotorLabel, StubNumber;
    QRect Indic, MotErr;
    QRect GmaI, Pla1;      // input reflection symbol and input plane marker
    QRect GmaL, Pla2e;     // load reflection symbol (at the reference plane) and extended-plane marker
    QRect Ext;             // plane-extension text, below the flanges
    int LoadX0 = 0;        // x of the load reference plane
    QSize Client;          // the picture panel
};

// Rounded to the nearest integer, an even result made odd.
int OddSize(double V);
TTunerLayout ComputeTunerLayout(double X, double Y, int LineW);
// Text heights of the drawn labels.
inline constexpr int LabelH = 13, StubNumberH = 15;
// Sizes of the reflection symbols and plane markers.
inline constexpr int SymbolW = 14, SymbolH = 14, MarkerW = 4, MarkerH = 24;

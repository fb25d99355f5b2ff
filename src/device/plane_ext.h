#pragma once
// Plane extension: moves the reference plane of the load reflection by a length.
#include <QString>

class TPlaneExt {
public:
    // Zero, with the text of zero: the caption reads the same before and after
    // a value was set.
    TPlaneExt() { Init(); }
    double Extension = 0;  // millimetres
    double ExtFactor = 0;  // Extension x pi / 250: rotation = ExtFactor / guide wavelength
    QString MsgStr;        // the extension as a length text
    bool Bexten = false;   // extension on

    // Zero extension, off.
    void Init();
    void SetValue(double X);
    double Value() const { return Extension; }
    double Factor() const { return ExtFactor; }
    const QString& Msg() const { return MsgStr; }
};

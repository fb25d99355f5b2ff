#pragma once
// Plane extension: moves the reference plane of the load reflection by a length.
#include <QString>

class TPlaneExt {
public:
    double Extension = 0;  // millimetres
    double ExtFactor = 0;  // Extension x pi / 250: rotation = ExtFactor / guide wavelength
    QString MsgStr;        // the extension as a length text
    bool Bexten = false;   // extension on

    void Init();
    void SetValue(double X);
    double Value() const { return Extension; }
    double Factor() const { return ExtFactor; }
    const QString& Msg() const { return MsgStr; }
};

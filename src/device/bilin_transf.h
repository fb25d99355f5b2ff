#pragma once
// Bilinear load-to-input transform through a two-port read from an S-parameter file.
#include "common/complex_math.h"
#include <QString>
#include <optional>

struct TBilinStruct {
    TArrD ff;          // Hz
    TArrC aa, bb, cc;  // coefficients A, B, C per frequency
};

// What the load leaves for the user: nothing (cancelled), an information box or an error box.
struct TSParLoadReport {
    enum Kind { None, Info, Error };
    Kind kind = None;
    QString Text;
};

class TBilinTransf {
public:
    TBilinStruct FBis;
    bool FEnabled = false;  // coefficients are present
    bool FActive = false;   // switched on by the user
    bool FSLoaded = false;  // the last load succeeded
    QString Path = QStringLiteral("Spar.txt");

    bool Enabled() const { return FEnabled; }
    bool GetActive() const { return FEnabled && FActive; }
    void SetActive(bool V) { FActive = FEnabled ? V : false; }
    bool Active() const { return GetActive(); }

    void Clear();
    // Parses the chosen file into ff and SS; Path becomes the file, FSLoaded the outcome.
    TSParLoadReport LoadSParams(QString& Path, const QString& Chosen, TArrD& ff, TArrS& SS);
    void SToBilinAll(TArrD& fre, TArrS& SS);
    // The "Load" menu item once the file dialog has run. Chosen empty means it
    // was cancelled: nothing is read or reported and Path stays, but the
    // transform is switched off (not enabled, not active, FSLoaded false) as
    // after a failed load, so that records are never transformed through a file
    // the user has just turned away from. The old tables stay until a load
    // succeeds; with the transform disabled they are not used.
    TSParLoadReport LoadAndConvert(QString& Path, const std::optional<QString>& Chosen);

    TBilinCoef GetCoef(double F) const;
    complex TransformLoadToInput(complex Rho, double F) const;
    complex TransformInputToLoad(complex Rho, double F) const;
    QString BiStructToStr(TCfmt fmt_in, TCfmt fmt_out) const;
};

// Settings of the open dialog for Path.
extern const QString SParDialogTitle;   // "Load Text File of S-Parameters"
extern const QString SParDialogFilter;  // "Text file (*.txt)|*.txt|Any file (*.*)|*.*"
extern const QString SParDialogExt;     // "txt"

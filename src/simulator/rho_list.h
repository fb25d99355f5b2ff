#pragma once
// The rho list of the scenario maker: a text list of wanted reflection
// coefficients. CreateRhoList makes one (circles or a grid); ParseRhoList reads
// one back into records of coefficients and frequencies.
#include "common/complex_math.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// F / 1e6 with three decimals and a decimal point ("2450.000").
void HzToMHzText(QString& S, double F);

struct TRhoListParams {
    int R1 = 0, R2 = 700, dR = 50;  // magnitudes in mU; dR at least 1
    int A1 = 0, A2 = 360, Rot = 0;  // degrees
    bool Circ = true, Segment = false, Clockwise = false, Shuttle = false, AddMatch = true;
    QString FreqText;
};

// The header, one row per coefficient, the match row when asked, and "End".
QStringList CreateRhoList(const TRhoListParams& P);

struct TRhoRecord {
    std::vector<complex> Rho;
    std::vector<double> Freq;  // Hz: the second number of each row times the header's unit
    QString Info;              // the "*INFO" comment in force at the record's end
};

// Shows an error of the analysis; true when the user chose Abort.
using TRhoListError = std::function<bool(const QString& Msg)>;

// Walks the list. Records with rows and without a faulty row are appended to
// Records. False when Error answered Abort (Records keeps what was complete).
bool ParseRhoList(const QStringList& Lines, std::vector<TRhoRecord>& Records, const TRhoListError& Error);

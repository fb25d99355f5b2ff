/*
 * Stateless unit conversions; where a logarithm or a division would break down, a fixed -1 or an
 * infinity comes back.
 */
#include "common/physics.h"
#include <cmath>
#include <limits>

static constexpr double kInf = std::numeric_limits<double>::infinity();

double DegCToDegF(double T) { return T * 1.8 + 32; }

double GuideWaveLen(double F, double Fc)
{
    const double d = F * F - Fc * Fc;
    return d > 1e-10 ? 299792458.0 / std::sqrt(d) : -1;
}

double MagToDb(double X) { return X > 1e-8 ? 20 * std::log10(X) : -kInf; }
double DbToMag(double X) { return std::pow(10.0, X / 20); }
double PowToDb(double X) { return X > 0 ? 10 * std::log10(X) : -kInf; }
double WattToDbm(double W) { return PowToDb(1000 * W); }

double MagToVswr(double R)
{
    // R and 1/R give the same ratio (0.5 and 2 both give 3); the gap around 1 keeps the divisor
    // off zero.
    if (R < 0.9999) return (1 + R) / (1 - R);
    if (R > 1.0001) return (R + 1) / (R - 1);
    return kInf;
}

double VswrToMag(double S)
{
    if (S < 1) S = 1;
    return (S - 1) / (S + 1);
}

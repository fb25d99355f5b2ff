#pragma once
// Two-port and angle helpers of the tuner model. Every S-matrix here is
// reciprocal (S12 = S21); the element Sij lives at S[i-1][j-1].
#include "common/complex_math.h"

double CAbs2(const complex& Z);
// 1/z; a value too small to invert gives (1e20, -1e20).
complex CInv(const complex& Z);
complex CRotDeg(const complex& Z, double ADeg);
complex CConj(const complex& Z);
complex CScale(const complex& Z, double K);
// Scales Z down to magnitude min(|Max|, 0.99995) when it is larger.
complex LimitMag(const complex& Z, double Max);
complex ZToRho(const complex& Z, double Z0);
TSmatrix LineS(double Theta);
// A at port 1, B behind it; S12 of the result is set to S21.
TSmatrix SCascade(const TSmatrix& A, const TSmatrix& B);
// Reflection at port 1 with G terminating port 2.
complex InputRho(const complex& G, const TSmatrix& S);
// The port-2 load that gives G at port 1.
complex LoadRho(const complex& G, const TSmatrix& S);
// Reflection at port 2 with G terminating port 1.
complex OutputRho(const complex& G, const TSmatrix& S);

double FModPos(double P, double X);
// Unit 0 degrees, 1 radians; range 0 symmetric (-P/2..P/2), 1 positive (0..P).
double WrapAngle(int Unit, int Range, double X);
// True when B lies strictly inside the counter-clockwise arc from C to A.
bool AngleInArc(double A, double B, double C);
bool AngleInArcDeg(double A, double B, double C);

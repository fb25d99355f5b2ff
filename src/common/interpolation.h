#pragma once
// Linear interpolation of complex tables over an ascending frequency table.
#include "common/complex_math.h"
#include "common/constants.h"

// Position of X in the ascending Xs: Where 0 (X <= first) or 2 (X >= last) with result Start;
// otherwise Where 1 and the first index i >= Start with X <= Xs[i].
int32_t FindInterval(const TArrD& Xs, int32_t Start, Byte& Where, double X);
// Y1 + (Y2 - Y1) (X - X1) / (X2 - X1); the mean of Y1 and Y2 when X1 = X2.
complex InterpC(const complex& Y1, const complex& Y2, double X, double X1, double X2);
// R[k] := value of Ys[k] at X (clamped to the end values, no extrapolation); Pos := found index.
// R is enlarged to Ys.size() when shorter.
void InterpCArrays(const TArrD& Xs, const TArr2C& Ys, int32_t& Pos, double X, TArrC& R);

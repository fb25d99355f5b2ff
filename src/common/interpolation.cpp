#include "common/interpolation.h"

int32_t FindInterval(const TArrD& Xs, int32_t Start, Byte& Where, double X)
{
    const int32_t n = int32_t(Xs.size());
    if (n == 0 || X <= Xs[0]) {
        Where = 0;
        return Start;
    }
    if (X >= Xs[size_t(n - 1)]) {
        Where = 2;
        return Start;
    }
    Where = 1;
    // An out-of-range start (a stale position from a longer table) restarts at the front.
    int32_t i = (Start < 0 || Start >= n) ? 0 : Start;
    // A remembered position past X (the caller went backwards) would give a wrong interval.
    if (i > 0 && X <= Xs[size_t(i - 1)]) i = 0;
    while (i < n - 1 && X > Xs[size_t(i)]) ++i;
    return i;
}

complex InterpC(const complex& Y1, const complex& Y2, double X, double X1, double X2)
{
    if (X1 == X2) return complex{(Y1.re + Y2.re) / 2, (Y1.im + Y2.im) / 2};
    const double f = (X - X1) / (X2 - X1);
    return complex{Y1.re + (Y2.re - Y1.re) * f, Y1.im + (Y2.im - Y1.im) * f};
}

void InterpCArrays(const TArrD& Xs, const TArr2C& Ys, int32_t& Pos, double X, TArrC& R)
{
    Byte where = 0;
    const int32_t i = FindInterval(Xs, Pos, where, X);
    if (R.size() < Ys.size()) R.resize(Ys.size());
    for (size_t k = 0; k < Ys.size(); ++k) {
        const TArrC& y = Ys[k];
        if (y.empty()) {  // nothing to read: leave a zero rather than reading past the end
            R[k] = complex{0, 0};
            continue;
        }
        const size_t last = y.size() - 1;
        if (where == 1 && size_t(i) <= last && i >= 1)
            R[k] = InterpC(y[size_t(i - 1)], y[size_t(i)], X, Xs[size_t(i - 1)], Xs[size_t(i)]);
        else if (where == 2 || (where == 1 && size_t(i) > last))
            R[k] = y[last];
        else
            R[k] = y[0];
    }
    Pos = i;
}

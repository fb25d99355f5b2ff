/*
 * Gives the complex, two-port and angle arithmetic as free functions that keep no state. SCascade
 * joins two-ports into one; InputRho and OutputRho look into the result from either end, and
 * LoadRho inverts InputRho. The angle tests all rest on FModPos, through WrapAngle.
 */
#include "simulator/two_port.h"
#include <cmath>

double CAbs2(const complex& Z) { return Z.re * Z.re + Z.im * Z.im; }

complex CInv(const complex& Z)
{
    // This is the squared magnitude, so the limit of 1e-40 means a magnitude below 1e-20.
    double d = CAbs2(Z);
    if (d < 1e-40) return Cmplx(1e20, -1e20);
    return Cmplx(Z.re / d, -Z.im / d);
}

complex CRotDeg(const complex& Z, double ADeg)
{
    complex r = Z;
    CRot(r, ADeg * M_PI / 180.0);
    return r;
}

complex CConj(const complex& Z) { return Cmplx(Z.re, -Z.im); }
complex CScale(const complex& Z, double K) { return Cmplx(Z.re * K, Z.im * K); }

complex LimitMag(const complex& Z, double Max)
{
    double m = std::fabs(Max);
    if (m > 0.99995) m = 0.99995;
    double a = CAbs(Z);
    // Here a exceeds m, which is at least 0, so the division never meets a zero.
    if (a > m) return CScale(Z, m / a);
    return Z;
}

complex ZToRho(const complex& Z, double Z0)
{
    return CDiv(Cmplx(Z.re - Z0, Z.im), Cmplx(Z.re + Z0, Z.im));
}

TSmatrix LineS(double Theta)
{
    TSmatrix s;
    complex e = Cmplx(std::cos(Theta), -std::sin(Theta));
    s.S[0][1] = e;
    s.S[1][0] = e;
    return s;
}

TSmatrix SCascade(const TSmatrix& A, const TSmatrix& B)
{
    const complex one = Cmplx(1, 0);
    complex D = CSub(one, CMul(A.S[1][1], B.S[0][0]));
    TSmatrix r;
    r.S[0][0] = CAdd(A.S[0][0], CDiv(CMul(CMul(A.S[0][1], A.S[1][0]), B.S[0][0]), D));
    r.S[1][1] = CAdd(B.S[1][1], CDiv(CMul(CMul(B.S[0][1], B.S[1][0]), A.S[1][1]), D));
    r.S[1][0] = CDiv(CMul(A.S[1][0], B.S[1][0]), D);
    r.S[0][1] = r.S[1][0];
    return r;
}

complex InputRho(const complex& G, const TSmatrix& S)
{
    complex num = CMul(CMul(S.S[0][1], S.S[1][0]), G);
    complex den = CSub(Cmplx(1, 0), CMul(S.S[1][1], G));
    return CAdd(S.S[0][0], CDiv(num, den));
}

// This is InputRho solved for the load. It uses S21 squared for S12 times S21, so it holds only
// for a reciprocal S.
complex LoadRho(const complex& G, const TSmatrix& S)
{
    complex num = CSub(S.S[0][0], G);
    complex s21sq = CMul(S.S[1][0], S.S[1][0]);
    complex den = CSub(CSub(CMul(S.S[0][0], S.S[1][1]), s21sq), CMul(S.S[1][1], G));
    return CDiv(num, den);
}

complex OutputRho(const complex& G, const TSmatrix& S)
{
    complex num = CMul(CMul(S.S[0][1], S.S[1][0]), G);
    complex den = CSub(Cmplx(1, 0), CMul(S.S[0][0], G));
    return CAdd(S.S[1][1], CDiv(num, den));
}

double FModPos(double P, double X)
{
    // trunc rounds towards zero, so a negative X leaves a negative rest: -30 with P = 360 stays
    // -30 and becomes 330 below.
    double r = X - P * std::trunc(X / P);
    if (r < 0) r += P;
    return r;
}

double WrapAngle(int Unit, int Range, double X)
{
    double P = Unit == 0 ? 360.0 : 2 * M_PI;
    // Shifting by half a turn puts the result in -P/2 up to, but not including, P/2: 270 degrees
    // gives 90 - 180 = -90, and 180 gives -180.
    if (Range == 0) return FModPos(P, P / 2 + X) - P / 2;
    return FModPos(P, X);
}

bool AngleInArc(double A, double B, double C)
{
    double a = WrapAngle(1, 0, A), b = WrapAngle(1, 0, B), c = WrapAngle(1, 0, C);
    if (c <= a) return c < b && b < a;
    return b > c || b < a;  // the arc passes through +-pi
}

bool AngleInArcDeg(double A, double B, double C)
{
    return AngleInArc(A * M_PI / 180.0, B * M_PI / 180.0, C * M_PI / 180.0);
}

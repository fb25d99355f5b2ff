#pragma once
// Complex numbers, their three stored forms and the bilinear map through a two-port.
#include <QString>
#include <cstdint>
#include <vector>

struct complex {
    double re = 0;
    double im = 0;
};
static_assert(sizeof(complex) == 16);

// Two-port S-matrix: Sij, numbered from 1 as in S11 and S21, lives at S[i-1][j-1].
struct TSmatrix {
    complex S[2][2];
};
static_assert(sizeof(TSmatrix) == 64);

using TArrI = std::vector<int32_t>;
using TArrD = std::vector<double>;
using TArrC = std::vector<complex>;
using TArr2C = std::vector<TArrC>;
using TArrS = std::vector<TSmatrix>;

// How a complex value is held: 0 re/im, 1 magnitude (re) and phase in radians (im),
// 2 magnitude and phase in degrees.
using TCfmt = uint8_t;
inline constexpr TCfmt cfReIm = 0;
inline constexpr TCfmt cfMagRad = 1;
inline constexpr TCfmt cfMagDeg = 2;

// G' = (A x G + B) / (C x G + 1)
struct TBilinCoef {
    complex A, B, C;
};
static_assert(sizeof(TBilinCoef) == 48);

inline complex Cmplx(double Re, double Im) { return complex{Re, Im}; }
complex CAdd(const complex& A, const complex& B);
complex CSub(const complex& A, const complex& B);
complex CMul(const complex& A, const complex& B);
// A / B; a divisor with squared magnitude below 1e-40 counts as 1e-40, so it never fails.
complex CDiv(const complex& A, const complex& B);
// C := C x e^(j Phi)
void CRot(complex& C, double Phi);
double CAbs(const complex& C);
double CArg(const complex& C);     // radians, -pi..pi
double CArgDeg(const complex& C);  // degrees, -180..180

complex ReImToMagRad(const complex& C);
complex ReImToMagDeg(const complex& C);
complex MagRadToReIm(const complex& C);
complex MagDegToReIm(const complex& C);
// In place from Fmt to re/im, and from re/im to Fmt; Fmt 0 (or an unknown Fmt) leaves C.
void CToReIm(complex& C, TCfmt Fmt);
void CFromReIm(complex& C, TCfmt Fmt);

// Converts S in place to re/im and fills B so that the map gives the port-1 reflection
// for a termination G at port 2.
void SToBilin(TSmatrix& S, TCfmt Fmt, TBilinCoef& B);
complex BilinFwd(complex G, TCfmt InFmt, const TBilinCoef& B, TCfmt OutFmt);
complex BilinInv(complex G, TCfmt InFmt, const TBilinCoef& B, TCfmt OutFmt);

// Tab-separated S-parameter table with a header line, CR LF line ends.
QString SParamsToStr(const TArrD& F, const TArrS& SS, TCfmt InFmt, TCfmt OutFmt);

// Mean and spread (root of the summed sample variances of re and im); 0, or 1 for an empty A.
int32_t CMeanDev(const TArrC& A, complex& Mean, double& Dev, TCfmt InFmt, TCfmt OutFmt);

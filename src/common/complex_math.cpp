/*
 * Does arithmetic on complex values held as plain pairs, converts them between the three stored
 * forms, and maps reflections through a two-port. The add, multiply, divide and rotate routines
 * assume re/im, so the map, table and statistics functions first convert a copy with CToReIm,
 * compute, and finish with CFromReIm. A value carries no mark of its form, so the caller must pass
 * the right format. SToBilin has to fill the coefficients before BilinFwd or BilinInv can use
 * them. Nothing is shared between calls.
 */
#include "common/complex_math.h"
#include "common/format.h"
#include <algorithm>
#include <cmath>
#include <numbers>

complex CAdd(const complex& A, const complex& B) { return {A.re + B.re, A.im + B.im}; }
complex CSub(const complex& A, const complex& B) { return {A.re - B.re, A.im - B.im}; }
complex CMul(const complex& A, const complex& B)
{
    return {A.re * B.re - A.im * B.im, A.re * B.im + A.im * B.re};
}

complex CDiv(const complex& A, const complex& B)
{
    // The numerator holds B as well, so 1 divided by exactly 0 gives 0, while 1 / 1e-21 gives
    // 1e-21 / 1e-40 = 1e19.
    double d = B.re * B.re + B.im * B.im;
    if (!(d >= 1e-40)) d = 1e-40;  // also catches a NaN divisor: never a division by zero
    // A x conj(B)
    return {(A.re * B.re + A.im * B.im) / d, (A.im * B.re - A.re * B.im) / d};
}

void CRot(complex& C, double Phi) { C = CMul(C, complex{std::cos(Phi), std::sin(Phi)}); }

double CAbs(const complex& C) { return std::hypot(C.re, C.im); }
double CArg(const complex& C) { return std::atan2(C.im, C.re); }
double CArgDeg(const complex& C) { return CArg(C) * 180.0 / std::numbers::pi; }

complex ReImToMagRad(const complex& C) { return {CAbs(C), CArg(C)}; }
complex ReImToMagDeg(const complex& C) { return {CAbs(C), CArgDeg(C)}; }
complex MagRadToReIm(const complex& C) { return {C.re * std::cos(C.im), C.re * std::sin(C.im)}; }
complex MagDegToReIm(const complex& C)
{
    return MagRadToReIm(complex{C.re, C.im * std::numbers::pi / 180.0});
}

void CToReIm(complex& C, TCfmt Fmt)
{
    if (Fmt == cfMagRad) C = MagRadToReIm(C);
    else if (Fmt == cfMagDeg) C = MagDegToReIm(C);
}

void CFromReIm(complex& C, TCfmt Fmt)
{
    if (Fmt == cfMagRad) C = ReImToMagRad(C);
    else if (Fmt == cfMagDeg) C = ReImToMagDeg(C);
}

// S itself ends up in re/im, so a second call on the same matrix must pass cfReIm or the elements
// are converted twice.
void SToBilin(TSmatrix& S, TCfmt Fmt, TBilinCoef& B)
{
    for (auto& row : S.S)
        for (auto& e : row) CToReIm(e, Fmt);
    const complex& S11 = S.S[0][0];
    const complex& S12 = S.S[0][1];
    const complex& S21 = S.S[1][0];
    const complex& S22 = S.S[1][1];
    // From S11 + S12 S21 G / (1 - S22 G), brought over the common denominator: A is minus the
    // determinant of S, and C is -S22.
    B.A = CSub(CMul(S12, S21), CMul(S11, S22));
    B.B = S11;
    B.C = complex{-S22.re, -S22.im};
}

complex BilinFwd(complex G, TCfmt InFmt, const TBilinCoef& B, TCfmt OutFmt)
{
    CToReIm(G, InFmt);
    complex num = CAdd(CMul(B.A, G), B.B);
    complex den = CAdd(CMul(B.C, G), complex{1, 0});
    complex R = CDiv(num, den);
    CFromReIm(R, OutFmt);
    return R;
}

complex BilinInv(complex G, TCfmt InFmt, const TBilinCoef& B, TCfmt OutFmt)
{
    CToReIm(G, InFmt);
    // Solves G' (C G + 1) = A G + B for G, giving G = (G' - B) / (A - C G').
    complex R = CDiv(CSub(G, B.B), CSub(B.A, CMul(B.C, G)));
    CFromReIm(R, OutFmt);
    return R;
}

QString SParamsToStr(const TArrD& F, const TArrS& SS, TCfmt InFmt, TCfmt OutFmt)
{
    static const char* const partRe[3] = {"re", "mg", "mg"};
    static const char* const partIm[3] = {"im", "rad", "deg"};
    static const char* const rowFmt[3] = {"\t%.4f\t%.4f", "\t%.4f\t%.3f", "\t%.4f\t%.2f"};
    static const int elemNo[4] = {11, 12, 21, 22};
    // Indexes the three text tables, so an unknown format must fall back to re/im here.
    const int of = OutFmt <= 2 ? OutFmt : 0;

    QString Text = QStringLiteral("f_MHz");
    for (int e : elemNo) {
        Text += Format("\tS%d.", {e}) + QLatin1String(partRe[of]);
        Text += Format("\tS%d.", {e}) + QLatin1String(partIm[of]);
    }
    Text += QStringLiteral("\r\n");

    // A shorter matrix table only limits the rows; never read past either table.
    const size_t n = std::min(F.size(), SS.size());
    for (size_t k = 0; k < n; ++k) {
        Text += Format("%.2f", {F[k] / 1e6});
        for (int e = 0; e < 4; ++e) {
            // A copy, so the caller's table keeps its form; e = 2 picks S[1][0], which is S21.
            complex c = SS[k].S[e / 2][e % 2];
            CToReIm(c, InFmt);
            CFromReIm(c, TCfmt(of));
            Text += Format(rowFmt[of], {c.re, c.im});
        }
        Text += QStringLiteral("\r\n");
    }
    return Text;
}

// Averages in re/im, so phases of 179 and -179 degrees average near 180, not 0. OutFmt applies to
// Mean only; Dev stays a linear distance.
int32_t CMeanDev(const TArrC& A, complex& Mean, double& Dev, TCfmt InFmt, TCfmt OutFmt)
{
    if (A.empty()) {
        Mean = complex{0, 0};
        Dev = 0;
        return 1;
    }
    const size_t n = A.size();
    std::vector<double> re(n), im(n);
    for (size_t i = 0; i < n; ++i) {
        complex c = A[i];
        CToReIm(c, InFmt);
        re[i] = c.re;
        im[i] = c.im;
    }
    auto meanSd = [n](const std::vector<double>& v, double& m, double& sd) {
        double s = 0;
        for (double x : v) s += x;
        m = s / double(n);
        sd = 0;
        // One sample has no spread, and n - 1 would be zero; values 1 and 3 give mean 2 and
        // deviation sqrt(2 / 1) = 1.414.
        if (n > 1) {
            double q = 0;
            for (double x : v) q += (x - m) * (x - m);
            sd = std::sqrt(q / double(n - 1));
        }
    };
    double sdRe, sdIm;
    meanSd(re, Mean.re, sdRe);
    meanSd(im, Mean.im, sdIm);
    Dev = std::sqrt(sdRe * sdRe + sdIm * sdIm);
    CFromReIm(Mean, OutFmt);
    return 0;
}

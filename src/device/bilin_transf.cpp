/*
 * Turns the S-parameters of a two-port into a table of bilinear coefficients and moves reflection
 * values through it in either direction. LoadAndConvert runs the chain: LoadSParams parses the
 * file, SToBilinAll fills FBis and sets the switches, and FSLoaded carries the outcome from one to
 * the other. GetCoef then looks up the coefficients for both transforms. Neither transform tests
 * FEnabled or FActive, so that decision stays with the caller.
 */
#include "device/bilin_transf.h"
#include "common/format.h"
#include "common/interpolation.h"
#include "device/spar_file.h"
#include <cmath>

const QString SParDialogTitle = QStringLiteral("Load Text File of S-Parameters");
const QString SParDialogFilter = QStringLiteral("Text file (*.txt)|*.txt|Any file (*.*)|*.*");
const QString SParDialogExt = QStringLiteral("txt");

void TBilinTransf::Clear()
{
    FEnabled = false;
    FActive = false;
    FSLoaded = false;
}

TSParLoadReport TBilinTransf::LoadSParams(QString& Path, const QString& Chosen, TArrD& ff,
                                          TArrS& SS)
{
    FSLoaded = false;
    Path = Chosen;
    TSParFile f = ReadSParamFile(Chosen);
    TSParLoadReport rep;
    FSLoaded = f.Loaded;
    if (f.Loaded) {
        ff = std::move(f.ff);
        SS = std::move(f.SS);
        rep.kind = TSParLoadReport::Info;
        rep.Text = QStringLiteral("Loaded File:\n\r") + f.Info;
    } else {
        rep.kind = TSParLoadReport::Error;
        rep.Text = f.ErrorText;
    }
    return rep;
}

void TBilinTransf::SToBilinAll(TArrD& fre, TArrS& SS)
{
    if (FSLoaded) {
        // The shorter list decides: 5 frequencies with 4 matrices give 4 rows. All four columns
        // get the same length, which BiStructToStr needs because it indexes aa, bb and cc by the
        // size of ff.
        size_t n = fre.size() < SS.size() ? fre.size() : SS.size();
        FBis.ff.assign(n, 0);
        FBis.aa.assign(n, complex{});
        FBis.bb.assign(n, complex{});
        FBis.cc.assign(n, complex{});
        for (size_t i = 0; i < n; ++i) {
            TBilinCoef B;
            SToBilin(SS[i], cfReIm, B);
            FBis.ff[i] = fre[i];
            FBis.aa[i] = B.A;
            FBis.bb[i] = B.B;
            FBis.cc[i] = B.C;
        }
    }
    // Set even when no table was built, so a failed or cancelled load switches the transform off,
    // while a good one switches it on at once.
    FEnabled = FSLoaded;
    FActive = FSLoaded;
}

TSParLoadReport TBilinTransf::LoadAndConvert(QString& Path, const std::optional<QString>& Chosen)
{
    TArrD ff;
    TArrS SS;
    TSParLoadReport rep;
    // A cancelled dialog reads nothing and leaves the transform off; Path keeps its value.
    if (Chosen) rep = LoadSParams(Path, *Chosen, ff, SS);
    else FSLoaded = false;
    SToBilinAll(ff, SS);
    return rep;
}

TBilinCoef TBilinTransf::GetCoef(double F) const
{
    TBilinCoef B;
    if (FBis.ff.empty()) {  // no table: the through line
        B.A = Cmplx(1, 0);
        return B;
    }
    // Interpolate in place: this runs for every decoded record, so no table copies.
    // A non-finite frequency fits no interval (NaN compares false with every row):
    // it gets the first row, like one below the table.
    if (!std::isfinite(F)) {
        B.A = FBis.aa.empty() ? Cmplx(0, 0) : FBis.aa[0];
        B.B = FBis.bb.empty() ? Cmplx(0, 0) : FBis.bb[0];
        B.C = FBis.cc.empty() ? Cmplx(0, 0) : FBis.cc[0];
        return B;
    }
    Byte where = 0;
    // Inside the table i is the upper row of the interval: with rows at 100, 200 and 300 MHz, 250
    // MHz gives i = 2 and mixes rows 1 and 2.
    const int32_t i = FindInterval(FBis.ff, 0, where, F);
    auto at = [&](const TArrC& ys) -> complex {
        if (ys.empty()) return Cmplx(0, 0);
        const size_t last = ys.size() - 1;
        // Beyond the last row its value is held, not extrapolated. A negative i becomes a huge
        // size_t and ends here too.
        if (where == 2 || size_t(i) > last) return ys[last];
        // Row 0 "inside" means a NaN row stopped the search: nothing before it to read.
        if (where == 0 || i < 1) return ys[0];
        return InterpC(ys[size_t(i) - 1], ys[size_t(i)], F, FBis.ff[size_t(i) - 1], FBis.ff[size_t(i)]);
    };
    B.A = at(FBis.aa);
    B.B = at(FBis.bb);
    B.C = at(FBis.cc);
    return B;
}

complex TBilinTransf::TransformLoadToInput(complex Rho, double F) const
{
    return BilinFwd(Rho, cfReIm, GetCoef(F), cfReIm);
}

complex TBilinTransf::TransformInputToLoad(complex Rho, double F) const
{
    return BilinInv(Rho, cfReIm, GetCoef(F), cfReIm);
}

QString TBilinTransf::BiStructToStr(TCfmt fmt_in, TCfmt fmt_out) const
{
    const char* p1 = fmt_out == 0 ? "re" : "mg";
    const char* p2 = fmt_out == 0 ? "im" : (fmt_out == 1 ? "rad" : "deg");
    const char* cell = fmt_out == 0 ? "\t%.4f\t%.4f" : (fmt_out == 1 ? "\t%.4f\t%.3f" : "\t%.4f\t%.2f");
    QString s = Format("f_MHz\ta.%s\ta.%s\tb.%s\tb.%s\tc.%s\tc.%s\r\n", {p1, p2, p1, p2, p1, p2});
    for (size_t i = 0; i < FBis.ff.size(); ++i) {
        s += Format("%.2f", {FBis.ff[i] / 1e6});
        for (complex c : {FBis.aa[i], FBis.bb[i], FBis.cc[i]}) {
            // c is a copy, so the conversion leaves the table as it is; fmt_in must name the form
            // the stored coefficients are in.
            CToReIm(c, fmt_in);
            CFromReIm(c, fmt_out);
            s += Format(cell, {c.re, c.im});
        }
        s += QStringLiteral("\r\n");
    }
    return s;
}

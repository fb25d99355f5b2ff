/*
 * Stores one trace as two parallel lists and finds the ranges of X, of Y and of the distance from
 * the origin. The length is taken from the X list alone, so both lists must change together, as
 * they do in AddXY, VyprazdniJednu and Assign.
 */
#include "plots/one_trace.h"
#include "common/format.h"
#include "common/math_helpers.h"
#include "common/string_conversion.h"
#include <QRandomGenerator>
#include <cmath>

void TOneTrace::AddXY(double xx, double yy)
{
    // Once the trace is full, further points are dropped without notice.
    if (TraceLength() >= MaxTracePoints) return;
    fXval.push_back(xx);
    fYval.push_back(yy);
}

void TOneTrace::VyprazdniJednu()
{
    fXval.clear();
    fYval.clear();
}

void TOneTrace::Assign(const TOneTrace& Source)
{
    // last_x and last_y are not copied; the target keeps its own marker position.
    Title = Source.Title;
    fXval = Source.fXval;
    fYval = Source.fYval;
    fAttr.AssignDrawAttrib(Source.fAttr);
}

void TOneTrace::MinMaxOf(const TArrD& A, double& Min, double& Max, int32_t& imin, int32_t& imax)
{
    // Without values only the indexes are set, to -1; Min and Max keep what the caller had, so
    // check the index first.
    if (A.empty()) { imin = imax = -1; return; }
    Min = Max = A[0];
    imin = imax = 0;
    for (size_t i = 1; i < A.size(); ++i) {
        if (A[i] < Min) { Min = A[i]; imin = int32_t(i); }
        if (A[i] > Max) { Max = A[i]; imax = int32_t(i); }
    }
    // Equal values would give a range of zero width. All 4 becomes 2..6, all -4 becomes -6..-2,
    // and all 0 becomes -1..1.
    if (Min == Max) {
        const double v = Min;
        if (v < 0) { Min = 1.5 * v; Max = 0.5 * v; }
        else { Min = 0.5 * v; Max = 1.5 * v; }
        if (Min == 0) { Min = -1; Max = 1; }
    }
}

void TOneTrace::MinMaxX(double& Min, double& Max, int32_t& imin, int32_t& imax) const
{
    MinMaxOf(fXval, Min, Max, imin, imax);
}

void TOneTrace::MinMaxY(double& Min, double& Max, int32_t& imin, int32_t& imax) const
{
    MinMaxOf(fYval, Min, Max, imin, imax);
}

void TOneTrace::MinMaxR(double& Min, double& Max, int32_t& imin, int32_t& imax) const
{
    if (fXval.empty()) { imin = imax = -1; return; }
    TArrD r(fXval.size());
    for (size_t i = 0; i < r.size(); ++i) r[i] = std::sqrt(fXval[i] * fXval[i] + fYval[i] * fYval[i]);
    // Takes the last index, not the count.
    MinMaxIdxTo(r, int32_t(r.size()) - 1, Min, Max, imin, imax);
}

QString TOneTrace::Show() const
{
    QString s = "\r\nTitle = " + Title + "\r\n" + "Count = " + Format("%d", {TraceLength()});
    for (int32_t i = 0; i < TraceLength(); ++i)
        s += "\r\n" + Format("%4d", {i}) + ":  " + FloatToStr3(fXval[size_t(i)]) + "   " + FloatToStr3(fYval[size_t(i)]);
    return s;
}

void TOneTrace::FillRandom()
{
    auto* rnd = QRandomGenerator::global();
    const int n = 1 + rnd->bounded(16);
    Title.clear();
    // Character codes run from 48 to 122, '0' to 'z'.
    for (int i = 0; i < n; ++i) Title += QChar(char16_t(48 + rnd->bounded(75)));
    VyprazdniJednu();
    const int pts = 10 + rnd->bounded(21);
    for (int i = 0; i < pts; ++i) AddXY(i, 1);
    fAttr.FillRandom();
}

#pragma once
// One trace: up to 20001 points, a title and its drawing attributes.
#include "common/complex_math.h"
#include "plots/draw_attrib.h"
#include <QString>
#include <cstdint>

inline constexpr int32_t MaxTracePoints = 20001;

class TOneTrace {
public:
    TArrD fXval, fYval;
    TDrawAttrib fAttr;
    QString Title;
    int32_t last_x = -1, last_y = -1;   // where the moving marker was last drawn

    const TArrD& Xvalues() const { return fXval; }
    const TArrD& Yvalues() const { return fYval; }
    int32_t TraceLength() const { return int32_t(fXval.size()); }
    const TDrawAttrib& Attr() const { return fAttr; }
    TDrawAttrib& Attr() { return fAttr; }
    void SetAttr(const TDrawAttrib& A) { fAttr.AssignDrawAttrib(A); }

    void AddXY(double xx, double yy);
    void VyprazdniJednu();
    void Assign(const TOneTrace& Source);
    double GetX(int32_t i) const { return fXval[size_t(i)]; }
    double GetY(int32_t i) const { return fYval[size_t(i)]; }
    void MinMaxX(double& Min, double& Max, int32_t& imin, int32_t& imax) const;
    void MinMaxY(double& Min, double& Max, int32_t& imin, int32_t& imax) const;
    void MinMaxR(double& Min, double& Max, int32_t& imin, int32_t& imax) const;
    QString Show() const;
    void FillRandom();

    // Extremes of A (first index on ties), widened when all values are equal.
    static void MinMaxOf(const TArrD& A, double& Min, double& Max, int32_t& imin, int32_t& imax);
};

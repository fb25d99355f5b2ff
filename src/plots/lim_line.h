/*
 * Couples one limit value with its visibility and pen.
 */
#pragma once
// The single limit line of a plot.
#include "plots/axis_setup.h"
#include "plots/draw_types.h"

class TLimLine {
public:
    bool fVisible = false;
    double fValue = 0.15;
    TPen LimPen;

    // Defaults must run first: Nastav leaves the pen's mode alone, so pmCopy comes from there.
    explicit TLimLine(const TLimData& Lim) { Defaults(); Nastav(Lim); }
    bool IsVisible() const { return fVisible; }
    double Value() const { return fValue; }
    void Defaults();
    void Nastav(const TLimData& Lim);
};

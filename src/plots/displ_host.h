#pragma once
// What a display window asks of the main window: refilling, the transform
// query, the X axis after a type change, and the run and exit commands of its keys.
#include <cstdint>
#include <functional>

class TGDisplForm;
class TOneSweep;

// Refills every trace of a window from a sweep.
using TConvAllProc = std::function<void(TGDisplForm& Frm, TOneSweep* Source)>;
// Whether the bilinear transform is active.
using TBilinActiveFunc = std::function<bool()>;

class TDisplHost {
public:
    virtual ~TDisplHost() = default;
    // Adapts the X axis of every display to the points per sweep.
    virtual void RefreshXaxis() = 0;
    virtual void miExitNoIniClick() = 0;
    virtual void miExitClick() = 0;
    virtual bool IsSweeping() const = 0;
    // Run or pause; stop while sweeping.
    virtual void miSweepClick() = 0;
    // The wanted count of the current sweep.
    virtual int32_t PointsPerSweep() const = 0;
};

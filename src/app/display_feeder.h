#pragma once
// Turns decoded results into trace points of the display windows, and the
// operations that act on every display window at once (clear, fill, draw, reset).
// Knows the display windows only through the list it is given, so the main window,
// the run loop and headless programs can share it.
#include "device/measurement_record.h"
#include "plots/display_types.h"
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

class TGDisplForm;
class TOneSweep;

// The values of one record for display type Dtyp; types without values give zeros.
TConvRes Convert(TDispInterv Dtyp, const TZresults& Data, double Nasob, bool ShowLoad);
// Adds the points of R with X value x to the traces of a display of type Dtyp.
class TTraces;
void AddConvPoints(TTraces& Traces, TDispInterv Dtyp, const TConvRes& R, double x);
// Decodes a record kept in a sweep into Vysl without touching the device object's
// result record; false when it does not decode.
bool DecodeStoredRecord(const TMerObjekt& Mo, TZresults& Vysl);

// State of the signal tool bar for the current waveform.
struct TSignalBarState {
    bool CwDown = false, RectDown = false, PulsDown = false;
    bool SamplDown = false, SamplEnabled = false;
    bool TrgLvlEnabled = false, FreeRunEnabled = false, FreeRunDown = false;
    bool OneShotEnabled = false, PreTrgEnabled = false, FreqOnlyEnabled = false;
    bool PointsEnabled = false;
    bool ProgressVisible = false;
};
TSignalBarState SignalBarState();
// ". Span: <time>" of the sampling window when samples are sent, else empty.
QString SpanInfoText();

class TDisplayFeeder {
public:
    TDisplayFeeder();
    ~TDisplayFeeder();
    TDisplayFeeder(const TDisplayFeeder&) = delete;
    TDisplayFeeder& operator=(const TDisplayFeeder&) = delete;

    // Points drawn during a run reach the screen at most this often (25 times a
    // second, as a film): a record per pump would otherwise repaint every plot at
    // every record, and each showing costs the same whatever it shows.
    static constexpr int RepaintPeriodMs = 40;
    // The last points of a run are shown at most this long after the first of them.
    static constexpr int LastPointsDelayMs = RepaintPeriodMs * 3 / 2;
    // Repaints now what the incremental drawing left pending.
    void FlushRepaint() const;

    // The display windows in MDI-child order.
    std::function<QList<TGDisplForm*>()> Windows;

    QList<TGDisplForm*> DisplayWindows() const { return Windows ? Windows() : QList<TGDisplForm*>{}; }

    // Refills every trace of Frm from Source (the display windows' refill callback).
    void FillTracesAll(TGDisplForm& Frm, TOneSweep* Source) const;
    // Adds the point X = i of the device object's current result record; draws nothing.
    void FillTracesOne(TGDisplForm& Frm, int32_t i) const;

    void FillDisplayWindows(TOneSweep* Source) const;
    void RefillDisplayTraces(TOneSweep* Source) const;
    void AddSampleToDisplayWindows(TOneSweep* Source, int32_t i) const;
    void DrawDisplayWindows() const;   // every trace of every display
    void EraseMovingDots() const;
    void ImpressLastSweep() const;
    void ClearRasters(bool OnlyClearGo) const;
    void ClearGraphBuffers() const;
    void FillGraphBuffers() const;
    void ResetTraces(bool ClrLastI) const;
    void ShowSpanInfo() const;

    // "&Redraw All" and "&Clear All".
    void RedrawAll() const;
    void ClearAll() const;
    // "&Points per Sweep": asks, stores PtsPerSwp and the last sweep's wanted count.
    // True when asked (the caller then refreshes the X axes).
    bool AskPointsPerSweep() const;
    // The pre-trigger button: asks for N_pretrg when the last sweep holds records.
    void AskPreTrigger(int32_t& N_pretrg) const;

private:
    static bool Service();
    void ScheduleRepaint(const QList<TGDisplForm*>& Windows) const;
    void ShowDrawn(const QList<TGDisplForm*>& Windows) const;
    std::unique_ptr<QTimer> repaint_;
    mutable QElapsedTimer sinceRepaint_;   // since the plots were last shown (invalid: never)
    mutable bool repaintArmed_ = false;    // repaint_ runs (asked at every record)
};

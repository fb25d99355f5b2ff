#pragma once
// What the tool windows and commands of the main window announce beyond the run,
// to any number of listeners: the simulator's wiring connects its model window
// and scenario maker when it makes them (the other programs have neither, so no
// one listens there), and Qt disconnects a listener when it goes. One object per
// program.
#include <QObject>
#include <QString>

class TToolEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The bilinear transform was loaded, switched or cleared (the model chart's
    // watermark).
    void BilinTransformChanged();
    // The reflection windows were re-captioned (the scenario maker's caption).
    void RflCaptionsRefreshed();
    // The scenario window's create command: the maker, on that window's scenario.
    void ShowSceMaker(const QString& ScePath);
    // The single-shot window's measure-and-tune: the model tunes once before its
    // record is taken.
    void ArmModelTune();
    // The tuner changed in the model (system info window): the chart's watermark
    // is drawn again.
    void DrawChartWatermark();
};

TToolEvents& ToolEvents();

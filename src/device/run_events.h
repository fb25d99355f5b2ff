#pragma once
// What the measurement run and the record waits announce, to any number of
// listeners: each window that wants them connects itself when it is created, and
// Qt disconnects it when it goes. One object per program.
#include "device/measurement_record.h"
#include "device/tuner_state.h"
#include <QObject>

class TRunEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A measured record of an ordinary run (the results windows).
    void Result(const TZresults& Res);
    // A record with motor data, from the run or from a motor wait, with the stubs
    // as it left them (tuner view, single-shot window).
    void MotorRecord(const TMotorReport& Motors);
    // A measured record the log file may want (the logging window).
    void LogRecord(const TZresults& Res);
    // New tuner parameters, with the tuner view's small and large step.
    void TunerParams(Word Small, Word Large);
    // The run begins (before the device is started) and has ended.
    void RunStarting();
    void RunEnded();
    // Just before the device is started (serial: port purge; simulator: the
    // model's sample counter).
    void BeforeStart();
    // A sweep of the current run is complete.
    void SweepDone();
    // The autotune switch changed outside the tuner view (tuner view).
    void AutotuneChanged();
    // The device list may have changed (device-list window).
    void DeviceListChanged();
    // The user selects another device of the bus list: what works on the one
    // selected until now ends (a scenario's play or tuner test), so that none of
    // it goes on at the other device.
    void DeviceSwitching();
    // The single-shot window shows a command's status (its status bar's text).
    void CommandStatusShown(const QString& Text);
};

TRunEvents& RunEvents();

#pragma once
// What the CAN benchmarks share: the CAN link with one device at address 1
// behind the in-process fake bus or a Qt CAN bus (Target), opened as the program
// opens it (at 500 kbit/s, speed index 5).
#include "device/can/can_link.h"
#include "device/device_object.h"
#include "fake_can_bus.h"
#include "platform/can/can_bus_targets.h"
#include "platform/can/pcan_basic.h"
#include "bench_main.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>

class CanBenchLink {
public:
    static constexpr int SpeedIndex = 5;
    explicit CanBenchLink(const QString& BusName, const CanBusTarget& Target = {}) : Bus(BusName)
    {
        SetCanNoticeSink([](const QString&) {});
        SetCanBusTarget(chwPcanUsb, Target.IsSet() ? Target : Bus.Target());
        CanHW = chwPcanUsb;
        QString msg;
        ok_ = OpenCanAdapter(msg) && InitCanSpeed(SpeedIndex) == 0;
        InitDeviceObject(TBuildProfile{TBuildProfile::Can, false});
        TZeltoItem dev;
        dev.Addr = 1;
        Link.VerudAVEList = {dev};
        Link.SetZmIndex(1);
        SetCurrentLink(&Link);
    }
    ~CanBenchLink()
    {
        SetCurrentLink(nullptr);
        FreeDeviceObject();
        FreeCanApi();
        Pcan_Uninitialize(PcanChannel);
    }
    CanBenchLink(const CanBenchLink&) = delete;
    CanBenchLink& operator=(const CanBenchLink&) = delete;
    bool Ok() const { return ok_; }

    FakeCanBus Bus;
    TZmWinCan Link;

private:
    bool ok_ = false;
};

#pragma once
// A device object, a scripted link, scripted prompts and a fake clock for every
// command-layer test. The link answers every call with success unless scripted.
#include "scripted_prompts.h"
#include "device/command_layer.h"
#include "device/zm_link.h"
#include "device/device_object.h"
#include "device/tuner_state.h"
#include "scripted_link.h"
#include "support/scoped_device_object.h"
#include <gtest/gtest.h>

class CommandFixture : public ::testing::Test {
protected:
    explicit CommandFixture(int32_t Devices = 1, int32_t PerDevice = 1)
        : link(Devices, PerDevice), clockGuard(&clock), promptGuard(&prompts)
    {
        link.Clock = &clock;
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    }
    void SetUp() override
    {
        device.Renew(TBuildProfile{TBuildProfile::Can, false}, &link);
        link.ClearCalls();
        link.ResetScript();
        link.MoveRecord = false;
        IsSd2Flag() = false;
    }
    void TearDown() override { device.FreeAndUnlink(); }
    // A server with the send switch, so that the bracket hushes and restores.
    void ModernServer(Word Ver = 60) { ZmWin->SrvVerNum = Ver; }

    ScopedDeviceObject device;
    FakeClock clock{1000};
    ScriptedLink link;
    ScriptedPrompts prompts;
    ScopedClock clockGuard;
    ScopedPrompts promptGuard;
};

// Call names without the record-input polling.
inline QStringList Traffic(const ScriptedLink& L) { return L.TrafficNames(); }

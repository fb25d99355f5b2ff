#pragma once
// The simulator's device object and link with a model whose random source always
// gives 0.5, so every uncertainty term is zero; a prompt the test did not expect
// fails the test.
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "device/record_waits.h"
#include "device/standard_timeout.h"
#include "device/tuner_state.h"
#include "test_clocks.h"
#include "simulator/device_model.h"
#include "simulator/simulated_link.h"
#include "support/scoped_device_object.h"
#include <gtest/gtest.h>

class SimLinkFixture : public ::testing::Test {
protected:
    SimLinkFixture() : clockGuard(&clock), promptGuard(&prompts)
    {
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    }
    void SetUp() override
    {
        device.Renew(TBuildProfile{TBuildProfile::Sim, false});
        model.BusyPause = nullptr;
        model.Tuner.KA_MdlDerivedData();
        link.SetModel(&model);
        SetCurrentLink(&link);
        link.AdoptModelDevice();
    }
    void TearDown() override { device.FreeAndUnlink(); }
    // One record through the command layer's wait and the device object's decoder.
    bool Receive()
    {
        return rcv_zm_data(GetMeaTout(-1)) && ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res);
    }

    ScopedDeviceObject device;
    FakeClock clock{1000};
    ScriptedPrompts prompts;
    ScopedClock clockGuard;
    ScopedPrompts promptGuard;
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    TZeModel model{D, St, Dev, [] { return 0.5; }};
    TZmLinkSim link;
};

#pragma once
// A fresh device object and tuner state for every test, with no link attached.
#include "device/device_object.h"
#include "device/zm_link.h"
#include "support/scoped_device_object.h"
#include <gtest/gtest.h>

class DeviceObjectFixture : public ::testing::Test {
protected:
    void SetUp() override { Init(TBuildProfile{TBuildProfile::Can, false}); }
    void TearDown() override { device.FreeAndUnlink(); }
    void Init(const TBuildProfile& P) { device.Renew(P); }

    ScopedDeviceObject device;
};

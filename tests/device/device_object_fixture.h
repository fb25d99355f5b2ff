#pragma once
// A fresh device object and tuner state for every test, with no link attached.
#include "device/device_object.h"
#include "device/zm_link.h"
#include <gtest/gtest.h>

class DeviceObjectFixture : public ::testing::Test {
protected:
    void SetUp() override { Init(TBuildProfile{TBuildProfile::Can, false}); }
    void TearDown() override
    {
        FreeDeviceObject();
        SetCurrentLink(nullptr);
    }
    void Init(const TBuildProfile& P)
    {
        FreeDeviceObject();
        InitDeviceObject(P);
    }
};

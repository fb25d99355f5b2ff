#pragma once
// A fresh device object and tuner state for every test, with no link attached.
#include "device/current_zm_index.h"
#include "device/device_object.h"
#include <gtest/gtest.h>

class DeviceObjectFixture : public ::testing::Test {
protected:
    void SetUp() override { Init(TBuildProfile{TBuildProfile::Can, false}); }
    void TearDown() override
    {
        FreeDeviceObject();
        SetZmLinkAccess({});
    }
    void Init(const TBuildProfile& P)
    {
        FreeDeviceObject();  // the link must not meet the previous object
        SetZmLinkAccess(Link);
        InitDeviceObject(P);
    }
    TZmLinkAccess Link;  // what a test wants the link to say, installed by Init
};

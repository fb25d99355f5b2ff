#pragma once
// A tool window W made on its own over the scripted device link: a fresh device
// object of the serial program with a server of version 60, a fake clock, and
// scripted prompts that fail the test on a question it did not expect. What a
// fixture scripts beyond that it does in Prepare, just before the window is made.
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "device/zm_link.h"
#include "test_clocks.h"
#include "scripted_link.h"
#include "support/scoped_device_object.h"
#include "support/tool_host.h"
#include <gtest/gtest.h>
#include <memory>

template <class W>
class ToolWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.Renew(TBuildProfile{TBuildProfile::Serial, false});
        ZmWin->SrvVerNum = 60;
        link.Clock = &clock;
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        Prepare();
        w = std::make_unique<W>(DeviceProfileHost());
        w->show();
        link.ClearCalls();
    }
    void TearDown() override
    {
        w.reset();
        device.Free();
    }
    virtual void Prepare() {}

    ScopedDeviceObject device;
    FakeClock clock{1000};
    ScopedClock clockGuard{&clock};
    ScriptedLink link;
    ScopedLink linkGuard{&link};
    ScriptedPrompts prompts;
    ScopedPrompts promptGuard{&prompts};
    std::unique_ptr<W> w;
};

#pragma once
// The serial link on a pseudo-terminal with the scripted device and its disk
// behind it, for file transfers. A message the script leaves unanswered (and a
// verdict byte it takes without answering) jumps the clock, which otherwise runs
// in real time, past every wait.
#include "pty_peer.h"
#include "serial_device_script.h"
#include "device/device_object.h"
#include "device/link_mode.h"
#include "test_clocks.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include <gtest/gtest.h>

class PtyFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.Ok());
        SetSystemPortsListed(false);
        Port = RegisterExtraPort(dev.SlavePath(), QStringLiteral("Test Line"));
        RefreshComPorts();
        dev.SetScript([this](const peer::Message& m, peer::PtyPeer& p) {
            const size_t verdicts = script.FileAnswers.size();
            const peer::Bytes a = script.Answer(m);
            if (!a.empty())
                p.Send(a);
            else if (!m.Raw || script.FileAnswers.size() > verdicts)
                clock.AdvanceMs(61000);  // nobody answers: every wait runs out
        });
        InitDeviceObject(TBuildProfile{TBuildProfile::Serial, false});
        SetLinkMode(2);
        Com232.Init();
        SetCurrentLink(&link);
        ASSERT_EQ(Com232.OpenCom(Port, 9, 0, DefaultComTimeouts), 0);
    }
    void TearDown() override
    {
        SetCurrentLink(nullptr);
        FreeDeviceObject();
        Com232.Close();
        UnregisterExtraPort(dev.SlavePath());
        SetSystemPortsListed(true);
        RefreshComPorts();
    }

    RunningClock clock{5000};
    ScopedClock clockGuard{&clock};
    peer::PtyPeer dev;
    peer::SerialDeviceScript script;
    TZmLinkSerial link;
    int32_t Port = 0;
};

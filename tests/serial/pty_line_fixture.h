#pragma once
// The serial link on a pseudo-terminal with a scripted device on the other end,
// listed as the port "Test Line" in place of the machine's own ports, and a
// device object for the records it decodes. The clock runs in real time; what
// the device makes of each message is the fixture's Answer.
#include "pty_peer.h"
#include "serial_device_script.h"
#include "device/device_object.h"
#include "device/link_mode.h"
#include "test_clocks.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include "support/scoped_device_object.h"
#include <gtest/gtest.h>

class PtyLineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.Ok());
        SetSystemPortsListed(false);
        Port = RegisterExtraPort(dev.SlavePath(), QStringLiteral("Test Line"));
        RefreshComPorts();
        dev.SetScript([this](const peer::Message& m, peer::PtyPeer& p) { Answer(m, p); });
        device.Renew(TBuildProfile{TBuildProfile::Serial, false});
        SetLinkMode(2);
        Com232.Init();
        SetCurrentLink(&link);
        ASSERT_EQ(Com232.OpenCom(Port, 9, 0, DefaultComTimeouts), 0);
    }
    void TearDown() override
    {
        device.FreeAndUnlink();
        Com232.Close();
        UnregisterExtraPort(dev.SlavePath());
        SetSystemPortsListed(true);
        RefreshComPorts();
    }
    // The device's answer to M, sent through P (or none).
    virtual void Answer(const peer::Message& M, peer::PtyPeer& P) = 0;

    ScopedDeviceObject device;
    RunningClock clock{5000};
    ScopedClock clockGuard{&clock};
    peer::PtyPeer dev;
    peer::SerialDeviceScript script;
    TZmLinkSerial link;
    int32_t Port = 0;
};

#pragma once
// The serial link of the program on a pseudo-terminal, the scripted device at
// the other end, opened at 115,200 Bd as the program opens it. The device
// answers every message through its script; one it does not answer moves the
// clock on past every time-out, so a broken exchange ends with its code at once.
#include "device/device_object.h"
#include "device/link_mode.h"
#include "test_clocks.h"
#include "pty_peer.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include "serial_device_script.h"

class SerialBenchLink {
public:
    explicit SerialBenchLink(RunningClock& Clock)
    {
        if (!Device.Ok())
            return;
        SetSystemPortsListed(false);
        const int32_t port = RegisterExtraPort(Device.SlavePath(), QStringLiteral("Bench Line"));
        RefreshComPorts();
        Device.SetScript([this, &Clock](const peer::Message& m, peer::PtyPeer& p) {
            const peer::Bytes a = Script.Answer(m);
            if (!a.empty())
                p.Send(a);
            else if (!m.Raw)
                Clock.AdvanceMs(61000);
        });
        InitDeviceObject(TBuildProfile{TBuildProfile::Serial, false});
        SetLinkMode(2);
        Com232.Init();
        SetCurrentLink(&Link);
        ok_ = Com232.OpenCom(port, BaudIndex115200, 0, DefaultComTimeouts) == 0;
    }
    ~SerialBenchLink()
    {
        SetCurrentLink(nullptr);
        FreeDeviceObject();
        Com232.Close();
        if (Device.Ok())
            UnregisterExtraPort(Device.SlavePath());
        SetSystemPortsListed(true);
        RefreshComPorts();
    }
    SerialBenchLink(const SerialBenchLink&) = delete;
    SerialBenchLink& operator=(const SerialBenchLink&) = delete;
    bool Ok() const { return ok_; }

    // What the device keeps of each exchange; cleared between runs so that it does not grow.
    void ClearLogs()
    {
        Device.ClearLog();
        Script.FileBlocksIn.clear();
        Script.FileAnswers.clear();
    }

    static constexpr int32_t BaudIndex115200 = 9;
    static_assert(ComRateTable[BaudIndex115200] == 115200);
    peer::PtyPeer Device;
    peer::SerialDeviceScript Script;
    TZmLinkSerial Link;

private:
    bool ok_ = false;
};

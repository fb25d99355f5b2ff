/*
 * Gives a test Com232 already open on an in-memory line, with time taken from a fake clock. SetUp
 * lists a single extra port, installs the line and only then opens it; TearDown closes the port
 * before it restores the port list.
 */
#pragma once
// The port object on an in-memory line, on the fake clock.
#include "mem_com_device.h"
#include "test_clocks.h"
#include "serial/com_ports.h"
#include "serial/port_object.h"
#include <gtest/gtest.h>

class MemPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSystemPortsListed(false);
        Port = RegisterExtraPort(QStringLiteral("/mem/line0"), QStringLiteral("Memory Line"));
        RefreshComPorts();
        line.Install();
        Com232.Init();
        ASSERT_EQ(Com232.OpenCom(Port, 9, 0, DefaultComTimeouts), 0);
    }
    void TearDown() override
    {
        Com232.Close();
        UnregisterExtraPort(QStringLiteral("/mem/line0"));
        SetSystemPortsListed(true);
        RefreshComPorts();
    }

    FakeClock clock{1000};
    // Holds the address of clock, so it must be declared after it and is destroyed before it.
    ScopedClock clockGuard{&clock};
    MemLine line;
    int32_t Port = 0;
};

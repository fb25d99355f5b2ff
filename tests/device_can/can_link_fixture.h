#pragma once
// The CAN link on the in-process bus with the scripted device peer behind it
// (one device at address 1 unless the fixture names others), a device object
// for the records it decodes, and the tuner state of a device whose motors
// answer within 1.5 s.
#include "can_test_bus.h"
#include "device/can/can_link.h"
#include "device/device_object.h"
#include "device/tuner_state.h"
#include "fake_bus_peer.h"
#include "support/scoped_device_object.h"

// A bus list of devices at these addresses.
inline TVerudAVEList ListOf(const std::vector<Byte>& Addrs)
{
    TVerudAVEList l;
    for (Byte a : Addrs) {
        TZeltoItem it;
        it.Addr = a;
        l.push_back(it);
    }
    return l;
}

class CanLinkTest : public CanBusTest {
protected:
    // The devices on the bus, in the order of the link's list; the first is selected.
    explicit CanLinkTest(std::initializer_list<Byte> Addrs = {1}) : peer{std::vector<uint8_t>(Addrs)}, addrs_(Addrs) {}
    void SetUp() override
    {
        CanBusTest::SetUp();
        device.Renew(TBuildProfile{TBuildProfile::Can, false});
        OpenPcan();
        peer::AttachToFakeBus(peer, bus, clock);
        link.VerudAVEList = ListOf(addrs_);
        link.SetZmIndex(1);
        SetCurrentLink(&link);
        TunSendPar.M_TimeOut = 1500;
        MotErrBits = 0;
        ZmWin->SrvVerNum = 60;
        bus.Written.clear();
    }
    void TearDown() override
    {
        device.FreeAndUnlink();
        CanBusTest::TearDown();
    }
    peer::CanDeviceNode& Dev() { return peer.Nodes.front(); }
    // The frames the link wrote, as (identifier, bytes).
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Sent() const
    {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> v;
        for (const CanBusFrame& f : bus.Written) v.push_back({f.Id, Bytes(f)});
        return v;
    }
    void Deliver(const peer::Frames& F)
    {
        for (const CanBusFrame& f : F) bus.Send(f);
    }
    // Reads every waiting frame through the link's dispatcher.
    void Drain()
    {
        while (!bus.ToHost.empty()) link.citaj_dekod();
    }

    ScopedDeviceObject device;
    peer::CanDevicePeer peer;
    TZmWinCan link;

private:
    std::vector<Byte> addrs_;
};

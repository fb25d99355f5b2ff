#pragma once
// The device peer behind the in-process fake bus: it answers each frame the host
// writes at once, and each time the host finds its queue empty the test clock
// moves 1 ms and the peer sends what is due, so multi-second waits run at once.
#include "can_device_node.h"
#include "fake_can_bus.h"
#include "test_clocks.h"

namespace peer {

inline void AttachToFakeBus(CanDevicePeer& Peer, FakeCanBus& Bus, FakeClock& Clock)
{
    auto send = [&Bus](const Frames& Out) {
        for (const CanBusFrame& f : Out) Bus.Send(f);
    };
    Bus.OnWrite = [&Peer, &Bus, &Clock, send](const CanBusFrame& F) {
        for (CanDeviceNode& n : Peer.Nodes) n.BusBitRate = Bus.BitRates.empty() ? 0 : Bus.BitRates.back();
        Frames out;
        Peer.Take(F, Clock.TickCount(), out);
        send(out);
    };
    Bus.OnIdle = [&Peer, &Clock, send] {
        Clock.AdvanceMs(1);
        Frames out;
        Peer.Tick(Clock.TickCount(), out);
        send(out);
    };
}

} // namespace peer

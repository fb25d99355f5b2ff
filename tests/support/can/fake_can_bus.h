#pragma once
// An in-process CAN bus for tests: the far side is a script run on the host's
// own thread. Registered under a name while it lives; the target
// {"fake", name} opens it.
#include "platform/can/can_bus_port.h"
#include <QString>
#include <deque>
#include <functional>
#include <vector>

// The plugin name of the fake buses' targets.
inline const QString FakeCanPlugin = QStringLiteral("fake");

class FakeCanBus {
public:
    explicit FakeCanBus(const QString& Name);
    ~FakeCanBus();
    FakeCanBus(const FakeCanBus&) = delete;
    FakeCanBus& operator=(const FakeCanBus&) = delete;

    CanBusTarget Target() const { return {FakeCanPlugin, name_}; }

    // Puts a frame in the host's receive queue.
    void Send(const CanBusFrame& F) { ToHost.push_back(F); }
    void SendData(uint32_t Id, std::initializer_list<uint8_t> Bytes);

    // The script: called for every frame the host wrote (after it is logged).
    std::function<void(const CanBusFrame&)> OnWrite;
    // Called when the host finds its receive queue empty, so that a test can
    // move its clock or let the peer speak.
    std::function<void()> OnIdle;

    // Faults.
    bool FailOpen = false;       // the interface cannot be opened
    bool SpeedSettable = true;   // false: like SocketCAN without the right
    bool FailSpeed = false;      // the speed is refused (the open fails)
    int RefuseWrites = 0;        // this many next writes are refused

    // What happened.
    std::vector<CanBusFrame> Written;
    std::vector<int> BitRates;   // each speed set, in order
    std::deque<CanBusFrame> ToHost;
    int OpenTries = 0;           // every open, failed or not
    int Opens = 0;
    int Closes = 0;
    int Clears = 0;
    bool IsOpen() const { return Opens > Closes; }

    static FakeCanBus* Find(const QString& Name);

private:
    QString name_;
};

#pragma once
// One open CAN interface as the adapter call layers see it: write a frame,
// pop a received frame, sleep until frames may have come, empty the receive
// queue. Behind it sits Qt SerialBus or a backend registered under its own
// plugin name (the tests' in-process bus); the target's plugin name chooses. A
// Qt device lives in the thread that opened the port, which alone uses it (the
// program's adapters on the GUI thread): the device's own notifier wakes that
// thread's event loop once per batch of frames, and nothing else runs for it.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// Kinds of a received entry.
enum class CanBusKind : uint8_t {
    Data = 0,       // standard data frame
    Remote = 1,     // standard remote frame
    Status = 2,     // bus or controller status (error frame)
    Other = 3,      // anything else (extended identifier, invalid frame)
};

struct CanBusFrame {
    uint32_t Id = 0;
    uint8_t Len = 0;                  // 0..8
    CanBusKind Kind = CanBusKind::Data;
    std::array<uint8_t, 8> Data{};
};

// Where an adapter type is reached: a Qt SerialBus plugin ("socketcan",
// "peakcan", "virtualcan") or a registered backend, and the interface name.
struct CanBusTarget {
    QString Plugin;
    QString Interface;
    bool IsSet() const { return !Plugin.isEmpty(); }
    bool operator==(const CanBusTarget&) const = default;
};

class CanBusPort {
public:
    virtual ~CanBusPort() = default;
    // The write's own result: false when the backend refused the frame. A write
    // on a lost interface first opens it again (at most twice a second).
    virtual bool Write(const CanBusFrame& F) = 0;
    // Writes N frames in order, handed to the backend together so that they can
    // leave back to back, as a device sends the frames of one record. Stops at
    // the first frame refused; the number written.
    virtual size_t WriteAll(const CanBusFrame* F, size_t N);
    // Pops the oldest received frame; false at once when none is waiting.
    virtual bool Read(CanBusFrame& F) = 0;
    // Sleeps until frames may have come, or at most Ms; at once when frames are
    // waiting. A Qt port sleeps in its thread's event loop (platform/event_wait.h:
    // paints and timers go on, user input stays queued). By default it returns at
    // once (a backend whose frames come from its caller between reads).
    virtual void Await(int32_t Ms) { (void)Ms; }
    virtual void Clear() = 0;
    // The interface has gone (taken down, unplugged, the virtual bus's server
    // ended) and not come back yet.
    virtual bool Lost() const { return false; }
    // Frames thrown away because the reader left the receive queue full.
    virtual uint64_t Dropped() const { return 0; }
};

// Received frames a port keeps for its reader; beyond, the oldest go.
inline constexpr size_t CanReceiveQueueLimit = 16384;

// Opens the target. BitRate 0 leaves the interface's speed alone; otherwise
// the speed is set where the backend lets the program set it, and where it
// does not, that is said once per interface (CanNotice) and the port runs at
// the interface's own speed. Null with Err set when the open failed. An open
// that has to wait for the interface waits as Await does.
std::unique_ptr<CanBusPort> OpenCanBusPort(const CanBusTarget& Target, int BitRate, QString& Err);

// True when the program can set the speed of this target itself.
bool CanBusSpeedSettable(const CanBusTarget& Target);

// A backend that is not a Qt SerialBus plugin, reached through the same targets
// under a plugin name of its own.
class CanBusBackend {
public:
    virtual ~CanBusBackend() = default;
    virtual bool SpeedSettable(const QString& Interface) = 0;
    // SetRate: BitRate is to be set (it is above 0 and SpeedSettable said yes).
    // Null with Err set when the open failed.
    virtual std::unique_ptr<CanBusPort> Open(const QString& Interface, int BitRate, bool SetRate, QString& Err) = 0;
};

// Targets of Plugin go to Backend from now on (null: to Qt SerialBus again).
// The backend stays the caller's and must outlive every call that reaches it.
void SetCanBusBackend(const QString& Plugin, CanBusBackend* Backend);

// Where the layer's notices go (default: the Qt message log). Returns the previous sink.
using CanNoticeSink = void (*)(const QString& Text);
CanNoticeSink SetCanNoticeSink(CanNoticeSink Sink);
void CanNotice(const QString& Text);
// Forgets which interfaces were already told about (tests, a new setup).
void ResetCanSpeedNotices();

// Where a lost interface is reported, once per loss, on the thread that reads or
// writes the port (default: the notice sink). Returns the previous sink.
CanNoticeSink SetCanLostSink(CanNoticeSink Sink);

#pragma once
// One open CAN interface as the adapter call layers see it: write a frame,
// pop a received frame (an empty read waits at most 1 ms for one), empty the
// receive queue. Behind it
// sits either Qt SerialBus (in the layer's driver thread) or
// the in-process fake bus of the tests; which one is chosen by the target's
// plugin name, like every other backend.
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
// "peakcan", "virtualcan") or "fake", and the interface name.
struct CanBusTarget {
    QString Plugin;
    QString Interface;
    bool IsSet() const { return !Plugin.isEmpty(); }
    bool operator==(const CanBusTarget&) const = default;
};

inline const QString FakeCanPlugin = QStringLiteral("fake");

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
    // Pops the oldest received frame. When none is waiting, the Qt backends wait
    // for one, at most 1 ms (10 ms while the interface is lost), so that a poll
    // takes no core and every time-out holds.
    virtual bool Read(CanBusFrame& F) = 0;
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
// the interface's own speed. Null with Err set when the open failed.
std::unique_ptr<CanBusPort> OpenCanBusPort(const CanBusTarget& Target, int BitRate, QString& Err);

// True when the program can set the speed of this target itself.
bool CanBusSpeedSettable(const CanBusTarget& Target);

// Where the layer's notices go (default: the Qt message log). Returns the previous sink.
using CanNoticeSink = void (*)(const QString& Text);
CanNoticeSink SetCanNoticeSink(CanNoticeSink Sink);
void CanNotice(const QString& Text);
// Forgets which interfaces were already told about (tests, a new setup).
void ResetCanSpeedNotices();

// The identifiers a waiting reader is woken for at once (default: all). Frames of
// other identifiers are still queued and read; they only wait for the reader's
// next wake-up, so that a bus full of other devices does not wake it per frame.
void SetCanWakeIds(uint32_t Lo, uint32_t Hi);

// Where a lost interface is reported, once per loss, on the thread that reads or
// writes the port (default: the notice sink). Returns the previous sink.
CanNoticeSink SetCanLostSink(CanNoticeSink Sink);

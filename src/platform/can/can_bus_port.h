#pragma once
// One open CAN interface as the adapter call layers see it: write a frame,
// pop a received frame without blocking, empty the receive queue. Behind it
// sits either Qt SerialBus (in the layer's driver thread) or
// the in-process fake bus of the tests; which one is chosen by the target's
// plugin name, like every other backend.
#include <QString>
#include <array>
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
    // The write's own result: false when the backend refused the frame.
    virtual bool Write(const CanBusFrame& F) = 0;
    // Pops the oldest received frame; false at once when none is waiting.
    virtual bool Read(CanBusFrame& F) = 0;
    virtual void Clear() = 0;
};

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

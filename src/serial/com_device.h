#pragma once
// The byte device under the port object: a real serial line, or anything else that
// can stand in for one (the simulator, an in-memory line of the tests).
#include "common/constants.h"
#include <QString>
#include <functional>
#include <memory>

class TComDevice {
public:
    virtual ~TComDevice() = default;
    // Opens Path exclusively: 0, or 15 when it cannot be opened.
    virtual int32_t Open(const QString& Path) = 0;
    // Reads the current line settings: false when the line gives none.
    virtual bool ReadLine() = 0;
    // 8 data bits, one stop bit, no flow control, Baud and Parity (0 none, 1 odd,
    // 2 even, 3 mark, 4 space); false when the line refuses them.
    virtual bool WriteLine(int32_t Baud, Byte Parity) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // One byte out; false when it could not be written.
    virtual bool WriteByte(Byte B) = 0;
    // One byte in within TimeoutMs; false on time-out or a line failure.
    virtual bool ReadByte(Byte& B, int32_t TimeoutMs) = 0;
    // A byte of the block last read, taken without a call of the device: a
    // record's bytes cost no call each. TakeReceived only when HasReceived.
    bool HasReceived() const { return inPos_ != inEnd_; }
    Byte TakeReceived() { return *inPos_++; }
    // Drops whatever waits in either direction.
    virtual void Purge() = 0;
    // Clears a pending line error; returns the bytes waiting to be read.
    virtual int32_t ClearError() = 0;

protected:
    // Received and not yet taken, for a device that reads in blocks: [inPos_, inEnd_).
    const Byte* inPos_ = nullptr;
    const Byte* inEnd_ = nullptr;
};

using TComDeviceFactory = std::function<std::unique_ptr<TComDevice>()>;

#pragma once
// A serial line that plays the fuzz input to the port object and then stays silent;
// a read past the end waits its time-out on the installed fake clock.
#include "platform/clock.h"
#include "serial/com_device.h"
#include <cstddef>
#include <cstdint>

class FuzzLine : public TComDevice {
public:
    FuzzLine(const uint8_t* Data, size_t Size) : d_(Data), n_(Size) {}
    int32_t Open(const QString&) override { return 0; }
    bool ReadLine() override { return true; }
    bool WriteLine(int32_t, Byte) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool WriteByte(Byte) override { return true; }
    bool ReadByte(Byte& B, int32_t TimeoutMs) override
    {
        if (pos_ >= n_) {
            SleepMs(TimeoutMs);
            return false;
        }
        B = d_[pos_++];
        return true;
    }
    void Purge() override { pos_ = n_; }
    int32_t ClearError() override { return int32_t(n_ - pos_); }
    bool Exhausted() const { return pos_ >= n_; }

private:
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
};

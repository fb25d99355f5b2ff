#pragma once
// A serial line through QSerialPort. Reads wait on the line while letting the
// event loop run, so that everything else on the GUI thread keeps going.
#include "serial/com_device.h"

class QSerialPort;

class TQtComDevice : public TComDevice {
public:
    TQtComDevice();
    ~TQtComDevice() override;
    int32_t Open(const QString& Path) override;
    bool ReadLine() override;
    bool WriteLine(int32_t Baud, Byte Parity) override;
    void Close() override;
    bool IsOpen() const override;
    bool WriteByte(Byte B) override;
    bool ReadByte(Byte& B, int32_t TimeoutMs) override;
    void Purge() override;
    int32_t ClearError() override;

private:
    std::unique_ptr<QSerialPort> port_;
};

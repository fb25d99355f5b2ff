#pragma once
// A serial line through QSerialPort. A byte wait sleeps in the event loop until
// the port has data or the time-out passes: the port's own readiness wakes it, and
// so do the paints and timers of the windows, which go through meanwhile as in
// every wait on the line; user input stays queued for the run loop's pump.
// Bytes are read from the line in blocks of whatever it holds into one buffer
// that is reused for every read, and handed out from there one by one: a device
// streaming records costs one read per block, not a read and a buffer per event.
#include "serial/com_device.h"
#include <QTimer>
#include <vector>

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
    // Sleeps until the port has data, an event of the display comes or at most Ms pass.
    void WaitForLine(int32_t Ms);
    enum class TFill { Got, Nothing, Failed };
    // Refills the receive buffer with what the port object holds and the line has;
    // AskLine: an empty line is asked whether it has hung up.
    TFill Fill(bool AskLine);
    void DropReceived() { rxPos_ = rxEnd_ = 0; }

    std::unique_ptr<QSerialPort> port_;
    std::vector<char> rx_;   // received, not yet taken: rx_[rxPos_ .. rxEnd_)
    size_t rxPos_ = 0, rxEnd_ = 0;
    QTimer wake_;  // ends a wait at its time-out when nothing else comes
};

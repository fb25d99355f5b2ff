#pragma once
// A serial line through QSerialPort. A byte wait sleeps in the event loop until
// the line has data or the time-out passes: a watch on the line wakes it, and
// so do the paints and timers of the windows, which go through meanwhile as in
// every wait on the line; user input stays queued for the run loop's pump.
// QSerialPort opens and sets up the line and writes to it; the bytes coming in
// are read here, straight from the line, in blocks of whatever it holds into one
// buffer that is reused for every read, and handed out from there one by one: a
// device streaming records costs one wake-up and one read per block, not a read
// and a buffer per event. The port's own reading stays off.
// A line that fails (hung up, unplugged) is let go at once, so that the system
// can give its name to the adapter when it comes back; the next write (a command,
// a Run) opens it again with the same settings.
#include "serial/com_device.h"
#include <vector>

class QSerialPort;
class TReadWatch;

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
    // Sleeps until the line has data, an event of the display comes or at most Ms
    // pass: true when the line woke it (data, or a hang-up).
    bool WaitForLine(int32_t Ms);
    // Keeps the port object from reading the line itself.
    void SilencePortReads();
    enum class TFill { Got, Nothing, Failed };
    // Refills the receive buffer with what the line has;
    // AskLine: an empty line is asked whether it has hung up.
    TFill Fill(bool AskLine);
    void DropReceived() { inPos_ = inEnd_ = rx_.data(); }
    // Lets a failed line go; the next write tries it again.
    void LetFailedLineGo();
    // Opens the failed line again with its settings: true when it is open.
    bool ReopenFailedLine();

    std::unique_ptr<QSerialPort> port_;
    std::vector<Byte> rx_;   // the block read last; what is not yet taken of it lies in [inPos_, inEnd_)
    bool drained_ = false;   // the last read of the line found no more than it took
    std::unique_ptr<TReadWatch> readable_;     // wakes a wait when the line has data
    QString path_;            // the line opened, kept for opening it again
    QString openedAs_;        // what the name led to when it was opened
    int32_t baud_ = 0;
    Byte parity_ = 0;
    bool failed_ = false;     // the line failed and was let go
};

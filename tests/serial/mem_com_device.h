#pragma once
// An in-memory line for the port object: records every byte the PC writes, hands
// each complete message to a script, and plays the script's answers back with the
// delay the script asks for, on the fake clock. Nothing waits for real time.
#include "line_codec.h"
#include "serial/com_device.h"
#include <deque>
#include <set>
#include <functional>
#include <memory>

class MemLine {
public:
    using Script = std::function<void(const peer::Message&, MemLine&)>;

    // Queues answer bytes that arrive DelayMs after now.
    void Answer(const peer::Bytes& B, int DelayMs = 0);
    void SetScript(Script S) { script_ = std::move(S); }

    // Failures to simulate.
    bool FailOpen = false;
    bool FailWriteLine = false;
    bool Dead = false;            // every write fails
    std::set<int> FailAttempts;   // numbers (0-based) of the write attempts that fail
    int Attempts = 0;             // write attempts so far

    peer::Bytes Written;
    std::vector<peer::Message> Messages;
    int Purges = 0;
    int Baud = 0;
    QString OpenedPath;

    void ClearLog() { Written.clear(); Messages.clear(); Purges = 0; Attempts = 0; }

    // Installs this line as what the port object opens (restored by the destructor).
    void Install();
    ~MemLine();

private:
    friend class MemComDevice;
    struct Chunk { uint32_t At; uint8_t B; };
    std::deque<Chunk> rx_;
    peer::LineDecoder dec_;
    Script script_;
    bool installed_ = false;
};

class MemComDevice : public TComDevice {
public:
    explicit MemComDevice(MemLine* L) : l_(L) {}
    int32_t Open(const QString& Path) override;
    bool ReadLine() override { return open_; }
    bool WriteLine(int32_t Baud, Byte Parity) override;
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool WriteByte(Byte B) override;
    bool ReadByte(Byte& B, int32_t TimeoutMs) override;
    void Purge() override;
    int32_t ClearError() override { return int32_t(l_->rx_.size()); }

private:
    MemLine* l_;
    bool open_ = false;
};

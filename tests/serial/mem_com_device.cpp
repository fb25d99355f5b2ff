/*
 * Plays the device end of a serial line in memory. Each written byte is logged and decoded, a
 * completed message goes to the script inside that same write call, and the answers wait in rx_
 * with their arrival tick until a read or a purge takes them. The device keeps just its open flag;
 * everything else lives in the MemLine it points to, so tests can inspect it.
 */
#include "mem_com_device.h"
#include "platform/clock.h"
#include "serial/port_object.h"

void MemLine::Answer(const peer::Bytes& B, int DelayMs)
{
    const uint32_t at = GetTickCount() + uint32_t(DelayMs < 0 ? 0 : DelayMs);
    for (uint8_t b : B) rx_.push_back({at, b});
}

void MemLine::Install()
{
    T232::SetDeviceFactory([this] { return std::unique_ptr<TComDevice>(new MemComDevice(this)); });
    installed_ = true;
}

MemLine::~MemLine()
{
    if (installed_) {
        // The device points into this line, so the port closes before the line goes.
        Com232.Close();
        T232::SetDeviceFactory(nullptr);
    }
}

int32_t MemComDevice::Open(const QString& Path)
{
    if (l_->FailOpen) return 15;
    l_->OpenedPath = Path;
    open_ = true;
    return 0;
}

bool MemComDevice::WriteLine(int32_t Baud, Byte)
{
    if (l_->FailWriteLine) return false;
    l_->Baud = Baud;
    return true;
}

bool MemComDevice::WriteByte(Byte B)
{
    if (!open_) return false;
    const int attempt = l_->Attempts++;
    if (l_->Dead || l_->FailAttempts.count(attempt)) return false;
    l_->Written.push_back(B);
    std::vector<peer::Message> got;
    l_->dec_.Feed(B, got);
    for (const peer::Message& m : got) {
        l_->Messages.push_back(m);
        if (l_->script_) l_->script_(m, *l_);
    }
    return true;
}

bool MemComDevice::ReadByte(Byte& B, int32_t TimeoutMs)
{
    if (!open_) return false;
    const uint32_t now = GetTickCount();
    // The signed difference survives a wrap of the tick count, and a byte due exactly at the
    // time-out is still taken.
    if (l_->rx_.empty() || int32_t(l_->rx_.front().At - now) > TimeoutMs) {
        SleepMs(TimeoutMs);
        return false;
    }
    const int32_t wait = int32_t(l_->rx_.front().At - now);
    if (wait > 0) SleepMs(wait);
    B = l_->rx_.front().B;
    l_->rx_.pop_front();
    return true;
}

void MemComDevice::Purge()
{
    ++l_->Purges;
    // Only what has already arrived is dropped; later answers are still on their way.
    const uint32_t now = GetTickCount();
    while (!l_->rx_.empty() && int32_t(l_->rx_.front().At - now) <= 0) l_->rx_.pop_front();
}

/*
 * Drives one serial line: opens it with a port, speed and parity, and sends and receives bytes,
 * escaped data and frames. Handle owns the open device, and OpenCom always closes the old one
 * before it makes another. PutByte and WaitForByte are the lowest level and reset ErrCode on each
 * call, so the routines built on PutByte collect errors in a local and store the result last. In
 * simulated mode no device is opened and these calls succeed.
 */
#include "serial/port_object.h"
#include <algorithm>
#include "common/numeric_helpers.h"
#include "serial/com_ports.h"
#include "serial/qt_com_device.h"
#include "platform/clock.h"
#include <cstdlib>

T232 Com232;

namespace {
TComDeviceFactory& Factory()
{
    static TComDeviceFactory f = [] { return std::unique_ptr<TComDevice>(new TQtComDevice()); };
    return f;
}
} // namespace

// An empty F brings back the real serial device. A port already open keeps its device, as the
// factory is used only by OpenCom.
void T232::SetDeviceFactory(TComDeviceFactory F)
{
    Factory() = F ? std::move(F)
                  : TComDeviceFactory([] { return std::unique_ptr<TComDevice>(new TQtComDevice()); });
}

void RefreshComPorts() { PortsPresent = FindComPorts(&PortNames, &FriendlyNames); }

T232::T232() { Init(); }
T232::~T232() = default;

void T232::Init()
{
    TCommun::Init();
    EscapeByte = 0x80;
    ReadFailByte = 0xFF;
    SpeedIndex = FindSpeedIndex(115200);
    Parity = 0;
    Timeouts = DefaultComTimeouts;
    Stat.fill(0);
}

int32_t T232::OpenCom(int32_t Port, int32_t Speed, int32_t AParity, const TComTimeouts& ATimeouts)
{
    // The indices are stored before anything can fail, so after a failed open they name the
    // setting tried. Timeouts change only on success.
    PortIndex = Byte(Clamp(0, Port, 100));
    Parity = Byte(Clamp(0, AParity, 4));
    SpeedIndex = Byte(Clamp(0, Speed, 9));
    // Devices open exclusively, so reopening the same port would fail while the old handle still
    // held it.
    Close();
    if (Simulated) {
        Timeouts = ATimeouts;
        return 0;
    }
    const QString name = ComName();
    const QString path = ComPortPath(PortIndex);
    // The port must be in the last enumerated list and also be present now, otherwise the code is
    // 123.
    if (!PortNames.contains(name) || path.isEmpty()) {
        SetErr(123);
        return 123;
    }
    std::unique_ptr<TComDevice> dev = Factory()();
    if (!dev || dev->Open(path) != 0) {
        SetErr(15);
        return 15;
    }
    if (!dev->ReadLine()) {
        SetErr(16);
        return 16;
    }
    if (!dev->WriteLine(GetBaudRate(), Parity)) {
        SetErr(17);
        return 17;
    }
    Timeouts = ATimeouts;
    // Until here the device belongs to the local pointer, so the error returns above destroy it
    // and leave Handle empty.
    Handle = std::move(dev);
    return 0;
}

void T232::Close()
{
    if (Handle) Handle->Close();
    Handle.reset();
}

QString T232::ComName() const { return QStringLiteral("COM") + QString::number(int(PortIndex) + 1); }
void T232::SetPortIndex(int32_t I) { PortIndex = Byte(Clamp(0, I, 100)); }
void T232::SetSpeedIndex(int32_t I) { SpeedIndex = Byte(Clamp(0, I, 9)); }

Byte T232::FindSpeedIndex(int32_t Rate)
{
    Byte best = 0;
    int64_t bestDist = INT64_MAX;
    for (size_t i = 0; i < ComRateTable.size(); ++i) {
        const int64_t d = std::llabs(int64_t(ComRateTable[i]) - Rate);
        // The strict comparison keeps the lower index when two rates are equally near.
        if (d < bestDist) {
            bestDist = d;
            best = Byte(i);
        }
    }
    return best;
}

bool T232::IsPortAvailable(int32_t Port) const
{
    if (!PortsPresent) return false;
    return PortNames.contains(QStringLiteral("COM") + QString::number(Port + 1));
}

void T232::SelectFirstPort()
{
    if (!PortsPresent || PortNames.isEmpty()) {
        PortIndex = 0;
        return;
    }
    bool ok = false;
    // Skips the three letters of the name: "COM3" gives 3 and so index 2.
    int n = PortNames.first().mid(3).toInt(&ok);
    if (!ok) n = 1;
    SetPortIndex(n - 1);
}

bool T232::PutByte(Byte B)
{
    ErrCode = 0;
    if (Simulated) return true;
    if (Handle && Handle->WriteByte(B)) return true;
    ErrCode = 5;
    // After a failed write the line error is cleared and waiting bytes are dropped in both
    // directions, so the next call starts afresh.
    ClearError();
    Purge();
    return false;
}

Byte T232::WaitForByte()
{
    ErrCode = 0;
    if (Simulated) return 1;
    Byte b = 0;
    // A one-byte read waits the total constant plus one multiplier step.
    int32_t tout = int32_t(std::min<Cardinal>(Timeouts[2] + Timeouts[1], 0x7FFFFFFF));
    if (limitMs_ > 0) {
        // The limit covers a series of reads, so each gets only what is left: with 500 ms allowed
        // and 350 gone, at most 150. The unsigned difference stays right when the tick counter
        // wraps.
        const int64_t left = int64_t(limitMs_) - int64_t(uint32_t(GetTickCount() - limitStart_));
        tout = int32_t(std::clamp<int64_t>(left, 0, tout));
    }
    if (Handle && Handle->ReadByte(b, tout)) return b;
    ErrCode = 6;
    ClearError();
    // This value can also be a real data byte, so a failure shows only in ErrCode.
    return ReadFailByte;
}

void T232::PutData(Byte B)
{
    int32_t first = 0;
    PutByte(B);
    KeepFirstErr(first);
    // A data byte equal to the escape byte is sent twice, so that the receiver does not take it
    // for the start of a control code.
    if (B == EscapeByte) {
        PutByte(B);
        KeepFirstErr(first);
    }
    ErrCode = first;
}

void T232::PutCtrl(Byte Code)
{
    int32_t first = 0;
    PutByte(EscapeByte);
    KeepFirstErr(first);
    PutByte(Code);
    KeepFirstErr(first);
    ErrCode = first;
}

void T232::Purge()
{
    if (Handle) Handle->Purge();
}

void T232::ClearError()
{
    Stat.fill(0);
    if (!Handle) return;
    // The count is stored low byte first: 300 waiting bytes put 0x2C in Stat[4] and 0x01 in
    // Stat[5].
    const int32_t inQue = Handle->ClearError();
    // cbInQue sits at offset 4 of the line state.
    for (int i = 0; i < 4; ++i) Stat[size_t(4 + i)] = Byte(uint32_t(inQue) >> (8 * i));
}

void T232::SendText(const QString& S)
{
    // Empty text sends nothing and leaves ErrCode as it was, whereas SendTextFrame still sends an
    // empty frame.
    if (S.isEmpty()) return;
    const QByteArray b = S.toLatin1();
    SendBlock(reinterpret_cast<const Byte*>(b.constData()), int32_t(b.size()));
}

void T232::SendTextFrame(const QString& S, Byte EndCode)
{
    const QByteArray b = S.toLatin1();
    SendFrame(reinterpret_cast<const Byte*>(b.constData()), int32_t(b.size()), EndCode);
}

void T232::SendBlock(const Byte* Data, int32_t Count)
{
    int32_t failed = 0;
    // Gives up after ErrLimit failed bytes, which need not be consecutive. Fewer failures do not
    // stop the block, but they still give ErrCode 2.
    for (int32_t i = 0; i < Count && failed < ErrLimit; ++i) {
        PutData(Data[i]);
        if (ErrCode != 0) ++failed;
    }
    ErrCount = failed;
    ErrCode = failed > 0 ? 2 : 0;
}

void T232::SendFrame(const Byte* Data, int32_t Count, Byte EndCode)
{
    int32_t first = 0;
    PutCtrl(FrameStartCode);
    KeepFirstErr(first);
    if (Count > 0 && Data != nullptr) {
        SendBlock(Data, Count);
        KeepFirstErr(first);
    }
    // The end code is sent even after a failed block, so the receiver is not left inside an open
    // frame.
    PutCtrl(EndCode);
    KeepFirstErr(first);
    ErrCode = first;
}

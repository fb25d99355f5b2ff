#pragma once
// The serial port object: opens a COM port with fixed line settings and moves
// single bytes, escaped data bytes, control codes and frames over it.
// The line code: a data byte 0x80 travels as 0x80 0x80, a control code X as 0x80 X.
#include "device/device_driver.h"
#include "serial/com_device.h"
#include <array>
#include <memory>

// Read interval, read total multiplier, read total constant, write total multiplier,
// write total constant (ms).
using TComTimeouts = std::array<Cardinal, 5>;
inline constexpr TComTimeouts DefaultComTimeouts = {2, 2, 1000, 1, 1000};
inline constexpr std::array<int32_t, 10> ComRateTable = {300,   600,   1200,  2400,  4800,
                                                         9600,  19200, 38400, 57600, 115200};
inline constexpr Byte FrameStartCode = 28;  // FS

class T232 : public TCommun {
public:
    Byte EscapeByte = 0x80;
    Byte ReadFailByte = 0xFF;
    std::unique_ptr<TComDevice> Handle;
    std::array<Byte, 12> Stat{};  // line state of the last error clear
    TComTimeouts Timeouts = DefaultComTimeouts;
    Byte PortIndex = 0;   // 0..100; the port is "COM" + (PortIndex + 1)
    Byte SpeedIndex = 9;  // into ComRateTable
    Byte Parity = 0;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
    // The simulator's port: opening opens nothing, a byte write writes nothing, a
    // byte read gives 1, and the link test passes; each at once and without error.
    bool Simulated = false;

    T232();
    ~T232() override;
    void Init();

    // Opens the port: 0, or 123 (not listed), 15 (open), 16/17 (line settings),
    // 18 (time-outs). The values are clamped first.
    int32_t OpenCom(int32_t Port, int32_t Speed, int32_t AParity, const TComTimeouts& ATimeouts);
    void Close();
    QString ComName() const;
    void SetPortIndex(int32_t I);
    int32_t GetPortIndex() const { return PortIndex; }
    void SetSpeedIndex(int32_t I);
    int32_t GetSpeedIndex() const { return SpeedIndex; }
    Byte GetParity() const { return Parity; }
    void GetTimeouts(TComTimeouts& T) const { T = Timeouts; }
    int32_t GetBaudRate() const { return ComRateTable[SpeedIndex]; }
    static Byte FindSpeedIndex(int32_t Rate);
    bool IsPortAvailable(int32_t Port) const;
    void SelectFirstPort();

    bool PutByte(Byte B);
    // A byte the line has already given is taken here; only an empty buffer costs
    // a call (and a wait).
    Byte GetByte()
    {
        if (Simulated || !Handle || !Handle->HasReceived()) return WaitForByte();
        ErrCode = 0;
        return Handle->TakeReceived();
    }
    void PutData(Byte B) override;
    void PutCtrl(Byte Code) override;
    void GetEsc(Byte& B, bool& IsCtrl)
    {
        IsCtrl = false;
        B = GetByte();
        if (ErrCode != 0 || B != EscapeByte) return;
        B = GetByte();
        IsCtrl = ErrCode == 0 && B != EscapeByte;
    }
    void Purge();
    void ClearError();
    // Until called again with T <= 0: a byte read waits no longer than until T ms
    // since Start (the deadline of a record wait), a read at or past it not at all.
    void LimitByteWaits(uint32_t Start, int32_t T)
    {
        limitStart_ = Start;
        limitMs_ = T;
    }
    void SendText(const QString& S);
    void SendTextFrame(const QString& S, Byte EndCode);

    // The frame writer of the link.
    void SetErr(int32_t Code) { ErrCode = Code; }
    void SendBlock(const Byte* Data, int32_t Count);
    void SendFrame(const Byte* Data, int32_t Count, Byte EndCode);

    // What opens the byte device (a QSerialPort line unless replaced).
    static void SetDeviceFactory(TComDeviceFactory F);

private:
    // GetByte when nothing received waits: the device's read with the time-out.
    Byte WaitForByte();
    // A frame or a control code is several byte writes; the first failure among
    // them is what the caller must see afterwards.
    void KeepFirstErr(int32_t& First) const { if (First == 0) First = ErrCode; }
    uint32_t limitStart_ = 0;
    int32_t limitMs_ = 0;
};

// The program's one port object.
extern T232 Com232;

// Re-reads the port lists: PortsPresent := FindComPorts.
void RefreshComPorts();

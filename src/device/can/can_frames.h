#pragma once
// The lowest layer of the CAN link: the two USB-to-CAN adapters behind one set
// of operations (open, set the speed, write one frame, read one frame into the
// shared frame buffer, empty the receive queue), the bus speed table and the
// speed operations of the link object.
#include "common/constants.h"
#include <QString>
#include <QStringList>
#include <cstdint>

// Adapter types (INI key "CanHW").
enum : Byte { chwPcanUsb = 0, chwCanUsbLight = 1 };
extern Byte CanHW;
// The names, in type order, for the CAN bus dialog and the adapter-failure message.
QStringList CanHwNames();

// Set when opening a chosen adapter failed: reads, writes and speed changes
// then return 3 and nothing reaches an adapter.
extern bool CanNoHardware;

using TCanSpeedIndx = Byte;   // 0..6
inline constexpr int CanSpeedCount = 7;
inline constexpr int CanSpeeds[CanSpeedCount] = {20, 50, 100, 125, 250, 500, 1000};   // kBd

// Bus timing code of the PCAN-USB for a speed index; 0 for any other index.
Word PcanBaudCode(int Index);
// Timing pairs of the CAN-USB Light; index 0 repeats 50 kBd (it has no 20 kBd).
inline constexpr Byte CanLightTiming[CanSpeedCount][2] = {
    {0xF1, 0x3E}, {0xF1, 0x3E}, {0xD8, 0x3E}, {0xD3, 0x3E}, {0xC9, 0x3E}, {0xC3, 0x7F}, {0xC1, 0x7F}};
// Passed unchanged at every card initialisation.
inline constexpr uint32_t CanLightCardParams[16] = {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255};
inline constexpr uint32_t CanLightBaseValue = 768;
inline constexpr uint16_t PcanChannel = 0x51;
inline const QString CanLightLibrary = QStringLiteral("CANAPI.DLL");

// Kinds of the frame buffer.
enum : Byte { cfkData = 0, cfkRemote = 1, cfkStatus = 2, cfkOther = 3 };

// The last frame read; the block senders also build outgoing data in Data.
struct TCanFrame {
    Word Id = 0;
    Word Len = 0;     // 0..8
    Byte Kind = cfkOther;
    Byte Data[8] = {};
};
extern TCanFrame CanFrame;

// True when the selected adapter is ready for InitCanSpeed; Msg (emptied
// first) holds the reason of a failure.
bool OpenCanAdapter(QString& Msg);
// 0 the adapter runs at that speed, 1 refused, 3 no hardware.
int InitCanSpeed(int Index);
// A negative Len sends a remote frame of -Len bytes. 0 sent, -1 refused by the
// PCAN-USB, 128 refused by the CAN-USB Light 200 times, 3 no hardware.
int WriteCanFrame(Word Id, int Len, const Byte* Data);
// At most one entry into CanFrame: -1 none waiting, 0 read (any kind), 3 no hardware.
int ReadCanFrame();
// A data frame was read. The only read the waits and the dispatcher use.
bool CanFrameCame();
// Between the reads of a wait: sleeps until the adapter's driver has handed over
// frames, or until T ms since Start have passed (the tick count is past the wait's
// time-out), whichever comes first; at once while frames are waiting. Paints and
// timers go on meanwhile; user input stays queued and a command a timer starts is
// refused (a line wait). Without an adapter that could wake it, it sleeps out the time.
void AwaitCanFrame(uint32_t Start, int32_t T);
void ClearCanFifo();
// 0 loaded with all procedures, 2 not loadable from any folder, 3 a procedure missing.
int LoadCanApi(const QString& FileName);
// 0, or the system's error code of the unload.
int FreeCanApi();

// Speed operations of the link object, which derives from this.
class TZmWinCanSpeed {
public:
    virtual ~TZmWinCanSpeed() = default;
    // The index of the nearest table speed to Rate (kBd); ties go to the lower index.
    static TCanSpeedIndx FindSpeedIndex(int Rate);
    // Stores Index clamped to 0..6, or 1..6 while the CAN-USB Light is selected.
    void TrimSpeedIndex(int Index);
    // 0 when one of at most n calls of InitCanSpeed succeeded, else 1.
    int rpt_init_can(Byte n, int Index);
    int SetSpeed(int Index);
    TCanSpeedIndx GetSpeedIndex() const { return SpeedIndex; }
    static uint32_t GetBaseAddr() { return CanLightBaseValue; }

protected:
    TCanSpeedIndx SpeedIndex = FindSpeedIndex(500);
};

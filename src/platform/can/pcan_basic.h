#pragma once
// The PCAN-USB call layer the CAN frame layer uses: a channel is initialised
// with a bus timing code, then frames are written and read one at a time; a
// read never blocks, and a reader that found the queue empty sleeps on the
// channel's receive event. Runs on the port that the mapping gives adapter type
// 0, whose device lives in the thread that initialised the channel (the GUI
// thread): only that thread calls the layer.
#include <cstdint>

using TPcanHandle = uint16_t;
using TPcanStatus = uint32_t;

inline constexpr TPcanHandle PcanUsbChannel1 = 0x51;   // the one channel there is

// Status values.
inline constexpr TPcanStatus PcanOk = 0;
inline constexpr TPcanStatus PcanErrTransmit = 0x0001;        // the write was refused
inline constexpr TPcanStatus PcanErrQueueEmpty = 0x0020;      // nothing received
inline constexpr TPcanStatus PcanErrNoInterface = 0x0100;     // the interface did not open
inline constexpr TPcanStatus PcanErrIllegalChannel = 0x0200;
inline constexpr TPcanStatus PcanErrIllegalTiming = 0x0400;   // no speed for this timing code
inline constexpr TPcanStatus PcanErrInitialized = 0x0800;     // the channel is already in use
inline constexpr TPcanStatus PcanErrNotInitialized = 0x1000;

// Message types.
inline constexpr uint8_t PcanMsgStandard = 0x00;
inline constexpr uint8_t PcanMsgRemote = 0x01;
inline constexpr uint8_t PcanMsgExtended = 0x02;
inline constexpr uint8_t PcanMsgStatus = 0x80;

struct TPcanMsg {
    uint32_t ID = 0;
    uint8_t MsgType = PcanMsgStandard;
    uint8_t Len = 0;
    uint8_t Data[8] = {};
};

// Bit rate in bit/s of a bus timing code; 0 for a code the layer does not know.
int PcanTimingBitRate(uint16_t Btr0Btr1);

TPcanStatus Pcan_Initialize(TPcanHandle Channel, uint16_t Btr0Btr1, uint8_t HwType, uint32_t IOPort,
                            uint16_t Interrupt);
TPcanStatus Pcan_Uninitialize(TPcanHandle Channel);
// Empties the channel's receive queue.
TPcanStatus Pcan_Reset(TPcanHandle Channel);
TPcanStatus Pcan_Read(TPcanHandle Channel, TPcanMsg& Msg);
// The channel's receive event: sleeps until the driver has handed over messages,
// or at most Ms; at once when messages are waiting. The thread's paints and
// timers go on meanwhile; its user input stays queued.
TPcanStatus Pcan_WaitReceive(TPcanHandle Channel, int32_t Ms);
TPcanStatus Pcan_Write(TPcanHandle Channel, const TPcanMsg& Msg);

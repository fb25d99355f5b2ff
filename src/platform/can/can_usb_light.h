#pragma once
// The CAN-USB Light call layer: a library that is loaded at run time and whose
// procedures are looked up by name, with the card initialisation, the
// transmit record and the result record the CAN frame layer builds and reads.
// A call returns non-zero for success. Runs on the port that the mapping gives
// adapter type 1, whose device lives in the thread that initialised the API (the
// GUI thread): only that thread calls the layer. Without a mapping the library
// cannot be loaded.
#include <QString>
#include <cstddef>
#include <cstdint>

struct TCaTransmit {
    uint32_t Ident = 0;
    uint32_t Len = 0;
    uint32_t Data[8] = {};   // one byte in each slot
    uint32_t Remote = 0;     // 1: remote frame
};
static_assert(sizeof(TCaTransmit) == 44);

struct TCaResult {
    uint32_t Kind = 0;       // CaResultMessage, CaResultStatus or other
    uint32_t Ident = 0;      // a message's identifier, or a status report's code
    uint32_t Len = 0;
    uint32_t Data[8] = {};
    uint32_t Remote = 0;
};
static_assert(sizeof(TCaResult) == 48);
static_assert(offsetof(TCaResult, Ident) == 4 && offsetof(TCaResult, Len) == 8
              && offsetof(TCaResult, Data) == 12 && offsetof(TCaResult, Remote) == 44);

inline constexpr uint32_t CaResultMessage = 0x7001;
inline constexpr uint32_t CaResultStatus = 0x8001;
inline constexpr uint32_t CaResultOther = 0x9001;   // an entry that is neither
// Codes of a status report.
inline constexpr uint32_t CaStatusBusOff = 1;
inline constexpr uint32_t CaStatusTxFull = 2;
inline constexpr uint32_t CaStatusRestart = 3;
inline constexpr uint32_t CaStatusTxError = 4;

using CaLibHandle = uintptr_t;    // 0: not loaded
using CaAnyProc = void (*)();

// Loads the library at Path (its file name must be CANAPI.DLL, in any case);
// 0 when it cannot be loaded here.
CaLibHandle Ca_LoadLibrary(const QString& Path);
// The procedure of that name, or null.
CaAnyProc Ca_GetProc(CaLibHandle Lib, const char* Name);
bool Ca_FreeLibrary(CaLibHandle Lib);

// The procedures, by the types their callers cast to.
using ca_InitApi_1_t = int32_t (*)(int32_t Irq, int32_t Base);
using ca_ResetCanCard_1_t = int32_t (*)();
using ca_InitCanCard_1_t = int32_t (*)(int32_t Card, int32_t A, int32_t B, int32_t C, const uint32_t* Params,
                                       uint8_t Timing0, uint8_t Timing1, int32_t D, int32_t E, int32_t F);
using ca_TransmitCanCard_1_t = int32_t (*)(int32_t Card, int32_t Kind, const TCaTransmit* Msg);
using ca_GetData_1_t = int32_t (*)(TCaResult* Result);
using ca_ResetSoftwareFilterMask_1_t = int32_t (*)();
using ca_SetAllId_1_t = int32_t (*)(int32_t On);
using ca_SetFilterId_1_t = int32_t (*)(int32_t Id, int32_t On);
using ca_ClearFifo_1_t = int32_t (*)();
using ca_Instruction_1_t = int32_t (*)(int32_t Code);

// The card driver's receive event (the layer's own, not a procedure of the
// library): sleeps until the card has handed over messages, or at most Ms; at once
// when messages are waiting. Paints and timers go on meanwhile; user input stays
// queued. 0 at once when no card is up.
int32_t Ca_WaitData(int32_t Ms);

// Bit rate in bit/s of a timing pair; 0 for a pair the layer does not know.
int CaTimingBitRate(uint8_t Timing0, uint8_t Timing1);

/*
 * Drives one of two USB-to-CAN adapters, picked by CanHW at each call: the PCAN through the Pcan
 * functions, the CAN-USB Light through entry points looked up at run time in a loaded library.
 * OpenCanAdapter comes first, then InitCanSpeed; after that frames can be written and read. Frames
 * from either adapter are brought to one shape in the shared CanFrame, which a later read
 * overwrites, so callers must take what they need first. Waits alternate CanFrameCame with
 * AwaitCanFrame until their time is up. While CanNoHardware is set, speed changes, writes, reads
 * and queue clearing return before touching an adapter.
 */
#include "device/can/can_frames.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/tick_timers.h"
#include "device/line_guard.h"
#include "platform/can/can_usb_light.h"
#include "platform/can/pcan_basic.h"
#include "platform/clock.h"
#include "platform/event_wait.h"
#include "platform/known_folders.h"
#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

Byte CanHW = chwPcanUsb;
bool CanNoHardware = false;
TCanFrame CanFrame;

namespace {

uint32_t g_baseValue = 0;
CaLibHandle g_lib = 0;

// Null until LoadCanApi has found them and again after FreeCanApi, so InitCanSpeed and the frame
// functions test the pointer they need before calling through it.
struct TCaProcs {
    ca_InitApi_1_t InitApi = nullptr;
    ca_ResetCanCard_1_t ResetCanCard = nullptr;
    ca_InitCanCard_1_t InitCanCard = nullptr;
    ca_TransmitCanCard_1_t TransmitCanCard = nullptr;
    ca_GetData_1_t GetData = nullptr;
    ca_ResetSoftwareFilterMask_1_t ResetSoftwareFilterMask = nullptr;
    ca_SetAllId_1_t SetAllId = nullptr;
    ca_SetFilterId_1_t SetFilterId = nullptr;
    ca_ClearFifo_1_t ClearFifo = nullptr;
    ca_Instruction_1_t Instruction = nullptr;
};
TCaProcs g_ca;

template <typename F>
bool Find(F& Slot, const char* Name)
{
    Slot = reinterpret_cast<F>(Ca_GetProc(g_lib, Name));
    return Slot != nullptr;
}

// An entry that can match no wait.
void EmptyFrame()
{
    CanFrame = TCanFrame{};
    // CanFrameCame accepts only cfkData, so this kind makes a wait pass over the entry.
    CanFrame.Kind = cfkOther;
}

// A write that keeps being refused holds the caller for about 11 s: 200 calls with 199 pauses of
// 55 ms between them make 10945 ms.
constexpr int LightWriteCalls = 200;
constexpr int LightWritePauseMs = 55;

} // namespace

QStringList CanHwNames()
{
    return {QStringLiteral("Peak PCAN-USB"), QStringLiteral("Sontheim CAN-USB Light")};
}

Word PcanBaudCode(int Index)
{
    // In the order of CanSpeeds, so index 4 (250 kBd) gives 0x011C.
    static constexpr Word codes[CanSpeedCount] = {0x532F, 0x472F, 0x432F, 0x031C, 0x011C, 0x001C, 0x0014};
    return Index >= 0 && Index < CanSpeedCount ? codes[Index] : 0;
}

int LoadCanApi(const QString& FileName)
{
    // A library still loaded is released first, or its handle would be overwritten and lost.
    if (g_lib)
        FreeCanApi();
    const QString folders[] = {SysDir + QLatin1Char('/'), QCoreApplication::applicationDirPath() + QLatin1Char('/'),
                               UserDir};
    // The first folder that yields a loadable library ends the search, even if a procedure then
    // proves to be missing from it.
    for (const QString& f : folders) {
        g_lib = Ca_LoadLibrary(f + FileName);
        if (g_lib)
            break;
    }
    if (!g_lib)
        return 2;
    // The &= does not short-circuit, so the remaining lookups still run after one has failed. On
    // result 3 the library stays loaded until FreeCanApi is called.
    bool all = true;
    all &= Find(g_ca.InitApi, "ca_InitApi_1");
    all &= Find(g_ca.ResetCanCard, "ca_ResetCanCard_1");
    all &= Find(g_ca.InitCanCard, "ca_InitCanCard_1");
    all &= Find(g_ca.TransmitCanCard, "ca_TransmitCanCard_1");
    all &= Find(g_ca.GetData, "ca_GetData_1");
    all &= Find(g_ca.ResetSoftwareFilterMask, "ca_ResetSoftwareFilterMask_1");
    all &= Find(g_ca.SetAllId, "ca_SetAllId_1");
    all &= Find(g_ca.SetFilterId, "ca_SetFilterId_1");
    all &= Find(g_ca.ClearFifo, "ca_ClearFifo_1");
    all &= Find(g_ca.Instruction, "ca_Instruction_1");
    return all ? 0 : 3;
}

int FreeCanApi()
{
    const CaLibHandle lib = g_lib;
    // Handle and table are cleared before the unload, so no stale pointer stays callable if it
    // fails or throws, and a second call simply returns 0.
    g_lib = 0;
    g_ca = TCaProcs{};
    if (!lib)
        return 0;
    constexpr int InvalidHandle = 6;
    try {
        return Ca_FreeLibrary(lib) ? 0 : InvalidHandle;
    } catch (...) {
        ShowMessage(QStringLiteral("Free CAN Library exception; Handle = ") + QString::number(qulonglong(lib)));
        return InvalidHandle;
    }
}

bool OpenCanAdapter(QString& Msg)
{
    Msg.clear();
    // An interface that connects later is waited for in the event loop: a line wait.
    TLineWaitEvents busy;
    switch (CanHW) {
    case chwPcanUsb:
        FreeCanApi();
        // The channel itself is opened by the next InitCanSpeed.
        return true;
    case chwCanUsbLight:
        g_baseValue = CanLightBaseValue;
        // Gives up the PCAN channel that an earlier choice of adapter may have left open.
        Pcan_Uninitialize(PcanChannel);
        if (LoadCanApi(CanLightLibrary) != 0) {
            Msg = CanLightLibrary + QStringLiteral(" load fail or procedures not found");
            return false;
        }
        // The library's calls report failure as 0, the reverse of the result codes of this layer.
        if (g_ca.InitApi(11, int32_t(g_baseValue)) == 0) {
            Msg = QStringLiteral("CAN-USB InitApi fail");
            return false;
        }
        {
            const int32_t r = g_ca.ResetCanCard();
            SleepMs(200);
            if (r == 0) {
                Msg = QStringLiteral("Sontheim CAN-USB Reset fail");
                return false;
            }
        }
        return true;
    default:
        return false;
    }
}

int InitCanSpeed(int Index)
{
    if (CanNoHardware)
        return 3;
    // Opening the interface at the speed may wait for it: a line wait.
    TLineWaitEvents busy;
    switch (CanHW) {
    case chwPcanUsb:
        // Closing first lets a channel that already runs at another speed be opened again at this
        // one.
        Pcan_Uninitialize(PcanChannel);
        return Pcan_Initialize(PcanChannel, PcanBaudCode(Index), 1, 0, 0) == PcanOk ? 0 : 1;
    case chwCanUsbLight: {
        // The index is checked here because it subscripts CanLightTiming; the PCAN branch leaves
        // that check to PcanBaudCode.
        if (!g_ca.InitCanCard || Index < 0 || Index >= CanSpeedCount)
            return 1;
        const Byte* t = CanLightTiming[Index];
        return g_ca.InitCanCard(1, 0, 0, 0, CanLightCardParams, t[0], t[1], 0, 0, 0) != 0 ? 0 : 1;
    }
    default:
        return 1;
    }
}

int WriteCanFrame(Word Id, int Len, const Byte* Data)
{
    if (CanNoHardware)
        return 3;
    // A write on a lost interface opens it again, which may wait for it: a line wait.
    TLineWaitEvents busy;
    // The sign of Len carries the frame type: -3 gives a remote frame of length 3 with no data
    // copied, while 12 gives a data frame cut to the 8 bytes a classic CAN frame can hold.
    const bool remote = Len < 0;
    const int n = std::min(std::abs(Len), 8);
    switch (CanHW) {
    case chwPcanUsb: {
        TPcanMsg m;
        m.ID = Id;
        m.MsgType = remote ? PcanMsgRemote : PcanMsgStandard;
        m.Len = uint8_t(n);
        if (!remote && Data)
            std::copy_n(Data, n, m.Data);
        return Pcan_Write(PcanChannel, m) == PcanOk ? 0 : -1;
    }
    case chwCanUsbLight: {
        if (!g_ca.TransmitCanCard)
            return 128;
        TCaTransmit t;
        t.Ident = Id;
        t.Len = uint32_t(n);
        if (!remote && Data)
            for (int k = 0; k < n; ++k)
                t.Data[k] = Data[k];
        t.Remote = remote ? 1 : 0;
        for (int call = 1; call <= LightWriteCalls; ++call) {
            if (g_ca.TransmitCanCard(1, 0, &t) != 0)
                return 0;
            if (call < LightWriteCalls)
                SleepMs(LightWritePauseMs);
        }
        return 128;
    }
    default:
        return -1;
    }
}

int ReadCanFrame()
{
    if (CanNoHardware)
        return 3;
    switch (CanHW) {
    case chwPcanUsb: {
        TPcanMsg m;
        const TPcanStatus s = Pcan_Read(PcanChannel, m);
        // An empty queue is the one status reported as nothing waiting; the other errors count as
        // a read entry below.
        if (s == PcanErrQueueEmpty)
            return -1;
        if (s != PcanOk) {
            // The message is undefined then; still a read, but one no wait can take.
            EmptyFrame();
            return 0;
        }
        CanFrame.Id = Word(m.ID & 0xFFFF);
        CanFrame.Len = std::min<Word>(m.Len, 8);
        // Clears the bytes beyond Len, so none of an earlier frame remain there.
        std::fill(std::begin(CanFrame.Data), std::end(CanFrame.Data), Byte(0));
        std::copy_n(m.Data, CanFrame.Len, CanFrame.Data);
        // The type is compared as a whole value, so one that equals none of these three becomes
        // cfkOther.
        switch (m.MsgType) {
        case PcanMsgStandard: CanFrame.Kind = cfkData; break;
        case PcanMsgRemote: CanFrame.Kind = cfkRemote; break;
        case PcanMsgStatus: CanFrame.Kind = cfkStatus; break;
        default: CanFrame.Kind = cfkOther; break;
        }
        return 0;
    }
    case chwCanUsbLight: {
        if (!g_ca.GetData)
            return -1;
        TCaResult r;
        if (g_ca.GetData(&r) == 0)
            return -1;
        if (r.Kind == CaResultMessage) {
            CanFrame.Id = Word(r.Ident & 0xFFFF);
            CanFrame.Len = Word(std::min<uint32_t>(r.Len, 8));
            for (int k = 0; k < 8; ++k)
                CanFrame.Data[k] = k < CanFrame.Len ? Byte(r.Data[k] & 0xFF) : 0;
            CanFrame.Kind = r.Remote != 0 ? cfkRemote : cfkData;
        } else if (r.Kind == CaResultStatus) {
            // Only Kind changes here; Id, Len and Data are still those of an earlier frame, so
            // Kind has to be checked before they are used.
            CanFrame.Kind = cfkStatus;
        } else {
            CanFrame.Kind = cfkOther;
        }
        return 0;
    }
    default:
        return -1;
    }
}

// An entry of another kind is consumed and also gives false, so false does not mean that the queue
// is empty.
bool CanFrameCame() { return ReadCanFrame() == 0 && CanFrame.Kind == cfkData; }

void AwaitCanFrame(uint32_t Start, int32_t T)
{
    // Up to the first tick that counts as timed out.
    const int32_t left = T - TicksSince(Start) + 1;
    // With T = 5000 and 4990 ms gone, left is 11; at 5001 ms it is 0, and the caller's own time
    // test ends the wait.
    if (left <= 0)
        return;
    TLineWaitEvents busy;
    bool waited = false;
    if (!CanNoHardware) {
        switch (CanHW) {
        case chwPcanUsb: waited = Pcan_WaitReceive(PcanChannel, left) == PcanOk; break;
        case chwCanUsbLight: waited = Ca_WaitData(left) != 0; break;
        default: break;
        }
    }
    // No adapter that could wake it: nothing can come before the time-out.
    if (!waited)
        WaitForEvents(left);
}

void ClearCanFifo()
{
    if (CanNoHardware)
        return;
    switch (CanHW) {
    case chwPcanUsb:
        Pcan_Reset(PcanChannel);
        break;
    case chwCanUsbLight:
        if (g_ca.ClearFifo)
            g_ca.ClearFifo();
        break;
    default:
        break;
    }
}

TCanSpeedIndx TZmWinCanSpeed::FindSpeedIndex(int Rate)
{
    int best = std::abs(Rate - CanSpeeds[0]);
    TCanSpeedIndx result = 0;
    for (int i = 1; i < CanSpeedCount; ++i) {
        const int d = std::abs(Rate - CanSpeeds[i]);
        // Strictly smaller, so the first of two equal distances stays: 75 is 25 away from both 50
        // and 100 and gives index 1.
        if (d < best) {
            result = TCanSpeedIndx(i);
            best = d;
        }
    }
    return result;
}

void TZmWinCanSpeed::TrimSpeedIndex(int Index)
{
    // On the CAN-USB Light index 0 has the timing of 50 kBd, so it is stored as 1 and the index
    // agrees with the speed in use.
    const int lo = CanHW == chwCanUsbLight ? 1 : 0;
    SpeedIndex = TCanSpeedIndx(Clamp(lo, Index, CanSpeedCount - 1));
}

int TZmWinCanSpeed::rpt_init_can(Byte n, int Index)
{
    // Result 3 (no hardware) counts as a refusal like any other, and n = 0 gives 1 without a try.
    for (int k = 0; k < n; ++k)
        if (InitCanSpeed(Index) == 0)
            return 0;
    return 1;
}

int TZmWinCanSpeed::SetSpeed(int Index)
{
    TrimSpeedIndex(Index);
    // Uses the trimmed index, not the caller's. It stays stored even when all five tries fail, so
    // GetSpeedIndex tells the chosen speed, not that the adapter runs at it.
    return rpt_init_can(5, SpeedIndex);
}

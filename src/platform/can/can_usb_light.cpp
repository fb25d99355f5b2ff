/*
 * Answers the card library's calls on a CAN bus port, with no DLL behind them. Loading counts a
 * fixed handle, and the procedures are then found by name in a table. InitApi opens the shared
 * port, InitCanCard reopens it at the speed of its timing pair, and sending, reading and waiting
 * use it until the last handle is freed. Without that port they return 0.
 */
#include "platform/can/can_usb_light.h"
#include "platform/can/can_bus_targets.h"
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

int g_loads = 0;                     // a library handle per load, like the system's loader
// Stays true when InitCanCard fails, so the card can be initialised again without another InitApi.
bool g_apiUp = false;
std::unique_ptr<CanBusPort> g_port;
constexpr CaLibHandle TheLibrary = 0xCA;

void Down()
{
    g_port.reset();
    g_apiUp = false;
}

int32_t InitApi(int32_t, int32_t)
{
    // A repeated call starts afresh. The port opens with rate 0 here, as the speed comes only with
    // InitCanCard.
    Down();
    QString err;
    g_port = OpenCanBusPort(CanBusTargetFor(1), 0, err);
    if (!g_port) {
        CanNotice(err);
        return 0;
    }
    g_apiUp = true;
    return 1;
}

int32_t ResetCanCard()
{
    if (!g_port)
        return 0;
    g_port->Clear();
    return 1;
}

int32_t InitCanCard(int32_t, int32_t, int32_t, int32_t, const uint32_t*, uint8_t T0, uint8_t T1, int32_t, int32_t,
                    int32_t)
{
    if (!g_apiUp)
        return 0;
    // Worked out before the port is closed: an unknown timing pair returns 0 and leaves a running
    // port as it was.
    const int rate = CaTimingBitRate(T0, T1);
    if (rate == 0)
        return 0;
    // A new speed needs a fresh open on the backends that take one.
    g_port.reset();
    QString err;
    g_port = OpenCanBusPort(CanBusTargetFor(1), rate, err);
    if (!g_port) {
        CanNotice(err);
        return 0;
    }
    return 1;
}

int32_t TransmitCanCard(int32_t, int32_t, const TCaTransmit* M)
{
    if (!g_port || !M || M->Len > 8)
        return 0;
    CanBusFrame f;
    // Keeps the 11 bits of a standard identifier: 0x923 goes out as 0x123.
    f.Id = M->Ident & 0x7FF;
    f.Len = uint8_t(M->Len);
    f.Kind = M->Remote ? CanBusKind::Remote : CanBusKind::Data;
    if (!M->Remote)
        for (int k = 0; k < f.Len; ++k)
            f.Data[size_t(k)] = uint8_t(M->Data[k]);
    return g_port->Write(f) ? 1 : 0;
}

int32_t GetData(TCaResult* R)
{
    if (!g_port || !R)
        return 0;
    CanBusFrame f;
    if (!g_port->Read(f))
        return 0;
    *R = TCaResult{};
    switch (f.Kind) {
    case CanBusKind::Data:
    case CanBusKind::Remote:
        R->Kind = CaResultMessage;
        R->Ident = f.Id;
        R->Len = f.Len;
        for (int k = 0; k < f.Len && k < 8; ++k)
            R->Data[k] = f.Data[size_t(k)];
        R->Remote = f.Kind == CanBusKind::Remote ? 1 : 0;
        break;
    case CanBusKind::Status:
        R->Kind = CaResultStatus;
        // Each status frame gets this one code, whatever the frame itself holds.
        R->Ident = CaStatusTxError;
        break;
    case CanBusKind::Other:
        // Still returns 1, so a caller that reads until 0 does not take this entry for an empty
        // queue.
        R->Kind = CaResultOther;
        break;
    }
    return 1;
}

int32_t ClearFifo()
{
    if (!g_port)
        return 0;
    g_port->Clear();
    return 1;
}

// These four only tell whether the API is up; their arguments have no effect, and nothing in this
// layer filters by identifier.
int32_t ResetSoftwareFilterMask() { return g_apiUp ? 1 : 0; }
int32_t SetAllId(int32_t) { return g_apiUp ? 1 : 0; }
int32_t SetFilterId(int32_t, int32_t) { return g_apiUp ? 1 : 0; }
int32_t Instruction(int32_t) { return g_apiUp ? 1 : 0; }

struct Entry {
    const char* Name;
    CaAnyProc Proc;
};

// The cast drops the signature, so a caller must cast back to the matching ca_ type before
// calling.
template <typename F>
CaAnyProc Any(F f) { return reinterpret_cast<CaAnyProc>(f); }

const Entry Procs[] = {
    {"ca_InitApi_1", Any(&InitApi)},
    {"ca_ResetCanCard_1", Any(&ResetCanCard)},
    {"ca_InitCanCard_1", Any(&InitCanCard)},
    {"ca_TransmitCanCard_1", Any(&TransmitCanCard)},
    {"ca_GetData_1", Any(&GetData)},
    {"ca_ResetSoftwareFilterMask_1", Any(&ResetSoftwareFilterMask)},
    {"ca_SetAllId_1", Any(&SetAllId)},
    {"ca_SetFilterId_1", Any(&SetFilterId)},
    {"ca_ClearFifo_1", Any(&ClearFifo)},
    {"ca_Instruction_1", Any(&Instruction)},
};

} // namespace

int CaTimingBitRate(uint8_t T0, uint8_t T1)
{
    // T0 is the high byte: 0xC3 and 0x7F give 0xC37F, which is 500000 bit/s.
    const uint16_t pair = uint16_t(T0 << 8 | T1);
    switch (pair) {
    case 0xF13E: return 50000;
    case 0xD83E: return 100000;
    case 0xD33E: return 125000;
    case 0xC93E: return 250000;
    case 0xC37F: return 500000;
    case 0xC17F: return 1000000;
    default: return 0;
    }
}

int32_t Ca_WaitData(int32_t Ms)
{
    if (!g_port)
        return 0;
    g_port->Await(Ms);
    return 1;
}

CaLibHandle Ca_LoadLibrary(const QString& Path)
{
    if (QFileInfo(Path).fileName().compare(QLatin1String("CANAPI.DLL"), Qt::CaseInsensitive) != 0)
        return 0;
    // The library is this layer; it is there for the program only where the
    // setup says which interface the adapter is.
    if (!CanBusTargetFor(1).IsSet())
        return 0;
    ++g_loads;
    return TheLibrary;
}

CaAnyProc Ca_GetProc(CaLibHandle Lib, const char* Name)
{
    if (Lib != TheLibrary || g_loads == 0 || !Name)
        return nullptr;
    for (const Entry& e : Procs)
        if (std::strcmp(e.Name, Name) == 0)
            return e.Proc;
    return nullptr;
}

bool Ca_FreeLibrary(CaLibHandle Lib)
{
    if (Lib != TheLibrary || g_loads == 0)
        return false;
    // With two loads the first free takes the count from 2 to 1 and keeps the port; the second
    // closes it.
    if (--g_loads == 0)
        Down();
    return true;
}

/*
 * Sends commands to the selected device and turns its frames back into measured records, motor
 * positions and whole objects. Command empties the receive queue, writes a frame or a block, then
 * waits for the kind of reply the caller named. The record and object waits pump citaj_dekod,
 * which passes data frames to decod_rcvr; that sets the assembly flags the loops watch. Flags are
 * cleared before such a wait starts, since one left set would end it at once. CanFrame, RcvBlock
 * and XferBuf are shared, so a result must be taken before the next transaction.
 */
#include "device/can/can_link.h"
#include "common/numeric_helpers.h"
#include "common/tick_timers.h"
#include "device/can/can_block.h"
#include "device/device_object.h"
#include "device/link_mode.h"
#include "device/standard_timeout.h"
#include "device/tuner_state.h"
#include "platform/clock.h"
#include <algorithm>

std::array<Byte, 8> CanEcho{};

namespace {
// Device function codes.
enum : Byte {
    cfnStop = 10, cfnRec1 = 11, cfnRec2 = 12, cfnRec3 = 13, cfnMotCmd = 14, cfnMotor = 15,
    cfnMotorDone = 22
};
// The bits of a record's first byte that motor frames may change while the record is being
// assembled.
constexpr Byte StatusMotorBits = msMotorsDone | 0x10;
} // namespace

TCanCom::TCanCom()
{
    Init();
    ObjName = QStringLiteral("CAN");
}

TZmWinCan::TZmWinCan()
{
    SetLinkMode(3);
}

TZmWinCan::~TZmWinCan() = default;

void TZmWinCan::SetZmIndex(int32_t Value)
{
    // Positions count from 1. One outside the list changes nothing, so fIndx_ and the transmit
    // address stay a matching pair.
    if (Value < 1 || Value > ZeltoCount()) return;
    fIndx_ = Value;
    SetTxAddr(VerudAVEList[size_t(Value - 1)].Addr);
}

Byte TZmWinCan::DeviceAddr(int32_t I) const
{
    if (I < 1 || I > ZeltoCount()) return 0;
    return VerudAVEList[size_t(I - 1)].Addr;
}

Word TZmWinCan::LinkBlockSize() const { return ::LinkBlockSize; }

bool TZmWinCan::DekodMerData(const TMerObjekt& Mo, bool Live, TZresults& Vysl, Word& Nmo,
                             const TDekodEnv& Env)
{
    return ::DekodMerData(Mo, Vysl, Nmo, Live ? MerPresence() : StoredMerPresence, Env);
}

int TZmWinCan::SendFrame(Byte F, int L, const Byte* D)
{
    Byte out[8] = {};
    std::copy_n(D, std::clamp(L, 0, 8), out);
    Word id = CanId(F, TxAddr);
    // A payload of 8 bytes leaves no room for the function code, so it goes to the selected device
    // even with BrCast set; the flag is used up all the same.
    if (BrCast && L <= 7) {
        // The function rides in byte 7 of the broadcast.
        out[7] = F;
        L = 8;
        id = BroadcastCanId;
    }
    BrCast = false;
    return WriteCanFrame(id, L, out);
}

void TZmWinCan::decod_rcvr()
{
    // The id splits into node and function: 213 is function 13 of node 3 (213 / 100 + 1).
    const Byte node = Byte(CanFrame.Id / 100 + 1);
    if (node != TxAddr) return;
    TMerObjekt& b = Buf();
    const Byte* d = CanFrame.Data;
    switch (CanFrame.Id % 100) {
    case cfnRec1:
        // A first part always starts a new record, so two records never mix.
        zel_d1 = true;
        zel_d2 = false;
        zm_complete = false;
        std::copy_n(d, 8, b.begin());
        break;
    case cfnRec2:
        zel_d2 = zel_d1;
        if (zel_d2) std::copy_n(d, 8, b.begin() + 8);
        break;
    case cfnRec3:
        // A record completes only in the order 11, 12, 13. If 12 is lost, zel_d2 is still false
        // here and the assembly starts over.
        zm_complete = zel_d2;
        if (zm_complete) {
            // The parts give 8 + 8 + 6 bytes; the last two bytes of this frame are not used.
            std::copy_n(d, 6, b.begin() + 16);
            b[0] = Byte(b[0] & ~0x10);  // a CAN record never carries the motor part
        } else {
            zel_d1 = zel_d2 = false;
        }
        break;
    case cfnMotor:
    case cfnMotorDone: {
        tun_mot = true;
        const Byte motor = Byte(0x10 | (CanFrame.Id % 100 == cfnMotorDone ? msMotorsDone : 0));
        // While a record is being assembled its status bits stay; only the motor
        // bits follow the frame.
        const bool assembling = zel_d1 && !zm_complete;
        b[0] = assembling ? Byte((b[0] & ~StatusMotorBits) | motor) : motor;
        // Byte pairs 0-1, 2-3 and 4-5 go to StubPos[1], [2] and [3]; element 0 is left alone.
        for (int i = 0; i < 3; ++i) StubPos[size_t(i + 1)] = SmallInt(GetLE(d + 2 * i, 2));
        MS1 = d[6];
        MS2 = d[7];
        // Keeping only the low three bits also clears bit 3, which NoteMotorWait sets after a
        // failed wait.
        MotErrBits = Byte(d[7] & 7);
        break;
    }
    case cfnXferCtrl:
        if (d[0] == BlockStartMarker) {
            RcvBlockStart();
        } else {
            const Byte e = d[0];
            const Byte r = Byte(RcvBlockCheck());
            // A block that fails its check is answered with the error but leaves obj_came unset,
            // so the wait goes on until its time-out.
            if (r == 0) obj_came = true;
            const Byte answer[3] = {e, r, r};
            SendFrame(cfnXferAnswer, 3, answer);
        }
        break;
    case cfnXferData: RcvBlockData(); break;
    default: break;
    }
}

void TZmWinCan::citaj_dekod()
{
    if (CanFrameCame()) decod_rcvr();
}

void TZmWinCan::ClrRecordFlags()
{
    zel_d1 = zel_d2 = zm_complete = tun_mot = false;
}

bool TZmWinCan::cakaj_dekod_zm(int32_t Tout_ms)
{
    ClrRecordFlags();
    bool err = false;
    if (ZmWin) ZmWin->PcComErr = false;
    const uint32_t start = GetTickCount();
    do {
        citaj_dekod();
        // Tested after the read, so even a time-out of 0 gets one read.
        err = TimedOut(start, Tout_ms);
        if (!zm_complete && !err) AwaitCanFrame(start, Tout_ms);
    } while (!zm_complete && !err);
    if (ZmWin) ZmWin->PcComErr = err;
    // A record completed in the very pass that ran out of time is refused, in agreement with the
    // PcComErr just set.
    if (!zm_complete || err) return false;
    return ZmWin ? ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res) : true;
}

bool TZmWinCan::WaitMotorFrame(Word T)
{
    if (!WaitCanId(CanId(cfnMotorDone, TxAddr), T)) return false;
    // The awaited frame is still in CanFrame and must be decoded before another read replaces it.
    decod_rcvr();
    return true;
}

namespace {
void NoteMotorWait(bool Ok)
{
    // Bit 3 marks a motor answer that did not come; the other bits are kept.
    MotErrBits = Ok ? Byte(MotErrBits & ~0x08) : Byte(MotErrBits | 0x08);
}
} // namespace

int32_t TZmWinCan::Command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t CmdTout_ms,
                           TCmdResp ExpResp, int32_t& nrx)
{
    bool ok = true;
    // The sign of ParSize picks the transport: -40 passes 40 bytes to SendBlock with Cmd as the
    // end code, 3 sends one frame of 4 bytes with Cmd first. With a null Param and a nonzero size
    // nothing is sent and only the reply is awaited.
    if (ParSize < 0) {
        if (Param) {
            ClearCanFifo();
            ok = SendBlock(Param, Word(-ParSize), Cmd);
        }
    } else if (ParSize == 0 || (ParSize <= 7 && Param)) {
        CanDat[0] = Cmd;
        std::copy_n(Param ? Param : CanDat, Param ? ParSize : 0, CanDat + 1);
        // Old frames are dropped before the write; doing it afterwards could throw away a quick
        // answer.
        ClearCanFifo();
        ok = SendFrame(CanTxFunction(Cmd), ParSize + 1, CanDat) == 0;
    }
    const Word T = Word(GetMeaTout(CmdTout_ms));
    const Word motorT = Word(TunSendPar.M_TimeOut);
    // For 1 to 6 the reply replaces the result of the write; only a command that awaits nothing
    // returns the write result itself.
    switch (ExpResp) {
    case 1: ok = cakaj_dekod_zm(T); break;
    case 2:
        ok = WaitMotorFrame(Word(CmdTout_ms));
        NoteMotorWait(ok);
        break;
    case 3:
    case 4:
        // Without the record the motor wait is skipped and MotErrBits stays as it was.
        if (!cakaj_dekod_zm(T)) return 1;
        ok = WaitMotorFrame(motorT);
        if (ok && ExpResp == 4) ok = WaitMotorFrame(motorT);
        NoteMotorWait(ok);
        break;
    case 5:
        ok = wait_echo(CanId(CanEchoFunction(Cmd), TxAddr), Cmd, T);
        // Copied after a failed wait too, so CanEcho is an echo only when Command returns 0.
        std::copy_n(CanFrame.Data, 8, CanEcho.begin());
        nrx = CanFrame.Len;
        break;
    case 6:
        ok = ParSize < 0 ? receive_obj(T) : read_obj(Cmd, T);
        nrx = ReceivedCount();
        SleepMs(1);
        break;
    default: break;
    }
    return ok ? 0 : 1;
}

bool TZmWinCan::ReceiveObject(Word wait_ms)
{
    const uint32_t start = GetTickCount();
    while (!obj_came && !TimedOut(start, wait_ms)) {
        citaj_dekod();
        if (!obj_came) AwaitCanFrame(start, wait_ms);
    }
    return obj_came;
}

bool TZmWinCan::read_obj(Byte ObjMsg, Word wait_ms)
{
    // Reset before the request goes out, or an object received earlier would satisfy ReceiveObject
    // at once.
    RcvBlock.RcvCount = 0;
    obj_came = false;
    CanDat[0] = ObjMsg;
    ClearCanFifo();
    SendFrame(cfnXferCtrl, 1, CanDat);
    return ReceiveObject(wait_ms);
}

bool TZmWinCan::receive_obj(Word wait_ms)
{
    // Unlike read_obj this does not empty the queue, because frames of the object may already be
    // waiting in it.
    RcvBlock.RcvCount = 0;
    obj_came = false;
    return ReceiveObject(wait_ms);
}

template <class R> bool TZmWinCan::ReadRecord(Byte Obj, R& Rec, int32_t wait_ms)
{
    const bool ok = read_obj(Obj, Word(wait_ms));
    if (ok) {
        // A short object leaves zeros, not the bytes of an older one, in the record's tail.
        const size_t n = std::min<size_t>(RcvBlock.RcvCount, size_t(R::Size));
        // If 10 bytes came for a record of 16, bytes 10 to 15 become zero; a longer object is cut
        // at R::Size.
        std::fill(XferBuf.begin() + n, XferBuf.begin() + R::Size, Byte(0));
        Rec.FromBytes(XferBuf.data(), R::Size);
    }
    SleepMs(1);
    return ok;
}

template <class R> bool TZmWinCan::SendRecord(const R& Rec, Byte EndCode)
{
    const auto b = Rec.ToBytes();
    ClearCanFifo();
    const bool ok = SendBlock(b.data(), Word(b.size()), EndCode);
    SleepMs(1);
    return ok;
}

bool TZmWinCan::srv_info(QString& Info, int32_t wait_ms)
{
    const bool ok = read_obj(0x2B, Word(wait_ms));
    // Info keeps its old text when no object came.
    if (ok) Info = BytesToText(XferBuf.data(), ReceivedCount());
    SleepMs(1);
    return ok;
}

bool TZmWinCan::read_fixpar(TFixPar& Rec, int32_t wait_ms) { return ReadRecord(0x3F, Rec, wait_ms); }
bool TZmWinCan::read_varpar(TVarPar& Rec, int32_t wait_ms) { return ReadRecord(0x40, Rec, wait_ms); }
bool TZmWinCan::read_rectif(TRectif& Rec, int32_t wait_ms) { return ReadRecord(0x34, Rec, wait_ms); }
bool TZmWinCan::read_pulsed(TPulsed& Rec, int32_t wait_ms) { return ReadRecord(0x3B, Rec, wait_ms); }
bool TZmWinCan::read_tunpar(TTunSendPar& Rec, int32_t wait_ms) { return ReadRecord(0x41, Rec, wait_ms); }
bool TZmWinCan::read_tun_srch(TSearchStp& Rec, int32_t wait_ms) { return ReadRecord(0x51, Rec, wait_ms); }

// The write codes are decimal and differ from the read codes above, which are hexadecimal: TRectif
// is read with 0x34 (52) but written with 51, TSearchStp read with 0x51 (81) but written with 82.
bool TZmWinCan::set_rectif(const TRectif& Rec) { return SendRecord(Rec, 51); }
bool TZmWinCan::set_pulsed(const TPulsed& Rec) { return SendRecord(Rec, 58); }
int32_t TZmWinCan::send_tun_srch(const TSearchStp& Rec) { return SendRecord(Rec, 82) ? 0 : 1; }

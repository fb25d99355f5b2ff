// The single-frame commands of the CAN link and the operations the command layer
// builds on the general transaction. Multi-byte values travel low byte first;
// outputs are taken from the echo only when it came.
#include "common/numeric_helpers.h"
#include "common/tick_timers.h"
#include "device/can/can_block.h"
#include "device/can/can_link.h"
#include "device/device_object.h"
#include "device/device_operations.h"
#include "device/link_mode.h"
#include "device/standard_timeout.h"
#include "device/tuner_state.h"
#include "platform/clock.h"
#include <algorithm>
#include <bit>
#include <vector>

namespace {
enum : Byte { fnStop = 10, fnMotCmd = 14, fnGeneral = 16, fnAutotune = 17, fnEcho = 18, fnAtEcho = 19 };
constexpr int32_t EchoWaitMs = 2000;

Byte Lo(uint32_t V) { return Byte(V); }
Byte Hi(uint32_t V) { return Byte(V >> 8); }
Byte B2(uint32_t V) { return Byte(V >> 16); }
Byte B3(uint32_t V) { return Byte(V >> 24); }
// Reads the frame last left in CanFrame, so the value means something only after Echo has returned
// true.
uint32_t Echoed(int At, int Len) { return GetLE(CanFrame.Data + At, Len); }

// A wait given as 0 or less takes the standard time-out, as every link does.
int32_t Resolved(int32_t wait_ms) { return wait_ms < 0 ? GetMeaTout(wait_ms) : wait_ms; }
} // namespace

// Pads the frame with zeros to 8 bytes while the length sent stays that of the list. Unless Keep
// is set, frames already received are dropped first, so that an earlier echo of the same command
// is not taken for the answer to this one.
bool TZmWinCan::Send(Byte Func, std::initializer_list<Byte> Frame, bool Keep)
{
    if (!Keep) ClearCanFifo();
    std::fill(std::begin(CanDat), std::end(CanDat), Byte(0));
    std::copy_n(Frame.begin(), std::min<size_t>(Frame.size(), 8), CanDat);
    return SendFrame(Func, int(Frame.size()), CanDat) == 0;
}

bool TZmWinCan::Echo(Byte EchoFunc, Byte Cmd, int32_t T)
{
    // Word holds 16 bits, so the time is limited first: 70000 becomes 65535, where a bare cast
    // would give 4464.
    return wait_echo(CanId(EchoFunc, TxAddr), Cmd, Word(std::clamp(T, 0, 65535)));
}

// ---- start, stop, send and hush ----

int32_t TZmWinCan::zel_start(Byte Cmd, int32_t wait_ms)
{
    return Send(fnGeneral, {Cmd}) && Echo(fnEcho, Cmd, Resolved(wait_ms)) ? 0 : 1;
}

bool TZmWinCan::zm_stop1(int32_t wait_ms)
{
    // The queue is emptied once, ahead of both stop frames. Both go out with Keep set, so the
    // second does not throw away an echo already received for the first.
    ClearCanFifo();
    Send(fnStop, {18}, true);
    Send(fnStop, {18}, true);
    if (wait_ms == 0) return true;
    return Echo(fnStop, 18, wait_ms);
}

int32_t TZmWinCan::zel_stop(int32_t wait_ms)
{
    // The wait is split into tries of 100 ms, each sending the stop pair again: 250 gives 3 tries
    // and 0 still gives one. Without confirmation the result is 2.
    const int32_t tries = Resolved(wait_ms) / 100 + 1;
    for (int32_t i = 0; i < tries; ++i)
        if (zm_stop1(100)) return 0;
    return 2;
}

int32_t TZmWinCan::set_run_send(NulaAzDva& Run, NulaAzDva& Send_, int32_t wait_ms)
{
    if (wait_ms == 0) {
        Send(fnGeneral, {17, Run, Send_});
        return 0;
    }
    const int32_t tries = Resolved(wait_ms) / 100 + 1;
    for (int32_t i = 0; i < tries; ++i) {
        Send(fnGeneral, {17, Run, Send_});
        if (Echo(fnEcho, 17, 100)) {
            // Bit 0 of each echoed byte replaces the request, so the caller gets the state the
            // device reported. If no try is echoed, both keep the requested values.
            Run = NulaAzDva(CanFrame.Data[1] & 1);
            Send_ = NulaAzDva(CanFrame.Data[2] & 1);
            return 0;
        }
    }
    return 1;
}

void TZmWinCan::stop_all_possible()
{
    // With BrCast set the stop frames address every device, so no single echo is awaited. The flag
    // is lowered straight away, or later frames would be broadcast too.
    BrCast = true;
    zm_stop1(0);
    BrCast = false;
}

void TZmWinCan::hush_all_possible()
{
    // No echo is awaited, so an address without a device costs no time-out.
    for (Byte a = 1; a <= 20; ++a) {
        SetTxAddr(a);
        Send(fnStop, {79, 0});
    }
    // The loop leaves the transmit address at 20; setting the current index again returns the link
    // to the selected device.
    SetZmIndex(fIndx_);
}

void TZmWinCan::send_next() { Send(fnGeneral, {15}); }

void TZmWinCan::srv_halt(Byte Cmd)
{
    // 80 goes alone, 91 and 95 to 98 travel as the parameter of 80, and other values, such as 94,
    // send a bare 34.
    if (Cmd == 80)
        Send(fnGeneral, {80});
    else if (Cmd == 91 || (Cmd >= 95 && Cmd <= 98))
        Send(fnGeneral, {80, Cmd});
    else
        Send(fnGeneral, {34});
}

// ---- identity and link parameters ----

bool TZmWinCan::srv_num(Word& SrvNum)
{
    Send(fnGeneral, {42});
    const bool ok = Echo(fnEcho, 42, EchoWaitMs);
    if (ok) SrvNum = Word(Echoed(1, 2));
    SleepMs(1);
    return ok;
}

bool TZmWinCan::chunk_size(Word& Chunk)
{
    Send(fnGeneral, {40, Lo(Chunk), Hi(Chunk)});
    const bool ok = Echo(fnEcho, 40, EchoWaitMs);
    if (ok) Chunk = Word(Echoed(1, 2));
    SleepMs(1);
    return ok;
}

// The reply of the general transaction is read from CanEcho, not CanFrame, with the values
// starting after byte 0. On failure T1 and T2 are untouched.
int32_t TZmWinCan::query_timeouts(Word& T1, Word& T2, int32_t Tout_ms)
{
    int32_t nrx = 0;
    if (Command(61, nullptr, 0, Tout_ms, 5, nrx) != 0) return 1;
    T1 = Word(GetLE(CanEcho.data() + 1, 2));
    T2 = Word(GetLE(CanEcho.data() + 3, 2));
    return 0;
}

int32_t TZmWinCan::set_freq_only(Byte& Flag, int32_t Tout_ms)
{
    int32_t nrx = 0;
    const Byte p[1] = {Flag};
    if (Command(98, p, 1, Tout_ms, 5, nrx) != 0) return 1;
    Flag = Byte(CanEcho[1] & 1);
    return 0;
}

// ---- parameter records and sampling setup ----

int32_t TZmWinCan::zt_mem_read(Byte Cmd)
{
    if (!Send(fnGeneral, {Cmd})) return 1;
    // An echo with the top bit of byte 0 set is a failure, just like no echo.
    return Echo(fnEcho, Cmd, EchoWaitMs) && (CanFrame.Data[0] & 0x80) == 0 ? 0 : 1;
}

bool TZmWinCan::zm_set_avrg(TAvrg& Va, TAvrg& Ta)
{
    Send(fnGeneral, {57, Lo(Va), Hi(Va), Lo(Ta), Hi(Ta)});
    if (!Echo(fnEcho, 57, EchoWaitMs)) return false;
    Va = TAvrg(Echoed(1, 2));
    Ta = TAvrg(Echoed(3, 2));
    return true;
}

int32_t TZmWinCan::fre_zelto(Byte Code, int32_t Fre)
{
    // The cast keeps the bit pattern, so negative values travel in two's complement: -2 goes as FE
    // FF FF FF.
    const uint32_t f = uint32_t(Fre);
    return Send(fnGeneral, {Code, Lo(f), Hi(f), B2(f), B3(f)}) && Echo(fnEcho, Code, EchoWaitMs) ? 0 : 1;
}

int32_t TZmWinCan::cnt_set(int32_t& T_us, Byte& OnOff)
{
    const uint32_t t = uint32_t(T_us);
    if (!Send(fnGeneral, {56, Lo(t), Hi(t), B2(t), B3(t), OnOff}) || !Echo(fnEcho, 56, EchoWaitMs)) return 1;
    T_us = int32_t(Echoed(1, 4));
    OnOff = CanFrame.Data[5];
    return 0;
}

int32_t TZmWinCan::zm_pcor(float& Pcor, DruhOper Oper)
{
    // The float travels as its raw bits: 1.0 is 3F800000 hex and goes out as 00 00 80 3F.
    const uint32_t v = std::bit_cast<uint32_t>(Pcor);
    const Byte op = Oper == DruhOper::Pis ? 0 : 1;
    if (!Send(fnGeneral, {55, Lo(v), Hi(v), B2(v), B3(v), op}) || !Echo(fnEcho, 55, EchoWaitMs)) return 1;
    Pcor = std::bit_cast<float>(Echoed(1, 4));
    return 0;
}

int32_t TZmWinCan::send_wform(TWaveform& Wform)
{
    if (!Send(fnGeneral, {53, Wform})) return 1;
    const bool ok = Echo(fnEcho, 53, EchoWaitMs);
    if (ok) Wform = CanFrame.Data[1];
    SleepMs(1);
    return ok ? 0 : 1;
}

bool TZmWinCan::send_trg_accpt(Byte TrgMeth, Byte TrgLvl, Byte AccR, Byte AccP)
{
    Send(fnGeneral, {54, 0, TrgLvl, 0, AccR, AccP, TrgMeth});
    const bool ok = Echo(fnEcho, 54, EchoWaitMs);
    SleepMs(1);
    return ok;
}

bool TZmWinCan::send_wfrm_all(TRectif& Rectif, TPulsed& Pulsed, TWaveform& Wform, Byte& TrgMeth,
                              Byte& TrgLvl, Byte& AccR, Byte& AccP)
{
    // The first failure ends the sequence, so the waveform code goes out only after its parameters
    // and the trigger settings have succeeded.
    if (Wform == 1 && !set_rectif(Rectif)) return false;
    if (Wform == 2 && !set_pulsed(Pulsed)) return false;
    if (!send_trg_accpt(TrgMeth, TrgLvl, AccR, AccP)) return false;
    return send_wform(Wform) == 0;
}

// ---- data acquisition ----

int32_t TZmWinCan::send_daq_setup(const TDaqStp_win& Stp, Byte Page, int32_t Tout_ms)
{
    // A Page above 4 is treated as 4. Each page's echo is decoded after sending, so the device's
    // answer is taken over rather than the request.
    return SendDaqPages(Page > 4 ? 4 : Page, [&](Byte P) {
        const std::vector<Byte> par = EncodeDaqPage(Stp, P);
        int32_t nrx = 0;
        if (Command(94, par.data(), int32_t(par.size()), Tout_ms, 5, nrx) != 0) return 1;
        decode_daq_page(P, CanEcho.data(), nrx);
        return 0;
    });
}

int32_t TZmWinCan::read_daq_setup(int32_t Tout_ms)
{
    int32_t failed = 0;
    for (Byte p = 0; p < 4; ++p) {
        int32_t nrx = 0;
        const Byte par[1] = {p};
        // A failed page does not end the loop: the remaining pages are still read, and the result
        // becomes 1.
        if (Command(95, par, 1, Tout_ms, 5, nrx) != 0) {
            failed = 1;
            continue;
        }
        decode_daq_page(p, CanEcho.data(), nrx);
    }
    return failed;
}

// ---- tuner and motors ----

bool TZmWinCan::mot_refresh(Word& T_ms)
{
    Send(fnGeneral, {76, Lo(T_ms), Hi(T_ms)});
    if (!Echo(fnEcho, 76, EchoWaitMs)) return false;
    T_ms = Word(Echoed(1, 2));
    return true;
}

int32_t TZmWinCan::init_mot_all()
{
    if (!Send(fnStop, {69, 7}, true)) return 1;
    if (!ZmWin || ZmWin->SrvVerNum < 53) return 0;  // older servers do not answer
    return Echo(fnStop, 69, TunSendPar.M_TimeOut) && (CanFrame.Data[0] & 0x80) == 0 ? 0 : 1;
}

int32_t TZmWinCan::stop_motors()
{
    return Send(fnMotCmd, {19}, true) && Echo(fnMotCmd, 19, TunSendPar.M_TimeOut) ? 0 : 1;
}

bool TZmWinCan::reprog_mot(Byte& Ep, Byte& Ez, Byte& Ei)
{
    Send(fnGeneral, {66});
    if (!Echo(fnEcho, 66, 10000)) return false;
    // These three are overwritten even when the status in byte 1 is nonzero and the result is
    // false.
    Ep = CanFrame.Data[2];
    Ez = CanFrame.Data[3];
    Ei = CanFrame.Data[4];
    return CanFrame.Data[1] == 0;
}

bool TZmWinCan::wait_mot(Word wait_ms)
{
    // Cleared first, so that a flag left from an earlier move does not end this wait.
    tun_mot = false;
    const uint32_t start = GetTickCount();
    while (!tun_mot && !TimedOut(start, wait_ms)) {
        citaj_dekod();
        // Checked again because decoding may just have set the flag. The wait counts from the same
        // start, so arriving frames do not extend the limit.
        if (!tun_mot) AwaitCanFrame(start, wait_ms);
    }
    return tun_mot;
}

bool TZmWinCan::set_mot(const TMotPos& Targ)
{
    // Targets 1 to 3 are sent as 16 bits each. The result says only that the frame was sent, not
    // that the move ended.
    const auto m = [&Targ](int i) { return uint32_t(uint16_t(Targ[size_t(i)])); };
    return Send(fnMotCmd, {71, 7, Lo(m(1)), Hi(m(1)), Lo(m(2)), Hi(m(2)), Lo(m(3)), Hi(m(3))}, true);
}

bool TZmWinCan::MoveEndsWithRecord() const { return IsSd2Flag(); }

bool TZmWinCan::read_stub_pos()
{
    const int32_t tries = int32_t(TunSendPar.M_TimeOut) / 100 + 1;
    for (int32_t i = 0; i < tries; ++i) {
        int32_t nrx = 0;
        if (Command(74, nullptr, 0, 100, 2, nrx) == 0) return true;
    }
    return false;
}

// ---- autotune and hysteresis ----

int32_t TZmWinCan::set_at(Byte Cmd, bool& Atun)
{
    const bool written = Send(fnAutotune, {Cmd});
    // This is the expected state: commands 0 and 1 fix it, others take it from AtunPar. From
    // server 59 on, the echo's byte 1 overrides it.
    Atun = Cmd == 0 ? false : (Cmd == 1 ? true : AtunPar.IsOn != 0);
    if (Cmd == 2) return written ? 0 : 1;
    if (!written) return 1;
    if (!Echo(fnAtEcho, Cmd, EchoWaitMs)) return 1;
    if (ZmWin && ZmWin->SrvVerNum >= 59) Atun = CanFrame.Data[1] == 1;
    return 0;
}

int32_t TZmWinCan::set_at_params(Word Tlr_mU, Byte Peri, Byte Smth, bool WaiP, Word Trg_mU, Byte Dly5b)
{
    // The delay fills the upper five bits, so only 0 to 31 fit: a delay of 3 with WaiP set gives 3
    // * 8 + 1 = 25.
    const Byte mode = Byte(Dly5b * 8 + (WaiP ? 1 : 0));
    return Send(fnAutotune, {3, Lo(Tlr_mU), Hi(Tlr_mU), Peri, Smth, mode, Lo(Trg_mU), Hi(Trg_mU)}) &&
                   Echo(fnAtEcho, 3, EchoWaitMs)
               ? 0
               : 1;
}

int32_t TZmWinCan::read_at_params(TAutoTun& Atun)
{
    if (!Send(fnAutotune, {73}) || !Echo(fnAtEcho, 73, EchoWaitMs)) return 1;
    const Byte* e = CanFrame.Data;
    Atun.Toler_mU = Word(Echoed(1, 2));
    Atun.Pause_10ms = e[3];
    // A mode byte of 29 gives IsOn 1, WaitRF 1 and Delay5b 3. The layout differs from the one
    // set_at_params sends, where bit 0 carries WaiP.
    Atun.IsOn = Byte(e[4] & 1);
    Atun.WaitRF = Byte((e[4] >> 2) & 1);
    Atun.Delay5b = Byte(e[4] >> 3);
    Atun.Targ_mU = Word(Echoed(5, 2));
    // The smoothing value is the eighth byte, so a shorter frame cannot carry it and 1 is used.
    Atun.Smooth = CanFrame.Len == 8 ? e[7] : 1;
    return 0;
}

int32_t TZmWinCan::set_hyst(Byte Deg, Byte& DevDeg, int32_t Tout_ms)
{
    int32_t nrx = 0;
    const Byte p[2] = {1, Deg};
    if (const int32_t r = Command(96, p, 2, Tout_ms, 5, nrx); r != 0) return r;
    if (CanEcho[1] != 1) return 1;
    DevDeg = CanEcho[2];
    return 0;
}

int32_t TZmWinCan::read_hyst(Byte& Deg, int32_t Tout_ms)
{
    int32_t nrx = 0;
    const Byte p[1] = {1};
    // Deg is in byte 2, so the reply must be longer than two bytes; otherwise a leftover buffer
    // byte could be read.
    if (Command(97, p, 1, Tout_ms, 5, nrx) != 0 || nrx <= 2 || CanEcho[1] != 1) return 1;
    Deg = CanEcho[2];
    return 0;
}

// ---- queries and service ----

int32_t TZmWinCan::query_param_text(const QString& Name, QString& Reply, int32_t Tout_ms)
{
    const QByteArray text = (Name + QStringLiteral("?\r\n")).toLatin1();
    int32_t nrx = 0;
    if (Command(14, reinterpret_cast<const Byte*>(text.constData()), -int32_t(text.size()), Tout_ms, 6,
                nrx) != 0)
        return 1;
    Reply = BytesToText(XferBuf.data(), nrx);
    return 0;
}

int32_t TZmWinCan::ping_zm(Byte Value, Byte& Answer, int32_t& Count, int32_t Tout_ms)
{
    int32_t nrx = 0;
    const Byte p[1] = {Value};
    // Cleared before the command, so a failed ping reports no answers while Answer keeps its old
    // value.
    Count = 0;
    if (Command(20, p, 1, Tout_ms, 5, nrx) != 0) return 1;
    Count = nrx >= 2 ? 1 : 0;
    Answer = CanEcho[1];
    return 0;
}

int32_t TZmWinCan::zm_reset(Byte Kind, Byte Sub, Byte& Status, Cardinal& Value)
{
    int32_t nrx = 0;
    const uint32_t v = Value;
    // Only the low two bits of Sub are sent, so 6 goes as 2.
    const Byte p[6] = {Kind, Byte(Sub & 3), Lo(v), Hi(v), B2(v), B3(v)};
    if (Command(8, p, 6, 15000, 5, nrx) != 0) return 1;
    Value = Cardinal(GetLE(CanEcho.data() + 1, 4));
    Status = CanEcho[5];
    return 0;
}

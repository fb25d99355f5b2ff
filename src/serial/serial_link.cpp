/*
 * Carries the device commands over the shared port Com232. A request leaves as a bare control
 * code, a text frame or a binary frame; the reply is an acknowledge, a data frame or a measured
 * record. Data answers land in the shared XferBuf, so each has to be decoded before the next
 * exchange overwrites it. Measured records take a path of their own: rcv_zm_frame collects them
 * byte by byte into the record buffer, and DekodMerData decodes them later.
 */
#include "serial/serial_link.h"
#include <algorithm>
#include "common/tick_timers.h"
#include "device/command_frame.h"
#include "device/command_gate.h"
#include "device/device_object.h"
#include "device/record_waits.h"
#include "device/standard_timeout.h"
#include "device/tuner_state.h"
#include "platform/clock.h"
#include "serial/frame_receiver.h"
#include "serial/serial_helpers.h"
#include "serial/serial_record.h"

namespace {

constexpr Byte RecordEndCode = 16;  // DLE

QString Num(int64_t V) { return QString::number(V); }

// Low byte first: 0x34 0x12 gives 0x1234. The result lies in 0..65535.
int32_t Word16(const Byte* P) { return int32_t(P[0]) | (int32_t(P[1]) << 8); }

} // namespace

TZmLinkSerial::TZmLinkSerial() = default;

bool TZmLinkSerial::DekodMerData(const TMerObjekt& Mo, bool Live, TZresults& Vysl, Word& Nmo,
                                 const TDekodEnv& Env)
{
    // recLen_ belongs to the frame received last, so only a live record may use it; any other
    // record passes 0.
    return DekodSerialFormRecord(Mo, Live, Live ? recLen_ : 0, Vysl, Nmo, Env);
}

// The :: is needed: without it the name would mean this method, not the global.
Word TZmLinkSerial::LinkBlockSize() const { return ::LinkBlockSize; }

void TZmLinkSerial::SendText(Byte Code, const QString& Text, bool Purge)
{
    // Dropping pending input first keeps a late answer to an earlier command from being taken for
    // this one's.
    if (Purge) Com232.Purge();
    Com232.SendTextFrame(Text, Code);
}

// Want > 0 demands exactly that length, Want < 0 accepts up to -Want bytes, and 0 sets no exact
// length. Returns the length or -1: with Want 4 a 3-byte frame gives -1, with Want -1 an empty
// frame gives 0, which is a success.
int32_t TZmLinkSerial::DataAnswer(Byte Code, int32_t Want, int32_t Tout_ms)
{
    int32_t n = 0;
    const int32_t maxLen = Want < 0 ? -Want : Want;
    if (!WaitFrame(Code, Tout_ms, maxLen, n, XferBuf.data())) return -1;
    if (Want > 0 && n != Want) return -1;
    return n;
}

bool TZmLinkSerial::AckFailedOn(Byte Code, int32_t Tout_ms) { return AckFailed(Code, Tout_ms); }

// The answer must be exactly R::Size bytes long; otherwise Rec stays as it was. FromBytes has the
// last word on the content.
template <class R> bool TZmLinkSerial::ReadRecord(Byte Code, R& Rec)
{
    Com232.Purge();
    Com232.PutCtrl(Code);
    if (DataAnswer(Code, R::Size, 5000) != R::Size) return false;
    return Rec.FromBytes(XferBuf.data(), R::Size);
}

// nrx matters only for ExpResp 6: on entry it is the length limit given to WaitFrame, on return
// the length received, set on failure too. Callers therefore check both the result and nrx.
int32_t TZmLinkSerial::Command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t CmdTout_ms,
                               TCmdResp ExpResp, int32_t& nrx)
{
    Com232.Purge();
    if (Param != nullptr && ParSize > 0)
        Com232.SendFrame(Param, ParSize, Cmd);
    else
        Com232.PutCtrl(Cmd);
    switch (ExpResp) {
    case 1: return wait_zm_data(1, GetMeaTout(CmdTout_ms));
    case 2: return wait_zm_data(2, TunSendPar.M_TimeOut);
    case 3: return wait_zm_data(3, GetMeaTout(-1));
    case 4: {
        // Two records are expected in this order, and the second is waited for only if the first
        // came. je_zm is set once both are in. CmdTout_ms plays no part here.
        int32_t r = wait_zm_data(3, GetMeaTout(-1));
        if (r == 0) r = wait_zm_data(2, TunSendPar.M_TimeOut);
        if (r == 0 && ZmWin) ZmWin->Res.je_zm = true;
        return r;
    }
    case 5: return AckFailed(Cmd, GetMeaTout(CmdTout_ms)) ? 1 : 0;
    case 6: {
        int32_t n = 0;
        const bool ok = WaitFrame(Cmd, GetMeaTout(CmdTout_ms), nrx, n, XferBuf.data());
        nrx = n;
        return ok ? 0 : 1;
    }
    // No reply is awaited, so 0 says no more than that the command was handed to the port.
    default: return 0;
    }
}

// With Tout_ms 0 a failed byte read ends the call, and there is no limit on the whole record. A
// positive Tout_ms rides over failed reads until that time has passed since the start.
bool TZmLinkSerial::rcv_zm_frame(int32_t Tout_ms)
{
    // Bytes go straight into the target, so a frame that breaks off leaves it partly overwritten.
    // Only a true result means that the buffer holds a whole record.
    Byte* buf = mdo_ ? mdo_->data() : own_.data();
    bool inFrame = false;
    int32_t i = 0;
    const uint32_t t0 = GetTickCount();
    for (;;) {
        Byte b = 0;
        bool isCtrl = false;
        Com232.GetEsc(b, isCtrl);
        if (Com232.ErrCode != 0) {
            if (Tout_ms < 1) return false;
        } else if (isCtrl) {
            // An end code without a start code, as when reading begins in mid-record, gives false.
            // recLen_ changes only when a frame is complete.
            if (b == RecordEndCode) {
                if (inFrame) recLen_ = i;
                return inFrame;
            }
            // A start code inside a frame begins the record anew and discards the bytes collected
            // so far.
            if (b == FrameStartCode) {
                inFrame = true;
                i = 0;
            }
        } else if (inFrame) {
            // The record holds 31 bytes: a longer frame is refused before it can
            // write past the buffer.
            if (i >= MerObjektSize) return false;
            buf[i++] = b;
        }
        // No zero sleep between bytes: here it would hand the processor to no
        // one, and a byte that has not come yet is waited for in the read.
        if (Tout_ms < 0) return false;
        if (Tout_ms > 0 && TimedOut(t0, Tout_ms)) return false;
    }
}

// came_ is only raised here; a failed read leaves it as it was, so whoever waits for a record has
// to clear it beforehand.
void TZmLinkSerial::citaj_dekod()
{
    if (rcv_zm_frame(0)) came_ = true;
}

void TZmLinkSerial::citaj_dekod_within(uint32_t Start, int32_t T)
{
    // A silent line would otherwise hold the last byte read past the record's
    // time-out, up to a whole byte time-out more.
    Com232.LimitByteWaits(Start, T);
    citaj_dekod();
    // The limit must be lifted again, or it would cut short the byte reads of later commands.
    Com232.LimitByteWaits(0, 0);
}

int32_t TZmLinkSerial::zel_start(Byte Cmd, int32_t wait_ms)
{
    Com232.Purge();
    Com232.PutCtrl(Cmd);
    return AckFailed(Cmd, GetMeaTout(wait_ms)) ? 1 : 0;
}

int32_t TZmLinkSerial::zel_stop(int32_t wait_ms) { return zel_start(18, wait_ms); }

// The pair 2, 2 is a query: the two answer bytes replace Run and Send. Any other pair is a setting
// that is just acknowledged and leaves both variables alone; Run 1 and Send 0 go out as SRS 1 0.
int32_t TZmLinkSerial::set_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t wait_ms)
{
    const int32_t T = GetMeaTout(wait_ms);
    const QByteArray text =
        (QStringLiteral("SRS ") + Num(Run) + QLatin1Char(' ') + Num(Send) + QStringLiteral("\n\r"))
            .toLatin1();
    // p points into text, which must therefore stay alive and unchanged until Command returns.
    const Byte* p = reinterpret_cast<const Byte*>(text.constData());
    if (Run == 2 && Send == 2) {
        int32_t nrx = 2;
        if (Command(17, p, int32_t(text.size()), T, 6, nrx) != 0 || nrx != 2) return 1;
        Run = XferBuf[0];
        Send = XferBuf[1];
        return 0;
    }
    int32_t nrx = 0;
    return Command(17, p, int32_t(text.size()), T, 5, nrx);
}

bool TZmLinkSerial::srv_num(Word& SrvNum)
{
    Com232.Purge();
    Com232.PutCtrl(42);
    if (DataAnswer(42, 2, 5000) != 2) return false;
    SrvNum = Word(Word16(XferBuf.data()));
    return true;
}

bool TZmLinkSerial::srv_info(QString& Info, int32_t)
{
    Com232.PutCtrl(43);
    const int32_t n = DataAnswer(43, 0, 3000);
    if (n < 0) return false;
    Info = BytesToText(XferBuf.data(), n);
    return true;
}

// Chunk carries the wanted size in and the size the device took out. It travels low byte first, so
// 0x0400 goes as 00 04. On failure Chunk still holds the request.
bool TZmLinkSerial::chunk_size(Word& Chunk)
{
    const Word size = Chunk;
    const Byte p[2] = {Byte(size & 0xFF), Byte(size >> 8)};
    Com232.Purge();
    Com232.SendFrame(p, 2, 40);
    // Only a whole word says which size the device took.
    if (DataAnswer(40, 2, 1000) != 2) return false;
    Chunk = Word(Word16(XferBuf.data()));
    return true;
}

int32_t TZmLinkSerial::query_timeouts(Word& T1, Word& T2, int32_t Tout_ms)
{
    // First the limit for the frame, then its actual length; a shorter answer is refused, as T2
    // would be read from stale buffer bytes.
    int32_t nrx = 4;
    if (Command(61, nullptr, 0, Tout_ms, 6, nrx) != 0 || nrx != 4) return 1;
    T1 = Word(Word16(XferBuf.data()));
    T2 = Word(Word16(XferBuf.data() + 2));
    return 0;
}

int32_t TZmLinkSerial::set_res_format(Byte Mode)
{
    if (id_blocked(35)) return IdBlockedErr;
    // The body gives 2 when no acknowledge comes and 1 for a status above 2. The mode kept in
    // ZmWin follows the status the device reports, not the Mode asked for.
    return RunStopped(false, -1, false, -1, [Mode, this] {
        SendText(35, QStringLiteral("RFM ") + Num(Mode) + QStringLiteral("\r\n"), false);
        Byte st = 255;
        if (!WaitAck(35, 3000, st)) return 2;
        if (st > 2) return 1;
        if (ZmWin) ZmWin->OperMode_Win = st == 0 ? opmBin : (st == 1 ? opmAscii : opmLoader);
        return 0;
    });
}

int32_t TZmLinkSerial::set_freq_only(Byte& Flag, int32_t Tout_ms)
{
    Byte p = Flag;
    int32_t nrx = 1;
    if (Command(98, &p, 1, Tout_ms, 6, nrx) != 0 || nrx != 1) return 1;
    // Only bit 0 is the flag: an answer of 3 gives 1.
    Flag = Byte(XferBuf[0] & 1);
    return 0;
}

int32_t TZmLinkSerial::zt_mem_read(Byte Cmd)
{
    Com232.Purge();
    Com232.PutCtrl(Cmd);
    return Ack(Cmd, 3000) ? 0 : 1;
}

// These five readers ignore their time-out argument; the fixed 5000 ms of ReadRecord applies.
bool TZmLinkSerial::read_fixpar(TFixPar& Rec, int32_t) { return ReadRecord(63, Rec); }
bool TZmLinkSerial::read_varpar(TVarPar& Rec, int32_t) { return ReadRecord(64, Rec); }
bool TZmLinkSerial::read_rectif(TRectif& Rec, int32_t) { return ReadRecord(52, Rec); }
bool TZmLinkSerial::read_pulsed(TPulsed& Rec, int32_t) { return ReadRecord(59, Rec); }
bool TZmLinkSerial::read_tunpar(TTunSendPar& Rec, int32_t) { return ReadRecord(65, Rec); }

int32_t TZmLinkSerial::send_sig_text(const TRectif& Rectif, const TPulsed& Pulsed, TWaveform Wform,
                                     Byte TrgMeth, Byte TrgLvl, Byte AccR, Byte AccP)
{
    QString t = QStringLiteral("SIG ") + Num(Wform);
    auto add = [&t](int64_t v) { t += QLatin1Char(' ') + Num(v); };
    // The values carry no names in the text, so the order of the add calls is the format itself.
    // Each waveform sends only its own group.
    if (Wform == wfRectified) {
        add(Rectif.RippleFreq);
        add(Rectif.Periods);
        add(Rectif.Nvzoriek);
        add(Rectif.TcntUs);
        add(Rectif.Bsamples ? 1 : 0);
    } else if (Wform == wfPulsed) {
        add(Pulsed.TsamplUs);
        add(Pulsed.TmaxExpectedMs);
        add(Pulsed.Nvzoriek);
        add(Pulsed.TcntUs);
        add(Pulsed.Bsamples ? 1 : 0);
    }
    // A wfCw text ends after the waveform number. For the others TrgMeth goes last, although it
    // comes first in the parameter list.
    if (Wform != wfCw) {
        add(TrgLvl);
        add(AccR);
        add(AccP);
        add(TrgMeth);
    }
    t += QStringLiteral("\r\n");
    SendText(53, t, true);
    return AckFailed(53, 3000) ? 1 : 0;
}

int32_t TZmLinkSerial::send_sig_waveform(TWaveform Wform)
{
    SendText(53, QStringLiteral("SIG ") + Num(Wform) + QStringLiteral("\r\n"), true);
    return AckFailed(53, 3000) ? 1 : 0;
}

// The references are not written to: a true result means acknowledged, and the caller's values are
// still the requested ones.
bool TZmLinkSerial::send_wfrm_all(TRectif& Rectif, TPulsed& Pulsed, TWaveform& Wform,
                                  Byte& TrgMeth, Byte& TrgLvl, Byte& AccR, Byte& AccP)
{
    // The command layer reads the setup back afterwards; the acknowledge alone says little.
    return send_sig_text(Rectif, Pulsed, Wform, TrgMeth, TrgLvl, AccR, AccP) == 0;
}

int32_t TZmLinkSerial::send_wform(TWaveform& Wform) { return send_sig_waveform(Wform); }

bool TZmLinkSerial::zm_set_avrg(TAvrg& Va, TAvrg& Ta)
{
    SendText(57, QStringLiteral("AVR ") + Num(Word(Va)) + QLatin1Char(' ') + Num(Word(Ta)) +
                     QStringLiteral("\n\r"),
             false);
    if (!Ack(57, 3000)) return false;
    // The device's own values are read back into a local copy, so ZmWin->VarPar stays untouched.
    // If this read fails, the result is false although the device has acknowledged the setting,
    // and Va and Ta keep the request.
    TVarPar dev = ZmWin ? ZmWin->VarPar : DefVarPar;
    if (!read_varpar(dev, 5000)) return false;
    Va = dev.Vrpt;
    Ta = dev.Trpt;
    return true;
}

int32_t TZmLinkSerial::cnt_set(int32_t& T_us, Byte& OnOff)
{
    SendText(56, QStringLiteral("XXX ") + Num(T_us) + QLatin1Char(' ') + Num(OnOff & 1) +
                     QStringLiteral("\r\n"),
             true);
    if (!Ack(56, 3000)) return 1;
    // As in zm_set_avrg, the caller gets what the device reports after the change, which may
    // differ from what was sent.
    TVarPar dev = ZmWin ? ZmWin->VarPar : DefVarPar;
    if (!read_varpar(dev, 5000)) return 1;
    T_us = dev.TcountCw;
    OnOff = dev.IsCntOn;
    return 0;
}

int32_t TZmLinkSerial::fre_zelto(Byte Code, int32_t Fre)
{
    SendText(Code, QStringLiteral("FRE ") + Num(Fre) + QStringLiteral("\r\n"), false);
    return Ack(Code, 3000) ? 0 : 1;
}

// Pcor goes out as decimal text but comes back as a 4-byte binary Single, so the returned value
// need not equal the one passed in, even when accepted.
int32_t TZmLinkSerial::zm_pcor(float& Pcor, DruhOper Oper)
{
    SendText(55, QStringLiteral("PCR ") + DeviceNumText(5, Pcor) + QLatin1Char(' ') +
                     Num(Oper == DruhOper::Pis ? 0 : 1) + QStringLiteral("\r\n"),
             true);
    if (DataAnswer(55, 4, 3000) != 4) return 1;
    Pcor = SingleFromBytes(XferBuf.data());
    return 0;
}

// Pages 0 to 3 each send one group of settings; any other page sends all groups in that same
// order. With periods 100 and 5, page 0 gives HSO 0 100 5. OfsEqualOn is written as 1 or 0 on page
// 3 but as T or F in the full text.
QString TZmLinkSerial::DaqSetupText(const TDaqStp_win& S, Byte Page)
{
    QString t = QStringLiteral("HSO ") + Num(Page);
    auto add = [&t](const QString& v) { t += QLatin1Char(' ') + v; };
    auto n = [](int64_t v) { return Num(v); };
    switch (Page) {
    case 0: add(n(S.OnPeriod_ms)); add(n(S.OfsPeriodWin_s)); break;
    case 1: add(n(S.FPeriod_ms)); add(n(S.TPeriodWin_s)); break;
    case 2: add(n(S.TxPeriod_ms)); add(n(S.TxMask)); break;
    case 3:
        add(n(S.OnRnge)); add(n(S.OfsRnge)); add(n(S.OfsEqualOn ? 1 : 0)); add(n(S.AkoOnOff));
        break;
    default:
        add(n(S.OnPeriod_ms)); add(n(S.OfsPeriodWin_s)); add(n(S.FPeriod_ms));
        add(n(S.TPeriodWin_s)); add(n(S.TxPeriod_ms)); add(n(S.TxMask)); add(n(S.OnRnge));
        add(n(S.OfsRnge)); add(BoolChar(S.OfsEqualOn)); add(n(S.AkoOnOff));
        break;
    }
    return t + QStringLiteral("\r\n");
}

int32_t TZmLinkSerial::send_daq_setup(const TDaqStp_win& Stp, Byte Page, int32_t Tout_ms)
{
    // Page 4 stands for the full set, so a higher number, say 7, is sent as 4.
    SendText(94, DaqSetupText(Stp, Page > 4 ? 4 : Page), true);
    return AckFailed(94, GetMeaTout(Tout_ms)) ? 1 : 0;
}

int32_t TZmLinkSerial::read_daq_setup(int32_t Tout_ms)
{
    SendText(95, QStringLiteral("HRO 4\r\n"), true);
    if (DataAnswer(95, TDaqStp_win::Size, GetMeaTout(Tout_ms)) != TDaqStp_win::Size) return 1;
    // ZmWin is the only place the setup goes to; without it the answer is dropped and the result
    // is still 0.
    if (ZmWin) ZmWin->DaqStp.FromBytes(XferBuf.data(), TDaqStp_win::Size);
    return 0;
}

bool TZmLinkSerial::mot_refresh(Word& T_ms)
{
    SendText(76, QStringLiteral("XXX ") + Num(T_ms) + QStringLiteral("\r\n"), false);
    if (DataAnswer(76, 2, 3000) != 2) return false;
    T_ms = Word(Word16(XferBuf.data()));
    return true;
}

// Without ZmWin the server version is unknown and is treated like an old one. In both cases 0
// means sent, not confirmed.
int32_t TZmLinkSerial::init_mot_all()
{
    Com232.PutCtrl(69);
    if (!ZmWin || ZmWin->SrvVerNum < 53) return 0;  // older servers do not answer
    return Ack(69, TunSendPar.M_TimeOut) ? 0 : 1;
}

bool TZmLinkSerial::reprog_mot(Byte& Ep, Byte& Ez, Byte& Ei)
{
    Com232.Purge();
    Com232.PutCtrl(66);
    if (!Ack(66, 5000)) return false;
    SleepMs(1000);
    // Code 66 is answered twice: first by the acknowledge, then by a frame of three bytes. The
    // 5000 ms here start after the pause, so the whole call can take about 11 seconds.
    if (DataAnswer(66, 3, 5000) != 3) return false;
    Ep = XferBuf[0];
    Ez = XferBuf[1];
    Ei = XferBuf[2];
    return true;
}

// Positions are taken from indices 1 to 3. The cast to Word keeps each within 0..65535, so it fits
// the field of five characters; 120 is padded with two leading spaces.
QString TZmLinkSerial::MoveText(const TMotPos& Targ)
{
    QString t = QStringLiteral("MPO");
    for (int i = 1; i <= 3; ++i)
        t += QLatin1Char(' ') + QStringLiteral("%1").arg(uint32_t(Word(Targ[size_t(i)])), 5);
    return t + QStringLiteral("\r\n");
}

bool TZmLinkSerial::set_mot(const TMotPos& Targ)
{
    // Cleared before the command goes out, so that a value set during the move is not wiped.
    if (ZmWin) ZmWin->Skonci = false;
    SendText(71, MoveText(Targ), true);
    return true;  // the motor record that ends the move is the answer
}

// Response kind 2 waits with TunSendPar.M_TimeOut, so the -1 passed as time-out has no effect.
bool TZmLinkSerial::read_stub_pos()
{
    if (ZmWin) ZmWin->Skonci = false;
    int32_t nrx = 0;
    return Command(74, nullptr, 0, -1, 2, nrx) == 0;
}

// Cmd 2 sends the letter S and returns without awaiting an acknowledge, leaving Atun alone. Cmd 5
// is sent as 2, and any other as its lowest bit: 3 goes as 1, 4 as 0.
int32_t TZmLinkSerial::set_at(Byte Cmd, bool& Atun)
{
    if (Cmd == 2) {
        SendText(72, QStringLiteral("ATC S\r\n"), false);
        return 0;
    }
    const Byte c = Cmd == 5 ? 2 : Byte(Cmd & 1);
    SendText(72, QStringLiteral("ATC ") + Num(c) + QStringLiteral("\r\n"), false);
    Byte st = 255;
    if (!WaitAck(72, 3000, st)) return 1;
    bool on;
    // From version 59 on the status is the resulting state, 0 or 1, and a higher one is returned
    // as the error. Since 1 is also the result for a missing acknowledge, the two kinds of failure
    // stay distinct.
    if (ZmWin && ZmWin->SrvVerNum >= 59) {
        if (st > 1) return st;
        on = st == 1;
    } else {
        // For older servers the status counts only after a request of 2; otherwise the requested
        // state is taken as reached once the acknowledge is in.
        on = c == 2 ? st == 2 : c == 1;
    }
    Atun = on;
    return 0;
}

int32_t TZmLinkSerial::set_at_params(Word Tlr_mU, Byte Peri, Byte Smth, bool WaiP, Word Trg_mU,
                                     Byte Dly5b)
{
    SendText(73, QStringLiteral("ATP ") + Num(Tlr_mU) + QLatin1Char(' ') + Num(Peri) +
                     QLatin1Char(' ') + Num(Smth) + QLatin1Char(' ') +
                     (WaiP ? QStringLiteral("Y") : QStringLiteral("N")) + QLatin1Char(' ') +
                     Num(Trg_mU) + QLatin1Char(' ') + Num(Dly5b) + QStringLiteral("\r\n"),
             false);
    return Ack(73, 3000) ? 0 : 1;
}

// Code 73 serves both directions: the word READ asks for a data frame, while the text of
// set_at_params gets just an acknowledge.
int32_t TZmLinkSerial::read_at_params(TAutoTun& Atun)
{
    SendText(73, QStringLiteral("ATP READ\r\n"), false);
    if (DataAnswer(73, TAutoTun::Size, 3000) != TAutoTun::Size) return 1;
    return Atun.FromBytes(XferBuf.data(), TAutoTun::Size) ? 0 : 1;
}

int32_t TZmLinkSerial::set_hyst(Byte Deg, Byte& DevDeg, int32_t Tout_ms)
{
    SendText(96, QStringLiteral("TSO 1 ") + Num(Deg) + QStringLiteral("\r\n"), true);
    Byte st = 255;
    // No acknowledge or a refusal: either way the command failed.
    if (!WaitAck(96, GetMeaTout(Tout_ms), st) || st != 0) return 1;
    // The device does not send the value back; DevDeg is the request, confirmed by status 0.
    DevDeg = Deg;
    return 0;
}

int32_t TZmLinkSerial::read_hyst(Byte& Deg, int32_t Tout_ms)
{
    SendText(97, QStringLiteral("TRO 1\r\n"), true);
    // 255 is no value but a failure, so a valid Deg lies in 0..254.
    if (DataAnswer(97, 1, GetMeaTout(Tout_ms)) != 1 || XferBuf[0] == 255) return 1;
    Deg = XferBuf[0];
    return 0;
}

// Reply is filled on failure too, so it can be shown either way: for the name ABC the text sent is
// ABC? and a missing answer yields ABC=Error!
int32_t TZmLinkSerial::query_param_text(const QString& Name, QString& Reply, int32_t Tout_ms)
{
    SendText(14, Name + QStringLiteral("?\r\n"), true);
    const int32_t n = DataAnswer(14, 0, GetMeaTout(Tout_ms));
    if (n < 0) {
        Reply = Name + QStringLiteral("=Error!");
        return 1;
    }
    Reply = BytesToText(XferBuf.data(), n);
    return 0;
}

// An empty answer frame is a success with Count 0, and Answer is then left alone. A missing answer
// also gives Count 0, so only the result tells the two apart.
int32_t TZmLinkSerial::ping_zm(Byte Value, Byte& Answer, int32_t& Count, int32_t Tout_ms)
{
    SendText(20, QStringLiteral("PNG ") + Num(Value) + QStringLiteral("\r\n"), true);
    const int32_t n = DataAnswer(20, -1, GetMeaTout(Tout_ms));
    if (n < 0) {
        Count = 0;
        return 1;
    }
    Count = n;
    if (n > 0) Answer = XferBuf[0];
    return 0;
}

// The answer is Value in four bytes, low byte first, then Status. A result of 0 means that the
// answer came; the caller still has to look at Status.
int32_t TZmLinkSerial::zm_reset(Byte Kind, Byte Sub, Byte& Status, Cardinal& Value)
{
    // Value is sent as a signed number: 0xFFFFFFFF goes out as -1. Only the two low bits of Sub
    // are sent, so 5 goes as 1.
    SendText(8, QStringLiteral("RST ") + Num(Kind) + QLatin1Char(' ') + Num(Sub & 3) +
                    QLatin1Char(' ') + Num(int32_t(Value)) + QStringLiteral("\r\n"),
             true);
    if (DataAnswer(8, 5, 15000) != 5) return 1;
    Value = Cardinal(XferBuf[0]) | (Cardinal(XferBuf[1]) << 8) | (Cardinal(XferBuf[2]) << 16) |
            (Cardinal(XferBuf[3]) << 24);
    Status = XferBuf[4];
    return 0;
}

// Nothing is awaited, so the caller does not learn whether the device obeyed. 80 goes as a bare
// code, 91 and 95 to 98 as a text under code 80, such as RSS 95, and any other value as code 34.
void TZmLinkSerial::srv_halt(Byte Cmd)
{
    if (Cmd == 80)
        Com232.PutCtrl(80);
    else if (Cmd == 91 || (Cmd >= 95 && Cmd <= 98))
        SendText(80, QStringLiteral("RSS ") + Num(Cmd) + QStringLiteral("\r\n"), false);
    else
        Com232.PutCtrl(34);
}

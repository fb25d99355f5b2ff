/*
 * Answers the device-link interface from a script in memory, so that device code can be tested
 * with no device attached. A call that stands for traffic goes through Take, which logs it, picks
 * a queued or default answer, moves the fake clock and runs the side action; the calling method
 * then copies the answer's outputs into its reference parameters. Measurement records take a
 * separate path: ClrRecordFlags starts a wait and citaj_dekod hands over the front record once it
 * is due. Script the answers before running the code under test, since an unscripted name reports
 * success.
 */
#include "scripted_link.h"
#include "device/link_mode.h"
#include <algorithm>

ScriptedLink::ScriptedLink(int32_t Count, int32_t PerDevice) : perDevice_(PerDevice)
{
    for (int32_t i = 1; i <= Count; ++i) Addrs.push_back(Byte(i));
}

void ScriptedLink::Queue(const QString& Name, Ans A) { queues_[Name].push_back(std::move(A)); }

void ScriptedLink::QueueN(const QString& Name, int N, const Ans& A)
{
    for (int i = 0; i < N; ++i) Queue(Name, A);
}

void ScriptedLink::SetDefault(const QString& Name, Ans A) { defaults_[Name] = std::move(A); }

void ScriptedLink::ResetScript()
{
    // The call log, the selected index and the arrival flags survive a reset; ClearCalls empties
    // the log.
    queues_.clear();
    defaults_.clear();
    records_.clear();
}

QStringList ScriptedLink::Names() const
{
    QStringList l;
    for (const auto& c : Calls) l << c.Name;
    return l;
}

std::vector<LinkCall> ScriptedLink::CallsOf(const QString& Name) const
{
    std::vector<LinkCall> v;
    for (const auto& c : Calls)
        if (c.Name == Name) v.push_back(c);
    return v;
}

QStringList ScriptedLink::TrafficNames() const
{
    QStringList l;
    for (const auto& c : Calls)
        if (c.Name != QLatin1String("citaj_dekod") && c.Name != QLatin1String("ClrRecordFlags") &&
            c.Name != QLatin1String("SetZmIndex"))
            l << c.Name;
    return l;
}

Ans ScriptedLink::Take(const QString& Name, std::vector<int64_t> Args, const QString& Text)
{
    // Logged before the answer is chosen, so a Side action already finds this call at the end of
    // Calls.
    Calls.push_back({Name, std::move(Args), Text});
    Ans a;
    auto q = queues_.find(Name);
    if (q != queues_.end() && !q->empty()) {
        // Copied out before the pop, so a Side action may queue more answers or reset the script
        // without touching the answer in hand. An emptied queue stays in the map, which is why it
        // is tested for being empty as well as for being there.
        a = q->front();
        q->pop_front();
    } else if (defaults_.contains(Name)) {
        a = defaults_[Name];
    }
    if (Clock && a.AdvanceMs > 0) Clock->AdvanceMs(a.AdvanceMs);
    if (a.Side) a.Side();
    return a;
}

// Lets a short answer change the leading outputs alone: set_run_send answered with Ans::Ok({2})
// sets Run to 2 and keeps Send.
int64_t ScriptedLink::OutOr(const Ans& A, size_t K, int64_t Keep)
{
    return K < A.Out.size() ? A.Out[K] : Keep;
}

void ScriptedLink::SetZmIndex(int32_t Value)
{
    // A rejected index is logged too; with one address, SetZmIndex(2) appears in Calls while
    // index_ stays as it was.
    Calls.push_back({QStringLiteral("SetZmIndex"), {Value}, {}});
    if (Value >= 1 && Value <= ZeltoCount()) index_ = Value;
}

Byte ScriptedLink::DeviceAddr(int32_t I) const
{
    return (I >= 1 && I <= ZeltoCount()) ? Addrs[size_t(I - 1)] : 0;
}

int32_t ScriptedLink::Command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t CmdTout_ms,
                              TCmdResp ExpResp, int32_t& nrx)
{
    QString hex;
    // The size decides how many parameter bytes go into the log: -12 logs 12 bytes, 5 logs 5, and
    // 8 or more logs none. Param must point to at least that many bytes.
    int32_t n = ParSize < 0 ? -ParSize : (ParSize <= 7 ? ParSize : 0);
    if (Param)
        hex = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(Param), n).toHex(' '));
    Ans a = Take(QStringLiteral("Command"), {Cmd, ParSize, CmdTout_ms, ExpResp, nrx}, hex);
    // A failure or another expected kind leaves XferBuf and nrx untouched. On success nrx is the
    // copied length, which XferBufSize caps, so empty Data gives 0.
    if (a.Result == 0 && ExpResp == 6) {
        int32_t len = std::min<int32_t>(int32_t(a.Data.size()), XferBufSize);
        std::copy_n(reinterpret_cast<const Byte*>(a.Data.constData()), len, XferBuf.begin());
        nrx = len;
    }
    return a.Result;
}

void ScriptedLink::ClrRecordFlags()
{
    Calls.push_back({QStringLiteral("ClrRecordFlags"), {}, {}});
    // Queued records stay; their DueMs counts from the new start.
    came_ = false;
    presence_ = {};
    waitStart_ = GetTickCount();
}

void ScriptedLink::citaj_dekod()
{
    // Not logged: a wait may poll thousands of times.
    if (Clock) Clock->AdvanceMs(PollMs);
    if (records_.empty()) return;
    // Records arrive in queue order, at most one per call: a later one with a smaller DueMs still
    // waits behind the front.
    const ScriptedRecord& r = records_.front();
    // Subtracting before widening keeps the elapsed time right when the 32-bit tick count wraps:
    // start 0xFFFFFFF0 and now 0x10 give 32 ms.
    if (int64_t(GetTickCount() - waitStart_) < r.DueMs) return;
    if (buf_) *buf_ = r.Bytes;
    presence_ = r.Flags;
    came_ = true;
    // r refers to the front element, so the pop has to follow the copies.
    records_.pop_front();
}

int32_t ScriptedLink::zel_start(Byte Cmd, int32_t wait_ms)
{
    return Take(QStringLiteral("zel_start"), {Cmd, wait_ms}).Result;
}

int32_t ScriptedLink::zel_stop(int32_t wait_ms)
{
    return Take(QStringLiteral("zel_stop"), {wait_ms}).Result;
}

int32_t ScriptedLink::set_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t wait_ms)
{
    Ans a = Take(QStringLiteral("set_run_send"), {Run, Send, wait_ms});
    if (a.Result == 0) {
        Run = NulaAzDva(OutOr(a, 0, Run));
        Send = NulaAzDva(OutOr(a, 1, Send));
    }
    return a.Result;
}

bool ScriptedLink::srv_num(Word& SrvNum)
{
    Ans a = Take(QStringLiteral("srv_num"), {});
    if (a.Result == 0) SrvNum = Word(OutOr(a, 0, SrvNum));
    return a.Result == 0;
}

bool ScriptedLink::srv_info(QString& Info, int32_t wait_ms)
{
    Ans a = Take(QStringLiteral("srv_info"), {wait_ms});
    if (a.Result == 0) Info = a.Text;
    return a.Result == 0;
}

bool ScriptedLink::chunk_size(Word& Chunk)
{
    Ans a = Take(QStringLiteral("chunk_size"), {Chunk});
    if (a.Result == 0) Chunk = Word(OutOr(a, 0, Chunk));
    return a.Result == 0;
}

int32_t ScriptedLink::query_timeouts(Word& T1, Word& T2, int32_t Tout_ms)
{
    Ans a = Take(QStringLiteral("query_timeouts"), {Tout_ms});
    if (a.Result == 0) {
        T1 = Word(OutOr(a, 0, T1));
        T2 = Word(OutOr(a, 1, T2));
    }
    return a.Result;
}

int32_t ScriptedLink::set_res_format(Byte Mode)
{
    return Take(QStringLiteral("set_res_format"), {Mode}).Result;
}

int32_t ScriptedLink::set_freq_only(Byte& Flag, int32_t Tout_ms)
{
    Ans a = Take(QStringLiteral("set_freq_only"), {Flag, Tout_ms});
    if (a.Result == 0) Flag = Byte(OutOr(a, 0, Flag));
    return a.Result;
}

int32_t ScriptedLink::zt_mem_read(Byte Cmd) { return Take(QStringLiteral("zt_mem_read"), {Cmd}).Result; }

bool ScriptedLink::read_fixpar(TFixPar& Rec, int32_t wait_ms)
{
    Ans a = Take(QStringLiteral("read_fixpar"), {wait_ms});
    // The content comes from FixParRec; the scripted answer just decides between success and
    // failure, and a failure leaves Rec alone. The other record reads work the same way with their
    // own fields.
    if (a.Result == 0) Rec = FixParRec;
    return a.Result == 0;
}

bool ScriptedLink::read_varpar(TVarPar& Rec, int32_t wait_ms)
{
    Ans a = Take(QStringLiteral("read_varpar"), {wait_ms});
    if (a.Result == 0) Rec = VarParRec;
    return a.Result == 0;
}

bool ScriptedLink::read_rectif(TRectif& Rec, int32_t wait_ms)
{
    Ans a = Take(QStringLiteral("read_rectif"), {wait_ms});
    if (a.Result == 0) Rec = RectifRec;
    return a.Result == 0;
}

bool ScriptedLink::read_pulsed(TPulsed& Rec, int32_t wait_ms)
{
    Ans a = Take(QStringLiteral("read_pulsed"), {wait_ms});
    if (a.Result == 0) Rec = PulsedRec;
    return a.Result == 0;
}

bool ScriptedLink::read_tunpar(TTunSendPar& Rec, int32_t wait_ms)
{
    Ans a = Take(QStringLiteral("read_tunpar"), {wait_ms});
    if (a.Result == 0) Rec = TunParRec;
    return a.Result == 0;
}

bool ScriptedLink::send_wfrm_all(TRectif& Rectif, TPulsed& Pulsed, TWaveform& Wform,
                                 Byte& TrgMeth, Byte& TrgLvl, Byte& AccR, Byte& AccP)
{
    Ans a = Take(QStringLiteral("send_wfrm_all"),
                 {Wform, TrgMeth, TrgLvl, AccR, AccP, Rectif.Nvzoriek, Pulsed.Nvzoriek});
    if (a.Result == 0) {
        Wform = TWaveform(OutOr(a, 0, Wform));
        TrgMeth = Byte(OutOr(a, 1, TrgMeth));
        TrgLvl = Byte(OutOr(a, 2, TrgLvl));
        AccR = Byte(OutOr(a, 3, AccR));
        AccP = Byte(OutOr(a, 4, AccP));
    }
    return a.Result == 0;
}

int32_t ScriptedLink::send_wform(TWaveform& Wform)
{
    Ans a = Take(QStringLiteral("send_wform"), {Wform});
    if (a.Result == 0) Wform = TWaveform(OutOr(a, 0, Wform));
    return a.Result;
}

bool ScriptedLink::zm_set_avrg(TAvrg& Va, TAvrg& Ta)
{
    Ans a = Take(QStringLiteral("zm_set_avrg"), {Va, Ta});
    if (a.Result == 0) {
        Va = TAvrg(OutOr(a, 0, Va));
        Ta = TAvrg(OutOr(a, 1, Ta));
    }
    return a.Result == 0;
}

int32_t ScriptedLink::cnt_set(int32_t& T_us, Byte& OnOff)
{
    Ans a = Take(QStringLiteral("cnt_set"), {T_us, OnOff});
    if (a.Result == 0) {
        T_us = int32_t(OutOr(a, 0, T_us));
        OnOff = Byte(OutOr(a, 1, OnOff));
    }
    return a.Result;
}

int32_t ScriptedLink::fre_zelto(Byte Code, int32_t Fre)
{
    return Take(QStringLiteral("fre_zelto"), {Code, Fre}).Result;
}

int32_t ScriptedLink::zm_pcor(float& Pcor, DruhOper Oper)
{
    // The log holds integers, so Pcor is logged in thousandths, cut toward zero: 1.25 becomes
    // 1250. Out[0] uses the same scale, and without it Pcor keeps its exact value.
    Ans a = Take(QStringLiteral("zm_pcor"), {int64_t(Pcor * 1000.0f), Oper == DruhOper::Pis ? 0 : 1});
    if (a.Result == 0 && !a.Out.empty()) Pcor = float(double(a.Out[0]) / 1000.0);
    return a.Result;
}

int32_t ScriptedLink::send_daq_setup(const TDaqStp_win& Stp, Byte Page, int32_t Tout_ms)
{
    return Take(QStringLiteral("send_daq_setup"), {Page, Tout_ms, Stp.OnPeriod_ms}).Result;
}

int32_t ScriptedLink::read_daq_setup(int32_t Tout_ms)
{
    return Take(QStringLiteral("read_daq_setup"), {Tout_ms}).Result;
}

bool ScriptedLink::mot_refresh(Word& T_ms)
{
    Ans a = Take(QStringLiteral("mot_refresh"), {T_ms});
    if (a.Result == 0) T_ms = Word(OutOr(a, 0, T_ms));
    return a.Result == 0;
}

int32_t ScriptedLink::init_mot_all() { return Take(QStringLiteral("init_mot_all"), {}).Result; }

bool ScriptedLink::reprog_mot(Byte& Ep, Byte& Ez, Byte& Ei)
{
    Ans a = Take(QStringLiteral("reprog_mot"), {Ep, Ez, Ei});
    // Outputs are taken whatever Result is, unlike in the other methods: an answer with Result 1
    // and Out {0, 1, 0} returns false and still sets Ep, Ez and Ei.
    if (!a.Out.empty()) {
        Ep = Byte(OutOr(a, 0, Ep));
        Ez = Byte(OutOr(a, 1, Ez));
        Ei = Byte(OutOr(a, 2, Ei));
    }
    return a.Result == 0;
}

bool ScriptedLink::set_mot(const TMotPos& Targ)
{
    return Take(QStringLiteral("set_mot"), {Targ[1], Targ[2], Targ[3]}).Result == 0;
}

bool ScriptedLink::read_stub_pos() { return Take(QStringLiteral("read_stub_pos"), {}).Result == 0; }

int32_t ScriptedLink::set_at(Byte Cmd, bool& Atun)
{
    Ans a = Take(QStringLiteral("set_at"), {Cmd});
    if (a.Result == 0) Atun = OutOr(a, 0, Atun ? 1 : 0) != 0;
    return a.Result;
}

int32_t ScriptedLink::set_at_params(Word Tlr_mU, Byte Peri, Byte Smth, bool WaiP, Word Trg_mU,
                                    Byte Dly5b)
{
    return Take(QStringLiteral("set_at_params"), {Tlr_mU, Peri, Smth, WaiP ? 1 : 0, Trg_mU, Dly5b})
        .Result;
}

int32_t ScriptedLink::read_at_params(TAutoTun& Atun)
{
    Ans a = Take(QStringLiteral("read_at_params"), {});
    if (a.Result == 0) Atun = AtunRec;
    return a.Result;
}

int32_t ScriptedLink::set_hyst(Byte Deg, Byte& DevDeg, int32_t Tout_ms)
{
    Ans a = Take(QStringLiteral("set_hyst"), {Deg, Tout_ms});
    // The fallback is the requested Deg, so a success without outputs acts as a device that echoes
    // the setting; read_hyst instead keeps the caller's value.
    if (a.Result == 0) DevDeg = Byte(OutOr(a, 0, Deg));
    return a.Result;
}

int32_t ScriptedLink::read_hyst(Byte& Deg, int32_t Tout_ms)
{
    Ans a = Take(QStringLiteral("read_hyst"), {Tout_ms});
    if (a.Result == 0) Deg = Byte(OutOr(a, 0, Deg));
    return a.Result;
}

int32_t ScriptedLink::query_param_text(const QString& Name, QString& Reply, int32_t Tout_ms)
{
    // Name goes to the Text of the log entry, while the queue is keyed by the method, so answers
    // come out in order whichever parameter is asked for.
    Ans a = Take(QStringLiteral("query_param_text"), {Tout_ms}, Name);
    if (a.Result == 0) Reply = a.Text;
    return a.Result;
}

int32_t ScriptedLink::ping_zm(Byte Value, Byte& Answer, int32_t& Count, int32_t Tout_ms)
{
    Ans a = Take(QStringLiteral("ping_zm"), {Value, Tout_ms});
    if (a.Result == 0) {
        // A success without outputs gives Count 0 and leaves Answer alone; further outputs still
        // count as one.
        Count = a.Out.empty() ? 0 : 1;
        if (Count) Answer = Byte(a.Out[0]);
    }
    return a.Result;
}

int32_t ScriptedLink::zm_reset(Byte Kind, Byte Sub, Byte& Status, Cardinal& Value)
{
    Ans a = Take(QStringLiteral("zm_reset"), {Kind, Sub, Value});
    if (a.Result == 0) {
        // Script Value first and Status second, the reverse of the parameter order.
        Value = Cardinal(OutOr(a, 0, Value));
        Status = Byte(OutOr(a, 1, Status));
    }
    return a.Result;
}

// The answer's Result and outputs are dropped, yet its clock advance and Side still take effect.
void ScriptedLink::srv_halt(Byte Cmd) { Take(QStringLiteral("srv_halt"), {Cmd}); }

TMerObjekt StoredRecord(int P, double Re, double Im)
{
    TMerObjekt m{};
    // High byte first: 1000 is 0x03E8, so m[2] is 0x03 and m[3] is 0xE8. P has to lie in 0..65535
    // to survive the two bytes.
    m[2] = Byte(P >> 8);
    m[3] = Byte(P & 0xFF);
    m[4] = 10;
    // Fixed point with 4096 for 1.0, cut toward zero and stored low byte first, unlike the power:
    // 0.5 gives 2048 = 0x0800, so m[8] is 0x00 and m[9] is 0x08. Each part has to stay from -8 to
    // just under 8 to fit int16_t.
    const int16_t re = int16_t(Re * 4096), im = int16_t(Im * 4096);
    m[8] = Byte(re & 0xFF);
    m[9] = Byte((re >> 8) & 0xFF);
    m[10] = Byte(im & 0xFF);
    m[11] = Byte((im >> 8) & 0xFF);
    return m;
}

/*
 * Carries out the tuner and motor commands on the current device link and updates the shared tuner
 * state from the answers. Typically an operation first checks for a blocked identity and a missing
 * link, then does its work in a lambda given to RunStopped, which brackets it with stopping and
 * resuming the device. Results are 0 for success, IdBlockedErr for a blocked identity and other
 * codes for failures. State such as AtunPar or SrchStp is in general changed only after the device
 * has accepted the command.
 */
#include "device/tuner_operations.h"
#include "device/run_events.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "device/device_object.h"
#include "device/line_guard.h"
#include "device/link_mode.h"
#include "device/record_waits.h"
#include "device/tuner_state.h"
#include <algorithm>


namespace {
TZmLink* Link() { return CommandLink(); }
// False also when there is no ZmWin, so callers still have to check Link() themselves.
bool IdFailed() { return ZmWin && ZmWin->IdFail; }
} // namespace

int32_t read_tuner_par(bool ReadMem)
{
    if (!Link()) return 1;
    return RunStopped(false, -1, false, -1, [ReadMem] {
        if (ReadMem) {
            // Inside this bracket, so that a running device is not restarted in between.
            int32_t r = Link()->zt_mem_read(10);
            // In a service build a failed memory read does not end the operation, and the
            // parameters are read all the same.
            if (r != 0 && !DeviceBuildProfile().service) return r;
        }
        if (!Link()->read_tunpar(TunSendPar, 2000)) return 1;
        Word small = 0, large = 0;
        // Works on the TunSendPar just read, so it has to follow read_tunpar; the resulting range
        // goes out with the signal, which is not emitted after a failed read.
        ApplyMotorRange(ProgramTuner(), small, large);
        emit RunEvents().TunerParams(small, large);
        return 0;
    });
}

int32_t read_mot_char(TMotCharBytes& Rec, bool WaitFlag)
{
    int32_t nrx = int32_t(Rec.size());
    int32_t r = zm_command_stopped(45, nullptr, 0, nrx, 6, -1, WaitFlag);
    // The answer arrives in the shared XferBuf and is copied out only on success, so a failure
    // leaves Rec as it was.
    if (r == 0) std::copy_n(XferBuf.begin(), Rec.size(), Rec.begin());
    return r;
}

int32_t set_mot_refresh(SmallInt Ms, bool WaitFlag)
{
    if (id_blocked(76)) return IdBlockedErr;
    if (!Link() || !ZmWin) return 1;
    return RunStopped(WaitFlag, -1, WaitFlag, -1, [Ms] {
        Word t = Word(Ms);
        if (!Link()->mot_refresh(t)) return 1;
        ZmWin->MotRefreshMs = t;
        return 0;
    });
}

int32_t init_motors()
{
    if (id_blocked(69)) return IdBlockedErr;
    // Targets and positions are zeroed before the link is looked at, so they are 0 even when the
    // call fails.
    StubTarg.fill(0);
    StubPos.fill(0);
    return Link() ? Link()->init_mot_all() : 1;
}

int32_t reprog_motors(Byte& Ep, Byte& Ez, Byte& Ei)
{
    // Preset to 1, so that without a link the caller finds all three set and not left over from an
    // earlier call.
    Ep = Ez = Ei = 1;
    if (!Link()) return 1;
    return RunStopped(true, -1, true, 10000, [&] { return Link()->reprog_mot(Ep, Ez, Ei) ? 0 : 1; });
}

int32_t move_stubs(bool WaitFlag)
{
    if (IdFailed()) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, WaitFlag, -1, [] {
        const bool accepted = Link()->set_mot(StubTarg);
        // On such a link the move is finished when its record arrives, so success means waiting
        // for that record; a refused move returns at once without the wait.
        if (Link()->MoveEndsWithRecord())
            return accepted ? wait_zm_data(2, TunSendPar.M_TimeOut) : 1;
        // The positions are read back either way, so the view shows where the stubs
        // are; a refused move stays a failure even when that read succeeds.
        const bool read = Link()->read_stub_pos();
        return accepted && read ? 0 : 1;
    });
}

int32_t read_stubs() { return Link() && Link()->read_stub_pos() ? 0 : 1; }

int32_t send_at_params(bool WaitFlag)
{
    if (IdFailed()) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, WaitFlag, -1, [] {
        const TAutoTun& a = AtunPar;
        // The values are limited before the casts, as a bare Byte(300) would become 44. A
        // tolerance of 1500 goes out as 1000 and a Delay5b of 40 as 31, while AtunPar itself keeps
        // its values.
        return Link()->set_at_params(Word(Clamp(0, a.Toler_mU, 1000)), Byte(Clamp(0, a.Pause_10ms, 255)),
                                     Byte(Clamp(1, a.Smooth, 255)), a.WaitRF != 0,
                                     Word(Clamp(0, a.Targ_mU, 1000)), Byte(Clamp(0, a.Delay5b, 31)));
    });
}

int32_t query_at_params(bool WaitFlag)
{
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, WaitFlag, -1, [] {
        int32_t r = Link()->read_at_params(AtunPar);
        // AtunState holds the switch per position, so the entry of the selected one is brought in
        // line with the AtunPar just read.
        if (r == 0) AtunState[size_t(SelectedPos())] = GetAtOn(AtunPar);
        return r;
    });
}

int32_t set_autotune(Byte Cmd)
{
    if (IdFailed()) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(false, -1, false, -1, [Cmd] {
        bool on = GetAtOn(AtunPar) != 0;
        // Command 2 is the one single_tune sends; here it goes out as 5. The switch state is
        // passed in on, and the value on holds after the call is stored if the device accepted it.
        int32_t r = Link()->set_at(Cmd == 2 ? 5 : Cmd, on);
        if (r == 0) {
            SetAtOn(AtunPar, on ? 1 : 0);
            AtunState[size_t(SelectedPos())] = on ? 1 : 0;
        }
        return r;
    });
}

int32_t single_tune()
{
    if (IdFailed()) return IdBlockedErr;
    if (!Link()) return 1;
    // Stop and hush are done by hand here, and undone below in reverse order once the record has
    // come or the wait has failed. The result is that of the wait. on is a local copy, so AtunPar
    // keeps its switch.
    if (zm_run_stop_dlg(true, 0, -1, false) == 0) send_hush_all_dlg(true, 0, -1, false);
    bool on = GetAtOn(AtunPar) != 0;
    Link()->set_at(2, on);
    int32_t r = wait_zm_data(2, TunSendPar.M_TimeOut);
    send_hush_all_dlg(false, 2, -1, false);
    zm_run_stop_dlg(false, 2, -1, false);
    return r;
}

int32_t set_hyst(Byte Deg, bool WaitFlag)
{
    if (id_blocked(96)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, false, -1, [Deg] {
        Byte dev = Deg;
        int32_t r = Link()->set_hyst(Deg, dev, -1);
        // Stores dev, the value left by the link call, and not the requested Deg.
        if (r == 0) SrchStp.HystDg = dev;
        return r;
    });
}

int32_t read_hyst(bool WaitFlag)
{
    if (id_blocked(97)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, false, -1, [] {
        Byte d = SrchStp.HystDg;
        if (Link()->read_hyst(d, -1) != 0) return 1;
        SrchStp.HystDg = d;
        return 0;
    });
}

int32_t query_param_text(const QString& Name, bool WaitFlag, QString& Reply)
{
    // Set before the first check, so that a failure at whatever point still leaves a text that
    // parse_param_reply can take apart.
    Reply = Name + QStringLiteral("=Error!");
    if (!ZmWin || ZmWin->SrvVerNum < 59) return 1;  // older servers know no text queries
    if (id_blocked(14)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, false, -1, [&] {
        QString text;
        int32_t r = Link()->query_param_text(Name, text, -1);
        if (r == 0) Reply = text;
        return r;
    });
}

// Stores the value of a "name=value" reply. Returns 0 when it is handled or the name is empty, 1
// for an unreadable MAXMAG or PMAX, 2 for an unknown name and 3 unless there is exactly one '='.
// An unreadable HWEIP counts as 0 and is no error.
int32_t parse_param_reply(const QString& Text)
{
    const QStringList parts = Text.split(QLatin1Char('='));
    if (parts.size() != 2) return 3;
    const QString key = parts[0].trimmed().toUpper();
    const QString val = parts[1].trimmed();
    if (key.isEmpty()) return 0;
    if (key == QLatin1String("HWEIP")) {
        int32_t n = 0;
        if (!TryStrToInt(val, n)) n = 0;
        if (ZmWin) ZmWin->HwEIP_Win = Byte(n);
        return 0;
    }
    if (key == QLatin1String("MAXMAG")) {
        int32_t n = 0;
        if (TryStrToInt(val, n)) {
            MaxMag_mU = n;
            return 0;
        }
        MaxMag_mU = -3;
        return 1;
    }
    if (key == QLatin1String("PMAX")) {
        double x = 0;
        const bool ok = TryStrToFloatDot(val, x);
        if (ZmWin) ZmWin->PowMax_Win = ok ? x : -1.0;
        return ok ? 0 : 1;
    }
    return 2;
}

namespace {
// The result of the query is not needed, because Reply carries a failure: "MaxMag=Error!" sets
// MaxMag_mU to -3, the parser returns 1 and query_max_mag gives 10. A link that does not answer
// such queries gives 0 and leaves the stored values alone.
int32_t QueryAndParse(const char* Name, bool WaitFlag, int32_t BadCode)
{
    if (Link() && !Link()->AnswersParamQueries()) return 0;
    QString reply;
    query_param_text(QString::fromLatin1(Name), WaitFlag, reply);
    return parse_param_reply(reply) == 0 ? 0 : BadCode;
}
} // namespace

int32_t query_max_mag(bool WaitFlag) { return QueryAndParse("MaxMag", WaitFlag, 10); }
int32_t query_pmax(bool WaitFlag) { return QueryAndParse("Pmax", WaitFlag, 10); }
int32_t query_hweip(bool WaitFlag) { return QueryAndParse("HwEIP", WaitFlag, 11); }

// Returns 0 when the device sends Value back, 1 when no answer came, and 2 when it differs; in
// that last case Value is replaced by the answer.
int32_t ping_zm(Byte& Value, bool WaitFlag)
{
    if (id_blocked(20)) return IdBlockedErr;
    if (!Link()) return 1;
    return RunStopped(WaitFlag, -1, false, -1, [&] {
        Byte ans = 0;
        int32_t count = 0;
        if (Link()->ping_zm(Value, ans, count, -1) != 0 || count < 1) return 1;
        if (ans == Value) return 0;
        Value = ans;
        return 2;
    });
}

int32_t zm_reset(Byte Kind, Byte Sub, Byte& Status, Cardinal& Value)
{
    // Value is both request and answer, so the request is saved before the failure marks are set.
    // Status 255 and Value 0x80000000 remain if the call is blocked or fails.
    const Cardinal req = Value;
    Status = 255;
    Value = 0x80000000u;
    if (id_blocked(8)) return IdBlockedErr;
    if (!Link()) return 1;
    Cardinal v = req;
    Byte st = 255;
    // Only the two lowest bits of Sub are sent, so 5 goes out as 1.
    if (Link()->zm_reset(Kind, Byte(Sub & 3), st, v) != 0) return 1;
    Status = st;
    Value = v;
    return 0;
}

void halt_server(Byte Cmd)
{
    if (Link()) Link()->srv_halt(Cmd);
}

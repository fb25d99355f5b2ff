/*
 * Sends commands to the devices on the bus and handles failures in dialogs. zm_command makes one
 * transaction behind the identity gate; RunStopped brackets such work with a stop and hush and
 * then restores from RunState and SendState. Start/stop and send/hush are layered: one device, the
 * whole list through ForAllDevices, and a retry dialog through RetryForAll. The one-device
 * functions act on the link's selected position, so a walk over the list moves that selection and
 * puts it back. The remembered arrays change only when Store is set or a start or send is
 * requested, and Kind 2 reads them.
 */
#include "device/command_frame.h"
#include "device/line_guard.h"
#include "common/format.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/wait_window.h"
#include "device/device_object.h"
#include "device/standard_timeout.h"
#include "device/tuner_state.h"

namespace {

const std::array<QString, 2> RunCmdName = {QStringLiteral("Stop"), QStringLiteral("Start")};
const std::array<QString, 2> SendCmdName = {QStringLiteral("Hush"), QStringLiteral("Send")};

// The samples of the current waveform travel with the records: starting and
// stopping may then take long enough to deserve the wait window.
bool SamplesTransferred()
{
    if (!ZmWin) return false;
    switch (ZmWin->VarPar.Waveform) {
    case wfRectified: return ZmWin->Rectif.Bsamples;
    case wfPulsed: return ZmWin->Pulsed.Bsamples;
    default: return false;
    }
}

// Shows the wait window for one attempt unless one is already up; closes it after.
class AttemptWait {
public:
    // on_ records whether this object opened the window, so an attempt nested under somebody
    // else's wait window neither opens a second one nor closes the outer one.
    AttemptWait(bool Want, const QString& Msg) : on_(Want && Cakaj == nullptr)
    {
        if (on_) ShowWait(QString(), Msg);
    }
    ~AttemptWait() { if (on_) FreeWait(); }
private:
    bool on_;
};

// The standard time-out of the dialogs, as the 16-bit value the links carry.
int32_t DlgTimeout(int32_t Tout_ms) { return Clamp(0, GetMeaTout(Tout_ms), 65535); }

// The factor always applies to the standard time T, not to the wait last tried: with T = 2000,
// answering 3 and then 4 gives 6000 and then 8000 ms.
int32_t AskFactor(int32_t T, int32_t K)
{
    return InputIntClamp(Format("Multiply the standard timeout (%d ms) by: ", {T}), K, 1, 10);
}

// The state arrays are indexed by the list position itself, whereas TRunNames holds position i at
// element i-1.
Byte StoredKind(const TZmStateArr& A, int32_t Pos) { return A[size_t(Pos)]; }

// Kind 2 is first resolved through the remembered state of that position, so the table shows the
// command really meant: Kind 2 with a stored 0 gives "Stop" or "Hush".
QString KindName(const std::array<QString, 2>& Names, const TZmStateArr& State, Byte Kind,
                 int32_t Pos)
{
    if (Kind == 2) Kind = StoredKind(State, Pos);
    return Names[Kind == 0 ? 0 : 1];  // a single-shot start is a start
}

// Only positions whose bit is set get a row, so names left over from an earlier attempt do not
// show. The address reads 0 when there is no link.
QString FailTable(const QString& Head, const TRunNames& Names, const TFailedSet& Failed)
{
    TZmLink* L = CurrentLink();
    QString s = Head;
    for (int i = 1; i <= 20; ++i)
        if (Failed.test(size_t(i)))
            s += QStringLiteral("\r\n") +
                 Format("   %2d   %2d      %s", {i, L ? int(L->DeviceAddr(i)) : 0, Names[size_t(i - 1)]});
    return s;
}

// No link counts as one device, which selects the plain message instead of the table.
bool OneDevice()
{
    TZmLink* L = CurrentLink();
    return !L || L->ZeltoCount() <= 1;
}

} // namespace

// The clamp keeps the result usable as an index into RunState and SendState even when the link
// reports a position outside 1..20.
int32_t SelectedPos()
{
    TZmLink* L = CurrentLink();
    return Clamp(1, L ? L->ZmIndex() : 1, 20);
}

// Multiplied in 64 bits so that the product cannot wrap before it is limited: 10000 ms times 10 is
// 100000 and becomes 65535.
int32_t LongerWaitMs(int32_t T, int32_t K)
{
    return int32_t(Clamp64(0, int64_t(T) * int64_t(K), 65535));
}

// The gate is asked before the link, so a refused code gives IdBlockedErr even without a link. On
// both early returns nrx keeps the caller's value.
int32_t zm_command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t& nrx, TCmdResp ExpResp,
                   int32_t Tout_ms)
{
    if (id_blocked(Cmd)) return IdBlockedErr;
    TZmLink* L = CommandLink();
    if (!L) return 1;
    return L->Command(Cmd, Param, ParSize, Tout_ms, ExpResp, nrx);
}

int32_t RunStopped(bool WaitFlag1, int32_t Tout1, bool WaitFlag2, int32_t Tout2,
                   const std::function<int32_t()>& Body)
{
    // Stop and hush run with Store false, so RunState and SendState still hold the states from
    // before the bracket; with true, the Kind 2 calls below would restore a stop and a hush.
    int32_t r = zm_run_stop_dlg(WaitFlag1, 0, Tout1, false);
    // The stop reaches the selected device only, the hush goes to the listed ones; it is skipped
    // when the stop has failed.
    if (r == 0) r = send_hush_all_dlg(WaitFlag2, 0, Tout2, false);
    if (r != 0) return r;
    r = Body();
    send_hush_all_dlg(false, 2, -1, false);
    zm_run_stop_dlg(false, 2, -1, false);
    return r;
}

int32_t zm_command_stopped(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t& nrx,
                           TCmdResp ExpResp, int32_t Tout_ms, bool WaitFlag)
{
    // A refused command must not stop a running device first.
    if (id_blocked(Cmd)) return IdBlockedErr;
    return RunStopped(WaitFlag, -1, false, -1, [&] {
        return zm_command(Cmd, Param, ParSize, nrx, ExpResp, Tout_ms);
    });
}

int32_t zm_run_stop(Byte Kind, int32_t Wait_ms, bool Store)
{
    // Refused: nothing sent and no remembered state changed.
    if (LineBusy()) return 1;
    TZmLink* L = CurrentLink();
    const int32_t n = SelectedPos();
    // Kind 2 must be resolved before the lines below, which choose by the real kind: with a stored
    // 1 it becomes a start, sets Store and sends 17.
    if (Kind == 2) Kind = RunState[size_t(n)];
    // A start is remembered even when the caller passed Store false.
    if (Kind == 1) Store = true;
    Byte code = Kind == 1 ? 17 : (Kind == 3 ? 12 : 18);
    if (ZmWin && ZmWin->IdFail) code = 18;  // never start a device of unknown identity
    // Stays 1, a failure, when there is no link to send through.
    int32_t r = 1;
    if (L) r = code == 18 ? L->zel_stop(Wait_ms) : L->zel_start(code, Wait_ms);
    // Records the requested state whatever the link returned. A single shot (3) is left out, so a
    // later Kind 2 does not repeat it.
    if (Store && Kind <= 1) RunState[size_t(n)] = Kind;
    return r;
}

// Repeats the command until it succeeds or the user picks Abort or COM Setup. Retry keeps the
// current factor k; "Try longer wait" asks for a new one.
int32_t zm_run_stop_dlg(bool WaitFlag, Byte Kind, int32_t Tout_ms, bool Store)
{
    const bool wait = WaitFlag && SamplesTransferred();
    const int32_t T = DlgTimeout(Tout_ms);
    int32_t k = 1;
    for (;;) {
        int32_t r;
        {
            // The inner scope ends the wait window before the failure message opens.
            AttemptWait w(wait, QStringLiteral("Waiting for ZELTO to Start/Stop..."));
            r = zm_run_stop(Kind, LongerWaitMs(T, k), Store);
        }
        if (r == 0) return 0;
        int btn = CurrentPrompts().MessageDlg(
            QString(),
            QStringLiteral("ZELTO Start/Stop command fail.\r\n\r\nSome of the possible causes:\r\n"
                           " -  ZELTO is not (or is improperly) connected to PC.\r\n"
                           " -  ZELTO internal Server is not running.\r\n"
                           " -  Waiting for long measurement completion.\r\n"
                           " -  Tuner is busy."),
            MsgKind::Error,
            {QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("COM Setup"),
             QStringLiteral("Try longer wait")},
            2);
        if (btn == 0) return DlgAbortErr;
        if (btn == 2) return DlgComSetupErr;
        if (btn == 3) k = AskFactor(T, k);
    }
}

namespace {
// Runs Command on every device of the bus list, collecting the failed
// positions and their command names; the former selection is restored.
template <typename PerDevice>
bool ForAllDevices(PerDevice Command, const std::array<QString, 2>& CmdName, const TZmStateArr& State, Byte Kind,
                   TRunNames& Names, TFailedSet& Failed)
{
    TZmLink* L = CommandLink();
    if (!L) return false;
    const int32_t former = L->ZmIndex();
    // The limit of 20 matches the size of Names. A failing device does not end the walk; the rest
    // still get the command.
    for (int32_t i = 1; i <= L->ZeltoCount() && i <= 20; ++i) {
        // Command takes no position: it finds its device through the link's selection, so that has
        // to move first.
        L->SetZmIndex(i);
        if (Command() != 0) {
            Failed.set(size_t(i));
            Names[size_t(i - 1)] = KindName(CmdName, State, Kind, i);
        }
    }
    L->SetZmIndex(former);
    return Failed.any();
}

// The texts of a retry dialog over all devices of the bus list.
struct TAllDlgTexts {
    QString Waiting;    // the wait window's text during an attempt
    QString OneFailed;  // the failure with one device
    QString TableHead;  // the head of the table of failed devices
    QString Causes;     // appended to either
    QString Ok;         // shown briefly when a retry has succeeded
};

// Repeats Attempt (given the factor of the standard wait) while it fails and
// the user asks for a retry; LongerWait offers a longer wait as a third
// button. Whether the last attempt failed.
template <typename AllDevices>
bool RetryForAll(bool Wait, int32_t T, bool LongerWait, const TAllDlgTexts& Texts, AllDevices Attempt)
{
    // These live across attempts; Attempt has to clear the set itself, as run_stop_all and
    // send_hush_all do.
    int32_t k = 1;
    bool anyFailed = false, failed = false;
    TRunNames names;
    TFailedSet set;
    for (;;) {
        {
            AttemptWait w(Wait, Texts.Waiting);
            failed = Attempt(k, names, set);
        }
        if (!failed) break;
        anyFailed = true;
        const QString msg = (OneDevice() ? Texts.OneFailed : FailTable(Texts.TableHead, names, set)) + Texts.Causes;
        const QStringList buttons =
            LongerWait ? QStringList{QStringLiteral("Retry"), QStringLiteral("Ignore"), QStringLiteral("Try longer wait")}
                       : QStringList{BtnRetry, BtnIgnore};
        const int btn = CurrentPrompts().MessageDlg(QString(), msg, MsgKind::Error, buttons, 1);
        // Button 2 exists only in the three-button form. Button 0 retries with the same factor,
        // and any other answer leaves the loop with failed still true.
        if (LongerWait && btn == 2)
            k = AskFactor(T, k);
        else if (btn != 0)
            break;
    }
    // The OK notice appears only after an earlier failure; success at the first attempt stays
    // silent.
    if (anyFailed && !failed) ShowTimedMsg(Texts.Ok, 1000);
    return failed;
}
}  // namespace

bool run_stop_all(Byte Kind, int32_t Wait_ms, bool Store, TRunNames& Names, TFailedSet& Failed)
{
    // RetryForAll passes the same set to each attempt. Without the reset, a device that succeeds
    // on a retry would still be listed and counted as failed.
    Failed.reset();
    return ForAllDevices([&] { return zm_run_stop(Kind, Wait_ms, Store); }, RunCmdName, RunState, Kind,
                         Names, Failed);
}

// Returns true when the last attempt still had a failed device, that is, when the user gave up.
bool run_stop_all_dlg(bool WaitFlag, Byte Kind, int32_t Tout_ms, bool Store)
{
    const int32_t T = DlgTimeout(Tout_ms);
    const TAllDlgTexts texts{QStringLiteral("Waiting for ZELTOS to Start/Stop..."),
                             QStringLiteral("ZELTO Start/Stop command fail."),
                             QStringLiteral("Start/Stop command fail for ZELTOS:\r\n    #  Addr  Command"),
                             QStringLiteral("\r\n\r\nSome of the possible causes:"
                                            "\r\n -  ZELTO internal Server is not running."
                                            "\r\n -  Connection with ZELTO has not been established."
                                            "\r\n -  Waiting for long measurement completion."
                                            "\r\n -  Tuner is busy."),
                             QStringLiteral("ZELTO Start/Stop command OK")};
    return RetryForAll(WaitFlag && SamplesTransferred(), T, true, texts,
                       [&](int32_t K, TRunNames& Names, TFailedSet& Failed) {
                           return run_stop_all(Kind, LongerWaitMs(T, K), Store, Names, Failed);
                       });
}

// The sense is inverted against run_stop_all_dlg: true here means the caller may go on.
bool stop_all_or_abort()
{
    if (!run_stop_all_dlg(true, 0, -1, true)) return true;
    ErrorBox(QString(), QStringLiteral("ZELTO Stop command fail:\r\nOperation aborted"));
    return false;
}

// Run and Send go to the link by reference and may come back changed; query_run_send reads its
// answer that way.
int32_t zm_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t Wait_ms)
{
    TZmLink* L = CommandLink();
    if (!L) return 1;
    return L->set_run_send(Run, Send, GetMeaTout(Wait_ms));
}

// Works on local copies, so the caller's Run and Send change only when the result is 0.
int32_t query_run_send(Byte& Run, Byte& Send, int32_t Wait_ms)
{
    NulaAzDva r = 2, s = 2;
    int32_t res = zm_run_send(r, s, Wait_ms);
    if (res == 0) {
        Run = r;
        Send = s;
    }
    return res;
}

int32_t zm_send_hush(Byte Kind, int32_t Wait_ms, bool Store)
{
    if (LineBusy()) return 1;  // refused: nothing sent, no remembered state changed
    if (!ZmWin || ZmWin->SrvVerNum < 35) return 0;  // older servers have no send switch
    const int32_t T = GetMeaTout(Wait_ms);
    const int32_t n = SelectedPos();
    if (Kind == 2) Kind = SendState[size_t(n)];
    // A send is remembered even when Store is false, like a start in zm_run_stop.
    if (Kind == 1) Store = true;
    // Only the send half carries a request; run gets 2, the value query_run_send passes for both
    // halves.
    NulaAzDva run = 2, send = Kind;
    int32_t r = zm_run_send(run, send, T);
    if (Store) SendState[size_t(n)] = Kind;
    return r;
}

bool send_hush_all(Byte Kind, int32_t Wait_ms, bool Store, TRunNames& Names, TFailedSet& Failed)
{
    Failed.reset();
    // Versions 1 to 34 end here with no failure. Version 0 still walks the list, where
    // zm_send_hush makes its own version check.
    if (ZmWin && ZmWin->SrvVerNum >= 1 && ZmWin->SrvVerNum <= 34) return false;
    return ForAllDevices([&] { return zm_send_hush(Kind, Wait_ms, Store); }, SendCmdName, SendState, Kind,
                         Names, Failed);
}

int32_t send_hush_all_dlg(bool WaitFlag, Byte Kind, int32_t Tout_ms, bool Store)
{
    const int32_t T = DlgTimeout(Tout_ms);
    const TAllDlgTexts texts{QStringLiteral("Waiting for ZELTOS to Send/Hush..."),
                             QStringLiteral("ZELTO Send/Hush command fail."),
                             QStringLiteral("Send/Hush command fail for Zeltos:\r\n    #  Addr  Command"),
                             QStringLiteral("\r\n\r\nSome of the possible causes:"
                                            "\r\n  -  ZELTO internal Server is not running."
                                            "\r\n  -  Connection with ZELTO has not been established."
                                            "\r\n  -  Waiting for long measurement completion."
                                            "\r\n  -  Tuner is busy."),
                             QStringLiteral("ZELTO Send/Hush command OK")};
    // Send and hush have no longer wait: every attempt waits the standard time.
    const bool failed = RetryForAll(WaitFlag && SamplesTransferred(), T, false, texts,
                                    [&](int32_t, TRunNames& Names, TFailedSet& Failed) {
                                        return send_hush_all(Kind, T, Store, Names, Failed);
                                    });
    // Turned into a result code because RunStopped tests it against 0.
    return failed ? 1 : 0;
}

int32_t StopAllZeltos()
{
    // Has to come first: both calls below pass Store true and overwrite the remembered states with
    // stop and hush.
    ZapisRunSendDoBufferov();
    run_stop_all_dlg(true, 0, -1, true);
    return send_hush_all_dlg(false, 0, -1, true);
}

#pragma once
// The frame every device command goes through: the general transaction, the
// stop/hush bracket, start/stop and send/hush of one or all devices with their
// retry dialogs. Results: 0 success, 138 refused by the identity gate, 3 Abort
// and 5 COM Setup chosen in the start/stop dialog, else the link's codes.
#include "device/command_gate.h"
#include "device/zm_link.h"
#include <QString>
#include <array>
#include <bitset>
#include <functional>

using TRunNames = std::array<QString, 20>;  // element i-1 for list position i
using TFailedSet = std::bitset<256>;

inline constexpr int32_t DlgAbortErr = 3;
inline constexpr int32_t DlgComSetupErr = 5;

// Position of the selected device in the state arrays (1..20).
int32_t SelectedPos();
// The wait of an attempt: T x K, kept inside the 16 bits the links carry.
int32_t LongerWaitMs(int32_t T, int32_t K);

int32_t zm_command(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t& nrx, TCmdResp ExpResp,
                   int32_t Tout_ms);
int32_t zm_command_stopped(Byte Cmd, const Byte* Param, int32_t ParSize, int32_t& nrx,
                           TCmdResp ExpResp, int32_t Tout_ms, bool WaitFlag);

// The stop/hush bracket around Body: stop (WaitFlag1, Tout1) without storing, hush
// all (WaitFlag2, Tout2); on failure their result, nothing restored; else Body's
// result after sending and running are restored from the remembered states.
int32_t RunStopped(bool WaitFlag1, int32_t Tout1, bool WaitFlag2, int32_t Tout2,
                   const std::function<int32_t()>& Body);

// Kind 0 stop, 1 start, 2 the remembered RunState, 3 single-shot start.
int32_t zm_run_stop(Byte Kind, int32_t Wait_ms, bool Store);
int32_t zm_run_stop_dlg(bool WaitFlag, Byte Kind, int32_t Tout_ms, bool Store);
bool run_stop_all(Byte Kind, int32_t Wait_ms, bool Store, TRunNames& Names, TFailedSet& Failed);
bool run_stop_all_dlg(bool WaitFlag, Byte Kind, int32_t Tout_ms, bool Store);
bool stop_all_or_abort();

int32_t zm_run_send(NulaAzDva& Run, NulaAzDva& Send, int32_t Wait_ms);
int32_t query_run_send(Byte& Run, Byte& Send, int32_t Wait_ms);
// Kind 0 hush, 1 send, 2 the remembered SendState.
int32_t zm_send_hush(Byte Kind, int32_t Wait_ms, bool Store);
bool send_hush_all(Byte Kind, int32_t Wait_ms, bool Store, TRunNames& Names, TFailedSet& Failed);
int32_t send_hush_all_dlg(bool WaitFlag, Byte Kind, int32_t Tout_ms, bool Store);
// Every listed device stopped and hushed, their states kept in the buffered copies
// first; the hush's result.
int32_t StopAllZeltos();

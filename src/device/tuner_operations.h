#pragma once
// Tuner-side and service operations of the command layer: tuner and motor
// parameters, stub moves, autotune, hysteresis, text queries, ping, reset and
// the server's halt and restart.
#include "device/command_frame.h"
#include <functional>

using TMotCharBytes = std::array<Byte, 54>;

// 0 success, 1 the read failed; a failed memory reload returns its code.
int32_t read_tuner_par(bool ReadMem);
int32_t read_mot_char(TMotCharBytes& Rec, bool WaitFlag);
// Ms is sent as an unsigned 16-bit period; MotRefreshQuery (65535) asks the
// device for its period instead of setting one. The device's answer is stored.
int32_t set_mot_refresh(SmallInt Ms, bool WaitFlag);
inline constexpr SmallInt MotRefreshQuery = -1;
int32_t init_motors();
int32_t reprog_motors(Byte& Ep, Byte& Ez, Byte& Ei);

int32_t move_stubs(bool WaitFlag);
int32_t read_stubs();

int32_t send_at_params(bool WaitFlag);
int32_t query_at_params(bool WaitFlag);
// Cmd 0 off, 1 on, 2 query.
int32_t set_autotune(Byte Cmd);
int32_t single_tune();
int32_t set_hyst(Byte Deg, bool WaitFlag);
int32_t read_hyst(bool WaitFlag);

// Reply := the device's text, or Name + "=Error!" for an older server or a failure.
int32_t query_param_text(const QString& Name, bool WaitFlag, QString& Reply);
// "Key = Value": 0 stored (or empty key), 1 bad value, 2 unknown key, 3 not one "=".
int32_t parse_param_reply(const QString& Text);
int32_t query_max_mag(bool WaitFlag);  // 0 / 10
int32_t query_pmax(bool WaitFlag);     // 0 / 10
int32_t query_hweip(bool WaitFlag);    // 0 / 11
// 0 echoed Value, 2 another value (Value := it), 1 no answer.
int32_t ping_zm(Byte& Value, bool WaitFlag);
int32_t zm_reset(Byte Kind, Byte Sub, Byte& Status, Cardinal& Value);
void halt_server(Byte Cmd);


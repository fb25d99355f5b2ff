#pragma once
// The identity gate: while the device reports an identity error only a fixed set
// of commands may go out; every other one is refused with IdBlockedErr.
#include "common/constants.h"

inline constexpr int32_t IdBlockedErr = 138;

// True when Code is one of the commands that pass during an identity error.
bool id_permitted(Byte Code);
// True when ZmWin reports an identity error and Code is not permitted.
bool id_blocked(Byte Code);

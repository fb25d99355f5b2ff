#pragma once
// The result report of a device command: a timed "command OK" notice or an error box.
#include <QString>
#include <cstdint>

// Name empty: "Command ..."; else the name in double quotes and " command ...".
QString CmdResultText(const QString& Name, int32_t Err);
void CmdResultMsg(const QString& Name, int32_t Err, int32_t ShowMs);
// CmdResultMsg with a notice of 1000 ms.
void ShowCmdResult(const QString& Name, int32_t Err);
// The identity gate of a command: when Code is refused it reports that under
// Caption and returns true.
bool CommandRefused(uint8_t Code, const QString& Caption);

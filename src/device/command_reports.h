#pragma once
// The result report of a device command: a timed "command OK" notice or an error box.
#include <QString>
#include <cstdint>

// Name empty: "Command ..."; else the name in double quotes and " command ...".
QString CmdResultText(const QString& Name, int32_t Err);
void CmdResultMsg(const QString& Name, int32_t Err, int32_t ShowMs);
// CmdResultMsg with a notice of 1000 ms.
void ShowCmdResult(const QString& Name, int32_t Err);

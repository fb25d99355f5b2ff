/*
 * Turns a command's result code into text and shows success as a timed notice, failure as an error
 * box.
 */
#include "device/command_reports.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/command_gate.h"

QString CmdResultText(const QString& Name, int32_t Err)
{
    // The prefix already ends in "C" or "c", hence the tails "ommand ..." below: an empty Name
    // gives "Command OK", the name Stop gives "Stop" command OK with its quotes.
    QString s = Name.isEmpty() ? QStringLiteral("C") : QLatin1Char('"') + Name + QStringLiteral("\" c");
    if (Err == 0) return s + QStringLiteral("ommand OK");
    if (Err == IdBlockedErr) return s + QStringLiteral("ommand disabled\r\ndue to ZELTO Identity Error");
    return s + QStringLiteral("ommand fail: please retry");
}

void CmdResultMsg(const QString& Name, int32_t Err, int32_t ShowMs)
{
    if (Err == 0)
        ShowTimedMsg(CmdResultText(Name, Err), ShowMs);
    else
        ErrorBox(QString(), CmdResultText(Name, Err));
}

void ShowCmdResult(const QString& Name, int32_t Err) { CmdResultMsg(Name, Err, 1000); }

bool CommandRefused(uint8_t Code, const QString& Caption)
{
    if (!id_blocked(Code)) return false;
    ShowCmdResult(Caption, IdBlockedErr);
    return true;
}

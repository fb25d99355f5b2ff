/*
 * Turns the list of setup steps into one message: the failed steps by name, plus the identity
 * error as cause if the device has it, or a brief confirmation.
 */
#include "app/tools/tx_timing/setup_report.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/build_profile.h"
#include "device/device_object.h"

QString SetupFailureText(const TSetupSteps& Steps, const TZmWin* Device)
{
    QString failed;
    for (const auto& [ok, name] : Steps)
        if (!ok) failed += QStringLiteral("\r\n") + name;
    // ShowSetupSteps takes an empty text as success, so the heading may be added only after this
    // check.
    if (failed.isEmpty()) return failed;
    QString text = QStringLiteral("Errors encountered in the following procedures\r\nwhile modifying measurement setup:\r\n") + failed;
    if (Device && Device->IdFail) text += QStringLiteral("\r\n\r\n") + QStringLiteral("Cause: Zelto Identity Error");
    return text;
}

void ShowSetupSteps(const TBuildProfile& Profile, const TZmWin* Device, const TSetupSteps& Steps)
{
    if (Profile.IsSim()) return;
    const QString text = SetupFailureText(Steps, Device);
    if (text.isEmpty())
        ShowTimedMsg(QStringLiteral("Set Measurement Setup command OK"), 1000);
    else
        ErrorBox(QString(), text);
}

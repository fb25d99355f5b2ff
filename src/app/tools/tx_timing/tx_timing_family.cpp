/*
 * Binds the menu item to the modal dialog; Profile is copied into the handler, while Window and
 * Device are held by reference and must outlive it.
 */
#include "app/tools/tx_timing/tx_timing_family.h"
#include "app/main_roles.h"
#include "device/build_profile.h"
#include "app/tools/tx_timing/tx_timing_dialog.h"

void RegisterTxTimingFamily(TMainItems& Items, QWidget& Window, const TBuildProfile& Profile, const TZmWin& Device)
{
    Items.Bind(QStringLiteral("miTxTiming"), [&Window, Profile, &Device] { ShowTxTimingDialog(&Window, Profile, Device); });
}

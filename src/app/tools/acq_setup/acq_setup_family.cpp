/*
 * Ties the miDaqSetup command to the acquisition setup dialog.
 */
#include "app/tools/acq_setup/acq_setup_family.h"
#include "app/main_roles.h"
#include "device/build_profile.h"
#include "app/tools/acq_setup/mstp_form.h"

void RegisterAcqSetupFamily(TMainItems& Items, QWidget& Window, const TBuildProfile& Profile, const TZmWin& Device)
{
    // Profile is copied, but Window and Device are captured by reference and must outlive the
    // binding.
    Items.Bind(QStringLiteral("miDaqSetup"), [&Window, Profile, &Device] { ShowMstpDialog(&Window, Profile, Device); });
}

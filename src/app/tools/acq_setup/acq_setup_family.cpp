#include "app/tools/acq_setup/acq_setup_family.h"
#include "app/main_window.h"
#include "app/tools/acq_setup/mstp_form.h"

void RegisterAcqSetupFamily(TMainWindow& F)
{
    F.Bind(QStringLiteral("miDaqSetup"), [&F] { ShowMstpDialog(&F.Window(), F.Profile().service); });
}

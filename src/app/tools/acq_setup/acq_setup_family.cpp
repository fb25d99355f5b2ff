#include "app/tools/acq_setup/acq_setup_family.h"
#include "app/main_form.h"
#include "app/tools/acq_setup/mstp_form.h"

void RegisterAcqSetupFamily(TForm1& F)
{
    F.Bind(QStringLiteral("miDaqSetup"), [&F] { ShowMstpDialog(&F, F.Profile().service); });
}

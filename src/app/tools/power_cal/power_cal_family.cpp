#include "app/tools/power_cal/power_cal_family.h"
#include "app/main_form.h"
#include "app/tools/power_cal/about_box.h"
#include "app/tools/power_cal/pow_cal_dialog.h"

void RegisterPowerCalFamily(TForm1& F)
{
    F.Bind(QStringLiteral("miPowCal"), [&F] { ShowPowCalDialog(&F); });
    F.Bind(QStringLiteral("miAbout"), [&F] {
        TZeAbt box(&F);
        box.exec();
    });
}

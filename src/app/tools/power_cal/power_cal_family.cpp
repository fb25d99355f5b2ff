#include "app/tools/power_cal/power_cal_family.h"
#include "app/main_window.h"
#include "app/tools/power_cal/about_box.h"
#include "app/tools/power_cal/pow_cal_dialog.h"

void RegisterPowerCalFamily(TMainWindow& F)
{
    F.Bind(QStringLiteral("miPowCal"), [&F] { ShowPowCalDialog(&F.Window()); });
    F.Bind(QStringLiteral("miAbout"), [&F] {
        TZeAbt box(&F.Window());
        box.exec();
    });
}

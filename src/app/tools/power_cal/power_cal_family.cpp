/*
 * Binds two menu items to modal dialogs built anew on each click; Window is held by reference and
 * must outlive the bindings.
 */
#include "app/tools/power_cal/power_cal_family.h"
#include "app/main_roles.h"
#include "app/tools/power_cal/about_box.h"
#include "app/tools/power_cal/pow_cal_dialog.h"

void RegisterPowerCalFamily(TMainItems& Items, QWidget& Window)
{
    Items.Bind(QStringLiteral("miPowCal"), [&Window] { ShowPowCalDialog(&Window); });
    Items.Bind(QStringLiteral("miAbout"), [&Window] {
        TZeAbt box(&Window);
        box.exec();
    });
}

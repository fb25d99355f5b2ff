/*
 * Binds each menu item and its tool button to the same handler, for saving results, saving a setup
 * and loading one.
 */
#include "app/tools/results_files/results_files_family.h"
#include "app/main_roles.h"
#include "app/tools/results_files/save_results.h"
#include "app/tools/results_files/setup_files.h"

void RegisterResultsFilesFamily(TMainItems& Items, TMainSetup& Setup, TMainDevices& Devices, TMainDisplays& Displays,
                                TSharedSettings& Settings, QMainWindow& Window, TFormMngr& Forms, TZmWin& Device)
{
    // The load handlers capture this local by value, as a reference would dangle once the function
    // returns. The other captures are references to the caller's objects, which must outlive the
    // bindings.
    const TSetupLoadTarget target{Setup, Devices, Displays, Window, Forms};
    Items.Bind(QStringLiteral("miSaveResults"), [&Items, &Settings, &Device] { SaveAsTxtDlg(Items, Settings, Device); });
    Items.Bind(QStringLiteral("sbSaveRes"), [&Items, &Settings, &Device] { SaveAsTxtDlg(Items, Settings, Device); });
    Items.Bind(QStringLiteral("miSaveStp"), [&Setup, &Settings] { miSaveStpClick(Setup, Settings); });
    Items.Bind(QStringLiteral("sbSaveStp"), [&Setup, &Settings] { miSaveStpClick(Setup, Settings); });
    Items.Bind(QStringLiteral("miLoadStp"), [target, &Settings] { miLoadStpClick(target, Settings); });
    Items.Bind(QStringLiteral("sbLoadStp"), [target, &Settings] { miLoadStpClick(target, Settings); });
}

#include "app/tools/results_files/results_files_family.h"
#include "app/main_window.h"
#include "app/tools/results_files/save_results.h"
#include "app/tools/results_files/setup_files.h"

void RegisterResultsFilesFamily(TMainWindow& F)
{
    F.Bind(QStringLiteral("miSaveResults"), [&F] { SaveAsTxtDlg(F); });
    F.Bind(QStringLiteral("sbSaveRes"), [&F] { SaveAsTxtDlg(F); });
    F.Bind(QStringLiteral("miSaveStp"), [&F] { miSaveStpClick(F); });
    F.Bind(QStringLiteral("sbSaveStp"), [&F] { miSaveStpClick(F); });
    F.Bind(QStringLiteral("miLoadStp"), [&F] { miLoadStpClick(F); });
    F.Bind(QStringLiteral("sbLoadStp"), [&F] { miLoadStpClick(F); });
}

#pragma once
// "Save &Results": the last sweep as a results text file, with the dialog, the
// comment prompt and the error of a file that cannot be written.
#include "app/tools/results_files/results_text.h"

class TMainWindow;

// The file options the main window holds: its separator, and the pre-trigger
// count when sampled records are shown.
TSaveTxtOptions SaveTxtOptions(const TMainWindow& F);
int32_t SaveAsTxt(const TMainWindow& F, const QString& Path, const QString& Info, QString* Error = nullptr);
void SaveAsTxtDlg(TMainWindow& F);

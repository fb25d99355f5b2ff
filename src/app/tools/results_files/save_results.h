#pragma once
// "Save &Results": the last sweep as a results text file, with the dialog, the
// comment prompt and the error of a file that cannot be written.
#include "app/tools/results_files/results_text.h"

class TMainItems;
struct TSharedSettings;
class TZmWin;

// The file options the main window holds: its separator, and the pre-trigger
// count when sampled records of a waveform of Device are shown (the samples
// button of Items is down).
TSaveTxtOptions SaveTxtOptions(const TMainItems& Items, const TSharedSettings& Settings, const TZmWin& Device);
int32_t SaveAsTxt(const TMainItems& Items, const TSharedSettings& Settings, TZmWin& Device, const QString& Path,
                  const QString& Info, QString* Error = nullptr);
// The file's path and comment are asked for and kept in Settings.
void SaveAsTxtDlg(const TMainItems& Items, TSharedSettings& Settings, TZmWin& Device);

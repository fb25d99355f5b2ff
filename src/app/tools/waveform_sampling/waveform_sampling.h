#pragma once
// "Waveform Sampling": three single-shot bursts of the rectified waveform (fast,
// medium and slow sampling), each saved as a results text file in the user
// folder, packed into one zip archive; the sampling settings the user had are
// put back on every way out.
#include <QString>

class TFormMngr;
class TMainDisplays;
class TMainItems;
class TRunControl;
struct TSharedSettings;
struct TTunerData;

// What the procedure works with in the main window: the single-shot, free-run
// and user-folder items with the signal tool bar (Items), the runs it starts,
// the displays a sent signal setup clears, the separator of the files, and the
// window manager whose tuner view's autotune is switched off meanwhile, and the
// tuner state whose autotune switch is put back.
struct TWaveformSamplingRoles {
    TMainItems& Items;
    TRunControl& Run;
    TMainDisplays& Displays;
    TSharedSettings& Settings;
    TFormMngr& Forms;
    const TTunerData& Tuner;
};

// One sampled burst saved as a results file. False with Error set when the run
// was refused, the burst came incomplete or the file could not be written.
bool MeasureAndSaveTxt(const TWaveformSamplingRoles& W, const QString& Path, const QString& Info, QString& Error);
void WaveformSampling(const TWaveformSamplingRoles& W);
// Binds "Waveform Sampling".
void RegisterWaveformSampling(const TWaveformSamplingRoles& W);

#pragma once
// "Waveform Sampling": three single-shot bursts of the rectified waveform (fast,
// medium and slow sampling), each saved as a results text file in the user
// folder, packed into one zip archive; the sampling settings the user had are
// put back on every way out.
#include <QString>

class TMainWindow;

// One sampled burst saved as a results file. False with Error set when the run
// was refused, the burst came incomplete or the file could not be written.
bool MeasureAndSaveTxt(TMainWindow& F, const QString& Path, const QString& Info, QString& Error);
void WaveformSampling(TMainWindow& F);
// Binds "Waveform Sampling".
void RegisterWaveformSampling(TMainWindow& F);

#pragma once
// "Save &Results", "S&ave Setup", "L&oad Setup" with their tool buttons, and
// "Waveform Sampling".
class TMainWindow;

void RegisterResultsFilesFamily(TMainWindow& F);

#pragma once
// "Save &Results", "S&ave Setup", "L&oad Setup" with their tool buttons, and
// "Waveform Sampling".
class TForm1;

void RegisterResultsFilesFamily(TForm1& F);

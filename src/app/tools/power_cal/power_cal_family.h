#pragma once
// The power calibration dialog and the about box: "&Pow Cal Factor" and "&About...".
class TMainWindow;

void RegisterPowerCalFamily(TMainWindow& F);

#pragma once
// The power calibration dialog and the about box: "&Pow Cal Factor" and "&About...".
class TForm1;

void RegisterPowerCalFamily(TForm1& F);

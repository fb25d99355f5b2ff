#pragma once
// The power calibration dialog and the about box: "&Pow Cal Factor" and "&About...".
class QWidget;
class TMainItems;

// Window: the parent of the dialogs.
void RegisterPowerCalFamily(TMainItems& Items, QWidget& Window);

#pragma once
// Steps the service commands share: the reset, the reinstallation and the
// server switches.
#include <QString>

class TMainWindow;

// Ends a running measurement and stops the device, storing its state; false
// when the device could not be stopped.
bool StopDeviceFirst(TMainWindow& F);
QString NotStoppedText();
// Marks the program for ending and closes the main window.
void TerminateProgram(TMainWindow& F);

#pragma once
// Steps the service commands share: the reset, the reinstallation and the
// server switches.
#include <QString>

class QMainWindow;
class TRunControl;
struct TSharedSettings;

// Ends a running measurement and stops the device, storing its state; false
// when the device could not be stopped.
bool StopDeviceFirst(TRunControl& Run);
QString NotStoppedText();
// Marks the program for ending (Settings) and closes the main window.
void TerminateProgram(TSharedSettings& Settings, QMainWindow& Window);

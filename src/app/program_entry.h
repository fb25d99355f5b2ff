#pragma once
// The entry of every main program: one running copy per executable name, then the
// main window and the message loop.
#include "device/build_profile.h"
#include <QString>

class TSingleInstance;
class QWidget;

// Claims the instance lock of Si. When another copy runs, tells the user (Name is
// the program's title: "ZelSoft", "ZelTool", "ZeSim") and returns true; that copy
// has been asked to come to the front when it answered.
bool IsSecondInstance(TSingleInstance& Si, const QString& Name);

// Brings W to the front, restoring it when minimised.
void RaiseMainWindow(QWidget* W);

// The whole program: single-instance check, application title, device object,
// main window, message loop. Returns the process exit code.
int RunMainProgram(int argc, char** argv, const TBuildProfile& Profile);

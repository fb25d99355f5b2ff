#pragma once
// The entry of every main program: one running copy per executable name, then the
// main window and the message loop.
#include "app/link_starter.h"
#include "device/build_profile.h"
#include <QString>
#include <functional>
#include <memory>

class TForm1;
class TSingleInstance;
class QWidget;

// Claims the instance lock of Si. When another copy runs, tells the user (Name is
// the program's title: "ZelSoft", "ZelTool", "ZeSim") and returns true; that copy
// has been asked to come to the front when it answered.
bool IsSecondInstance(TSingleInstance& Si, const QString& Name);

// Brings W to the front, restoring it when minimised.
void RaiseMainWindow(QWidget* W);

// What a program brings to the shared entry.
struct TProgramParts {
    // The program's link start; made once the application and the device object
    // exist, before the main window.
    std::function<std::unique_ptr<TLinkStarter>()> MakeStarter;
    // After the main window is made, before it is shown.
    std::function<void(TForm1&)> BeforeShow;
    // After the main window is gone, before the device object goes.
    std::function<void()> AfterMainWindow;
};

// The whole program: single-instance check, application title, device object,
// main window, message loop. Returns the process exit code.
int RunMainProgram(int argc, char** argv, const TBuildProfile& Profile, const TProgramParts& Parts);

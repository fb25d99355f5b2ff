/*
 * Stops the device before a service command and ends the program after one.
 */
#include "app/tools/device_service/service_common.h"
#include "app/main_roles.h"
#include "device/command_frame.h"
#include <QApplication>
#include <QMainWindow>

bool StopDeviceFirst(TRunControl& Run)
{
    if (Run.IsSweeping()) Run.KonciSweep();
    return zm_run_stop_dlg(true, 0, -1, true) == 0;
}

QString NotStoppedText()
{
    return QStringLiteral("ZELTO could not be stopped:\r\nTry to stop manually, then come back again.");
}

void TerminateProgram(TSharedSettings& Settings, QMainWindow& Window)
{
    // Set before close(), so whatever runs during the closing already sees it.
    Settings.MustTerminate = true;
    Window.close();
    QApplication::quit();
}

#include "app/tools/device_service/service_common.h"
#include "app/main_window.h"
#include "device/command_frame.h"
#include <QApplication>

bool StopDeviceFirst(TMainWindow& F)
{
    if (F.IsSweeping()) F.KonciSweep();
    return zm_run_stop_dlg(true, 0, -1, true) == 0;
}

QString NotStoppedText()
{
    return QStringLiteral("ZELTO could not be stopped:\r\nTry to stop manually, then come back again.");
}

void TerminateProgram(TMainWindow& F)
{
    F.Settings().MustTerminate = true;
    F.Window().close();
    QApplication::quit();
}

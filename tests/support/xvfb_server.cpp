#include "support/xvfb_server.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

namespace testenv {

namespace {
int FreeDisplay()
{
    for (int n = 91; n < 200; ++n)
        if (!QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n)) && !QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            return n;
    return -1;
}
} // namespace

XvfbServer::~XvfbServer()
{
    if (x_.state() == QProcess::NotRunning) return;
    x_.terminate();
    if (!x_.waitForFinished(5000)) x_.kill();
}

bool XvfbServer::Start(int Width, int Height)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) {
        missing_ = true;
        error_ = QStringLiteral("Xvfb is not installed");
        return false;
    }
    display_ = FreeDisplay();
    if (display_ < 0) {
        error_ = QStringLiteral("no free display");
        return false;
    }
    x_.start(xvfb, {QString(":%1").arg(display_), "-screen", "0", QString("%1x%2x24").arg(Width).arg(Height),
                    "-nolisten", "tcp"});
    if (!x_.waitForStarted(10000)) {
        error_ = QStringLiteral("Xvfb did not start");
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(display_)) && t.elapsed() < 10000 &&
           x_.state() == QProcess::Running)
        x_.waitForFinished(50);
    if (x_.state() != QProcess::Running) {
        error_ = QString::fromLocal8Bit(x_.readAllStandardError());
        return false;
    }
    return true;
}

QProcessEnvironment XvfbServer::Env(QProcessEnvironment Base) const
{
    Base.insert("QT_QPA_PLATFORM", "xcb");
    Base.insert("DISPLAY", QString(":%1").arg(display_));
    return Base;
}

} // namespace testenv

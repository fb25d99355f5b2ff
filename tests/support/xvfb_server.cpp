#include "support/xvfb_server.h"
#include "support/program_run.h"
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

namespace testenv {

namespace {
bool DisplayTaken(int N)
{
    return QFileInfo::exists(QString("/tmp/.X%1-lock").arg(N)) || QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(N));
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
    // Test processes running side by side must not pick the same display: each
    // starts its search at a place of its own and moves on when a server beat it.
    int n = 91 + int(QCoreApplication::applicationPid() % 400);
    for (int attempt = 0; attempt < 20; ++attempt, ++n) {
        if (DisplayTaken(n)) continue;
        display_ = n;
        x_.start(xvfb, {QString(":%1").arg(n), "-screen", "0", QString("%1x%2x24").arg(Width).arg(Height),
                        "-nolisten", "tcp"});
        if (!x_.waitForStarted(10000)) {
            error_ = QStringLiteral("Xvfb did not start");
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)) && t.elapsed() < 10000 &&
               x_.state() == QProcess::Running)
            x_.waitForFinished(50);
        if (x_.state() == QProcess::Running) return true;
        error_ = QString::fromLocal8Bit(x_.readAllStandardError());
    }
    return false;
}

QProcessEnvironment XvfbServer::Env(QProcessEnvironment Base) const
{
    Base.insert("QT_QPA_PLATFORM", "xcb");
    Base.insert("DISPLAY", QString(":%1").arg(display_));
    return Base;
}

bool XvfbServer::RunForScreenshot(const QProcessEnvironment& Base, const QString& Exe, QStringList Args,
                                  const QString& Shot, QByteArray& Out, int Ms) const
{
    QDir().mkpath(QFileInfo(Shot).absolutePath());
    QFile::remove(Shot);
    QProcess p;
    p.setProcessEnvironment(Env(Base));
    Args << QStringLiteral("--screenshot=") + Shot << QStringLiteral("--quit-save");
    p.start(Exe, Args);
    if (!p.waitForStarted(10000)) {
        Out = p.errorString().toUtf8();
        return false;
    }
    return FinishProgram(p, Out, Ms);
}

} // namespace testenv

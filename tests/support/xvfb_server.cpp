#include "support/xvfb_server.h"
#include "support/program_run.h"
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

namespace testenv {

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
    // The server picks a free display itself and names it once it takes
    // connections: test processes side by side (of this tree or another) can
    // never end up on one display, nor on one that is going away.
    x_.start(xvfb, {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(Width).arg(Height), "-nolisten", "tcp"});
    if (!x_.waitForStarted(10000)) {
        error_ = QStringLiteral("Xvfb did not start");
        return false;
    }
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains('\n') && t.elapsed() < 20000 && x_.state() == QProcess::Running) {
        x_.waitForReadyRead(100);
        out += x_.readAllStandardOutput();
    }
    bool ok = false;
    display_ = out.trimmed().toInt(&ok);
    if (ok && x_.state() == QProcess::Running) return true;
    error_ = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(x_.readAllStandardError());
    display_ = -1;
    return false;
}

QProcessEnvironment XvfbServer::Env(QProcessEnvironment Base) const
{
    Base.insert("QT_QPA_PLATFORM", "xcb");
    Base.insert("DISPLAY", QString(":%1").arg(display_));
    return Base;
}

ProgramShot XvfbServer::Shoot(const ProgramProfile& Profile, const QString& Exe, QStringList Args,
                              const QString& Shot, int Ms) const
{
    ProgramShot r;
    QDir().mkpath(QFileInfo(Shot).absolutePath());
    QFile::remove(Shot);
    QProcess p;
    p.setProcessEnvironment(Env(Profile.Env(QStringLiteral("xcb"))));
    Args << QStringLiteral("--screenshot=") + Shot << QStringLiteral("--quit-save");
    p.start(Exe, Args);
    if (!p.waitForStarted(10000)) {
        r.Out = p.errorString().toUtf8();
        return r;
    }
    r.Ended = FinishProgram(p, r.Out, Ms);
    r.Image = QImage(Shot);
    return r;
}

} // namespace testenv

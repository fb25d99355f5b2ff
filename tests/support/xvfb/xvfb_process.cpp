#include "xvfb_process.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QStringList>

namespace testenv {

XvfbProcess::~XvfbProcess()
{
    if (wm_.state() != QProcess::NotRunning) {
        wm_.terminate();
        if (!wm_.waitForFinished(5000)) wm_.kill();
    }
    if (x_.state() == QProcess::NotRunning) return;
    x_.terminate();
    if (!x_.waitForFinished(5000)) x_.kill();
}

bool XvfbProcess::Start(int Width, int Height)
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

bool XvfbProcess::StartWindowManager()
{
    const QString wm = QStandardPaths::findExecutable("openbox");
    if (wm.isEmpty()) {
        wmMissing_ = true;
        error_ = QStringLiteral("no window manager (openbox) is installed");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", Display());
    // Its own empty configuration folders: the user's settings are not the test's.
    env.insert("XDG_CONFIG_HOME", wmHome_.path());
    env.insert("XDG_CACHE_HOME", wmHome_.path());
    wm_.setProcessEnvironment(env);
    wm_.setProcessChannelMode(QProcess::MergedChannels);
    // The start-up command runs once the manager has taken the screen.
    wm_.start(wm, {"--sm-disable", "--startup", "echo zel-wm-ready"});
    if (!wm_.waitForStarted(10000)) {
        error_ = QStringLiteral("openbox did not start");
        return false;
    }
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("zel-wm-ready") && t.elapsed() < 30000 && wm_.state() == QProcess::Running) {
        wm_.waitForReadyRead(100);
        out += wm_.readAll();
    }
    if (out.contains("zel-wm-ready")) return true;
    error_ = QStringLiteral("openbox did not take the screen: ") + QString::fromLocal8Bit(out);
    return false;
}

QProcessEnvironment XvfbProcess::Env(QProcessEnvironment Base) const
{
    Base.insert("QT_QPA_PLATFORM", "xcb");
    Base.insert("DISPLAY", QString(":%1").arg(display_));
    return Base;
}

} // namespace testenv

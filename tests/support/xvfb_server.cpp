/*
 * Runs a program once on the private X display and returns what it printed, whether it ended in
 * time and the picture it saved.
 */
#include "support/xvfb_server.h"
#include "support/program_run.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testenv {

ProgramShot XvfbServer::Shoot(const ProgramProfile& Profile, const QString& Exe, QStringList Args,
                              const QString& Shot, int Ms) const
{
    ProgramShot r;
    QDir().mkpath(QFileInfo(Shot).absolutePath());
    // A picture left by an earlier run would otherwise be loaded as this run's result.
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

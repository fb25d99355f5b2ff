#include "support/program_run.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace testenv {

bool ProgramProfile::Make(const QString& Sub)
{
    if (!Dir.isValid()) return false;
    Data = Dir.filePath("data");
    Run = Dir.filePath("run");
    if (!QDir().mkpath(Data + '/' + Sub) || !QDir().mkpath(Run)) return false;
    // A private runtime folder, as the session's own is.
    return QFile::setPermissions(Run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment ProgramProfile::Env(const QString& Platform) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", Platform);
    env.insert("XDG_DATA_HOME", Data);
    env.insert("XDG_RUNTIME_DIR", Run);
    return env;
}

bool FinishProgram(QProcess& P, QByteArray& Out, int Ms, const std::function<void()>& Tick)
{
    QElapsedTimer t;
    t.start();
    while (P.state() != QProcess::NotRunning) {
        if (t.elapsed() > Ms) {
            P.kill();
            P.waitForFinished(5000);
            Out += P.readAllStandardOutput();
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        P.waitForFinished(5);
        Out += P.readAllStandardOutput();
        if (Tick) Tick();
    }
    Out += P.readAllStandardOutput();
    return true;
}

} // namespace testenv

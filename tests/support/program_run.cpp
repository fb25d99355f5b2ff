#include "support/program_run.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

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

QByteArray ThreadStacks(qint64 Pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty() || Pid <= 0) return QByteArrayLiteral("(no gdb for the stacks)\n");
    QProcess g;
    g.setProcessChannelMode(QProcess::MergedChannels);
    g.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-p"), QString::number(Pid),
                  QStringLiteral("-ex"), QStringLiteral("thread apply all bt 40")});
    if (!g.waitForFinished(60000)) {
        g.kill();
        g.waitForFinished(5000);
    }
    // Only the frames: gdb's own chatter about symbols says nothing of the stall.
    QByteArray stacks;
    for (const QByteArray& line : g.readAll().split('\n'))
        if (line.startsWith("Thread ") || line.startsWith('#')) stacks += line + '\n';
    return stacks.isEmpty() ? QByteArrayLiteral("(gdb could not attach)\n") : stacks;
}

bool FinishProgram(QProcess& P, QByteArray& Out, int Ms, const std::function<void()>& Tick)
{
    QElapsedTimer t;
    t.start();
    while (P.state() != QProcess::NotRunning) {
        if (t.elapsed() > Ms) {
            // Where it stood, for the failure's message.
            Out += P.readAllStandardOutput();
            Out += "\n--- overran its deadline; its threads:\n" + ThreadStacks(P.processId());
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

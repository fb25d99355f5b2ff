/*
 * Prepares a folder and environment for a program under test, runs it to its end or deadline, and
 * takes its output apart. A caller makes the profile, gives Env to the process, sets any file
 * limit before starting it, then lets FinishProgram gather the bytes that ProgramOutput splits
 * into lines and keys. On an overrun, FinishProgram turns to ThreadStacks while the process is
 * still alive.
 */
#include "support/program_run.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>

namespace testenv {

bool ProgramProfile::Make(const QString& Sub)
{
    if (!Dir.isValid()) return false;
    // The parameter hides the member of the same name, hence the explicit this.
    this->Sub = Sub;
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

void LimitFileSize(QProcess& P, long long Bytes)
{
    // The modifier runs in the child as it starts, so this must be called before P.start(); the
    // limit of the test process itself stays as it was.
    P.setChildProcessModifier([Bytes] {
        // Between fork and exec: async-signal-safe calls only.
        struct sigaction sa {};
        // An ignored signal stays ignored across exec, so without this reset the program could
        // inherit that from the test process and get a write error instead of being ended.
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGXFSZ, &sa, nullptr);
        struct rlimit r {};
        ::getrlimit(RLIMIT_FSIZE, &r);
        // Only the soft limit changes; the hard one goes back as getrlimit read it.
        r.rlim_cur = rlim_t(Bytes);
        ::setrlimit(RLIMIT_FSIZE, &r);
    });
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

ProgramOutput::ProgramOutput(const QByteArray& Out)
{
    for (const QString& line : QString::fromUtf8(Out).split('\n', Qt::SkipEmptyParts)) {
        Lines << line.trimmed();
        const int eq = line.indexOf('=');
        // "a=b=c" gives key "a" with value "b=c"; a line starting with "=" has no key and stays in
        // Lines only.
        if (eq > 0) All.emplace(line.left(eq), line.mid(eq + 1).trimmed());
    }
}

QStringList ProgramOutput::Values(const QString& K) const
{
    QStringList v;
    // A multimap keeps equal keys in insertion order, so the values come out as they were printed.
    for (auto [it, end] = All.equal_range(K); it != end; ++it) v << it->second;
    return v;
}

std::map<QString, double> ProgramOutput::Fields(const QString& Line)
{
    std::map<QString, double> m;
    for (const QString& f : Line.split(' ', Qt::SkipEmptyParts)) {
        const int c = f.indexOf(':');
        if (c > 0) m[f.left(c)] = f.mid(c + 1).toDouble();
    }
    return m;
}

QRect ProgramOutput::Rect(const QString& Text)
{
    const QStringList p = Text.split(',');
    return p.size() == 4 ? QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()) : QRect();
}

bool FinishProgram(QProcess& P, QByteArray& Out, int Ms, const std::function<void()>& Tick)
{
    QElapsedTimer t;
    t.start();
    // A process that never started is not running either, so true says nothing about how the
    // program went.
    while (P.state() != QProcess::NotRunning) {
        if (t.elapsed() > Ms) {
            // Where it stood, for the failure's message.
            Out += P.readAllStandardOutput();
            // The stacks are read before the kill, since gdb needs a living process to attach to.
            Out += "\n--- overran its deadline; its threads:\n" + ThreadStacks(P.processId());
            P.kill();
            P.waitForFinished(5000);
            Out += P.readAllStandardOutput();
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Waits at most 5 ms, so the loop neither spins nor holds up the test's own events and
        // Tick for long.
        P.waitForFinished(5);
        Out += P.readAllStandardOutput();
        if (Tick) Tick();
    }
    // Picks up what was printed between the last read in the loop and the end.
    Out += P.readAllStandardOutput();
    return true;
}

} // namespace testenv

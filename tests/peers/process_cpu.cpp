#include "process_cpu.h"
#include <QDir>
#include <QFile>
#include <QList>
#include <algorithm>
#include <unistd.h>

namespace peer {

namespace {

// utime + stime from a /proc stat file, in seconds; -1 when it cannot be read.
double StatCpuSeconds(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray s = f.readAll();
    // The program name in parentheses may hold blanks: count from the last ')'.
    const qsizetype close = s.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = s.mid(close + 2).split(' ');
    // fields[0] is the state (field 3); utime and stime are fields 14 and 15.
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// One task's use from its folder in /proc.
TaskUse TaskFolderUse(const QString& Folder)
{
    TaskUse u;
    QFile sched(Folder + QStringLiteral("/schedstat"));
    if (sched.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 ns = sched.readAll().split(' ').value(0).toLongLong(&ok);
        if (ok) u.CpuS = double(ns) * 1e-9;
    }
    QFile status(Folder + QStringLiteral("/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:")) u.Wakeups = line.mid(24).trimmed().toLongLong();
    return u;
}

} // namespace

TaskUse ThreadUse(qint64 Pid, qint64 Tid) { return TaskFolderUse(QStringLiteral("/proc/%1/task/%2").arg(Pid).arg(Tid)); }

TaskUse ProcessUse(qint64 Pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(Pid);
    TaskUse sum;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const TaskUse u = TaskFolderUse(tasks + QLatin1Char('/') + tid);
        // A thread that ended between the listing and the reading is left out.
        if (!u.Ok()) continue;
        sum.CpuS = std::max(sum.CpuS, 0.0) + u.CpuS;
        sum.Wakeups = std::max<int64_t>(sum.Wakeups, 0) + u.Wakeups;
    }
    return sum;
}

double ProcessCpuSeconds(qint64 Pid) { return StatCpuSeconds(QStringLiteral("/proc/%1/stat").arg(Pid)); }

double ThreadCpuSeconds(qint64 Pid, qint64 Tid)
{
    return StatCpuSeconds(QStringLiteral("/proc/%1/task/%2/stat").arg(Pid).arg(Tid));
}

qint64 ThreadNamed(qint64 Pid, const QByteArray& Name)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(Pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == Name) return tid.toLongLong();
    }
    return 0;
}

} // namespace peer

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

// voluntary_ctxt_switches from a /proc status file; -1 when it cannot be read.
int64_t StatusWakeUps(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLongLong();
    return -1;
}

} // namespace

int64_t ProcessWakeUps(qint64 Pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(Pid);
    const QStringList tids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tids.isEmpty()) return -1;
    int64_t n = 0;
    for (const QString& tid : tids) n += std::max<int64_t>(0, StatusWakeUps(tasks + QLatin1Char('/') + tid + QStringLiteral("/status")));
    return n;
}

int64_t ThreadWakeUps(qint64 Pid, qint64 Tid)
{
    return StatusWakeUps(QStringLiteral("/proc/%1/task/%2/status").arg(Pid).arg(Tid));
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

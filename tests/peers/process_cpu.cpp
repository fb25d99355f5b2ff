#include "process_cpu.h"
#include <QDir>
#include <QFile>
#include <QList>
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

} // namespace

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

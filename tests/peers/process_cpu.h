#pragma once
// The CPU time a program under test has used, for the checks and benchmarks
// that run it against a peer in another process.
#include <QByteArray>
#include <QtGlobal>
#include <cstdint>

namespace peer {

// utime + stime of process Pid in seconds; -1 when it cannot be read.
double ProcessCpuSeconds(qint64 Pid);
// The same of one thread Tid of process Pid (Tid = Pid: its main thread).
double ThreadCpuSeconds(qint64 Pid, qint64 Tid);
// The first thread of process Pid that is named Name; 0 when there is none.
qint64 ThreadNamed(qint64 Pid, const QByteArray& Name);

// What a process or a thread has used: time on a core (nanosecond counts of the
// scheduler) and wake-ups (voluntary context switches: each time it slept and
// was woken). A process's are the sums over its threads alive now.
struct TaskUse {
    double CpuS = -1;        // -1: not read
    int64_t Wakeups = -1;
    bool Ok() const { return CpuS >= 0 && Wakeups >= 0; }
};
TaskUse ProcessUse(qint64 Pid);
TaskUse ThreadUse(qint64 Pid, qint64 Tid);

} // namespace peer

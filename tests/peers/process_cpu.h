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
// Voluntary context switches of every thread of process Pid (the times its
// threads went to sleep, so about the times they were woken); -1 when unreadable.
int64_t ProcessWakeUps(qint64 Pid);
// The same of one thread Tid of process Pid.
int64_t ThreadWakeUps(qint64 Pid, qint64 Tid);
// The first thread of process Pid that is named Name; 0 when there is none.
qint64 ThreadNamed(qint64 Pid, const QByteArray& Name);

} // namespace peer

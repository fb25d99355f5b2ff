#pragma once
// The CPU time a program under test has used, for the checks and benchmarks
// that run it against a peer in another process.
#include <QtGlobal>

namespace peer {

// utime + stime of process Pid in seconds; -1 when it cannot be read.
double ProcessCpuSeconds(qint64 Pid);

} // namespace peer

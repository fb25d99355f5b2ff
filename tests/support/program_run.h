#pragma once
// Running a real program of the family as a process: a profile of its own (user
// folder and private runtime folder in a temporary folder) and a wait that reads
// what it prints while the test's own event loop keeps going.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace testenv {

struct ProgramProfile {
    QTemporaryDir Dir;
    QString Data, Run;
    // Makes the data folder with the user folder Sub (e.g. "Quarix/ZelSoft") and the
    // runtime folder; false when a folder could not be made.
    bool Make(const QString& Sub);
    QProcessEnvironment Env(const QString& Platform = QStringLiteral("offscreen")) const;
};

// Waits for P to end, reading what it prints into Out; events are handled and Tick
// runs meanwhile. False (and P killed) when Ms pass first; Out then ends with the
// stacks of P's threads, so a stall shows where it stood.
bool FinishProgram(QProcess& P, QByteArray& Out, int Ms, const std::function<void()>& Tick = {});

// The call stacks of every thread of process Pid, read by gdb (attached for a
// moment); a line that says why when they cannot be read.
QByteArray ThreadStacks(qint64 Pid);

} // namespace testenv

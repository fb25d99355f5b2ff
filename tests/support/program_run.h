#pragma once
// Running a real program of the family as a process: a profile of its own (user
// folder and private runtime folder in a temporary folder) and a wait that reads
// what it prints while the test's own event loop keeps going.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>

namespace testenv {

struct ProgramProfile {
    QTemporaryDir Dir;
    QString Data, Run;
    // Makes the data folder with the user folder Sub (e.g. "Quarix/ZelSoft") and the
    // runtime folder; false when a folder could not be made.
    bool Make(const QString& Sub);
    QProcessEnvironment Env(const QString& Platform = QStringLiteral("offscreen")) const;
    // The file Name in the user folder.
    QString UserFile(const QString& Name) const { return Data + '/' + Sub + '/' + Name; }
    QString Sub;
};

// What a program printed: every line, and the "key=value" lines by key.
struct ProgramOutput {
    explicit ProgramOutput(const QByteArray& Out);
    QStringList Lines;                     // trimmed, in order
    std::multimap<QString, QString> All;   // in order
    // The values of K, first to last.
    QStringList Values(const QString& K) const;
    // The first value of K; empty when no line has it.
    QString operator[](const QString& K) const { return Values(K).value(0); }
    size_t Count(const QString& K) const { return All.count(K); }
    int IndexOf(const QString& Line, int From = 0) const { return int(Lines.indexOf(Line, From)); }
    // "a:1 b:2" as numbers.
    static std::map<QString, double> Fields(const QString& Line);
    // "x,y,w,h" as a rectangle; an empty one when it is not that.
    static QRect Rect(const QString& Text);
};

// Waits for P to end, reading what it prints into Out; events are handled and Tick
// runs meanwhile. False (and P killed) when Ms pass first; Out then ends with the
// stacks of P's threads, so a stall shows where it stood.
bool FinishProgram(QProcess& P, QByteArray& Out, int Ms, const std::function<void()>& Tick = {});

// P, once started, may write files of at most Bytes bytes (ulimit -f), and
// SIGXFSZ has its default action there (to end the process) whatever this
// process does with it: only the program itself may ignore it.
void LimitFileSize(QProcess& P, long long Bytes);

// The call stacks of every thread of process Pid, read by gdb (attached for a
// moment); a line that says why when they cannot be read.
QByteArray ThreadStacks(qint64 Pid);

} // namespace testenv

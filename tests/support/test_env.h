#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace testenv {

// A temporary folder that also serves as XDG_DATA_HOME for the test's lifetime,
// so the user folder of the programs lands inside it.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
private:
    QTemporaryDir dir_;
    QByteArray oldXdg_;
    bool hadXdg_ = false;
};

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// A disk that holds no more than Bytes per file for this process while the
// object lives (the file-size limit of the process, with its signal ignored):
// every write beyond fails as on a full file system, on any machine and
// without mounting one.
class FullDisk {
public:
    explicit FullDisk(long long Bytes);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
private:
    unsigned long long oldCur_ = 0, oldMax_ = 0;
    void (*oldSignal_)(int) = nullptr;
};

// A file system of its own, full but for Room bytes, mounted on Folder (which
// must exist and be empty) for the calling thread while the object lives: a
// small tmpfs in a private mount namespace of that thread. The other threads
// and processes do not see it. Where the machine allows no such mount (no
// right to make a mount namespace) Ready() is false and Why() says so; files
// the test puts there before Fill() go in as on any disk.
class SmallDisk {
public:
    explicit SmallDisk(const QString& Folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Ready() const { return ready_; }
    QString Why() const { return why_; }
    // Takes all the free room but Room bytes (rounded down to whole blocks).
    bool Fill(long long Room = 0);
private:
    QString folder_;
    int oldNs_ = -1;
    bool ready_ = false, mounted_ = false;
    QString why_;
};

// Files that are there but cannot be read, by root too, made in Folder as
// Stem + Ext: a folder in the file's place and a FIFO (whose open would hold
// a reader that does not refuse it). Each with the reason a reader gives.
struct UnreadableFile {
    QString Path;
    const char* Why;
};
// Empty when either could not be made.
std::vector<UnreadableFile> MakeUnreadableFiles(const QString& Folder, const QString& Ext);

// The names in a folder, hidden ones too (a save's leftover temporary files).
QStringList FolderEntries(const QString& folder);

// Pumps the event loop until done() holds; the deadline only guards against a hang.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000);

// Runs a local event loop, as a modal box's own loop does, until every event
// posted before the call has been handled, and what those posted, Rounds deep:
// each round is a zero-time timer (a posted call) started once the one before
// it has run. However long that takes: it waits for the events, not for time.
void RunLoopThroughPosted(int Rounds = 2);

// Times the calling thread has slept and been woken (its voluntary context
// switches): a wait that wakes on a clock counts one per period, whatever the load.
long ThreadWakeups();

} // namespace testenv

#pragma once
// One running copy per executable name: a lock file named by the executable's
// base name, and a local socket through which a second copy asks the first one
// to come to the front.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class TDdeListener;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Result {
        First,              // this process is the only instance and holds the lock
        SecondRaisedFirst,  // another instance runs and was asked to come to the front
        SecondNotFound      // another instance holds the lock but did not answer
    };

    // Name: the executable's base name (without folder and extension).
    // Folder: where the lock and socket live; empty means the user's private runtime
    // folder, as for the DDE sockets.
    explicit TSingleInstance(const QString& Name, const QString& Folder = QString(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Takes the lock, or asks the running instance to come to the front.
    Result Claim(int answerTimeoutMs = 2000);
    bool IsFirst() const { return owner_; }

signals:
    // The first instance hears a second one starting.
    void raiseRequested();

private:
    QString name_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    TDdeListener* listener_ = nullptr;
    bool owner_ = false;
    QString socketName() const;
};

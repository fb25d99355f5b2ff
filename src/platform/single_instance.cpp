#include "platform/single_instance.h"
#include "platform/dde/dde_listener.h"
#include "platform/dde/dde_names.h"
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
const QByteArray kRaise = "raise\n";
const QByteArray kAck = "ok\n";
}

TSingleInstance::TSingleInstance(const QString& Name, const QString& Folder, QObject* parent)
    : QObject(parent), name_(Name), folder_(Folder)
{
    // The user's own runtime folder, by the rule of the DDE sockets: never the
    // shared temporary folder, where another user's lock would stop the start.
    if (folder_.isEmpty())
        folder_ = DdeSocketFolder();
    else
        QDir().mkpath(folder_);
}

TSingleInstance::~TSingleInstance()
{
    if (listener_)
        listener_->Close();   // removes the socket file
    if (lock_ && owner_)
        lock_->unlock();
}

QString TSingleInstance::socketName() const
{
    return QDir(folder_).filePath(name_ + ".instance");
}

TSingleInstance::Result TSingleInstance::Claim(int answerTimeoutMs)
{
    // Without a private folder there is nowhere safe for a lock: start as if alone.
    if (folder_.isEmpty())
        return Result::First;
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(name_ + ".lock"));
    lock_->setStaleLockTime(0);  // only a dead owner's lock is stale
    if (lock_->tryLock(0)) {
        owner_ = true;
        // Its own listener rather than QLocalServer, which closes its socket
        // and removes the file at a failed accept: a first copy that ran out of
        // descriptors must still be found by the next start once it has some.
        listener_ = new TDdeListener(this);
        QLocalServer::removeServer(socketName());
        listener_->Listen(socketName());   // without it a second start finds no one, as after a crash
        connect(listener_, &TDdeListener::acceptPaused, this, [](const QString& reason) {
            qWarning().noquote() << "A second start waits to be heard until a descriptor is free:" << reason;
        });
        connect(listener_, &TDdeListener::accepted, this, [this](int fd) {
            auto* s = new QLocalSocket(this);
            if (!s->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
                ::close(fd);
                delete s;
                return;
            }
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            // Its descriptor is free: one kept waiting comes in now.
            connect(s, &QLocalSocket::disconnected, listener_, &TDdeListener::RetryAccept, Qt::QueuedConnection);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains("raise")) {
                    s->write(kAck);
                    s->flush();
                    emit raiseRequested();
                }
            });
        });
        return Result::First;
    }
    // A failed lock for another reason than a running owner: start as if alone,
    // rather than refusing to start at all.
    if (lock_->error() != QLockFile::LockFailedError) {
        return Result::First;
    }

    QLocalSocket sock;
    sock.connectToServer(socketName());
    if (!sock.waitForConnected(answerTimeoutMs))
        return Result::SecondNotFound;
    sock.write(kRaise);
    sock.flush();
    QElapsedTimer t;
    t.start();
    QByteArray answer;
    while (!answer.contains('\n') && t.elapsed() < answerTimeoutMs) {
        if (sock.waitForReadyRead(int(answerTimeoutMs - t.elapsed())))
            answer += sock.readAll();
        else
            break;
    }
    return answer.startsWith(kAck.trimmed()) ? Result::SecondRaisedFirst : Result::SecondNotFound;
}

#include "platform/single_instance.h"
#include "platform/dde/dde_names.h"
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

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
    if (server_)
        server_->close();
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
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(socketName());
        server_->listen(socketName());
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = server_->nextPendingConnection()) {
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QLocalSocket::readyRead, this, [this, s] {
                    if (s->readAll().contains("raise")) {
                        s->write(kAck);
                        s->flush();
                        emit raiseRequested();
                    }
                });
            }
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

#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_names.h"
#include "platform/dde/dde_server_item.h"
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// One connected client. The items whose texts wait for it are in Pending
// while it has not read what it was sent; it is sent each item's text as it is
// when it goes, so a slow reader never makes this grow and gets the newest
// text, not a queue of stale ones, when it reads again.
// A client that acknowledges its texts is sent the next one when it has
// acknowledged every text sent (and nothing waits in our own buffer for it); one
// that never has is sent the next one when the kernel says it has read the last.
struct TDdeServerClient {
    QLocalSocket* Socket = nullptr;
    TDdeFrameReader Reader{DdeMaxClientFrameBody};
    QSet<QString> Subs;
    std::vector<QString> Pending;   // item keys
    bool Acks = false;              // has acknowledged a text
    int64_t Unacked = 0;            // texts sent and not acknowledged
    bool Dead = false;
};

namespace {

// Refusals are only courtesy: a client that floods the server without reading
// gets no more of them once this much is waiting for it.
constexpr qint64 RefusalBacklogLimit = 64 * 1024;

bool PeerIsSameUser(QLocalSocket* s)
{
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#else
    return true;   // the socket file's permissions alone keep other users out
#endif
}

// While something waits for a client, it is looked at this often,
constexpr int DrainPollMs = 1;
// and at a publication when this long has passed since the last look: a client
// that reads gets the newest text well within a millisecond, and texts that come
// faster than that cost a look (a system call and a send per client) only this
// often, however fast they come.
constexpr qint64 PublishLookNs = 500000;

// Bytes written to the socket that the peer has not read yet; on a local
// socket they sit in the peer's receive queue until it reads them.
qint64 UnreadBytes(QLocalSocket* s)
{
    int n = 0;
    if (::ioctl(int(s->socketDescriptor()), SIOCOUTQ, &n) != 0)
        return 0;   // not known: counted as read, which is how sockets behave without this
    return n;
}

bool Drained(const TDdeServerClient& c)
{
    if (c.Socket->bytesToWrite() != 0)
        return false;
    return c.Acks ? c.Unacked == 0 : UnreadBytes(c.Socket) == 0;
}

} // namespace

TDdeServerConv::TDdeServerConv(const QString& topic, QObject* parent)
    : TDdeServerConv(DdeDefaultServiceName(), topic, parent)
{
}

TDdeServerConv::TDdeServerConv(const QString& service, const QString& topic, QObject* parent)
    : QObject(parent), service_(service), topic_(topic)
{
    drainPoll_ = new QTimer(this);
    drainPoll_->setInterval(DrainPollMs);
    connect(drainPoll_, &QTimer::timeout, this, &TDdeServerConv::OnDrainPoll);
}

TDdeServerConv::~TDdeServerConv()
{
    Close();
    for (TDdeServerItem* item : items_)
        item->conv_ = nullptr;
    items_.clear();
}

bool TDdeServerConv::SetService(const QString& service)
{
    if (IsOpen())
        return false;
    service_ = service;
    return true;
}

bool TDdeServerConv::SetTopic(const QString& topic)
{
    if (IsOpen())
        return false;
    topic_ = topic;
    return true;
}

void TDdeServerConv::Fail(const QString& error)
{
    error_ = error;
}

bool TDdeServerConv::Open()
{
    if (IsOpen())
        return true;
    error_.clear();
    if (service_.trimmed().isEmpty() || topic_.trimmed().isEmpty()) {
        Fail(QStringLiteral("DDE service and topic must not be empty"));
        return false;
    }
    QString err;
    const QString path = DdeSocketPath(service_, topic_, &err);
    if (path.isEmpty()) {
        Fail(err);
        return false;
    }
    // Asked before listening: listening would silently take the name from a
    // live server. What answers no more is the file of a server that died.
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        const bool live = probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(500);
        probe.abort();
        if (live) {
            Fail(QStringLiteral("DDE service \"%1\" topic \"%2\" is already served").arg(service_, topic_));
            return false;
        }
    }
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const bool ok = server->listen(path);
    if (!ok) {
        Fail(QStringLiteral("Cannot serve DDE service \"%1\" topic \"%2\": %3")
                 .arg(service_, topic_, server->errorString()));
        delete server;
        return false;
    }
    server_ = server;
    path_ = path;
    connect(server_, &QLocalServer::newConnection, this, &TDdeServerConv::OnNewConnection);
    return true;
}

void TDdeServerConv::Close()
{
    for (auto& c : clients_) {
        if (!c->Dead) {
            QObject::disconnect(c->Socket, nullptr, this, nullptr);
            c->Socket->abort();
        }
        c->Socket->deleteLater();
    }
    clients_.clear();
    drainPoll_->stop();
    droppedSinceSweep_ = 0;
    if (server_) {
        QObject::disconnect(server_, nullptr, this, nullptr);
        server_->close();   // removes the socket file
        server_->deleteLater();
        server_ = nullptr;
    }
    path_.clear();
}

int TDdeServerConv::ClientCount() const
{
    return int(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->Dead; }));
}

int TDdeServerConv::SubscriberCount() const
{
    return int(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->Dead && !c->Subs.isEmpty(); }));
}

qint64 TDdeServerConv::BufferedBytes() const
{
    qint64 n = 0;
    for (const auto& c : clients_)
        if (!c->Dead) {
            n += c->Socket->bytesToWrite();
            for (const QString& key : c->Pending)
                if (const TDdeServerItem* item = FindItemByKey(key))
                    n += item->Frame().size();
        }
    return n;
}

TDdeServerItem* TDdeServerConv::FindItem(const QString& name) const
{
    return FindItemByKey(DdeNameKey(name));
}

TDdeServerItem* TDdeServerConv::FindItemByKey(const QString& key) const
{
    for (TDdeServerItem* item : items_)
        if (item->Key() == key)
            return item;
    return nullptr;
}

void TDdeServerConv::AttachItem(TDdeServerItem* item)
{
    if (std::find(items_.begin(), items_.end(), item) == items_.end())
        items_.push_back(item);
}

void TDdeServerConv::DetachItem(TDdeServerItem* item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

void TDdeServerConv::Publish(const TDdeServerItem* item)
{
    const QString& key = item->Key();
    // Soon after a publication that looked, the text only waits for the next look,
    // the newest in place of an older one; a look sends what waits to every client
    // that has read.
    const bool look = !sinceLook_.isValid() || sinceLook_.nsecsElapsed() >= PublishLookNs;
    bool anyone = false, looked = false;
    // By index: nothing below adds clients, and dropped ones are only marked.
    for (size_t i = 0; i < clients_.size(); ++i) {
        TDdeServerClient* c = clients_[i].get();
        if (c->Dead || !c->Subs.contains(key))
            continue;
        // A client that acknowledges costs nothing to ask (no system call), and
        // is sent the newest text as soon as it has taken the last one.
        if (c->Acks) {
            SendText(c, item);
            // A publisher that seldom lets the event loop run (a run loop taking
            // records as fast as they come) would leave the acknowledgements
            // unread: a look reads them, which sends the newest text.
            if (look && !c->Dead && !c->Pending.empty()) {
                looked = true;
                TakeWaitingInput(c);
            }
            continue;
        }
        anyone = true;
        if (look)
            SendText(c, item);
        else
            Hold(c, key);
    }
    if (looked && !anyone)
        sinceLook_.start();
    if (!anyone)
        return;
    if (look) {
        sinceLook_.start();
        OnDrainPoll();
    } else if (!drainPoll_->isActive()) {
        drainPoll_->start();
    }
}

void TDdeServerConv::TakeWaitingInput(TDdeServerClient* c)
{
    pollfd p{int(c->Socket->socketDescriptor()), POLLIN, 0};
    // Read through the socket object, which hands it on as it does from the event loop.
    if (::poll(&p, 1, 0) > 0)
        c->Socket->waitForReadyRead(0);
}

void TDdeServerConv::Hold(TDdeServerClient* c, const QString& key)
{
    // Once per item: the newest text replaces the one not yet sent.
    if (std::find(c->Pending.begin(), c->Pending.end(), key) == c->Pending.end())
        c->Pending.push_back(key);
}

void TDdeServerConv::OnNewConnection()
{
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* sock = server_->nextPendingConnection();
        if (!sock)
            break;
        if (!PeerIsSameUser(sock)) {
            sock->abort();
            sock->deleteLater();
            continue;
        }
        sock->setParent(this);
        auto owned = std::make_unique<TDdeServerClient>();
        TDdeServerClient* c = owned.get();
        c->Socket = sock;
        clients_.push_back(std::move(owned));
        connect(sock, &QLocalSocket::readyRead, this, [this, c] { OnReadyRead(c); });
        connect(sock, &QLocalSocket::bytesWritten, this, [this, c] { OnBytesWritten(c); });
        connect(sock, &QLocalSocket::disconnected, this, [this, c] { DropClient(c); });
        connect(sock, &QLocalSocket::errorOccurred, this, [this, c](QLocalSocket::LocalSocketError e) {
            if (e != QLocalSocket::SocketTimeoutError)   // a look that found nothing to read
                DropClient(c);
        });
        sock->write(DdeEncodeFrame(TDdeFrameKind::Welcome, service_, topic_));
        sock->flush();
        if (!c->Dead)
            emit clientConnected();
    }
}

void TDdeServerConv::OnReadyRead(TDdeServerClient* c)
{
    if (c->Dead)
        return;
    c->Reader.Append(c->Socket->readAll());
    TDdeFrame f;
    for (;;) {
        const auto r = c->Reader.Next(f);
        if (r == TDdeFrameReader::NeedMore)
            return;
        if (r == TDdeFrameReader::Damaged) {
            // The stream cannot be resynchronised: this client goes, nothing else changes.
            DropClient(c);
            return;
        }
        HandleFrame(c, f);
        if (c->Dead)
            return;
    }
}

void TDdeServerConv::HandleFrame(TDdeServerClient* c, const TDdeFrame& f)
{
    const QString key = DdeNameKey(f.Item);
    switch (TDdeFrameKind(f.Kind)) {
    case TDdeFrameKind::Subscribe: {
        const TDdeServerItem* item = FindItem(f.Item);
        if (!item) {
            Refuse(c, f.Item, QStringLiteral("no such item"));
            return;
        }
        c->Subs.insert(key);
        SendText(c, item);   // the current text at once
        return;
    }
    case TDdeFrameKind::Unsubscribe:
        c->Subs.remove(key);
        c->Pending.erase(std::remove(c->Pending.begin(), c->Pending.end(), key), c->Pending.end());
        return;
    case TDdeFrameKind::Ack:
        // More acknowledgements than texts sent change nothing.
        c->Acks = true;
        if (c->Unacked > 0)
            --c->Unacked;
        if (!c->Pending.empty() && Drained(*c))
            SendPending(c);
        return;
    case TDdeFrameKind::Poke:
        Refuse(c, f.Item, QStringLiteral("the server does not accept data"));
        return;
    case TDdeFrameKind::Execute:
        Refuse(c, f.Item, QStringLiteral("the server does not execute commands"));
        return;
    default:
        Refuse(c, f.Item, QStringLiteral("request not understood"));
        return;
    }
}

void TDdeServerConv::SendText(TDdeServerClient* c, const TDdeServerItem* item)
{
    // A client with texts waiting was busy when last asked; the drain poll asks
    // it again. Asking at every publication would cost a system call per client
    // per record, and the wake-up of a reader that is still working on the last text.
    const bool waiting = !c->Pending.empty();
    if (!waiting && Drained(*c)) {
        Write(c, item->Frame());
        return;
    }
    Hold(c, item->Key());
    // Asked once more when the client starts waiting: the kernel's count of
    // unread bytes can lag a moment behind a reader that has taken the text.
    if (!waiting && Drained(*c))
        SendPending(c);
    else if (!c->Acks && !drainPoll_->isActive())
        drainPoll_->start();   // the peer says nothing when it has read: look again soon
}

void TDdeServerConv::Write(TDdeServerClient* c, const QByteArray& frame)
{
    ++c->Unacked;
    qsizetype done = 0;
    if (c->Socket->bytesToWrite() == 0) {
        // Straight to the socket: the publication path runs for every client at
        // every record, and nothing is queued ahead of it here.
        const ssize_t n = ::send(int(c->Socket->socketDescriptor()), frame.constData(), size_t(frame.size()),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            DropClient(c);
            return;
        }
        done = n > 0 ? qsizetype(n) : 0;
        if (done == frame.size())
            return;
    }
    // What the socket did not take now is left to the socket object to finish.
    c->Socket->write(frame.constData() + done, frame.size() - done);
    c->Socket->flush();
}

void TDdeServerConv::SendPending(TDdeServerClient* c)
{
    // Taken out first: a write may report written bytes again from inside.
    std::vector<QString> out;
    out.swap(c->Pending);
    for (const QString& key : out) {
        if (c->Dead)
            return;
        // An item gone meanwhile has nothing more to send.
        if (const TDdeServerItem* item = FindItemByKey(key))
            Write(c, item->Frame());
    }
}

void TDdeServerConv::OnBytesWritten(TDdeServerClient* c)
{
    if (c->Dead || c->Pending.empty())
        return;
    if (Drained(*c))
        SendPending(c);
    else if (!c->Acks && !drainPoll_->isActive())
        drainPoll_->start();
}

void TDdeServerConv::OnDrainPoll()
{
    bool waiting = false;
    for (size_t i = 0; i < clients_.size(); ++i) {
        TDdeServerClient* c = clients_[i].get();
        if (c->Dead || c->Pending.empty())
            continue;
        if (Drained(*c))
            SendPending(c);
        // An acknowledging client's texts go at its acknowledgement, not at a look.
        waiting = waiting || (!c->Dead && !c->Acks && !c->Pending.empty());
    }
    if (!waiting)
        drainPoll_->stop();
}

void TDdeServerConv::Refuse(TDdeServerClient* c, const QString& item, const QString& reason)
{
    if (c->Socket->bytesToWrite() > RefusalBacklogLimit)
        return;
    c->Socket->write(DdeEncodeFrame(TDdeFrameKind::Refusal, item, reason));
    c->Socket->flush();
}

void TDdeServerConv::DropClient(TDdeServerClient* c)
{
    if (c->Dead)
        return;
    c->Dead = true;
    c->Pending.clear();
    QObject::disconnect(c->Socket, nullptr, this, nullptr);
    c->Socket->abort();
    ++droppedSinceSweep_;
    // Removed later: this may run inside one of the socket's own signals or
    // inside a publication loop.
    if (!sweepQueued_) {
        sweepQueued_ = true;
        QTimer::singleShot(0, this, &TDdeServerConv::SweepDeadClients);
    }
}

void TDdeServerConv::SweepDeadClients()
{
    sweepQueued_ = false;
    const int dropped = droppedSinceSweep_;
    droppedSinceSweep_ = 0;
    for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->Dead) {
            (*it)->Socket->deleteLater();
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < dropped; ++i)
        emit clientDisconnected();
}

#include "platform/dde/dde_sender.h"
#include "platform/dde/dde_item_text.h"
#include "platform/dde/dde_names.h"
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Refusals are only courtesy: a client that floods the server without reading
// gets no more of them once this much is waiting for it.
constexpr qint64 RefusalBacklogLimit = 64 * 1024;

// A client that does not acknowledge its texts says nothing when it has read
// one: while one is under way to it, it is looked at this often.
constexpr int DrainPollMs = 1;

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

// Bytes written to the socket that the peer has not read yet; on a local
// socket they sit in the peer's receive queue until it reads them.
qint64 UnreadBytes(QLocalSocket* s)
{
    int n = 0;
    if (::ioctl(int(s->socketDescriptor()), SIOCOUTQ, &n) != 0)
        return 0;   // not known: counted as read, which is how sockets behave without this
    return n;
}

// The client has taken everything it was sent: an acknowledging client has
// acknowledged every text, any other has read every byte.
bool Drained(const TDdeServerClient& c)
{
    if (c.Socket->bytesToWrite() != 0)
        return false;
    return c.Acks ? c.Unacked == 0 : UnreadBytes(c.Socket) == 0;
}

} // namespace

TDdeSender::TDdeSender(std::shared_ptr<TDdeServerShared> shared, const QString& service, const QString& topic)
    : shared_(std::move(shared)), service_(service), topic_(topic)
{
}

TDdeSender::~TDdeSender() = default;

QString TDdeSender::Listen(const QString& path)
{
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        const QString error = server->errorString();
        delete server;
        return error.isEmpty() ? QStringLiteral("cannot listen") : error;
    }
    server_ = server;
    drainPoll_ = new QTimer(this);
    drainPoll_->setInterval(DrainPollMs);
    connect(drainPoll_, &QTimer::timeout, this, &TDdeSender::OnDrainPoll);
    connect(server_, &QLocalServer::newConnection, this, &TDdeSender::OnNewConnection);
    return {};
}

void TDdeSender::Shutdown()
{
    // What the clients have said until now still counts: one that has taken
    // its last text gets the newest before the end.
    for (size_t i = 0; i < shared_->Clients.size(); ++i) {
        TDdeServerClient* c = shared_->Clients[i].get();
        pollfd p{int(c->Socket->socketDescriptor()), POLLIN, 0};
        if (!c->Dead && ::poll(&p, 1, 0) > 0)
            c->Socket->waitForReadyRead(0);   // hands it on as the event loop does
        if (!c->Dead && !c->Ready)
            Serve(c);
    }
    std::vector<std::unique_ptr<TDdeServerClient>> clients;
    {
        std::lock_guard lock(shared_->Lock);
        clients.swap(shared_->Clients);
        shared_->ReadyClients = 0;
        shared_->WakePending = false;
    }
    for (auto& c : clients) {
        QObject::disconnect(c->Socket, nullptr, this, nullptr);
        c->Socket->abort();
        delete c->Socket;   // on its own thread, outside its signals
    }
    droppedSinceSweep_ = 0;
    delete drainPoll_;
    drainPoll_ = nullptr;
    if (server_) {
        QObject::disconnect(server_, nullptr, this, nullptr);
        server_->close();   // removes the socket file
        delete server_;
        server_ = nullptr;
    }
}

std::shared_ptr<TDdeItemText> TDdeSender::FindItem(const QString& key) const
{
    for (auto& item : shared_->ItemsNow())
        if (item->Key() == key)
            return item;
    return nullptr;
}

void TDdeSender::OnNewConnection()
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
        {
            std::lock_guard lock(shared_->Lock);
            shared_->Clients.push_back(std::move(owned));
        }
        connect(sock, &QLocalSocket::readyRead, this, [this, c] { OnReadyRead(c); });
        connect(sock, &QLocalSocket::bytesWritten, this, [this, c] { OnBytesWritten(c); });
        connect(sock, &QLocalSocket::disconnected, this, [this, c] { DropClient(c); });
        connect(sock, &QLocalSocket::errorOccurred, this, [this, c](QLocalSocket::LocalSocketError e) {
            if (e != QLocalSocket::SocketTimeoutError)   // a last look that found nothing to read
                DropClient(c);
        });
        WriteFrame(c, DdeEncodeFrame(TDdeFrameKind::Welcome, service_, topic_));
        if (!c->Dead)
            emit clientConnected();
    }
}

void TDdeSender::OnReadyRead(TDdeServerClient* c)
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

void TDdeSender::HandleFrame(TDdeServerClient* c, const TDdeFrame& f)
{
    switch (TDdeFrameKind(f.Kind)) {
    case TDdeFrameKind::Subscribe:
        Subscribe(c, f.Item);
        return;
    case TDdeFrameKind::Unsubscribe:
        Unsubscribe(c, DdeNameKey(f.Item));
        return;
    case TDdeFrameKind::Ack:
        // More acknowledgements than texts sent change nothing.
        c->Acks = true;
        if (c->Unacked > 0)
            --c->Unacked;
        if (c->Unacked == 0)
            Serve(c);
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

void TDdeSender::Subscribe(TDdeServerClient* c, const QString& name)
{
    const QString key = DdeNameKey(name);
    if (!FindItem(key)) {
        Refuse(c, name, QStringLiteral("no such item"));
        return;
    }
    {
        // The current text at once (again, for a second subscription).
        std::lock_guard lock(shared_->Lock);
        auto it = std::find_if(c->Subs.begin(), c->Subs.end(), [&](const auto& s) { return s.Key == key; });
        if (it == c->Subs.end())
            c->Subs.push_back({key, 0});
        else
            it->Sent = 0;
    }
    Serve(c);
}

void TDdeSender::Unsubscribe(TDdeServerClient* c, const QString& key)
{
    std::lock_guard lock(shared_->Lock);
    c->Subs.erase(std::remove_if(c->Subs.begin(), c->Subs.end(), [&](const auto& s) { return s.Key == key; }),
                  c->Subs.end());
}

void TDdeSender::Serve(TDdeServerClient* c)
{
    if (c->Dead)
        return;
    if (c->Subs.empty() || !Drained(*c)) {
        SetReady(c, false);
        if (!c->Acks && !c->Subs.empty() && !drainPoll_->isActive())
            drainPoll_->start();
        return;
    }
    if (!SendNewer(c)) {
        // Waiting from now on; a text published before it was marked so is
        // looked for once more, since its publisher saw no one waiting.
        SetReady(c, true);
        if (!SendNewer(c))
            return;
    }
    SetReady(c, false);
    if (!c->Dead && !c->Acks && !drainPoll_->isActive())
        drainPoll_->start();
}

bool TDdeSender::SendNewer(TDdeServerClient* c)
{
    bool sent = false;
    for (size_t i = 0; i < c->Subs.size() && !c->Dead; ++i) {
        const std::shared_ptr<TDdeItemText> item = FindItem(c->Subs[i].Key);
        if (!item || item->Number() <= c->Subs[i].Sent)
            continue;   // an item gone meanwhile has nothing more to send
        const TDdeItemText::Newest newest = item->Take();
        if (newest.Number <= c->Subs[i].Sent)
            continue;
        ++c->Unacked;
        WriteFrame(c, newest.Frame);
        std::lock_guard lock(shared_->Lock);
        c->Subs[i].Sent = newest.Number;
        sent = true;
    }
    return sent;
}

void TDdeSender::SetReady(TDdeServerClient* c, bool ready)
{
    std::lock_guard lock(shared_->Lock);
    if (c->Ready == ready)
        return;
    c->Ready = ready;
    shared_->ReadyClients += ready ? 1 : -1;
}

void TDdeSender::WriteFrame(TDdeServerClient* c, const QByteArray& frame)
{
    qsizetype done = 0;
    if (c->Socket->bytesToWrite() == 0) {
        // Straight to the socket: nothing is queued ahead of it here.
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
    // What the socket did not take now, the socket object finishes from the
    // event loop, in order, and tells by bytesWritten.
    c->Socket->write(frame.constData() + done, frame.size() - done);
    NoteUnsent(c);
}

void TDdeSender::NoteUnsent(TDdeServerClient* c)
{
    std::lock_guard lock(shared_->Lock);
    c->Unsent = c->Socket->bytesToWrite();
}

void TDdeSender::OnBytesWritten(TDdeServerClient* c)
{
    if (c->Dead)
        return;
    NoteUnsent(c);
    if (c->Unsent == 0)
        Serve(c);
}

void TDdeSender::OnPublished()
{
    {
        std::lock_guard lock(shared_->Lock);
        shared_->WakePending = false;
    }
    // By index: nothing below adds clients, and dropped ones are only marked.
    for (size_t i = 0; i < shared_->Clients.size(); ++i) {
        TDdeServerClient* c = shared_->Clients[i].get();
        if (c->Ready && !c->Dead)
            Serve(c);
    }
}

void TDdeSender::OnDrainPoll()
{
    bool waiting = false;
    for (size_t i = 0; i < shared_->Clients.size(); ++i) {
        TDdeServerClient* c = shared_->Clients[i].get();
        if (c->Dead || c->Acks || c->Ready || c->Subs.empty())
            continue;
        Serve(c);
        waiting = waiting || (!c->Dead && !c->Acks && !c->Ready);
    }
    if (!waiting)
        drainPoll_->stop();
}

void TDdeSender::Refuse(TDdeServerClient* c, const QString& item, const QString& reason)
{
    if (c->Socket->bytesToWrite() > RefusalBacklogLimit)
        return;
    WriteFrame(c, DdeEncodeFrame(TDdeFrameKind::Refusal, item, reason));
}

void TDdeSender::DropClient(TDdeServerClient* c)
{
    if (c->Dead)
        return;
    SetReady(c, false);
    {
        std::lock_guard lock(shared_->Lock);
        c->Dead = true;
    }
    QObject::disconnect(c->Socket, nullptr, this, nullptr);
    c->Socket->abort();
    ++droppedSinceSweep_;
    // Removed later: this may run inside one of the socket's own signals or
    // inside a loop over the clients.
    if (!sweepQueued_) {
        sweepQueued_ = true;
        QTimer::singleShot(0, this, &TDdeSender::SweepDeadClients);
    }
}

void TDdeSender::SweepDeadClients()
{
    sweepQueued_ = false;
    const int dropped = droppedSinceSweep_;
    droppedSinceSweep_ = 0;
    std::vector<std::unique_ptr<TDdeServerClient>> dead;
    {
        std::lock_guard lock(shared_->Lock);
        auto& all = shared_->Clients;
        for (auto it = all.begin(); it != all.end();) {
            if ((*it)->Dead) {
                dead.push_back(std::move(*it));
                it = all.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : dead)
        c->Socket->deleteLater();
    for (int i = 0; i < dropped; ++i)
        emit clientDisconnected();
}

#include "platform/dde/dde_sender.h"
#include "platform/dde/dde_item_text.h"
#include "platform/dde/dde_listener.h"
#include "platform/dde/dde_names.h"
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Refusals are only courtesy: a client that floods the server without reading
// gets no more of them once this much is waiting for it.
constexpr qint64 RefusalBacklogLimit = 64 * 1024;

// The kernel counts what waits in a local socket by the size of its buffers,
// hundreds of bytes each at least, and counts a buffer out in two steps, waking
// the writer between them: less than this is nothing waiting.
constexpr int NothingQueuedBelow = 64;

bool PeerIsSameUser(int fd)
{
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#else
    return true;   // the socket file's permissions alone keep other users out
#endif
}

// Bytes written to the socket that the peer has not read yet; on a local
// socket they sit in the peer's receive queue until it reads them.
qint64 UnreadBytes(int fd)
{
    int n = 0;
    if (::ioctl(fd, SIOCOUTQ, &n) != 0)
        return 0;   // not known: counted as read, which is how sockets behave without this
    return n < NothingQueuedBelow ? 0 : n;
}

// With the lock held: the client has taken everything it was sent. An
// acknowledging client has acknowledged every text, any other has read every byte.
bool DrainedLocked(const TDdeServerClient& c)
{
    if (c.Unsent != 0 || !c.Handoff.isEmpty())
        return false;
    return c.Acks ? c.Unacked == 0 : UnreadBytes(c.Fd) == 0;
}

void SetReadyLocked(TDdeServerShared& shared, TDdeServerClient& c, bool ready)
{
    if (c.Ready == ready)
        return;
    c.Ready = ready;
    shared.ReadyClients.fetch_add(ready ? 1 : -1, std::memory_order_relaxed);
}

// With the lock held: Frame goes straight to the socket when nothing is queued
// ahead of it; what the socket does not take waits in Handoff for the sending
// thread; a socket that fails is marked for it to drop.
void SendLocked(TDdeServerClient& c, const QByteArray& frame)
{
    if (c.WriteFailed)
        return;
    if (c.Unsent != 0 || !c.Handoff.isEmpty()) {
        c.Handoff += frame;
        return;
    }
    const ssize_t n = ::send(c.Fd, frame.constData(), size_t(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        c.WriteFailed = true;
        return;
    }
    const qsizetype done = n > 0 ? qsizetype(n) : 0;
    if (done < frame.size())
        c.Handoff = frame.mid(done);
}

// With the lock held: sends the client the newest text of each of its items
// that it has not been sent; false when there was none.
bool SendNewerLocked(TDdeServerShared& shared, TDdeServerClient& c)
{
    bool sent = false;
    for (TDdeSubscription& sub : c.Subs) {
        const auto it = std::find_if(shared.Items.begin(), shared.Items.end(),
                                     [&](const auto& item) { return item->Key() == sub.Key; });
        if (it == shared.Items.end() || (*it)->Number() <= sub.Sent)
            continue;   // an item gone meanwhile has nothing more to send
        const TDdeItemText::Newest newest = (*it)->Take();
        if (newest.Number <= sub.Sent)
            continue;
        ++c.Unacked;
        sub.Sent = newest.Number;
        SendLocked(c, newest.Frame);
        sent = true;
    }
    return sent;
}

} // namespace

bool DdeSendToWaitingClients(TDdeServerShared& shared)
{
    bool takeOver = false;
    for (auto& owned : shared.Clients) {
        TDdeServerClient& c = *owned;
        if (!c.Ready || c.Dead)
            continue;
        SetReadyLocked(shared, c, false);
        if (!SendNewerLocked(shared, c))
            SetReadyLocked(shared, c, true);   // another item was published
        takeOver = takeOver || !c.Handoff.isEmpty() || c.WriteFailed;
    }
    return takeOver;
}

TDdeSender::TDdeSender(std::shared_ptr<TDdeServerShared> shared, const QString& service, const QString& topic)
    : shared_(std::move(shared)), service_(service), topic_(topic)
{
}

TDdeSender::~TDdeSender() { CloseReadWatch(); }

QString TDdeSender::Listen(const QString& path)
{
    const int watch = ::epoll_create1(EPOLL_CLOEXEC);
    if (watch < 0)
        return QStringLiteral("cannot watch sockets");
    auto* listener = new TDdeListener(this);
    const QString error = listener->Listen(path);
    if (!error.isEmpty()) {
        delete listener;
        ::close(watch);
        return error;
    }
    listener_ = listener;
    readWatch_ = watch;
    readWatchNotifier_ = new QSocketNotifier(qintptr(watch), QSocketNotifier::Read, this);
    connect(readWatchNotifier_, &QSocketNotifier::activated, this, &TDdeSender::OnReadProgress);
    connect(listener_, &TDdeListener::woke, this, [this] { NotePass(); });
    connect(listener_, &TDdeListener::accepted, this, &TDdeSender::OnNewConnection);
    connect(listener_, &TDdeListener::acceptPaused, this, &TDdeSender::acceptPaused);
    connect(listener_, &TDdeListener::acceptResumed, this, &TDdeSender::acceptResumed);
    return {};
}

void TDdeSender::CloseReadWatch()
{
    delete readWatchNotifier_;
    readWatchNotifier_ = nullptr;
    if (readWatch_ >= 0)
        ::close(readWatch_);
    readWatch_ = -1;
}

void TDdeSender::Shutdown()
{
    // Before every client is cut off, what the clients have sent until now
    // still counts: one that has taken all it was sent is sent the newest texts
    // it has not had, as far as its socket takes them at once (what would wait
    // for the event loop goes with the socket).
    for (size_t i = 0; i < shared_->Clients.size(); ++i) {
        TDdeServerClient* c = shared_->Clients[i].get();
        pollfd p{c->Fd, POLLIN, 0};
        if (!c->Dead && ::poll(&p, 1, 0) > 0)
            c->Socket->waitForReadyRead(0);   // hands it on as the event loop does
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
    CloseReadWatch();
    if (listener_) {
        QObject::disconnect(listener_, nullptr, this, nullptr);
        listener_->Close();   // removes the socket file
        delete listener_;
        listener_ = nullptr;
    }
}

std::shared_ptr<TDdeItemText> TDdeSender::FindItem(const QString& key) const
{
    for (auto& item : shared_->ItemsNow())
        if (item->Key() == key)
            return item;
    return nullptr;
}

void TDdeSender::OnNewConnection(int fd)
{
    if (!PeerIsSameUser(fd)) {
        ::close(fd);
        return;
    }
    auto* sock = new QLocalSocket(this);
    if (!sock->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete sock;
        return;
    }
    auto owned = std::make_unique<TDdeServerClient>();
    TDdeServerClient* c = owned.get();
    c->Socket = sock;
    c->Fd = fd;
    {
        std::lock_guard lock(shared_->Lock);
        shared_->Clients.push_back(std::move(owned));
    }
    connect(sock, &QLocalSocket::readyRead, this, [this, c] { NotePass(); OnReadyRead(c); });
    connect(sock, &QLocalSocket::bytesWritten, this, [this, c] { NotePass(); OnBytesWritten(c); });
    connect(sock, &QLocalSocket::disconnected, this, [this, c] { NotePass(); DropClient(c); });
    connect(sock, &QLocalSocket::errorOccurred, this, [this, c](QLocalSocket::LocalSocketError e) {
        if (e != QLocalSocket::SocketTimeoutError)   // a last look that found nothing to read
            DropClient(c);
    });
    // Until it acknowledges a text, a client has taken one when it has read
    // it, and nothing but its reading tells.
    Watch(c, true);
    WriteFrame(c, DdeEncodeFrame(TDdeFrameKind::Welcome, service_, topic_));
    if (!c->Dead)
        emit clientConnected();
}

void TDdeSender::Watch(TDdeServerClient* c, bool on)
{
    if (c->Watched == on || readWatch_ < 0)
        return;
    // Edge-triggered write readiness of a local socket: an event each time the
    // peer takes a buffer of what it was sent, none while it reads nothing.
    epoll_event e {};
    e.events = EPOLLOUT | EPOLLET;
    e.data.ptr = c;
    if (::epoll_ctl(readWatch_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, c->Fd, &e) == 0)
        c->Watched = on;
}

void TDdeSender::OnReadProgress()
{
    NotePass();
    epoll_event events[32];
    int n;
    while ((n = ::epoll_wait(readWatch_, events, 32, 0)) > 0) {
        for (int i = 0; i < n; ++i) {
            auto* c = static_cast<TDdeServerClient*>(events[i].data.ptr);
            // Dropped clients left the watch before their socket closed, and
            // stay in memory until the sweep, which runs after this.
            if (c->Dead || !c->Watched)
                continue;
            // What it wrote before it read on counts first: an acknowledgement
            // there says that it takes texts by acknowledging them.
            pollfd p{c->Fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0)
                c->Socket->waitForReadyRead(0);   // hands it on as the event loop does
            if (!c->Dead && c->Watched)
                Serve(c);
        }
        if (n < 32)
            break;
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
    case TDdeFrameKind::Ack: {
        // More acknowledgements than texts sent change nothing.
        bool all = false;
        {
            std::lock_guard lock(shared_->Lock);
            c->Acks = true;
            if (c->Unacked > 0)
                --c->Unacked;
            all = c->Unacked == 0;
        }
        Watch(c, false);   // its acknowledgements tell from now on
        if (all)
            Serve(c);
        return;
    }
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
    {
        // Under the lock that the GUI thread takes to send to the clients
        // marked as waiting, so that only one of the two sends.
        std::lock_guard lock(shared_->Lock);
        SetReadyLocked(*shared_, *c, false);
        if (c->Subs.empty() || !DrainedLocked(*c))
            return;   // its acknowledgement, its reading or its socket wakes this
        if (!SendNewerLocked(*shared_, *c)) {
            // Waiting from now on; a text published before it was marked so is
            // looked for once more, since its publisher may have seen no one waiting.
            SetReadyLocked(*shared_, *c, true);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!SendNewerLocked(*shared_, *c))
                return;
            SetReadyLocked(*shared_, *c, false);
        }
    }
    TakeOver(c);
}

void TDdeSender::WriteFrame(TDdeServerClient* c, const QByteArray& frame)
{
    {
        std::lock_guard lock(shared_->Lock);
        SendLocked(*c, frame);
    }
    TakeOver(c);
}

void TDdeSender::TakeOver(TDdeServerClient* c)
{
    if (c->Dead)
        return;
    QByteArray rest;
    bool failed = false;
    {
        std::lock_guard lock(shared_->Lock);
        failed = c->WriteFailed;
        rest.swap(c->Handoff);
        // Counted at once: nothing may pass it on the way to the socket.
        c->Unsent += rest.size();
    }
    if (failed) {
        DropClient(c);
        return;
    }
    if (rest.isEmpty())
        return;
    // The socket object finishes it from the event loop, in order, and tells by bytesWritten.
    c->Socket->write(rest);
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
    Serve(c);
}

void TDdeSender::OnPublished()
{
    NotePass();
    {
        std::lock_guard lock(shared_->Lock);
        shared_->WakePending = false;
        DdeSendToWaitingClients(*shared_);
    }
    // By index: nothing below adds clients, and dropped ones are only marked.
    for (size_t i = 0; i < shared_->Clients.size(); ++i) {
        TDdeServerClient* c = shared_->Clients[i].get();
        if (!c->Dead)
            TakeOver(c);
    }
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
    {
        // Under the lock: the GUI thread writes to no client marked dead.
        std::lock_guard lock(shared_->Lock);
        SetReadyLocked(*shared_, *c, false);
        c->Dead = true;
    }
    Watch(c, false);
    QObject::disconnect(c->Socket, nullptr, this, nullptr);
    c->Socket->abort();   // its descriptor is free from here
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
    NotePass();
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
    // Their descriptors are free: a client kept waiting for one comes in now.
    if (listener_ && !dead.empty())
        listener_->RetryAccept();
    for (int i = 0; i < dropped; ++i)
        emit clientDisconnected();
}

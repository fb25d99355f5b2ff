#include "platform/dde/dde_sender.h"
#include "platform/dde/dde_item_text.h"
#include "platform/dde/dde_listener.h"
#include "platform/dde/dde_names.h"
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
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
    if (c.Unsent() != 0)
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

// With the lock held: the sender's watch looks at the socket for what the
// client writes and its hang-up, and for room while bytes wait for it or while
// the client's reading is watched.
void RewatchLocked(const TDdeServerShared& shared, TDdeServerClient& c)
{
    uint32_t want = EPOLLIN | EPOLLRDHUP | EPOLLET;
    if (c.Watched || c.Unsent() != 0)
        want |= EPOLLOUT;
    if (c.Events == want || shared.WatchFd < 0 || c.Dead)
        return;
    epoll_event e {};
    e.events = want;
    e.data.ptr = &c;
    if (::epoll_ctl(shared.WatchFd, c.Events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.Fd, &e) == 0)
        c.Events = want;
}

// With the lock held: gives the socket what it takes of the unsent bytes; a
// socket that fails is marked for the sending thread to drop.
void FlushLocked(const TDdeServerShared& shared, TDdeServerClient& c)
{
    while (!c.WriteFailed && c.Unsent() != 0) {
        const ssize_t n = ::send(c.Fd, c.Out.constData() + c.OutPos, size_t(c.Unsent()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            c.OutPos += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            c.WriteFailed = true;
        break;
    }
    if (c.Unsent() == 0) {
        c.Out.clear();
        c.OutPos = 0;
    }
    RewatchLocked(shared, c);
}

// With the lock held: Frame goes straight to the socket when nothing is queued
// ahead of it; what the socket does not take waits for room on it.
void SendLocked(const TDdeServerShared& shared, TDdeServerClient& c, const QByteArray& frame)
{
    if (c.WriteFailed)
        return;
    if (c.Unsent() != 0) {
        c.Out += frame;
        return;
    }
    const ssize_t n = ::send(c.Fd, frame.constData(), size_t(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        c.WriteFailed = true;
        return;
    }
    const qsizetype done = n > 0 ? qsizetype(n) : 0;
    if (done == frame.size())
        return;
    c.Out = frame;   // shared with the item's text until it is changed
    c.OutPos = done;
    RewatchLocked(shared, c);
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
        SendLocked(shared, c, newest.Frame);
        sent = true;
    }
    return sent;
}

} // namespace

bool DdeSendToWaitingClients(TDdeServerShared& shared)
{
    bool failed = false;
    for (auto& owned : shared.Clients) {
        TDdeServerClient& c = *owned;
        if (!c.Ready || c.Dead)
            continue;
        SetReadyLocked(shared, c, false);
        if (!SendNewerLocked(shared, c))
            SetReadyLocked(shared, c, true);   // another item was published
        failed = failed || c.WriteFailed;
    }
    return failed;
}

TDdeSender::TDdeSender(std::shared_ptr<TDdeServerShared> shared, const QString& service, const QString& topic)
    : shared_(std::move(shared)), service_(service), topic_(topic)
{
}

TDdeSender::~TDdeSender() { CloseWatch(); }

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
    watch_ = watch;
    {
        std::lock_guard lock(shared_->Lock);
        shared_->WatchFd = watch;
    }
    watchNotifier_ = new QSocketNotifier(qintptr(watch), QSocketNotifier::Read, this);
    connect(watchNotifier_, &QSocketNotifier::activated, this, &TDdeSender::OnWatch);
    connect(listener_, &TDdeListener::woke, this, [this] { NotePass(); });
    connect(listener_, &TDdeListener::accepted, this, &TDdeSender::OnNewConnection);
    connect(listener_, &TDdeListener::acceptPaused, this, &TDdeSender::acceptPaused);
    connect(listener_, &TDdeListener::acceptResumed, this, &TDdeSender::acceptResumed);
    return {};
}

void TDdeSender::CloseWatch()
{
    delete watchNotifier_;
    watchNotifier_ = nullptr;
    if (watch_ < 0)
        return;
    {
        std::lock_guard lock(shared_->Lock);
        shared_->WatchFd = -1;
    }
    ::close(watch_);
    watch_ = -1;
}

void TDdeSender::Shutdown()
{
    // Before every client is cut off, what the clients have sent until now
    // still counts: one that has taken all it was sent is sent the newest texts
    // it has not had, as far as its socket takes them at once (what would wait
    // for room goes with the socket).
    for (size_t i = 0; i < shared_->Clients.size(); ++i) {
        TDdeServerClient* c = shared_->Clients[i].get();
        ReadFrom(c);
        Serve(c);
    }
    std::vector<std::unique_ptr<TDdeServerClient>> clients;
    {
        std::lock_guard lock(shared_->Lock);
        clients.swap(shared_->Clients);
        shared_->ReadyClients = 0;
        shared_->WakePending = false;
    }
    CloseWatch();
    for (auto& c : clients)
        if (c->Fd >= 0)
            ::close(c->Fd);
    droppedSinceSweep_ = 0;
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
    auto owned = std::make_unique<TDdeServerClient>();
    TDdeServerClient* c = owned.get();
    c->Fd = fd;
    // Until it acknowledges a text, a client has taken one when it has read
    // it, and nothing but its reading tells.
    c->Watched = true;
    {
        std::lock_guard lock(shared_->Lock);
        RewatchLocked(*shared_, *c);
        if (c->Events == 0) {   // cannot be watched: it would never be served
            ::close(fd);
            return;
        }
        shared_->Clients.push_back(std::move(owned));
    }
    WriteFrame(c, DdeEncodeFrame(TDdeFrameKind::Welcome, service_, topic_));
    if (!c->Dead)
        emit clientConnected();
}

void TDdeSender::Watch(TDdeServerClient* c, bool on)
{
    std::lock_guard lock(shared_->Lock);
    c->Watched = on;
    RewatchLocked(*shared_, *c);
}

void TDdeSender::OnWatch()
{
    NotePass();
    epoll_event events[32];
    int n;
    while ((n = ::epoll_wait(watch_, events, 32, 0)) > 0) {
        for (int i = 0; i < n; ++i) {
            auto* c = static_cast<TDdeServerClient*>(events[i].data.ptr);
            // Dropped clients left the watch before their socket closed, and
            // stay in memory until the sweep, which runs after this.
            if (c->Dead)
                continue;
            // What it wrote before it read on counts first: an acknowledgement
            // there says that it takes texts by acknowledging them.
            if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
                ReadFrom(c);
            if (!c->Dead && (events[i].events & EPOLLOUT))
                Flush(c);
            Serve(c);
        }
        if (n < 32)
            break;
    }
}

void TDdeSender::ReadFrom(TDdeServerClient* c)
{
    char buf[16 * 1024];
    while (!c->Dead) {
        const ssize_t n = ::recv(c->Fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            DropClient(c);   // gone: what it said last changes nothing for it now
            return;
        }
        c->Reader.Append(QByteArray(buf, int(n)));
        TDdeFrame f;
        for (;;) {
            const auto r = c->Reader.Next(f);
            if (r == TDdeFrameReader::NeedMore)
                break;
            if (r == TDdeFrameReader::Damaged) {
                // The stream cannot be resynchronised: this client goes, nothing else changes.
                DropClient(c);
                return;
            }
            HandleFrame(c, f);
            if (c->Dead)
                return;
        }
        // A short read took all there was; whatever comes later is told anew.
        if (size_t(n) < sizeof(buf))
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
    DropIfFailed(c);
}

void TDdeSender::WriteFrame(TDdeServerClient* c, const QByteArray& frame)
{
    {
        std::lock_guard lock(shared_->Lock);
        SendLocked(*shared_, *c, frame);
    }
    DropIfFailed(c);
}

void TDdeSender::Flush(TDdeServerClient* c)
{
    {
        std::lock_guard lock(shared_->Lock);
        FlushLocked(*shared_, *c);
    }
    DropIfFailed(c);
}

bool TDdeSender::DropIfFailed(TDdeServerClient* c)
{
    bool failed = false;
    {
        std::lock_guard lock(shared_->Lock);
        failed = c->WriteFailed;
    }
    if (failed)
        DropClient(c);
    return failed;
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
    for (size_t i = 0; i < shared_->Clients.size(); ++i)
        if (!shared_->Clients[i]->Dead)
            DropIfFailed(shared_->Clients[i].get());
}

void TDdeSender::Refuse(TDdeServerClient* c, const QString& item, const QString& reason)
{
    {
        std::lock_guard lock(shared_->Lock);
        if (c->Unsent() > RefusalBacklogLimit)
            return;
    }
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
        c->Out.clear();
        c->OutPos = 0;
    }
    if (watch_ >= 0)
        ::epoll_ctl(watch_, EPOLL_CTL_DEL, c->Fd, nullptr);
    ::close(c->Fd);   // its descriptor is free from here
    c->Fd = -1;
    ++droppedSinceSweep_;
    // Removed later: this may run inside a loop over the clients or over what
    // the watch told.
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
    // Their descriptors are free: a client kept waiting for one comes in now.
    if (listener_ && !dead.empty())
        listener_->RetryAccept();
    for (int i = 0; i < dropped; ++i)
        emit clientDisconnected();
}

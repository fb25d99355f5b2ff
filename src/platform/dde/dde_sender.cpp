#include "platform/dde/dde_sender.h"
#include "platform/dde/dde_item_text.h"
#include "platform/dde/dde_listener.h"
#include "platform/dde/dde_names.h"
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Refusals are only courtesy: a client that floods the server without reading
// gets no more of them once this much is waiting for it.
constexpr qint64 RefusalBacklogLimit = 64 * 1024;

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

} // namespace

TDdeSender::TDdeSender(std::shared_ptr<TDdeServerShared> shared, const QString& service, const QString& topic)
    : shared_(std::move(shared)), service_(service), topic_(topic)
{
}

TDdeSender::~TDdeSender() { CloseWatch(); }

QString TDdeSender::Listen(const QString& path)
{
    const int watch = ::epoll_create1(EPOLL_CLOEXEC);
    const int deadline = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    epoll_event e {};
    e.events = EPOLLIN;
    e.data.ptr = nullptr;   // no client's
    if (watch < 0 || deadline < 0 || ::epoll_ctl(watch, EPOLL_CTL_ADD, deadline, &e) != 0) {
        for (int fd : {watch, deadline})
            if (fd >= 0)
                ::close(fd);
        return QStringLiteral("cannot watch sockets");
    }
    auto* listener = new TDdeListener(this);
    const QString error = listener->Listen(path);
    if (!error.isEmpty()) {
        delete listener;
        ::close(watch);
        ::close(deadline);
        return error;
    }
    listener_ = listener;
    watch_ = watch;
    quietDeadline_ = deadline;
    {
        std::lock_guard lock(shared_->Lock);
        shared_->WatchFd = watch;
        shared_->QuietDeadlineFd = deadline;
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
        shared_->QuietDeadlineFd = -1;
    }
    ::close(watch_);
    ::close(quietDeadline_);
    watch_ = -1;
    quietDeadline_ = -1;
}

void TDdeSender::Shutdown()
{
    // Before every client is cut off, what the clients have sent until now
    // still counts: one that has room is sent the newest texts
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
        shared_->QuietClients = 0;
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

void TDdeSender::OnNewConnection(int fd)
{
    if (!PeerIsSameUser(fd)) {
        ::close(fd);
        return;
    }
    auto owned = std::make_unique<TDdeServerClient>();
    TDdeServerClient* c = owned.get();
    c->Fd = fd;
    {
        std::lock_guard lock(shared_->Lock);
        DdeRewatchLocked(*shared_, *c);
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

void TDdeSender::OnWatch()
{
    NotePass();
    epoll_event events[32];
    int n;
    while ((n = ::epoll_wait(watch_, events, 32, 0)) > 0) {
        for (int i = 0; i < n; ++i) {
            auto* c = static_cast<TDdeServerClient*>(events[i].data.ptr);
            if (!c) {
                OnQuietDeadline();
                continue;
            }
            // Dropped clients left the watch before their socket closed, and
            // stay in memory until the sweep, which runs after this.
            if (c->Dead)
                continue;
            // What it wrote before it read on counts first: an acknowledgement
            // there says that it takes texts by acknowledging them.
            const uint32_t hangUp = EPOLLRDHUP | EPOLLHUP | EPOLLERR;
            if (events[i].events & (EPOLLIN | hangUp))
                ReadFrom(c, (events[i].events & hangUp) != 0);
            if (!c->Dead && (events[i].events & EPOLLOUT))
                Flush(c);
            Serve(c);
        }
        if (n < 32)
            break;
    }
}

void TDdeSender::OnQuietDeadline()
{
    uint64_t expired = 0;
    static_cast<void>(::read(quietDeadline_, &expired, sizeof(expired)));
    // By index: nothing below adds clients, and dropped ones are only marked.
    for (size_t i = 0; i < shared_->Clients.size(); ++i) {
        TDdeServerClient* c = shared_->Clients[i].get();
        bool quiet = false;
        {
            std::lock_guard lock(shared_->Lock);
            quiet = c->Quiet && !c->Dead;
        }
        if (quiet) {
            ReadFrom(c);
            Serve(c);
        }
    }
}

void TDdeSender::ReadFrom(TDdeServerClient* c, bool toEnd)
{
    if (c->Dead)
        return;
    std::vector<TDdeFrame> requests;
    TDdeInput in = TDdeInput::Open;
    {
        std::lock_guard lock(shared_->Lock);
        // What it says is watched from here on, until it is sent a text.
        DdeSetQuietLocked(*shared_, *c, false);
        c->HandedOver = false;
        in = DdeTakeInputLocked(*c, toEnd);
        requests.swap(c->Requests);
        DdeRewatchLocked(*shared_, *c);
    }
    for (const TDdeFrame& f : requests) {
        HandleFrame(c, f);
        if (c->Dead)
            return;
    }
    // Gone: what it said last changes nothing for it now; damaged: the stream
    // cannot be resynchronised, so this client goes and nothing else changes.
    if (in == TDdeInput::Gone)
        DropClient(c);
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
    bool known = false;
    {
        std::lock_guard lock(shared_->Lock);
        known = FindItemLocked(*shared_, key) != nullptr;
        if (known) {
            // The current text at once (again, for a second subscription).
            auto it = std::find_if(c->Subs.begin(), c->Subs.end(), [&](const auto& s) { return s.Key == key; });
            if (it == c->Subs.end())
                c->Subs.push_back({key, 0});
            else
                it->Sent = 0;
        }
    }
    if (!known) {
        Refuse(c, name, QStringLiteral("no such item"));
        return;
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
        DdeSetReadyLocked(*shared_, *c, false);
        if (c->Subs.empty() || !DdeHasRoomLocked(*c))
            return;   // its acknowledgement, its reading or its socket wakes this
        if (!DdeSendNewerLocked(*shared_, *c)) {
            // Waiting from now on; a text published before it was marked so is
            // looked for once more, since its publisher may have seen no one waiting.
            DdeSetReadyLocked(*shared_, *c, true);
            DdeSetQuietLocked(*shared_, *c, false);
            DdeRewatchLocked(*shared_, *c);   // what it asks for meanwhile wakes this
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!DdeSendNewerLocked(*shared_, *c))
                return;
            DdeSetReadyLocked(*shared_, *c, false);
        }
    }
    DropIfFailed(c);
}

void TDdeSender::WriteFrame(TDdeServerClient* c, const QByteArray& frame)
{
    {
        std::lock_guard lock(shared_->Lock);
        DdeSendLocked(*shared_, *c, frame);
    }
    DropIfFailed(c);
}

void TDdeSender::Flush(TDdeServerClient* c)
{
    {
        std::lock_guard lock(shared_->Lock);
        DdeFlushLocked(*shared_, *c);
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
    for (size_t i = 0; i < shared_->Clients.size(); ++i) {
        TDdeServerClient* c = shared_->Clients[i].get();
        if (c->Dead || DropIfFailed(c))
            continue;
        bool handed = false;
        {
            std::lock_guard lock(shared_->Lock);
            handed = c->HandedOver;
        }
        if (handed) {   // what it asked for or its leaving, read by the publisher
            ReadFrom(c);
            Serve(c);
        }
    }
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
        DdeSetReadyLocked(*shared_, *c, false);
        DdeSetQuietLocked(*shared_, *c, false);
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

#include "platform/dde/dde_server_client.h"
#include "platform/dde/dde_item_text.h"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <linux/sockios.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>

namespace {

// The kernel counts what waits in a local socket by the size of its buffers,
// hundreds of bytes each at least, and counts a buffer out in two steps, waking
// the writer between them: less than this is nothing waiting.
constexpr int NothingQueuedBelow = 64;

// Bytes written to the socket that the peer has not read yet; on a local
// socket they sit in the peer's receive queue until it reads them.
qint64 UnreadBytes(int fd)
{
    int n = 0;
    if (::ioctl(fd, SIOCOUTQ, &n) != 0)
        return 0;   // not known: counted as read, which is how sockets behave without this
    return n < NothingQueuedBelow ? 0 : n;
}

} // namespace

const std::shared_ptr<TDdeItemText>* FindItemLocked(const TDdeServerShared& shared, const QString& key)
{
    const auto it = std::find_if(shared.Items.begin(), shared.Items.end(),
                                 [&](const auto& item) { return item->HasKey(key); });
    return it == shared.Items.end() ? nullptr : &*it;
}

namespace {

// A text of one of the client's items newer than the one it was sent.
bool NewerWaitingLocked(const TDdeServerShared& shared, const TDdeServerClient& c)
{
    return std::any_of(c.Subs.begin(), c.Subs.end(), [&](const TDdeSubscription& sub) {
        const auto* item = FindItemLocked(shared, sub.Key);
        return item && (*item)->Number() > sub.Sent;
    });
}

// Moves the deadline that ends the quiet of the clients to QuietDeadlineMs
// from now, only once half of it has passed since it was last moved: it comes
// between half of it and all of it after the last text, at a call of the
// system every few texts of a fast stream instead of one per text.
void ArmQuietDeadline(TDdeServerShared& shared)
{
    if (shared.QuietDeadlineFd < 0)
        return;
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    if (shared.QuietDeadlineMovedMs != 0 && now - shared.QuietDeadlineMovedMs < QuietDeadlineMs / 2)
        return;
    shared.QuietDeadlineMovedMs = now;
    itimerspec t {};
    t.it_value.tv_sec = QuietDeadlineMs / 1000;
    t.it_value.tv_nsec = long(QuietDeadlineMs % 1000) * 1000000L;
    ::timerfd_settime(shared.QuietDeadlineFd, 0, &t, nullptr);
}

// A text went to the client: quiet when it acknowledges, has all of it in its
// socket and has asked for nothing still to be answered; a text published
// meanwhile needs the sending thread at its acknowledgement.
void AfterTextSentLocked(TDdeServerShared& shared, TDdeServerClient& c)
{
    const bool quiet = c.Acks && c.Unsent() == 0 && c.Requests.empty() && !c.HandedOver
                       && !c.WriteFailed;
    DdeSetQuietLocked(shared, c, quiet);
    if (quiet) {
        ArmQuietDeadline(shared);
        // Marked before it looks for a newer text, as a publisher writes its
        // text before it looks for quiet clients: one of the two sees the other.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (NewerWaitingLocked(shared, c))
            DdeSetQuietLocked(shared, c, false);
    }
    DdeRewatchLocked(shared, c);
}

} // namespace

void DdeRewatchLocked(const TDdeServerShared& shared, TDdeServerClient& c)
{
    uint32_t want = EPOLLRDHUP | EPOLLET;
    if (!c.Quiet)
        want |= EPOLLIN;
    // Until it acknowledges a text, a client has taken one when it has read
    // it, and nothing but its reading tells.
    if (!c.Acks || c.Unsent() != 0)
        want |= EPOLLOUT;
    if (c.Events == want || shared.WatchFd < 0 || c.Dead)
        return;
    epoll_event e {};
    e.events = want;
    e.data.ptr = &c;
    if (::epoll_ctl(shared.WatchFd, c.Events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.Fd, &e) == 0)
        c.Events = want;
}

void DdeSetReadyLocked(TDdeServerShared& shared, TDdeServerClient& c, bool ready)
{
    if (c.Ready == ready)
        return;
    c.Ready = ready;
    shared.ReadyClients.fetch_add(ready ? 1 : -1, std::memory_order_relaxed);
}

void DdeSetQuietLocked(TDdeServerShared& shared, TDdeServerClient& c, bool quiet)
{
    if (c.Quiet == quiet)
        return;
    c.Quiet = quiet;
    shared.QuietClients.fetch_add(quiet ? 1 : -1, std::memory_order_relaxed);
}

bool DdeHasRoomLocked(const TDdeServerClient& c)
{
    if (c.Unsent() != 0)
        return false;
    return c.Acks ? c.Unacked < DdeAckWindow : UnreadBytes(c.Fd) == 0;
}

void DdeFlushLocked(const TDdeServerShared& shared, TDdeServerClient& c)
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
    DdeRewatchLocked(shared, c);
}

void DdeSendLocked(const TDdeServerShared& shared, TDdeServerClient& c, const QByteArray& frame)
{
    if (c.WriteFailed)
        return;
    if (c.Unsent() != 0) {
        c.Out += frame;
        return;
    }
    // Not through the flush: a text that goes whole leaves the watch as it is,
    // which the caller sets once for what the text makes of the client.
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
    DdeRewatchLocked(shared, c);
}

bool DdeSendNewerLocked(TDdeServerShared& shared, TDdeServerClient& c)
{
    bool sent = false;
    for (TDdeSubscription& sub : c.Subs) {
        const auto* item = FindItemLocked(shared, sub.Key);
        TDdeItemText::Newest newest;
        if (!item || !(*item)->TakeNewerThan(sub.Sent, newest))
            continue;   // an item gone meanwhile has nothing more to send
        ++c.Unacked;
        sub.Sent = newest.Number;
        DdeSendLocked(shared, c, newest.Frame);
        sent = true;
    }
    if (sent)
        AfterTextSentLocked(shared, c);
    return sent;
}

TDdeInput DdeTakeInputLocked(TDdeServerClient& c, bool toEnd)
{
    if (c.Reader.IsDamaged())
        return TDdeInput::Gone;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(c.Fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return TDdeInput::Open;
        if (n <= 0)
            return TDdeInput::Gone;
        c.Reader.Append(buf, n);
        TDdeFrame f;
        for (;;) {
            // Acknowledgements, nearly all it sends, are counted without their names read.
            if (c.Reader.SkipWhole(TDdeFrameKind::Ack)) {
                // More acknowledgements than texts sent change nothing; from the
                // first on, its acknowledgements tell when it has taken a text.
                c.Acks = true;
                if (c.Unacked > 0)
                    --c.Unacked;
                continue;
            }
            const TDdeFrameReader::Result r = c.Reader.Next(f);
            if (r == TDdeFrameReader::Damaged)
                return TDdeInput::Gone;
            if (r == TDdeFrameReader::NeedMore)
                break;
            c.Requests.push_back(std::move(f));
        }
        if (size_t(n) < sizeof(buf) && !toEnd)
            return TDdeInput::Open;   // all there was; what comes later is told anew
    }
}

bool DdeSendToWaitingClients(TDdeServerShared& shared)
{
    bool failed = false;
    for (auto& owned : shared.Clients) {
        TDdeServerClient& c = *owned;
        if (!c.Ready || c.Dead)
            continue;
        DdeSetReadyLocked(shared, c, false);
        if (!DdeSendNewerLocked(shared, c)) {
            DdeSetReadyLocked(shared, c, true);   // another item was published
            DdeRewatchLocked(shared, c);
        }
        failed = failed || c.WriteFailed;
    }
    return failed;
}

bool DdeTakeQuietAcknowledgements(TDdeServerShared& shared)
{
    bool handOver = false;
    for (auto& owned : shared.Clients) {
        TDdeServerClient& c = *owned;
        if (!c.Quiet || c.Dead)
            continue;
        // Quiet no more until it is sent a text; the watch is set then, or below.
        DdeSetQuietLocked(shared, c, false);
        if (!c.Subs.empty() && DdeHasRoomLocked(c)) {
            // What it said waits for the read that a full window makes.
            DdeSetReadyLocked(shared, c, true);
            continue;
        }
        const TDdeInput in = DdeTakeInputLocked(c, false);
        if (in == TDdeInput::Gone || !c.Requests.empty()) {
            c.HandedOver = true;
            handOver = true;
        } else if (!c.Subs.empty() && DdeHasRoomLocked(c)) {
            DdeSetReadyLocked(shared, c, true);
            continue;
        }
        // Slow, leaving or asking: the sending thread sees to it.
        DdeRewatchLocked(shared, c);
    }
    return handOver;
}

#pragma once
// The clients of a DDE server conversation as the publishing (GUI) thread and
// the sending thread both handle them: each on a plain non-blocking socket,
// with what it is subscribed to, what waits to go to it and what it has said,
// all changed with the lock of the shared state held.
//
// A client that acknowledges its texts may have DdeAckWindow of them under
// way: it is sent the newest text while it has acknowledged all but fewer than
// that many, so a publisher need not read its acknowledgements at every text.
// A client that acknowledges its texts and has some under way is quiet: the
// sending thread's watch does not look at what it writes, and a publication
// that finds its window full reads its acknowledgements (all that came, in
// one read) on the publishing thread, which then sends it the new text at
// once. So a client that keeps up costs the sending thread no wake-up at all,
// and the publisher one read every few texts. What is not an acknowledgement, a missing
// acknowledgement (a slow client) and a link that failed go back to the
// sending thread; a client still quiet QuietDeadlineMs after the last text
// sent to one (half of it at least) is looked at by the sending thread, so
// that what it asks for after the last publication is answered then.
#include "platform/dde/dde_frame.h"
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TDdeItemText;

inline constexpr int QuietDeadlineMs = 60;
// One read of acknowledgements per this many texts of a fast stream; a client
// that falls behind has at most this many older texts before the newest.
inline constexpr int64_t DdeAckWindow = 16;

// One subscription of a client: the item's key and the number of the last
// text of it that went to the client (0: none yet).
struct TDdeSubscription {
    QString Key;
    uint64_t Sent = 0;
};

// One connected client. The sending thread owns it; its fields change only
// with the lock of the shared state held.
struct TDdeServerClient {
    int Fd = -1;
    TDdeFrameReader Reader{DdeMaxClientFrameBody};
    std::vector<TDdeFrame> Requests;   // read and not handled yet (no acknowledgements)
    uint32_t Events = 0;    // what the sender's watch looks for on the socket
    bool Quiet = false;     // a text under way whose acknowledgement the publisher reads
    bool HandedOver = false;   // the publisher read something for the sending thread
    std::vector<TDdeSubscription> Subs;
    QByteArray Out;         // bytes the socket has not taken yet, from OutPos on
    qsizetype OutPos = 0;
    bool WriteFailed = false;
    bool Acks = false;      // has acknowledged a text
    int64_t Unacked = 0;    // texts sent and not acknowledged
    bool Ready = false;     // has room and waits for a newer text
    bool Dead = false;

    qsizetype Unsent() const { return Out.size() - OutPos; }
};

// What the GUI thread and the sending thread share, under Lock.
struct TDdeServerShared {
    std::mutex Lock;
    std::vector<std::shared_ptr<TDdeItemText>> Items;
    std::vector<std::unique_ptr<TDdeServerClient>> Clients;
    // The sender's watch of the client sockets (epoll; -1 while closed), and
    // the deadline in it that ends the quiet of the clients.
    int WatchFd = -1;
    int QuietDeadlineFd = -1;
    int64_t QuietDeadlineMovedMs = 0;   // on the steady clock; 0: not yet
    // Clients with Ready (and with Quiet) set: a publication looks at them.
    // Changed under Lock; a publisher reads them first without, so that it
    // takes Lock only for them.
    std::atomic<int> ReadyClients{0};
    std::atomic<int> QuietClients{0};
    bool WakePending = false;
    // Handler passes of the sending thread: each is one wake-up at most.
    std::atomic<uint64_t> SenderPasses{0};
};

// Everything below runs with Shared's lock held.

// The watch looks at the socket for its hang-up, for what the client writes
// unless it is quiet, and for room while bytes wait for it or while its
// reading is watched.
void DdeRewatchLocked(const TDdeServerShared& shared, TDdeServerClient& c);
void DdeSetReadyLocked(TDdeServerShared& shared, TDdeServerClient& c, bool ready);
void DdeSetQuietLocked(TDdeServerShared& shared, TDdeServerClient& c, bool quiet);
// The client may be sent a text: its socket holds nothing of ours, and an
// acknowledging client has room in its window, any other has read every byte.
bool DdeHasRoomLocked(const TDdeServerClient& c);
// The item clients ask for by Key, or null.
const std::shared_ptr<TDdeItemText>* FindItemLocked(const TDdeServerShared& shared, const QString& key);

// Gives the socket what it takes of the unsent bytes; a socket that fails is
// marked for the sending thread to drop.
void DdeFlushLocked(const TDdeServerShared& shared, TDdeServerClient& c);
// Frame goes straight to the socket when nothing is queued ahead of it; what
// the socket does not take waits for room on it.
void DdeSendLocked(const TDdeServerShared& shared, TDdeServerClient& c, const QByteArray& frame);
// Sends the client the newest text of each of its items that it has not been
// sent; false when there was none.
bool DdeSendNewerLocked(TDdeServerShared& shared, TDdeServerClient& c);

enum class TDdeInput { Open, Gone };
// Reads what the client sent: acknowledgements count at once, everything else
// waits in Requests. Gone: the client closed its end or sent damaged frames.
// ToEnd: reads until nothing is left, also after a short read (a hang-up was seen).
TDdeInput DdeTakeInputLocked(TDdeServerClient& c, bool toEnd);

// After an item's text was replaced (on the publishing thread for one waiting
// client, on the sending thread for several): sends the clients that wait for
// a text the newest of their items. True when a socket failed and the sending
// thread must drop its client.
bool DdeSendToWaitingClients(TDdeServerShared& shared);
// On the publishing thread, before DdeSendToWaitingClients: makes waiting
// clients of the quiet ones with room in their window, and takes the
// acknowledgements of the others, making waiting clients of those that have
// room then. True when the sending thread must take over a client (it asked
// for something, or left).
bool DdeTakeQuietAcknowledgements(TDdeServerShared& shared);

#pragma once
// The sending side of a DDE server conversation. It runs on a thread of its
// own, as the operating system's delivery of DDE texts would, so that texts
// reach the clients while the publishing (GUI) thread repaints or works:
// it accepts the clients, answers their requests and sends each one the
// newest text of its items whenever it has taken the last. The clients are
// plain sockets in one watch of its own, so a wake-up costs a look at the
// sockets that have something to tell and no more. The GUI thread
// publishes by replacing an item's text and sends it at once to a client that
// waits for one (DdeSendToWaitingClients); this thread sleeps until a client
// says or shows that it has taken a text, a socket has room for what is
// queued for it, a client connects or writes, or the GUI thread hands it
// several waiting clients or a failed socket.
#include "platform/dde/dde_frame.h"
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QSocketNotifier;
class TDdeItemText;
class TDdeListener;

// One subscription of a client: the item's key and the number of the last
// text of it that went to the client (0: none yet).
struct TDdeSubscription {
    QString Key;
    uint64_t Sent = 0;
};

// One connected client, on a plain non-blocking socket. The sending thread
// owns it and reads from it; the fields from Events on change only with the
// lock of the shared state held, under which the GUI thread reads them and
// writes to the socket of a client that is Ready (the only time it does).
struct TDdeServerClient {
    int Fd = -1;
    TDdeFrameReader Reader{DdeMaxClientFrameBody};   // the sending thread's alone
    uint32_t Events = 0;    // what the sender's watch looks for on the socket
    bool Watched = false;   // its reading is watched (until it acknowledges)
    std::vector<TDdeSubscription> Subs;
    QByteArray Out;         // bytes the socket has not taken yet, from OutPos on
    qsizetype OutPos = 0;
    bool WriteFailed = false;
    bool Acks = false;      // has acknowledged a text
    int64_t Unacked = 0;    // texts sent and not acknowledged
    bool Ready = false;     // has taken everything and waits for a newer text
    bool Dead = false;

    qsizetype Unsent() const { return Out.size() - OutPos; }
};

// What the GUI thread and the sending thread share, under Lock.
struct TDdeServerShared {
    std::mutex Lock;
    std::vector<std::shared_ptr<TDdeItemText>> Items;
    std::vector<std::unique_ptr<TDdeServerClient>> Clients;
    // The sender's watch of the client sockets (epoll; -1 while closed): a
    // socket left with unsent bytes is watched for room from either thread.
    int WatchFd = -1;
    // Clients with Ready set: a publication sends to them. Changed under Lock;
    // a publisher reads it first without, so that it takes Lock only for them.
    std::atomic<int> ReadyClients{0};
    bool WakePending = false;
    // Handler passes of the sending thread: each is one wake-up at most.
    std::atomic<uint64_t> SenderPasses{0};

    std::vector<std::shared_ptr<TDdeItemText>> ItemsNow()
    {
        std::lock_guard lock(Lock);
        return Items;
    }
};

// With Shared's lock held, after an item's text was replaced (on the
// publishing thread for one waiting client, on the sending thread for several):
// sends the clients that wait for a text the newest of their items; what a
// socket does not take at once it sends when the socket has room. True when a
// socket failed and the sending thread must drop its client.
bool DdeSendToWaitingClients(TDdeServerShared& shared);

class TDdeSender : public QObject {
    Q_OBJECT
public:
    TDdeSender(std::shared_ptr<TDdeServerShared> shared, const QString& service, const QString& topic);
    ~TDdeSender() override;

    // These run on the sending thread.
    // Serves the socket at Path; the error text, or empty when it serves.
    QString Listen(const QString& path);
    // Drops every client and stops serving (the socket file goes).
    void Shutdown();
    // The GUI thread handed over clients waiting for a new text, what a socket
    // did not take, or a failed socket.
    void OnPublished();

signals:
    void clientConnected();
    void clientDisconnected();
    // No descriptor was free for a new client (Reason: the system's); the
    // socket and the clients stay, and accepting goes on when one is.
    void acceptPaused(const QString& reason);
    void acceptResumed();

private:
    void OnNewConnection(int fd);
    // The watch of the client sockets has something to tell.
    void OnWatch();
    // Reads what the client sent and handles it; drops a client that left.
    void ReadFrom(TDdeServerClient* c);
    void HandleFrame(TDdeServerClient* c, const TDdeFrame& f);
    void Subscribe(TDdeServerClient* c, const QString& name);
    void Unsubscribe(TDdeServerClient* c, const QString& key);
    // Sends a client that has taken everything the newest texts of its items,
    // or marks it as waiting for one.
    void Serve(TDdeServerClient* c);
    void WriteFrame(TDdeServerClient* c, const QByteArray& frame);
    // Gives the socket what it has room for of the client's unsent bytes.
    void Flush(TDdeServerClient* c);
    // Drops the client when a write to its socket failed; true when it did.
    bool DropIfFailed(TDdeServerClient* c);
    void Watch(TDdeServerClient* c, bool on);
    void NotePass() { shared_->SenderPasses.fetch_add(1, std::memory_order_relaxed); }
    void Refuse(TDdeServerClient* c, const QString& item, const QString& reason);
    void DropClient(TDdeServerClient* c);
    void SweepDeadClients();
    void CloseWatch();
    std::shared_ptr<TDdeItemText> FindItem(const QString& key) const;

    std::shared_ptr<TDdeServerShared> shared_;
    QString service_;
    QString topic_;
    TDdeListener* listener_ = nullptr;
    // The client sockets, edge-triggered: what a client writes, its hang-up,
    // room on a socket that holds unsent bytes, and, while a client is
    // watched, each buffer it reads of what it was sent (never while it stalls).
    int watch_ = -1;
    QSocketNotifier* watchNotifier_ = nullptr;
    bool sweepQueued_ = false;
    int droppedSinceSweep_ = 0;
};

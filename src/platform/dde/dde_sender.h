#pragma once
// The sending side of a DDE server conversation. It runs on a thread of its
// own, as the operating system's delivery of DDE texts would, so that texts
// reach the clients while the publishing (GUI) thread repaints or works:
// it accepts the clients, answers their requests and sends each one the
// newest text of its items whenever it has room for one. The clients are
// plain sockets in one watch of its own, so a wake-up costs a look at the
// sockets that have something to tell and no more. The GUI thread
// publishes by replacing an item's text and sends it at once to a client that
// waits for one or has room in its window (dde_server_client.h); this
// thread sleeps until a client that is not quiet says or shows that it has
// taken a text, a socket has room for what is queued for it, a client
// connects, writes or leaves, the quiet of the clients ends, or the GUI thread
// hands it several waiting clients, a failed socket or what a client asked.
#include "platform/dde/dde_server_client.h"
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;
class TDdeItemText;
class TDdeListener;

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
    // ToEnd: reads until nothing is left (a hang-up was seen).
    void ReadFrom(TDdeServerClient* c, bool toEnd = true);
    // No text has gone to a quiet client for a while: what they said is read now.
    void OnQuietDeadline();
    void HandleFrame(TDdeServerClient* c, const TDdeFrame& f);
    void Subscribe(TDdeServerClient* c, const QString& name);
    void Unsubscribe(TDdeServerClient* c, const QString& key);
    // Sends a client that has room the newest texts of its items,
    // or marks it as waiting for one.
    void Serve(TDdeServerClient* c);
    void WriteFrame(TDdeServerClient* c, const QByteArray& frame);
    // Gives the socket what it has room for of the client's unsent bytes.
    void Flush(TDdeServerClient* c);
    // Drops the client when a write to its socket failed; true when it did.
    bool DropIfFailed(TDdeServerClient* c);
    void NotePass() { shared_->SenderPasses.fetch_add(1, std::memory_order_relaxed); }
    void Refuse(TDdeServerClient* c, const QString& item, const QString& reason);
    void DropClient(TDdeServerClient* c);
    void SweepDeadClients();
    void CloseWatch();

    std::shared_ptr<TDdeServerShared> shared_;
    QString service_;
    QString topic_;
    TDdeListener* listener_ = nullptr;
    // The client sockets, edge-triggered: what a client writes, its hang-up,
    // room on a socket that holds unsent bytes, and, while a client is
    // watched, each buffer it reads of what it was sent (never while it stalls).
    int watch_ = -1;
    int quietDeadline_ = -1;   // a one-shot timer in the watch
    QSocketNotifier* watchNotifier_ = nullptr;
    bool sweepQueued_ = false;
    int droppedSinceSweep_ = 0;
};

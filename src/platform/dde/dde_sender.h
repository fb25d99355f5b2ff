#pragma once
// The sending side of a DDE server conversation. It runs on a thread of its
// own, as the operating system's delivery of DDE texts would, so that texts
// reach the clients while the publishing (GUI) thread repaints or works:
// it accepts the clients, answers their requests and sends each one the
// newest text of its items whenever it has taken the last. The GUI thread
// publishes by replacing an item's text and wakes this thread only when a
// client is waiting for a text.
#include "platform/dde/dde_frame.h"
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QTimer;
class TDdeItemText;

// One subscription of a client: the item's key and the number of the last
// text of it that went to the client (0: none yet).
struct TDdeSubscription {
    QString Key;
    uint64_t Sent = 0;
};

// One connected client. The sending thread owns it and its socket; it
// changes Dead, Ready, Subs and Unsent only with the lock of the shared state
// held, which the GUI thread takes to read them.
struct TDdeServerClient {
    QLocalSocket* Socket = nullptr;
    TDdeFrameReader Reader{DdeMaxClientFrameBody};
    std::vector<TDdeSubscription> Subs;
    qint64 Unsent = 0;      // bytes the socket object holds for the client
    bool Acks = false;      // has acknowledged a text
    int64_t Unacked = 0;    // texts sent and not acknowledged
    bool Ready = false;     // has taken everything and waits for a newer text
    bool Dead = false;
};

// What the GUI thread and the sending thread share, under Lock.
struct TDdeServerShared {
    std::mutex Lock;
    std::vector<std::shared_ptr<TDdeItemText>> Items;
    std::vector<std::unique_ptr<TDdeServerClient>> Clients;
    int ReadyClients = 0;   // clients with Ready set: a publication wakes the sender
    bool WakePending = false;

    std::vector<std::shared_ptr<TDdeItemText>> ItemsNow()
    {
        std::lock_guard lock(Lock);
        return Items;
    }
};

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
    // Something was published while a client waited: it gets the newest text.
    void OnPublished();

signals:
    void clientConnected();
    void clientDisconnected();

private:
    void OnNewConnection();
    void OnReadyRead(TDdeServerClient* c);
    void OnBytesWritten(TDdeServerClient* c);
    void HandleFrame(TDdeServerClient* c, const TDdeFrame& f);
    void Subscribe(TDdeServerClient* c, const QString& name);
    void Unsubscribe(TDdeServerClient* c, const QString& key);
    // Sends a client that has taken everything the newest texts of its items,
    // or marks it as waiting for one.
    void Serve(TDdeServerClient* c);
    bool SendNewer(TDdeServerClient* c);
    void SetReady(TDdeServerClient* c, bool ready);
    void WriteFrame(TDdeServerClient* c, const QByteArray& frame);
    void NoteUnsent(TDdeServerClient* c);
    void OnDrainPoll();
    void Refuse(TDdeServerClient* c, const QString& item, const QString& reason);
    void DropClient(TDdeServerClient* c);
    void SweepDeadClients();
    std::shared_ptr<TDdeItemText> FindItem(const QString& key) const;

    std::shared_ptr<TDdeServerShared> shared_;
    QString service_;
    QString topic_;
    QLocalServer* server_ = nullptr;
    QTimer* drainPoll_ = nullptr;
    bool sweepQueued_ = false;
    int droppedSinceSweep_ = 0;
};

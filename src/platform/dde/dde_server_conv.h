#pragma once
// The server side of a DDE conversation: one topic of one service, served on a
// local socket that only the same user can reach. Clients subscribe to items
// (TDdeServerItem) and receive the item's text at once and at every
// publication; the link is one-way, so everything else a client sends (but
// its acknowledgement of a text) is refused and changes nothing. Each text is encoded once per publication and
// the same bytes go to every client. A client that has not read what it was
// sent gets nothing more until it has; then, at the next look (within a
// millisecond), it gets the newest text of each item, so a slow reader costs
// the newest text per item and never a backlog. Texts published faster than
// the looks come wait for the next look in the same way. A client that
// acknowledges its texts (as TDdeClientConv does) is not looked at: it is sent
// the newest text as soon as it has acknowledged the last, so it gets texts as
// fast as it takes them, and a publication costs nothing for it meanwhile.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QLocalServer;
class QTimer;
class TDdeServerItem;
struct TDdeServerClient;
struct TDdeFrame;

class TDdeServerConv : public QObject {
    Q_OBJECT
public:
    // Serves Topic under the running program's service name (its executable's name).
    explicit TDdeServerConv(const QString& topic, QObject* parent = nullptr);
    TDdeServerConv(const QString& service, const QString& topic, QObject* parent = nullptr);
    ~TDdeServerConv() override;

    QString Service() const { return service_; }
    QString Topic() const { return topic_; }
    // Names may change only while the conversation is closed; false otherwise.
    bool SetService(const QString& service);
    bool SetTopic(const QString& topic);

    // Starts serving. False (see ErrorString) when a name is empty, another
    // live server has the same service and topic, or the socket cannot be made.
    // A socket file left behind by a server that died is replaced.
    bool Open();
    // Stops serving and drops every client; the items keep their texts.
    void Close();
    bool IsOpen() const { return server_ != nullptr; }
    QString ErrorString() const { return error_; }
    QString SocketPath() const { return path_; }

    int ClientCount() const;
    // Clients subscribed to at least one item: those a publication reaches.
    int SubscriberCount() const;
    // Bytes held for the clients: their sockets' unsent data plus pending texts
    // (which makes the texts that are still to be made).
    qint64 BufferedBytes() const;
    TDdeServerItem* FindItem(const QString& name) const;

signals:
    void clientConnected();
    void clientDisconnected();

private:
    friend class TDdeServerItem;
    void AttachItem(TDdeServerItem* item);
    void DetachItem(TDdeServerItem* item);
    void Publish(const TDdeServerItem* item);

    void OnNewConnection();
    void OnReadyRead(TDdeServerClient* c);
    void OnBytesWritten(TDdeServerClient* c);
    void HandleFrame(TDdeServerClient* c, const TDdeFrame& f);
    void SendText(TDdeServerClient* c, const TDdeServerItem* item);
    // Keeps the item's text to send at the next look (the newest it has then).
    void Hold(TDdeServerClient* c, const QString& key);
    // Reads what a client has sent (its acknowledgements) without waiting for the event loop.
    void TakeWaitingInput(TDdeServerClient* c);
    TDdeServerItem* FindItemByKey(const QString& key) const;
    void Write(TDdeServerClient* c, const QByteArray& frame);
    void SendPending(TDdeServerClient* c);
    void OnDrainPoll();
    void Refuse(TDdeServerClient* c, const QString& item, const QString& reason);
    void DropClient(TDdeServerClient* c);
    void SweepDeadClients();
    void Fail(const QString& error);

    QString service_;
    QString topic_;
    QString path_;
    QString error_;
    QLocalServer* server_ = nullptr;
    QTimer* drainPoll_ = nullptr;
    QElapsedTimer sinceLook_;   // since a publication last went to the clients (none yet: invalid)
    std::vector<std::unique_ptr<TDdeServerClient>> clients_;
    std::vector<TDdeServerItem*> items_;
    bool sweepQueued_ = false;
    int droppedSinceSweep_ = 0;
};

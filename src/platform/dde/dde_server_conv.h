#pragma once
// The server side of a DDE conversation: one topic of one service, served on a
// local socket that only the same user can reach. Clients subscribe to items
// (TDdeServerItem) and receive the item's text at once and at every
// publication; the link is one-way, so everything else a client sends (but
// its acknowledgement of a text) is refused and changes nothing.
// The clients are served by a thread of the conversation's own (TDdeSender),
// so they get their texts while the thread that publishes is busy. A
// publication replaces the item's text and goes at once only to the clients
// that have room for it: each of the others is sent the newest text of its
// items as soon as it has room, so a slow reader costs the newest text per
// item and never a backlog, and texts published faster than a client takes
// them reach it as the newest one. A client that acknowledges its texts (as
// TDdeClientConv does) has room while fewer than DdeAckWindow of its texts
// are not acknowledged (dde_server_client.h); one that does not, when it has
// read what it was sent.
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QThread;
class TDdeSender;
class TDdeItemText;
class TDdeServerItem;
struct TDdeServerShared;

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
    bool IsOpen() const { return sender_ != nullptr; }
    // New clients wait for a free descriptor (see acceptPaused).
    bool AcceptPaused() const { return acceptPaused_; }
    QString ErrorString() const { return error_; }
    QString SocketPath() const { return path_; }

    int ClientCount() const;
    // Clients subscribed to at least one item: those a publication reaches.
    int SubscriberCount() const;
    // Bytes held for the clients: what their sockets have not sent yet plus
    // the newest texts not sent yet (which makes the texts still to be made).
    qint64 BufferedBytes() const;
    TDdeServerItem* FindItem(const QString& name) const;
    // Handler passes of the sending thread since the conversation was made:
    // how often something woke it.
    uint64_t SenderPasses() const;

signals:
    void clientConnected();
    void clientDisconnected();
    // The program had no descriptor free for a new client: the socket and the
    // clients stay, and new clients are taken again once one is free (Resumed).
    // Each is said once per spell, also in the log.
    void acceptPaused(const QString& notice);
    void acceptResumed(const QString& notice);

private:
    friend class TDdeServerItem;
    template <class C, class I> friend void DdeRebind(C*&, C*, I*);
    void AttachItem(TDdeServerItem* item);
    void DetachItem(TDdeServerItem* item);
    // Text's item was published: sends it to a client waiting for a text, or
    // wakes the sender for several.
    void Publish(TDdeItemText& Text);
    void Fail(const QString& error);

    QString service_;
    QString topic_;
    QString path_;
    QString error_;
    std::shared_ptr<TDdeServerShared> shared_;
    std::unique_ptr<QThread> thread_;
    TDdeSender* sender_ = nullptr;   // lives on thread_ while open
    std::vector<TDdeServerItem*> items_;
    bool acceptPaused_ = false;
};

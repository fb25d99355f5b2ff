#pragma once
// The client side of a DDE conversation: a link to a service + topic (names
// compared without regard to case). Client items (TDdeClientItem) bound to the
// conversation subscribe to their items while the link is open and receive
// each text the server publishes. A server that goes away closes the link and
// is reported by linkClosed; it never takes the client down.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <vector>
#include "platform/dde/dde_frame.h"

class QLocalSocket;
class TDdeClientItem;

// Manual: the link opens by OpenLink. Automatic: SetLink opens it as well.
enum TDataMode { ddeAutomatic, ddeManual };

class TDdeClientConv : public QObject {
    Q_OBJECT
public:
    explicit TDdeClientConv(QObject* parent = nullptr);
    ~TDdeClientConv() override;

    TDataMode ConnectMode() const { return mode_; }
    void SetConnectMode(TDataMode mode) { mode_ = mode; }

    // Names the server; closes an open link first. False when a name is empty;
    // in automatic mode also the result of opening the link.
    bool SetLink(const QString& service, const QString& topic);
    // Connects to the server named by SetLink. False (see ErrorString) when no
    // link is set or no such server is running. True when already open.
    bool OpenLink();
    // Ends the link; true when a link was open. linkClosed follows.
    bool CloseLink();

    bool IsOpen() const { return socket_ != nullptr; }
    QString DdeService() const { return service_; }
    QString DdeTopic() const { return topic_; }
    QString ErrorString() const { return error_; }

signals:
    void linkOpened();
    // The link ended: closed here, the server went away or spoke nonsense.
    void linkClosed();
    // The server refused a request (a subscription to an unknown item).
    void refused(const QString& item, const QString& reason);

private:
    friend class TDdeClientItem;
    template <class C, class I> friend void DdeRebind(C*&, C*, I*);
    void AttachItem(TDdeClientItem* item);
    void DetachItem(TDdeClientItem* item);
    void SyncSubscriptions();

    void OnReadyRead();
    void OnDisconnected();
    bool ProcessFrames();   // false when the link was closed meanwhile
    void HandleFrame(const TDdeFrame& f);
    // Tells the server that the text of Item has been taken.
    void Acknowledge(const QString& item);
    void Shut(const QString& error);

    TDataMode mode_ = ddeManual;
    QString service_;
    QString topic_;
    QString error_;
    QLocalSocket* socket_ = nullptr;
    TDdeFrameReader reader_;
    bool welcomed_ = false;
    QSet<QString> subscribed_;
    std::vector<QPointer<TDdeClientItem>> items_;
};

#include "platform/dde/dde_client_conv.h"
#include "platform/dde/dde_client_item.h"
#include "platform/dde/dde_names.h"
#include <QLocalSocket>
#include <algorithm>

TDdeClientConv::TDdeClientConv(QObject* parent)
    : QObject(parent)
{
}

TDdeClientConv::~TDdeClientConv()
{
    // No signals from a dying object: just let go of the socket and the items.
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
        delete socket_;
        socket_ = nullptr;
    }
    for (auto& item : items_)
        if (item)
            item->conv_ = nullptr;
    items_.clear();
}

bool TDdeClientConv::SetLink(const QString& service, const QString& topic)
{
    CloseLink();
    error_.clear();
    if (service.trimmed().isEmpty() || topic.trimmed().isEmpty()) {
        error_ = QStringLiteral("DDE service and topic must not be empty");
        service_.clear();
        topic_.clear();
        return false;
    }
    service_ = service;
    topic_ = topic;
    if (mode_ == ddeAutomatic)
        return OpenLink();
    return true;
}

bool TDdeClientConv::OpenLink()
{
    if (IsOpen())
        return true;
    error_.clear();
    if (service_.isEmpty() || topic_.isEmpty()) {
        error_ = QStringLiteral("No DDE link set");
        return false;
    }
    QString err;
    const QString path = DdeSocketPath(service_, topic_, &err);
    if (path.isEmpty()) {
        error_ = err;
        return false;
    }
    auto* sock = new QLocalSocket(this);
    sock->connectToServer(path);
    // A local connect completes at once unless the server's backlog is full.
    if (sock->state() != QLocalSocket::ConnectedState && !sock->waitForConnected(1000)) {
        error_ = QStringLiteral("No DDE server for service \"%1\" topic \"%2\"").arg(service_, topic_);
        sock->abort();
        delete sock;
        return false;
    }
    socket_ = sock;
    reader_ = TDdeFrameReader();
    welcomed_ = false;
    subscribed_.clear();
    connect(sock, &QLocalSocket::readyRead, this, &TDdeClientConv::OnReadyRead);
    connect(sock, &QLocalSocket::disconnected, this, &TDdeClientConv::OnDisconnected);
    connect(sock, &QLocalSocket::errorOccurred, this, &TDdeClientConv::OnDisconnected);
    SyncSubscriptions();
    if (!IsOpen())
        return false;   // the server went away while being asked
    emit linkOpened();
    return true;
}

bool TDdeClientConv::CloseLink()
{
    if (!IsOpen())
        return false;
    Shut(QString());
    return true;
}

void TDdeClientConv::Shut(const QString& error)
{
    if (!socket_)
        return;
    QLocalSocket* sock = socket_;
    socket_ = nullptr;
    subscribed_.clear();
    welcomed_ = false;
    QObject::disconnect(sock, nullptr, this, nullptr);
    sock->abort();
    sock->deleteLater();   // this may run inside one of its signals
    if (!error.isEmpty())
        error_ = error;
    emit linkClosed();
}

void TDdeClientConv::AttachItem(TDdeClientItem* item)
{
    items_.emplace_back(item);
    SyncSubscriptions();
}

void TDdeClientConv::DetachItem(TDdeClientItem* item)
{
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [item](const QPointer<TDdeClientItem>& p) { return !p || p == item; }),
                 items_.end());
    SyncSubscriptions();
}

void TDdeClientConv::SyncSubscriptions()
{
    if (!socket_)
        return;
    QSet<QString> wanted;
    QStringList names;   // as the items spell them, one per key
    for (const auto& item : items_)
        if (item && !item->DdeItem().isEmpty()) {
            const QString key = DdeNameKey(item->DdeItem());
            if (!wanted.contains(key)) {
                wanted.insert(key);
                names << item->DdeItem();
            }
        }
    QByteArray out;
    for (const QString& name : names)
        if (!subscribed_.contains(DdeNameKey(name)))
            out += DdeEncodeFrame(TDdeFrameKind::Subscribe, name);
    for (const QString& key : std::as_const(subscribed_))
        if (!wanted.contains(key))
            out += DdeEncodeFrame(TDdeFrameKind::Unsubscribe, key);
    subscribed_ = wanted;
    if (out.isEmpty())
        return;
    socket_->write(out);
    socket_->flush();
}

void TDdeClientConv::OnReadyRead()
{
    if (!socket_)
        return;
    reader_.Append(socket_->readAll());
    ProcessFrames();
}

bool TDdeClientConv::ProcessFrames()
{
    QLocalSocket* const sock = socket_;
    TDdeFrame f;
    while (socket_ == sock && socket_) {
        const auto r = reader_.Next(f);
        if (r == TDdeFrameReader::NeedMore)
            return true;
        if (r == TDdeFrameReader::Damaged) {
            Shut(QStringLiteral("Damaged data from the DDE server"));
            return false;
        }
        HandleFrame(f);   // may close the link (a handler of onChange, or a wrong greeting)
    }
    return false;
}

void TDdeClientConv::HandleFrame(const TDdeFrame& f)
{
    if (!welcomed_) {
        if (TDdeFrameKind(f.Kind) != TDdeFrameKind::Welcome || !DdeSameName(f.Item, service_)
            || !DdeSameName(f.Data, topic_)) {
            Shut(QStringLiteral("The server at the DDE socket is not service \"%1\" topic \"%2\"")
                     .arg(service_, topic_));
            return;
        }
        welcomed_ = true;
        return;
    }
    switch (TDdeFrameKind(f.Kind)) {
    case TDdeFrameKind::Text: {
        const QString key = DdeNameKey(f.Item);
        if (!subscribed_.contains(key)) {
            Acknowledge(f.Item);   // a text still under way when its item was dropped
            return;
        }
        // A copy: a handler may rebind or delete items.
        const std::vector<QPointer<TDdeClientItem>> items = items_;
        QLocalSocket* const sock = socket_;
        for (const auto& item : items) {
            if (socket_ != sock)
                return;
            if (item && item->conv_ == this && DdeNameKey(item->DdeItem()) == key)
                item->Receive(f.Data);
        }
        Acknowledge(f.Item);
        return;
    }
    case TDdeFrameKind::Refusal:
        subscribed_.remove(DdeNameKey(f.Item));   // not subscribed after all; a later change asks again
        emit refused(f.Item, f.Data);
        return;
    default:
        return;   // nothing else is meant for a client; ignoring it harms nothing
    }
}

void TDdeClientConv::Acknowledge(const QString& item)
{
    // Taken, handlers and all: the server sends the newest text only now, so a
    // client that is slow to take texts gets fewer of them, not a backlog.
    if (!socket_ || socket_->state() != QLocalSocket::ConnectedState)
        return;
    socket_->write(DdeEncodeFrame(TDdeFrameKind::Ack, item));
    socket_->flush();
}

void TDdeClientConv::OnDisconnected()
{
    if (!socket_)
        return;
    // Texts that arrived just before the server left still count.
    reader_.Append(socket_->readAll());
    if (!ProcessFrames())
        return;
    Shut(QStringLiteral("The DDE server closed the link"));
}

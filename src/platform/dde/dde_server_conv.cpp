#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_item_text.h"
#include "platform/dde/dde_names.h"
#include "platform/dde/dde_sender.h"
#include "platform/dde/dde_server_item.h"
#include <QLocalServer>
#include <QLocalSocket>
#include <QDebug>
#include <QThread>
#include <algorithm>

TDdeServerConv::TDdeServerConv(const QString& topic, QObject* parent)
    : TDdeServerConv(DdeDefaultServiceName(), topic, parent)
{
}

TDdeServerConv::TDdeServerConv(const QString& service, const QString& topic, QObject* parent)
    : QObject(parent), service_(service), topic_(topic), shared_(std::make_shared<TDdeServerShared>())
{
}

TDdeServerConv::~TDdeServerConv()
{
    Close();
    for (TDdeServerItem* item : items_)
        item->conv_ = nullptr;
    items_.clear();
}

bool TDdeServerConv::SetService(const QString& service)
{
    if (IsOpen())
        return false;
    service_ = service;
    return true;
}

bool TDdeServerConv::SetTopic(const QString& topic)
{
    if (IsOpen())
        return false;
    topic_ = topic;
    return true;
}

void TDdeServerConv::Fail(const QString& error)
{
    error_ = error;
}

bool TDdeServerConv::Open()
{
    if (IsOpen())
        return true;
    error_.clear();
    if (service_.trimmed().isEmpty() || topic_.trimmed().isEmpty()) {
        Fail(QStringLiteral("DDE service and topic must not be empty"));
        return false;
    }
    QString err;
    const QString path = DdeSocketPath(service_, topic_, &err);
    if (path.isEmpty()) {
        Fail(err);
        return false;
    }
    // Asked before listening: listening would silently take the name from a
    // live server. What answers no more is the file of a server that died.
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        const bool live = probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(500);
        probe.abort();
        if (live) {
            Fail(QStringLiteral("DDE service \"%1\" topic \"%2\" is already served").arg(service_, topic_));
            return false;
        }
    }
    QLocalServer::removeServer(path);
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("DDE sender"));
    auto* sender = new TDdeSender(shared_, service_, topic_);
    sender->moveToThread(thread.get());
    connect(sender, &TDdeSender::clientConnected, this, &TDdeServerConv::clientConnected, Qt::QueuedConnection);
    connect(sender, &TDdeSender::clientDisconnected, this, &TDdeServerConv::clientDisconnected, Qt::QueuedConnection);
    connect(sender, &TDdeSender::acceptPaused, this, [this](const QString& reason) {
        acceptPaused_ = true;
        const QString notice = QStringLiteral("DDE service \"%1\" topic \"%2\" takes no new clients for now: %3")
                                   .arg(service_, topic_, reason);
        qWarning().noquote() << notice;
        emit acceptPaused(notice);
    }, Qt::QueuedConnection);
    connect(sender, &TDdeSender::acceptResumed, this, [this] {
        acceptPaused_ = false;
        const QString notice = QStringLiteral("DDE service \"%1\" topic \"%2\" takes new clients again")
                                   .arg(service_, topic_);
        qInfo().noquote() << notice;
        emit acceptResumed(notice);
    }, Qt::QueuedConnection);
    thread->start();
    QString listenError;
    QMetaObject::invokeMethod(sender, [&] { listenError = sender->Listen(path); }, Qt::BlockingQueuedConnection);
    if (!listenError.isEmpty()) {
        thread->quit();
        thread->wait();
        delete sender;
        Fail(QStringLiteral("Cannot serve DDE service \"%1\" topic \"%2\": %3").arg(service_, topic_, listenError));
        return false;
    }
    thread_ = std::move(thread);
    sender_ = sender;
    path_ = path;
    return true;
}

void TDdeServerConv::Close()
{
    if (!sender_)
        return;
    TDdeSender* sender = sender_;
    QMetaObject::invokeMethod(sender, [sender] { sender->Shutdown(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete sender;   // its thread has ended: nothing of it runs any more
    sender_ = nullptr;
    thread_.reset();
    path_.clear();
    acceptPaused_ = false;
}

int TDdeServerConv::ClientCount() const
{
    std::lock_guard lock(shared_->Lock);
    return int(std::count_if(shared_->Clients.begin(), shared_->Clients.end(),
                             [](const auto& c) { return !c->Dead; }));
}

int TDdeServerConv::SubscriberCount() const
{
    std::lock_guard lock(shared_->Lock);
    return int(std::count_if(shared_->Clients.begin(), shared_->Clients.end(),
                             [](const auto& c) { return !c->Dead && !c->Subs.empty(); }));
}

qint64 TDdeServerConv::BufferedBytes() const
{
    qint64 n = 0;
    std::vector<TDdeSubscription> subs;
    {
        std::lock_guard lock(shared_->Lock);
        for (const auto& c : shared_->Clients)
            if (!c->Dead) {
                n += c->Unsent();
                subs.insert(subs.end(), c->Subs.begin(), c->Subs.end());
            }
    }
    for (const TDdeSubscription& s : subs)
        for (TDdeServerItem* item : items_) {
            const std::shared_ptr<TDdeItemText>& text = item->Shared();
            if (text->Key() == s.Key && text->Number() > s.Sent) {
                n += text->Take().Frame.size();
                break;
            }
        }
    return n;
}

TDdeServerItem* TDdeServerConv::FindItem(const QString& name) const
{
    const QString key = DdeNameKey(name);
    for (TDdeServerItem* item : items_)
        if (item->Shared()->Key() == key)
            return item;
    return nullptr;
}

void TDdeServerConv::AttachItem(TDdeServerItem* item)
{
    if (std::find(items_.begin(), items_.end(), item) != items_.end())
        return;
    items_.push_back(item);
    std::lock_guard lock(shared_->Lock);
    shared_->Items.push_back(item->Shared());
}

void TDdeServerConv::DetachItem(TDdeServerItem* item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    std::lock_guard lock(shared_->Lock);
    auto& all = shared_->Items;
    all.erase(std::remove(all.begin(), all.end(), item->Shared()), all.end());
}

void TDdeServerConv::Publish(TDdeItemText& Text)
{
    // The text's new number is written before this looks for waiting or quiet
    // clients, and the sender marks a client so before it looks for a newer
    // text once more: either it finds this text, or this finds the client.
    // Without one, the lock is left alone.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!sender_ || (shared_->ReadyClients.load(std::memory_order_relaxed) == 0
                     && shared_->QuietClients.load(std::memory_order_relaxed) == 0))
        return;
    // Made here, before the lock that the sender takes for every client it
    // serves: held while a text is made, it keeps a sender that comes for the
    // lock waiting, and waking again, once the text is out.
    Text.Take();
    bool wake = false;
    {
        // One waiting client is sent its text here, at no wake-up of the sender,
        // and so is a quiet one whose acknowledgement is in.
        // Several are left to the sender, which serves them all in one pass:
        // sent from here, they would keep the sender from their answers while
        // this holds the lock.
        std::lock_guard lock(shared_->Lock);
        const bool handOver = shared_->QuietClients.load(std::memory_order_relaxed) > 0
                              && DdeTakeQuietAcknowledgements(*shared_);
        const bool several = shared_->ReadyClients.load(std::memory_order_relaxed) > 1;
        if ((several || DdeSendToWaitingClients(*shared_) || handOver) && !shared_->WakePending) {
            shared_->WakePending = true;
            wake = true;
        }
    }
    if (wake) {
        TDdeSender* sender = sender_;
        QMetaObject::invokeMethod(sender, [sender] { sender->OnPublished(); }, Qt::QueuedConnection);
    }
}

uint64_t TDdeServerConv::SenderPasses() const
{
    return shared_->SenderPasses.load(std::memory_order_relaxed);
}

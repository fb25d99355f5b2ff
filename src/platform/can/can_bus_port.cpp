#include "platform/can/can_bus_port.h"
#include "platform/can/fake_can_bus.h"
#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QtDebug>
#include <deque>
#include <mutex>

namespace {

void LogNotice(const QString& Text) { qInfo().noquote() << Text; }
CanNoticeSink g_sink = &LogNotice;
QSet<QString> g_told;

// ---- fake bus ----

QHash<QString, FakeCanBus*>& FakeBuses()
{
    static QHash<QString, FakeCanBus*> buses;
    return buses;
}

class FakeCanPort : public CanBusPort {
public:
    FakeCanPort(const QString& Name, FakeCanBus* Bus) : name_(Name), bus_(Bus) { ++bus_->Opens; }
    ~FakeCanPort() override
    {
        if (FakeCanBus* b = bus())
            ++b->Closes;
    }
    bool Write(const CanBusFrame& F) override
    {
        FakeCanBus* b = bus();
        if (!b)
            return false;
        if (b->RefuseWrites > 0) {
            --b->RefuseWrites;
            return false;
        }
        b->Written.push_back(F);
        if (b->OnWrite)
            b->OnWrite(F);
        return true;
    }
    bool Read(CanBusFrame& F) override
    {
        FakeCanBus* b = bus();
        if (!b)
            return false;
        if (b->ToHost.empty()) {
            if (b->OnIdle)
                b->OnIdle();
            return false;
        }
        F = b->ToHost.front();
        b->ToHost.pop_front();
        return true;
    }
    void Clear() override
    {
        if (FakeCanBus* b = bus()) {
            b->ToHost.clear();
            ++b->Clears;
        }
    }

private:
    // The bus may be gone before the port (a test that ends first); then the
    // port is dead, never dangling.
    FakeCanBus* bus() const { return FakeBuses().value(name_) == bus_ ? bus_ : nullptr; }
    QString name_;
    FakeCanBus* bus_;
};

// ---- Qt SerialBus in the driver thread ----

// The waits of the system poll on the GUI thread without pumping events, while
// Qt's backends deliver frames through an event loop. So every Qt device lives
// in one thread of this layer, for the whole run: Qt's virtual bus keeps its
// in-process server in the thread that first opened it, and that thread must
// outlive every later device on the same port.
class DriverThread {
public:
    static QThread* Get()
    {
        static DriverThread* d = nullptr;
        if (!d) {
            d = new DriverThread;
            qAddPostRoutine(&DriverThread::Stop);
        }
        return &d->thread_;
    }

private:
    DriverThread()
    {
        thread_.setObjectName(QStringLiteral("CAN driver"));
        thread_.start();
    }
    static void Stop();
    QThread thread_;
};

CanBusFrame FromQt(const QCanBusFrame& Q)
{
    CanBusFrame F;
    F.Id = Q.frameId();
    const QByteArray p = Q.payload();
    F.Len = uint8_t(std::min<qsizetype>(p.size(), 8));
    for (int k = 0; k < F.Len; ++k)
        F.Data[size_t(k)] = uint8_t(p[k]);
    switch (Q.frameType()) {
    case QCanBusFrame::DataFrame:
        F.Kind = Q.hasExtendedFrameFormat() ? CanBusKind::Other : CanBusKind::Data;
        break;
    case QCanBusFrame::RemoteRequestFrame:
        F.Kind = Q.hasExtendedFrameFormat() ? CanBusKind::Other : CanBusKind::Remote;
        break;
    case QCanBusFrame::ErrorFrame:
        F.Kind = CanBusKind::Status;
        break;
    default:
        F.Kind = CanBusKind::Other;
        break;
    }
    return F;
}

QCanBusFrame ToQt(const CanBusFrame& F)
{
    QCanBusFrame q;
    q.setExtendedFrameFormat(false);
    q.setFrameId(F.Id & 0x7FF);
    if (F.Kind == CanBusKind::Remote) {
        q.setFrameType(QCanBusFrame::RemoteRequestFrame);
        // A remote frame carries a length but no bytes; Qt takes it from the payload size.
        q.setPayload(QByteArray(F.Len, '\0'));
    } else {
        q.setFrameType(QCanBusFrame::DataFrame);
        q.setPayload(QByteArray(reinterpret_cast<const char*>(F.Data.data()), F.Len));
    }
    return q;
}

class QtCanPort;

// The open Qt ports, closed before the driver thread stops at program end.
// Never destroyed: a port held by a global may go after this file's statics.
std::mutex& PortsMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
QSet<QtCanPort*>& Ports()
{
    static auto* p = new QSet<QtCanPort*>;
    return *p;
}

class QtCanPort : public CanBusPort {
public:
    QtCanPort()
    {
        std::lock_guard lock(PortsMutex());
        Ports().insert(this);
    }
    ~QtCanPort() override
    {
        {
            std::lock_guard lock(PortsMutex());
            Ports().remove(this);
        }
        Close();
    }

    // Closes the device in its thread; a port left open past the program's end
    // is closed there, so that nothing waits on a thread that has stopped.
    void Close()
    {
        if (!context_)
            return;
        QMetaObject::invokeMethod(context_, [this] {
            if (device_) {
                device_->disconnectDevice();
                delete device_;
                device_ = nullptr;
            }
            delete context_;
            context_ = nullptr;
        }, Qt::BlockingQueuedConnection);
    }

    bool Open(const CanBusTarget& T, int BitRate, bool SetRate, QString& Err)
    {
        context_ = new QObject;
        context_->moveToThread(DriverThread::Get());
        bool ok = false;
        QMetaObject::invokeMethod(context_, [&] { ok = openHere(T, BitRate, SetRate, Err); },
                                  Qt::BlockingQueuedConnection);
        return ok;
    }

    bool Write(const CanBusFrame& F) override
    {
        bool ok = false;
        if (!context_)
            return false;
        const QCanBusFrame q = ToQt(F);
        QMetaObject::invokeMethod(context_, [&] {
            ok = device_ && device_->state() == QCanBusDevice::ConnectedState && device_->writeFrame(q);
        }, Qt::BlockingQueuedConnection);
        return ok;
    }

    bool Read(CanBusFrame& F) override
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return false;
        F = queue_.front();
        queue_.pop_front();
        return true;
    }

    void Clear() override
    {
        // Frames the driver thread has taken from the device but not queued yet
        // are the newest; emptying both in the driver thread keeps the order.
        if (!context_)
            return;
        QMetaObject::invokeMethod(context_, [this] {
            if (device_)
                device_->clear(QCanBusDevice::Input);
            std::lock_guard lock(mutex_);
            queue_.clear();
        }, Qt::BlockingQueuedConnection);
    }

private:
    bool openHere(const CanBusTarget& T, int BitRate, bool SetRate, QString& Err)
    {
        QString e;
        device_ = QCanBus::instance()->createDevice(T.Plugin, T.Interface, &e);
        if (!device_) {
            Err = e.isEmpty() ? QStringLiteral("CAN plugin %1 not available").arg(T.Plugin) : e;
            return false;
        }
        device_->setParent(context_);
        // Our own frames must never come back as if the device had sent them.
        device_->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, QVariant(false));
        if (SetRate && BitRate > 0)
            device_->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant(BitRate));
        QObject::connect(device_, &QCanBusDevice::framesReceived, context_, [this] { take(); });
        if (!device_->connectDevice()) {
            Err = device_->errorString();
            return false;
        }
        if (device_->state() != QCanBusDevice::ConnectedState) {
            QEventLoop loop;
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(device_, &QCanBusDevice::stateChanged, &loop, [&](QCanBusDevice::CanBusDeviceState s) {
                if (s == QCanBusDevice::ConnectedState || s == QCanBusDevice::UnconnectedState)
                    loop.quit();
            });
            limit.start(5000);
            loop.exec();
        }
        if (device_->state() != QCanBusDevice::ConnectedState) {
            Err = device_->errorString();
            if (Err.isEmpty())
                Err = QStringLiteral("CAN interface %1 did not connect").arg(T.Interface);
            return false;
        }
        return true;
    }

    void take()
    {
        while (device_ && device_->framesAvailable()) {
            const QCanBusFrame q = device_->readFrame();
            if (q.hasLocalEcho())
                continue;
            const CanBusFrame f = FromQt(q);
            std::lock_guard lock(mutex_);
            queue_.push_back(f);
        }
    }

    QObject* context_ = nullptr;       // lives in the driver thread
    QCanBusDevice* device_ = nullptr;  // driver thread only
    std::mutex mutex_;
    std::deque<CanBusFrame> queue_;
};

void DriverThread::Stop()
{
    // Runs when the application object goes.
    QList<QtCanPort*> open;
    {
        std::lock_guard lock(PortsMutex());
        open = Ports().values();
    }
    for (QtCanPort* p : open)
        p->Close();
    QThread* t = Get();
    t->quit();
    t->wait();
}

} // namespace

// ---- fake bus registry ----

FakeCanBus::FakeCanBus(const QString& Name) : name_(Name) { FakeBuses().insert(Name, this); }

FakeCanBus::~FakeCanBus()
{
    if (FakeBuses().value(name_) == this)
        FakeBuses().remove(name_);
}

void FakeCanBus::SendData(uint32_t Id, std::initializer_list<uint8_t> Bytes)
{
    CanBusFrame f;
    f.Id = Id;
    for (uint8_t b : Bytes)
        if (f.Len < 8)
            f.Data[f.Len++] = b;
    Send(f);
}

FakeCanBus* FakeCanBus::Find(const QString& Name) { return FakeBuses().value(Name); }

// ---- opening ----

bool CanBusSpeedSettable(const CanBusTarget& Target)
{
    if (Target.Plugin == FakeCanPlugin) {
        FakeCanBus* b = FakeCanBus::Find(Target.Interface);
        return b && b->SpeedSettable;
    }
    // SocketCAN speeds are set by the administrator (ip link); the virtual bus has none.
    return Target.Plugin == QLatin1String("peakcan");
}

std::unique_ptr<CanBusPort> OpenCanBusPort(const CanBusTarget& Target, int BitRate, QString& Err)
{
    Err.clear();
    if (!Target.IsSet()) {
        Err = QStringLiteral("no CAN interface set for this adapter");
        return nullptr;
    }
    const bool settable = CanBusSpeedSettable(Target);
    if (BitRate > 0 && !settable) {
        const QString key = Target.Plugin + QLatin1Char('/') + Target.Interface;
        if (!g_told.contains(key)) {
            g_told.insert(key);
            CanNotice(QStringLiteral("The speed of CAN interface %1 (%2) cannot be set by the program; "
                                     "it runs at the interface's own speed.")
                          .arg(Target.Interface, Target.Plugin));
        }
    }
    if (Target.Plugin == FakeCanPlugin) {
        FakeCanBus* b = FakeCanBus::Find(Target.Interface);
        if (b)
            ++b->OpenTries;
        if (!b || b->FailOpen) {
            Err = QStringLiteral("CAN interface %1 cannot be opened").arg(Target.Interface);
            return nullptr;
        }
        if (BitRate > 0 && settable) {
            if (b->FailSpeed) {
                Err = QStringLiteral("CAN interface %1 refused %2 bit/s").arg(Target.Interface).arg(BitRate);
                return nullptr;
            }
            b->BitRates.push_back(BitRate);
        }
        return std::make_unique<FakeCanPort>(Target.Interface, b);
    }
    auto port = std::make_unique<QtCanPort>();
    if (!port->Open(Target, BitRate, settable, Err))
        return nullptr;
    return port;
}

CanNoticeSink SetCanNoticeSink(CanNoticeSink Sink)
{
    CanNoticeSink prev = g_sink;
    g_sink = Sink ? Sink : &LogNotice;
    return prev;
}

void CanNotice(const QString& Text) { g_sink(Text); }

void ResetCanSpeedNotices() { g_told.clear(); }

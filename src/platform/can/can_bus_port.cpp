#include "platform/can/can_bus_port.h"
#include "platform/event_wait.h"
#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QVariant>
#include <QtDebug>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

namespace {

void LogNotice(const QString& Text) { qInfo().noquote() << Text; }
CanNoticeSink g_sink = &LogNotice;
QSet<QString> g_told;

// Backends under their own plugin names. Opens may come from any thread, and a
// backend may register before this file's globals are made.
std::mutex& BackendsMutex()
{
    static std::mutex m;
    return m;
}
QHash<QString, CanBusBackend*>& Backends()
{
    static QHash<QString, CanBusBackend*> b;
    return b;
}

CanBusBackend* BackendOf(const QString& Plugin)
{
    std::lock_guard lock(BackendsMutex());
    return Backends().value(Plugin);
}

// ---- Qt SerialBus ----

CanNoticeSink g_lostSink = nullptr;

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

// The open Qt ports, closed when the application goes. Never destroyed: a port
// held by a global may go after this file's statics. Ports may be opened in
// several threads, each used in its own.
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
// Registers, once, the closing of every open port when the application goes.
void CloseOpenPortsAtTheEnd();

// A lost interface is opened again by a write at most this often.
constexpr auto ReopenEvery = std::chrono::milliseconds(500);
// The longest an open waits for the interface to connect.
constexpr int ConnectWaitMs = 5000;

// The device lives in the thread that opened the port, which alone uses it and
// runs an event loop: the device's own notifier wakes that loop once per batch
// of frames, and nothing else runs for it.
class QtCanPort : public CanBusPort {
public:
    QtCanPort()
    {
        CloseOpenPortsAtTheEnd();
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

    // A port left open past the program's end is closed there.
    void Close()
    {
        if (!context_)
            return;
        QObject* context = context_;
        context_ = nullptr;
        if (device_) {
            device_->disconnectDevice();
            delete device_;
            device_ = nullptr;
        }
        delete context;
    }

    bool Open(const CanBusTarget& T, int BitRate, bool SetRate, QString& Err)
    {
        target_ = T;
        bitRate_ = BitRate;
        setRate_ = SetRate;
        return openNow(Err);
    }

    bool Write(const CanBusFrame& F) override { return WriteAll(&F, 1) == 1; }

    size_t WriteAll(const CanBusFrame* F, size_t N) override
    {
        if (lost_.load()) {
            tellLost();
            if (!reopen())
                return 0;
        }
        if (!context_ || N == 0)
            return 0;
        // The backend sends what it was given together.
        size_t written = 0;
        while (written < N && device_ && device_->state() == QCanBusDevice::ConnectedState &&
               device_->writeFrame(ToQt(F[written])))
            ++written;
        return written;
    }

    bool Read(CanBusFrame& F) override
    {
        if (queue_.empty()) {
            if (lost_.load())
                tellLost();
            return false;
        }
        F = queue_.front();
        queue_.pop_front();
        return true;
    }

    void Await(int32_t Ms) override
    {
        if (Ms <= 0 || !queue_.empty())
            return;
        WaitForEvents(Ms);
    }

    void Clear() override
    {
        // Frames the device has taken from the interface but not queued yet are
        // the newest: both go.
        if (!context_)
            return;
        if (device_)
            device_->clear(QCanBusDevice::Input);
        queue_.clear();
    }

    bool Lost() const override { return lost_.load(); }
    uint64_t Dropped() const override { return dropped_.load(); }

private:
    bool openNow(QString& Err)
    {
        context_ = new QObject;
        if (!openHere(Err))
            return false;
        lost_ = false;
        told_ = false;
        return true;
    }

    // A write after the loss: the old device goes, a new one is opened.
    bool reopen()
    {
        const auto now = std::chrono::steady_clock::now();
        if (triedReopen_ && now - lastReopen_ < ReopenEvery)
            return false;
        triedReopen_ = true;
        lastReopen_ = now;
        Close();
        QString err;
        if (openNow(err))
            return true;
        Close();
        lostWhy_ = err;
        lost_ = true;
        return false;
    }

    void tellLost()
    {
        if (told_)
            return;
        told_ = true;
        const QString text =
            QStringLiteral("CAN interface %1 (%2) lost: %3").arg(target_.Interface, target_.Plugin, lostWhy_);
        (g_lostSink ? g_lostSink : g_sink)(text);
    }

    // The interface has gone.
    void markLost(const QString& Why)
    {
        if (lost_.load())
            return;
        lostWhy_ = Why.isEmpty() ? QStringLiteral("disconnected") : Why;
        lost_ = true;
    }

    // With context_ made.
    bool openHere(QString& Err)
    {
        QString e;
        device_ = QCanBus::instance()->createDevice(target_.Plugin, target_.Interface, &e);
        if (!device_) {
            Err = e.isEmpty() ? QStringLiteral("CAN plugin %1 not available").arg(target_.Plugin) : e;
            return false;
        }
        device_->setParent(context_);
        // Our own frames must never come back as if the device had sent them.
        device_->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, QVariant(false));
        if (setRate_ && bitRate_ > 0)
            device_->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant(bitRate_));
        QObject::connect(device_, &QCanBusDevice::framesReceived, context_, [this] { take(); });
        if (!device_->connectDevice()) {
            Err = device_->errorString();
            return false;
        }
        // Only the interface's own answer is waited for: no user input is handled.
        QElapsedTimer waited;
        waited.start();
        while (device_->state() == QCanBusDevice::ConnectingState && waited.elapsed() < ConnectWaitMs)
            WaitForEvents(int32_t(ConnectWaitMs - waited.elapsed()));
        if (device_->state() != QCanBusDevice::ConnectedState) {
            Err = device_->errorString();
            if (Err.isEmpty())
                Err = QStringLiteral("CAN interface %1 did not connect").arg(target_.Interface);
            return false;
        }
        // From now on a device that leaves its connected state, or fails to
        // read or to reach its interface, has gone.
        QCanBusDevice* dev = device_;
        QObject::connect(dev, &QCanBusDevice::stateChanged, context_, [this, dev](QCanBusDevice::CanBusDeviceState s) {
            if (s == QCanBusDevice::UnconnectedState)
                markLost(dev->errorString());
        });
        QObject::connect(dev, &QCanBusDevice::errorOccurred, context_, [this, dev](QCanBusDevice::CanBusError e) {
            if (e == QCanBusDevice::ReadError || e == QCanBusDevice::ConnectionError)
                markLost(dev->errorString());
        });
        return true;
    }

    // What the device has received goes to the queue, without a list per call
    // (a backend may announce every frame on its own); a full queue (a reader
    // held up in a dialog) keeps the newest frames.
    void take()
    {
        if (!device_)
            return;
        while (device_->framesAvailable() > 0) {
            const QCanBusFrame q = device_->readFrame();
            if (q.hasLocalEcho())
                continue;
            if (queue_.size() >= CanReceiveQueueLimit) {
                queue_.pop_front();
                ++dropped_;
            }
            queue_.push_back(FromQt(q));
        }
    }

    CanBusTarget target_;
    int bitRate_ = 0;
    bool setRate_ = false;
    QObject* context_ = nullptr;
    QCanBusDevice* device_ = nullptr;
    std::deque<CanBusFrame> queue_;
    // Atomic: another thread may ask whether the port is lost and what it dropped.
    std::atomic<bool> lost_{false};
    std::atomic<uint64_t> dropped_{0};
    QString lostWhy_;
    bool told_ = false;
    bool triedReopen_ = false;
    std::chrono::steady_clock::time_point lastReopen_;
};

// Runs when the application object goes.
void CloseOpenPorts()
{
    QList<QtCanPort*> open;
    {
        std::lock_guard lock(PortsMutex());
        open = Ports().values();
    }
    for (QtCanPort* p : open)
        p->Close();
}

void CloseOpenPortsAtTheEnd()
{
    static std::atomic<bool> registered{false};
    if (registered.load() || !QCoreApplication::instance() || registered.exchange(true))
        return;
    qAddPostRoutine(&CloseOpenPorts);
}
} // namespace

void SetCanBusBackend(const QString& Plugin, CanBusBackend* Backend)
{
    std::lock_guard lock(BackendsMutex());
    if (Backend)
        Backends().insert(Plugin, Backend);
    else
        Backends().remove(Plugin);
}

// ---- writing ----

size_t CanBusPort::WriteAll(const CanBusFrame* F, size_t N)
{
    size_t written = 0;
    while (written < N && Write(F[written]))
        ++written;
    return written;
}

// ---- opening ----

bool CanBusSpeedSettable(const CanBusTarget& Target)
{
    if (CanBusBackend* b = BackendOf(Target.Plugin))
        return b->SpeedSettable(Target.Interface);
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
    if (CanBusBackend* b = BackendOf(Target.Plugin))
        return b->Open(Target.Interface, BitRate, BitRate > 0 && settable, Err);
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

CanNoticeSink SetCanLostSink(CanNoticeSink Sink)
{
    CanNoticeSink prev = g_lostSink;
    g_lostSink = Sink;
    return prev;
}

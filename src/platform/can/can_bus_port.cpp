#include "platform/can/can_bus_port.h"
#include "platform/event_wait.h"
#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QVariant>
#include <QtDebug>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

// Ports that a reader polls from any thread keep their device in one thread of
// this layer, for the whole run: Qt's virtual bus keeps its in-process server in
// the thread that first opened it, and that thread must outlive every later
// device on the same port. Made only when such a port is opened.
class DriverThread {
public:
    // Null once the thread has stopped (at the application's end).
    static DriverThread* Get()
    {
        if (!d_ && !stopped_) {
            d_ = new DriverThread;
            CloseAtTheEnd();
        }
        return stopped_ ? nullptr : d_;
    }
    QThread* Thread() { return &thread_; }
    // Lives in the driver thread: the calls that create and delete a port's
    // objects run on it, never on an object they delete.
    QObject* Worker() { return worker_; }
    // Registers, once, the closing of every open port when the application goes.
    static void CloseAtTheEnd();

private:
    DriverThread()
    {
        thread_.setObjectName(QStringLiteral("CAN driver"));
        worker_ = new QObject;
        worker_->moveToThread(&thread_);
        thread_.start();
    }
    static void Stop();
    static inline DriverThread* d_ = nullptr;
    static inline std::atomic<bool> stopped_{false};
    QThread thread_;
    QObject* worker_ = nullptr;
};

CanNoticeSink g_lostSink = nullptr;
// Identifiers whose arrival wakes a reader waiting on a driver-thread port at
// once; the others wait in the queue for the reader's next wake-up (at most 1 ms away).
std::atomic<uint32_t> g_wakeLo{0}, g_wakeHi{0xFFFFFFFFu};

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

// The open Qt ports, closed when the application goes (before the driver thread
// stops). Never destroyed: a port held by a global may go after this file's statics.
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

// How long an empty read of a driver-thread port waits for the next frame.
// While the interface is lost nothing can come, and a wait may end a little
// later than its time-out: the wake-ups then come ten times rarer.
constexpr auto ReadWait = std::chrono::milliseconds(1);
constexpr auto LostReadWait = std::chrono::milliseconds(10);
// A lost interface is opened again by a write at most this often.
constexpr auto ReopenEvery = std::chrono::milliseconds(500);
// The longest an open waits for the interface to connect.
constexpr int ConnectWaitMs = 5000;

class QtCanPort : public CanBusPort {
public:
    explicit QtCanPort(CanPortThread Where) : inReader_(Where == CanPortThread::Reader)
    {
        DriverThread::CloseAtTheEnd();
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
    // is closed there, so that nothing waits on a thread that has stopped. In the
    // driver thread the deletes run on its worker, not inside a call on the context.
    void Close()
    {
        if (!context_)
            return;
        QObject* context = context_;
        context_ = nullptr;
        auto close = [this, context] {
            if (device_) {
                device_->disconnectDevice();
                delete device_;
                device_ = nullptr;
            }
            delete context;
        };
        if (inReader_)
            close();
        else if (DriverThread* d = DriverThread::Get())
            QMetaObject::invokeMethod(d->Worker(), close, Qt::BlockingQueuedConnection);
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
        size_t written = 0;
        // One turn of the device's thread: the backend sends what it was given together.
        onDevice(context_, [&] {
            while (written < N && device_ && device_->state() == QCanBusDevice::ConnectedState &&
                   device_->writeFrame(ToQt(F[written])))
                ++written;
        });
        return written;
    }

    bool Read(CanBusFrame& F) override
    {
        std::unique_lock lock(mutex_);
        if (queue_.empty() && (inReader_ || !cv_.wait_for(lock, lost_.load() ? LostReadWait : ReadWait,
                                                            [this] { return !queue_.empty(); }))) {
            lock.unlock();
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
        if (Ms <= 0)
            return;
        if (inReader_) {
            {
                std::lock_guard lock(mutex_);
                if (!queue_.empty())
                    return;
            }
            WaitForEvents(Ms);
            return;
        }
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(Ms), [this] { return !queue_.empty() || lost_.load(); });
    }

    void Clear() override
    {
        // Frames the device has taken from the interface but not queued yet are
        // the newest; emptying both in the device's thread keeps the order.
        if (!context_)
            return;
        onDevice(context_, [this] {
            if (device_)
                device_->clear(QCanBusDevice::Input);
            std::lock_guard lock(mutex_);
            queue_.clear();
        });
    }

    bool Lost() const override { return lost_.load(); }
    uint64_t Dropped() const override { return dropped_.load(); }

private:
    // Runs Call where the device lives: here, or in the driver thread (waiting for it).
    template <typename F>
    void onDevice(QObject* Context, F&& Call)
    {
        if (inReader_)
            Call();
        else
            QMetaObject::invokeMethod(Context, std::forward<F>(Call), Qt::BlockingQueuedConnection);
    }

    bool openNow(QString& Err)
    {
        bool ok = false;
        auto open = [&] {
            context_ = new QObject;
            ok = openHere(Err);
        };
        if (inReader_) {
            open();
        } else {
            DriverThread* d = DriverThread::Get();
            if (!d) {
                Err = QStringLiteral("the CAN driver has stopped");
                return false;
            }
            QMetaObject::invokeMethod(d->Worker(), open, Qt::BlockingQueuedConnection);
        }
        if (ok) {
            lost_ = false;
            told_ = false;
        }
        return ok;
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
        {
            std::lock_guard lock(mutex_);
            lostWhy_ = err;
        }
        lost_ = true;
        return false;
    }

    void tellLost()
    {
        if (told_)
            return;
        told_ = true;
        QString why;
        {
            std::lock_guard lock(mutex_);
            why = lostWhy_;
        }
        const QString text = QStringLiteral("CAN interface %1 (%2) lost: %3").arg(target_.Interface, target_.Plugin, why);
        (g_lostSink ? g_lostSink : g_sink)(text);
    }

    // The device's thread: the interface has gone.
    void markLost(const QString& Why)
    {
        {
            std::lock_guard lock(mutex_);
            if (lost_.load())
                return;
            lostWhy_ = Why.isEmpty() ? QStringLiteral("disconnected") : Why;
        }
        lost_ = true;
        cv_.notify_all();
    }

    // The device's thread, with context_ made there.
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

    // The device's thread: what the device has received goes to the queue, all
    // of it under one lock (a burst costs a reader in another thread one wait for
    // the lock, not one per frame) and without a list per call (a backend may
    // announce every frame on its own); a full queue (a reader held up in a
    // dialog) keeps the newest frames.
    void take()
    {
        if (!device_ || device_->framesAvailable() == 0)
            return;
        const uint32_t lo = g_wakeLo.load(std::memory_order_relaxed), hi = g_wakeHi.load(std::memory_order_relaxed);
        bool any = false;
        {
            std::lock_guard lock(mutex_);
            while (device_->framesAvailable() > 0) {
                const QCanBusFrame q = device_->readFrame();
                if (q.hasLocalEcho())
                    continue;
                const CanBusFrame f = FromQt(q);
                if (queue_.size() >= CanReceiveQueueLimit) {
                    queue_.pop_front();
                    ++dropped_;
                }
                queue_.push_back(f);
                any |= f.Id >= lo && f.Id <= hi;
            }
        }
        if (any && !inReader_)
            cv_.notify_one();
    }

    const bool inReader_;              // the device lives in the opening thread
    CanBusTarget target_;
    int bitRate_ = 0;
    bool setRate_ = false;
    QObject* context_ = nullptr;       // lives in the device's thread
    QCanBusDevice* device_ = nullptr;  // the device's thread only
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<CanBusFrame> queue_;
    std::atomic<bool> lost_{false};
    std::atomic<uint64_t> dropped_{0};
    QString lostWhy_;                  // under mutex_
    bool told_ = false;                // the reader's thread only
    bool triedReopen_ = false;
    std::chrono::steady_clock::time_point lastReopen_;
};

void DriverThread::CloseAtTheEnd()
{
    static bool registered = false;
    if (registered || !QCoreApplication::instance())
        return;
    registered = true;
    qAddPostRoutine(&DriverThread::Stop);
}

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
    DriverThread* d = d_;
    stopped_ = true;
    if (!d)
        return;
    d->thread_.quit();
    d->thread_.wait();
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

std::unique_ptr<CanBusPort> OpenCanBusPort(const CanBusTarget& Target, int BitRate, QString& Err, CanPortThread Where)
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
    auto port = std::make_unique<QtCanPort>(Where);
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

void SetCanWakeIds(uint32_t Lo, uint32_t Hi)
{
    g_wakeLo = Lo;
    g_wakeHi = Hi;
}

CanNoticeSink SetCanLostSink(CanNoticeSink Sink)
{
    CanNoticeSink prev = g_lostSink;
    g_lostSink = Sink;
    return prev;
}

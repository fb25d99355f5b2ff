#include "driver_thread_can_port.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// How long an empty read waits for the next frame. While the interface is lost
// nothing can come, and a wait may end a little later than its time-out: the
// wake-ups then come ten times rarer.
constexpr auto ReadWait = std::chrono::milliseconds(1);
constexpr auto LostReadWait = std::chrono::milliseconds(10);

std::atomic<uint32_t> g_wakeLo{0}, g_wakeHi{0xFFFFFFFFu};

class DriverThreadPort;

class DriverThread {
public:
    // Null once the thread has stopped (at the application's end).
    static DriverThread* Get()
    {
        std::lock_guard lock(made_);
        if (!d_ && !stopped_)
            d_ = new DriverThread;
        return stopped_ ? nullptr : d_;
    }
    // Runs Call in the driver thread and waits for it.
    template <typename F>
    void Run(F&& Call)
    {
        QMetaObject::invokeMethod(worker_, std::forward<F>(Call), Qt::BlockingQueuedConnection);
    }
    // The driver thread only: the ports whose frames it hands on.
    QSet<DriverThreadPort*> Ports;
    // Registers, once, the closing of every port and the thread's stop when the
    // application goes: after the CAN layer registered its own closing, so that
    // this runs first and every device is closed in the thread it lives in.
    static void StopAtTheEnd();

private:
    DriverThread()
    {
        thread_.setObjectName(QStringLiteral("CAN driver"));
        worker_ = new QObject;
        worker_->moveToThread(&thread_);
        thread_.start();
        // Whenever the thread has handled what woke it and goes back to sleep,
        // the frames its ports took go on to their readers.
        Run([this] {
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, worker_,
                             [this] { HandOn(); }, Qt::DirectConnection);
        });
    }
    void HandOn();
    static void Stop();
    static inline std::mutex made_;
    static inline DriverThread* d_ = nullptr;
    static inline std::atomic<bool> stopped_{false};
    QThread thread_;
    QObject* worker_ = nullptr;
};

class DriverThreadPort : public CanBusPort {
public:
    // The driver thread: takes over the CAN layer's port opened there.
    void Adopt(std::unique_ptr<CanBusPort> Port) { port_ = std::move(Port); }
    ~DriverThreadPort() override
    {
        if (DriverThread* d = DriverThread::Get())
            d->Run([this, d] {
                d->Ports.remove(this);
                port_.reset();
            });
    }

    bool Write(const CanBusFrame& F) override { return WriteAll(&F, 1) == 1; }
    size_t WriteAll(const CanBusFrame* F, size_t N) override
    {
        size_t written = 0;
        if (DriverThread* d = DriverThread::Get())
            d->Run([&] {
                if (!port_)
                    return;
                written = port_->WriteAll(F, N);
                lost_ = port_->Lost();
            });
        return written;
    }
    bool Read(CanBusFrame& F) override
    {
        std::unique_lock lock(mutex_);
        if (queue_.empty() &&
            !cv_.wait_for(lock, lost_.load() ? LostReadWait : ReadWait, [this] { return !queue_.empty(); }))
            return false;
        F = queue_.front();
        queue_.pop_front();
        return true;
    }
    void Await(int32_t Ms) override
    {
        if (Ms <= 0)
            return;
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(Ms), [this] { return !queue_.empty() || lost_.load(); });
    }
    void Clear() override
    {
        // Frames on their way to this queue are the newest: every stage is emptied
        // in the driver thread, where they move.
        if (DriverThread* d = DriverThread::Get())
            d->Run([this] {
                if (port_)
                    port_->Clear();
                std::lock_guard lock(mutex_);
                queue_.clear();
            });
    }
    bool Lost() const override { return lost_.load(); }
    uint64_t Dropped() const override { return dropped_.load() + portDropped_.load(); }

    // The driver thread: what the port took goes to the queue, all of it under one
    // lock (a burst costs the reader one wait for the lock, not one per frame); a
    // full queue keeps the newest frames.
    void HandOn()
    {
        if (!port_)
            return;
        taken_.clear();
        CanBusFrame f;
        while (port_->Read(f))
            taken_.push_back(f);
        const uint32_t lo = g_wakeLo.load(std::memory_order_relaxed), hi = g_wakeHi.load(std::memory_order_relaxed);
        bool any = false;
        if (!taken_.empty()) {
            std::lock_guard lock(mutex_);
            for (const CanBusFrame& t : taken_) {
                if (queue_.size() >= CanReceiveQueueLimit) {
                    queue_.pop_front();
                    ++dropped_;
                }
                queue_.push_back(t);
                any |= t.Id >= lo && t.Id <= hi;
            }
        }
        portDropped_ = port_->Dropped();
        const bool lost = port_->Lost();
        const bool wasLost = lost_.exchange(lost);
        if (lost && !wasLost) {
            std::lock_guard lock(mutex_);
            cv_.notify_all();
        } else if (any) {
            cv_.notify_one();
        }
    }
    // The driver thread, at the application's end.
    void CloseNow() { port_.reset(); }

private:
    std::unique_ptr<CanBusPort> port_;   // the driver thread only
    std::vector<CanBusFrame> taken_;     // the driver thread only
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<CanBusFrame> queue_;
    std::atomic<bool> lost_{false};
    std::atomic<uint64_t> dropped_{0}, portDropped_{0};
};

void DriverThread::HandOn()
{
    for (DriverThreadPort* p : Ports)
        p->HandOn();
}

void DriverThread::StopAtTheEnd()
{
    static std::atomic<bool> registered{false};
    if (registered.load() || !QCoreApplication::instance() || registered.exchange(true))
        return;
    qAddPostRoutine(&DriverThread::Stop);
}

void DriverThread::Stop()
{
    DriverThread* d = nullptr;
    {
        std::lock_guard lock(made_);
        d = d_;
        stopped_ = true;
    }
    if (!d)
        return;
    d->Run([d] {
        for (DriverThreadPort* p : d->Ports)
            p->CloseNow();
        d->Ports.clear();
    });
    d->thread_.quit();
    d->thread_.wait();
}

} // namespace

std::unique_ptr<CanBusPort> OpenDriverThreadCanPort(const CanBusTarget& Target, int BitRate, QString& Err)
{
    DriverThread* d = DriverThread::Get();
    if (!d) {
        Err = QStringLiteral("the CAN driver has stopped");
        return nullptr;
    }
    auto port = std::make_unique<DriverThreadPort>();
    bool ok = false;
    d->Run([&] {
        std::unique_ptr<CanBusPort> p = OpenCanBusPort(Target, BitRate, Err);
        if (!p)
            return;
        port->Adopt(std::move(p));
        d->Ports.insert(port.get());
        ok = true;
    });
    if (!ok)
        return nullptr;
    DriverThread::StopAtTheEnd();
    return port;
}

void SetCanWakeIds(uint32_t Lo, uint32_t Hi)
{
    g_wakeLo = Lo;
    g_wakeHi = Hi;
}

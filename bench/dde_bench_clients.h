#pragma once
// Starts DDE clients (dde_bench_client) in processes of their own and reads
// what they report. Each client is ended by its own process id when this goes.
#include "dde_bench_client/bench_client_slot.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <vector>

#ifndef DDE_BENCH_CLIENT
#error "DDE_BENCH_CLIENT must name the client program"
#endif

class TBenchClients {
public:
    TBenchClients() = default;
    TBenchClients(const TBenchClients&) = delete;
    TBenchClients& operator=(const TBenchClients&) = delete;
    ~TBenchClients() { Stop(); }

    // Starts N clients subscribed to Item and waits until every link is open.
    // Pump turns the caller's event loop (the server answers there). The clients
    // run in Env (the server's runtime folder is where they look for it); with
    // ReadsOnly they read every text and never acknowledge one.
    bool Start(int n, const QString& service, const QString& topic, const QString& item, int delim,
               const std::function<void()>& pump,
               const QProcessEnvironment& Env = QProcessEnvironment::systemEnvironment(), bool ReadsOnly = false)
    {
        if (n > BenchClientSlots || !slotFile_.open())
            return false;
        const qint64 size = qint64(sizeof(TBenchClientSlot)) * BenchClientSlots;
        if (!slotFile_.resize(size))
            return false;
        void* map = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, int(slotFile_.handle()), 0);
        if (map == MAP_FAILED)
            return false;
        slots_ = static_cast<TBenchClientSlot*>(map);
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setProcessEnvironment(Env);
            QStringList args{service, topic, item, QString::number(delim), slotFile_.fileName(), QString::number(i)};
            if (ReadsOnly)
                args << QStringLiteral("reads");
            p->start(QStringLiteral(DDE_BENCH_CLIENT), args);
            procs_.push_back(std::move(p));
        }
        for (auto& p : procs_)
            if (!p->waitForStarted(5000))
                return false;
        return WaitUntil([&] {
            for (int i = 0; i < Count(); ++i)
                if (std::atomic_ref<uint64_t>(slots_[i].Ready).load(std::memory_order_acquire) == 0)
                    return false;
            return true;
        }, pump, 10000);
    }

    int Count() const { return int(procs_.size()); }
    // The process id of client I.
    qint64 ProcessId(int i) const { return procs_[size_t(i)]->processId(); }
    uint64_t Deliveries() const { return Sum(&TBenchClientSlot::Deliveries); }
    uint64_t Accepted() const { return Sum(&TBenchClientSlot::Accepted); }
    uint64_t Broken() const { return Sum(&TBenchClientSlot::Broken); }
    // Texts received by each client, in slot order.
    std::vector<uint64_t> DeliveriesPerClient() const
    {
        std::vector<uint64_t> v;
        for (int i = 0; i < Count(); ++i)
            v.push_back(std::atomic_ref<uint64_t>(slots_[i].Deliveries).load(std::memory_order_acquire));
        return v;
    }

    // Each client measures its longest wait between texts afresh from its next text on.
    void RestartGaps()
    {
        for (int i = 0; i < Count(); ++i)
            std::atomic_ref<uint64_t>(slots_[i].GapEpoch).fetch_add(1, std::memory_order_release);
    }
    // The longest wait between two texts at any client since RestartGaps, in ns.
    uint64_t LongestGapNs() const
    {
        uint64_t m = 0;
        for (int i = 0; i < Count(); ++i)
            m = std::max(m, std::atomic_ref<uint64_t>(slots_[i].LongestGapNs).load(std::memory_order_relaxed));
        return m;
    }

    // Every client has received the text whose hash is H.
    bool AllHave(uint64_t h) const
    {
        for (int i = 0; i < Count(); ++i)
            if (std::atomic_ref<uint64_t>(slots_[i].LastHash).load(std::memory_order_relaxed) != h)
                return false;
        return true;
    }

    static bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& pump, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            pump();
        }
        return true;
    }

    void Stop()
    {
        for (auto& p : procs_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();   // this child only, by its pid
                p->waitForFinished(3000);
            }
        }
        procs_.clear();
        if (slots_) {
            ::munmap(slots_, sizeof(TBenchClientSlot) * BenchClientSlots);
            slots_ = nullptr;
        }
    }

private:
    uint64_t Sum(uint64_t TBenchClientSlot::*field) const
    {
        uint64_t n = 0;
        for (int i = 0; i < Count(); ++i)
            n += std::atomic_ref<uint64_t>(slots_[i].*field).load(std::memory_order_acquire);
        return n;
    }

    QTemporaryFile slotFile_{QDir::tempPath() + QStringLiteral("/dde_bench_slots_XXXXXX")};
    TBenchClientSlot* slots_ = nullptr;
    std::vector<std::unique_ptr<QProcess>> procs_;
};

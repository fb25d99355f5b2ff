#pragma once
// What the processes of a benchmark run used, window after window of the same
// length: marks taken at the windows' edges, each with the CPU time and the
// wake-ups of every process measured, counts (records sent, texts received) and
// the machine's load. A figure is reported as its spread over the windows:
// NAME_min, NAME_med and NAME_max.
// A process's use is taken thread by thread: a thread that starts within a
// window counts from its start, one that ends within it drops out with what it
// used there (so a window never goes below zero when a thread ends).
#include "process_cpu.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <map>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The 1-minute load average (/proc/loadavg); -1 when it cannot be read.
inline double LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const double l = f.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? l : -1;
}

// What each thread of a process has used so far, by thread id.
using ThreadUses = std::map<qint64, peer::TaskUse>;
inline ThreadUses ThreadsOf(qint64 Pid)
{
    ThreadUses t;
    if (Pid <= 0) return t;
    for (const QString& tid : QDir(QStringLiteral("/proc/%1/task").arg(Pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const peer::TaskUse u = peer::ThreadUse(Pid, tid.toLongLong());
        if (u.Ok()) t[tid.toLongLong()] = u;   // one that ended meanwhile is not read
    }
    return t;
}
// Only the main thread of process Pid.
inline ThreadUses MainThreadOf(qint64 Pid)
{
    ThreadUses t;
    if (Pid > 0) t[Pid] = peer::ThreadUse(Pid, Pid);
    return t;
}

class WindowSampler {
public:
    // Use: what each measured process has used so far; Counts: running counts.
    std::vector<std::function<ThreadUses()>> Use;
    std::vector<std::function<int64_t()>> Counts;

    void Start() { clock_.start(); }
    void Mark()
    {
        Edge e;
        e.WallNs = clock_.nsecsElapsed();
        for (const auto& u : Use) e.Use.push_back(u());
        for (const auto& c : Counts) e.Counts.push_back(c());
        e.Load = LoadAverage();
        edges_.push_back(std::move(e));
    }
    int Windows() const { return std::max(0, int(edges_.size()) - 1); }
    bool Readable() const
    {
        for (const Edge& e : edges_)
            for (const ThreadUses& p : e.Use)
                if (p.empty() || !std::all_of(p.begin(), p.end(), [](const auto& t) { return t.second.Ok(); }))
                    return false;
        return true;
    }
    double WindowS(int W) const { return double(edges_[size_t(W) + 1].WallNs - edges_[size_t(W)].WallNs) * 1e-9; }
    double TotalS() const { return edges_.empty() ? 0 : double(edges_.back().WallNs - edges_.front().WallNs) * 1e-9; }

    // Per window: % of a core of process P, its wake-ups per second, count C per second.
    std::vector<double> CpuPct(size_t P) const
    {
        return PerWindow([&](const Edge& a, const Edge& b) { return 100.0 * Delta(a.Use[P], b.Use[P], &peer::TaskUse::CpuS); });
    }
    std::vector<double> WakesPerS(size_t P) const
    {
        return PerWindow([&](const Edge& a, const Edge& b) { return Delta(a.Use[P], b.Use[P], &peer::TaskUse::Wakeups); });
    }
    std::vector<double> CountPerS(size_t C) const
    {
        return PerWindow([&](const Edge& a, const Edge& b) { return double(b.Counts[C] - a.Counts[C]); });
    }
    std::vector<double> Loads() const
    {
        std::vector<double> l;
        for (const Edge& e : edges_) l.push_back(e.Load);
        return l;
    }

private:
    struct Edge {
        qint64 WallNs = 0;
        std::vector<ThreadUses> Use;
        std::vector<int64_t> Counts;
        double Load = -1;
    };
    // What the threads alive at B used since A (since their start when they came after A).
    template <typename T>
    static double Delta(const ThreadUses& A, const ThreadUses& B, T peer::TaskUse::*Field)
    {
        double d = 0;
        for (const auto& [tid, u] : B) {
            const auto before = A.find(tid);
            d += double(u.*Field) - (before == A.end() ? 0.0 : double(before->second.*Field));
        }
        return d;
    }
    std::vector<double> PerWindow(const std::function<double(const Edge&, const Edge&)>& Delta) const
    {
        std::vector<double> v;
        for (int w = 0; w < Windows(); ++w) v.push_back(Delta(edges_[size_t(w)], edges_[size_t(w) + 1]) / WindowS(w));
        return v;
    }
    QElapsedTimer clock_;
    std::vector<Edge> edges_;
};

// A / B window by window.
inline std::vector<double> Ratios(const std::vector<double>& A, const std::vector<double>& B)
{
    std::vector<double> r;
    for (size_t k = 0; k < A.size() && k < B.size(); ++k) r.push_back(B[k] > 0 ? A[k] / B[k] : 0);
    return r;
}

// NAME_min, NAME_med and NAME_max of V (nothing when V is empty).
inline void ReportSpread(benchmark::State& State, const std::string& Name, std::vector<double> V)
{
    if (V.empty()) return;
    std::sort(V.begin(), V.end());
    State.counters[Name + "_min"] = V.front();
    State.counters[Name + "_med"] = V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
    State.counters[Name + "_max"] = V.back();
}

// The load at the windows' edges: load_min and load_max.
inline void ReportLoad(benchmark::State& State, const WindowSampler& S)
{
    std::vector<double> l = S.Loads();
    if (l.empty()) return;
    State.counters["load_min"] = *std::min_element(l.begin(), l.end());
    State.counters["load_max"] = *std::max_element(l.begin(), l.end());
}

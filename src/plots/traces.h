/*
 * Owns each trace through a unique_ptr next to its title, and gives out plain pointers and
 * references that stay valid while the trace is in the list. Pridaj adds, Odstran and Clear
 * destroy.
 */
#pragma once
// The traces of one display: titles with their owned trace objects.
#include "plots/one_trace.h"
#include <QString>
#include <memory>
#include <vector>

using TPostup = int32_t;   // 0 whole traces, 1 point by point across the traces

class TTraces {
public:
    QString Info;
    TPostup Postup = 0;

    TTraces() = default;
    // A copy would need a second owner for each trace, so the list is passed by reference.
    TTraces(const TTraces&) = delete;
    TTraces& operator=(const TTraces&) = delete;

    int32_t Count() const { return int32_t(items_.size()); }
    // None of the index accessors checks its argument; i must lie in 0..Count()-1.
    const QString& Strings(int32_t i) const { return items_[size_t(i)].Title; }
    TOneTrace* Objects(int32_t i) const { return items_[size_t(i)].Trace.get(); }
    TOneTrace& operator[](int32_t i) const { return *items_[size_t(i)].Trace; }

    void Clear() { items_.clear(); }
    void VyprazdniVsetky();
    bool Pridaj(const QString& s, const TOneTrace* Data, int32_t MaxTraceCount);
    bool Odstran(int32_t i);
    int32_t MaxPoints() const;
    int32_t MaxPtsVisible() const;
    int32_t CountVisible() const;
    bool MinMaxXvisible(double& Min, double& Max) const;
    bool MinMaxYvisible(double& Min, double& Max) const;
    bool MinMaxRvisible(double& Min, double& Max) const;
    bool MinMaxXY(double& MinX, double& MaxX, double& MinY, double& MaxY) const;
    QString Show() const;

private:
    struct Item {
        QString Title;
        std::unique_ptr<TOneTrace> Trace;
    };
    using MinMaxFn = void (TOneTrace::*)(double&, double&, int32_t&, int32_t&) const;
    // Fn selects which range of a trace is merged; the point indices it also reports are dropped.
    bool MinMaxVisible(MinMaxFn Fn, double& Min, double& Max) const;
    std::vector<Item> items_;
};

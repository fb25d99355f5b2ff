/*
 * Manages a list of owned traces and answers questions about the whole list, such as the longest
 * trace or the common value range. The range functions share one scan, MinMaxVisible, and differ
 * only in the trace method they hand to it. Hidden traces count for MaxPoints and Show but not for
 * the visible variants.
 */
#include "plots/traces.h"
#include "common/format.h"
#include <algorithm>

void TTraces::VyprazdniVsetky()
{
    for (auto& it : items_) it.Trace->VyprazdniJednu();
}

bool TTraces::Pridaj(const QString& s, const TOneTrace* Data, int32_t MaxTraceCount)
{
    // A full list is left unchanged and the caller gets false. With Data null the new trace keeps
    // its default contents.
    if (Count() >= MaxTraceCount) return false;
    auto t = std::make_unique<TOneTrace>();
    t->Title = s;
    if (Data) t->Assign(*Data);
    items_.push_back(Item{s, std::move(t)});
    return true;
}

bool TTraces::Odstran(int32_t i)
{
    if (i < 0 || i >= Count() || i > 255) return false;
    // Destroys the trace, so pointers to it become invalid, and later traces move down by one
    // index.
    items_.erase(items_.begin() + i);
    return true;
}

int32_t TTraces::MaxPoints() const
{
    // The result is -1 for an empty list, which sets it apart from traces without points.
    int32_t m = -1;
    for (const auto& it : items_) m = std::max(m, it.Trace->TraceLength());
    return m;
}

int32_t TTraces::MaxPtsVisible() const
{
    int32_t m = -1;
    for (const auto& it : items_)
        if (it.Trace->fAttr.TraceVisible) m = std::max(m, it.Trace->TraceLength());
    return m;
}

int32_t TTraces::CountVisible() const
{
    int32_t n = 0;
    for (const auto& it : items_)
        if (it.Trace->fAttr.TraceVisible) ++n;
    return n;
}

bool TTraces::MinMaxVisible(MinMaxFn Fn, double& Min, double& Max) const
{
    bool found = false;
    for (const auto& it : items_) {
        const TOneTrace& t = *it.Trace;
        // An empty trace has no range, and its zeros would otherwise widen the result.
        if (!t.fAttr.TraceVisible || t.TraceLength() == 0) continue;
        double mn = 0, mx = 0;
        int32_t i0, i1;
        (t.*Fn)(mn, mx, i0, i1);
        // The first usable trace sets both limits, so what the caller passed in does not matter:
        // 2..5 and then 1..4 give 1..5. If none is found, Min and Max stay untouched.
        if (!found) { Min = mn; Max = mx; found = true; }
        else {
            if (mn < Min) Min = mn;
            if (mx > Max) Max = mx;
        }
    }
    return found;
}

bool TTraces::MinMaxXvisible(double& Min, double& Max) const { return MinMaxVisible(&TOneTrace::MinMaxX, Min, Max); }
bool TTraces::MinMaxYvisible(double& Min, double& Max) const { return MinMaxVisible(&TOneTrace::MinMaxY, Min, Max); }
bool TTraces::MinMaxRvisible(double& Min, double& Max) const { return MinMaxVisible(&TOneTrace::MinMaxR, Min, Max); }

bool TTraces::MinMaxXY(double& MinX, double& MaxX, double& MinY, double& MaxY) const
{
    // Both scans run before the results are joined, so a short-circuit cannot leave the Y range
    // unset.
    const bool x = MinMaxXvisible(MinX, MaxX);
    const bool y = MinMaxYvisible(MinY, MaxY);
    return x && y;
}

QString TTraces::Show() const
{
    QString s = "\r\n" + Info + " - " + Format("%d", {Count()}) + " record" + (Count() == 1 ? "" : "s") + "\r\n\r\n";
    for (int32_t i = 0; i < Count(); ++i)
        s += "Record #" + Format("%d", {i + 1}) + items_[size_t(i)].Trace->Show() + "\r\n\r\n";
    return s;
}

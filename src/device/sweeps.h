#pragma once
// The current sweep as a circular buffer of raw records, and the list of stored sweeps.
#include "device/measurement_record.h"
#include <QDateTime>
#include <QString>
#include <bitset>
#include <memory>
#include <utility>
#include <vector>

using TPwShow = std::bitset<3>;  // which powers are shown with a sweep
using TSwpBuf = std::vector<TMerObjekt>;

struct TSystSet {
    double PlaExt = 0;  // plane extension in mm at the start of the sweep
};

class TOneSweep {
public:
    QString Info;
    TSystSet SystSet;
    QDateTime Kedy;  // null until stamped
    TPwShow PwShow;
    TSwpBuf Swp;

    void Init(double plane_ext);
    int32_t Nwanted() const { return fNwanted; }
    // Count and the last index are kept inside the new length.
    void SetNwanted(int32_t Value);
    // Does nothing while the buffer is empty.
    void Add(const TMerObjekt& BinData);
    void Clear() { fCount = 0; }
    void DajCas() { Kedy = QDateTime::currentDateTime(); }
    void Assign(const TOneSweep& Source);
    void Rotuj(int32_t& npretrg);
    QString Show() const;

    int32_t Indx() const { return n; }
    int32_t Count() const { return fCount; }

private:
    int32_t n = -1;
    int32_t fCount = 0;
    int32_t fNwanted = 0;
};

// Stored copies of sweeps under their names, at most MaxStored.
class TSweeps {
public:
    static constexpr int MaxStored = 10;

    bool Pridaj(const QString& s, const TOneSweep& Data);
    bool Odstran(int32_t i);
    void Clear() { items_.clear(); }
    QString Show() const;

    int32_t Count() const { return int32_t(items_.size()); }
    const QString& Strings(int32_t i) const { return items_[size_t(i)].first; }
    TOneSweep* Objects(int32_t i) const { return items_[size_t(i)].second.get(); }

private:
    std::vector<std::pair<QString, std::unique_ptr<TOneSweep>>> items_;
};

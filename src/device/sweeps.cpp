/*
 * Keeps measured records in a ring of settable length, and named copies of whole sweeps in a list.
 * SetNwanted must give the ring a length before Add stores anything; Add then advances n and wraps
 * at the end. TSweeps copies a sweep through Assign, so later changes to the source do not reach
 * the stored one.
 */
#include "device/sweeps.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"

void TOneSweep::Init(double plane_ext)
{
    fCount = 0;
    n = -1;
    SystSet.PlaExt = plane_ext;
    Kedy = QDateTime();
}

void TOneSweep::SetNwanted(int32_t Value)
{
    if (Value < 0) Value = 0;
    fNwanted = Value;
    Swp.resize(size_t(Value), TMerObjekt{});
    if (fCount > Value) fCount = Value;
    // Shortening keeps the records at the lowest indices. With length 0, n becomes -1, the same as
    // after Init.
    if (n > Value - 1) n = Value - 1;
}

void TOneSweep::Add(const TMerObjekt& BinData)
{
    if (fNwanted <= 0 || Swp.empty()) return;  // no room: the record is not kept
    // n is the index of the newest record. With a length of 3, the fourth record after Init
    // overwrites index 0 and the count stays 3.
    if (n < fNwanted - 1) ++n;
    else n = 0;
    Swp[size_t(n)] = BinData;
    if (n + 1 > fCount) fCount = n + 1;
}

void TOneSweep::Assign(const TOneSweep& Source)
{
    fNwanted = Source.fNwanted;
    Swp = Source.Swp;
    fCount = Source.fCount;
    Info = Source.Info;
    SystSet = Source.SystSet;
    Kedy = Source.Kedy;
    n = Source.n;
    PwShow = Source.PwShow;
}

void TOneSweep::Rotuj(int32_t& npretrg)
{
    if (fCount == 0) return;
    npretrg = Clamp(0, npretrg, fCount - 1);
    // Moves the last npretrg records to the front: with 5 records and npretrg 2, k is 3, so index
    // 0 takes old record 3 and old record 0 lands at index 2. The temporary copy is needed because
    // the loop overwrites records it has yet to read.
    int32_t k = fCount - npretrg;
    TSwpBuf tmp(Swp.begin(), Swp.begin() + fCount);
    for (int32_t j = 0; j < fCount; ++j) Swp[size_t(j)] = tmp[size_t((j + k) % fCount)];
}

QString TOneSweep::Show() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = crlf + QStringLiteral("Info = ") + Info;
    s += crlf + Format("Count = %d", {fCount});
    s += crlf + Format("Nwanted = %d", {fNwanted});
    s += crlf + QStringLiteral("Time = ") +
         (Kedy.isValid() ? Kedy.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString());
    s += crlf + QStringLiteral("PlaneExt = ") + FloatToStr3(SystSet.PlaExt) + QStringLiteral(" mm");
    s += crlf + Format("n = %d", {n});
    for (int32_t i = 0; i < fCount; ++i) {
        s += crlf + Format("%4d", {i}) + QStringLiteral(": ");
        for (Byte b : Swp[size_t(i)]) s += Format("%4d", {int(b)});
    }
    return s;
}

bool TSweeps::Pridaj(const QString& s, const TOneSweep& Data)
{
    if (Count() >= MaxStored) return false;
    auto copy = std::make_unique<TOneSweep>();
    copy->Assign(Data);
    items_.emplace_back(s, std::move(copy));
    return true;
}

bool TSweeps::Odstran(int32_t i)
{
    if (i < 0 || i >= Count() || i > 255) return false;
    // Later sweeps move down by one index, and a pointer got from Objects for the removed sweep
    // becomes invalid.
    items_.erase(items_.begin() + i);
    return true;
}

QString TSweeps::Show() const
{
    const QString crlf = QStringLiteral("\r\n");
    int32_t c = Count();
    QString s = crlf + Format("Zelto Data Storage Contents - %d record", {c});
    if (c != 1) s += QStringLiteral("s");
    s += crlf + crlf;
    for (int32_t i = 0; i < c; ++i)
        s += Format("Record #%d", {i + 1}) + Objects(i)->Show() + crlf + crlf;
    return s;
}

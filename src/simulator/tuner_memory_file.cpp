/*
 * Loads a tuner memory file into a description in stages: the header gives the version, that
 * version's reader parses the records into a copy, a range check judges the copy, and then it
 * replaces the caller's description. Both readers seek back to the start, since their offsets
 * count the header bytes too. Fields that a file does not carry keep the caller's values.
 */
#include "simulator/tuner_memory_file.h"
#include "common/error_codes.h"
#include "common/prompts.h"
#include "platform/file_reading.h"
#include <QFile>
#include <cmath>
#include <cstring>

namespace {

constexpr int kHeaderLen = 22;
constexpr int kV1Size = 520;
constexpr int kV2RecSize = 812;

// Shifts the bytes in from the last down, so the first ends up lowest whatever the host's byte
// order and the alignment of P.
double LeDouble(const Byte* P)
{
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | P[i];
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

uint16_t LeWord(const Byte* P) { return uint16_t(P[0] | (P[1] << 8)); }

bool InRange(double V, double Lo, double Hi) { return V >= Lo && V <= Hi; }  // false for NaN

bool ParSetUsable(const TMdlParSet& P)
{
    if (P.NH > 9) return false;
    for (Byte n : P.NF)
        if (n > 9) return false;
    return true;
}

} // namespace

bool UnpackPoleTable(const Byte* Packed, TMdlParSet& S)
{
    // Clears the set first, so rows outside 1 to NH hold defaults; S is changed even when the
    // result is false.
    S = TMdlParSet{};
    Byte nh = Packed[0];
    if (nh > 4) return false;
    S.NH = nh;
    for (int r = 1; r <= nh; ++r) {
        Byte nf = Packed[r];
        if (nf > 3) return false;
        S.NF[r] = nf;
        // Rows are 32 bytes apart whatever their degree: row 2, k = 1 is read at 5 + 32 + 8 = 45.
        for (int k = 0; k <= nf; ++k) S.COEF[r][k] = LeDouble(Packed + 5 + 32 * (r - 1) + 8 * k);
    }
    return true;
}

bool TunerDescrUsable(const TTunerDescr& D)
{
    const TMotChar& M = D.TunMotChar;
    const TTunBasicPar& B = D.TunSendPar.Basic;
    // The step size, waveguide sizes and nominal frequency are divisors in the model, so their
    // lower limits are above zero.
    bool ok = InRange(M.MmPerStep, 1e-6, 10) && InRange(M.MaxSteps, 10, 65535) &&
              InRange(M.MaxRstSteps, 100, 65535) && InRange(M.InRate, 500, 65535) &&
              InRange(M.OutRate, 500, 65535) && InRange(M.MinRate, 10, 65535) &&
              InRange(M.RstRate, 10, 65535) && InRange(M.RstAddIn, 0, 1000) &&
              InRange(M.RstAddOut, 0, 1000);
    for (Word z : M.Nzero) ok = ok && InRange(z, 0, 1000);
    ok = ok && InRange(B.WgA_um, 1, 1000000) && InRange(B.WgB_um, 1, 1000000) &&
         InRange(B.FnominKHz, 1, 100000000);
    return ok && ParSetUsable(D.Par1) && ParSetUsable(D.Par2);
}

namespace {

// Reads up to N bytes into Buf; false on a read error (Why set).
bool ReadUpTo(QFile& F, QByteArray& Buf, qint64 N, QString& Why)
{
    // At the end of the file the buffer shrinks to what was read, so callers tell a short read
    // from an error by its size.
    Buf.resize(qsizetype(N));
    const qint64 got = F.read(Buf.data(), N);
    if (got < 0) {
        Why = F.errorString();
        Buf.clear();
        return false;
    }
    Buf.resize(qsizetype(got));
    return true;
}

// The first version: one record of kV1Size bytes.
int32_t ReadV1(QFile& F, TTunerDescr& C, QString& Why)
{
    QByteArray all;
    if (!F.seek(0) || !ReadUpTo(F, all, kV1Size, Why)) return kMemFileInvalid;
    if (all.size() < kV1Size) return kMemFileInvalid;
    const Byte* p = reinterpret_cast<const Byte*>(all.constData());
    C.TunSendPar.Basic.FromBytes(p + 21, TTunBasicPar::Size);
    // This version loads as cell type 1 whatever the record's own byte says.
    C.TunSendPar.Basic.CellType = 1;
    C.TunMotChar.FromBytes(p + 193, TMotChar::Size);
    // The two 133-byte sets adjoin: 247 + 133 = 380, and 380 + 133 = 513, where the search words
    // begin.
    if (!UnpackPoleTable(p + 247, C.Par1) || !UnpackPoleTable(p + 380, C.Par2)) return kMemFileInvalid;
    C.SrchStp.MaxIter = LeWord(p + 513);
    C.SrchStp.Breakup = LeWord(p + 515);
    C.SrchStp.MinStep = LeWord(p + 517);
    return 0;
}

void ApplyV2Record(const Byte* Rec, TTunerDescr& C)
{
    const Byte* data = Rec + 1;
    const int len = kV2RecSize - 1;
    switch (Rec[0]) {
    case 1: C.TunSendPar.Basic.FromBytes(data, len); break;
    case 2: C.TunMotChar.FromBytes(data, len); break;
    case 3: C.TunStubPar.FromBytes(data, len); break;
    case 4: C.TunShortPar.FromBytes(data, len); break;
    case 5: C.Par1.FromBytes(data, len); break;
    case 6: C.Par2.FromBytes(data, len); break;
    case 7: {
        // The hysteresis is kept across the load, as in the first version, which does not set it
        // either.
        const Byte hyst = C.SrchStp.HystDg;
        C.SrchStp.FromBytes(data, len);
        C.SrchStp.HystDg = hyst;
        break;
    }
    default: break;
    }
}

// The second version: whole records of kV2RecSize bytes read one at a time (a
// large file is never held), a part record at the end ignored.
int32_t ReadV2(QFile& F, TTunerDescr& C, QString& Why)
{
    // The header is read again as part of the first record. Its first byte, 11 or 0, matches no
    // record type, so that record is skipped.
    if (!F.seek(0)) return kMemFileInvalid;
    bool seen[8] = {};
    int n = 0;
    QByteArray rec;
    for (;;) {
        if (!ReadUpTo(F, rec, kV2RecSize, Why)) return kMemFileInvalid;
        if (rec.size() < kV2RecSize) break;
        const Byte* p = reinterpret_cast<const Byte*>(rec.constData());
        ApplyV2Record(p, C);
        if (p[0] <= 7) seen[p[0]] = true;
        ++n;
    }
    if (n < 1) return kMemFileInvalid;
    // The motor record, type 2, is not required; without it the caller's motor values stay.
    if (!(seen[1] && seen[5] && seen[6] && seen[7])) return kMemFileInvalid;
    const Byte cell = C.TunSendPar.Basic.CellType;
    // Checked after the loop because records may come in any order, and a later basic record can
    // change the cell type.
    if ((cell == 1 && !seen[3]) || (cell == 2 && !seen[4])) return kMemFileInvalid;
    return 0;
}

} // namespace

int32_t LoadTunerMemFile(TTunerDescr& D, const QString& Path, int32_t& Version, QString* Why)
{
    Version = 0;
    QString why;
    const auto tell = [&](int32_t R) {
        if (Why) *Why = why;
        return R;
    };
    QFile f(Path);
    if (const TOpenResult o = OpenRegularFile(f, why); o != TOpenResult::Opened) {
        if (o == TOpenResult::Missing) why.clear();   // simply not there
        return tell(kMemFileNotFound);
    }
    QByteArray head;
    if (!ReadUpTo(f, head, kHeaderLen, why) || head.size() < kHeaderLen) return tell(kMemFileInvalid);
    const Byte* p = reinterpret_cast<const Byte*>(head.constData());
    int d0;
    // The place of the byte 11 tells where the three version digits stand; "002" gives 0 * 100 + 0
    // * 10 + 2 = 2.
    if (p[0] == 11) d0 = 9;
    else if (p[0] == 0 && p[1] == 11) d0 = 10;
    else return tell(kMemFileInvalid);
    Version = (p[d0] - 48) * 100 + (p[d0 + 1] - 48) * 10 + (p[d0 + 2] - 48);

    TTunerDescr c = D;
    int32_t r = 0;
    if (Version == 1) r = ReadV1(f, c, why);
    else if (Version == 2) r = ReadV2(f, c, why);
    else return tell(0);   // another version: nothing to load
    if (r == 0 && !TunerDescrUsable(c)) r = kMemFileInvalid;
    if (r != 0) return tell(r);
    // With -1 the next KA_MdlDerivedData takes the travel from the loaded motor record instead of
    // an earlier limit.
    c.UserMax_mm = -1;
    D = c;
    return tell(0);
}

int32_t LoadTunerMemFileReport(TTunerDescr& D, const QString& Path, int32_t& Version)
{
    QString why;
    const int32_t r = LoadTunerMemFile(D, Path, Version, &why);
    if (r == 0) return r;
    // The code's text and the path, and for a file that is there but cannot be
    // read the system's reason after them.
    QString text = ErrCodeText(uint32_t(r)) + QStringLiteral(": ") + Path;
    if (!why.isEmpty()) text += QStringLiteral("\r\n") + why;
    CurrentPrompts().MessageDlg(QString(), text, MsgKind::Error, {BtnOK});
    return r;
}

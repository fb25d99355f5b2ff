#include "simulator/tuner_memory_file.h"
#include "common/error_codes.h"
#include "common/prompts.h"
#include <QFile>
#include <cmath>
#include <cstring>

namespace {

constexpr int kHeaderLen = 22;
constexpr int kV1Size = 520;
constexpr int kV2RecSize = 812;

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
    S = TMdlParSet{};
    Byte nh = Packed[0];
    if (nh > 4) return false;
    S.NH = nh;
    for (int r = 1; r <= nh; ++r) {
        Byte nf = Packed[r];
        if (nf > 3) return false;
        S.NF[r] = nf;
        for (int k = 0; k <= nf; ++k) S.COEF[r][k] = LeDouble(Packed + 5 + 32 * (r - 1) + 8 * k);
    }
    return true;
}

bool TunerDescrUsable(const TTunerDescr& D)
{
    const TMotChar& M = D.TunMotChar;
    const TTunBasicPar& B = D.TunSendPar.Basic;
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

int32_t LoadTunerMemFile(TTunerDescr& D, const QString& Path, int32_t& Version)
{
    Version = 0;
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) return kMemFileNotFound;
    const QByteArray all = f.readAll();
    if (all.size() < kHeaderLen) return kMemFileInvalid;
    const Byte* p = reinterpret_cast<const Byte*>(all.constData());
    int d0;
    if (p[0] == 11) d0 = 9;
    else if (p[0] == 0 && p[1] == 11) d0 = 10;
    else return kMemFileInvalid;
    Version = (p[d0] - 48) * 100 + (p[d0 + 1] - 48) * 10 + (p[d0 + 2] - 48);

    TTunerDescr c = D;
    if (Version == 1) {
        if (all.size() < kV1Size) return kMemFileInvalid;
        c.TunSendPar.Basic.FromBytes(p + 21, TTunBasicPar::Size);
        c.TunSendPar.Basic.CellType = 1;
        c.TunMotChar.FromBytes(p + 193, TMotChar::Size);
        if (!UnpackPoleTable(p + 247, c.Par1) || !UnpackPoleTable(p + 380, c.Par2))
            return kMemFileInvalid;
        c.SrchStp.MaxIter = LeWord(p + 513);
        c.SrchStp.Breakup = LeWord(p + 515);
        c.SrchStp.MinStep = LeWord(p + 517);
    } else if (Version == 2) {
        int n = int(all.size() / kV2RecSize);
        if (n < 1) return kMemFileInvalid;
        bool seen[8] = {};
        for (int r = 0; r < n; ++r) {
            const Byte* rec = p + r * kV2RecSize;
            const Byte* data = rec + 1;
            const int len = kV2RecSize - 1;
            switch (rec[0]) {
            case 1: c.TunSendPar.Basic.FromBytes(data, len); break;
            case 2: c.TunMotChar.FromBytes(data, len); break;
            case 3: c.TunStubPar.FromBytes(data, len); break;
            case 4: c.TunShortPar.FromBytes(data, len); break;
            case 5: c.Par1.FromBytes(data, len); break;
            case 6: c.Par2.FromBytes(data, len); break;
            case 7: {
                Byte hyst = c.SrchStp.HystDg;
                c.SrchStp.FromBytes(data, len);
                c.SrchStp.HystDg = hyst;
                break;
            }
            default: break;
            }
            if (rec[0] <= 7) seen[rec[0]] = true;
        }
        if (!(seen[1] && seen[5] && seen[6] && seen[7])) return kMemFileInvalid;
        Byte cell = c.TunSendPar.Basic.CellType;
        if ((cell == 1 && !seen[3]) || (cell == 2 && !seen[4])) return kMemFileInvalid;
    } else {
        return 0;  // another version: nothing to load
    }
    if (!TunerDescrUsable(c)) return kMemFileInvalid;
    c.UserMax_mm = -1;
    D = c;
    return 0;
}

int32_t LoadTunerMemFileReport(TTunerDescr& D, const QString& Path, int32_t& Version)
{
    int32_t r = LoadTunerMemFile(D, Path, Version);
    if (r != 0)
        CurrentPrompts().MessageDlg(QString(), ErrCodeText(uint32_t(r)) + QStringLiteral(": ") + Path,
                                    MsgKind::Error, {BtnOK});
    return r;
}

/*
 * Turns key=value text into the fields of a tuner description and writes those fields back under
 * keys that the reader accepts. ScanTunerText reads a file whole, cuts it into lines and hands
 * each pair to KA_MdlAnalyzIni, which stores it at once, so a later line overrides an earlier one.
 * RescanTunerSetup and LoadTunerTextFile wrap that scan and differ in how they strip comments and
 * in when they reset UserMax_mm. The description belongs to the caller, and nothing is kept here
 * between calls.
 */
#include "simulator/tuner_setup_text.h"
#include "platform/file_reading.h"
#include "common/string_conversion.h"
#include "platform/ini_file.h"
#include <QFile>
#include <cmath>

namespace {

// Texts are held in the 8-bit code page and cut to the field's capacity.
QString Text8(const QString& V, int N) { return QString::fromLatin1(V.toLatin1()).left(N); }

// The limits also keep the result within the Byte or Word that many callers cast it to, so a range
// may only grow together with its field.
int32_t IntKey(const QString& V, int32_t Default, int32_t Lo, int32_t Hi)
{
    return StrToIntLim(V, Default, Lo, Hi, false);
}

// The error code of the conversion is dropped: a caller cannot tell a default from a number that
// was read.
double FloatKey(const QString& V, double Default, double Lo, double Hi)
{
    int32_t err = 0;
    return StrToFloatLim(V, false, err, Default, Lo, Hi);
}

bool IndexAfter(const QString& Key, const char* Prefix, int32_t& N, int32_t Lo, int32_t Hi)
{
    QString k = Key;
    return ParseIntAfter(k, QString::fromLatin1(Prefix), N, Lo, Hi);
}

// ParsePairAfter eats the key it is given, so it gets a copy and the caller's key stays whole. J
// starts at 0, and the limits passed must stay within the rows and columns of COEF, for which 9 is
// the highest index used here.
bool PairAfter(const QString& Key, const char* Prefix, int32_t& I, int32_t& J, int32_t IHi,
               int32_t ILo = 0, int32_t JHi = 9)
{
    QString k = Key;
    return ParsePairAfter(k, QString::fromLatin1(Prefix), I, J, ILo, IHi, 0, JHi);
}

// Keys "PARnNH", "PARnNF"i and "PARnCOEF"i_j of one coefficient set; true when taken.
bool ParSetKey(TMdlParSet& P, const QString& K, const QString& V, const char* Nh,
               const char* Nf, const char* Coef)
{
    int32_t i = 0, j = 0;
    if (K == QLatin1String(Nh)) {
        // NH is the highest row index, not a count of rows: WriteTunerKeys runs from row 0 through
        // row NH. NF[i] is likewise the highest column of row i.
        P.NH = Byte(IntKey(V, 0, 0, 9));
    } else if (K.startsWith(QLatin1String(Nf))) {
        // A key with the right prefix but a bad index stores nothing, yet the function still
        // returns true, which ends the chain in KA_MdlAnalyzIni.
        if (IndexAfter(K, Nf, i, 0, 9)) P.NF[i] = Byte(IntKey(V, 0, 0, 9));
    } else if (K.startsWith(QLatin1String(Coef))) {
        // "PAR1COEF2_3" sets COEF[2][3]. An unreadable number stores 0 instead of keeping the
        // former coefficient.
        if (PairAfter(K, Coef, i, j, 9)) P.COEF[i][j] = FloatKey(V, 0, -1e39, 1e39);
    } else {
        return false;
    }
    return true;
}

// The older names of a set: rows 1..4 of degree at most 3.
bool OldParSetKey(TMdlParSet& P, const QString& K, const QString& V, const char* Nh,
                  const char* Nf, const char* Pole)
{
    int32_t i = 0, j = 0;
    if (K == QLatin1String(Nh)) {
        P.NH = Byte(IntKey(V, 1, 1, 4));
        // The older names count rows from 1 and cannot reach row 0, so it is cleared here;
        // otherwise coefficients from an earlier set would stay in it.
        for (double& c : P.COEF[0]) c = 0;
    } else if (K.startsWith(QLatin1String(Nf))) {
        if (IndexAfter(K, Nf, i, 1, 4)) P.NF[i] = Byte(IntKey(V, 0, 0, 3));
    } else if (K.startsWith(QLatin1String(Pole))) {
        if (PairAfter(K, Pole, i, j, 4, 1, 3)) P.COEF[i][j] = FloatKey(V, 0, -1e39, 1e39);
    } else {
        return false;
    }
    return true;
}

} // namespace

// The prefix is removed by its length without being compared, so the caller must have matched it
// first. With "PAR1COEF2_3" and the prefix "PAR1COEF", eight characters go, "2_3" remains, and the
// cut at '_' gives 2 and 3.
bool ParsePairAfter(QString& Key, const QString& Prefix, int32_t& I, int32_t& J, int32_t ILo,
                    int32_t IHi, int32_t JLo, int32_t JHi)
{
    Key.remove(0, Prefix.length());
    if (Key.length() < 3 || !Key.contains(QLatin1Char('_'))) return false;
    QString tok;
    CutToken(Key, QLatin1Char('_'), tok);
    bool okI = false, okJ = false;
    int32_t i = tok.toInt(&okI);
    int32_t j = Key.toInt(&okJ);
    if (!okI || !okJ) return false;
    // Both are stored before the range test, so after a false result they may hold values out of
    // range; use them as indexes only when the result is true. Text that is no integer leaves them
    // as they were.
    I = i;
    J = j;
    return ILo <= I && I <= IHi && JLo <= J && J <= JHi;
}

// The key is compared in upper case, and the first branch that matches ends the chain. Defaults
// come in two kinds: some keys pass the field's present value, others a constant. So "WgA_um=abc"
// leaves the width as it was, while "SerNum=abc" sets the number to 0.
void KA_MdlAnalyzIni(TTunerDescr& D, const QString& Key, const QString& Value)
{
    const QString K = Key.toUpper();
    const QString& V = Value;
    TTunBasicPar& B = D.TunSendPar.Basic;
    TMotChar& M = D.TunMotChar;
    TStubPar& S = D.TunStubPar;
    TShortPar& H = D.TunShortPar;
    int32_t n = 0;
    auto is = [&K](const char* s) { return K == QLatin1String(s); };

    if (is("KAMANUF")) B.Manuf = Text8(V, 32);
    else if (is("KANICK")) B.Nickname = Text8(V, 32);
    else if (is("KAMODEL")) B.MdlNme = Text8(V, 32);
    else if (is("KAINTMDL")) B.IntMdl = Text8(V, 32);
    else if (is("MODELNO")) B.ModelNo = Byte(IntKey(V, 0, 0, 255));
    else if (is("MODIFNO")) B.ModifNo = Byte(IntKey(V, 0, 0, 255));
    else if (is("SERNUM")) B.SerNum = Word(IntKey(V, 0, 0, 65535));
    else if (is("WGA_UM")) B.WgA_um = IntKey(V, B.WgA_um, 1, 1000000);
    else if (is("WGB_UM")) B.WgB_um = IntKey(V, B.WgB_um, 1, 1000000);
    else if (is("FNOMINKHZ")) B.FnominKHz = IntKey(V, B.FnominKHz, 1, 100000000);
    else if (is("CELLTYPE")) B.CellType = Byte(IntKey(V, 0, 0, 255));
    else if (is("LTOT_UM")) B.Ltot_um = IntKey(V, B.Ltot_um, 1, 10000000);
    else if (is("LREF_UM") || is("LCAL_UM")) B.Lcal_um = IntKey(V, B.Lcal_um, -10000000, 10000000);
    else if (K.startsWith(QLatin1String("STUBDIST"))) {
        if (IndexAfter(K, "STUBDIST", n, 1, 3)) B.Din_um[n] = IntKey(V, B.Din_um[n], 0, 10000000);
    }
    else if (is("STUBDIA_UM")) S.StubDia_um = IntKey(V, S.StubDia_um, 1, 1000000);
    else if (is("STUBRE_UM")) S.StubRe_um = IntKey(V, S.StubRe_um, 1, 1000000);
    else if (is("STUBZEROEXT_UM")) S.StubZeroExt_um = IntKey(V, 0, -1000000, 1000000);
    else if (is("STUBCHOKEINFO")) S.StubChokeInfo = Text8(V, 255);
    else if (is("SHORTWGA_UM")) H.ShortWgA_um = IntKey(V, H.ShortWgA_um, 1, 1000000);
    else if (is("SHORTWGB_UM")) H.ShortWgB_um = IntKey(V, H.ShortWgB_um, 1, 1000000);
    else if (is("LS_PH")) H.Ls_pH = IntKey(V, H.Ls_pH, -2147483647, 2147483647);
    else if (is("ADDINFO")) H.AddInfo = Text8(V, 255);
    else if (is("MOTMANUF")) M.Manuf = Text8(V, 8);
    else if (is("MOTMODEL")) M.Model = Text8(V, 8);
    else if (is("MMPERSTEP")) M.MmPerStep = FloatKey(V, M.MmPerStep, 1e-6, 10);
    else if (is("MAXSTEPS")) M.MaxSteps = Word(IntKey(V, 5000, 10, 65535));
    else if (is("MAXINSERT_MM")) D.UserMax_mm = std::fabs(FloatKey(V, -2, -1e308, 1e308));
    else if (is("MAXMAG_MU")) D.MaxMag_mU = IntKey(V, 1000, 0, 1000);
    else if (is("MAXRSTSTEPS")) M.MaxRstSteps = Word(IntKey(V, 6000, 100, 65535));
    else if (is("INRATE")) M.InRate = Word(IntKey(V, 3000, 500, 65535));
    else if (is("OUTRATE")) M.OutRate = Word(IntKey(V, 3000, 500, 65535));
    else if (is("RAMP")) M.Ramp = Word(IntKey(V, M.Ramp, 0, 65535));
    else if (is("MINRATE")) M.MinRate = Word(IntKey(V, 500, 10, 65535));
    else if (is("RSTRATE")) M.RstRate = Word(IntKey(V, 800, 10, 65535));
    else if (is("RSTADDIN")) M.RstAddIn = Word(IntKey(V, 5, 0, 1000));
    else if (is("RSTADDOUT")) M.RstAddOut = Word(IntKey(V, 5, 0, 1000));
    else if (K.startsWith(QLatin1String("NZERO"))) {
        // Nzero counts from 0, so "NZERO1" goes to element 0; Din_um above is indexed by the stub
        // number itself.
        if (IndexAfter(K, "NZERO", n, 1, 3)) M.Nzero[n - 1] = Word(IntKey(V, M.Nzero[n - 1], 0, 1000));
    }
    else if (ParSetKey(D.Par1, K, V, "PAR1NH", "PAR1NF", "PAR1COEF")) {}
    else if (ParSetKey(D.Par2, K, V, "PAR2NH", "PAR2NF", "PAR2COEF")) {}
    else if (OldParSetKey(D.Par1, K, V, "NHX", "NFX", "POLEX")) {}
    else if (OldParSetKey(D.Par2, K, V, "NHB", "NFB", "POLEB")) {}
    else if (is("MAXITER")) D.SrchStp.MaxIter = Word(IntKey(V, 100, 1, 65535));
    else if (is("BREAKUP")) D.SrchStp.Breakup = Word(IntKey(V, 30, 5, 65535));
    else if (is("MINSTEP")) D.SrchStp.MinStep = Word(IntKey(V, 2, 1, 65535));
}

// Each name written here needs its upper-case form in KA_MdlAnalyzIni, or a later scan ignores it.
// Lcal_um goes out as "Lref_um", one of the two names the reader takes for it. UserMax_mm is not
// among the keys written.
void WriteTunerKeys(TIniFile& Ini, const TTunerDescr& D)
{
    const QString sec = QStringLiteral("Model");
    const TTunBasicPar& B = D.TunSendPar.Basic;
    const TMotChar& M = D.TunMotChar;
    auto wi = [&](const QString& k, int32_t v) { Ini.WriteInteger(sec, k, v); };
    auto ws = [&](const QString& k, const QString& v) { Ini.WriteString(sec, k, v); };
    auto wf = [&](const QString& k, double v) { Ini.WriteString(sec, k, FloatToStrTidy(v)); };

    ws("KaManuf", B.Manuf);
    ws("KaNick", B.Nickname);
    ws("KaModel", B.MdlNme);
    ws("KaIntMdl", B.IntMdl);
    wi("ModelNo", B.ModelNo);
    wi("ModifNo", B.ModifNo);
    wi("SerNum", B.SerNum);
    wi("WgA_um", B.WgA_um);
    wi("WgB_um", B.WgB_um);
    wi("FnominKHz", B.FnominKHz);
    wi("CellType", B.CellType);
    wi("Ltot_um", B.Ltot_um);
    wi("Lref_um", B.Lcal_um);
    for (int i = 1; i <= 3; ++i) wi(QStringLiteral("StubDist%1").arg(i), B.Din_um[i]);
    wi("StubDia_um", D.TunStubPar.StubDia_um);
    wi("StubRe_um", D.TunStubPar.StubRe_um);
    wi("StubZeroExt_um", D.TunStubPar.StubZeroExt_um);
    ws("StubChokeInfo", D.TunStubPar.StubChokeInfo);
    wi("ShortWgA_um", D.TunShortPar.ShortWgA_um);
    wi("ShortWgB_um", D.TunShortPar.ShortWgB_um);
    wi("Ls_pH", D.TunShortPar.Ls_pH);
    ws("AddInfo", D.TunShortPar.AddInfo);
    ws("MotManuf", M.Manuf);
    ws("MotModel", M.Model);
    wi("MaxSteps", M.MaxSteps);
    wi("MaxRstSteps", M.MaxRstSteps);
    wf("MmPerStep", M.MmPerStep);
    wi("InRate", M.InRate);
    wi("OutRate", M.OutRate);
    wi("Ramp", M.Ramp);
    wi("MinRate", M.MinRate);
    wi("RstRate", M.RstRate);
    wi("RstAddIn", M.RstAddIn);
    wi("RstAddOut", M.RstAddOut);
    for (int i = 1; i <= 3; ++i) wi(QStringLiteral("Nzero%1").arg(i), M.Nzero[i - 1]);
    auto writeSet = [&](const TMdlParSet& P, const QString& pre) {
        wi(pre + "Nh", P.NH);
        // Only the rows and columns in use are written. With NH = 1, NF[0] = 2 and NF[1] = 0 these
        // are Coef0_0 to Coef0_2 and Coef1_0. The cap of 9 keeps the loops inside the arrays even
        // if a Byte holds more.
        for (int i = 0; i <= std::min<int>(P.NH, 9); ++i) {
            wi(pre + QStringLiteral("Nf%1").arg(i), P.NF[i]);
            for (int j = 0; j <= std::min<int>(P.NF[i], 9); ++j)
                wf(pre + QStringLiteral("Coef%1_%2").arg(i).arg(j), P.COEF[i][j]);
        }
    };
    writeSet(D.Par1, "Par1");
    writeSet(D.Par2, "Par2");
    wi("MaxIter", D.SrchStp.MaxIter);
    wi("Breakup", D.SrchStp.Breakup);
    wi("MinStep", D.SrchStp.MinStep);
    wi("MaxMag_mU", D.MaxMag_mU);
}

bool ScanTunerText(TTunerDescr& D, const QString& Path, bool StripAllComments, QString* Why)
{
    QFile f(Path);
    QString why;
    // Read whole, as the setup file that it often is, and with its limit.
    if (OpenRegularFile(f, why, IniMaxFileBytes) != TOpenResult::Opened) {
        if (Why) *Why = why;
        return false;
    }
    const QByteArray all = f.readAll();
    // Any line ending: CR LF, LF or CR alone.
    QString text = QString::fromUtf8(all);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')))
            continue;
        // The choke description may hold ';' and keeps it in the setup file.
        bool strip = StripAllComments || !line.toUpper().contains(QLatin1String("STUBCHOKEINFO"));
        QString key;
        // CutKey moves the key out of the line; what is left in the line is passed on as the
        // value.
        CutKey(line, key, strip);
        KA_MdlAnalyzIni(D, key, line);
    }
    return true;
}

bool RescanTunerSetup(TTunerDescr& D, const QString& Path)
{
    // The reset must come before the scan. MAXINSERT_MM is stored as an absolute value, 2 if
    // unreadable, so a -1 that is still there afterwards means that no line gave a maximum.
    D.UserMax_mm = -1;
    return ScanTunerText(D, Path, false);
}

bool LoadTunerTextFile(TTunerDescr& D, const QString& Path, QString* Why)
{
    bool ok = ScanTunerText(D, Path, true, Why);
    // Here the reset follows the scan and so discards what a MAXINSERT_MM line has just stored. It
    // also runs when the file could not be read, so an earlier maximum is lost then too.
    D.UserMax_mm = -1;
    return ok;
}

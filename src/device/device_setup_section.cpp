/*
 * Saves the device setup to an ini section and loads it back. WriteStp gathers values from ZmWin,
 * AtunPar and SrchStp and replaces the whole section of the given device. ReadZeltoStp reads the
 * section of the currently selected device, with the present value as default for nearly every
 * key, so a partial file changes only what it names, apart from values brought into range. Limits
 * are applied while reading, and waveform and rectified settings are adjusted once more at the
 * end. The loaded values can then be passed to the device by send_full_setup.
 */
#include "device/device_setup_section.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "device/zm_link.h"
#include "device/device_checks.h"
#include "device/device_object.h"
#include "device/tuner_state.h"

namespace {
// Each device has its own section, for example ZmKaStp2 for index 2.
QString SectionName(int32_t Indx) { return QStringLiteral("ZmKaStp") + QString::number(Indx); }

// Reads one integer key with Cur as default and Lo..Hi as limits.
class Reader {
public:
    Reader(TIniFile& Ini, const QString& Sect) : ini_(Ini), s_(Sect) {}
    int32_t Int(const char* Key, int32_t Cur, int32_t Lo, int32_t Hi) const
    {
        // The limits apply to the default as well, so a missing key still brings an out-of-range
        // current value into range.
        return Clamp(Lo, ini_.ReadInteger(s_, QLatin1String(Key), Cur), Hi);
    }
    Word W(const char* Key, Word Cur, int32_t Lo = 0, int32_t Hi = 65535) const
    {
        // The limits themselves are held to 0..65535, so the cast cannot wrap: 70000 in the file
        // reads as 65535 and not as 4464.
        return Word(Int(Key, Cur, Clamp(0, Lo, 65535), Clamp(0, Hi, 65535)));
    }
    Byte B(const char* Key, Byte Cur, int32_t Lo = 0, int32_t Hi = 255) const
    {
        // Same protection for a byte: 300 reads as 255, where a bare cast would give 44.
        return Byte(Int(Key, Cur, Clamp(0, Lo, 255), Clamp(0, Hi, 255)));
    }
    bool Bool(const char* Key, bool Cur) const { return ini_.ReadBool(s_, QLatin1String(Key), Cur); }
    // Turns any non-zero current value into 1 when the key is missing, so the stored flag is only
    // ever 0 or 1.
    Byte Flag(const char* Key, Byte Cur) const { return Bool(Key, Cur != 0) ? 1 : 0; }
    double Float(const char* Key, double Cur) const { return ini_.ReadFloat(s_, QLatin1String(Key), Cur); }
    QString Str(const char* Key, const QString& Cur) const { return ini_.ReadString(s_, QLatin1String(Key), Cur); }

private:
    TIniFile& ini_;
    QString s_;
};

class Writer {
public:
    Writer(TIniFile& Ini, const QString& Sect) : ini_(Ini), s_(Sect) {}
    void Int(const char* Key, int32_t V) { ini_.WriteInteger(s_, QLatin1String(Key), V); }
    void Bool(const char* Key, bool V) { ini_.WriteBool(s_, QLatin1String(Key), V); }
    void Str(const char* Key, const QString& V) { ini_.WriteString(s_, QLatin1String(Key), V); }

private:
    TIniFile& ini_;
    QString s_;
};
} // namespace

void WriteStp(int32_t ZmIndx, TIniFile& Stp, const QString& Info)
{
    if (!ZmWin) return;
    const TZmWin& Z = *ZmWin;
    const TVarPar& V = Z.VarPar;
    const TDaqStp_win& D = Z.DaqStp;
    const QString S = SectionName(ZmIndx);
    // Erasing first removes keys left by an earlier save that are not written below. Section and
    // writer must use the same name S.
    Stp.EraseSection(S);
    Writer w(Stp, S);
    w.Str("SetupInfo", Info);
    w.Int("Points", Z.PtsPerSwp);
    // Written as text because Writer has no float method; the loader reads it back through
    // ReadFloat. Without a PlaneExt object the extension is saved as zero.
    w.Str("PlaneExt", FloatToStrTidy(Z.PlaneExt ? Z.PlaneExt->Value() : 0.0));
    w.Int("Vrpt", V.Vrpt);
    w.Int("Trpt", V.Trpt);
    w.Int("IsCntOn", V.IsCntOn);
    w.Int("TcountCw", V.TcountCw);
    w.Int("FdeltaMHz", V.FdeltaMHz);
    // Saves the requested frequency and not simply VarPar.FsubstKHz, which may be bounded by the
    // present tolerance. The loader hands it to AskFsubstKHz, so the request survives a save and
    // load.
    w.Int("FsubstKHz", KeptFsubstKHz());
    w.Int("FsamplCw", V.FsamplCw);
    w.Int("MotRefreshMs", Z.MotRefreshMs);
    w.Int("Waveform", V.Waveform);
    w.Int("LineFreq", Z.Rectif.RippleFreq);
    w.Int("Periods", Z.Rectif.Periods);
    w.Int("NvzRect", Z.Rectif.Nvzoriek);
    w.Int("TcntRect", Z.Rectif.TcntUs);
    w.Bool("BsmplRect", Z.Rectif.Bsamples);
    w.Int("TsmplPuls", Z.Pulsed.TsamplUs);
    w.Int("TmaxMsPuls", Z.Pulsed.TmaxExpectedMs);
    w.Int("NvzPuls", Z.Pulsed.Nvzoriek);
    w.Int("TcntPuls", Z.Pulsed.TcntUs);
    w.Bool("BsmplPuls", Z.Pulsed.Bsamples);
    w.Int("TrgLevel", V.MinMaxTrgLvl);
    // The packed word is stored as three separate numbers, so the file does not depend on its bit
    // layout.
    w.Int("TrgMethod", GetTrgMeth(V.TrgMeth_AccLvl));
    w.Int("Rect_Acc_Lvl", GetRectAccLvl(V.TrgMeth_AccLvl));
    w.Int("Puls_Acc_Lvl", GetPulsAccLvl(V.TrgMeth_AccLvl));
    w.Str("BilinTrPath", Z.BiTr ? Z.BiTr->Path : QString());
    w.Bool("IsOn", AtunPar.IsOn != 0);
    w.Int("Toler_mU", AtunPar.Toler_mU);
    w.Int("Targ_mU", AtunPar.Targ_mU);
    w.Int("Pause_10ms", AtunPar.Pause_10ms);
    w.Int("Delay5b", AtunPar.Delay5b);
    w.Int("Smooth", AtunPar.Smooth);
    w.Bool("WaitRF", AtunPar.WaitRF != 0);
    w.Int("HystDg", SrchStp.HystDg);
    w.Int("OnPeriod_ms", D.OnPeriod_ms);
    w.Int("OfsPeriod_s", D.OfsPeriodWin_s);
    w.Int("FPeriod_ms", D.FPeriod_ms);
    w.Int("TPeriod_s", D.TPeriodWin_s);
    w.Int("TxPeriod_ms", D.TxPeriod_ms);
    w.Int("TxMask", D.TxMask);
    w.Int("OnRnge", D.OnRnge);
    w.Int("OfsRnge", D.OfsRnge);
    w.Bool("OfsEqualOn", D.OfsEqualOn);
}

void ReadZeltoStp(TIniFile& Stp, QString& Info)
{
    // A file written in this program exists for it, on disk or not yet.
    if (!ZmWin || !Stp.FileExists()) return;
    TZmWin& Z = *ZmWin;
    TVarPar& V = Z.VarPar;
    TDaqStp_win& D = Z.DaqStp;
    // The selected device's section; a link with one device has only number 1.
    const int32_t indx = CurrentZmIndex();
    const Reader r(Stp, SectionName(indx));
    // The one key without a current value as default: if it is missing, Info is emptied. On the
    // early return above Info stays untouched.
    Info = r.Str("SetupInfo", QString());
    Z.PtsPerSwp = r.Int("Points", Z.PtsPerSwp, 1, 20001);
    if (Z.PlaneExt)
        Z.PlaneExt->SetValue(ClampD(-1000000, r.Float("PlaneExt", Z.PlaneExt->Value()), 1000000));
    V.Vrpt = r.W("Vrpt", V.Vrpt, 1, 4095);
    V.Trpt = r.W("Trpt", V.Trpt, 1, 16);
    // Only bit 0 counts, so 3 reads as on and 2 as off.
    V.IsCntOn = Byte(r.B("IsCntOn", V.IsCntOn) & 1);
    V.TcountCw = r.Int("TcountCw", V.TcountCw, 16, 1000000);
    // Full integer limits leave the bounding to TrimFdeltaMHz. The tolerance is set before the
    // substitute frequency is asked for, because it bounds that request.
    V.FdeltaMHz = TrimFdeltaMHz(r.Int("FdeltaMHz", V.FdeltaMHz, INT32_MIN, INT32_MAX));
    AskFsubstKHz(r.Int("FsubstKHz", V.FsubstKHz, INT32_MIN, INT32_MAX));
    // The upper limit comes from the fixed parameters, so these should already be those of the
    // selected device; with the defaults it is 200000 Hz.
    V.FsamplCw = r.Int("FsamplCw", V.FsamplCw, 10, Z.FixPar.FmaxSmpl);
    Z.MotRefreshMs = r.W("MotRefreshMs", Z.MotRefreshMs, 100, 65535);
    // Limited to the three waveform numbers here; AdjustWaveform has the last word at the end.
    V.Waveform = r.B("Waveform", V.Waveform, 0, 2);
    // The lower limit of 1 keeps a zero ripple frequency out of the rectified setup.
    Z.Rectif.RippleFreq = r.W("LineFreq", Z.Rectif.RippleFreq, 1, 10000);
    Z.Rectif.Periods = r.W("Periods", Z.Rectif.Periods);
    Z.Rectif.Nvzoriek = r.W("NvzRect", Z.Rectif.Nvzoriek);
    Z.Rectif.TcntUs = r.Int("TcntRect", Z.Rectif.TcntUs, INT32_MIN, INT32_MAX);
    Z.Rectif.Bsamples = r.Bool("BsmplRect", Z.Rectif.Bsamples);
    Z.Pulsed.TsamplUs = r.Int("TsmplPuls", Z.Pulsed.TsamplUs, INT32_MIN, INT32_MAX);
    Z.Pulsed.TmaxExpectedMs = r.W("TmaxMsPuls", Z.Pulsed.TmaxExpectedMs);
    Z.Pulsed.Nvzoriek = r.W("NvzPuls", Z.Pulsed.Nvzoriek);
    Z.Pulsed.TcntUs = r.Int("TcntPuls", Z.Pulsed.TcntUs, INT32_MIN, INT32_MAX);
    Z.Pulsed.Bsamples = r.Bool("BsmplPuls", Z.Pulsed.Bsamples);
    V.MinMaxTrgLvl = r.B("TrgLevel", V.MinMaxTrgLvl, 0, 100);
    // Each of the three setters changes only its own bits of the word, so the parts can be loaded
    // one after another without losing what was set before.
    SetTrgMeth(r.Int("TrgMethod", GetTrgMeth(V.TrgMeth_AccLvl), 0, 1), V.TrgMeth_AccLvl);
    // The level setters keep only the low byte: limit first, so 300 reads as 100.
    SetRectAccLvl(r.Int("RECT_ACC_LVL", GetRectAccLvl(V.TrgMeth_AccLvl), 0, 100), V.TrgMeth_AccLvl);
    SetPulsAccLvl(r.Int("PULS_ACC_LVL", GetPulsAccLvl(V.TrgMeth_AccLvl), 0, 100), V.TrgMeth_AccLvl);
    // Only the path is taken over; the transform is not loaded at this point.
    if (Z.BiTr) Z.BiTr->Path = r.Str("BilinTrPath", Z.BiTr->Path);
    AtunPar.IsOn = r.Flag("ISON", AtunPar.IsOn);
    AtunPar.Toler_mU = r.W("Toler_mU", AtunPar.Toler_mU, 0, 1000);
    AtunPar.Targ_mU = r.W("Targ_mU", AtunPar.Targ_mU, 0, 1000);
    AtunPar.Pause_10ms = r.B("Pause_10ms", AtunPar.Pause_10ms);
    // Five bits: 31 is the highest value accepted.
    AtunPar.Delay5b = r.B("Delay5b", AtunPar.Delay5b, 0, 31);
    AtunPar.Smooth = r.B("Smooth", AtunPar.Smooth, 1, 255);
    AtunPar.WaitRF = r.Flag("WaitRF", AtunPar.WaitRF);
    SrchStp.HystDg = r.B("HystDg", SrchStp.HystDg);
    D.OnPeriod_ms = r.W("OnPeriod_ms", D.OnPeriod_ms);
    D.OfsPeriodWin_s = r.W("OfsPeriod_s", D.OfsPeriodWin_s, 0, 120);
    D.FPeriod_ms = r.W("FPeriod_ms", D.FPeriod_ms);
    D.TPeriodWin_s = r.W("TPeriod_s", D.TPeriodWin_s, 0, 120);
    D.TxPeriod_ms = r.W("TxPeriod_ms", D.TxPeriod_ms);
    // Masked instead of clamped, since the bits are independent: 9 keeps bit 0 and reads as 1,
    // where a clamp would switch on all three.
    D.TxMask = Byte(r.B("TxMask", D.TxMask) & 7);
    // The same -1..7 limits as in decode_daq_page, so a range from the file and one from the
    // device obey one rule.
    D.OnRnge = TRangeE(r.Int("OnRnge", D.OnRnge, -1, 7));
    D.OfsRnge = TRangeE(r.Int("OfsRnge", D.OfsRnge, -1, 7));
    D.OfsEqualOn = r.Bool("OfsEqualOn", D.OfsEqualOn);
    // Done last because AdjustRectif works on the whole rectified record, so its keys must all
    // have been read by then.
    V.Waveform = AdjustWaveform(V.Waveform);
    AdjustRectif(Z.Rectif);
}

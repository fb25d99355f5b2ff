/*
 * Builds the text block that describes the present analyzer and tuner setup and puts it into a
 * text stream. StampText collects the values line by line in a Lines buffer, first from the ZmWin
 * object, then mostly from shared tuner state such as TunSendPar and AtunPar. It is not a pure
 * read: it also recomputes the shared FullTravelMm.
 */
#include "device/setup_stamp.h"
#include "common/string_conversion.h"
#include "device/zm_link.h"
#include "device/device_object.h"
#include "device/tuner_state.h"

namespace {
class Lines {
public:
    // The other overloads end up here, so the CR LF is added in one place; an empty text gives a
    // blank line.
    void Add(const QString& S) { text_ += S + QStringLiteral("\r\n"); }
    void Add(const char* Key, int64_t N) { Add(QLatin1String(Key) + QString::number(N)); }
    void Add(const char* Key, const QString& V) { Add(QLatin1String(Key) + V); }
    void Empty() { Add(QString()); }
    const QString& Text() const { return text_; }
private:
    QString text_;
};

// Index 2, count 3 and address 5 give "VerudAVE Zelto #2 of 3,  Addr=5". With a single device the
// text is empty, and StampText then writes a blank line in its place.
QString BusLine()
{
    const int32_t idx = CurrentZmIndex(), count = CurrentZmCount();
    if (count <= 0) return QString();  // nothing detected yet: no list to describe
    if (idx > count) return QStringLiteral("VerudAVE list incorrectly dimensioned");
    if (count == 1) return QString();
    return QStringLiteral("VerudAVE Zelto #") + QString::number(idx) + QStringLiteral(" of ") +
           QString::number(count) + QStringLiteral(",  Addr=") + QString::number(CurrentZmAddr());
}
} // namespace

QString StampText()
{
    if (!ZmWin) return QString();
    const TZmWin& Z = *ZmWin;
    const TVarPar& V = Z.VarPar;
    const TDaqStp_win& D = Z.DaqStp;
    Lines L;
    L.Add(QStringLiteral("[Analyzer setup]"));
    if (DeviceBuildProfile().IsCan()) L.Add(BusLine());
    L.Add("Waveform=", V.Waveform);
    L.Add("Autorun=", V.AutoRun);
    L.Empty();
    L.Add("Rect_Linfre=", Z.Rectif.RippleFreq);
    L.Add("Rect_Periods=", Z.Rectif.Periods);
    L.Add("Rect_Nsampl=", Z.Rectif.Nvzoriek);
    L.Add("Rect_Tcnt_Us=", Z.Rectif.TcntUs);
    L.Add("Rect_Acc_Lvl=", GetRectAccLvl(V.TrgMeth_AccLvl));
    L.Empty();
    L.Add("Puls_Tsampl_Us=", Z.Pulsed.TsamplUs);
    L.Add("Puls_Nsampl=", Z.Pulsed.Nvzoriek);
    L.Add("Puls_Tcnt_Us=", Z.Pulsed.TcntUs);
    L.Add("Puls_Tmax_ms=", Z.Pulsed.TmaxExpectedMs);
    L.Add("Puls_Acc_Lvl=", GetPulsAccLvl(V.TrgMeth_AccLvl));
    L.Empty();
    L.Add("TcountCW_Us=", V.TcountCw);
    L.Add("Vrpt=", V.Vrpt);
    L.Add("Trpt=", V.Trpt);
    L.Add("Fsampl_CW=", V.FsamplCw);
    L.Add("IsCntOn=", V.IsCntOn);
    L.Add("Fsubst_kHz=", V.FsubstKHz);
    L.Add("Fdelta_MHz=", V.FdeltaMHz);
    L.Add("TrgMethod=", GetTrgMeth(V.TrgMeth_AccLvl));
    L.Add("TrgLevel=", V.MinMaxTrgLvl);
    L.Empty();
    L.Add("OnPeriod_ms=", D.OnPeriod_ms);
    L.Add("OfsPeriod_s=", D.OfsPeriodWin_s);
    L.Add("FPeriod_ms=", D.FPeriod_ms);
    L.Add("TPeriod_s=", D.TPeriodWin_s);
    L.Add("TxPeriod_ms=", D.TxPeriod_ms);
    L.Add("TxMask=", D.TxMask);
    L.Add("OnRnge=", D.OnRnge);
    L.Add("OfsRnge=", D.OfsRnge);
    L.Add("OfsEqualOn=", D.OfsEqualOn ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    L.Empty();
    L.Add(QStringLiteral("[Tuner setup]"));
    // Recomputed from the current motor parameters, so the printed insertion agrees with
    // TunSendPar.
    FullTravelMm = TunSendPar.M_MaxSteps * TunSendPar.M_MmPerStep;
    L.Add("MaxInsertion=", FloatToStr3(FullTravelMm) + QStringLiteral(" mm"));
    L.Add("Autotune=", OffOnS[AtunPar.IsOn != 0]);
    L.Add("Toler_mU=", AtunPar.Toler_mU);
    L.Add("Targ_mU=", AtunPar.Targ_mU);
    L.Add("Pause_10ms=", AtunPar.Pause_10ms);
    L.Add("Delay5b=", AtunPar.Delay5b);
    L.Add("Smooth=", AtunPar.Smooth);
    L.Add("WaitRF=", OffOnS[AtunPar.WaitRF != 0]);
    L.Add("HystDg=", SrchStp.HystDg);
    L.Add("MaxMag_mU=", MaxMag_mU);
    L.Add("Mot_Refresh=", Z.MotRefreshMs);
    return L.Text();
}

void WriteStamp(QTextStream& F)
{
    F << StampText();
    // Pushes the buffered text out now, so that a write error shows in the status here, where the
    // next line clears it, and not during the caller's later output.
    F.flush();
    F.resetStatus();
}

#include "app/dde_publisher.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "device/tuner_state.h"
#include "platform/dde/dde_names.h"
#include "platform/ini_file.h"

TDdeMotorData CurrentDdeMotorData()
{
    TDdeMotorData M;
    M.StubPos = StubPos;
    M.MmPerStep = TunSendPar.M_MmPerStep;
    M.MS1 = MS1;
    M.MS2 = MS2;
    return M;
}

QString DdeDelimiterText(TDdeDelim DdeDelim)
{
    switch (DdeDelim) {
    case 1: return QStringLiteral("\t");
    case 2: return QStringLiteral(" ");
    case 3: return QStringLiteral(";");
    default: return QStringLiteral("\r\n");
    }
}

QString BuildDdeText(Byte StatByte, const TZresults& Res, const TDdeMotorData& Mot, TDdeDelim DdeDelim)
{
    const QString D = DdeDelimiterText(DdeDelim);
    // Field by field, each with its delimiter, appended to one text that has
    // room for all fifteen: a record is published up to every record.
    QString S;
    S.reserve(160);
    auto field = [&S, &D](const char* Fmt, FmtArg V) {
        S += Format(Fmt, {V});
        S += D;
    };
    field("%d", int(StatByte));
    field("%d", int(Res.ErrByte));
    field("%.3f", Res.FreD / 1000000.0);
    field("%.3f", Res.Mag_m);
    field("%.1f", Res.Pha_m);
    field("%.3f", Res.Mag_z);
    field("%.1f", Res.Pha_z);
    field("%.5g", Res.Pinc);
    field("%.5g", Res.Prfl);
    field("%.1f", Res.Temp);
    for (int i = 1; i <= 3; ++i)
        field("%f", Mot.StubPos[i] * Mot.MmPerStep);
    field("%d", int(Mot.MS1));
    field("%d", int(Mot.MS2));
    return S;
}

TDdePublisher::TDdePublisher(const QString& Service)
    : ZeltoDdeTopic(Service.isEmpty() ? DdeDefaultServiceName() : Service, DdeTopicName),
      ZeltoDdeItem(DdeItemName, &ZeltoDdeTopic)
{
    DdeTimer.Init();
}

bool TDdePublisher::Open() { return ZeltoDdeTopic.IsOpen() || ZeltoDdeTopic.Open(); }

void TDdePublisher::Close() { ZeltoDdeTopic.Close(); }

void TDdePublisher::SetDdeOn(bool On)
{
    if (On && !ddeOn_)
        DdeTimer.Stop();
    ddeOn_ = On;
}

void TDdePublisher::SetDdeDelim(TDdeDelim D) { ddeDelim_ = Clamp(0, D, DdeDelimMax); }

void TDdePublisher::SetDdeWait_ms(int32_t Ms) { ddeWait_ms_ = Clamp(0, Ms, DdeWaitMaxMs); }

QString TDdePublisher::BuildDdeText(Byte StatByte, const TZresults& Res) const
{
    return ::BuildDdeText(StatByte, Res, CurrentDdeMotorData(), ddeDelim_);
}

bool TDdePublisher::PublishRecord(Byte StatByte, const TZresults& Res)
{
    return PublishRecord(StatByte, Res, CurrentDdeMotorData());
}

bool TDdePublisher::PublishRecord(Byte StatByte, const TZresults& Res, const TDdeMotorData& Mot)
{
    if (!ddeOn_ || !DdeTimer.Expired())
        return false;
    DdeStr = ::BuildDdeText(StatByte, Res, Mot, ddeDelim_);
    ZeltoDdeItem.SetText(DdeStr);
    DdeTimer.Start(ddeWait_ms_);
    return true;
}

void TDdePublisher::ReadIni(const TIniFile& Ini, const QString& Section)
{
    SetDdeOn(Ini.ReadBool(Section, QStringLiteral("miDdeOn"), ddeOn_));
    SetDdeDelim(Ini.ReadInteger(Section, QStringLiteral("DdeDelim"), ddeDelim_));
    SetDdeWait_ms(Ini.ReadInteger(Section, QStringLiteral("DdeWait_ms"), ddeWait_ms_));
}

void TDdePublisher::WriteIni(TIniFile& Ini, const QString& Section) const
{
    Ini.WriteBool(Section, QStringLiteral("miDdeOn"), ddeOn_);
    Ini.WriteInteger(Section, QStringLiteral("DdeDelim"), ddeDelim_);
    Ini.WriteInteger(Section, QStringLiteral("DdeWait_ms"), ddeWait_ms_);
}

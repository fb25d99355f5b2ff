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
    // The fifteen fields, each followed by the delimiter, in one pass of the
    // formatter: a record is published up to every record.
    return Format("%d%s%d%s%.3f%s%.3f%s%.1f%s%.3f%s%.1f%s%.5g%s%.5g%s%.1f%s%f%s%f%s%f%s%d%s%d%s",
                  {int(StatByte), D, int(Res.ErrByte), D, Res.FreD / 1000000.0, D, Res.Mag_m, D,
                   Res.Pha_m, D, Res.Mag_z, D, Res.Pha_z, D, Res.Pinc, D, Res.Prfl, D, Res.Temp, D,
                   Mot.StubPos[1] * Mot.MmPerStep, D, Mot.StubPos[2] * Mot.MmPerStep, D,
                   Mot.StubPos[3] * Mot.MmPerStep, D, int(Mot.MS1), D, int(Mot.MS2), D});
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
    // Made when a client or a reader wants it, with what holds now: the record,
    // the motor data, the delimiter and the decimal separator of this moment.
    ZeltoDdeItem.SetTextLater([StatByte, Res, Mot, delim = ddeDelim_, sep = DecimalSeparator()] {
        ScopedDecimalSeparator use(sep);
        return ::BuildDdeText(StatByte, Res, Mot, delim);
    });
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

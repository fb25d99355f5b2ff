#include "app/dde_publisher.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "device/tuner_state.h"
#include "platform/dde/dde_names.h"
#include "platform/dde/dde_text_recipe.h"
#include "platform/ini_file.h"
#include <cstring>

TDdeMotorData CurrentDdeMotorData()
{
    TDdeMotorData M;
    M.StubPos = StubPos;
    M.MmPerStep = TunSendPar.M_MmPerStep;
    M.MS1 = MS1;
    M.MS2 = MS2;
    return M;
}

namespace {

const char* DdeDelimiterBytes(TDdeDelim DdeDelim)
{
    switch (DdeDelim) {
    case 1: return "\t";
    case 2: return " ";
    case 3: return ";";
    default: return "\r\n";
    }
}

} // namespace

QString DdeDelimiterText(TDdeDelim DdeDelim) { return QString::fromLatin1(DdeDelimiterBytes(DdeDelim)); }

namespace {

// What a published text is made of, held until the text is wanted.
struct TDdeTextFields {
    Byte StatByte;
    Byte ErrByte;
    Byte MS1;
    Byte MS2;
    TDdeDelim Delim;
    char16_t Sep;
    double MHz;
    double Mag_m, Pha_m, Mag_z, Pha_z, Pinc, Prfl, Temp;
    double StubMm[3];
};

TDdeTextFields FieldsOf(Byte StatByte, const TZresults& Res, const TDdeMotorData& Mot, TDdeDelim DdeDelim, QChar Sep)
{
    return {StatByte, Res.ErrByte, Mot.MS1, Mot.MS2, DdeDelim, Sep.unicode(), Res.FreD / 1000000.0,
            Res.Mag_m, Res.Pha_m, Res.Mag_z, Res.Pha_z, Res.Pinc, Res.Prfl, Res.Temp,
            {Mot.StubPos[1] * Mot.MmPerStep, Mot.StubPos[2] * Mot.MmPerStep, Mot.StubPos[3] * Mot.MmPerStep}};
}

// The fifteen fields, each followed by the delimiter: what Format writes for
// "%d %d %.3f %.3f %.1f %.3f %.1f %.5g %.5g %.1f %f %f %f %d %d" (its "%f"
// has two decimals), without a format string read or a text of its own for
// every record.
void AppendFields(const TDdeTextFields& F, QByteArray& Out)
{
    const char* D = DdeDelimiterBytes(F.Delim);
    const size_t DLen = std::strlen(D);
    const QChar Sep(F.Sep);
    // Written in one piece and appended once: an append to a byte array costs
    // more than most of the numbers.
    char text[DdeFieldCount * (NumberUtf8Max + 2)];
    int k = 0;
    const auto delimit = [&] {
        std::memcpy(text + k, D, DLen);
        k += int(DLen);
    };
    const auto fixed = [&](double X, int Decimals) {
        k += WriteFixedUtf8(text + k, X, Decimals, Sep);
        delimit();
    };
    const auto general = [&](double X) {
        k += WriteGeneralUtf8(text + k, X, 5, Sep);
        delimit();
    };
    const auto integer = [&](int V) {
        k += WriteIntUtf8(text + k, V);
        delimit();
    };
    integer(F.StatByte);
    integer(F.ErrByte);
    fixed(F.MHz, 3);
    fixed(F.Mag_m, 3);
    fixed(F.Pha_m, 1);
    fixed(F.Mag_z, 3);
    fixed(F.Pha_z, 1);
    general(F.Pinc);
    general(F.Prfl);
    fixed(F.Temp, 1);
    for (double Mm : F.StubMm)
        fixed(Mm, 2);
    integer(F.MS1);
    integer(F.MS2);
    Out.append(text, k);
}

} // namespace

void AppendDdeText(QByteArray& Out, Byte StatByte, const TZresults& Res, const TDdeMotorData& Mot,
                   TDdeDelim DdeDelim, QChar Sep)
{
    AppendFields(FieldsOf(StatByte, Res, Mot, DdeDelim, Sep), Out);
}

QString BuildDdeText(Byte StatByte, const TZresults& Res, const TDdeMotorData& Mot, TDdeDelim DdeDelim)
{
    QByteArray bytes;
    bytes.reserve(256);
    AppendDdeText(bytes, StatByte, Res, Mot, DdeDelim, DecimalSeparator());
    return QString::fromUtf8(bytes);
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
    ZeltoDdeItem.SetTextLater(TDdeTextRecipe::Of<TDdeTextFields, AppendFields>(
        FieldsOf(StatByte, Res, Mot, ddeDelim_, DecimalSeparator())));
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

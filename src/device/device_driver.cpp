/*
 * Gives driver objects their starting values and keeps their last error. Init is not virtual, so
 * it runs for the type it is called on, and each level calls its parent's Init before setting its
 * own values. Operations a level does not provide only put AbstractCallErr in ErrCode, where it
 * stays until TakeErr or Init clears it.
 */
#include "device/device_driver.h"
#include "common/error_codes.h"
#include "common/string_conversion.h"

void TAdam::Init()
{
    ObjName.clear();
    ObjText.clear();
    SectHead.clear();
    Flag = 0;
    ErrCode = 0;
}

// Reading clears the code, so one error is reported once.
int32_t TAdam::TakeErr()
{
    int32_t e = ErrCode;
    ErrCode = 0;
    return e;
}

QString TAdam::ErrText(int32_t Code) const
{
    return ObjName + QStringLiteral(" error ") + QString::number(Code) + QStringLiteral(": ") +
           ErrCodeText(uint32_t(Code));
}

void TAdam::SetStpItem(const QString&, const QString&) { ErrCode = AbstractCallErr; }

void TDev::Init()
{
    TAdam::Init();
    DevInfo = QStringLiteral("NoName");
    DevKind.clear();
    DevFlag = 1;
    DevStat = 0;
    DevWord = 0;
    Work1.fill(0);
    WorkInt.fill(0);
    Work2.fill(0);
    Work3 = 0;
}

void TCommun::Init()
{
    TDev::Init();
    ErrCount = 0;
    ErrLimit = 5;
}

void TCommun::PutData(Byte) { ErrCode = AbstractCallErr; }
void TCommun::PutCtrl(Byte) { ErrCode = AbstractCallErr; }

void TDaq::Init()
{
    // Must come first: it clears the names and sets DevInfo to "NoName", which would wipe the
    // values below.
    TDev::Init();
    SectHead = QStringLiteral("[DAQ Setup]");
    ObjName = QStringLiteral("DAQ");
    DevKind = QStringLiteral("none");
    DevInfo = QStringLiteral("Device Info not Loaded");
    DevStat = 0;
    Info.InfoKind = DevStat;
    Info.InfoText = DevInfo;
    Info.KindText = DevKind;
    Info.NRanges = 4;
    Info.RangeNames.fill(QString());
    Ranges = TDaqRanges();
}

void TDaq::SetStpItem(const QString& Key, const QString& Value)
{
    // Other keys are ignored. ComRng is given the limits 0 to NRanges - 1, so 0 to 3 after Init.
    if (Key == QLatin1String("AutoRng"))
        Ranges.AutoRng = StrIsTrue(Value);
    else if (Key == QLatin1String("ComRng"))
        Ranges.ComRng = Byte(StrToIntLim(Value, Ranges.ComRng, 0, int32_t(Info.NRanges) - 1, false));
}

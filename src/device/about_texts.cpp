/*
 * Gathers what is known about the program and the device into display texts. Program texts come
 * from the executable and the build profile, while device texts are read from ZmWin and stay empty
 * when it is null. GetSaveTxtInfo joins the fields of GetAboutStrings into one block that starts
 * with a line break, so it can follow other text.
 */
#include "device/about_texts.h"
#include "common/files.h"
#include "common/format.h"
#include "common/quantity_texts.h"
#include "device/device_object.h"

TAbout GetAboutStrings()
{
    TAbout A;
    const TBuildProfile& prof = DeviceBuildProfile();
    const QString N = prof.ProgramName();
    QString Version, Legal, Dir, Name, Ext;
    ExeVersionInfo(A.ExeInfo, A.PgmName, Version, Legal);
    ExeNameParts(A.ExePath, Dir, Name, Ext);
    A.PgmInfo = N + QStringLiteral(" Version ") + Version;
    if (prof.service && !prof.IsSim()) {
        const QString full = QStringLiteral("ZELSOFT");
        // The search runs on an upper-case copy and the replacement on the original, so the name
        // is found in whatever case.
        const int at = A.PgmName.toUpper().indexOf(full);
        if (at >= 0) A.PgmName.replace(at, full.size(), QStringLiteral("ZelTool"));
        A.PgmInfo += QStringLiteral(" - SERVICE TOOL");
    }
    const bool idFail = ZmWin && ZmWin->IdFail;
    const QString E = idFail ? QStringLiteral(" - ZELTO IDENTITY ERROR!") : QString();
    A.Title = QStringLiteral("About ") + N + E;
    if (!ZmWin) return A;
    const TFixPar& F = ZmWin->FixPar;
    const QString eth = ZmWin->HwEIP_Win != 0 ? QStringLiteral("+ ETH") : QString();
    // Model 2, modification 1 and serial number 45 read "2.1/45" after the model name.
    A.HwInfo = Format("HW: %s %d.%d/%d%s %s",
                      {F.IntMdl, int32_t(F.ModelNo), int32_t(F.ModifNo), int32_t(F.SerNum), E, eth});
    // Line breaks are removed so that this text stays on one line inside its parentheses.
    QString info = ZmWin->SrvInfo;
    info.remove(QStringLiteral("\r\n"));
    A.FwInfo = Format("FW: V %d\r\n   (%s)", {int32_t(ZmWin->SrvVerNum), info});
    A.AuxInfo = QStringLiteral("Peak power=") +
                (ZmWin->PowMax_Win > 0 ? WattsToStr(ZmWin->PowMax_Win) : QStringLiteral("Unknown"));
    return A;
}

QString GetSaveTxtInfo()
{
    const TAbout A = GetAboutStrings();
    const QString crlf = QStringLiteral("\r\n");
    const QString pe = ZmWin && ZmWin->PlaneExt ? ZmWin->PlaneExt->Msg() : QString();
    return crlf + A.PgmInfo + QStringLiteral(" (") + A.ExeInfo + QStringLiteral(")") + crlf +
           A.HwInfo + crlf + A.FwInfo + crlf + A.AuxInfo + crlf + QStringLiteral("Plane Ext=") + pe;
}

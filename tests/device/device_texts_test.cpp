// Headers, results lines, about texts and the setup stamp of the device object.
#include "device_object_fixture.h"
#include "scripted_link.h"
#include "common/format.h"
#include "common/quantity_texts.h"
#include "device/about_texts.h"
#include "device/measurement_texts.h"
#include "device/setup_stamp.h"
#include "device/tuner_state.h"
#include <QStringList>
#include <QTextStream>

namespace {

// Checks the texts the device object produces: column headers, tab-separated result and tuner
// lines, about strings and the setup stamp. A test sets the shared state it needs, such as ZmWin
// fields, StubPos or the link, then calls the text function and compares the result. Most
// expectations are spelled out literally, so a changed tab, unit or line break fails. Texts that
// vary with the build are compared by their start or end, or against the about strings themselves.
class DeviceTextsTest : public DeviceObjectFixture {};

TEST_F(DeviceTextsTest, HeadersNameEveryColumn)
{
    // The flag selects the stub columns: millimetre headings for true, step headings for false.
    // The other headings must stay the same.
    EXPECT_EQ(SaveTxtHeader(true),
              "No\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg"
              "\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2");
    EXPECT_EQ(SaveTxtHeader(false),
              "No\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg"
              "\tSteps1\tSteps2\tSteps3\tMS1\tMS2");
    // The log header differs from the save header by Time_s after the number and WinTime at the
    // end.
    EXPECT_EQ(LogHeader(false),
              "No\tTime_s\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg"
              "\tSteps1\tSteps2\tSteps3\tMS1\tMS2\tWinTime");
}

TZresults SampleRecord()
{
    // je_zm makes the record printable. The values have more digits than some columns show, so
    // rounding and unit changes become visible.
    TZresults r;
    r.je_zm = true;
    r.FreD = 2450123456.0;
    r.Mag_m = 0.25;
    r.Pha_m = -45.5;
    r.Pinc = 1234.5;
    r.Prfl = 12.5;
    r.Temp = 25.0;
    r.ErrByte = 5;
    r.Mag_z = 0.5;
    r.Pha_z = 90;
    return r;
}

TEST_F(DeviceTextsTest, MeasurementLinesHoldValuesInTheirUnits)
{
    // Hertz become megahertz with three decimals, and watts become kilowatts in exponent form with
    // three exponent digits: 12.5 W gives 1.2500E-002.
    const QString line = "2450.123\t0.2500\t-45.500\t1.2345E+000\t1.2500E-002\t25.0\t5\t0.5000\t90.000";
    const TZresults r = SampleRecord();
    EXPECT_EQ(MeasToString(7, r), "7\t" + line);
    // The overload with a time puts it, rounded to three decimals, between the number and the
    // measured values.
    EXPECT_EQ(MeasToString(7, 12.3456, r), "7\t12.346\t" + line);

    {
        ScopedDecimalSeparator comma(',');  // logging with a comma
        EXPECT_EQ(MeasToString(1, r).section('\t', 1, 1), "2450,123");
    }

    // Without je_zm both overloads give an empty string, although the numeric fields are still
    // filled.
    TZresults none = r;
    none.je_zm = false;
    EXPECT_EQ(MeasToString(7, none), QString());
    EXPECT_EQ(MeasToString(7, 1.0, none), QString());
}

TEST_F(DeviceTextsTest, TunerColumnsInMillimetresOrSteps)
{
    // Entry 0 is not printed; the columns come from entries 1 to 3. One step is 0.005 mm here, so
    // 4540 steps read 22.700.
    StubPos = {0, 100, 2000, 4540};
    MS1 = 3;
    MS2 = 129;
    EXPECT_EQ(TunToString(true), "\t0.500\t10.000\t22.700\t3\t129");
    EXPECT_EQ(TunToString(false), "\t100\t2000\t4540\t3\t129");
}

TEST_F(DeviceTextsTest, AboutTextsPerEdition)
{
    struct Case {
        TBuildProfile profile;
        const char* title;
        const char* pgmName;  // start of the file description
        const char* pgmInfoStart;
        bool serviceSuffix;
    };
    const Case cases[] = {
        {{TBuildProfile::Can, false}, "About ZelSoft", "ZelSoft - ", "ZelSoft Version ", false},
        {{TBuildProfile::Serial, true}, "About ZelTool", "ZelTool - ", "ZelTool Version ", true},
        {{TBuildProfile::Sim, false}, "About ZeSim", "ZelSoft - ", "ZeSim Version ", false},
    };
    for (const Case& c : cases) {
        // The profile has to be set before the strings are fetched, as they depend on it. The Sim
        // row shows that title and file description may carry different names.
        Init(c.profile);
        const TAbout a = GetAboutStrings();
        EXPECT_EQ(a.Title, c.title);
        EXPECT_TRUE(a.PgmName.startsWith(c.pgmName)) << a.PgmName.toStdString();
        EXPECT_TRUE(a.PgmInfo.startsWith(c.pgmInfoStart)) << a.PgmInfo.toStdString();
        // Comparing with the flag also proves that the suffix is absent in the rows that do not
        // expect it.
        EXPECT_EQ(a.PgmInfo.endsWith(" - SERVICE TOOL"), c.serviceSuffix) << a.PgmInfo.toStdString();
        EXPECT_FALSE(a.ExePath.isEmpty());
        EXPECT_FALSE(a.ExeInfo.isEmpty());
    }
}

TEST_F(DeviceTextsTest, AboutTextsDescribeHardwareFirmwareAndPower)
{
    TAbout a = GetAboutStrings();
    EXPECT_EQ(a.HwInfo, "HW: QVRT 1.8/0 ");
    EXPECT_EQ(a.FwInfo, "FW: V 0\r\n   (Not identified)");
    EXPECT_EQ(a.AuxInfo, "Peak power=Unknown");

    // IdFail must show up in both the title and the hardware line, while HwEIP_Win adds the ETH
    // mark.
    ZmWin->IdFail = true;
    ZmWin->HwEIP_Win = 1;
    ZmWin->FixPar.SerNum = 1234;
    ZmWin->SrvVerNum = 60;
    ZmWin->SrvInfo = "Server 60\r\nbuilt today";
    ZmWin->PowMax_Win = 3000;
    a = GetAboutStrings();
    EXPECT_EQ(a.Title, "About ZelSoft - ZELTO IDENTITY ERROR!");
    EXPECT_EQ(a.HwInfo, "HW: QVRT 1.8/1234 - ZELTO IDENTITY ERROR! + ETH");
    // The line break inside SrvInfo is dropped without a space, which joins "60" and "built".
    EXPECT_EQ(a.FwInfo, "FW: V 60\r\n   (Server 60built today)");
    EXPECT_EQ(a.AuxInfo, "Peak power=" + WattsToStr(3000));
}

TEST_F(DeviceTextsTest, SaveTxtInfoJoinsAboutLinesAndPlaneExtension)
{
    // The extension is set in millimetres but printed from metres, hence 0.0125 below.
    ZmWin->PlaneExt->SetValue(12.5);
    const TAbout a = GetAboutStrings();
    const QString info = GetSaveTxtInfo();
    const QStringList lines = info.split("\r\n");
    // The text starts with a line break, which makes item 0 empty, and FwInfo itself spans items 3
    // and 4. The assertion stops the test before the indexing below can run past the list.
    ASSERT_EQ(lines.size(), 7) << info.toStdString();
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], a.PgmInfo + " (" + a.ExeInfo + ")");
    EXPECT_EQ(lines[2], a.HwInfo);
    EXPECT_EQ(lines[3] + "\r\n" + lines[4], a.FwInfo);
    EXPECT_EQ(lines[5], a.AuxInfo);
    EXPECT_EQ(lines[6], "Plane Ext=" + MetersToStr(0.0125));
}

// The part of the stamp that is the same with and without a bus line, so the tests can put
// different beginnings in front of it.
const char* const StampAfterBusLine =
    "Waveform=0\r\nAutorun=1\r\n\r\n"
    "Rect_Linfre=50\r\nRect_Periods=1\r\nRect_Nsampl=201\r\nRect_Tcnt_Us=2992\r\nRect_Acc_Lvl=25\r\n\r\n"
    "Puls_Tsampl_Us=1000\r\nPuls_Nsampl=201\r\nPuls_Tcnt_Us=32\r\nPuls_Tmax_ms=100\r\nPuls_Acc_Lvl=50\r\n\r\n"
    "TcountCW_Us=20000\r\nVrpt=201\r\nTrpt=8\r\nFsampl_CW=10000\r\nIsCntOn=1\r\nFsubst_kHz=2450000\r\n"
    "Fdelta_MHz=61\r\nTrgMethod=0\r\nTrgLevel=50\r\n\r\n"
    "OnPeriod_ms=0\r\nOfsPeriod_s=30\r\nFPeriod_ms=0\r\nTPeriod_s=30\r\nTxPeriod_ms=0\r\nTxMask=7\r\n"
    "OnRnge=-1\r\nOfsRnge=7\r\nOfsEqualOn=TRUE\r\n\r\n"
    "[Tuner setup]\r\nMaxInsertion=22.7 mm\r\nAutotune=OFF\r\nToler_mU=25\r\nTarg_mU=0\r\n"
    "Pause_10ms=0\r\nDelay5b=0\r\nSmooth=1\r\nWaitRF=ON\r\nHystDg=5\r\nMaxMag_mU=-2\r\n"
    "Mot_Refresh=1000\r\n";

TEST_F(DeviceTextsTest, StampOfTheFactorySetup)
{
    EXPECT_EQ(StampText(), QString("[Analyzer setup]\r\n\r\n") + StampAfterBusLine);

    Init(TBuildProfile{TBuildProfile::Serial, false});
    // The serial edition has no bus line at all, whereas the text above keeps an empty one.
    EXPECT_EQ(StampText(), QString("[Analyzer setup]\r\n") + StampAfterBusLine);
}

TEST_F(DeviceTextsTest, StampNamesTheSelectedBusDevice)
{
    struct Case { int32_t index, count; const char* line; };
    // The index counts from 1, so device 2 takes Addrs[1], which is 11 + 1 = 12. An index above
    // the count gives the error text, and a single device gives an empty line.
    const Case cases[] = {
        {1, 1, ""},
        {2, 3, "VerudAVE Zelto #2 of 3,  Addr=12"},
        {4, 3, "VerudAVE list incorrectly dimensioned"},
        {2, 1, "VerudAVE list incorrectly dimensioned"},
    };
    for (const Case& c : cases) {
        ScriptedLink link(c.count);
        for (int32_t i = 0; i < c.count; ++i) link.Addrs[size_t(i)] = Byte(11 + i);
        link.ForceIndex(c.index);
        ScopedLink g(&link);
        EXPECT_EQ(StampText().split("\r\n").value(1), c.line) << c.index << " of " << c.count;
    }
}

TEST_F(DeviceTextsTest, StampReflectsChangedSetupAndGoesIntoStream)
{
    AtunPar.IsOn = 1;
    AtunPar.WaitRF = 0;
    // Method and levels share one word; the setter replaces the method bits and keeps the levels.
    SetTrgMeth(1, ZmWin->VarPar.TrgMeth_AccLvl);
    ZmWin->DaqStp.OfsEqualOn = false;
    QString out;
    QTextStream ts(&out);
    WriteStamp(ts);
    EXPECT_EQ(out, StampText());
    // The line breaks on both sides make each text match a whole line, not part of a longer one.
    for (const char* l : {"\r\nAutotune=ON\r\n", "\r\nWaitRF=OFF\r\n", "\r\nTrgMethod=1\r\n",
                          "\r\nOfsEqualOn=FALSE\r\n"})
        EXPECT_TRUE(out.contains(l)) << l;
}

} // namespace

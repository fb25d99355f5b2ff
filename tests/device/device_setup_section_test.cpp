// The device section "ZmKaStp<n>" of the setup file: keys, round trip and limits.
#include "device_object_fixture.h"
#include "scripted_link.h"
#include "device/device_setup_section.h"
#include "device/tuner_state.h"
#include "support/test_env.h"
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace {

// Each test gets its own temporary directory, so no setup file carries over from one test to the
// next.
class SetupSectionTest : public DeviceObjectFixture {
protected:
    QString Path() const { return dir.filePath("Ka_can.ini"); }
    // Writes the file text, then reads the section into a fresh device object.
    void ReadFrom(const QByteArray& Text)
    {
        // A failed write leaves this helper only; the calling test goes on.
        ASSERT_TRUE(testenv::writeFile(Path(), Text));
        // The section is read into the current ZmWin without renewing it. Keys missing from the
        // text keep what the object holds, so loops call Init before each case.
        TIniFile ini(Path());
        QString info;
        ReadZeltoStp(ini, info);
    }
    QTemporaryDir dir;
};

// Everything the section carries, as numbers, for comparing whole setups.
std::vector<double> Snapshot()
{
    const TZmWin& Z = *ZmWin;
    const TVarPar& V = Z.VarPar;
    const TDaqStp_win& D = Z.DaqStp;
    // The order matters only in that two snapshots share it. A double holds any 32-bit integer
    // exactly, so comparing with == is sound. The bilinear transform path is text and has to be
    // compared separately, and a field added to the section needs an entry here to be covered.
    return {double(Z.PtsPerSwp), Z.PlaneExt->Value(), double(V.Vrpt), double(V.Trpt),
            double(V.IsCntOn), double(V.TcountCw), double(V.FdeltaMHz), double(V.FsubstKHz),
            double(V.FsamplCw), double(Z.MotRefreshMs), double(V.Waveform),
            double(Z.Rectif.RippleFreq), double(Z.Rectif.Periods), double(Z.Rectif.Nvzoriek),
            double(Z.Rectif.TcntUs), double(Z.Rectif.Bsamples), double(Z.Pulsed.TsamplUs),
            double(Z.Pulsed.TmaxExpectedMs), double(Z.Pulsed.Nvzoriek), double(Z.Pulsed.TcntUs),
            double(Z.Pulsed.Bsamples), double(V.MinMaxTrgLvl), double(V.TrgMeth_AccLvl),
            double(AtunPar.IsOn), double(AtunPar.Toler_mU), double(AtunPar.Targ_mU),
            double(AtunPar.Pause_10ms), double(AtunPar.Delay5b), double(AtunPar.Smooth),
            double(AtunPar.WaitRF), double(SrchStp.HystDg), double(D.OnPeriod_ms),
            double(D.OfsPeriodWin_s), double(D.FPeriod_ms), double(D.TPeriodWin_s),
            double(D.TxPeriod_ms), double(D.TxMask), double(D.OnRnge), double(D.OfsRnge),
            double(D.OfsEqualOn)};
}

void ChangeEverything()
{
    TZmWin& Z = *ZmWin;
    TVarPar& V = Z.VarPar;
    // The values lie inside the limits applied on reading, since a limited value would come back
    // changed. The substitute frequency 2400000 kHz, for example, fits 2450 MHz with the tolerance
    // of 100 MHz set just above it.
    Z.PtsPerSwp = 333;
    // This is a sum of powers of two, -(12 + 5/8), so it survives the trip through text and an
    // exact comparison.
    Z.PlaneExt->SetValue(-12.625);
    V.Vrpt = 1001;
    V.Trpt = 3;
    V.IsCntOn = 0;
    V.TcountCw = 4096;
    V.FdeltaMHz = 100;
    V.FsubstKHz = 2400000;
    V.FsamplCw = 150000;
    Z.MotRefreshMs = 250;
    V.Waveform = wfPulsed;
    Z.Rectif.RippleFreq = 60;
    Z.Rectif.Periods = 5;
    Z.Rectif.Nvzoriek = 401;
    Z.Rectif.TcntUs = 4000;
    Z.Rectif.Bsamples = true;
    Z.Pulsed.TsamplUs = 2500;
    Z.Pulsed.TmaxExpectedMs = 300;
    Z.Pulsed.Nvzoriek = 801;
    Z.Pulsed.TcntUs = 64;
    Z.Pulsed.Bsamples = true;
    V.MinMaxTrgLvl = 70;
    // Three settings share one word, and each of these calls replaces its own part of it.
    SetTrgMeth(1, V.TrgMeth_AccLvl);
    SetRectAccLvl(33, V.TrgMeth_AccLvl);
    SetPulsAccLvl(66, V.TrgMeth_AccLvl);
    Z.BiTr->Path = "/data/two port.s2p";
    AtunPar.IsOn = 1;
    AtunPar.Toler_mU = 40;
    AtunPar.Targ_mU = 10;
    AtunPar.Pause_10ms = 9;
    AtunPar.Delay5b = 17;
    AtunPar.Smooth = 4;
    AtunPar.WaitRF = 0;
    SrchStp.HystDg = 12;
    // The values are assigned in the order the members are declared, so a member inserted in
    // between would shift those after it.
    Z.DaqStp = {100, 60, 200, 90, 300, 5, 3, -1, false, 2};
}

TEST_F(SetupSectionTest, RoundTripThroughTheFile)
{
    ChangeEverything();
    const std::vector<double> written = Snapshot();
    {
        TIniFile ini(Path());
        WriteStp(1, ini, "bench A");
        // The section reaches the disk here. The enclosing block then closes this file object
        // before the file is opened again.
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    }
    // A new object brings back the defaults. The check after it proves that they differ from what
    // was written, so a read that does nothing cannot pass.
    Init(TBuildProfile{});
    ASSERT_NE(Snapshot(), written);
    TIniFile ini(Path());
    QString info;
    ReadZeltoStp(ini, info);
    EXPECT_EQ(info, "bench A");
    EXPECT_EQ(Snapshot(), written);
    EXPECT_EQ(ZmWin->BiTr->Path, "/data/two port.s2p");
    // The period is not a stored key. It is worked out on reading: 1000000 / 60 = 16666.7, rounded
    // to 16667 us.
    EXPECT_EQ(ZmWin->Rectif.RplPeri_us, 16667);  // completed from the ripple frequency
}

TEST_F(SetupSectionTest, KeysAreWrittenInTheirOrder)
{
    TIniFile ini(Path());
    // The first argument picks the section: 2 writes ZmKaStp2.
    WriteStp(2, ini, "x");
    QStringList keys;
    ini.ReadSection("ZmKaStp2", keys);
    EXPECT_EQ(keys.join(','),
              "SetupInfo,Points,PlaneExt,Vrpt,Trpt,IsCntOn,TcountCw,FdeltaMHz,FsubstKHz,FsamplCw,"
              "MotRefreshMs,Waveform,LineFreq,Periods,NvzRect,TcntRect,BsmplRect,TsmplPuls,"
              "TmaxMsPuls,NvzPuls,TcntPuls,BsmplPuls,TrgLevel,TrgMethod,Rect_Acc_Lvl,Puls_Acc_Lvl,"
              "BilinTrPath,IsOn,Toler_mU,Targ_mU,Pause_10ms,Delay5b,Smooth,WaitRF,HystDg,"
              "OnPeriod_ms,OfsPeriod_s,FPeriod_ms,TPeriod_s,TxPeriod_ms,TxMask,OnRnge,OfsRnge,"
              "OfsEqualOn");
    EXPECT_EQ(ini.ReadString("ZmKaStp2", "WaitRF", ""), "1");
    // The default "?" tells a missing key from a stored zero.
    EXPECT_EQ(ini.ReadString("ZmKaStp2", "PlaneExt", "?"), "0");
}

TEST_F(SetupSectionTest, SectionInAnotherLetterCaseIsReplaced)
{
    // The file holds the first section twice, under two spellings, with ZmKaStp2 between them.
    // Both copies must go, with the keys the writer does not know, and the new section is added at
    // the end.
    ASSERT_TRUE(testenv::writeFile(
        Path(), "[zmkastp1]\r\nJunk=1\r\nPoints=7\r\n[ZmKaStp2]\r\nPoints=9\r\n[ZMKASTP1]\r\nMore=2\r\n"));
    TIniFile ini(Path());
    WriteStp(1, ini, "new");
    QStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, QStringList({"ZmKaStp2", "ZmKaStp1"}));
    EXPECT_FALSE(ini.ValueExists("ZmKaStp1", "Junk"));
    EXPECT_FALSE(ini.ValueExists("ZmKaStp1", "More"));
    // The stored 7 is replaced by the object's current 101, and the other section keeps its 9.
    EXPECT_EQ(ini.ReadInteger("ZmKaStp1", "Points", 0), 101);
    EXPECT_EQ(ini.ReadInteger("ZmKaStp2", "Points", 0), 9);
}

// The stored text is pasted into the file as it stands, so it may bring a further line with a
// second key.
struct ClampCase {
    const char* key;
    const char* stored;
    std::function<double()> field;
    double want;
};

TEST_F(SetupSectionTest, StoredValuesAreKeptInsideTheirLimits)
{
    // Numbers outside a limit move to the nearest bound, while text that is no number, such as
    // "abc" for Vrpt, leaves the default 201. Some bounds depend on other fields: 500 periods fill
    // ten seconds at 50 Hz, but with a ripple of 10000 Hz even 65535 periods take only 6.6 s, so
    // the 16-bit limit decides. A decimal comma is accepted for PlaneExt.
    const std::vector<ClampCase> cases = {
        {"TrgMethod", "2", [] { return GetTrgMeth(ZmWin->VarPar.TrgMeth_AccLvl); }, 1},
        {"TxMask", "255", [] { return ZmWin->DaqStp.TxMask; }, 7},
        {"TxMask", "256", [] { return ZmWin->DaqStp.TxMask; }, 7},
        // A fast ripple, so that the ten-second limit of the rectified setup stays out of it.
        {"Periods", "70000\r\nLineFreq=10000", [] { return ZmWin->Rectif.Periods; }, 65535},
        {"Periods", "70000", [] { return ZmWin->Rectif.Periods; }, 500},
        {"NvzRect", "70000", [] { return ZmWin->Rectif.Nvzoriek; }, 65535},
        {"NvzPuls", "-1", [] { return ZmWin->Pulsed.Nvzoriek; }, 0},
        {"TmaxMsPuls", "70000", [] { return ZmWin->Pulsed.TmaxExpectedMs; }, 65535},
        {"Points", "0", [] { return ZmWin->PtsPerSwp; }, 1},
        {"Points", "30000", [] { return ZmWin->PtsPerSwp; }, 20001},
        {"Vrpt", "5000", [] { return ZmWin->VarPar.Vrpt; }, 4095},
        {"Vrpt", "abc", [] { return ZmWin->VarPar.Vrpt; }, 201},
        {"Trpt", "0", [] { return ZmWin->VarPar.Trpt; }, 1},
        {"IsCntOn", "3", [] { return ZmWin->VarPar.IsCntOn; }, 1},
        {"TcountCw", "2", [] { return ZmWin->VarPar.TcountCw; }, 16},
        {"FdeltaMHz", "70000", [] { return ZmWin->VarPar.FdeltaMHz; }, 1225},
        {"FsubstKHz", "0", [] { return ZmWin->VarPar.FsubstKHz; }, 2389000},
        {"FsamplCw", "5", [] { return ZmWin->VarPar.FsamplCw; }, 10},
        {"FsamplCw", "300000", [] { return ZmWin->VarPar.FsamplCw; }, 200000},
        {"MotRefreshMs", "50", [] { return ZmWin->MotRefreshMs; }, 100},
        {"MotRefreshMs", "70000", [] { return ZmWin->MotRefreshMs; }, 65535},
        {"Waveform", "3", [] { return ZmWin->VarPar.Waveform; }, 2},
        {"LineFreq", "0", [] { return ZmWin->Rectif.RippleFreq; }, 1},
        {"LineFreq", "70000", [] { return ZmWin->Rectif.RippleFreq; }, 10000},
        {"TrgLevel", "300", [] { return ZmWin->VarPar.MinMaxTrgLvl; }, 100},
        {"Rect_Acc_Lvl", "300", [] { return GetRectAccLvl(ZmWin->VarPar.TrgMeth_AccLvl); }, 100},
        {"Puls_Acc_Lvl", "-4", [] { return GetPulsAccLvl(ZmWin->VarPar.TrgMeth_AccLvl); }, 0},
        {"PlaneExt", "5e6", [] { return ZmWin->PlaneExt->Value(); }, 1000000},
        {"PlaneExt", "2,5", [] { return ZmWin->PlaneExt->Value(); }, 2.5},
        {"Toler_mU", "2000", [] { return AtunPar.Toler_mU; }, 1000},
        {"Targ_mU", "-1", [] { return AtunPar.Targ_mU; }, 0},
        {"Pause_10ms", "256", [] { return AtunPar.Pause_10ms; }, 255},
        {"Delay5b", "40", [] { return AtunPar.Delay5b; }, 31},
        {"Smooth", "0", [] { return AtunPar.Smooth; }, 1},
        {"HystDg", "300", [] { return SrchStp.HystDg; }, 255},
        {"OfsPeriod_s", "500", [] { return ZmWin->DaqStp.OfsPeriodWin_s; }, 120},
        {"TPeriod_s", "121", [] { return ZmWin->DaqStp.TPeriodWin_s; }, 120},
        {"OnPeriod_ms", "70000", [] { return ZmWin->DaqStp.OnPeriod_ms; }, 65535},
        {"OnRnge", "-5", [] { return ZmWin->DaqStp.OnRnge; }, -1},
        {"OfsRnge", "9", [] { return ZmWin->DaqStp.OfsRnge; }, 7},
    };
    for (const ClampCase& c : cases) {
        // Without a fresh object, a value left by the previous case could pass for the result of
        // this one.
        Init(TBuildProfile{});
        ReadFrom(QByteArray("[ZmKaStp1]\r\n") + c.key + "=" + c.stored + "\r\n");
        EXPECT_DOUBLE_EQ(c.field(), c.want) << c.key << "=" << c.stored;
    }
}

TEST_F(SetupSectionTest, ClampingOneFieldLeavesItsNeighboursInTheTriggerWord)
{
    // The method, the rectified level and the pulsed level are packed into one word. A level of
    // 300 needs nine bits, so it has to be cut to 100 before packing, or it could spill into the
    // fields beside it. The valid 77 must come through untouched.
    ReadFrom("[ZmKaStp1]\r\nTrgMethod=2\r\nRect_Acc_Lvl=300\r\nPuls_Acc_Lvl=77\r\n");
    const Word w = ZmWin->VarPar.TrgMeth_AccLvl;
    EXPECT_EQ(GetTrgMeth(w), 1);
    EXPECT_EQ(GetRectAccLvl(w), 100);
    EXPECT_EQ(GetPulsAccLvl(w), 77);
}

TEST_F(SetupSectionTest, SectionOfTheSelectedDeviceIsRead)
{
    // A one-device link (serial, simulated) always has position 1 selected.
    struct Case { int32_t devices; int32_t selected; int32_t wantPoints; };
    const QByteArray text = "[ZmKaStp1]\r\nPoints=11\r\n[ZmKaStp3]\r\nPoints=33\r\n";
    // With three devices, the selected number picks the section. Device 2 has no section in the
    // text, so its points stay at the default 101.
    for (const Case c : {Case{3, 3, 33}, Case{3, 1, 11}, Case{1, 3, 11}, Case{3, 2, 101}}) {
        ScriptedLink link(c.devices);
        // The selection has to be in place before the read, which looks up the section number from
        // the current link.
        link.SetZmIndex(c.selected);
        ScopedLink g(&link);
        Init(TBuildProfile{c.devices > 1 ? TBuildProfile::Can : TBuildProfile::Serial, false});
        ReadFrom(text);
        EXPECT_EQ(ZmWin->PtsPerSwp, c.wantPoints) << c.devices << " devices, #" << c.selected;
    }
}

TEST_F(SetupSectionTest, MissingFileChangesNothing)
{
    // 55 is not the default, so a read that reset the object to its defaults would be noticed as
    // well.
    ZmWin->PtsPerSwp = 55;
    TIniFile ini(dir.filePath("absent.ini"));
    QString info = "kept";
    ReadZeltoStp(ini, info);
    EXPECT_EQ(info, "kept");
    EXPECT_EQ(ZmWin->PtsPerSwp, 55);
}

// A substitute frequency outside nominal +- tolerance is in effect at its bound,
// and the setting read stays the one written back, until the value in effect is
// changed otherwise (by the user's command or the device's answer): then that is
// the setting written.
TEST_F(SetupSectionTest, ABoundedSubstituteFrequencyKeepsItsSetting)
{
    struct Case { int32_t stored; int32_t changedTo; int32_t inEffect; int32_t written; };
    // The bounds are 915000 - 61000 = 854000 and 915000 + 61000 = 976000 kHz. A changedTo of 0
    // means that the value is left alone after the read.
    const Case cases[] = {
        {2450000, 0, 976000, 2450000},        // above 915 MHz + 61 MHz: shown at the bound, kept
        {100000, 0, 854000, 100000},          // below it
        {900000, 0, 900000, 900000},          // inside: as it was
        {2450000, 950000, 950000, 950000},    // changed since: the new value is the setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Init(TBuildProfile{});
        // The nominal frequency must be set before the read, because the bounds are applied while
        // the section is being read.
        ZmWin->FixPar.FnominKHz = 915000;
        ReadFrom(QByteArray("[ZmKaStp1]\r\nFdeltaMHz=61\r\nFsubstKHz=") + QByteArray::number(c.stored) + "\r\n");
        // The new value is assigned straight to the field, so the writer can notice the change
        // only by comparing the field with the bound it had put there.
        if (c.changedTo) ZmWin->VarPar.FsubstKHz = c.changedTo;
        EXPECT_EQ(ZmWin->VarPar.FsubstKHz, c.inEffect);
        TIniFile ini(Path());
        WriteStp(1, ini, QString());
        EXPECT_EQ(ini.ReadInteger("ZmKaStp1", "FsubstKHz", -1), c.written);
        // The result has been checked in memory, so the pending write is dropped instead of being
        // saved to the file.
        ini.DiscardChanges();
    }
}

} // namespace

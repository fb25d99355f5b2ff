/*
 * Exercises the text form of a tuner description: single keys applied to it, a setup file written
 * and scanned back, a tuner text loaded, and index pairs inside key names parsed. The key table
 * feeds one pair at a time to KA_MdlAnalyzIni on fresh defaults. For the round trip,
 * WriteTunerKeys fills an ini file from Changed(), RescanTunerSetup reads it into a default
 * description and ExpectSameDescr compares the two. RescanTunerSetup and LoadTunerTextFile also
 * read the same files, because they treat semicolons and the maximum insertion differently.
 */
#include "simulator/tuner_setup_text.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include <QFile>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace {

// One key with its text and a predicate on the description after the key was applied. A predicate
// lets a row check a single field, a whole coefficient table or the serialized bytes.
struct KeyCase {
    const char* key;
    const char* value;
    std::function<bool(const TTunerDescr&)> holds;
    const char* what;
};

} // namespace

TEST(TunerKeyReader, AppliesKeysWithTheirRangesAndDefaults)
{
    // Must outlive the table below: the lambdas that capture by reference compare against it.
    const TTunerDescr def = TTunerDescr::Defaults();
    // Bad values end in one of several ways, depending on the key. Some fall back to a fixed
    // number (MAXSTEPS 5 gives 5000, BREAKUP 4 gives 30), some leave the field as it was (WGA_UM
    // 0, MMPERSTEP 0), and MAXINSERT_MM drops the sign, so -3 gives 3. Keys with a malformed or
    // too large index must change nothing, hence the comparison of whole tables with the defaults.
    const KeyCase cases[] = {
        {"ltot_um", "123456", [](auto& d) { return d.TunSendPar.Basic.Ltot_um == 123456; }, "lower case key"},
        {"PAR1COEF3_2", "1,5", [](auto& d) { return d.Par1.COEF[3][2] == 1.5; }, "pair index, comma"},
        {"PAR1COEF3", "7", [&](auto& d) { return std::memcmp(d.Par1.COEF, def.Par1.COEF, sizeof d.Par1.COEF) == 0; }, "no _"},
        {"PAR1COEF12_3", "7", [&](auto& d) { return std::memcmp(d.Par1.COEF, def.Par1.COEF, sizeof d.Par1.COEF) == 0; }, "index above 9"},
        {"PAR2NF4", "6", [](auto& d) { return d.Par2.NF[4] == 6; }, "degree"},
        {"PAR2NH", "12", [](auto& d) { return d.Par2.NH == 0; }, "rows out of range"},
        {"NHX", "7", [](auto& d) { return d.Par1.NH == 1 && d.Par1.COEF[0][0] == 0; }, "old row count"},
        {"NFX5", "2", [&](auto& d) { return d.Par1.NF == def.Par1.NF; }, "old degree index 5"},
        {"POLEB2_3", "-2.5", [](auto& d) { return d.Par2.COEF[2][3] == -2.5; }, "old pole"},
        {"POLEB2_4", "-2.5", [&](auto& d) { return d.Par2.COEF[2][4] == def.Par2.COEF[2][4]; }, "old pole j 4"},
        {"MODELNO", "300", [](auto& d) { return d.TunSendPar.Basic.ModelNo == 0; }, "byte above range"},
        {"MAXSTEPS", "5", [](auto& d) { return d.TunMotChar.MaxSteps == 5000; }, "below range"},
        {"MAXSTEPS", "many", [](auto& d) { return d.TunMotChar.MaxSteps == 5000; }, "not a number"},
        {"WGA_UM", "0", [](auto& d) { return d.TunSendPar.Basic.WgA_um == 86360; }, "keeps current"},
        {"MAXINSERT_MM", "-3", [](auto& d) { return d.UserMax_mm == 3; }, "absolute value"},
        {"MAXINSERT_MM", "x", [](auto& d) { return d.UserMax_mm == 2; }, "default 2"},
        {"KAMANUF", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", [](auto& d) { return d.TunSendPar.Basic.Manuf == "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"; }, "cut to 32"},
        {"MOTMODEL", "L3518-XYZW", [](auto& d) { return d.TunMotChar.Model == "L3518-XY"; }, "cut to 8"},
        {"STUBDIST2", "150000", [](auto& d) { return d.TunSendPar.Basic.Din_um[2] == 150000; }, "stub distance"},
        {"STUBDIST4", "150000", [&](auto& d) { return d.TunSendPar.Basic.Din_um == def.TunSendPar.Basic.Din_um; }, "stub 4"},
        {"NZERO3", "7", [](auto& d) { return d.TunMotChar.Nzero[2] == 7; }, "zero offset"},
        {"LREF_UM", "-5", [](auto& d) { return d.TunSendPar.Basic.Lcal_um == -5; }, "old name"},
        {"LCAL_UM", "99", [](auto& d) { return d.TunSendPar.Basic.Lcal_um == 99; }, "new name"},
        {"BREAKUP", "4", [](auto& d) { return d.SrchStp.Breakup == 30; }, "breakup below 5"},
        {"MAXMAG_MU", "1001", [](auto& d) { return d.MaxMag_mU == 1000; }, "max magnitude"},
        {"MMPERSTEP", "0", [](auto& d) { return d.TunMotChar.MmPerStep == 0.005; }, "zero step keeps"},
        {"STUBZEROEXT_UM", "x", [](auto& d) { return d.TunStubPar.StubZeroExt_um == 0; }, "default 0"},
        {"CELLTYPE", "2", [](auto& d) { return d.TunSendPar.Basic.CellType == 2; }, "cell"},
        {"UNKNOWN", "2", [&](auto& d) { return d.TunSendPar.ToBytes() == def.TunSendPar.ToBytes(); }, "ignored"},
    };
    for (const KeyCase& c : cases) {
        // Fresh defaults for each row, so no row sees what an earlier key changed.
        TTunerDescr d = TTunerDescr::Defaults();
        KA_MdlAnalyzIni(d, c.key, c.value);
        EXPECT_TRUE(c.holds(d)) << c.what << ": " << c.key << "=" << c.value;
    }
}

namespace {

// A description that differs from the defaults in every kind of field.
TTunerDescr Changed()
{
    TTunerDescr d = TTunerDescr::Defaults();
    TTunBasicPar& b = d.TunSendPar.Basic;
    b.Manuf = "Maker";
    b.Nickname = "Nick Name";
    b.MdlNme = "M1";
    b.IntMdl = "I2";
    b.ModelNo = 7;
    b.ModifNo = 9;
    b.SerNum = 65000;
    b.WgA_um = 72136;
    b.WgB_um = 34036;
    b.FnominKHz = 2450123;
    b.CellType = 2;
    b.Ltot_um = 300000;
    // The minus sign has to survive the text, as it does for the -89 and -4567 in the records
    // below.
    b.Lcal_um = -1200;
    b.Din_um = {0, 100000, 150000, 200000};
    // The semicolon is part of the value: a rescan that took it for the start of a comment would
    // return only "PTFE 1".
    d.TunStubPar = {1234, 567, -89, "PTFE 1; PTFE 2", {}};
    d.TunShortPar = {70000, 30000, -4567, "short info", {}};
    d.TunMotChar.Manuf = "MotCo";
    d.TunMotChar.Model = "X1";
    d.TunMotChar.MaxSteps = 6000;
    d.TunMotChar.MaxRstSteps = 7000;
    // Carries more digits than a short decimal format keeps, so a writer that rounds would miss
    // the relative tolerance of 1e-14 in ExpectSameDescr.
    d.TunMotChar.MmPerStep = 0.0031234567890123;
    d.TunMotChar.InRate = 2000;
    d.TunMotChar.OutRate = 2100;
    d.TunMotChar.Ramp = 3;
    d.TunMotChar.MinRate = 900;
    d.TunMotChar.RstRate = 700;
    d.TunMotChar.RstAddIn = 11;
    d.TunMotChar.RstAddOut = 12;
    d.TunMotChar.Nzero = {1, 2, 3};
    // Rows 0 to 4 are in use, with degrees 1, 2, 0, 3 and 9, so COEF[4][9] below is the last
    // coefficient of this set that gets written.
    d.Par1.NH = 4;
    d.Par1.NF = {1, 2, 0, 3, 9, 0, 0, 0, 0, 0};
    d.Par1.COEF[4][9] = -1.25e-7;
    d.Par1.COEF[0][1] = 0.1;
    d.Par2.NH = 1;
    d.Par2.NF = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    d.SrchStp.MaxIter = 250;
    d.SrchStp.Breakup = 40;
    d.SrchStp.MinStep = 3;
    d.MaxMag_mU = 800;
    return d;
}

// Compares what the setup text carries: a is the description read back, b the source, whose values
// set the tolerances and loop bounds. UserMax_mm is left to the caller.
void ExpectSameDescr(const TTunerDescr& a, const TTunerDescr& b)
{
    EXPECT_EQ(a.TunSendPar.Basic.ToBytes(), b.TunSendPar.Basic.ToBytes());
    EXPECT_EQ(a.TunStubPar.ToBytes(), b.TunStubPar.ToBytes());
    EXPECT_EQ(a.TunShortPar.ToBytes(), b.TunShortPar.ToBytes());
    // Work on copies: once the step length has passed its tolerance check it is made equal, so the
    // byte comparison can cover the remaining motor fields exactly.
    TMotChar ma = a.TunMotChar, mb = b.TunMotChar;
    EXPECT_NEAR(ma.MmPerStep, mb.MmPerStep, 1e-14 * mb.MmPerStep);
    ma.MmPerStep = mb.MmPerStep;
    ma.WasTout = mb.WasTout;  // not a setup key
    EXPECT_EQ(ma.ToBytes(), mb.ToBytes());
    for (int set = 0; set < 2; ++set) {
        const TMdlParSet& x = set == 0 ? a.Par1 : a.Par2;
        const TMdlParSet& y = set == 0 ? b.Par1 : b.Par2;
        EXPECT_EQ(x.NH, y.NH);
        // Stops at the row count and each row's degree; entries beyond them are not in the file,
        // so they may differ.
        for (int i = 0; i <= y.NH; ++i) {
            EXPECT_EQ(x.NF[i], y.NF[i]) << i;
            for (int j = 0; j <= y.NF[i]; ++j)
                EXPECT_NEAR(x.COEF[i][j], y.COEF[i][j], 1e-14 * std::fabs(y.COEF[i][j])) << i << "," << j;
        }
    }
    EXPECT_EQ(a.SrchStp.MaxIter, b.SrchStp.MaxIter);
    EXPECT_EQ(a.SrchStp.Breakup, b.SrchStp.Breakup);
    EXPECT_EQ(a.SrchStp.MinStep, b.SrchStp.MinStep);
    EXPECT_EQ(a.MaxMag_mU, b.MaxMag_mU);
}

} // namespace

TEST(TunerSetupFile, WriterAndRescanRoundTrip)
{
    testenv::TempHome home;
    const QString path = home.file("ZeSim.ini");
    const TTunerDescr src = Changed();
    {
        TIniFile ini(path);
        // A foreign section ahead of the tuner keys; the rescan has to cope with it.
        ini.WriteString("Other", "Key", "1");
        WriteTunerKeys(ini, src);
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    }
    TTunerDescr back = TTunerDescr::Defaults();
    // Start from a value other than -1, so the check below proves that the rescan resets it.
    back.UserMax_mm = 5;
    ASSERT_TRUE(RescanTunerSetup(back, path));
    ExpectSameDescr(back, src);
    EXPECT_EQ(back.UserMax_mm, -1);  // no "MaxInsert_mm" written
    EXPECT_EQ(back.TunStubPar.StubChokeInfo, "PTFE 1; PTFE 2");

    // The keys come in the documented order, the old names never.
    TIniFile ini(path);
    QStringList keys;
    ini.ReadSection("Model", keys);
    ASSERT_GE(keys.size(), 10);
    EXPECT_EQ(keys.first(), "KaManuf");
    EXPECT_EQ(keys.last(), "MaxMag_mU");
    // A missing key cannot pass these neighbour checks: indexOf gives -1, and the sum 0 would be
    // the place of KaManuf.
    EXPECT_EQ(keys.indexOf("Lref_um") + 1, keys.indexOf("StubDist1"));
    EXPECT_EQ(keys.indexOf("Par1Nf0") + 1, keys.indexOf("Par1Coef0_0"));
    EXPECT_EQ(keys.indexOf("Par1Coef4_9") + 1, keys.indexOf("Par2Nh"));
    EXPECT_EQ(keys.indexOf("NHX"), -1);
    EXPECT_EQ(keys.indexOf("Par1Nf5"), -1);  // rows above NH are not written
}

TEST(TunerSetupFile, RescanTakesKeysOfEverySectionAndLaterLinesWin)
{
    testenv::TempHome home;
    const QString path = home.file("s.ini");
    // Mixes CRLF with bare CR line ends, and splits "MaxSteps" and "=5" over two lines, so neither
    // forms a complete pair.
    ASSERT_TRUE(testenv::writeFile(path,
        "; comment\r\n[Model]\r\nMaxInsert_mm=12.5\r\nLtot_um=111111\r\n"
        "StubChokeInfo= a ; b ; c \r\n[Else]\r\nltot_um=222222 ; note\r\nMaxSteps\r\n"
        "=5\r\n[Last]\rMINSTEP=9\r"));
    TTunerDescr d = TTunerDescr::Defaults();
    ASSERT_TRUE(RescanTunerSetup(d, path));
    // The later section wins although its key is in lower case, and the trailing "; note" is cut
    // from the number.
    EXPECT_EQ(d.TunSendPar.Basic.Ltot_um, 222222);
    EXPECT_EQ(d.TunStubPar.StubChokeInfo, "a ; b ; c");
    EXPECT_EQ(d.UserMax_mm, 12.5);  // effective in the setup file
    // Not 5000, the fallback for a bad value: the key without "=" was not applied at all.
    EXPECT_EQ(d.TunMotChar.MaxSteps, 4540);
    EXPECT_EQ(d.SrchStp.MinStep, 9);

    // The same lines as a tuner setup text: every comment cut, no maximum insertion.
    TTunerDescr t = TTunerDescr::Defaults();
    // Loads the same file the other way: the choke text ends at its first semicolon, and the 12.5
    // of MaxInsert_mm does not take effect.
    ASSERT_TRUE(LoadTunerTextFile(t, path));
    EXPECT_EQ(t.TunStubPar.StubChokeInfo, "a");
    EXPECT_EQ(t.UserMax_mm, -1);
    EXPECT_EQ(t.TunSendPar.Basic.Ltot_um, 222222);

    TTunerDescr m = TTunerDescr::Defaults();
    // A file that cannot be opened gives false and leaves the default length of 260000.
    EXPECT_FALSE(LoadTunerTextFile(m, home.file("missing.tns")));
    EXPECT_EQ(m.TunSendPar.Basic.Ltot_um, 260000);
}

// Both texts are read whole, with the limit of a setup file: a larger one is
// refused at once with the reason and changes nothing (the setup file itself
// is refused, with its box, by the setup reader before it is rescanned).
TEST(TunerSetupFile, TextsPastTheSetupFileLimitAreRefusedWithTheReason)
{
    testenv::TempHome home;
    const QString path = home.file("big.tns");
    ASSERT_TRUE(testenv::writeFile(path, "[Model]\r\nLtot_um=222222\r\n"));
    // One byte past the limit; the valid key at the start would give 222222 if the text were read
    // in spite of its size.
    ASSERT_TRUE(QFile::resize(path, IniMaxFileBytes + 1));   // sparse: no time, no room
    TTunerDescr d = TTunerDescr::Defaults();
    QString why;
    EXPECT_FALSE(LoadTunerTextFile(d, path, &why));
    EXPECT_EQ(why, "File too large (more than 2 MB)");
    EXPECT_EQ(d.TunSendPar.Basic.Ltot_um, 260000);
    EXPECT_FALSE(RescanTunerSetup(d, path));
    EXPECT_EQ(d.TunSendPar.Basic.Ltot_um, 260000);

    // Exactly at the limit the file is accepted, and the zero bytes that pad it do not disturb the
    // key in front.
    ASSERT_TRUE(QFile::resize(path, IniMaxFileBytes));
    EXPECT_TRUE(LoadTunerTextFile(d, path, &why));
    EXPECT_EQ(d.TunSendPar.Basic.Ltot_um, 222222);
}

TEST(TunerSetupFile, ParsePairAfter)
{
    struct Case { const char* key; bool ok; int i, j; };
    // Both indexes must be present and within 0 to 9, so "PAR12_3" fails on its 12; blanks before
    // a digit are accepted.
    const Case cases[] = {{"PAR3_2", true, 3, 2}, {"PAR3", false, 0, 0}, {"PAR3_", false, 0, 0},
                          {"PAR12_3", false, 12, 3}, {"PARx_3", false, 0, 0}, {"PAR 9_ 9", true, 9, 9}};
    for (const Case& c : cases) {
        QString k = c.key;
        int32_t i = 0, j = 0;
        EXPECT_EQ(ParsePairAfter(k, "PAR", i, j, 0, 9, 0, 9), c.ok) << c.key;
        // The outputs are checked on success only; nothing here relies on what a failed parse
        // leaves in them.
        if (c.ok) {
            EXPECT_EQ(i, c.i);
            EXPECT_EQ(j, c.j);
        }
    }
}

#include "simulator/tuner_memory_file.h"
#include "scripted_prompts.h"
#include "support/test_env.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <cstring>

namespace {

// Little-endian writers at absolute offsets of a byte image.
struct Bytes {
    QByteArray b;
    explicit Bytes(int n) : b(n, '\0') {}
    void U8(int off, int v) { b[off] = char(v); }
    void U16(int off, int v) { U8(off, v & 0xFF); U8(off + 1, (v >> 8) & 0xFF); }
    void S32(int off, int32_t v)
    {
        for (int i = 0; i < 4; ++i) U8(off + i, (uint32_t(v) >> (8 * i)) & 0xFF);
    }
    void F64(int off, double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) U8(off + i, int((u >> (8 * i)) & 0xFF));
    }
    void Str(int off, const char* s)
    {
        int n = int(std::strlen(s));
        U8(off, n);
        for (int i = 0; i < n; ++i) U8(off + 1 + i, s[i]);
    }
};

// Basic tuner record (172 bytes) at Off.
void PutBasic(Bytes& f, int off, int cell)
{
    f.Str(off + 0, "MemMaker");
    f.Str(off + 33, "MemNick");
    f.U8(off + 132, 4);          // ModelNo
    f.U16(off + 134, 4321);      // SerNum
    f.S32(off + 136, 72136);     // WgA_um
    f.S32(off + 140, 34036);     // WgB_um
    f.S32(off + 144, 915000);    // FnominKHz
    f.U8(off + 148, cell);
    f.S32(off + 152, 250000);    // Ltot_um
    f.S32(off + 156, 120000);    // Lcal_um
    f.S32(off + 160, 130000);
    f.S32(off + 164, 170000);
    f.S32(off + 168, 210000);
}

// Motor record (54 bytes) at Off.
void PutMotor(Bytes& f, int off, double mmPerStep, int inRate = 1700)
{
    f.Str(off + 0, "MotA");
    f.U16(off + 22, 3000);       // MaxSteps
    f.F64(off + 24, mmPerStep);
    f.U16(off + 32, 3500);       // MaxRstSteps
    f.U16(off + 34, inRate);
    f.U16(off + 36, 1800);       // OutRate
    f.U16(off + 40, 1000);       // MinRate
    f.U16(off + 48, 5);
    f.U16(off + 50, 6);
    f.U16(off + 52, 900);        // RstRate
}

// First version: one record of 520 bytes.
Bytes Version1(double mmPerStep = 0.004, int nh1 = 2, int cell = 2)
{
    Bytes f(520);
    f.U8(0, 11);
    std::memcpy(f.b.data() + 1, "ZELTOMEM001", 11);
    PutBasic(f, 21, cell);
    PutMotor(f, 193, mmPerStep);
    f.U8(247, nh1);                 // packed set 1: rows 1..nh1
    f.U8(248, 3);                   // degree of row 1
    f.U8(249, 1);                   // degree of row 2
    for (int k = 0; k < 4; ++k) f.F64(252 + 8 * k, 1.5 + k);  // row 1
    f.F64(252 + 32, -7.25);         // row 2, coefficient 0
    f.F64(252 + 40, 0.125);         // row 2, coefficient 1
    f.F64(252 + 48, 99);            // row 2, coefficient 2: beyond its degree
    f.U8(380, 1);                   // packed set 2: one row of degree 0
    f.U8(381, 0);
    f.F64(385, 42);
    f.U16(513, 77);
    f.U16(515, 12);
    f.U16(517, 4);
    f.U8(519, 33);                  // HystDg of the file: not read
    return f;
}

// Second version record: type byte and 811 data bytes.
Bytes Rec(int type)
{
    Bytes r(812);
    r.U8(0, type);
    return r;
}

QByteArray Version2(std::initializer_list<int> types, int cell)
{
    QByteArray all;
    for (int t : types) {
        Bytes r = Rec(t);
        switch (t) {
        case 0: r.U8(1, 11); std::memcpy(r.b.data() + 2, "ZELTOMEM002", 11); break;
        case 1: PutBasic(r, 1, cell); break;
        case 2: PutMotor(r, 1, 0.0025); break;
        case 3: r.S32(1, 15000); r.Str(13, "choke"); break;
        case 4: r.S32(1, 80000); r.S32(9, 1111); r.Str(13, "short"); break;
        case 5: r.U8(1, 1); r.U8(3, 2); r.F64(1 + 11 + 8 * 12, 3.5); break;  // COEF[1][2]
        case 6: r.U8(1, 0); r.F64(1 + 11, -1); break;
        case 7: r.U16(1, 55); r.U16(3, 20); r.U16(5, 6); r.U8(7, 44); break;
        default: break;
        }
        all += r.b;
    }
    return all;
}

struct MemFixture : ::testing::Test {
    testenv::TempHome home;
    TTunerDescr D = TTunerDescr::Defaults();
    int32_t version = -1;
    int32_t Load(const QByteArray& bytes)
    {
        const QString p = home.file("t.mem");
        EXPECT_TRUE(testenv::writeFile(p, bytes));
        return LoadTunerMemFile(D, p, version);
    }
    void ExpectUnchanged()
    {
        const TTunerDescr def = TTunerDescr::Defaults();
        EXPECT_EQ(D.TunSendPar.ToBytes(), def.TunSendPar.ToBytes());
        EXPECT_EQ(D.TunMotChar.ToBytes(), def.TunMotChar.ToBytes());
        EXPECT_EQ(D.Par1.ToBytes(), def.Par1.ToBytes());
        EXPECT_EQ(D.TunStubPar.ToBytes(), def.TunStubPar.ToBytes());
        EXPECT_EQ(D.SrchStp.ToBytes(), def.SrchStp.ToBytes());
    }
};

} // namespace

TEST_F(MemFixture, FirstVersionFile)
{
    D.UserMax_mm = 9;
    ASSERT_EQ(Load(Version1().b), 0);
    EXPECT_EQ(version, 1);
    const TTunBasicPar& b = D.TunSendPar.Basic;
    EXPECT_EQ(b.Manuf, "MemMaker");
    EXPECT_EQ(b.SerNum, 4321);
    EXPECT_EQ(b.FnominKHz, 915000);
    EXPECT_EQ(b.CellType, 1);  // always the waveguide cell
    EXPECT_EQ(b.Din_um[3], 210000);
    EXPECT_EQ(D.TunMotChar.MaxSteps, 3000);
    EXPECT_EQ(D.TunMotChar.MmPerStep, 0.004);
    EXPECT_EQ(D.TunMotChar.InRate, 1700);
    EXPECT_EQ(D.Par1.NH, 2);
    EXPECT_EQ(D.Par1.NF[0], 0);
    EXPECT_EQ(D.Par1.NF[1], 3);
    EXPECT_EQ(D.Par1.COEF[1][3], 4.5);
    EXPECT_EQ(D.Par1.COEF[2][0], -7.25);
    EXPECT_EQ(D.Par1.COEF[2][1], 0.125);
    EXPECT_EQ(D.Par1.COEF[2][2], 0);   // beyond the degree
    EXPECT_EQ(D.Par1.COEF[0][0], 0);   // row 0 cleared
    EXPECT_EQ(D.Par1.COEF[3][1], 0);   // the old set is gone
    EXPECT_EQ(D.Par2.NH, 1);
    EXPECT_EQ(D.Par2.COEF[1][0], 42);
    EXPECT_EQ(D.SrchStp.MaxIter, 77);
    EXPECT_EQ(D.SrchStp.Breakup, 12);
    EXPECT_EQ(D.SrchStp.MinStep, 4);
    EXPECT_EQ(D.SrchStp.HystDg, 5);    // kept
    EXPECT_EQ(D.UserMax_mm, -1);
    // The stub and short records are not in this version.
    EXPECT_EQ(D.TunStubPar.StubDia_um, 20000);
}

TEST_F(MemFixture, RejectedFilesLeaveTheDescription)
{
    struct Case { const char* what; QByteArray bytes; int32_t code; };
    QByteArray shortHeader = Version1().b.left(21);
    QByteArray badStart = Version1().b;
    badStart[0] = 12;
    QByteArray v1Short = Version1().b.left(519);
    QByteArray fiveRows = Version1(0.004, 5).b;
    QByteArray degree4 = Version1().b;
    degree4[248] = 4;
    const Case cases[] = {
        {"shorter than the header", shortHeader, 96},
        {"unknown start", badStart, 96},
        {"first version cut short", v1Short, 96},
        {"zero mm per step", Version1(0.0).b, 96},
        {"mm per step not a number", Version1(std::nan("")).b, 96},
        {"packed set with 5 rows", fiveRows, 96},
        {"packed degree 4", degree4, 96},
        {"second version, CellType 2 without short", Version2({1, 5, 6, 7, 3}, 2), 96},
        {"second version without search record", Version2({1, 3, 5, 6}, 1), 96},
        {"second version, only a partial record", Version2({1}, 1).left(811), 96},
    };
    for (const Case& c : cases) {
        D = TTunerDescr::Defaults();
        EXPECT_EQ(Load(c.bytes), c.code) << c.what;
        ExpectUnchanged();
    }
    EXPECT_EQ(LoadTunerMemFile(D, home.file("none.mem"), version), 95);
}

TEST_F(MemFixture, MotorRatesOutsideTheReaderRangeAreRejected)
{
    Bytes f = Version1();
    PutMotor(f, 193, 0.004, 0);  // InRate 0 would divide the time-out by zero
    EXPECT_EQ(Load(f.b), 96);
    ExpectUnchanged();
}

TEST_F(MemFixture, SecondVersionFiles)
{
    // CellType 1 with its stub record: valid with or without records 2 and 4.
    ASSERT_EQ(Load(Version2({0, 1, 3, 5, 6, 7}, 1)), 0);
    EXPECT_EQ(version, 2);
    // The version is read from the header record, so a file must start with it.
    D = TTunerDescr::Defaults();
    EXPECT_EQ(Load(Version2({1, 3, 5, 6, 7}, 1)), 96);
    D = TTunerDescr::Defaults();
    ASSERT_EQ(Load(Version2({0, 1, 2, 3, 4, 5, 6, 7, 9}, 1)), 0);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(D.TunSendPar.Basic.CellType, 1);
    EXPECT_EQ(D.TunSendPar.Basic.Nickname, "MemNick");
    EXPECT_EQ(D.TunMotChar.MmPerStep, 0.0025);
    EXPECT_EQ(D.TunStubPar.StubDia_um, 15000);
    EXPECT_EQ(D.TunStubPar.StubChokeInfo, "choke");
    EXPECT_EQ(D.TunShortPar.Ls_pH, 1111);
    EXPECT_EQ(D.Par1.NH, 1);
    EXPECT_EQ(D.Par1.NF[1], 2);
    EXPECT_EQ(D.Par1.COEF[1][2], 3.5);
    EXPECT_EQ(D.Par2.COEF[0][0], -1);
    EXPECT_EQ(D.SrchStp.MaxIter, 55);
    EXPECT_EQ(D.SrchStp.MinStep, 6);
    EXPECT_EQ(D.SrchStp.HystDg, 5);  // kept
    // CellType 2 needs the short record.
    D = TTunerDescr::Defaults();
    EXPECT_EQ(Load(Version2({0, 1, 4, 5, 6, 7}, 2)), 0);
    EXPECT_EQ(D.TunSendPar.Basic.CellType, 2);
    EXPECT_EQ(D.TunShortPar.AddInfo, "short");
}

TEST_F(MemFixture, LaterRecordsOverrideAndBadSetsAreRejected)
{
    QByteArray f = Version2({0, 1, 3, 5, 6, 7}, 1);
    Bytes again = Rec(7);
    again.U16(1, 99);
    again.U16(3, 21);
    again.U16(5, 7);
    f += again.b;
    f += QByteArray(100, '\x07');  // a trailing part record is not read
    ASSERT_EQ(Load(f), 0);
    EXPECT_EQ(D.SrchStp.MaxIter, 99);

    QByteArray bad = Version2({0, 1, 3, 5, 6, 7}, 1);
    bad[812 * 3 + 1] = 10;  // NH of the first set above 9
    D = TTunerDescr::Defaults();
    EXPECT_EQ(Load(bad), 96);
    ExpectUnchanged();
}

TEST_F(MemFixture, UnknownVersionLoadsNothing)
{
    Bytes f = Version1();
    std::memcpy(f.b.data() + 9, "003", 3);
    EXPECT_EQ(Load(f.b), 0);
    EXPECT_EQ(version, 3);
    ExpectUnchanged();
}

TEST_F(MemFixture, FailureShowsTheCodeTextAndThePath)
{
    ScriptedPrompts prompts;
    ScopedPrompts guard(&prompts);
    const QString p = home.file("bad.mem");
    ASSERT_TRUE(testenv::writeFile(p, QByteArray(10, '\x0B')));
    EXPECT_EQ(LoadTunerMemFileReport(D, p, version), 96);
    const QString missing = home.file("nothing.mem");
    EXPECT_EQ(LoadTunerMemFileReport(D, missing, version), 95);
    auto boxes = prompts.Of(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "Memory file invalid or incompatible: " + p);
    EXPECT_EQ(boxes[0].Type, MsgKind::Error);
    EXPECT_EQ(boxes[1].Text, "Memory file not found: " + missing);
    // A good file asks nothing.
    ASSERT_TRUE(testenv::writeFile(p, Version1().b));
    EXPECT_EQ(LoadTunerMemFileReport(D, p, version), 0);
    EXPECT_EQ(prompts.Of(ScriptedPrompts::Kind::Message).size(), 2u);
}

// A memory file that is there but cannot be read: the box keeps the code's
// text and the path, and adds the system's reason after them, once; the
// description stays.
TEST_F(MemFixture, AFileThatCannotBeReadSaysSoAndWhy)
{
    ScriptedPrompts prompts;
    ScopedPrompts guard(&prompts);
    const auto unreadable = testenv::MakeUnreadableFiles(home.path(), ".mem");
    ASSERT_EQ(unreadable.size(), 2u);
    const QString folder = unreadable[0].Path, fifo = unreadable[1].Path;
    QString why;
    EXPECT_EQ(LoadTunerMemFile(D, folder, version, &why), 95);
    EXPECT_EQ(why, "Is a directory");
    EXPECT_EQ(LoadTunerMemFileReport(D, folder, version), 95);
    EXPECT_EQ(LoadTunerMemFileReport(D, fifo, version), 95);
    EXPECT_EQ(prompts.MessageTexts(), (QStringList{"Memory file not found: " + folder + "\r\nIs a directory",
                                                   "Memory file not found: " + fifo + "\r\nNot a regular file"}));
    ExpectUnchanged();
    EXPECT_EQ(LoadTunerMemFile(D, home.file("none.mem"), version, &why), 95);
    EXPECT_TRUE(why.isEmpty()) << "a missing file is only not found";
}

// The records of the second version are read one at a time: a long file loads
// its records in order, the later one of a type winning, and a part record at
// its end is ignored.
TEST_F(MemFixture, ALongSecondVersionFileLoadsRecordByRecord)
{
    QByteArray f = Version2({0, 1}, 1);
    for (int i = 0; i < 5000; ++i) f += Rec(9).b;   // types above 7 are skipped
    Bytes first = Rec(7);
    first.U16(1, 11);
    f += first.b;
    f += Version2({3, 5, 6, 7}, 1);
    f += QByteArray(400, '\x07');
    ASSERT_EQ(Load(f), 0);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(D.SrchStp.MaxIter, 55) << "the last search record wins";
}

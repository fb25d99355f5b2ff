// The S-parameter file of the bilinear transform: accepted forms and exact error texts.
#include "device/bilin_transf.h"
#include "device/spar_file.h"
#include "common/physics.h"
#include "support/test_env.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {
QStringList L(const char* Text) { return QString::fromLatin1(Text).split(QLatin1Char('\n')); }

const QString Help = QStringLiteral("Consult Help for correct file structure.");
const QString NoData = QStringLiteral(
    "No valid data found or END statement missing.\r\nConsult Help for correct file structure.");
} // namespace

TEST(SParFile, AcceptedFiles)
{
    // f0 is in Hz, after the header unit is applied; s11re and s21re are the real parts expected
    // in the first row, whose values are the ones checked.
    struct Case { const char* name; const char* text; int rows; double f0; double s11re; double s21re; };
    // The third case gives S12 and no S21, so the 0.7 expected for S21 shows that the copy works
    // in that direction too. In the fifth the second header discards the two earlier rows, leaving
    // one at 5 Hz. In the last the 99 under S11.DEG must be dropped, so S11 is 0.6 + j0.
    const Case cases[] = {
        {"re/im, all four elements, Hz",
         "# HZ S11.RE S11.IM S12.RE S12.IM S21.RE S21.IM S22.RE S22.IM\n"
         "1000 0.1 0 0.9 0 0.8 0 0.2 0\n2000 0.1 0 0.9 0 0.8 0 0.2 0\nEND",
         2, 1000, 0.1, 0.8},
        {"magnitude forms, tabs, lower case, S21 only",
         "#\tmhz s11.re\ts11.im S21.MAG S21.DEG S22.LOG S22.RAD\n"
         "2450 0.5 0 1 0 -20 0\n2460\t0.5\t0\t1\t0\t-20\t0\nend",
         2, 2450e6, 0.5, 1.0},
        {"separator other than a point, phase first, GHz",
         "# GHZ S11_IM S11_RE S12_DEG S12_MAG S22_SWR S22_DEG\n2.45 0 0.3 0 0.7 1 0\nEND",
         1, 2.45e9, 0.3, 0.7},
        {"comments, keyword and a comment block",
         "! heading\n*INFO = Test fixture ; comment\n{ block\n# not a header\n}\n\n"
         "# KHZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\n  1 0.2 0 1 0 0 0  \n! between\nEND",
         1, 1000, 0.2, 1.0},
        {"second header after END starts again",
         "# HZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\n1 0 0 1 0 0 0\n2 0 0 1 0 0 0\nEND\n"
         "# HZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\n5 0.4 0 1 0 0 0\nEND",
         1, 5, 0.4, 1.0},
        {"a third title of an element replaces the second",
         "# HZ S11.RE S11.DEG S11.IM S21.RE S21.IM S22.RE S22.IM\n1 0.6 99 0 1 0 0 0\nEND",
         1, 1, 0.6, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSParFile f = ParseSParamLines(L(c.text));
        // Asserted ahead of the indexing below, which would read past empty tables after a failed
        // load; the first case to fail here ends the test.
        ASSERT_TRUE(f.Loaded) << f.ErrorText.toStdString();
        ASSERT_EQ(int(f.ff.size()), c.rows);
        ASSERT_EQ(int(f.SS.size()), c.rows);
        EXPECT_DOUBLE_EQ(f.ff[0], c.f0);
        EXPECT_NEAR(f.SS[0].S[0][0].re, c.s11re, 1e-12);
        EXPECT_NEAR(f.SS[0].S[1][0].re, c.s21re, 1e-12);
    }
}

TEST(SParFile, ElementConversionsAndReciprocity)
{
    TSParFile f = ParseSParamLines(
        L("# MHZ S11.RE S11.IM S21.MAG S21.DEG S22.LOG S22.RAD\n100 0.1 0.2 0.5 90 -6 1.5\nEND"));
    ASSERT_TRUE(f.Loaded);
    const TSmatrix& m = f.SS[0];
    // 0.5 at 90 degrees is 0 + j0.5, but the cosine of a rounded pi/2 is not exactly zero, hence
    // the tolerance.
    EXPECT_NEAR(m.S[1][0].re, 0, 1e-12);
    EXPECT_NEAR(m.S[1][0].im, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(m.S[0][1].re, m.S[1][0].re);  // S12 taken from S21
    EXPECT_DOUBLE_EQ(m.S[0][1].im, m.S[1][0].im);
    // The angle 1.5 is in radians: its cosine is about 0.07, whereas 1.5 degrees would give almost
    // 1, so a mixed-up unit fails here.
    EXPECT_NEAR(m.S[1][1].re, DbToMag(-6) * std::cos(1.5), 1e-12);
    EXPECT_NEAR(m.S[1][1].im, DbToMag(-6) * std::sin(1.5), 1e-12);
}

TEST(SParFile, ErrorTexts)
{
    const QString conflict = QStringLiteral(
        "Conflict between column count obtained from header and data count in Line 1:\r\n"
        "   Header count = 7\r\n   Data count = 1\r\n   Line = 2450 0,5 0 1 0 0 0\r\n"
        "May be due to incorrect file structure or incorrect decimal separator.\r\n"
        "  - Decimal separator must be POINT not comma for file analysis.\r\n"
        "  - Consult Help for correct file structure.\r\n\r\nRecord analysis aborted.");
    struct Case { const char* name; const char* text; QString error; };
    const Case cases[] = {
        {"one line", "# HZ S11.RE S11.IM",
         QStringLiteral("Less than 2 lines in source file: Nlines=1\r\n") + Help +
             QStringLiteral("\r\n\r\nInput file analysis aborted.")},
        {"header without S22", "! x\n# MHZ S11.RE S11.IM\tS21.RE S21.IM\n1 0 0 1 0\nEND",
         QStringLiteral("Incorrect or insufficient header in Line 1:\r\n    # MHZ S11.RE S11.IM "
                        "S21.RE S21.IM\r\n\r\n") +
             Help + QStringLiteral("\r\n\r\nProcedure aborted.")},
        {"unit alone", "# MHZ\nEND",
         QStringLiteral("Incorrect or insufficient header in Line 0:\r\n    # MHZ\r\n\r\n") + Help +
             QStringLiteral("\r\n\r\nProcedure aborted.")},
        {"unknown unit", "# THZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\nEND",
         QStringLiteral("Incorrect or insufficient header in Line 0:\r\n    # THZ S11.RE S11.IM "
                        "S21.RE S21.IM S22.RE S22.IM\r\n\r\n") +
             Help + QStringLiteral("\r\n\r\nProcedure aborted.")},
        {"element 33 is not a title", "# HZ S11.RE S11.IM S21.RE S21.IM S22.RE S33.IM\nEND",
         QStringLiteral("Incorrect or insufficient header in Line 0:\r\n    # HZ S11.RE S11.IM "
                        "S21.RE S21.IM S22.RE S33.IM\r\n\r\n") +
             Help + QStringLiteral("\r\n\r\nProcedure aborted.")},
        {"decimal commas", "# MHZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\n2450 0,5 0 1 0 0 0\nEND",
         conflict},
        {"no END", "# MHZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\n2450 0.5 0 1 0 0 0", NoData},
        {"END without rows", "# MHZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\nEND", NoData},
        {"rows after a second header need another END",
         "# HZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\n1 0 0 1 0 0 0\nEND\n"
         "# HZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\n5 0.4 0 1 0 0 0",
         NoData},
        {"unclosed comment block hides END",
         "# HZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\n1 0 0 1 0 0 0\n{\nEND", NoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSParFile f = ParseSParamLines(L(c.text));
        EXPECT_FALSE(f.Loaded);
        EXPECT_EQ(f.ErrorText.toStdString(), c.error.toStdString());
    }
}

namespace {
// Gives each test its own temporary directory, which QTemporaryDir removes with the fixture, so
// files written by Write last as long as the test.
class TransformFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Write(const char* Name, const QByteArray& Text)
    {
        QString fn = dir.filePath(QString::fromLatin1(Name));
        QFile f(fn);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Without QIODevice::Text the bytes go out unchanged, so CR line ends
        // stay CR.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        return fn;
    }
    // Two rows at 1000 and 3000 MHz with S11 0.1 and 0.3, S21 1 and S22 0. With these values the
    // input reflection is the load reflection plus S11, which the expected numbers in the tests
    // rest on. Lines end in CR alone.
    QString Good()
    {
        return Write("good.txt", "*INFO=two rows\r# MHZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\r"
                                 "1000 0.1 0 1 0 0 0\r3000 0.3 0 1 0 0 0\rEND\r");
    }
};
} // namespace

TEST_F(TransformFiles, LoadSwitchesOnAndInterpolates)
{
    TBilinTransf bt;
    EXPECT_EQ(bt.Path, QStringLiteral("Spar.txt"));
    QString path = bt.Path;
    TSParLoadReport rep = bt.LoadAndConvert(path, Good());  // CR line ends
    EXPECT_EQ(rep.kind, TSParLoadReport::Info);
    EXPECT_EQ(rep.Text, QStringLiteral("Loaded File:\n\rtwo rows"));
    EXPECT_TRUE(bt.Enabled());
    EXPECT_TRUE(bt.GetActive());
    EXPECT_TRUE(path.endsWith(QStringLiteral("good.txt")));
    // A zero load leaves S11, and 2000 MHz is halfway: 0.1 + 0.5 * (0.3 - 0.1) = 0.2.
    EXPECT_NEAR(bt.TransformLoadToInput(Cmplx(0, 0), 2000e6).re, 0.2, 1e-12);
    EXPECT_NEAR(bt.TransformLoadToInput(Cmplx(0, 0), 10e6).re, 0.1, 1e-12);  // first row below
    EXPECT_NEAR(bt.TransformLoadToInput(Cmplx(0, 0), 9e9).re, 0.3, 1e-12);   // last row above
    // A quarter of the way up S11 is 0.15, so g is about 0.35 - j0.1; the way back has to use the
    // same coefficients to return the load.
    complex g = bt.TransformLoadToInput(Cmplx(0.2, -0.1), 1500e6);
    complex back = bt.TransformInputToLoad(g, 1500e6);
    EXPECT_NEAR(back.re, 0.2, 1e-12);
    EXPECT_NEAR(back.im, -0.1, 1e-12);
    // Switching off keeps the loaded file, so Enabled stays true; after Clear, SetActive(true) has
    // no effect.
    bt.SetActive(false);
    EXPECT_FALSE(bt.GetActive());
    EXPECT_TRUE(bt.Enabled());
    bt.Clear();
    bt.SetActive(true);  // nothing to switch on
    EXPECT_FALSE(bt.GetActive());
}

TEST_F(TransformFiles, ACancelledOrFailedLoadSwitchesTheTransformOff)
{
    TBilinTransf bt;
    QString path;
    bt.LoadAndConvert(path, Good());
    ASSERT_TRUE(bt.GetActive());
    QString before = path;
    TSParLoadReport rep = bt.LoadAndConvert(path, std::nullopt);  // dialog cancelled
    EXPECT_EQ(rep.kind, TSParLoadReport::None) << "nothing read, nothing reported";
    EXPECT_FALSE(bt.Enabled());
    EXPECT_FALSE(bt.GetActive());
    EXPECT_FALSE(bt.FSLoaded);
    EXPECT_EQ(path, before);
    EXPECT_EQ(bt.FBis.ff.size(), 2u) << "the tables stay until the next load";
    // The tables still hold two rows here, so SetActive has to go by the loaded state and not by
    // the table size.
    bt.SetActive(true);
    EXPECT_FALSE(bt.GetActive()) << "nothing to switch on";

    // A header with S11.RE alone is insufficient, so this file opens but fails in the analysis;
    // that reports Error, while a cancel reports None.
    rep = bt.LoadAndConvert(path, Write("bad.txt", "# MHZ S11.RE\r\n1 2\r\n"));
    EXPECT_EQ(rep.kind, TSParLoadReport::Error);
    EXPECT_FALSE(bt.Enabled());
    EXPECT_FALSE(bt.GetActive());
}

// A file that is there but cannot be read (a FIFO would hold the open for
// ever): one box at once with the path and the system's reason, the transform off.
TEST_F(TransformFiles, AnUnreadableFileIsToldWithItsReason)
{
    const auto cases = testenv::MakeUnreadableFiles(dir.path(), ".txt");
    // An empty list would let the loop below pass without testing a thing.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        TBilinTransf bt;
        QString path;
        const TSParLoadReport rep = bt.LoadAndConvert(path, c.Path);
        EXPECT_EQ(rep.kind, TSParLoadReport::Error);
        EXPECT_EQ(rep.Text, "Cannot open file " + c.Path + "\r\n" + QString::fromLatin1(c.Why));
        EXPECT_FALSE(bt.Enabled());
    }
}

// A file past the size the reader takes whole: refused at once, with the reason.
TEST_F(TransformFiles, AFileTooLargeIsRefusedAtOnceWithTheReason)
{
    // Begins as a valid file, so its size is the one reason left to refuse it.
    const QString big = Good();
    ASSERT_TRUE(QFile::resize(big, SParMaxFileBytes + 1));   // sparse
    TBilinTransf bt;
    QString path;
    const TSParLoadReport rep = bt.LoadAndConvert(path, big);
    EXPECT_EQ(rep.kind, TSParLoadReport::Error);
    EXPECT_EQ(rep.Text, "Cannot open file " + big + "\r\nFile too large (more than 4 MB)");
    EXPECT_FALSE(bt.Enabled());
}

TEST_F(TransformFiles, CoefficientTableText)
{
    TBilinTransf bt;
    QString path;
    bt.LoadAndConvert(path, Good());
    // As the input is load plus S11, a is 1, b repeats S11 and c is 0. Frequencies print in MHz
    // with two decimals and coefficients with four, tabs part the columns, and the last row ends
    // in CR LF too.
    EXPECT_EQ(bt.BiStructToStr(cfReIm, cfReIm).toStdString(),
              QStringLiteral("f_MHz\ta.re\ta.im\tb.re\tb.im\tc.re\tc.im\r\n"
                             "1000.00\t1.0000\t0.0000\t0.1000\t0.0000\t0.0000\t0.0000\r\n"
                             "3000.00\t1.0000\t0.0000\t0.3000\t0.0000\t0.0000\t0.0000\r\n")
                  .toStdString());
}

// A frequency that is not a number compares false with every row, so the search
// answers "inside, before row 0"; none may read before the table.
TEST_F(TransformFiles, NonFiniteFrequencyGivesTheFirstRowOrTheThroughLine)
{
    TBilinTransf loaded;
    QString path;
    loaded.LoadAndConvert(path, Good());
    ASSERT_EQ(loaded.FBis.ff.size(), 2u);
    const TBilinTransf empty;
    struct Case { const char* name; const TBilinTransf* bt; TBilinCoef want; };
    TBilinCoef first;
    first.A = loaded.FBis.aa[0];
    first.B = loaded.FBis.bb[0];
    first.C = loaded.FBis.cc[0];
    // With a = 1, b = 0 and c = 0 the load comes back unchanged, which is what an object with no
    // file has to answer.
    TBilinCoef through;
    through.A = Cmplx(1, 0);
    through.B = Cmplx(0, 0);
    through.C = Cmplx(0, 0);
    const Case cases[] = {{"table", &loaded, first}, {"no table", &empty, through}};
    // Infinity does compare with the rows, yet +infinity is expected to give the first row too,
    // while the finite 9e9 in an earlier test gave the last; non-finite values therefore follow a
    // rule of their own.
    const double freqs[] = {std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (const Case& c : cases) {
        for (double f : freqs) {
            SCOPED_TRACE(std::string(c.name) + ", F = " + std::to_string(f));
            const TBilinCoef got = c.bt->GetCoef(f);
            for (auto [g, w] : {std::pair{got.A, c.want.A}, std::pair{got.B, c.want.B},
                                std::pair{got.C, c.want.C}}) {
                // Compared exactly, since a stored row is expected as it stands and not
                // interpolated; a NaN result would fail, as it equals nothing.
                EXPECT_EQ(g.re, w.re);
                EXPECT_EQ(g.im, w.im);
            }
        }
    }
}

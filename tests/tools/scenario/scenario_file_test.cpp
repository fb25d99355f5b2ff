// The scenario file: byte-exact writing, the reader's good and bad lines with
// their messages, the row limit, several faulty sections, and validation that
// leaves the held scenario alone.
#include "device/scenario_file.h"
#include "platform/ini_file.h"
#include "support/qstring_printer.h"
#include "support/test_env.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TSceFile OnePage(const QString& Caption, std::vector<TSceRow> Rows)
{
    TSceFile s;
    s.SceInfo = QStringLiteral("my comment");
    s.Pages.push_back({Caption, std::move(Rows)});
    return s;
}

struct Read {
    bool ok;
    TSceFile sce;
    QStringList errors;
};

Read ReadText(const testenv::TempHome& home, const QByteArray& Text, bool Validate = false)
{
    const QString path = home.file("in.sce");
    testenv::writeFile(path, Text);
    Read r;
    r.ok = ReadSceFile(path, Validate, r.sce, r.errors);
    return r;
}

TEST(SceFile, WritesTheWindowsLayoutByteForByte)
{
    testenv::TempHome home;
    TSceFile s = OnePage("Page1", {SceRow(1.5, 0, 2.25, 500), SceRow(0, 0, 0, 10)});
    s.Pages.push_back({"Empty", {}});
    s.Pages.push_back({"Second", {SceRow(3, 3, 3, 100)}});
    QString err;
    ASSERT_TRUE(WriteSceFile(home.file("a.sce"), s, err)) << err.toStdString();
    EXPECT_EQ(testenv::readFile(home.file("a.sce")),
              QByteArray("[Scenario Info]\r\nSceInfo=my comment\r\n\r\n"
                         "[Page1]\r\n1\t=\t1.500\t0.000\t2.250\t500\r\n2\t=\t0.000\t0.000\t0.000\t10\r\n\r\n"
                         "[Second]\r\n1\t=\t3.000\t3.000\t3.000\t100\r\n"));
    Read back = ReadText(home, testenv::readFile(home.file("a.sce")));
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.sce.Pages.size(), 2u);
    EXPECT_EQ(back.sce.SceInfo, "my comment");
    EXPECT_EQ(back.sce.Pages[0].Rows, s.Pages[0].Rows);
    EXPECT_EQ(back.sce.Pages[1].Caption, "Second");
}

TEST(SceFile, SavingReplacesEverySectionAndAnEmptyScenarioWritesNothing)
{
    testenv::TempHome home;
    const QString path = home.file("b.sce");
    testenv::writeFile(path, "[Other]\r\nx=1\r\n[Page1]\r\n1=9 9 9 9\r\n5=1 1 1 1\r\n");
    QString err;
    TSceFile empty = OnePage("Page1", {});
    ASSERT_TRUE(WriteSceFile(path, empty, err));
    EXPECT_EQ(testenv::readFile(path), QByteArray("[Other]\r\nx=1\r\n[Page1]\r\n1=9 9 9 9\r\n5=1 1 1 1\r\n"));
    ASSERT_TRUE(WriteSceFile(path, OnePage("Page1", {SceRow(1, 2, 3, 4)}), err));
    EXPECT_EQ(testenv::readFile(path),
              QByteArray("[Scenario Info]\r\nSceInfo=my comment\r\n\r\n[Page1]\r\n1\t=\t1.000\t2.000\t3.000\t4\r\n"));
}

TEST(SceFile, ReaderLinesGoodAndBad)
{
    const QString bad = "Error reading scenario file at Section \"P\", Row 1.\r\nError line: \"%1\"\r\nOperation aborted.";
    struct Case {
        const char* line;
        bool ok;
        TSceRow row;
        QString error;
    } cases[] = {
        {"1\t=\t1.5\t0\t2.25\t500", true, {"1.500", "0.000", "2.250", "500"}, {}},
        {"1 = 1 2 3 4", true, {"1.000", "2.000", "3.000", "4"}, {}},
        {"1=1.0\t2.0\t3.0\t100 ; a comment", true, {"1.000", "2.000", "3.000", "100"}, {}},
        {"1=1 2 3 100.5", false, {}, bad.arg("1=1 2 3 100.5")},
        {"1=\t1\tx\t3\t4", false, {}, bad.arg("1= 1 x 3 4")},
        {"1=1 2 3", false, {}, bad.arg("1=1 2 3")},
        {"1=1,5 2 3 4", false, {}, bad.arg("1=1,5 2 3 4")},
        {"1=1 2;3 4 5", false, {}, bad.arg("1=1 2;3 4 5")},
        // Lines the INI file reads as no key at all still belong to the section.
        {"=1 2 3 4", false, {}, bad.arg("=1 2 3 4")},
        {"1 2 3 4", false, {}, bad.arg("1 2 3 4")},
    };
    testenv::TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Read r = ReadText(home, QByteArray("[P]\n") + c.line + "\n");
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            ASSERT_EQ(r.sce.Pages.size(), 1u);
            ASSERT_EQ(r.sce.Pages[0].Rows.size(), 1u);
            EXPECT_EQ(r.sce.Pages[0].Rows[0], c.row);
            EXPECT_TRUE(r.errors.isEmpty());
        } else {
            EXPECT_EQ(r.errors, QStringList{c.error});
            EXPECT_TRUE(r.sce.Pages.empty());
        }
    }
}

// A header "[]" names no section, so it can never become a page that the
// writer then refuses (an input the fuzzer found); a line without a key later
// in a section makes that section faulty at its own row.
TEST(SceFile, NamelessSectionsAndKeylessLines)
{
    testenv::TempHome home;
    const QByteArray found = QByteArray::fromHex(
        "5b5363656e6172696f20496e666f550d0a536365496e666f3d74776f2070616765730d0a0d0a5b5d0d0a31013d09332e30303009332e"
        "30303009332e303030093130300d0a");
    Read r = ReadText(home, found);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, QStringList{"Scenario file invalid"});
    EXPECT_TRUE(r.sce.Pages.empty());

    r = ReadText(home, "[Page1]\r\n1=1 2 3 4\r\n[]\r\n1=5 5 5 5\r\n[Page2]\r\n1=6 6 6 6\r\n; note\r\n\r\njunk\r\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, QStringList{"Error reading scenario file at Section \"Page2\", Row 2.\r\nError line: \"junk\"\r\n"
                                    "Operation aborted."});
    ASSERT_EQ(r.sce.Pages.size(), 1u);
    EXPECT_EQ(r.sce.Pages[0].Caption, "Page1");
    EXPECT_EQ(r.sce.Pages[0].Rows.size(), 1u);
    QString err;
    EXPECT_TRUE(WriteSceFile(home.file("again.sce"), r.sce, err)) << "what was read can be written";
}

// A save that fails leaves the file it was to replace exactly as it was: a
// page whose name cannot head a section, and a disk that fills up.
// A save replaces a file too large to read as an INI file, too.
TEST(SceFile, ASaveReplacesAFileTooLargeToRead)
{
    testenv::TempHome home;
    const QString path = home.file("huge.sce");
    testenv::writeFile(path, "[Old]\r\n1=1 1 1 1\r\n");
    ASSERT_TRUE(QFile::resize(path, IniMaxFileBytes + 1));
    QString err;
    ASSERT_TRUE(WriteSceFile(path, OnePage("Page1", {SceRow(1, 2, 3, 4)}), err)) << err.toStdString();
    EXPECT_EQ(testenv::readFile(path),
              QByteArray("[Scenario Info]\r\nSceInfo=my comment\r\n\r\n[Page1]\r\n1\t=\t1.000\t2.000\t3.000\t4\r\n"));
}

TEST(SceFile, AFailedSaveKeepsTheOldFile)
{
    testenv::TempHome home;
    const QString path = home.file("kept.sce");
    const QByteArray old = "[Scenario Info]\r\nSceInfo=old\r\n\r\n[Old]\r\n1\t=\t1.000\t1.000\t1.000\t1\r\n";
    testenv::writeFile(path, old);
    TSceFile s = OnePage("Good", {SceRow(1, 2, 3, 4)});
    s.Pages.push_back({"Bad]Name", {SceRow(5, 5, 5, 5)}});
    QString err;
    EXPECT_FALSE(WriteSceFile(path, s, err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(testenv::readFile(path), old);

    TSceFile big = OnePage("Big", {});
    for (int r = 0; r < 2000; ++r) big.Pages[0].Rows.push_back(SceRow(r, r, r, r));
    {
        testenv::FullDisk full(4096);
        EXPECT_FALSE(WriteSceFile(path, big, err));
    }
    EXPECT_TRUE(err.startsWith("Cannot write")) << err.toStdString();
    EXPECT_EQ(testenv::readFile(path), old);
    TSceFile back;
    QStringList errors;
    EXPECT_TRUE(ReadSceFile(path, false, back, errors));
    ASSERT_EQ(back.Pages.size(), 1u);
    EXPECT_EQ(back.Pages[0].Caption, "Old") << "the program sees the old file too";
}

TEST(SceFile, FileWithoutSectionsAndFileWithOnlyTheInfo)
{
    testenv::TempHome home;
    Read none = ReadText(home, "just text\n");
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.errors, QStringList{"Scenario file invalid"});
    Read missing;
    missing.ok = ReadSceFile(home.file("missing.sce"), false, missing.sce, missing.errors);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.errors, QStringList{"Scenario file invalid"});

    Read info = ReadText(home, "[scenario INFO]\nSceInfo=\n");
    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.sce.SceInfo, "(none)");
    EXPECT_TRUE(info.sce.Pages.empty());
}

TEST(SceFile, TheRowLimitCutsALongSectionSilently)
{
    QByteArray text = "[Long]\n";
    for (int r = 1; r <= 3000; ++r) text += QByteArray::number(r) + "=1 2 3 " + QByteArray::number(r) + "\n";
    text += "[Next]\n1=1 1 1 1\n";
    testenv::TempHome home;
    Read r = ReadText(home, text);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.sce.Pages.size(), 2u);
    ASSERT_EQ(r.sce.Pages[0].Rows.size(), size_t(SceMaxRows));
    EXPECT_EQ(r.sce.Pages[0].Rows.back()[3], "2048");
}

// A large or random file must not bury the user under boxes: the first faulty
// section is told, with the count of the others.
TEST(SceFile, FaultySectionsGiveOneMessageWithTheirCountAndValidationTouchesNothing)
{
    const QByteArray text = "[Scenario Info]\nSceInfo=file\n[Good]\n1=1 2 3 4 aux one\n2=1 2 3 4\n"
                            "[Bad1]\n1=1 2 3 4\n2=x 2 3 4\n[Bad2]\n1=1 2 3 4.5\n";
    testenv::TempHome home;
    TSceFile held = OnePage("Held", {SceRow(7, 7, 7, 7)});
    held.AuxilSceStrings = QStringList{"kept"};
    testenv::writeFile(home.file("v.sce"), text);
    QStringList errors;
    EXPECT_FALSE(ReadSceFile(home.file("v.sce"), true, held, errors));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "Error reading scenario file at Section \"Bad1\", Row 2.\r\nError line: \"2=x 2 3 4\"\r\n"
                         "Operation aborted.\r\n\r\n1 more section of the file is faulty.");
    EXPECT_EQ(held.SceInfo, "my comment");
    EXPECT_EQ(held.Pages.size(), 1u);
    EXPECT_EQ(held.AuxilSceStrings, QStringList{"kept"});

    Read r = ReadText(home, text);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.sce.Pages.size(), 1u);
    EXPECT_EQ(r.sce.Pages[0].Caption, "Good");
    EXPECT_EQ(r.sce.SceInfo, "file");
    EXPECT_EQ(r.sce.AuxilSceStrings, QStringList{"aux one"});
}

TEST(SceFile, TheScenarioMakersRowsKeepTheirAuxTextsOfTheFirstPage)
{
    const QString f = QStringLiteral("2450 MHz");
    QByteArray text = (SceMakerHeader(1) + "\r\n" + SceMakerLine(1, 1, 2, 3, 100, 0.5, 45, f, 0.3536, 0.3536)
                       + "\r\n" + SceMakerLine(2, 4, 5, 6, 100, 0.25, -90, f, 0, -0.25) + "\r\n"
                       + SceMakerHeader(2) + "\r\n" + SceMakerLine(1, 1, 1, 1, 5, 0.1, 0, f, 0.1, 0) + "\r\n")
                          .toUtf8();
    EXPECT_TRUE(text.startsWith("[Page1]\r\n1\t=\t1.000\t2.000\t3.000\t100\t0.500\t45.00\t2450 MHz\t0.3536\t0.3536\r\n"));
    testenv::TempHome home;
    Read r = ReadText(home, text);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.sce.Pages.size(), 2u);
    EXPECT_EQ(r.sce.Pages[1].Rows[0], (TSceRow{"1.000", "1.000", "1.000", "5"}));
    EXPECT_EQ(r.sce.AuxilSceStrings,
              (QStringList{"0.500\t45.00\t2450 MHz\t0.3536\t0.3536", "0.250\t-90.00\t2450 MHz\t0.0000\t-0.2500"}));
}

} // namespace

// Only the rows a page keeps are held: the lines past a page's limit are passed
// over, also in later blocks of the same section, and are not judged; a page of
// the same name in another letter case is the same page.
TEST(SceFile, LinesPastThePagesLimitAreNotReadInAnyBlockOfTheSection)
{
    QByteArray text = "[Long]\n";
    for (int r = 1; r <= 2048; ++r) text += QByteArray::number(r) + "\t=\t1\t2\t3\t" + QByteArray::number(r) + "\r\n";
    text += "2049=not a row at all\n[Other]\n1=1 1 1 1\n[LONG]\nbroken=x\n[other]\n2=2 2 2 2\n";
    testenv::TempHome home;
    Read r = ReadText(home, text);
    EXPECT_TRUE(r.ok) << r.errors.join('\n').toStdString();
    ASSERT_EQ(r.sce.Pages.size(), 2u);
    EXPECT_EQ(r.sce.Pages[0].Rows.size(), size_t(SceMaxRows));
    EXPECT_EQ(r.sce.Pages[1].Caption, "Other");
    EXPECT_EQ(r.sce.Pages[1].Rows.size(), 2u) << "the second block of a section adds to its page";
}

// A file of more pages than a window can use: the first SceMaxPages are kept
// (a later block of a kept page still adds to it, the comment is still read),
// the others are checked but not kept, and that is said once.
TEST(SceFile, PagesPastTheLimitAreLeftOutAndToldOnce)
{
    QByteArray text;
    for (int p = 1; p <= SceMaxPages + 50; ++p) text += "[P" + QByteArray::number(p) + "]\n1=1 2 3 " + QByteArray::number(p) + "\n";
    text += "[Late]\n1=1 2 3 4\n[p1]\n2=4 5 6 7\n[Scenario Info]\nSceInfo=late comment\n";
    testenv::TempHome home;
    Read r = ReadText(home, text);
    EXPECT_TRUE(r.ok) << "pages left out are no fault";
    EXPECT_EQ(r.errors, QStringList{ScePageLimitText()});
    EXPECT_EQ(ScePageLimitText(), "Max page count has been reached (100): the further pages of the file are not read");
    ASSERT_EQ(r.sce.Pages.size(), size_t(SceMaxPages));
    EXPECT_EQ(r.sce.Pages.back().Caption, "P" + QString::number(SceMaxPages));
    EXPECT_EQ(r.sce.Pages[0].Rows.size(), 2u);
    EXPECT_EQ(r.sce.SceInfo, "late comment");

    // With faulty pages too: one message, the note after the count.
    text.prepend("[Bad1]\n1=x\n[Bad2]\n1=y\n");
    r = ReadText(home, text);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith("Error reading scenario file at Section \"Bad1\", Row 1.")) << r.errors[0].toStdString();
    EXPECT_TRUE(r.errors[0].endsWith("1 more section of the file is faulty.\r\n\r\n" + ScePageLimitText()))
        << r.errors[0].toStdString();
}

// The check covers the whole file: faulty sections past the pages kept are
// found and counted (validating and reading alike), though their rows are not kept.
TEST(SceFile, FaultySectionsPastThePageBoundAreFound)
{
    testenv::TempHome home;
    QByteArray text;
    for (int p = 1; p <= 120; ++p) text += "[P" + QByteArray::number(p) + "]\n1=1 2 3 " + QByteArray::number(p) + "\n";
    text += "[Late1]\n1=1 2 3 4\n2=1 2 x 4\n[Late2]\n1=1.5 2 3 4.5\n";
    for (bool validate : {true, false}) {
        SCOPED_TRACE(validate ? "validate-only" : "read");
        const Read r = ReadText(home, text, validate);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1);
        EXPECT_TRUE(r.errors[0].startsWith("Error reading scenario file at Section \"Late1\", Row 2.\r\n"
                                           "Error line: \"2=1 2 x 4\"")) << r.errors[0].toStdString();
        EXPECT_TRUE(r.errors[0].endsWith("1 more section of the file is faulty.\r\n\r\n" + ScePageLimitText()))
            << r.errors[0].toStdString();
        if (!validate) {
            EXPECT_EQ(r.sce.Pages.size(), size_t(SceMaxPages));
        }
    }
    // Good sections past the bound leave the file valid.
    text.truncate(text.indexOf("[Late1]"));
    EXPECT_TRUE(ReadText(home, text, true).ok);
}

// Of the faulty sections only one text is kept: the first in file order, also
// when that section turns faulty in a later block, after another one did.
TEST(SceFile, TheFaultOfTheFirstSectionInFileOrderIsTold)
{
    testenv::TempHome home;
    Read r = ReadText(home, "[A]\n1=1 2 3 4\n[B]\n1=x\n[C]\n1=y\n[a]\n2=late\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, QStringList{"Error reading scenario file at Section \"A\", Row 2.\r\nError line: \"2=late\"\r\n"
                                    "Operation aborted.\r\n\r\n2 more sections of the file are faulty."});
    EXPECT_TRUE(r.sce.Pages.empty());
}

// A random file of 1 MB: one box at most, never one per section.
TEST(SceFile, ARandomFileGivesOneMessage)
{
    QByteArray junk;
    uint32_t x = 12345;
    while (junk.size() < (1 << 20)) {
        x = x * 1664525u + 1013904223u;
        const char c = char(x >> 24);
        // Many short lines, many of them headers, most rows faulty.
        junk += (x & 0x700) == 0 ? '\n' : (x & 0x7000) == 0 ? '[' : (x & 0x70000) == 0 ? ']' : c;
    }
    testenv::TempHome home;
    Read r = ReadText(home, junk, true);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1);
    // Of so many sections the ones past the page limit are not read, and that is said after the count.
    EXPECT_TRUE(r.errors[0].contains(QRegularExpression("\r\n\r\n\\d+ more sections of the file are faulty\\.\r\n\r\n"
                                                        + QRegularExpression::escape(ScePageLimitText()) + "$")))
        << r.errors[0].right(200).toStdString();
}

// A file that is there but cannot be read (a folder in its place, a FIFO that
// would hold the program in the open): the reason, not "Scenario file invalid".
TEST(SceFile, AFileThatCannotBeReadSaysSoAndWhy)
{
    testenv::TempHome home;
    const auto cases = testenv::MakeUnreadableFiles(home.path(), ".sce");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        TSceFile held = OnePage("Held", {SceRow(7, 7, 7, 7)});
        QStringList errors;
        bool notRead = false;
        EXPECT_FALSE(ReadSceFile(c.Path, false, held, errors, &notRead));
        EXPECT_TRUE(notRead);
        EXPECT_EQ(errors, QStringList{"Cannot read file\r\n" + c.Path + "\r\n" + c.Why});
        EXPECT_EQ(held.Pages.size(), 1u) << "nothing taken from it";
    }
}

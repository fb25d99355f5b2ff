#include "platform/ini_file.h"
#include "platform/file_reading.h"
#include "support/machine_needs.h"
#include "support/test_env.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("t.ini")) const { return dir.filePath(name); }
    QString put(const QByteArray& bytes, const QString& name = QStringLiteral("t.ini"))
    {
        EXPECT_TRUE(testenv::writeFile(path(name), bytes));
        return path(name);
    }
    QTemporaryDir dir;
};

QStringList sectionKeys(const TIniFile& ini, const QString& sec)
{
    QStringList keys;
    ini.ReadSection(sec, keys);
    return keys;
}

TEST_F(IniFileTest, CaseVariantsOfOneSectionReadAndEraseTogether)
{
    const QString p = put("[Setup]\r\na=1\r\n[Other]\r\nb=2\r\n[SETUP]\r\nA=dup\r\nc=3\r\n[setup]\r\nd=4\r\n");
    TIniFile ini(p);
    QStringList secs;
    ini.ReadSections(secs);
    EXPECT_EQ(secs, (QStringList{"Setup", "Other"}));
    EXPECT_EQ(ini.ReadString("sEtUp", "C", "-"), "3");
    EXPECT_EQ(ini.ReadString("setup", "a", "-"), "1");   // the first block's key wins
    EXPECT_EQ(sectionKeys(ini, "SETUP"), (QStringList{"a", "c", "d"}));

    ini.EraseSection("SeTuP");
    EXPECT_FALSE(ini.SectionExists("setup"));
    EXPECT_FALSE(ini.ValueExists("Setup", "d"));
    EXPECT_EQ(ini.ReadString("Other", "b", "-"), "2");
    ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    EXPECT_EQ(testenv::readFile(p), QByteArray("[Other]\r\nb=2\r\n"));

    // Rewriting the section afterwards starts one fresh block.
    ini.WriteString("SETUP", "x", "9");
    ini.ReadSections(secs);
    EXPECT_EQ(secs, (QStringList{"Other", "SETUP"}));
}

TEST_F(IniFileTest, OrderOfSectionsAndKeysKept)
{
    const QString p = path();
    {
        TIniFile ini(p);
        ini.WriteString("Z", "1", "a");
        ini.WriteString("A", "k", "v");
        ini.WriteString("Z", "10", "b");
        ini.WriteString("Z", "2", "c");
        ini.WriteString("z", "KEY", "d");
        ini.WriteString("Z", "key", "e");   // same key: value replaced, first spelling kept
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile ini(p);
    EXPECT_EQ(sectionKeys(ini, "Z"), (QStringList{"1", "10", "2", "KEY"}));
    QStringList secs, vals;
    ini.ReadSections(secs);
    EXPECT_EQ(secs, (QStringList{"Z", "A"}));
    ini.ReadSectionValues("z", vals);
    EXPECT_EQ(vals, (QStringList{"1=a", "10=b", "2=c", "KEY=e"}));
    EXPECT_EQ(testenv::readFile(p), QByteArray("[Z]\r\n1=a\r\n10=b\r\n2=c\r\nKEY=e\r\n\r\n[A]\r\nk=v\r\n"));
}

TEST_F(IniFileTest, NewKeyGoesBeforeTheBlankLinesAndCommentsAreKept)
{
    const QString p = put("; top comment\n[A]\nx=1\n; note\n\n[B]\ny=2\n");
    TIniFile ini(p);
    ini.WriteString("A", "new", "3");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(testenv::readFile(p),
              QByteArray("; top comment\r\n[A]\r\nx=1\r\n; note\r\nnew=3\r\n\r\n[B]\r\ny=2\r\n"));
    EXPECT_EQ(ini.ReadRawLines(),
              (QStringList{"; top comment", "[A]", "x=1", "; note", "new=3", "", "[B]", "y=2"}));
    EXPECT_FALSE(ini.ValueExists("A", "; note"));
}

TEST_F(IniFileTest, ValuesAreRawText)
{
    const QStringList values = {
        "\tTAB-led", "\t\t2\t", "a;b ; c", "  spaced  ", "=eq=x", "\"quoted\"", "", "C:\\a\\b.ini",
        "%d 100%", "jürgen Ω µs", "[not a section]"};
    const QString p = path();
    {
        TIniFile ini(p);
        for (int i = 0; i < values.size(); ++i)
            ini.WriteString("V", QString("k%1").arg(i), values[i]);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile ini(p);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(ini.ReadString("V", QString("k%1").arg(i), "default"), values[i]) << i;

    // Hand-written: key names are trimmed, the value is everything after the first '='.
    TIniFile hand(put("[H]\n  Key One \t=\tvalue ; not a comment \r\n", "h.ini"));
    EXPECT_EQ(hand.ReadString("h", "key one", "-"), "\tvalue ; not a comment ");
    EXPECT_EQ(sectionKeys(hand, "H"), (QStringList{"Key One"}));
}

TEST_F(IniFileTest, LineBreakInValueCannotSplitTheFile)
{
    const QString p = path();
    {
        TIniFile ini(p);
        ini.WriteString("S", "a", "one\r\n[Evil]\nx=1");
        ini.WriteString("S", "b", "2");
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile ini(p);
    QStringList secs;
    ini.ReadSections(secs);
    EXPECT_EQ(secs, QStringList{"S"});
    EXPECT_EQ(ini.ReadString("S", "a", "-"), "one  [Evil] x=1");
    EXPECT_EQ(ini.ReadString("S", "b", "-"), "2");
}

TEST_F(IniFileTest, NamesThatCouldNotBeReadBackAreRefused)
{
    TIniFile ini(path());
    const QStringList badKeys = {"", "  ", "a=b", "[x", ";c", "l\nm"};
    for (const QString& k : badKeys) {
        ini.WriteString("S", k, "v");
        EXPECT_FALSE(ini.LastError().isEmpty()) << k.toStdString();
    }
    for (const QString& s : {QString(""), QString("a]b"), QString("x\ry")})
        ini.WriteString(s, "k", "v");
    EXPECT_FALSE(ini.Modified());
    QStringList secs;
    ini.ReadSections(secs);
    EXPECT_TRUE(secs.isEmpty());
}

// A byte-order mark is what starts a file, not a line: only the first line loses it.
TEST_F(IniFileTest, ByteOrderMarkOnlyStartsTheFile)
{
    const QString bom = QString(QChar(0xFEFF));
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList keys;   // of section S
        const char* key;    // read as "key"
        const char* b;      // read as "b" (its line follows the first "key" line)
    } cases[] = {
        {"mark before the first line", "\xEF\xBB\xBF[S]\r\nkey=1\r\nb=2\r\n", {"key", "b"}, "1", "2"},
        {"mark before a key keeps its name", "[S]\r\n\xEF\xBB\xBFkey=1\r\nkey=2\r\nb=3\r\n",
         {bom + "key", "key", "b"}, "2", "3"},
        {"mark before a comment leaves a key", "[S]\r\nkey=1\r\n\xEF\xBB\xBF;c=x\r\nb=2\r\n",
         {"key", bom + ";c", "b"}, "1", "2"},
        {"mark before a header leaves no header", "[S]\r\nkey=1\r\n\xEF\xBB\xBF[T]\r\nb=2\r\n",
         {"key", "b"}, "1", "2"},
        {"mark before a first line in Latin-1", "\xEF\xBB\xBF[S] caf\xE9\r\nkey=\xE9\r\nb=2\r\n",
         {"key", "b"}, "\u00E9", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = put(c.bytes);
        {
            TIniFile ini(p);
            QStringList secs;
            ini.ReadSections(secs);
            EXPECT_EQ(secs, QStringList{"S"});
            EXPECT_EQ(sectionKeys(ini, "S"), c.keys);
            EXPECT_EQ(ini.ReadString("S", "key", "-"), QString::fromUtf8(c.key));
            EXPECT_EQ(ini.ReadString("S", "b", "-"), QString::fromUtf8(c.b));
            ini.WriteString("S", "new", "v");
            EXPECT_TRUE(ini.UpdateFile());
        }
        // The untouched lines go back byte for byte, marks included.
        EXPECT_TRUE(testenv::readFile(p).startsWith(c.bytes.left(c.bytes.lastIndexOf("b="))));
    }

    // A key of our own that starts with a mark is refused, like any name a
    // person editing the file could not see.
    TIniFile ini(path(QStringLiteral("w.ini")));
    ini.WriteString("S", bom + "k", "v");
    EXPECT_FALSE(ini.LastError().isEmpty());
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFileTest, AnyLineEndingIsRead)
{
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"LF", "[S]\na=1\nb=2\n"},
        {"CRLF", "[S]\r\na=1\r\nb=2\r\n"},
        {"CR", "[S]\ra=1\rb=2\r"},
        {"mixed, no final end", "[S]\r\na=1\rb=2"},
        {"blank lines between", "\n\r\n[S]\n\n\ra=1\r\n\nb=2\n\n"},
    };
    for (const auto& c : cases) {
        TIniFile ini(put(c.bytes));
        EXPECT_EQ(ini.ReadString("S", "a", "-"), "1") << c.name;
        EXPECT_EQ(ini.ReadString("S", "b", "-"), "2") << c.name;
        EXPECT_EQ(sectionKeys(ini, "S").size(), 2) << c.name;
    }
}

TEST_F(IniFileTest, WrittenFileHasCrLfOnly)
{
    const QString p = put("[S]\na=1\rb=2\n");
    TIniFile ini(p);
    ini.WriteInteger("S", "c", 3);
    ASSERT_TRUE(ini.UpdateFile());
    const QByteArray disk = testenv::readFile(p);
    EXPECT_EQ(disk, QByteArray("[S]\r\na=1\r\nb=2\r\nc=3\r\n"));
    EXPECT_EQ(disk.count('\n'), disk.count("\r\n"));
}

TEST_F(IniFileTest, DamagedFileKeepsItsValidEntries)
{
    QByteArray bytes("\xEF\xBB\xBF[A]\r\nx=1\nline without equals sign\r");
    bytes += QByteArray("\x00\x01\xFF\xFE\x80\x7F=?\x01\n", 11);   // binary junk with a '='
    bytes += "=no key\n[Broken\ny=2\n[]junk\n]\n[B] trailing text\nz=3\nlast=\xE9t\xE9";
    const QString p = put(bytes);
    TIniFile ini(p);
    EXPECT_EQ(ini.ReadString("A", "x", "-"), "1");
    EXPECT_EQ(ini.ReadString("A", "y", "-"), "2");     // "[Broken" is no header
    EXPECT_EQ(ini.ReadString("B", "z", "-"), "3");
    EXPECT_EQ(ini.ReadString("B", "last", "-"), QString::fromLatin1("\xE9t\xE9"));  // not UTF-8: Latin-1
    EXPECT_FALSE(ini.ValueExists("A", ""));

    // A change elsewhere writes every damaged line back byte for byte.
    ini.WriteString("B", "z", "4");
    ASSERT_TRUE(ini.UpdateFile());
    QByteArray expected = bytes;
    expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    expected.replace("z=3", "z=4");
    expected += "\r\n";
    EXPECT_EQ(testenv::readFile(p), expected);
}

TEST_F(IniFileTest, DuplicateKeysFirstWinsAndDeleteRemovesAll)
{
    TIniFile ini(put("[S]\nk=first\nK=second\nother=1\nk=third\n"));
    EXPECT_EQ(ini.ReadString("s", "k", "-"), "first");
    EXPECT_EQ(sectionKeys(ini, "S"), (QStringList{"k", "other"}));
    QStringList vals;
    ini.ReadSectionValues("S", vals);
    EXPECT_EQ(vals, (QStringList{"k=first", "other=1"}));
    ini.WriteString("S", "K", "new");
    EXPECT_EQ(ini.ReadString("S", "k", "-"), "new");
    ini.DeleteKey("S", "k");
    EXPECT_FALSE(ini.ValueExists("S", "K"));
    EXPECT_TRUE(ini.ValueExists("S", "other"));
    ini.DeleteKey("S", "other");
    EXPECT_FALSE(ini.SectionExists("S"));   // no keys left
    QStringList secs;
    ini.ReadSections(secs);
    EXPECT_EQ(secs, QStringList{"S"});      // but still listed
}

TEST_F(IniFileTest, MissingAndEmptyValues)
{
    TIniFile ini(put("[S]\nempty=\n[Void]\n"));
    EXPECT_EQ(ini.ReadString("S", "empty", "def"), "");    // present but empty: not the default
    EXPECT_EQ(ini.ReadString("S", "none", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nowhere", "empty", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "empty", 7), 7);
    EXPECT_TRUE(ini.SectionExists("s"));
    EXPECT_FALSE(ini.SectionExists("Void"));
    EXPECT_FALSE(ini.SectionExists("Nowhere"));
    QStringList keys{"stale"};
    ini.ReadSection("Nowhere", keys);
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(IniFileTest, IntegersAndBooleansRead)
{
    const struct { const char* text; int32_t want; } ints[] = {
        {"12", 12}, {" 12\t", 12}, {"-5", -5}, {"+7", 7}, {"0x1F", 31}, {"0X1f", 31}, {"$ff", 255},
        {"-0x10", -16}, {"0xFFFFFFFF", -1}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"2147483648", 99}, {"0x100000000", 99}, {"12abc", 99}, {"1.5", 99}, {"", 99}, {"0x", 99},
        {"-", 99}, {"1 2", 99}, {"true", 99}, {"١٢", 99},
    };
    const struct { const char* text; bool def; bool want; } bools[] = {
        {"1", false, true}, {"0", true, false}, {"2", false, true}, {"-1", false, true},
        {"0x10", false, true}, {"true", false, false}, {"true", true, true}, {"", true, true},
        {"yes", false, false},
    };
    const QString p = path();
    {
        TIniFile ini(p);
        int i = 0;
        for (const auto& c : ints)
            ini.WriteString("I", QString::number(i++), QString::fromUtf8(c.text));
        i = 0;
        for (const auto& c : bools)
            ini.WriteString("B", QString::number(i++), QString::fromUtf8(c.text));
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile ini(p);
    int i = 0;
    for (const auto& c : ints)
        EXPECT_EQ(ini.ReadInteger("I", QString::number(i++), 99), c.want) << c.text;
    i = 0;
    for (const auto& c : bools)
        EXPECT_EQ(ini.ReadBool("B", QString::number(i++), c.def), c.want) << c.text;
}

TEST_F(IniFileTest, BooleansAndIntegersWritten)
{
    const QString p = path();
    {
        TIniFile ini(p);
        ini.WriteBool("S", "t", true);
        ini.WriteBool("S", "f", false);
        ini.WriteInteger("S", "n", INT32_MIN);
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(testenv::readFile(p), QByteArray("[S]\r\nt=1\r\nf=0\r\nn=-2147483648\r\n"));
    TIniFile ini(p);
    EXPECT_TRUE(ini.ReadBool("S", "t", false));
    EXPECT_FALSE(ini.ReadBool("S", "f", true));
}

TEST_F(IniFileTest, FloatsUseAPointBothWays)
{
    const struct { const char* text; double want; } reads[] = {
        {"1.5", 1.5}, {"1,5", 1.5}, {" -0.25 ", -0.25}, {"+2", 2}, {"2.5E3", 2500}, {"1e-3", 0.001},
        {"abc", -9}, {"", -9}, {"nan", -9}, {"inf", -9}, {"1e999", -9}, {"1.2.3", -9}, {"1,000.5", -9},
        {"5x", -9},
    };
    TIniFile ini(path());
    for (const auto& c : reads) {
        ini.WriteString("F", "v", c.text);
        EXPECT_EQ(ini.ReadFloat("F", "v", -9), c.want) << c.text;
    }
    const struct { double v; const char* text; } writes[] = {
        {0.1, "0.1"}, {-2.5, "-2.5"}, {100000, "100000"}, {1e20, "1e+20"}, {0.1 + 0.2, "0.30000000000000004"},
        {0, "0"}, {123.456, "123.456"}, {-0.0, "-0"}, {1e-5, "0.00001"}, {1.5e-6, "1.5e-06"},
        {123456789012345.0, "123456789012345"}, {1e15, "1e+15"}, {-1234.5e-3, "-1.2345"},
        {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : writes) {
        ini.WriteFloat("F", "w", c.v);
        EXPECT_EQ(ini.ReadString("F", "w", ""), c.text);
        EXPECT_EQ(ini.ReadFloat("F", "w", -9), c.v);
    }
}

TEST_F(IniFileTest, UnchangedFileIsNotRewritten)
{
    const QByteArray bytes("[S]\na=1\n");
    const QString p = put(bytes);
    {
        TIniFile ini(p);
        ini.WriteString("S", "a", "1");   // same value
        EXPECT_FALSE(ini.Modified());
        EXPECT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(testenv::readFile(p), bytes);
    {
        TIniFile missing(path("never.ini"));
        EXPECT_EQ(missing.ReadString("S", "a", "d"), "d");
    }
    EXPECT_FALSE(QFile::exists(path("never.ini")));
}

TEST_F(IniFileTest, DiscardChangesKeepsAReplacedFile)
{
    const QString p = put("[S]\na=1\n");
    TIniFile ini(p);
    ini.WriteString("S", "a", "2");
    ASSERT_TRUE(testenv::writeFile(p, "[S]\na=restored\n"));
    ini.DiscardChanges();
    EXPECT_EQ(ini.ReadString("S", "a", "-"), "restored");
    EXPECT_FALSE(ini.Modified());
}

// True when this process can create files in a folder without write permission
// (running as root); then permissions cannot make a write fail.
bool PermissionsIgnored(const QString& folder)
{
    QFile probe(folder + "/probe");
    const bool ok = probe.open(QIODevice::WriteOnly);
    if (ok) {
        probe.close();
        probe.remove();
    }
    return ok;
}

TEST_F(IniFileTest, FailedWriteIsReportedAndChangesKept)
{
    QString p;
    const QString ro = path("ro");
    ASSERT_TRUE(QDir().mkdir(ro));
    ASSERT_TRUE(testenv::writeFile(ro + "/t.ini", "[S]\na=1\n"));
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Restore {
        QString d;
        ~Restore() { QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }
    } restore{ro};
    if (PermissionsIgnored(ro)) {
        // A folder below a regular file can never be created.
        ASSERT_TRUE(testenv::writeFile(path("plain"), "x"));
        p = path("plain") + "/t.ini";
    } else {
        p = ro + "/t.ini";
    }
    auto ini = std::make_unique<TIniFile>(p);
    ini->WriteString("S", "a", "2");
    EXPECT_FALSE(ini->UpdateFile());
    EXPECT_FALSE(ini->LastError().isEmpty());
    EXPECT_TRUE(ini->Modified());
    EXPECT_EQ(ini->ReadString("S", "a", "-"), "2");
    ini.reset();   // the destructor writes nothing
    EXPECT_EQ(testenv::readFile(ro + "/t.ini"), QByteArray("[S]\na=1\n"));
}

// Run as an unprivileged user, since for the administrator (as in CI) the
// file stays readable.
TEST_F(IniFileTest, UnreadableFileIsNotOverwritten)
{
    const testenv::Unprivileged user;
    const QString p = user.Folder() + "/t.ini";
    ASSERT_TRUE(testenv::writeFile(p, "[S]\na=1\n"));
    ASSERT_TRUE(user.Give(p));
    QFile::setPermissions(p, QFileDevice::WriteOwner);
    const auto outcome = user.Run([&p] {
        QFile probe(p);
        if (probe.open(QIODevice::ReadOnly))
            return false;
        TIniFile ini(p);
        EXPECT_FALSE(ini.LastError().isEmpty());
        ini.WriteString("S", "b", "2");
        EXPECT_FALSE(ini.UpdateFile());
        return true;
    });
    if (outcome == testenv::Unprivileged::Outcome::NotArranged) ZEL_MISSING(user.Why().toStdString());
    QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(testenv::readFile(p), QByteArray("[S]\na=1\n"));
}

// A document started anew: every object on the path reads it empty at once,
// the file on disk stays as it was until the save, the save writes only what
// came after, and a failed save gives the old file back to the readers.
TEST_F(IniFileTest, AClearedDocumentReplacesTheFileOnlyWhenSaved)
{
    const QByteArray old = "[Kept]\r\nStale=1\r\n[S]\r\nold=1\r\n";
    const QString p = put(old);
    TIniFile reader(p);
    TIniFile ini(p);
    ini.Clear();
    EXPECT_FALSE(reader.SectionExists("Kept")) << "one document: the other object sees it empty";
    EXPECT_TRUE(reader.FileExists());
    EXPECT_EQ(testenv::readFile(p), old) << "nothing is on the disk before the save";
    ini.WriteString("S", "new", "2");
    {
        testenv::FullDisk full(0);
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_EQ(testenv::readFile(p), old);
    ini.DiscardChanges();
    EXPECT_EQ(reader.ReadString("Kept", "Stale", "-"), "1") << "the failure gives the old file back";

    ini.Clear();
    ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    EXPECT_EQ(testenv::readFile(p), QByteArray()) << "nothing written after the clear: an empty file";
    ini.Clear();
    ini.WriteString("S", "new", "2");
    ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    EXPECT_EQ(testenv::readFile(p), QByteArray("[S]\r\nnew=2\r\n"));
}

// A file that could not be read is not written over by changes to it, but a
// document started anew replaces it: it holds nothing of the lost content.
TEST_F(IniFileTest, AClearedDocumentMayReplaceAnUnreadableFile)
{
    const QString p = path("blocked.ini");
    ASSERT_TRUE(QDir().mkpath(p));   // a folder where the file should be: unreadable for root too
    TIniFile ini(p);
    EXPECT_TRUE(ini.ReadFailed());
    EXPECT_TRUE(ini.LastError().startsWith("Cannot read")) << ini.LastError().toStdString();
    ini.WriteString("S", "a", "1");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.LastError().contains("could not be read")) << ini.LastError().toStdString();
    ini.Clear();
    EXPECT_FALSE(ini.ReadFailed());
}

// A FIFO in the file's place is read at once as a file that cannot be read
// (a plain open would wait for a writer for ever), and neither a change nor a
// document started anew is written into it.
TEST_F(IniFileTest, AFifoInTheFilesPlaceIsNeitherReadNorWritten)
{
    const auto cases = testenv::MakeUnreadableFiles(dir.path(), ".ini");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        TIniFile ini(c.Path);
        EXPECT_TRUE(ini.ReadFailed());
        EXPECT_EQ(ini.ReadError(), QString::fromLatin1(c.Why));
        ini.WriteString("S", "a", "1");
        EXPECT_FALSE(ini.UpdateFile());
        ini.Clear();
        ini.WriteString("S", "a", "1");
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_TRUE(ini.LastError().endsWith(QString::fromLatin1(c.Why))) << ini.LastError().toStdString();
        EXPECT_FALSE(QFileInfo(c.Path).isFile());
    }
}

// A file larger than INI files are read whole is not read, at once, whatever
// it holds, and is not written over by changes.
TEST_F(IniFileTest, AFileTooLargeToReadIsRefusedAtOnce)
{
    const QString p = put("[S]\r\na=1\r\n");
    ASSERT_TRUE(QFile::resize(p, IniMaxFileBytes + 1));   // sparse: no time, no room
    TIniFile ini(p);
    EXPECT_TRUE(ini.ReadFailed());
    EXPECT_EQ(ini.ReadError(), "File too large (more than 2 MB)");
    EXPECT_FALSE(ini.SectionExists("S"));
    ini.WriteString("S", "b", "2");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(QFileInfo(p).size(), IniMaxFileBytes + 1);

    ASSERT_TRUE(QFile::resize(p, IniMaxFileBytes));
    ini.DiscardChanges();
    EXPECT_FALSE(ini.ReadFailed()) << "up to the limit it is read";
    EXPECT_EQ(ini.ReadString("S", "a", "-"), "1");
}

// What is written is read back: a document that would be larger than the
// limit is not written (here a file of LF lines just under the limit, which
// grows by its CRs), the file stays as it was, and the reason says so; with no
// limit set (a file read line by line) it is written.
TEST_F(IniFileTest, AFileItsReaderWouldRefuseIsNotWritten)
{
    QByteArray text = "[S]\n";
    const QByteArray line = "key_with_some_length=value of the line\n";
    while (text.size() + line.size() < IniMaxFileBytes) text += line;
    const QString p = put(text);
    TIniFile ini(p);
    ASSERT_FALSE(ini.ReadFailed());
    ini.WriteString("S", "new", "1");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(ini.LastError(), "Cannot write \"" + p + "\": " + TooLargeToWriteText(IniMaxFileBytes));
    EXPECT_EQ(testenv::readFile(p), text);
    ini.SetSizeLimit(-1);
    EXPECT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    EXPECT_GT(QFileInfo(p).size(), IniMaxFileBytes);
}

TEST_F(IniFileTest, ObjectsOnOnePathShareOneDocument)
{
    const QString p = path("shared.ini");
    TIniFile a(p);
    EXPECT_FALSE(a.FileExists());
    {
        TIniFile b(dir.path() + "/./shared.ini");   // another spelling of the same path
        b.WriteString("ZmKaStp2", "Points", "222");
        EXPECT_TRUE(a.FileExists()) << "a file written in the program exists for it before the save";
        EXPECT_EQ(a.ReadString("zmkastp2", "points", "-"), "222");
        a.WriteString("ZmKaStp2", "Points", "223");
        EXPECT_EQ(b.ReadInteger("ZmKaStp2", "Points", 0), 223);
        QStringList values;
        b.ReadSectionValues("ZmKaStp2", values);
        EXPECT_EQ(values, QStringList({"Points=223"})) << "a changed key is still listed";
        EXPECT_TRUE(b.Modified());
    }
    EXPECT_FALSE(QFileInfo::exists(p)) << "no destructor writes";
    EXPECT_EQ(a.ReadInteger("ZmKaStp2", "Points", 0), 223);
    ASSERT_TRUE(a.UpdateFile()) << a.LastError().toStdString();
    EXPECT_EQ(testenv::readFile(p), QByteArray("[ZmKaStp2]\r\nPoints=223\r\n"));
}

TEST_F(IniFileTest, ChangesLeftOpenAreDroppedWithTheLastObject)
{
    const QString p = put("[S]\r\na=1\r\n");
    {
        TIniFile ini(p);
        ini.WriteString("S", "a", "2");
    }
    EXPECT_EQ(testenv::readFile(p), QByteArray("[S]\r\na=1\r\n"));
    TIniFile again(p);
    EXPECT_EQ(again.ReadString("S", "a", "-"), "1");
    EXPECT_FALSE(again.Modified());
}

TEST_F(IniFileTest, AFileReplacedOnDiskIsReadAgainUnlessChangesWait)
{
    const QString p = put("[S]\r\na=1\r\n");
    TIniFile held(p);
    ASSERT_TRUE(testenv::writeFile(p, "[S]\r\na=from disk\r\n"));
    {
        TIniFile fresh(p);
        EXPECT_EQ(fresh.ReadString("S", "a", "-"), "from disk");
        EXPECT_EQ(held.ReadString("S", "a", "-"), "from disk") << "one view of the file";
    }
    held.WriteString("S", "b", "mine");
    ASSERT_TRUE(testenv::writeFile(p, "[S]\r\na=other\r\n"));
    TIniFile late(p);
    EXPECT_EQ(late.ReadString("S", "b", "-"), "mine") << "waiting changes are not thrown away";
}

// The disk fills while the file is written: the save fails, says so, leaves
// the old file byte for byte and no temporary file beside it, and keeps the
// changes so that a later save may succeed.
TEST_F(IniFileTest, ASaveOntoAFullDiskKeepsTheOldFile)
{
    const QByteArray old = "[ZeltoForm]\r\nTop=40\r\nLeft=20\r\n";
    struct Case {
        const char* name;
        long long room;
        int sections;   // about 60 bytes each
    } cases[] = {{"room for part of a file written in one piece", 4096, 150},
                 {"room for part of a file written in pieces", 4096, 400},
                 {"no room at all", 0, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = put(old, "full.ini");
        TIniFile ini(p);
        for (int i = 0; i < c.sections; ++i)
            ini.WriteString("DForm_" + QString::number(i), "Caption", QString(40, QChar('x')));
        {
            testenv::FullDisk full(c.room);
            EXPECT_FALSE(ini.UpdateFile());
        }
        EXPECT_TRUE(ini.LastError().startsWith("Cannot write")) << ini.LastError().toStdString();
        EXPECT_EQ(testenv::readFile(p), old);
        EXPECT_EQ(testenv::FolderEntries(dir.path()), QStringList({"full.ini"}));
        EXPECT_TRUE(ini.Modified());
        ASSERT_TRUE(ini.UpdateFile()) << "with room again the same changes are saved";
        TIniFile back(p);
        EXPECT_EQ(back.ReadString("DForm_149", "Caption", "-"), QString(40, QChar('x')));
        EXPECT_EQ(back.ReadInteger("ZeltoForm", "Top", 0), 40);
        QFile::remove(p);
    }
}

// Lines that no key reaches: a header "[]" opens a block no name reaches (so
// nothing is read there that could not be written), and a section's lines
// without a key are handed to readers that call them errors.
TEST_F(IniFileTest, NamelessSectionsAndLinesWithoutAKey)
{
    TIniFile ini(put("[]\r\n1=x\r\n[ ]\r\n2=y\r\n[Page]\r\n1\t=\t1\r\n=5\r\n; note\r\n\r\nno key\r\n1=dup\r\n2=b\r\n"));
    QStringList secs, lines, values;
    ini.ReadSections(secs);
    EXPECT_EQ(secs, QStringList({"Page"}));
    EXPECT_EQ(ini.ReadString("", "1", "-"), "-");
    ini.ReadSectionLines("page", lines);
    EXPECT_EQ(lines, QStringList({"1=\t1", "=5", "no key", "2=b"}));
    ini.ReadSectionValues("Page", values);
    EXPECT_EQ(values, QStringList({"1=\t1", "2=b"}));
    ini.WriteString("", "k", "v");
    EXPECT_FALSE(ini.LastError().isEmpty());
    EXPECT_FALSE(ini.Modified());
}

// Many sections and a long section: every answer in file order, each name
// once, with the first value of a repeated key.
TEST_F(IniFileTest, LargeFilesReadInOrder)
{
    QByteArray big;
    for (int s = 0; s < 3000; ++s) big += "[S" + QByteArray::number(s % 2000) + "]\r\nk=" + QByteArray::number(s) + "\r\n";
    big += "[Page]\r\n";
    for (int r = 1; r <= 5000; ++r) big += QByteArray::number(r) + "\t=\t" + QByteArray::number(r) + "\r\n";
    TIniFile ini(put(big));
    QStringList secs, keys, values;
    ini.ReadSections(secs);
    ASSERT_EQ(secs.size(), 2001);
    EXPECT_EQ(secs[1999], "S1999");
    EXPECT_EQ(secs[2000], "Page");
    EXPECT_EQ(ini.ReadInteger("s5", "K", -1), 5) << "first block wins";
    ini.ReadSection("Page", keys);
    ASSERT_EQ(keys.size(), 5000);
    EXPECT_EQ(keys[4999], "5000");
    ini.ReadSectionValues("Page", values);
    EXPECT_EQ(values[0], "1=\t1");
    ini.EraseSection("S7");
    ini.DeleteKey("Page", "3");
    ini.ReadSection("Page", keys);
    EXPECT_EQ(keys.size(), 4999);
    EXPECT_FALSE(ini.SectionExists("s7"));
    EXPECT_TRUE(ini.SectionExists("s8"));
}

} // namespace

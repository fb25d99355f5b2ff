#include "app/form_mngr.h"
#include "app/tools/logging/log_form.h"
#include "app/tools/results_files/setup_files.h"
#include "platform/ini_file.h"
#include "platform/zip_files.h"
#include "results_fixture.h"
#include "support/machine_needs.h"
#include "support/qstring_printer.h"
#include "support/unprivileged.h"
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>
#include <zip.h>

namespace {

// Scripted prompts that look at the disk while the comment is asked for.
class WatchingPrompts : public ScriptedPrompts {
public:
    std::function<void()> WhileAsked;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override
    {
        if (WhileAsked) WhileAsked();
        return ScriptedPrompts::InputQuery(Caption, Prompt, Value);
    }
};

// An earlier saved setup with keys that a save of today's setup does not write:
// the closed scenario window's section and an unknown key of the device's.
const QByteArray OldStp = "[KaSceForm]\r\nStale=1\r\n[ZmKaStp1]\r\nGhost=1\r\nSetupInfo=old\r\n";

} // namespace

class SetupFilesTest : public ResultsFixture {
public:
    // "S&ave Setup" onto Stp, an earlier setup, with the comment "new": what the
    // disk held while the comment was asked for, and the boxes shown.
    struct Saved {
        QByteArray duringPrompt;
        QStringList boxes;
    };
    Saved SaveOver(TForm1* F, const QString& Stp, const std::function<void()>& Trigger)
    {
        Saved out;
        WatchingPrompts watch;
        watch.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        watch.WhileAsked = [&] { out.duringPrompt = testenv::readFile(Stp); };
        ScopedPrompts guard(&watch);
        watch.QueueSaveFile(Stp);
        watch.QueueInput("new");
        watch.QueueButton("&OK");
        Trigger ? Trigger() : F->Item("miSaveStp")->trigger();
        out.boxes = watch.MessageTexts();
        return out;
    }
    // A save onto a full disk: the earlier file is there whole while the comment
    // is asked for and after the failure, the box names the system's Reason,
    // and no temporary file is left beside it.
    void ExpectOldSetupKept(const Saved& S, const QString& Stp, const QString& Reason, const QStringList& Entries)
    {
        EXPECT_EQ(S.duringPrompt, OldStp) << "the old file stays while the comment is asked for";
        EXPECT_EQ(testenv::readFile(Stp), OldStp);
        ASSERT_EQ(S.boxes.size(), 1) << S.boxes.join("|").toStdString();
        EXPECT_TRUE(S.boxes[0].startsWith("File \"" + Stp + "\" cannot be written")) << S.boxes[0].toStdString();
        EXPECT_TRUE(S.boxes[0].contains(Reason)) << S.boxes[0].toStdString();
        EXPECT_FALSE(S.boxes[0].contains("Unknown error")) << S.boxes[0].toStdString();
        EXPECT_EQ(testenv::FolderEntries(QFileInfo(Stp).path()), Entries);
    }
};

TEST_F(SetupFilesTest, ASaveOntoACappedFileSizeKeepsTheOldSetupAndSaysWhy)
{
    TForm1* f = Started();
    QDir().mkpath(home.file("setups"));
    const QString stp = home.file("setups/old.stp");
    ASSERT_TRUE(testenv::writeFile(stp, OldStp));
    const Saved s = SaveOver(f, stp, [f] {
        testenv::FullDisk full(64);
        f->Item("miSaveStp")->trigger();
    });
    ExpectOldSetupKept(s, stp, QString::fromLocal8Bit(std::strerror(EFBIG)), {"old.stp"});
    EXPECT_EQ(f->Settings().UserSetupInfo, "new");
    CloseWith(NoSave);
}

TEST_F(SetupFilesTest, ASaveOntoAFullFileSystemKeepsTheOldSetupAndSaysWhy)
{
    TForm1* f = Started();
    QDir().mkpath(home.file("disk"));
    const QString stp = home.file("disk/old.stp");
    {
        testenv::SmallDisk disk(home.file("disk"));
        if (!disk.Ready()) {
            CloseWith(NoSave);
            ZEL_MISSING("no small file system here: " << disk.Why().toStdString());
        }
        ASSERT_TRUE(testenv::writeFile(stp, OldStp));
        ASSERT_TRUE(disk.Fill());
        const Saved s = SaveOver(f, stp, {});
        ExpectOldSetupKept(s, stp, QStringLiteral("No space left on device"), {".filler", "old.stp"});
    }
    CloseWith(NoSave);
}

// The new file holds what this save wrote and nothing of the file it replaced,
// and an object that had the old file open reads the new one.
TEST_F(SetupFilesTest, ASavedSetupHoldsOnlyWhatThisSaveWrote)
{
    TForm1* f = Started();
    f->Settings().PicTyp = 2;
    const QString stp = home.file("old.stp");
    ASSERT_TRUE(testenv::writeFile(stp, OldStp));
    TIniFile held(stp);
    ASSERT_EQ(held.ReadString("KaSceForm", "Stale", "-"), "1");
    const Saved s = SaveOver(f, stp, {});
    EXPECT_EQ(s.duringPrompt, OldStp);
    EXPECT_TRUE(s.boxes.isEmpty()) << s.boxes.join("|").toStdString();
    TIniFile ini(stp);
    EXPECT_EQ(ini.ReadInteger("ZeltoForm", "PicTyp", -1), 2);
    EXPECT_EQ(ini.ReadString("ZmKaStp1", "SetupInfo", "-"), "new");
    EXPECT_FALSE(ini.ValueExists("ZmKaStp1", "Ghost"));
    EXPECT_FALSE(ini.SectionExists("KaSceForm"));
    EXPECT_FALSE(testenv::readFile(stp).contains("Stale"));
    EXPECT_FALSE(held.ValueExists("KaSceForm", "Stale"));
    CloseWith(NoSave);
}

// A read-only earlier file is replaced only when the user agrees, and stays as
// it was (read-only too) when "No" ends the save. Run as an unprivileged user:
// for the administrator (as in CI) the file stays writable.
TEST_F(SetupFilesTest, AReadOnlySetupIsReplacedOnlyOnYes)
{
    TForm1* f = Started();
    const testenv::Unprivileged user;
    const QString stp = user.Folder() + "/ro.stp";
    ASSERT_TRUE(testenv::writeFile(stp, OldStp));
    ASSERT_TRUE(user.Give(stp));
    QFile::setPermissions(stp, QFileDevice::ReadOwner);
    const auto outcome = user.Run([&] {
        if (QFileInfo(stp).isWritable()) return false;
        prompts.QueueSaveFile(stp);
        prompts.QueueButton("&No");
        f->Item("miSaveStp")->trigger();
        EXPECT_EQ(prompts.MessageTexts(), QStringList({stp + " is Read-Only - delete anyway?"}));
        EXPECT_TRUE(prompts.Of(ScriptedPrompts::Kind::Input).empty()) << "No ends the save";
        EXPECT_EQ(testenv::readFile(stp), OldStp);
        EXPECT_FALSE(QFileInfo(stp).isWritable());

        prompts.QueueSaveFile(stp);
        prompts.QueueButton("&Yes");
        prompts.QueueInput("mine");
        f->Item("miSaveStp")->trigger();
        TIniFile ini(stp);
        EXPECT_EQ(ini.ReadString("ZmKaStp1", "SetupInfo", "-"), "mine");
        EXPECT_FALSE(ini.ValueExists("ZmKaStp1", "Ghost"));
        return true;
    });
    CloseWith(NoSave);
    if (outcome == testenv::Unprivileged::Outcome::NotArranged) ZEL_MISSING(user.Why().toStdString());
}

// "S&ave Setup" under the name of the program's own setup file, or of a link
// to it, is refused with one box before the comment is asked for: the live
// setup, its file and the last saved setup's name stay as they were.
TEST_F(SetupFilesTest, ASaveUnderTheProgramsOwnSetupNameIsRefused)
{
    TForm1* f = Started();
    const QString own = f->NewStyleIniFPath;
    f->AutoIniFile->WriteString("Probe", "Kept", "1");
    ASSERT_TRUE(f->AutoIniFile->UpdateFile());   // the live setup on the disk too, for the link
    const QString link = home.file("link.stp");
    ASSERT_TRUE(QFile::link(own, link));
    const QStringList live = f->AutoIniFile->ReadRawLines();
    ASSERT_FALSE(live.isEmpty());
    const QByteArray onDisk = testenv::readFile(own);
    const QString lastName = f->Settings().UserStpPath;
    for (const QString& name : {own, link}) {
        SCOPED_TRACE(name.toStdString());
        prompts.QueueSaveFile(name);
        prompts.QueueButton("&OK");
        const qsizetype before = prompts.MessageTexts().size();
        f->Item("miSaveStp")->trigger();
        EXPECT_EQ(prompts.MessageTexts().mid(before),
                  QStringList({"File \"" + name + "\" cannot be written\r\nIt is the setup file of this program"}));
        EXPECT_TRUE(prompts.Of(ScriptedPrompts::Kind::Input).empty()) << "no comment asked for";
        EXPECT_EQ(f->AutoIniFile->ReadRawLines(), live);
        EXPECT_EQ(testenv::readFile(own), onDisk);
        EXPECT_EQ(f->Settings().UserStpPath, lastName);
    }
    QString why;
    EXPECT_FALSE(SaveSetupFile(*f, own, "x", &why)) << "the save itself refuses it too";
    EXPECT_EQ(why, "It is the setup file of this program");
    EXPECT_EQ(f->AutoIniFile->ReadRawLines(), live);
    CloseWith(NoSave);
}

// A FIFO (whose open for writing would wait for a reader for ever) or a folder
// in the target's place: one box at once with the system's reason, and it
// stays as it was.
TEST_F(SetupFilesTest, ASaveOntoAFifoOrAFolderFailsAtOnceAndSaysWhy)
{
    TForm1* f = Started();
    const auto cases = testenv::MakeUnreadableFiles(home.path(), ".stp");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        const qsizetype before = prompts.MessageTexts().size();
        prompts.QueueSaveFile(c.Path);
        prompts.QueueInput("c");
        prompts.QueueButton("&OK");
        f->Item("miSaveStp")->trigger();
        const QStringList boxes = prompts.MessageTexts().mid(before);
        ASSERT_EQ(boxes.size(), 1) << boxes.join("|").toStdString();
        EXPECT_TRUE(boxes[0].startsWith("File \"" + c.Path + "\" cannot be written\r\n")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith(QString::fromLatin1(c.Why))) << boxes[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(c.Path));
        EXPECT_FALSE(QFileInfo(c.Path).isFile());
    }
    CloseWith(NoSave);
}

// "L&oad Setup" of a file that is there but cannot be read says why and
// changes nothing: no window is closed, no setting is replaced by a default
// (which the next save at the close would keep), the last name stays.
TEST_F(SetupFilesTest, ALoadOfAnUnreadableSetupSaysWhyAndChangesNothing)
{
    TForm1* f = Started();
    f->Settings().PicTyp = 3;
    const int displays = f->DisplWindowCount();
    const QString lastName = f->Settings().UserStpPath;
    const auto cases = testenv::MakeUnreadableFiles(home.path(), ".stp");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        const qsizetype before = prompts.MessageTexts().size();
        prompts.QueueOpenFile(c.Path);
        prompts.QueueButton("&OK");
        f->Item("miLoadStp")->trigger();
        Flush();
        EXPECT_EQ(prompts.MessageTexts().mid(before),
                  QStringList({"File \"" + c.Path + "\" cannot be read\r\n" + QString::fromLatin1(c.Why)}));
        EXPECT_EQ(f->Settings().PicTyp, 3);
        EXPECT_EQ(f->DisplWindowCount(), displays);
        EXPECT_EQ(f->Settings().UserStpPath, lastName);
    }
    CloseWith(NoSave);
}

TEST_F(SetupFilesTest, SavedSetupLoadsBackWithItsComment)
{
    TForm1* f = Started();
    f->Settings().PicTyp = 3;
    const QString stp = home.file("mine.stp");
    prompts.QueueSaveFile(stp);
    prompts.QueueInput("bench A");
    f->Item("miSaveStp")->trigger();
    EXPECT_EQ(f->Settings().UserStpPath, stp);
    EXPECT_EQ(f->Settings().UserSetupInfo, "bench A");
    {
        TIniFile ini(stp);
        EXPECT_EQ(ini.ReadInteger("ZeltoForm", "PicTyp", -1), 3);
        EXPECT_EQ(ini.ReadString("ZmKaStp1", "SetupInfo", ""), "bench A");
    }

    f->Settings().PicTyp = 0;
    QueueDaqObjects();   // the device is initialised again from the file
    prompts.QueueOpenFile(stp);
    prompts.QueueButton("&OK");
    f->Item("sbLoadStp")->trigger();
    Flush();
    EXPECT_EQ(f->Settings().PicTyp, 3) << "the main window's section came from the file";
    EXPECT_EQ(prompts.MessageTexts().last(), "Setup info:\r\nbench A");
    const auto opens = prompts.Of(ScriptedPrompts::Kind::OpenFile);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].Caption, "Load System Setup");
    EXPECT_EQ(opens[0].Filter, "Setup file (*.stp)|*.stp|Any file (*.*)|*.*");
    EXPECT_EQ(f->DisplWindowCount(), 1) << "the display windows of the file are made anew";
    CloseWith(NoSave);
}

TEST_F(SetupFilesTest, EmptyCommentShowsNoSetupInfoAndAFailedWriteIsReported)
{
    TForm1* f = Started();
    const QString stp = home.file("plain.stp");
    prompts.QueueSaveFile(stp);
    prompts.QueueInput("");
    f->Item("sbSaveStp")->trigger();
    QueueDaqObjects();
    prompts.QueueOpenFile(stp);
    f->Item("miLoadStp")->trigger();
    Flush();
    EXPECT_TRUE(prompts.MessageTexts().isEmpty()) << prompts.MessageTexts().join("|").toStdString();

    const QString bad = UncreatablePath("x.stp");
    prompts.QueueSaveFile(bad);
    prompts.QueueInput("c");
    prompts.QueueButton("&OK");
    f->Item("miSaveStp")->trigger();
    ASSERT_FALSE(prompts.MessageTexts().isEmpty());
    EXPECT_TRUE(prompts.MessageTexts().last().startsWith("File \"" + bad + "\" cannot be written"));
    CloseWith(NoSave);
}

TEST_F(SetupFilesTest, LoggingWindowOfALoadedSetupWritesItsFile)
{
    TForm1* f = Started();
    ASSERT_TRUE(FormMngr.ToggleForm(tfLog));
    const QString stp = home.file("logging.stp");
    prompts.QueueSaveFile(stp);
    prompts.QueueInput("");
    f->Item("miSaveStp")->trigger();
    QueueDaqObjects();
    prompts.QueueOpenFile(stp);
    f->Item("miLoadStp")->trigger();
    Flush();

    auto* log = qobject_cast<TLogForm*>(FormMngr.Form(tfLog));
    ASSERT_NE(log, nullptr) << "the setup marks the logging window open, so loading makes it anew";
    EXPECT_EQ(log->FileFilter, "Text file (*.txt, *.log)|*.txt;*.log|Any file (*.*)|*.*");
    ASSERT_TRUE(bool(log->WriteToLogFile)) << "the new window has its write procedure";
    log->LogFileName = home.file("run.log");
    log->WriteToLogFile(rtStart, nullptr);
    EXPECT_GT(QFileInfo(log->LogFileName).size(), 0) << "the header went to the file";
    CloseWith(NoSave);
}

namespace {
struct Entry {
    QString name;
    int32_t method;
    QByteArray data;
};
std::vector<Entry> ReadZip(const QString& Path)
{
    std::vector<Entry> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(int(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.push_back({QString::fromUtf8(st.name), int32_t(st.comp_method), data});
    }
    zip_close(z);
    return out;
}
} // namespace

TEST(ZipFilesTest, PacksExistingFilesDeflatedAndCountsMissingOnes)
{
    testenv::TempHome home;
    const QByteArray text = QByteArray("line of results\r\n").repeated(200);
    testenv::writeFile(home.file("a.txt"), text);
    QString why;
    EXPECT_EQ(ZipFiles({home.file("a.txt"), home.file("missing.txt")}, home.file("out.tmp"), &why), 1);
    const auto entries = ReadZip(home.file("out.zip"));
    ASSERT_EQ(entries.size(), 1u) << "the extension becomes zip";
    EXPECT_EQ(entries[0].name, "a.txt") << "stored without its folder";
    EXPECT_EQ(entries[0].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[0].data, text);

    EXPECT_EQ(ZipFiles({}, home.file("none.zip")), -1);
    EXPECT_FALSE(QFileInfo::exists(home.file("none.zip")));

    testenv::writeFile(home.file("blocker"), "x");
    EXPECT_EQ(ZipFiles({home.file("a.txt")}, home.file("blocker/out.zip"), &why), ZipWriteFailed);
    EXPECT_FALSE(why.isEmpty());
}

// An existing archive is replaced only by a complete new one: listing only
// missing files leaves it alone, and two different files of one name are an
// error that leaves it alone too (neither entry is silently lost).
TEST(ZipFilesTest, AnExistingArchiveIsReplacedOnlyByACompleteOne)
{
    testenv::TempHome home;
    const QString zip = home.file("samples.zip");
    testenv::writeFile(home.file("a.txt"), "first a\r\n");
    ASSERT_EQ(ZipFiles({home.file("a.txt")}, zip), 0);
    const QByteArray good = testenv::readFile(zip);

    EXPECT_EQ(ZipFiles({home.file("gone1.txt"), home.file("gone2.txt")}, zip), 2);
    EXPECT_EQ(testenv::readFile(zip), good) << "nothing to pack: the archive stays";

    QDir().mkpath(home.file("other"));
    testenv::writeFile(home.file("other/a.txt"), "second a\r\n");
    QString why;
    EXPECT_EQ(ZipFiles({home.file("a.txt"), home.file("other/a.txt")}, zip, &why), ZipWriteFailed);
    EXPECT_TRUE(why.contains("a.txt")) << why.toStdString();
    EXPECT_EQ(testenv::readFile(zip), good);

    EXPECT_EQ(ZipFiles({home.file("a.txt"), home.file("./a.txt")}, zip), 0) << "one file listed twice is one entry";
    ASSERT_EQ(ReadZip(zip).size(), 1u);

    QByteArray samples;
    for (int i = 0; i < 3000; ++i) samples += QByteArray::number((i * 7919) % 100003) + "\r\n";
    testenv::writeFile(home.file("b.txt"), samples);
    {
        testenv::FullDisk full(512);
        EXPECT_EQ(ZipFiles({home.file("a.txt"), home.file("b.txt")}, zip, &why), ZipWriteFailed);
    }
    EXPECT_EQ(ReadZip(zip).size(), 1u) << "a full disk keeps the old archive";
    EXPECT_EQ(testenv::FolderEntries(home.path()), QStringList({"a.txt", "b.txt", "other", "samples.zip"}));
}

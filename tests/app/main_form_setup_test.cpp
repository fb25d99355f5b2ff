// The setup file across a run of the main window: first start, the three ways to
// close, the undo copy, the older file, the window's own section and the save's
// erase pass.
#include "main_form_fixture.h"
#include <algorithm>
#include "platform/file_reading.h"
#include "platform/ini_file.h"
#include "plots/gdispl_form.h"
#include "plots/raster.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <sys/stat.h>

namespace {

using K = ScriptedPrompts::Kind;

class SetupFile : public MainFormFixture {};

TEST_F(SetupFile, FirstStartWritesNothingUntilYesSaves)
{
    TForm1* f = Started();
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
    EXPECT_TRUE(prompts.MessageTexts().isEmpty()) << prompts.MessageTexts().join("|").toStdString();
    EXPECT_EQ(f->pos(), QPoint(20, 40));
    const QSize scr = QGuiApplication::primaryScreen()->size();
    // Half the screen wide, three quarters of it less 45 high, then the clamps.
    EXPECT_EQ(f->width(), std::clamp(scr.width() / 2, 400, scr.width() - 10));
    EXPECT_EQ(f->height(), std::clamp((3 * scr.height() - 180) / 4, 350, scr.height() - 10));

    CloseWith(Yes);
    EXPECT_TRUE(form.isNull());
    const auto msgs = prompts.Of(K::Message);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().Text, "Terminate ZelSoft?");
    EXPECT_EQ(msgs.back().Buttons, (QStringList{"&Yes", "&No", NoSave}));
    ASSERT_TRUE(QFileInfo::exists(IniPath()));
    EXPECT_FALSE(QFileInfo::exists(IniPath("Ka_rs.tmpini")));

    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("ZeltoForm", "Top", -1), 40);
    EXPECT_EQ(ini.ReadInteger("ZeltoForm", "Left", -1), 20);
    // The serial build keeps its port settings and no CAN keys.
    EXPECT_TRUE(ini.SectionExists("RS232"));
    EXPECT_TRUE(ini.ValueExists("RS232", "BaudRate"));
    EXPECT_FALSE(ini.ValueExists("ZeltoForm", "CanSpeed"));
    EXPECT_FALSE(ini.ValueExists("ZeltoForm", "ZmIndex"));
    EXPECT_EQ(ini.ReadString("ZmKaStp1", "SetupInfo", ""), "AutoSetup");
    // The keys of the window's section come in their fixed order.
    QStringList keys;
    ini.ReadSection("ZeltoForm", keys);
    ASSERT_GE(keys.size(), 26);
    EXPECT_EQ(keys.mid(0, 18), (QStringList{"Top", "Left", "Width", "Height", "BkgColor", "PicTyp", "PicArea",
                                             "UserStpPath", "SaveAsTxtPath", "SeparForTxtSave", "PreTrig",
                                             "SuspOnLow", "miDdeOn", "DdeDelim", "DdeWait_ms", "sbOneShot",
                                             "miFinishSwp", "miBackupIni"}));
    EXPECT_EQ(keys.mid(18, 7), (QStringList{"OpenZeResForm", "OpenZeSmallForm", "OpenLogForm", "OpenSysInfoForm",
                                             "OpenTrgForm", "OpenTunPicForm", "OpenKaSceForm"}));
    EXPECT_EQ(keys.mid(25), (QStringList{"RunStatus1", "SendStatus1"}));
}

TEST_F(SetupFile, ClosingWithoutSavingLeavesNoFileOnFirstStart)
{
    Started();
    CloseWith(NoSave);
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
    EXPECT_FALSE(QFileInfo::exists(IniPath("Ka_rs.tmpini")));
}

// Whatever the run wrote to the file, a close without saving puts it back byte
// for byte, whichever way it is reached.
TEST_F(SetupFile, ClosingWithoutSavingRestoresTheFileByteForByte)
{
    const QByteArray original = "; kept comment\n[ZeltoForm]\nTop=55\nodd line without equals\n"
                                "[KaSceForm]\r\nX= spaced ;value\r\n[ZmKaStp1]\nVrpt=7";
    struct Way { const char* name; std::function<void(SetupFile&)> close; };
    const Way ways[] = {
        {"question", [](SetupFile& t) { t.CloseWith(NoSave); }},
        {"exit without setup", [](SetupFile& t) { t.form->Item("miExitNoIni")->trigger(); Flush(); }},
        {"tool button", [](SetupFile& t) { t.form->Item("sbExitNoIni")->trigger(); Flush(); }},
        {"service box", [](SetupFile& t) { t.form->Settings().MustTerminate = true; t.CloseWith(NoSave); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        WriteIni(original);
        ScriptHealthyDevice(60);
        TForm1* f = Started();
        EXPECT_EQ(f->y(), 55);
        // Writes of the running program, some of them already on disk.
        f->AutoIniFile->WriteString("ZeltoForm", "Top", "99");
        f->AutoIniFile->WriteString("Extra", "K", "V");
        ASSERT_TRUE(f->AutoIniFile->UpdateFile());
        f->AutoIniFile->WriteString("Later", "K", "V");
        f->Item("miBackupIni")->setChecked(false);
        w.close(*this);
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(testenv::readFile(IniPath()), original);
        EXPECT_FALSE(QFileInfo::exists(IniPath("Ka_rs.tmpini")));
    }
}

TEST_F(SetupFile, NoMeansStayAndNothingIsWritten)
{
    Started();
    CloseWith(QStringLiteral("&No"));
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
    CloseWith(NoSave);
    EXPECT_TRUE(form.isNull());
}

TEST_F(SetupFile, WithoutAnUndoCopyTheFileIsKeptAndTheUserWarned)
{
    const QByteArray original = "[ZeltoForm]\r\nTop=60\r\n";
    WriteIni(original);
    // Something in the way of the undo copy.
    ASSERT_TRUE(QDir().mkpath(IniPath("Ka_rs.tmpini") + "/blocker"));
    Started();
    prompts.QueueButton(NoSave);
    CloseWith("&OK");
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(testenv::readFile(IniPath()), original);
    EXPECT_TRUE(prompts.MessageTexts().last().contains("cannot be restored"));
}

TEST_F(SetupFile, AFailedSaveIsReportedAndTheUndoCopyKept)
{
    const QByteArray original = "[ZeltoForm]\r\nTop=61\r\n";
    WriteIni(original);
    Started();
    // The file's place is taken by a folder the save cannot replace.
    ASSERT_TRUE(QFile::remove(IniPath()));
    ASSERT_TRUE(QDir().mkpath(IniPath() + "/blocker"));
    prompts.QueueButton(Yes);
    CloseWith("&OK");
    EXPECT_TRUE(form.isNull());
    const auto msgs = prompts.Of(K::Message);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().Type, MsgKind::Error);
    EXPECT_TRUE(msgs.back().Text.startsWith("The setup could not be saved")) << msgs.back().Text.toStdString();
    EXPECT_EQ(testenv::readFile(IniPath("Ka_rs.tmpini")), original);
}

// A disk that fills while the setup is saved at the close: the save is reported
// as failed and the file keeps its old content (not a cut or an empty one).
TEST_F(SetupFile, ASaveOntoAFullDiskKeepsTheOldFileAndSaysSo)
{
    const QByteArray original = "[ZeltoForm]\r\nTop=62\r\nLeft=30\r\n";
    WriteIni(original);
    Started();
    {
        testenv::FullDisk full(64);
        prompts.QueueButton(Yes);
        CloseWith("&OK");
    }
    EXPECT_TRUE(form.isNull());
    const auto msgs = prompts.Of(K::Message);
    ASSERT_FALSE(msgs.empty());
    EXPECT_TRUE(msgs.back().Text.startsWith("The setup could not be saved")) << msgs.back().Text.toStdString();
    EXPECT_EQ(testenv::readFile(IniPath()), original);
    EXPECT_EQ(testenv::readFile(IniPath("Ka_rs.tmpini")), original);
    EXPECT_EQ(testenv::FolderEntries(UserFolder()), QStringList({"Ka_rs.ini", "Ka_rs.tmpini"}));
}

// "Exit (no setup)" puts the undo copy back; when the disk is full that fails
// and says so, and the setup file stays whole as the run left it.
TEST_F(SetupFile, ARestoreOntoAFullDiskKeepsTheFileWholeAndSaysSo)
{
    QByteArray original = "[ZeltoForm]\r\nTop=63\r\n";
    for (int i = 0; i < 20; ++i) original += "[KaSceForm" + QByteArray::number(i) + "]\r\nX=" + QByteArray(30, 'x') + "\r\n";
    WriteIni(original);
    TForm1* f = Started();
    f->AutoIniFile->WriteString("Extra", "K", "V");
    ASSERT_TRUE(f->AutoIniFile->UpdateFile());
    const QByteArray run = testenv::readFile(IniPath());
    f->Item("miBackupIni")->setChecked(false);
    {
        testenv::FullDisk full(64);
        prompts.QueueButton("&OK");
        f->Item("miExitNoIni")->trigger();
        Flush();
    }
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(testenv::readFile(IniPath()), run);
    ASSERT_FALSE(prompts.MessageTexts().isEmpty());
    EXPECT_TRUE(prompts.MessageTexts().last().contains("could not be restored")) << prompts.MessageTexts().last().toStdString();
    EXPECT_EQ(testenv::readFile(IniPath("Ka_rs.tmpini")), original) << "the undo copy stays for another try";
}

// A setup file that cannot be read (a folder or a FIFO in its place, which no
// user, root neither, can read as a file; a plain open of the FIFO would wait
// for ever; a file too large to be read whole): the start says so once, with the system's reason, and goes on
// with the defaults; whichever way the program closes, the file is not
// written over and nothing more is said about it.
TEST_F(SetupFile, AnUnreadableSetupIsToldOnceAtStartAndNotWrittenOver)
{
    struct Blocker {
        const char* Name;
        std::function<bool(const QString&)> Make;
        const char* Reason;
        std::function<bool(const QString&)> Kept;
    };
    const Blocker blockers[] = {
        {"folder",
         [](const QString& p) { return QDir().mkpath(p + "/inside") && testenv::writeFile(p + "/inside/kept", "mine"); },
         "directory", [](const QString& p) { return testenv::readFile(p + "/inside/kept") == "mine"; }},
        {"fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "Not a regular file",
         [](const QString& p) {
             struct stat st {};
             return ::lstat(QFile::encodeName(p).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
         }},
        {"too large",
         [](const QString& p) {
             return testenv::writeFile(p, "[ZeltoForm]\r\nTop=77\r\n") && QFile::resize(p, IniMaxFileBytes + 1);
         },
         "File too large (more than 2 MB)", [](const QString& p) { return QFileInfo(p).size() == IniMaxFileBytes + 1; }},
    };
    for (const Blocker& b : blockers) {
        for (const QString& answer : {Yes, NoSave}) {
            SCOPED_TRACE(std::string(b.Name) + " " + answer.toStdString());
            ScriptHealthyDevice(60);
            ASSERT_TRUE(b.Make(IniPath()));
            const size_t before = prompts.Of(K::Message).size();
            prompts.QueueButton("&OK");
            TForm1* f = Started();
            auto msgs = prompts.Of(K::Message);
            ASSERT_EQ(msgs.size(), before + 1) << prompts.MessageTexts().join("|").toStdString();
            EXPECT_EQ(msgs.back().Type, MsgKind::Warning);
            EXPECT_TRUE(msgs.back().Text.startsWith("The setup file\r\n   " + IniPath() + "\r\ncould not be read: "))
                << msgs.back().Text.toStdString();
            EXPECT_TRUE(msgs.back().Text.contains(b.Reason)) << "the system's reason: " << msgs.back().Text.toStdString();
            EXPECT_EQ(f->pos(), QPoint(20, 40)) << "the defaults";

            CloseWith(answer);
            EXPECT_TRUE(form.isNull());
            msgs = prompts.Of(K::Message);
            ASSERT_EQ(msgs.size(), before + 2) << prompts.MessageTexts().join("|").toStdString();
            EXPECT_EQ(msgs.back().Text, "Terminate ZelSoft?") << "the close question only";
            EXPECT_TRUE(b.Kept(IniPath()));
            EXPECT_EQ(testenv::FolderEntries(UserFolder()), QStringList({"Ka_rs.ini"}));
            QDir(IniPath()).removeRecursively();
            QFile::remove(IniPath());
            ASSERT_FALSE(QFileInfo::exists(IniPath()));
        }
    }
}

TEST_F(SetupFile, OlderFileIsCopiedOnceAndStaysInPlace)
{
    const QByteArray old = "[ZeltoForm]\r\nTop=77\r\n";
    WriteIni(old, "Ze0.ini");
    prompts.QueueButton("&OK");
    TForm1* f = Started();
    EXPECT_EQ(f->y(), 77);
    const QStringList texts = prompts.MessageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], "Old style ini file\r\n   " + IniPath("Ze0.ini") + "\r\ncopied to New style ini file\r\n   "
                            + IniPath());
    CloseWith(Yes);
    EXPECT_EQ(testenv::readFile(IniPath("Ze0.ini")), old);

    ScriptHealthyDevice(60);
    f = Started();
    EXPECT_EQ(f->y(), 77);
    EXPECT_EQ(prompts.MessageTexts().size(), 2);  // only the close question of the first run
    CloseWith(Yes);
}

TEST_F(SetupFile, WindowSectionValuesAreClampedAsRead)
{
    const QSize scr = QGuiApplication::primaryScreen()->size();
    struct Case { const char* key; const char* value; std::function<int(TForm1&)> got; int want; };
    const Case cases[] = {
        {"Width", "100", [](TForm1& f) { return f.width(); }, 400},
        {"Top", "-5", [](TForm1& f) { return f.y(); }, 0},
        // Within the bound, and no further right than the whole window stays on the screen.
        {"Left", "99999", [](TForm1& f) { return f.x() + f.frameGeometry().width(); }, scr.width()},
        {"Height", "99999", [](TForm1& f) { return f.height(); }, scr.height() - 10},
        {"Width", "wide", [](TForm1& f) { return f.width(); }, std::clamp(scr.width() / 2, 400, scr.width() - 10)},
        {"PicTyp", "9", [](TForm1& f) { return f.Settings().PicTyp; }, 3},
        {"PicArea", "-1", [](TForm1& f) { return f.Settings().PicArea; }, 0},
        {"PreTrig", "30000", [](TForm1& f) { return f.Settings().n_pretrg; }, 20000},
        {"DdeWait_ms", "-4", [](TForm1& f) { return f.Dde.DdeWait_ms(); }, 0},
        {"DdeDelim", "7", [](TForm1& f) { return f.Dde.DdeDelim(); }, 3},
        {"SeparForTxtSave", ";", [](TForm1& f) { return int(f.Settings().SeparForTxtSave.unicode()); }, '.'},
        {"SeparForTxtSave", ",", [](TForm1& f) { return int(f.Settings().SeparForTxtSave.unicode()); }, ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        WriteIni(QByteArray("[ZeltoForm]\r\n") + c.key + "=" + c.value + "\r\n");
        TForm1* f = Make();
        EXPECT_EQ(c.got(*f), c.want);
        delete f;
    }
}

TEST_F(SetupFile, SaveErasesEverySectionButTheKeepList)
{
    WriteIni("[RhoChart]\r\nA=1\r\n[zeresform]\r\nA=2\r\n[ZeSmallForm]\r\nA=3\r\n[TunPic]\r\nA=4\r\n"
             "[LogForm]\r\nA=5\r\n[SysInfoForm]\r\nA=6\r\n[TrgForm]\r\nA=7\r\n[KaSceForm]\r\nA=8\r\n"
             "[Model]\r\nA=9\r\n[VerudAveForm]\r\nA=10\r\n"
             "[ZmKaStp2]\r\nA=1\r\n[ZmKaStp0]\r\nA=1\r\n[ZmKaStp21]\r\nA=1\r\n[ZmKaStpX]\r\nA=1\r\n"
             "[ZmKaStp01]\r\nB=1\r\n[DForm_1]\r\nA=1\r\n[ZeSamplForm]\r\nA=1\r\n[Junk]\r\nA=1\r\n"
             "[ZeltoForm]\r\nStale=1\r\n");
    Started();
    CloseWith(Yes);
    TIniFile ini(IniPath());
    QStringList sections;
    ini.ReadSections(sections);
    // The one display window made at start writes its own sections anew.
    QStringList display;
    for (const QString& n : sections)
        if (n.startsWith("DForm_")) display << n;
    for (const QString& n : display) {
        EXPECT_TRUE(n == "DForm_0" || n.startsWith("DForm_0 ")) << n.toStdString();
        sections.removeOne(n);
    }
    EXPECT_TRUE(display.contains("DForm_0"));
    // The sampling dialog writes its section anew, last.
    EXPECT_EQ(sections, (QStringList{"RhoChart", "zeresform", "ZeSmallForm", "TunPic", "LogForm", "SysInfoForm",
                                     "TrgForm", "KaSceForm", "Model", "VerudAveForm", "ZmKaStp01", "ZeltoForm",
                                     "ZmKaStp1", "RS232", "ZeSamplForm"}));
    EXPECT_EQ(ini.ReadInteger("KaSceForm", "A", 0), 8);
    EXPECT_EQ(ini.ReadInteger("VerudAveForm", "A", 0), 10);
    EXPECT_FALSE(ini.ValueExists("ZeltoForm", "Stale"));
}

// The display windows of the setup come back at start; a closed one leaves no
// section behind.
TEST_F(SetupFile, DisplayWindowsComeBackFromTheSetup)
{
    WriteIni("[DForm_0]\r\nTop=1\r\n[DForm_1]\r\nTop=2\r\n[DForm_1 Trace_0]\r\nA=1\r\n[XDForm_123]\r\nA=1\r\n");
    TForm1* f = Started();
    ASSERT_EQ(f->DisplWindowCount(), 2);
    f->DisplayWindows().last()->close();
    Flush();
    EXPECT_EQ(f->DisplWindowCount(), 1);
    CloseWith(Yes);
    QStringList sections;
    TIniFile(IniPath()).ReadSections(sections);
    EXPECT_TRUE(sections.contains("DForm_0"));
    EXPECT_FALSE(sections.contains("DForm_1"));
    EXPECT_FALSE(sections.contains("DForm_1 Trace_0"));
    EXPECT_FALSE(sections.contains("XDForm_123"));
}

// A setup that names far more display windows than anyone opens (a damaged or
// foreign one): the bound of windows is made, one message says the rest is
// left out, and the close saves what was made, which the next start reads
// whole, without a message.
TEST_F(SetupFile, ASetupOfManyDisplaySectionsMakesTheBoundAndSaysSoOnce)
{
    QByteArray text;
    int n = 0;
    // Names of two characters after "DForm_" give as many as one likes.
    for (char16_t a = u'\u4e00'; n < 5000; ++a)
        for (char16_t b = u'\u4e00'; b < u'\u4e00' + 100 && n < 5000; ++b, ++n)
            text += "[DForm_" + (QString(QChar(a)) + QChar(b)).toUtf8() + "]\r\nDsplTyp=1\r\n";
    WriteIni(text);
    prompts.QueueButton(0);
    TForm1* f = Started();
    EXPECT_EQ(f->DisplWindowCount(), TGDisplForm::MaxWindows);
    EXPECT_EQ(prompts.MessageTexts(),
              QStringList{TGDisplForm::MaxWindowsText() + ": the further display windows of the setup are not opened"});
    CloseWith(Yes);
    ASSERT_TRUE(form.isNull());
    EXPECT_LT(QFileInfo(IniPath()).size(), IniMaxFileBytes);
    const qsizetype told = prompts.MessageTexts().size();
    ScriptHealthyDevice(60);
    f = Started();
    EXPECT_EQ(f->DisplWindowCount(), TGDisplForm::MaxWindows);
    EXPECT_EQ(prompts.MessageTexts().size(), told) << prompts.MessageTexts().join("|").toStdString();
    CloseWith(NoSave);
}

// A stored place and size beyond the screen: the window is made within it
// (its plot's image is as large as the window).
TEST_F(SetupFile, ADisplayWindowsStoredPlaceAndSizeStayWithinTheScreen)
{
    const QSize scr = QGuiApplication::primaryScreen()->size();
    struct Case { const char* values; QRect want; };
    const Case cases[] = {
        {"Top=0\r\nLeft=0\r\nWidth=46000\r\nHeight=46000\r\n", QRect(QPoint(0, 0), scr)},
        {"Top=-50\r\nLeft=99999\r\nWidth=420\r\nHeight=360\r\n", QRect(scr.width() - 420, 0, 420, 360)},
        {"Top=99999\r\nLeft=-7\r\nWidth=420\r\nHeight=360\r\n", QRect(0, scr.height() - 360, 420, 360)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        WriteIni(QByteArray("[DForm_0]\r\nDsplTyp=1\r\n") + c.values);
        ScriptHealthyDevice(60);
        TForm1* f = Started();
        ASSERT_EQ(f->DisplWindowCount(), 1);
        const QWidget* frame = f->DisplayWindows().first()->parentWidget();
        EXPECT_EQ(frame->geometry(), c.want);
        auto* d = qobject_cast<TGDisplForm*>(f->DisplayWindows().first());
        ASSERT_TRUE(d && d->Plot());
        const QSize image = d->Plot()->Image().size();
        EXPECT_LE(image.width(), scr.width());
        EXPECT_LE(image.height(), scr.height());
        CloseWith(NoSave);
    }
}

// A session in which the user asks for 530 display windows: "&New Display"
// refuses each one past the bound with one message, and the setup the close
// saves brings every window back at the next start.
TEST_F(SetupFile, NewDisplayStopsAtTheBoundAndTheSessionComesBackWhole)
{
    TForm1* f = Started();
    for (int i = f->DisplWindowCount(); i < 530; ++i) {
        if (i >= TGDisplForm::MaxWindows) prompts.QueueButton(0);
        Choose("miNewDisp");
    }
    EXPECT_EQ(f->DisplWindowCount(), TGDisplForm::MaxWindows);
    const QStringList msgs = prompts.MessageTexts();
    EXPECT_EQ(msgs.size(), 530 - TGDisplForm::MaxWindows);
    EXPECT_EQ(msgs.count(TGDisplForm::MaxWindowsText()), msgs.size());
    // A window closed makes room for one more.
    f->DisplayWindows().last()->parentWidget()->close();
    Choose("miNewDisp");
    EXPECT_EQ(f->OpenDisplayCount(), TGDisplForm::MaxWindows);
    EXPECT_EQ(prompts.MessageTexts().size(), msgs.size());
    CloseWith(Yes);
    ASSERT_TRUE(form.isNull());
    EXPECT_LT(QFileInfo(IniPath()).size(), IniMaxFileBytes);
    const qsizetype told = prompts.MessageTexts().size();
    ScriptHealthyDevice(60);
    f = Started();
    EXPECT_EQ(f->DisplWindowCount(), TGDisplForm::MaxWindows);
    EXPECT_EQ(prompts.MessageTexts().size(), told) << prompts.MessageTexts().join("|").toStdString();
    CloseWith(NoSave);
}

// A setup the reader takes but which the save would make larger than it takes
// (LF lines just under the limit, which grow by their CRs): the close refuses
// with one box and the file stays as it was, so the next start reads it.
TEST_F(SetupFile, ASaveLargerThanTheReaderTakesKeepsTheOldFile)
{
    QByteArray text = "[RhoChart]\n";   // a section the save keeps
    const QByteArray line = "a_note_of_the_user=kept as the user wrote it\n";
    while (text.size() + line.size() < IniMaxFileBytes) text += line;
    WriteIni(text);
    Started();
    prompts.QueueButton(Yes);
    CloseWith("&OK");
    ASSERT_TRUE(form.isNull());
    const QStringList msgs = prompts.MessageTexts().filter("could not be saved");
    ASSERT_EQ(msgs.size(), 1) << prompts.MessageTexts().join("|").toStdString();
    EXPECT_TRUE(msgs[0].startsWith("The setup could not be saved")) << msgs[0].toStdString();
    EXPECT_TRUE(msgs[0].contains(TooLargeToWriteText(IniMaxFileBytes))) << msgs[0].toStdString();
    EXPECT_EQ(testenv::readFile(IniPath()), text);
}

TEST_F(SetupFile, KeptSectionNames)
{
    for (const char* n : {"RHOCHART", "ZeResForm", "zesmallform", "TunPic", "LOGFORM", "SysInfoForm", "TrgForm",
                          "KaSceForm", "Model", "VerudAveForm"})
        EXPECT_TRUE(TFormMngr::IsKeptSection(n)) << n;
    for (const char* n : {"ZeltoForm", "ZmKaStp1", "DForm_1", "ZeSamplForm", "RS232", "Models", ""})
        EXPECT_FALSE(TFormMngr::IsKeptSection(n)) << n;
}

TEST_F(SetupFile, BackupIsWrittenWhenClosingWithoutSaving)
{
    WriteIni("[ZeltoForm]\r\nmiBackupIni=1\r\n");
    TForm1* f = Started();
    EXPECT_TRUE(f->Item("miBackupIni")->isChecked());
    CloseWith(NoSave);
    const QStringList backups = QDir(UserFolder() + "BackupSetups").entryList({"Ka_rs_*.stp"}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(backups[0].size(), QString("Ka_rs_YYMMDD_hhmmss.stp").size());
    TIniFile b(UserFolder() + "BackupSetups/" + backups[0]);
    EXPECT_EQ(b.ReadString("ZmKaStp1", "SetupInfo", ""), "BackupSetup");
    EXPECT_TRUE(b.ReadBool("ZeltoForm", "miBackupIni", false));
}

TEST_F(SetupFile, AfterServiceWorkTheCloseOffersOkOrNoSave)
{
    TForm1* f = Started();
    f->Settings().MustTerminate = true;
    CloseWith("&OK");
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(prompts.MessageTexts().last(), "Terminating ZelSoft");
    EXPECT_TRUE(QFileInfo::exists(IniPath()));
}

// A close during the run loop asks first and then only asks the loop to end; the
// window closes, as answered, once the loop has unwound.
TEST_F(SetupFile, CloseDuringTheRunLoopWaitsForTheLoop)
{
    TForm1* f = Started();
    f->Sweeping = true;
    prompts.QueueButton(Yes);
    f->close();
    Flush();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(prompts.MessageTexts().last(), "Terminate ZelSoft?");
    EXPECT_TRUE(ZmWin->Skonci && ZmWin->MaKoncit && ZmWin->MozeKoncit);
    EXPECT_TRUE(f->CloseRequested());

    const auto asked = prompts.MessageTexts().size();
    f->RunLoopFinished();
    Flush();
    Flush();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(prompts.MessageTexts().size(), asked) << "the answer holds; no second question";
    EXPECT_TRUE(QFileInfo::exists(IniPath()));
}

} // namespace

// The "&File" menu's captions and its separator, backup and user-folder
// commands, and the check marks of "&View", in a started main window.
#include "app/tools/file_commands/file_commands.h"
#include "common/files.h"
#include "common/format.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "results_fixture.h"
#include "support/qstring_printer.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

using K = ScriptedPrompts::Kind;

class FileCommands : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
    }
    static void OpenFileMenu(TForm1* F) { emit F->mFile->aboutToShow(); }
    static bool Checked(TForm1* F, const QString& Name) { return F->Item(Name)->isChecked(); }

    QList<QUrl> opened;
    bool openerWorks = true;
    TScopedFolderOpener opener{[this](const QUrl& U) {
        opened << U;
        return openerWorks;
    }};
};

TEST_F(FileCommands, OpeningTheFileMenuShowsTheCurrentValues)
{
    TForm1* f = Started();
    const char* types[] = {"BMP", "GIF", "JPG", "PNG"};
    for (int t = 0; t < 4; ++t) {
        f->PicTyp = t;
        OpenFileMenu(f);
        EXPECT_EQ(f->Item("miPicTyp")->text(), QStringLiteral("Picture type  (") + types[t] + ")");
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Checked(f, QStringLiteral("miPicTyp") + types[k]), k == t) << t << k;
    }
    struct Area {
        int area;
        const char* caption;
    };
    for (const Area& a : {Area{0, "Picture Area  (Main)"}, Area{1, "Picture Area  (Plot)"}}) {
        f->PicArea = a.area;
        OpenFileMenu(f);
        EXPECT_EQ(f->Item("miPicArea")->text(), a.caption);
        EXPECT_EQ(Checked(f, "miPicAreaMain"), a.area == 0);
        EXPECT_EQ(Checked(f, "miPicAreaPlot"), a.area == 1);
    }
    for (const char* sep : {",", "."}) {
        f->SeparForTxtSave = QLatin1Char(sep[0]);
        OpenFileMenu(f);
        EXPECT_EQ(f->Item("miSeparator")->text(), sep[0] == '.' ? "Separator (Point)" : "Separator (Comma)");
    }
    QAction* backup = f->Item("miBackupIni");
    for (bool on : {true, false}) {
        backup->setChecked(on);
        OpenFileMenu(f);
        EXPECT_EQ(backup->text(), on ? "Backup Ini File (YES)" : "Backup Ini File (NO)");
    }
    // Choosing a picture type or area through the menu is what the next opening shows.
    f->Item("miPicTypPNG")->trigger();
    f->Item("miPicAreaMain")->trigger();
    OpenFileMenu(f);
    EXPECT_EQ(f->Item("miPicTyp")->text(), "Picture type  (PNG)");
    EXPECT_EQ(f->Item("miPicArea")->text(), "Picture Area  (Main)");
    CloseWith(NoSave);
}

TEST_F(FileCommands, SeparatorChoiceIsUsedBySavedResultsAndKeptInTheSetup)
{
    TForm1* f = Started();
    QAction* sepMenu = f->Item("miSeparator");
    f->Item("miSeparComma")->trigger();
    EXPECT_EQ(f->SeparForTxtSave, QLatin1Char(','));
    emit sepMenu->menu()->aboutToShow();
    EXPECT_TRUE(Checked(f, "miSeparComma"));
    EXPECT_FALSE(Checked(f, "miSeparPoint"));
    EXPECT_EQ(DecimalSeparator(), QLatin1Char('.')) << "only saved results take the choice";

    FillSweep();
    const QString path = home.file("r.txt");
    prompts.QueueSaveFile(path);
    prompts.QueueInput("c");
    f->Item("miSaveResults")->trigger();
    const QByteArray text = testenv::readFile(path);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains("\t0,5590\t")) << text.toStdString();
    EXPECT_FALSE(text.contains("0.5590")) << text.toStdString();
    EXPECT_EQ(DecimalSeparator(), QLatin1Char('.')) << "the separator is put back after the save";

    CloseWith(Yes);
    EXPECT_EQ(TIniFile(IniPath()).ReadString("ZeltoForm", "SeparForTxtSave", ""), ",");
    ScriptHealthyDevice(60);
    TForm1* again = Started();
    EXPECT_EQ(again->SeparForTxtSave, QLatin1Char(','));
    again->Item("miSeparPoint")->trigger();
    emit again->Item("miSeparator")->menu()->aboutToShow();
    EXPECT_TRUE(Checked(again, "miSeparPoint"));
    EXPECT_FALSE(Checked(again, "miSeparComma"));
    CloseWith(Yes);
    EXPECT_EQ(TIniFile(IniPath()).ReadString("ZeltoForm", "SeparForTxtSave", ""), ".");
}

TEST_F(FileCommands, BackupSwitchTogglesAndIsKept)
{
    TForm1* f = Started();
    QAction* backup = f->Item("miBackupIni");
    ASSERT_TRUE(backup->isEnabled());
    const bool was = backup->isChecked();
    backup->trigger();
    EXPECT_EQ(backup->isChecked(), !was);
    backup->trigger();
    EXPECT_EQ(backup->isChecked(), was);
    if (!backup->isChecked()) backup->trigger();
    CloseWith(Yes);
    EXPECT_TRUE(TIniFile(IniPath()).ReadBool("ZeltoForm", "miBackupIni", false));
    ScriptHealthyDevice(60);
    TForm1* again = Started();
    OpenFileMenu(again);
    EXPECT_EQ(again->Item("miBackupIni")->text(), "Backup Ini File (YES)");
    // Closing without saving now leaves a backup of the setup.
    CloseWith(NoSave);
    EXPECT_FALSE(QDir(UserFolder() + "BackupSetups").entryList({"*.stp"}, QDir::Files).isEmpty());
}

TEST_F(FileCommands, OpenUserFolderGoesThroughTheOpener)
{
    TForm1* f = Started();
    f->Item("miOpenUserFolder")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(UserDir));
    EXPECT_TRUE(prompts.MessageTexts().isEmpty());

    openerWorks = false;
    prompts.QueueButton(0);
    f->Item("miOpenUserFolder")->trigger();
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_TRUE(prompts.MessageTexts()[0].contains("could not be opened")) << "a failure is not silent";
    CloseWith(NoSave);
}

// An opener made inside another takes the folders while it lives; when it goes,
// the one before it has them again, so no test leaves its opener to the next.
TEST_F(FileCommands, AnInnerOpenerGivesTheFoldersBackWhenItGoes)
{
    TForm1* f = Started();
    int inner = 0;
    {
        TScopedFolderOpener scoped([&](const QUrl&) {
            ++inner;
            return true;
        });
        f->Item("miOpenUserFolder")->trigger();
        EXPECT_EQ(inner, 1);
        EXPECT_TRUE(opened.isEmpty()) << "the newest opener has the folder";
    }
    f->Item("miOpenUserFolder")->trigger();
    EXPECT_EQ(inner, 1) << "a gone opener is never called";
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(prompts.MessageTexts().isEmpty());
    CloseWith(NoSave);
}

TEST_F(FileCommands, ShowIniFileNameOffersTheUserFolder)
{
    TForm1* f = Started();
    struct Case {
        const char* button;
        int opens;
    };
    for (const Case& c : {Case{"&No", 0}, Case{"&Yes", 1}}) {
        opened.clear();
        prompts.QueueButton(c.button);
        f->Item("miShowIniFileName")->trigger();
        EXPECT_EQ(opened.size(), c.opens) << c.button;
    }
    const auto boxes = prompts.Of(K::Message);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "ZelSoft Ini File for this app (" + ExeName() + "):\r\n" + IniPath() +
                                 "\r\n\r\nOpen User Folder?");
    EXPECT_EQ(boxes[0].Type, MsgKind::Information);
    EXPECT_EQ(boxes[0].Buttons, (QStringList{"&Yes", "&No"}));
    CloseWith(NoSave);
}

TEST_F(FileCommands, ViewMenuChecksFollowTheWindowsAndBars)
{
    TForm1* f = Started();
    struct Case {
        const char* item;
        TToolForm t;
    };
    const Case cases[] = {{"miViewResMaxi", tfZeRes}, {"miViewResMini", tfZeSmall}, {"miViewSysInfo", tfSysInfo},
                          {"miViewLogWin", tfLog},    {"miViewSingleShot", tfTrg},  {"miKaView", tfKaPic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        if (!FormMngr.KindKnown(c.t)) continue;
        for (bool open : {true, false}) {
            if (FormMngr.AssignedFlag(c.t) != open) FormMngr.ToggleForm(c.t);
            Flush();
            emit f->mView->aboutToShow();
            EXPECT_EQ(f->Item(c.item)->isChecked(), open);
        }
    }
    f->tbSignl->hide();
    emit f->mView->aboutToShow();
    EXPECT_FALSE(f->Item("miViewSgnlTbar")->isChecked());
    EXPECT_TRUE(f->Item("miViewTbar")->isChecked());
    CloseWith(NoSave);
}

} // namespace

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

// Works on the real TForm1 with its setup file, so a choice can be followed through closing and a
// second start. The folder opener is replaced here too.
class FileCommands : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
    }
    static void OpenFileMenu(TForm1* F) { emit F->Menu(QStringLiteral("mFile"))->aboutToShow(); }
    static bool Checked(TForm1* F, const QString& Name) { return F->Item(Name)->isChecked(); }

    // Declared ahead of the opener because its lambda refers to this list and to openerWorks for
    // as long as it is installed.
    QList<QUrl> opened;
    bool openerWorks = true;
    TScopedFolderOpener opener{[this](const QUrl& U) {
        opened << U;
        return openerWorks;
    }};
};

// Follows one choice through its whole life: menu, settings, a saved result, the setup file and
// the next window. The way back to the point is then checked in the same manner.
TEST_F(FileCommands, SeparatorChoiceIsUsedBySavedResultsAndKeptInTheSetup)
{
    TForm1* f = Started();
    QAction* sepMenu = f->Item("miSeparator");
    f->Item("miSeparComma")->trigger();
    EXPECT_EQ(f->Settings().SeparForTxtSave, QLatin1Char(','));
    // The check marks of this submenu are read only after its own aboutToShow, not that of the
    // File menu.
    emit sepMenu->menu()->aboutToShow();
    EXPECT_TRUE(Checked(f, "miSeparComma"));
    EXPECT_FALSE(Checked(f, "miSeparPoint"));
    EXPECT_EQ(DecimalSeparator(), QLatin1Char('.')) << "only saved results take the choice";

    FillSweep();
    const QString path = home.file("r.txt");
    // Saving asks for a path and then for an input text, so both answers are queued before the
    // command is triggered.
    prompts.QueueSaveFile(path);
    prompts.QueueInput("c");
    f->Item("miSaveResults")->trigger();
    const QByteArray text = testenv::readFile(path);
    ASSERT_FALSE(text.isEmpty());
    // A value of 0.559 is written with four decimals, so the comma choice must give "0,5590". The
    // next check makes sure the point form does not appear anywhere in the file.
    EXPECT_TRUE(text.contains("\t0,5590\t")) << text.toStdString();
    EXPECT_FALSE(text.contains("0.5590")) << text.toStdString();
    EXPECT_EQ(DecimalSeparator(), QLatin1Char('.')) << "the separator is put back after the save";

    CloseWith(Yes);
    // An empty default means that a missing key fails the comparison instead of passing as a
    // comma.
    EXPECT_EQ(TIniFile(IniPath()).ReadString("ZeltoForm", "SeparForTxtSave", ""), ",");
    ScriptHealthyDevice(60);
    TForm1* again = Started();
    EXPECT_EQ(again->Settings().SeparForTxtSave, QLatin1Char(','));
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
    // The starting state is not assumed: two triggers must lead back to whatever it was. The
    // switch is then forced on, because the rest of the test needs it saved as on.
    const bool was = backup->isChecked();
    backup->trigger();
    EXPECT_EQ(backup->isChecked(), !was);
    backup->trigger();
    EXPECT_EQ(backup->isChecked(), was);
    if (!backup->isChecked()) backup->trigger();
    CloseWith(Yes);
    // The default is false, so only a value really written by the close can make this pass.
    EXPECT_TRUE(TIniFile(IniPath()).ReadBool("ZeltoForm", "miBackupIni", false));
    ScriptHealthyDevice(60);
    TForm1* again = Started();
    OpenFileMenu(again);
    EXPECT_EQ(again->Item("miBackupIni")->text(), "Backup Ini File (YES)");
    // Closing without saving now leaves a backup of the setup.
    CloseWith(NoSave);
    EXPECT_FALSE(QDir(UserFolder() + "BackupSetups").entryList({"*.stp"}, QDir::Files).isEmpty());
}

// Drives each window kind open and then closed, and reads its menu item after every step.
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
        // Kinds that the form manager does not know are passed over, as they cannot be toggled
        // here.
        if (!FormMngr.KindKnown(c.t)) continue;
        for (bool open : {true, false}) {
            // ToggleForm only flips the state, so it is called just when the window is not yet as
            // wanted. This works whether the window was open or closed at start-up.
            if (FormMngr.AssignedFlag(c.t) != open) FormMngr.ToggleForm(c.t);
            Flush();
            emit f->Menu(QStringLiteral("mView"))->aboutToShow();
            EXPECT_EQ(f->Item(c.item)->isChecked(), open);
        }
    }
    // Only one bar is hidden, so the two checks below show that each item follows its own bar.
    f->ToolBar(QStringLiteral("tbSignl"))->hide();
    emit f->Menu(QStringLiteral("mView"))->aboutToShow();
    EXPECT_FALSE(f->Item("miViewSgnlTbar")->isChecked());
    EXPECT_TRUE(f->Item("miViewTbar")->isChecked());
    CloseWith(NoSave);
}

} // namespace

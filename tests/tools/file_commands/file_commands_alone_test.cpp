// The "&File" menu's captions and its separator, backup and user-folder
// commands on a stand-in main window: the family alone, without the window, its
// device or its setup file.
#include "app/setup_file_names.h"
#include "app/tools/file_commands/file_commands.h"
#include "app/tools/pictures/pictures_family.h"
#include "common/files.h"
#include "platform/known_folders.h"
#include "support/fake_main_window.h"
#include "support/qstring_printer.h"
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using K = ScriptedPrompts::Kind;

// Registers the file commands and the picture items on the fake window, and puts a recording
// opener in place of the real one, so no folder window is opened by a test.
class FileCommandsAlone : public FakeMainFixture {
protected:
    void SetUp() override
    {
        FakeMainFixture::SetUp();
        main.Profile = TBuildProfile{TBuildProfile::Serial, false};
        InitUserDir(main.Profile);
        RegisterFileCommands(main, main.Settings(), main, main.Profile);
        // The picture items of these submenus are the pictures family's.
        RegisterPicturesFamily(main, main, main, main.Settings());
    }
    // Emits the signal directly instead of popping the menu up. The captions and check marks are
    // refreshed by this signal, so a test has to call it after changing a setting and before
    // reading them.
    static void OpenFileMenu(FakeMainWindow* F) { emit F->Menu("mFile")->aboutToShow(); }
    static bool Checked(FakeMainWindow* F, const QString& Name) { return F->Item(Name)->isChecked(); }
    QString UserFolder() const { return home.path() + QStringLiteral("/Quarix/ZelSoft/"); }
    QString IniPath(const QString& Name = QStringLiteral("Ka_rs.ini")) const { return UserFolder() + Name; }

    // Must stay declared before the opener, as must openerWorks: members are destroyed in reverse
    // order, so the opener, whose lambda uses both through this, is gone before they are.
    QList<QUrl> opened;
    bool openerWorks = true;
    // Notes every address it is given, and returns openerWorks as the outcome, so a test can make
    // the command see a failed opening.
    TScopedFolderOpener opener{[this](const QUrl& U) {
        opened << U;
        return openerWorks;
    }};
};

// Sets the values behind the menu, opens it, and compares caption and check marks. For example,
// PicTyp 2 must give "Picture type  (JPG)" with two spaces.
TEST_F(FileCommandsAlone, OpeningTheFileMenuShowsTheCurrentValues)
{
    FakeMainWindow* f = &main;
    const char* types[] = {"BMP", "GIF", "JPG", "PNG"};
    for (int t = 0; t < 4; ++t) {
        f->Settings().PicTyp = t;
        OpenFileMenu(f);
        EXPECT_EQ(f->Item("miPicTyp")->text(), QStringLiteral("Picture type  (") + types[t] + ")");
        // Looks at all four items each time, so a mark left over from the previous type is caught
        // as well as a missing one.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Checked(f, QStringLiteral("miPicTyp") + types[k]), k == t) << t << k;
    }
    struct Area {
        int area;
        const char* caption;
    };
    for (const Area& a : {Area{0, "Picture Area  (Main)"}, Area{1, "Picture Area  (Plot)"}}) {
        f->Settings().PicArea = a.area;
        OpenFileMenu(f);
        EXPECT_EQ(f->Item("miPicArea")->text(), a.caption);
        EXPECT_EQ(Checked(f, "miPicAreaMain"), a.area == 0);
        EXPECT_EQ(Checked(f, "miPicAreaPlot"), a.area == 1);
    }
    for (const char* sep : {",", "."}) {
        f->Settings().SeparForTxtSave = QLatin1Char(sep[0]);
        OpenFileMenu(f);
        EXPECT_EQ(f->Item("miSeparator")->text(), sep[0] == '.' ? "Separator (Point)" : "Separator (Comma)");
    }
    // This switch has no setting set beside it here: the item's own check state is the value.
    // setChecked does not emit triggered, so the caption is expected to catch up when the menu
    // next opens.
    QAction* backup = f->Item("miBackupIni");
    for (bool on : {true, false}) {
        backup->setChecked(on);
        OpenFileMenu(f);
        EXPECT_EQ(backup->text(), on ? "Backup Ini File (YES)" : "Backup Ini File (NO)");
    }
    // Choosing a picture type or area through the menu is what the next opening shows.
    f->Item("miPicTypPNG")->trigger();
    // The area loop ended on 1 (Plot), so "Main" at the next opening can only come from this
    // choice.
    f->Item("miPicAreaMain")->trigger();
    OpenFileMenu(f);
    EXPECT_EQ(f->Item("miPicTyp")->text(), "Picture type  (PNG)");
    EXPECT_EQ(f->Item("miPicArea")->text(), "Picture Area  (Main)");
}

// A successful opening must show no message, and a refused one exactly one message.
TEST_F(FileCommandsAlone, OpenUserFolderGoesThroughTheOpener)
{
    FakeMainWindow* f = &main;
    f->Item("miOpenUserFolder")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(UserDir));
    EXPECT_TRUE(prompts.MessageTexts().isEmpty());

    openerWorks = false;
    // The answer has to be queued before the trigger, since the message box is answered from the
    // script while the command is still running.
    prompts.QueueButton(0);
    f->Item("miOpenUserFolder")->trigger();
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_TRUE(prompts.MessageTexts()[0].contains("could not be opened")) << "a failure is not silent";
}

// An opener made inside another takes the folders while it lives; when it goes,
// the one before it has them again, so no test leaves its opener to the next.
TEST_F(FileCommandsAlone, AnInnerOpenerGivesTheFoldersBackWhenItGoes)
{
    FakeMainWindow* f = &main;
    // Counted apart from the fixture's list, so the test can tell which of the two openers
    // received a folder.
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
}

// Runs the command once per answer: "&No" must open nothing and "&Yes" one folder. The message
// itself is checked afterwards from the recorded prompts.
TEST_F(FileCommandsAlone, ShowIniFileNameOffersTheUserFolder)
{
    FakeMainWindow* f = &main;
    struct Case {
        const char* button;
        int opens;
    };
    for (const Case& c : {Case{"&No", 0}, Case{"&Yes", 1}}) {
        // Emptied for each answer so that the count belongs to this case alone.
        opened.clear();
        prompts.QueueButton(c.button);
        f->Item("miShowIniFileName")->trigger();
        EXPECT_EQ(opened.size(), c.opens) << c.button;
    }
    const auto boxes = prompts.Of(K::Message);
    // One box per answer. The ASSERT guards the indexing below.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "ZelSoft Ini File for this app (" + ExeName() + "):\r\n" + IniPath() +
                                 "\r\n\r\nOpen User Folder?");
    EXPECT_EQ(boxes[0].Type, MsgKind::Information);
    EXPECT_EQ(boxes[0].Buttons, (QStringList{"&Yes", "&No"}));
}

} // namespace

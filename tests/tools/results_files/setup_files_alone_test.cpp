// "S&ave Setup" and "L&oad Setup" on a stand-in main window: what the family
// asks of the window, in which order, and what lands on the disk, without the
// main window or a device.
#include "app/tools/results_files/results_files_family.h"
#include "device/device_object.h"
#include "platform/ini_file.h"
#include "support/fake_main_window.h"
#include "support/qstring_printer.h"
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using K = ScriptedPrompts::Kind;

const QString StpFilter = QStringLiteral("Setup file (*.stp)|*.stp|Any file (*.*)|*.*");

class SetupFilesAlone : public FakeMainFixture {
protected:
    // The results' device object: one of the test's own, the program's is not made.
    TZmWin device;
    void SetUp() override
    {
        FakeMainFixture::SetUp();
        RegisterResultsFilesFamily(main, main, main, main, main.Settings(), main, main.Forms(), device);
        // The window writes its settings and the comment it is handed.
        main.WritesAllStp = [this](TIniFile& Ini, const QString& Info, bool Regular) {
            Ini.WriteString("Main", "Info", Info);
            Ini.WriteBool("Main", "Regular", Regular);
            Ini.WriteString("Main", "Padding", Padding);
        };
        main.show();
    }
    // The sections of a file and the values of its "Main" section, as a fresh reader sees them.
    static QStringList Content(const QString& Path)
    {
        TIniFile ini(Path);
        QStringList sections, values;
        ini.ReadSections(sections);
        ini.ReadSectionValues("Main", values);
        return sections + values;
    }
    QString Padding;
};

// A save writes only what the window writes, the comment as its information,
// over the old file; a save that cannot be written leaves the file of the last
// one whole and says why.
TEST_F(SetupFilesAlone, ASaveWritesTheWindowsSetupOrLeavesTheLastOne)
{
    for (const char* n : {"miSaveResults", "miSaveStp", "miLoadStp", "sbSaveRes", "sbSaveStp", "sbLoadStp"})
        EXPECT_FALSE(main.PendingItems().contains(n)) << n;
    const QString stp = home.file("bench.stp");
    ASSERT_TRUE(testenv::writeFile(stp, "[KaSceForm]\r\nStale=1\r\n[Main]\r\nGhost=1\r\n"));
    main.Settings().UserSetupInfo = "old comment";
    prompts.QueueSaveFile(stp);
    prompts.QueueInput("new comment");
    main.Item("sbSaveStp")->trigger();

    const auto saves = prompts.Of(K::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Caption, "Save Current System Setup");
    EXPECT_EQ(saves[0].Value, "1.stp") << "the last setup's name is proposed";
    EXPECT_EQ(saves[0].Filter, StpFilter);
    EXPECT_EQ(saves[0].DefaultExt, "stp");
    const auto inputs = prompts.Of(K::Input);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].Caption, "Enter Comment");
    EXPECT_EQ(inputs[0].Value, "old comment") << "the last comment is offered";
    EXPECT_EQ(main.Calls, QStringList{"WriteAllStp"});
    EXPECT_EQ(Content(stp), QStringList({"Main", "Info=new comment", "Regular=1", "Padding="}))
        << "nothing of the old file is left";
    EXPECT_EQ(main.Settings().UserStpPath, stp);
    EXPECT_EQ(main.Settings().UserSetupInfo, "new comment");
    EXPECT_TRUE(prompts.MessageTexts().isEmpty()) << prompts.MessageTexts().join('|').toStdString();

    const QByteArray saved = testenv::readFile(stp);
    Padding = QString(200, QLatin1Char('x'));
    prompts.QueueSaveFile(stp);
    prompts.QueueInput("third");
    prompts.QueueButton(BtnOK);
    {
        testenv::FullDisk full(64);
        main.Item("miSaveStp")->trigger();
    }
    EXPECT_EQ(main.Calls, QStringList({"WriteAllStp", "WriteAllStp"}));
    EXPECT_EQ(testenv::readFile(stp), saved);
    EXPECT_EQ(testenv::FolderEntries(home.path()).filter(".stp"), QStringList{"bench.stp"})
        << "no temporary file is left";
    const QStringList boxes = prompts.MessageTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("File \"" + stp + "\" cannot be written\r\n")) << boxes[0].toStdString();
}

// A load empties the MDI area before the window reads its settings from the
// file, then the devices, the displays and the run and send states follow; the
// window is shown normal and the stored information is shown.
TEST_F(SetupFilesAlone, ALoadEmptiesTheWindowThenReadsTheFileInOrder)
{
    const QString stp = home.file("bench.stp");
    ASSERT_TRUE(testenv::writeFile(stp, "[ZmKaStp1]\r\nSetupInfo=bench 3\r\n"));
    QPointer<QWidget> oldTool = new QWidget;
    main.Mdi()->addSubWindow(oldTool)->show();
    main.showMinimized();
    // At each call: the MDI area's windows, and whether the old tool window still exists.
    QStringList seen;
    main.OnCall = [&](const QString& Call) {
        seen << Call + QLatin1Char(' ') + QString::number(main.Mdi()->subWindowList().size()) +
                    (oldTool ? QStringLiteral(" old") : QString());
    };
    prompts.QueueOpenFile(stp);
    prompts.QueueButton(BtnOK);
    main.Item("sbLoadStp")->trigger();

    EXPECT_EQ(seen, QStringList({"CloseAllDisplays 1 old", "ReadMainStp 0", "ReloadAllZeltos 0", "LoadDisplStp 0",
                                 "RestoreBufferedRunSend 0"}));
    const auto opens = prompts.Of(K::OpenFile);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].Caption, "Load System Setup");
    EXPECT_EQ(opens[0].Filter, StpFilter);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"Setup info:\r\nbench 3"});
    EXPECT_EQ(main.Settings().UserStpPath, stp);
    EXPECT_FALSE(main.isMinimized());
}

// A cancelled dialog, or a typed name of no file, asks nothing of the window
// and keeps the last setup's name.
TEST_F(SetupFilesAlone, NoFileChosenTouchesNothing)
{
    main.Settings().UserStpPath = home.file("last.stp");
    struct Case {
        const char* name;
        const char* item;
        K dialog;
        QString answer;
        QString box;
    };
    const QString missing = home.file("none.stp");
    const Case cases[] = {
        {"save cancelled", "miSaveStp", K::SaveFile, QString(), QString()},
        {"load cancelled", "miLoadStp", K::OpenFile, QString(), QString()},
        {"load of no file", "miLoadStp", K::OpenFile, missing, "File \"" + missing + "\" does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = prompts.Log().size();
        if (c.dialog == K::SaveFile)
            prompts.QueueSaveFile(c.answer);
        else
            prompts.QueueOpenFile(c.answer);
        if (!c.box.isEmpty()) prompts.QueueButton(BtnOK);
        main.Item(c.item)->trigger();
        QStringList asked;
        for (size_t i = before; i < prompts.Log().size(); ++i) asked << prompts.Log()[i].Text;
        EXPECT_EQ(asked.size(), c.box.isEmpty() ? 1 : 2) << asked.join('|').toStdString();
        if (!c.box.isEmpty()) {
            EXPECT_EQ(asked.back(), c.box);
        }
        EXPECT_EQ(prompts.Log()[before].Value, "last.stp");
        EXPECT_TRUE(main.Calls.isEmpty()) << main.Calls.join(' ').toStdString();
        EXPECT_EQ(main.Settings().UserStpPath, home.file("last.stp"));
        EXPECT_EQ(main.Settings().UserSetupInfo, QString());
    }
}

} // namespace

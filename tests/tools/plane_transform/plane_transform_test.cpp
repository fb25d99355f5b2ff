// "Plane &Ext" and the Transform submenu on a started main window: the values
// they store, the captions and hints they leave, and that none of them talks to
// the device.
#include "app/form_mngr.h"
#include "app/tool_events.h"
#include "app/tools/plane_transform/plane_transform.h"
#include "app/tools/results_window/results_window.h"
#include "device/bilin_transf.h"
#include "device/device_object.h"
#include "device/plane_ext.h"
#include "main_form_fixture.h"
#include "plots/gdispl_form.h"
#include <QGroupBox>
#include <QLabel>
#include "spar_files.h"
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using K = ScriptedPrompts::Kind;

// Works the plane extension and Transform items on a started main window and follows each change
// to the device object, the open results and display windows, and the item captions. SetUp starts
// the window, clears the link's record of calls and begins counting the announced transform
// changes. The main tests then require an empty traffic list at their end, which shows that these
// items change values in the program without talking to the device. Dialog answers are queued
// before the item that asks for them is chosen.
class PlaneTransform : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Started();
        ASSERT_TRUE(form);
        // Starting the window talks to the device; that traffic is dropped here so that later
        // checks see only what the test causes.
        link.ClearCalls();
        // ToolEvents() outlives the test, so the connection is tied to listener and ends with it.
        // As the last member, listener is destroyed before the counter that the lambda writes to.
        QObject::connect(&ToolEvents(), &TToolEvents::BilinTransformChanged, &listener, [this] { ++transformChanges; });
    }
    void TearDown() override
    {
        // Tool windows are closed and flushed before the base fixture takes down what they were
        // opened on.
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
        // Nothing here may have gone to the device.
    }
    void OpenTransform()
    {
        emit form->Item("miBilinTransf")->menu()->aboutToShow();
    }
    QString Write(const QString& Name, const QByteArray& Bytes) { return WriteSparFile(dir, Name, Bytes); }
    QString Good() { return GoodSparFile(dir); }
    struct Menu { bool activeEnabled, activeChecked, clearEnabled; QString active, load; };
    // The submenu is opened first, because opening it refreshes the items read below.
    Menu Shown()
    {
        OpenTransform();
        QAction* a = form->Item("miBilinActive");
        return {a->isEnabled(), a->isChecked(), form->Item("miBilinClear")->isEnabled(), a->text(),
                form->Item("miBilinLoad")->text()};
    }

    QTemporaryDir dir;
    int transformChanges = 0;
    // Counts the announced transform changes while the test runs.
    QObject listener;
};

TEST_F(PlaneTransform, PlaneExtensionStoresTheAnswerAndShowsIt)
{
    for (const char* n : {"PlaneExt1", "sbPlaneExt", "miBilinLoad", "miBilinActive", "miBilinClear"})
        EXPECT_FALSE(form->PendingItems().contains(n)) << n;
    // The results window has to be open before the changes, since the test checks that its
    // extension text follows each one.
    Choose("miViewResMaxi");
    auto* res = qobject_cast<TZeResForm*>(FormMngr.Form(tfZeRes));
    ASSERT_NE(res, nullptr);
    // A null answer is Cancel; msg is the extension's text in the results window and the hint.
    struct Case { const char* item; const char* answer; double value; const char* msg; };
    // The rows build on each other: the cancelled third row expects the -3 left by the second. In
    // the last, the suffix k multiplies by 1000, so "2.5k" stores 2500 mm, shown as 2.5 m.
    const Case cases[] = {{"PlaneExt1", "12.5", 12.5, "12.5 mm"}, {"sbPlaneExt", "-3", -3, "-3 mm"},
                          {"PlaneExt1", nullptr, -3, "-3 mm"}, {"sbPlaneExt", "0", 0, "0 mm"},
                          {"PlaneExt1", "2.5k", 2500, "2.5 m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + (c.answer ? c.answer : "cancel"));
        if (c.answer) prompts.QueueInput(QString::fromLatin1(c.answer));
        else prompts.QueueInputCancel();
        Choose(c.item);
        EXPECT_TRUE(prompts.Of(K::Input).back().Text.endsWith("Measurement plane extension (mm):"));
        EXPECT_DOUBLE_EQ(ZmWin->PlaneExt->Value(), c.value);
        const QString msg = QString::fromLatin1(c.msg);
        EXPECT_EQ(ZmWin->PlaneExt->Msg(), msg);
        EXPECT_EQ(res->lbExt->text(), msg);
        // The Hint property carries a closing "|" that the tooltip must not show.
        EXPECT_EQ(form->Item("sbPlaneExt")->property("Hint").toString(), "Plane extension  (" + msg + ")|");
        EXPECT_EQ(form->Item("sbPlaneExt")->toolTip(), "Plane extension  (" + msg + ")");
    }
    EXPECT_EQ(link.TrafficNames(), QStringList());
}

TEST_F(PlaneTransform, TheDeviceMenuRefreshSetsTheExtensionButtonsHintAndTooltip)
{
    // Setting the value directly bypasses the menu item, so the button's texts come from
    // UpdateDeviceMenus() alone. Its wording, "Measurement plane extension", differs from the
    // "Plane extension" left by the item itself.
    ZmWin->PlaneExt->SetValue(25);
    form->UpdateDeviceMenus();
    EXPECT_EQ(form->Item("sbPlaneExt")->property("Hint").toString(), "Measurement plane extension (25 mm)|");
    EXPECT_EQ(form->Item("sbPlaneExt")->toolTip(), "Measurement plane extension (25 mm)");
}

TEST_F(PlaneTransform, TransformMenuFollowsLoadActiveAndClear)
{
    Choose("miViewResMaxi");
    auto* res = qobject_cast<TZeResForm*>(FormMngr.Form(tfZeRes));
    ASSERT_NE(res, nullptr);
    // The display window is opened before the load, so its title has to follow the transform while
    // it is open.
    auto* disp = qobject_cast<TGDisplForm*>(form->CreateDisplayWindow(nullptr, QString()));
    ASSERT_NE(disp, nullptr);
    // A new display window shows the input reflection.
    ASSERT_TRUE(disp->windowTitle().endsWith(" - Input")) << disp->windowTitle().toStdString();
    const QString inputCaption = QStringLiteral("Reflection Coefficient: Input");
    EXPECT_EQ(res->gbRfl->title(), inputCaption);

    Menu m = Shown();
    EXPECT_FALSE(m.activeEnabled);
    EXPECT_FALSE(m.activeChecked);
    EXPECT_FALSE(m.clearEnabled);
    EXPECT_EQ(m.active, "Active (NO)");
    EXPECT_EQ(m.load, "Load");

    // Load: the open dialog, the file's information, the transform switched on.
    prompts.QueueOpenFile(Good());
    // Answers the box that reports the loaded file's information.
    prompts.QueueButton(0);
    Choose("miBilinLoad");
    const auto dlg = prompts.Of(K::OpenFile).back();
    EXPECT_EQ(dlg.Caption, "Load Text File of S-Parameters");
    EXPECT_EQ(dlg.Value, "Spar.txt");
    EXPECT_EQ(dlg.InitialDir, UserDir);
    EXPECT_EQ(prompts.MessageTexts().back(), "Loaded File:\n\rtwo rows");
    // The counter grows by one per announcement: 1 after this load, 3 after Active is switched off
    // and on, 4 after the cancelled dialog.
    EXPECT_EQ(transformChanges, 1);
    m = Shown();
    EXPECT_TRUE(m.activeEnabled);
    EXPECT_TRUE(m.activeChecked);
    EXPECT_TRUE(m.clearEnabled);
    EXPECT_EQ(m.active, "Active");
    EXPECT_EQ(m.load, "Load (good.txt)");
    EXPECT_EQ(res->gbRfl->title(), inputCaption + " (Transformed)");
    EXPECT_TRUE(disp->windowTitle().endsWith(" - Input (Transformed)")) << disp->windowTitle().toStdString();

    // Active switches it off and on again; the captions follow.
    Choose("miBilinActive");
    EXPECT_FALSE(ZmWin->BiTr->GetActive());
    EXPECT_EQ(Shown().active, "Active (NO)");
    EXPECT_EQ(res->gbRfl->title(), inputCaption);
    EXPECT_TRUE(disp->windowTitle().endsWith(" - Input")) << disp->windowTitle().toStdString();
    Choose("miBilinActive");
    EXPECT_TRUE(ZmWin->BiTr->GetActive());
    EXPECT_EQ(transformChanges, 3);

    // The next dialog starts in the folder of the file loaded last.
    prompts.QueueOpenFile(QString());
    Choose("miBilinLoad");
    EXPECT_EQ(prompts.Of(K::OpenFile).back().InitialDir, QFileInfo(Good()).absolutePath());
    EXPECT_EQ(prompts.Of(K::OpenFile).back().Value, "good.txt");
    // Choosing Load gives up the current transform even when no file is picked. That counts as a
    // change, and the file name leaves the Load caption.
    EXPECT_FALSE(ZmWin->BiTr->Enabled()) << "a cancelled dialog leaves the transform off";
    EXPECT_FALSE(ZmWin->BiTr->GetActive());
    EXPECT_EQ(transformChanges, 4);
    m = Shown();
    EXPECT_FALSE(m.activeEnabled);
    EXPECT_EQ(m.load, "Load");
    EXPECT_EQ(res->gbRfl->title(), inputCaption);

    // Clear asks first; No keeps the transform.
    prompts.QueueOpenFile(Good());
    prompts.QueueButton(0);
    Choose("miBilinLoad");
    ASSERT_TRUE(ZmWin->BiTr->GetActive());
    // Clear must be enabled here, or the question below would not come up and its queued answer
    // would stay unused.
    ASSERT_TRUE(Shown().clearEnabled);
    prompts.QueueButton(BtnNo);
    Choose("miBilinClear");
    EXPECT_EQ(prompts.MessageTexts().back(), "Clear the transform of input reflection coefficient?");
    EXPECT_TRUE(ZmWin->BiTr->Enabled());
    prompts.QueueButton(BtnYes);
    Choose("miBilinClear");
    EXPECT_FALSE(ZmWin->BiTr->Enabled());
    m = Shown();
    EXPECT_FALSE(m.activeEnabled);
    EXPECT_FALSE(m.clearEnabled);
    EXPECT_EQ(m.load, "Load");
    EXPECT_EQ(res->gbRfl->title(), inputCaption);
    // A leftover answer would mean that an expected dialog did not appear.
    EXPECT_TRUE(prompts.AllUsed());
    EXPECT_EQ(link.TrafficNames(), QStringList());
}

// A loaded transform cannot be switched or cleared in the middle of a run: its
// submenu and every item stay disabled throughout, also when the submenu opens.
TEST_F(PlaneTransform, TransformItemsStayDisabledThroughoutARun)
{
    prompts.QueueOpenFile(Good());
    prompts.QueueButton(0);
    Choose("miBilinLoad");
    ASSERT_TRUE(ZmWin->BiTr->Enabled());
    ASSERT_TRUE(Shown().activeEnabled) << "usable before the run";
    link.PriradZmBuf(&ZmWin->Mdo);
    ZmWin->VarPar.Waveform = wfCw;
    int ticks = 0;
    // Four values per tick over five ticks give the 20 entries compared after the run.
    std::vector<bool> seen;  // submenu, Load, Active, Clear at every tick
    QTimer t;
    // A zero interval fires whenever the event loop is otherwise idle, so the lambda runs while
    // the sweep is processing events.
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, form, [&] {
        const Menu m = Shown();
        for (bool b : {form->Item("miBilinTransf")->isEnabled(), form->Item("miBilinLoad")->isEnabled(),
                       m.activeEnabled, m.clearEnabled})
            seen.push_back(b);
        // The fifth tick ends the run from inside it. The four values of that tick are stored
        // before this point, so they still belong to the run.
        if (++ticks == 5) {
            t.stop();
            form->KonciSweep();
        }
    });
    t.start();
    form->Item("miSweep")->trigger();
    // The count is complete as soon as trigger() returns, so the whole run took place inside that
    // call.
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(seen, std::vector<bool>(20, false));
    EXPECT_TRUE(form->Item("miBilinTransf")->isEnabled()) << "back after the run";
    EXPECT_TRUE(Shown().activeEnabled);
    EXPECT_TRUE(Shown().clearEnabled);
}

TEST(PlaneExtText, ANewOrClearedExtensionReadsAsZero)
{
    TPlaneExt p;
    EXPECT_EQ(p.Msg(), "0 mm");
    p.SetValue(12.5);
    EXPECT_EQ(p.Msg(), "12.5 mm");
    // Init() clears the number and the Bexten flag together, so a cleared extension cannot still
    // count as set.
    p.Init();
    EXPECT_EQ(p.Msg(), "0 mm");
    EXPECT_FALSE(p.Bexten);
    EXPECT_EQ(p.Value(), 0.0);
}

// Both starts must give the same caption, whether or not there is a setup file to read. The
// caption is read after the menu's aboutToShow, as it stands when the menu opens.
TEST_F(PlaneTransform, CaptionReadsTheSameAtTheFirstStartAndAfterARestart)
{
    // The fixture started without a setup file: the first start.
    emit form->Menu(QStringLiteral("mZelto"))->aboutToShow();
    EXPECT_EQ(form->Item("PlaneExt1")->text(), "Plane &Ext  (0 mm)");
    // Yes closes the window and saves the setup, so the second start finds a file where the first
    // had none.
    CloseWith(Yes);
    // The device's answers for the second start have to be scripted before Started() asks for
    // them.
    ScriptHealthyDevice(60);
    Started();
    emit form->Menu(QStringLiteral("mZelto"))->aboutToShow();
    EXPECT_EQ(form->Item("PlaneExt1")->text(), "Plane &Ext  (0 mm)") << "after the restart";
}

} // namespace

// The system info window in the main window: opened and closed from the View
// menu and the "Sys" button through the window manager, reopened from the
// setup at its stored place, refilled by the device's initialisation; and a
// picture of it on an X server.
#include "support/machine_needs.h"
#include "support/tool_host.h"
#include "app/tools/sys_info/sys_info_form.h"
#include "main_form_fixture.h"
#include "xvfb_shot.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>

namespace {

// Adds nothing to MainFormFixture but a suite name of its own.
class SysInfoWindow : public MainFormFixture {};

TEST_F(SysInfoWindow, ViewItemAndButtonToggleItThroughTheWindowManager)
{
    // The record goes into the link before the start, so the name found in the table later has
    // come from the link through the start-up.
    link.FixParRec = DefFixPar;
    link.FixParRec.Nickname = QStringLiteral("Bench 7");
    TForm1* f = Started();
    for (const char* n : {"miViewSysInfo", "sbZmMem"}) EXPECT_TRUE(f->Item(n)->isEnabled()) << n;
    EXPECT_EQ(SysInfoForm(), nullptr);
    f->Item("miViewSysInfo")->trigger();
    ASSERT_NE(SysInfoForm(), nullptr);
    EXPECT_TRUE(FormMngr.SysInfoFormAssigned);
    EXPECT_EQ(FormMngr.Form(tfSysInfo), SysInfoForm());
    // Qt wraps a widget added to an MDI area in a QMdiSubWindow, so the parent's type tells a
    // child window from a free one.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(SysInfoForm()->parentWidget()), nullptr) << "an MDI child";
    EXPECT_EQ(SysInfoForm()->sgZmDev->item(0, 1)->text(), "Bench 7");
    // Both items toggle the same window: the menu item opened it, so the button now closes it. The
    // result is checked after Flush has let pending events run.
    f->Item("sbZmMem")->trigger();
    Flush();
    EXPECT_EQ(SysInfoForm(), nullptr);
    EXPECT_FALSE(FormMngr.SysInfoFormAssigned);
    CloseWith(NoSave);
}

TEST_F(SysInfoWindow, OpenAtStartFromTheSetupAtItsPlaceAndRefilledByTheInitialisation)
{
    // Written before the start, since the main window opens the form from the setup while
    // starting.
    WriteIni("[ZeltoForm]\r\nOpenSysInfoForm=1\r\n[SysInfoForm]\r\nTop=33\r\nLeft=44\r\nTunMemPath=x.mem\r\n");
    link.FixParRec = DefFixPar;
    link.FixParRec.Nickname = QStringLiteral("Line 2");
    Started();
    ASSERT_NE(SysInfoForm(), nullptr);
    // Left is x and Top is y, and both belong to the MDI frame, not to the form inside it.
    EXPECT_EQ(SysInfoForm()->Frame()->pos(), QPoint(44, 33));
    EXPECT_EQ(SysInfoForm()->TunMemPath, "x.mem");
    EXPECT_EQ(SysInfoForm()->sgZmDev->item(0, 1)->text(), "Line 2");
    // A new place, so the values saved below cannot be the ones read at the start.
    SysInfoForm()->Frame()->move(50, 60);
    CloseWith(Yes);
    // A fresh reader after the program has closed, so it sees what the "Yes" really saved.
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("SysInfoForm", "Top", -1), 60);
    EXPECT_EQ(ini.ReadInteger("SysInfoForm", "Left", -1), 50);
    EXPECT_EQ(ini.ReadString("SysInfoForm", "TunMemPath", ""), "x.mem");
    EXPECT_TRUE(ini.ReadBool("ZeltoForm", "OpenSysInfoForm", false)) << "open again at the next start";
}

// The drawing half of a pair: the picture case below starts it by its full name, so renaming the
// suite or the case means changing that string too.
TEST(SysInfoPictureChild, ShowsTheWindow)
{
    const QString path = xvfbshot::ChildShotPath();
    if (path.isEmpty()) GTEST_SKIP() << "runs as the child of the picture case";
    // The form reads the global device object, so this scope must outlast it; f is deleted before
    // the function ends.
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, false});
    ZmWin->PowMax_Win = 3000;
    auto* f = new TSysInfoForm(DeviceProfileHost());
    f->pcTunStp->setCurrentIndex(0);
    f->move(40, 40);
    EXPECT_TRUE(xvfbshot::SaveWindowShot(f, path));
    delete f;
}

TEST(SysInfoPicture, ScreenshotOnAnXServer)
{
    // In the child process the path is set, and skipping here keeps the child from starting a
    // further one.
    if (!xvfbshot::ChildShotPath().isEmpty()) GTEST_SKIP();
    ZEL_NEEDS(!QStandardPaths::findExecutable("Xvfb").isEmpty(), "Xvfb is not installed");
    const QString path = QStringLiteral(ZEL_ARTEFACT_DIR) + "/sys_info_window.png";
    const QImage img = xvfbshot::ShotOnXvfb("SysInfoPictureChild.ShowsTheWindow", path);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 300);
    // More than a twentieth of the picture must be painted, which rules out an empty window.
    EXPECT_GT(xvfbshot::PaintedShare(img), 0.05);
}

TEST(SysInfoPictureChild, ShowsTheSketch)
{
    const QString path = xvfbshot::ChildShotPath();
    if (path.isEmpty()) GTEST_SKIP() << "runs as the child of the picture case";
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, false});
    auto* f = new TSysInfoForm(DeviceProfileHost());
    // Chosen by page pointer instead of index, so the case still finds the sketch if the tabs
    // change their order.
    f->pcTunStp->setCurrentWidget(f->tsSketch);
    f->move(40, 40);
    EXPECT_TRUE(xvfbshot::SaveWindowShot(f, path));
    delete f;
}

TEST(SysInfoPicture, SketchOnAnXServer)
{
    if (!xvfbshot::ChildShotPath().isEmpty()) GTEST_SKIP();
    ZEL_NEEDS(!QStandardPaths::findExecutable("Xvfb").isEmpty(), "Xvfb is not installed");
    const QString path = QStringLiteral(ZEL_ARTEFACT_DIR) + "/sys_info_sketch.png";
    // Runs the child case under Xvfb and takes the picture it saved. A null image means that none
    // came back, so the share is not computed then.
    const QImage img = xvfbshot::ShotOnXvfb("SysInfoPictureChild.ShowsTheSketch", path);
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(xvfbshot::PaintedShare(img), 0.05);
}

} // namespace

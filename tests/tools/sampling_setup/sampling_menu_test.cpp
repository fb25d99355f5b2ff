// The sampling dialog in the main window: made at the first showing, shown from
// its menu item and button, its "&Apply" sent to the device, its section saved;
// and a picture of it on an X server.
#include "app/tools/sampling_setup/sampling_dialog.h"
#include "main_form_fixture.h"
#include "platform/ini_file.h"
#include "support/machine_needs.h"
#include "xvfb_shot.h"
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// Drives the sampling dialog through the running main form and judges it by the calls the fake
// link recorded. Menu cases start the form, clear or preset state, and act on the dialog through
// WithDialog. The picture is made by two cases in two processes: one runs the test executable
// again under Xvfb, the other shows the dialog there and saves the shot, the path passing through
// the environment.
class SamplingMenu : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        link.ReportFactoryRecords();
    }
    // Triggers Item; the modal dialog it opens gets Act from inside its own loop.
    void WithDialog(const QString& Item, const std::function<void(TZeSamplForm&)>& Act)
    {
        bool seen = false;
        // Must be queued before the trigger, which returns only once the dialog has closed; so Act
        // has to end the dialog. A failed assertion here leaves only the lambda, and seen then
        // stays false.
        QTimer::singleShot(0, form, [&] {
            auto* d = qobject_cast<TZeSamplForm*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            seen = true;
            Act(*d);
        });
        form->Item(Item)->trigger();
        EXPECT_TRUE(seen);
    }
};

TEST_F(SamplingMenu, MadeAtStartAndItsItemsWork)
{
    TForm1* f = Started();
    ASSERT_NE(ZeSamplForm(), nullptr);
    for (const char* n : {"miSamplSetup", "sbSmplStp"}) {
        EXPECT_TRUE(f->Item(n)->isEnabled()) << n;
        EXPECT_FALSE(f->PendingItems().contains(n)) << n;
    }
    // Drops the start-up traffic, so that what is listed below comes from the dialog alone.
    link.ClearCalls();
    WithDialog("sbSmplStp", [](TZeSamplForm& d) { d.bCancel->click(); });
    EXPECT_TRUE(link.TrafficNames().isEmpty()) << "Cancel sends nothing";

    ZmWin->VarPar.Waveform = wfCw;
    WithDialog("miSamplSetup", [](TZeSamplForm& d) {
        EXPECT_EQ(d.pcWform->currentIndex(), 0);
        d.pcWform->setCurrentIndex(1);
        d.bApply->click();
    });
    const QStringList sent = link.TrafficNames();
    ASSERT_EQ(link.Count("send_wfrm_all"), 1);
    EXPECT_EQ(link.CallsOf("send_wfrm_all")[0].Args[0], wfRectified) << "the waveform of the page";
    EXPECT_FALSE(sent.contains("zm_set_avrg")) << "averaging and rate go only in CW";
    // Presence is asserted before order because indexOf gives -1 for a missing name, and -1 would
    // pass as earlier than any call.
    ASSERT_TRUE(sent.contains("cnt_set")) << sent.join(',').toStdString();
    ASSERT_TRUE(sent.contains("send_wfrm_all")) << sent.join(',').toStdString();
    EXPECT_LT(sent.indexOf("cnt_set"), sent.indexOf("send_wfrm_all"));
    CloseWith(NoSave);
}

TEST_F(SamplingMenu, CwApplySendsAveragingRateCounterThenTheSignalSetup)
{
    TForm1* f = Started();
    ZmWin->VarPar.Waveform = wfCw;
    link.ClearCalls();
    WithDialog("miSamplSetup", [](TZeSamplForm& d) { d.bApply->click(); });
    const QStringList sent = link.TrafficNames();
    for (const char* n : {"zm_set_avrg", "fre_zelto", "cnt_set", "send_wfrm_all"})
        ASSERT_TRUE(sent.contains(n)) << n << ": " << sent.join(',').toStdString();
    EXPECT_LT(sent.indexOf("zm_set_avrg"), sent.indexOf("fre_zelto"));
    EXPECT_LT(sent.indexOf("fre_zelto"), sent.indexOf("cnt_set"));
    EXPECT_LT(sent.indexOf("cnt_set"), sent.indexOf("send_wfrm_all"));
    EXPECT_EQ(link.CallsOf("fre_zelto")[0].Args[0], 75);
    (void)f;
    CloseWith(NoSave);
}

TEST_F(SamplingMenu, SectionIsReadAtStartAndWrittenWithTheSetup)
{
    WriteIni("[ZeSamplForm]\r\nTop=-20\r\nLeft=140\r\n");
    Started();
    ASSERT_NE(ZeSamplForm(), nullptr);
    // The stored Top of -20 is not taken as it stands, while Left=140 is; the corrected 50 is also
    // what gets saved.
    EXPECT_EQ(ZeSamplForm()->y(), 50);
    EXPECT_EQ(ZeSamplForm()->x(), 140);
    CloseWith(Yes);
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("ZeSamplForm", "Top", -1), 50);
    EXPECT_EQ(ini.ReadInteger("ZeSamplForm", "Left", -1), 140);
}

TEST(SamplingDialogPictureChild, ShowsTheDialog)
{
    const QString path = xvfbshot::ChildShotPath();
    if (path.isEmpty()) GTEST_SKIP() << "runs as the child of the picture case";
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, false});
    TZeSamplForm d(nullptr);
    d.AssignPointers(&ZmWin->FixPar, &ZmWin->VarPar, &ZmWin->Rectif, &ZmWin->Pulsed, nullptr, nullptr);
    ZmWin->VarPar.Waveform = wfPulsed;
    d.TakeCopies();
    // The shot is cut from the screen at the window's frame, so the dialog has to lie within the
    // 1024 by 768 server screen.
    d.move(40, 40);
    EXPECT_TRUE(xvfbshot::SaveWindowShot(&d, path));
    d.hide();
}

TEST(SamplingDialogPicture, ScreenshotOnAnXServer)
{
    if (!xvfbshot::ChildShotPath().isEmpty()) GTEST_SKIP();
    ZEL_NEEDS(!QStandardPaths::findExecutable("Xvfb").isEmpty(), "Xvfb is not installed");
    const QString path = QStringLiteral(ZEL_ARTEFACT_DIR) + "/sampling_setup_dialog.png";
    // The image is null if the server does not start, or the child fails or runs past 60 seconds;
    // an older picture is deleted first and cannot pass for a new one.
    const QImage img = xvfbshot::ShotOnXvfb("SamplingDialogPictureChild.ShowsTheDialog", path);
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), 200);
    EXPECT_GT(img.height(), 200);
    // Every second pixel is sampled both ways: 400 by 300 gives 30000 samples, of which more than
    // 1500 must differ from the commonest colour.
    EXPECT_GT(xvfbshot::PaintedShare(img), 0.05) << "a painted dialog, not a flat rectangle";
}

} // namespace

// The simulator as a real program on an X server of its own, with the tuner view
// and both results windows open: one sweep against the model, a screenshot kept
// as an artefact, and the windows' sections written at the close.
#include "platform/ini_file.h"
#include "support/program_run.h"
#include "support/xvfb_server.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#if defined(ZESIM_EXE) && defined(ZEL_ARTEFACT_DIR)

namespace {

TEST(ZeSimTunerView, ScreenshotWithTheTunerViewAndBothResultsWindows)
{
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x);
    testenv::ProgramProfile prof;
    ASSERT_TRUE(prof.Make("Quarix/ZeSim"));
    const QString ini = prof.UserFile("ZeSim.ini");
    {
        TIniFile set(ini);
        set.WriteInteger("ZeltoForm", "Width", 1260);
        set.WriteInteger("ZeltoForm", "Height", 1000);
        for (const char* k : {"OpenZeResForm", "OpenZeSmallForm", "OpenTunPicForm"}) set.WriteBool("ZeltoForm", k, true);
        set.WriteInteger("ZeResForm", "Top", 0);
        set.WriteInteger("ZeResForm", "Left", 0);
        set.WriteInteger("ZeSmallForm", "Top", 300);
        set.WriteInteger("ZeSmallForm", "Left", 0);
        set.WriteInteger("TunPic", "Top", 300);
        set.WriteInteger("TunPic", "Left", 260);
        set.WriteInteger("DForm_0", "Top", 420);
        set.WriteInteger("DForm_0", "Left", 0);
        ASSERT_TRUE(set.UpdateFile());
    }
    const testenv::ProgramShot s = x.Shoot(prof, QStringLiteral(ZESIM_EXE), {"--run-sweeps=1"},
                                           QStringLiteral(ZEL_ARTEFACT_DIR) + "/zesim_tuner_view.png", 90000);
    ASSERT_TRUE(s.Ended) << s.Out.constData();
    EXPECT_TRUE(s.Out.contains("screenshot=saved")) << s.Out.constData();
    ASSERT_FALSE(s.Image.isNull());
    EXPECT_EQ(s.Image.size(), QSize(1280, 1024));

    // The three windows were open to the end and wrote their sections.
    TIniFile back(ini);
    for (const char* k : {"OpenZeResForm", "OpenZeSmallForm", "OpenTunPicForm"})
        EXPECT_TRUE(back.ReadBool("ZeltoForm", k, false)) << k;
    for (const char* s : {"ZeResForm", "ZeSmallForm", "TunPic"})
        EXPECT_TRUE(back.ValueExists(QString::fromLatin1(s), QStringLiteral("Left"))) << s;
}

} // namespace

#endif

// The simulator program (its real executable) under a private X server with a window
// manager, typed on and clicked through the server's test extension, as a user
// works with it: the model window's own keys while the model streams.
#include "platform/ini_file.h"
#include "support/program_run.h"
#include "support/xvfb_server.h"
#ifdef ZEL_X_MOUSE
#include "x_mouse.h"
#include "x_program_input.h"
#endif
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#if defined(ZESIM_EXE) && defined(ZEL_X_MOUSE)

namespace {

using Output = testenv::ProgramOutput;

// A new magnitude typed into the model window's "Defined" reflection during a
// run, then Alt+A, the window's "&Apply" (also the main window's "Exit (no
// setup)"): the model takes the value, the records that follow carry it, and the
// program goes on to the end of its run and its close with the setup saved.
TEST(ZeSimModelKeys, AltAInTheModelWindowAppliesItsValuesAndTheProgramGoesOn)
{
    testenv::ProgramProfile prof;
    ASSERT_TRUE(prof.Make("Quarix/ZeSim"));
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ZEL_START_WM_OR_SKIP(x.Server);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    QProcess sim;
    sim.setProcessEnvironment(x.Env(prof.Env(QStringLiteral("xcb"))));
    // The run ends at F9 below, long before its own end.
    sim.start(QStringLiteral(ZESIM_EXE), {"--run-ms=300000", "--show-during-run=edMag", "--quit-save"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    QByteArray out;
    const QRegularExpression at(QStringLiteral("widget=edMag (\\d+) (\\d+)"));
    QRegularExpressionMatch where;
    ASSERT_TRUE(testenv::AwaitOutput(sim, out, 120000, [&] {
        return out.contains("widget=edMag") && (where = at.match(QString::fromUtf8(out))).hasMatch();
    })) << "the magnitude box is not to be clicked\n" << out.constData();
    ASSERT_FALSE(x.FocusMainWindow(sim, out, "ZeSim", 20000).isEmpty()) << out.constData();
    x.Input.Click(where.captured(1).toInt(), where.captured(2).toInt());
    testenv::LetRun(sim, out, 500);
    for (const char* k : {"Ctrl+a", "0", "period", "5"}) ASSERT_TRUE(x.Input.Type(k)) << k;
    testenv::LetRun(sim, out, 500);
    ASSERT_TRUE(x.Input.Type("Alt+a"));
    // Records of the applied model (the key is taken at the run's next pass,
    // nothing tells of it outside), then the end of the run.
    testenv::LetRun(sim, out, 3000);
    ASSERT_EQ(sim.state(), QProcess::Running) << "the program ended at Alt+A\n" << out.constData();
    ASSERT_TRUE(x.Input.Type("F9"));
    EXPECT_TRUE(testenv::FinishProgram(sim, out, 60000)) << out.constData();
    const Output o(out);
    EXPECT_EQ(o["close"], "Saved") << out.constData();
    EXPECT_NEAR(Output::Fields(o["last_result"])["mag"], 0.5, 0.01) << out.constData();
    TIniFile set(prof.UserFile("ZeSim.ini"));
    EXPECT_EQ(set.ReadString("Model", "RhoMag", QString()), "0.5");
}

} // namespace

#endif

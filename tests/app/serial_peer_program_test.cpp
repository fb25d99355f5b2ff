// End to end as the README has a newcomer do it: the serial device peer program
// started first, the COM-port program on the path it printed with --port=PATH,
// both real processes, and the monitor program on the published text. The
// program is given test switches only to end by itself.
#include "common/test_switches.h"
#include "platform/ini_file.h"
#include "support/program_run.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <ostream>

#if defined(KA_RS_EXE) && defined(TOOL_RS_EXE) && defined(ZM_DDE_CLIENT_EXE) && defined(SERIAL_DEVICE_PEER_EXE) && \
    defined(ZEL_README)

namespace {

using Output = testenv::ProgramOutput;

struct Edition {
    const char* Exe;
    const char* Readme;    // how the README starts it
    const char* IniName;
    const char* Service;   // the DDE service: the program's name
    bool PeerEndsBySignal; // else by the end of its input
    bool HasDisplays;      // the service edition has none, but its results window
};

void PrintTo(const Edition& E, std::ostream* Os) { *Os << E.Service; }

const Edition Editions[] = {
    {KA_RS_EXE, "build/programs/Ka_rs --port=", "Ka_rs.ini", "Ka_rs", false, true},
    {TOOL_RS_EXE, "build/programs/Tool_rs --port=", "KaTool_rs.ini", "Tool_rs", true, false},
};

QString ReadmeText()
{
    QFile f(QStringLiteral(ZEL_README));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class SerialPeerProgram : public ::testing::TestWithParam<Edition> {};

TEST(Readme, GivesTheCommandsThatTheseTestsRun)
{
    const QString readme = ReadmeText();
    ASSERT_FALSE(readme.isEmpty());
    EXPECT_TRUE(readme.contains(QLatin1String("\nbuild/tests/peers/serial/serial_device_peer ")));
    for (const Edition& e : Editions) EXPECT_TRUE(readme.contains(QLatin1String(e.Readme))) << e.Readme;
}

// In its one section on them, as the names stand in the code.
TEST(Readme, NamesEveryTestSwitch)
{
    const QString readme = ReadmeText();
    const qsizetype from = readme.indexOf(QLatin1String("\n## Test switches"));
    ASSERT_GE(from, 0);
    const QString section = readme.mid(from, readme.indexOf(QLatin1String("\n## "), from + 1) - from);
    for (QString n : TestSwitchNames()) {
        if (n.endsWith(QLatin1Char('='))) n.chop(1);
        EXPECT_TRUE(section.contains(QLatin1Char('`') + n)) << n.toStdString();
    }
}

TEST_P(SerialPeerProgram, ShowsAndPublishesThePeersValuesAndTheSetupKeepsThePort)
{
    const Edition& e = GetParam();
    testenv::ProgramProfile prof;
    ASSERT_TRUE(prof.Make("Quarix/ZelSoft"));
    {
        // What a user sets in the windows: "DDE Server" on, at every record, and a
        // Mag display; the setup names another COM port than the one given.
        TIniFile set(prof.UserFile(QString::fromLatin1(e.IniName)));
        set.WriteBool("ZeltoForm", "miDdeOn", true);
        set.WriteInteger("ZeltoForm", "DdeWait_ms", 0);
        set.WriteInteger("DForm_0", "DsplTyp", 0);
        set.WriteInteger("RS232", "PortNum", 4);
        ASSERT_TRUE(set.UpdateFile());
    }
    const QString client = prof.Dir.filePath("ZmDdeClient");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZM_DDE_CLIENT_EXE), client));
    {
        TIniFile set(prof.Dir.filePath("ZmDde.ini"));
        set.WriteString("ZmDde", "cbServer.Text", e.Service);
        set.WriteInteger("ZmDde", "rgConnectMode.ItemIndex", 1);  // "Auto"
        ASSERT_TRUE(set.UpdateFile());
    }

    // The first command: the peer, as the README has it (no options).
    QProcess dev;
    dev.setProcessEnvironment(prof.Env());
    dev.start(QStringLiteral(SERIAL_DEVICE_PEER_EXE), {});
    ASSERT_TRUE(dev.waitForStarted(10000));
    ASSERT_TRUE(dev.waitForReadyRead(10000));
    QByteArray devOut;
    while (!devOut.contains('\n') && dev.waitForReadyRead(10000)) devOut += dev.readAll();
    devOut += dev.readAll();
    const QString path = QString::fromUtf8(devOut.left(devOut.indexOf('\n'))).trimmed();
    ASSERT_TRUE(path.startsWith(QLatin1String("/dev/pts/"))) << devOut.constData();

    // The second: the program on the printed path; the test switches end it.
    QProcess prog, mon;
    prog.setProcessEnvironment(prof.Env());
    mon.setProcessEnvironment(prof.Env());
    prog.start(QString::fromLatin1(e.Exe),
               {"--port=" + path, "--wait-dde-client=20000", "--run-ms=2500", "--quit-save"});
    ASSERT_TRUE(prog.waitForStarted(10000));
    QByteArray out, monOut;
    bool monStarted = false;
    const bool ended = testenv::FinishProgram(prog, out, 90000, [&] {
        devOut += dev.readAllStandardOutput();
        if (!monStarted && out.contains("dde_server=open")) {
            monStarted = true;
            mon.start(client, {"--open-link", "--quit-after=20"});
        }
        if (monStarted) monOut += mon.readAllStandardOutput();
    });
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_EQ(prog.exitCode(), 0);
    ASSERT_TRUE(monStarted) << out.constData();
    ASSERT_TRUE(testenv::FinishProgram(mon, monOut, 30000)) << monOut.constData();

    // Ended as a user ends it in a terminal, or as a script closing its input.
    if (e.PeerEndsBySignal) ::kill(pid_t(dev.processId()), SIGTERM);
    else dev.closeWriteChannel();
    ASSERT_TRUE(testenv::FinishProgram(dev, devOut, 10000)) << "the peer must end when told";
    EXPECT_EQ(dev.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(dev.exitCode(), 0);

    const Output o(out);
    EXPECT_EQ(o.Lines.value(0), "test switches: --wait-dde-client=20000 --run-ms=2500 --quit-save")
        << "the first line names the test switches, and --port= is none\n" << out.constData();
    EXPECT_EQ(o["startup"], "done") << out.constData();
    EXPECT_EQ(o["extra_port"], "") << "--port= registers no automation line";
    EXPECT_GT(o["records"].toInt(), 50) << out.constData();
    auto r = Output::Fields(o["last_result"]);
    EXPECT_NEAR(r["f_MHz"], 2450.0, 1e-3) << out.constData();
    EXPECT_NEAR(r["mag"], 0.5, 1e-3);
    EXPECT_NEAR(r["pinc_W"], 100.0, 0.01);
    if (e.HasDisplays) {
        const QString disp = o.Values("display").filter(QRegularExpression("^0 type=0 ")).value(0);
        EXPECT_FALSE(disp.isEmpty()) << out.constData();
        EXPECT_NEAR(disp.section("last_y=", 1).toDouble(), 0.5, 1e-3) << disp.toStdString();
    } else {
        // It shows the results in its "Measurement Results" window, open by default.
        EXPECT_EQ(o.Count("display"), 0u) << out.constData();
        auto w = Output::Fields(o["results_window"]);
        EXPECT_NEAR(w["pFre"], 2450.0, 1e-3) << out.constData();
        EXPECT_NEAR(w["pMag"], 0.5, 1e-3) << out.constData();
    }
    EXPECT_EQ(o["close"], "Saved") << out.constData();

    const Output m(monOut);
    EXPECT_EQ(m.Lines.value(0), "test switches: --open-link --quit-after=20") << monOut.constData();
    EXPECT_GE(m["n_events"].toInt(), 2) << monOut.constData();
    EXPECT_NEAR(m["lbFreq"].toDouble(), 2450.0, 0.01) << monOut.constData();
    EXPECT_NEAR(m["lbMag"].toDouble(), 0.5, 1e-3) << monOut.constData();

    // The peer logged what the program sent: the link test, and the stream's start.
    const Output d(devOut);
    EXPECT_GE(d.IndexOf("frame=36 Serial link test 19"), 0) << devOut.constData();
    EXPECT_GE(d.IndexOf("stream=on"), 0) << devOut.constData();
    // The motor data period: asked at the start-up (65535 asks), never set to the question.
    EXPECT_GE(d.IndexOf("frame=76 XXX 65535"), 0) << devOut.constData();
    EXPECT_LT(d.IndexOf("frame=76 XXX 32768"), 0) << devOut.constData();

    // The given port was this run's, COM1 ahead of the system's ports, and the
    // setup saved it as usual.
    TIniFile back(prof.UserFile(QString::fromLatin1(e.IniName)));
    EXPECT_EQ(back.ReadInteger("RS232", "PortNum", -1), 0);
    // The period shown and saved is the device's own.
    EXPECT_EQ(back.ReadInteger("ZmKaStp1", "MotRefreshMs", -1), 1000);
}

// Both device peers tell their options, and a newcomer's mistyped option points there.
TEST(DevicePeers, AnswerHelpAndPointToItOnAnUnknownOption)
{
    QStringList peers{QStringLiteral(SERIAL_DEVICE_PEER_EXE)};
#ifdef CAN_DEVICE_PEER_EXE
    peers << QStringLiteral(CAN_DEVICE_PEER_EXE);
#endif
    for (const QString& exe : peers) {
        SCOPED_TRACE(exe.toStdString());
        QProcess p;
        p.start(exe, {"--help"});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.startsWith(QLatin1String("usage: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("--log FILE"))) << text.toStdString();
    }
    QProcess p;
    p.start(QStringLiteral(SERIAL_DEVICE_PEER_EXE), {"--no-such-option", "1"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("see --help"));
}

INSTANTIATE_TEST_SUITE_P(Editions, SerialPeerProgram, ::testing::ValuesIn(Editions),
                         [](const auto& I) { return std::string(I.param.Service); });

} // namespace

#endif

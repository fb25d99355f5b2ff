// End to end: the real CAN programs, started as processes in a temporary
// profile, against the device peer program with three nodes on Qt's virtual
// CAN bus (loopback). Node k measures at 2450 + k - 1 MHz, so the output shows
// whose records arrived.
#include "platform/ini_file.h"
#include "support/machine_needs.h"
#include "support/program_run.h"
#include "support/xvfb_server.h"
#include "x_window_grab.h"
#ifdef ZEL_X_MOUSE
#include "x_mouse.h"
#include "x_program_input.h"
#endif
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <map>

#if defined(KA_CAN_EXE) && defined(TOOL_CAN_EXE) && defined(CAN_DEVICE_PEER_EXE) && defined(ZM_DDE_CLIENT_EXE)

namespace {

using Output = testenv::ProgramOutput;

quint16 FreePort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : quint16(0);
}

class CanProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
        ASSERT_TRUE(prof.Make("Quarix/ZelSoft"));
        const quint16 port = FreePort();
        ASSERT_NE(port, 0);
        url = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(port);
        StartPeer("1,2,3");
    }
    // The device peer with these nodes on the bus (a second call after the first
    // peer ended: the bus's server comes back).
    void StartPeer(const QString& Nodes, const QStringList& More = {})
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
        }
        peer.start(QStringLiteral(CAN_DEVICE_PEER_EXE), QStringList{"--bus", url, "--nodes", Nodes, "--rate", "100"} + More);
        ASSERT_TRUE(peer.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("ready") && peer.waitForReadyRead(10000)) out += peer.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << peer.readAllStandardError().constData();
    }
    void TearDown() override
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
        }
    }
    QString UserFile(const QString& Name) const { return prof.UserFile(Name); }
    // The adapter on the virtual bus, the device list of three, a Mag display.
    void WriteSetup(const QString& IniName, bool ListWindow, const QByteArray& List = "1 2 3")
    {
        {
            TIniFile set(UserFile(IniName));
            set.WriteString("CanBus", "PcanPlugin", "virtualcan");
            set.WriteString("CanBus", "PcanInterface", url);
            set.WriteBool("ZeltoForm", "OpenVerudAveForm", ListWindow);
            set.WriteBool("ZeltoForm", "miDdeOn", true);
            set.WriteInteger("ZeltoForm", "DdeWait_ms", 0);
            set.WriteInteger("DForm_0", "DsplTyp", 0);
            ASSERT_TRUE(set.UpdateFile());
        }
        QFile list(UserFile("ZeltoList.cfg"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[ZeltoList]\r\nZELTO_LIST=" + List + "\r\n");
    }

    testenv::ProgramProfile prof;
    QString url;
    QProcess peer;
};

} // namespace

#if defined(ZEL_README) && defined(ZEL_BUILD_DIR)
namespace {

// The commands of the README's CAN section, as a newcomer copies them: the
// lines of its first code block, without their comments.
QStringList ReadmeCanCommands()
{
    QFile f(QStringLiteral(ZEL_README));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype from = text.indexOf(QLatin1String("\n## Trying Ka_can and Tool_can without a device\n"));
    if (from < 0) return {};
    const qsizetype open = text.indexOf(QLatin1String("\n```\n"), from);
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1String("\n```"), open + 4);
    if (close < 0 || text.indexOf(QLatin1String("\n## "), from + 1) < close) return {};
    QStringList out;
    for (QString line : text.mid(open + 5, close - open - 5).split(QLatin1Char('\n'))) {
        line = line.section(QLatin1Char('#'), 0, 0).trimmed();
        if (!line.isEmpty()) out << line;
    }
    return out;
}

// A command line split at blanks, its program (relative to the repository, where
// the build folder is "build/") given as the path in this build.
QStringList InThisBuild(const QString& Command)
{
    QStringList w = Command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!w.isEmpty() && w[0].startsWith(QLatin1String("build/")))
        w[0] = QStringLiteral(ZEL_BUILD_DIR) + w[0].mid(5);
    return w;
}

} // namespace

// Exactly what the README says, in a profile that holds no file yet: the peer,
// then Ka_can on the bus the peer printed. The test switches only run and end it.
TEST(CanReadme, TheCommandsAsWrittenShowThePeersValuesInTheDisplayWindow)
{
    ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
    const QStringList commands = ReadmeCanCommands();
    ASSERT_EQ(commands.size(), 2) << commands.join('\n').toStdString();
    const QStringList peerCmd = InThisBuild(commands[0]);
    const QStringList progCmd = InThisBuild(commands[1]);
    ASSERT_EQ(peerCmd.size(), 1) << "the peer as it stands, without options: " << commands[0].toStdString();
    EXPECT_EQ(progCmd.value(0), QStringLiteral(KA_CAN_EXE));
    ASSERT_EQ(progCmd.filter(QRegularExpression("^--bus=.")).size(), 1) << commands[1].toStdString();

    testenv::ProgramProfile prof;
    ASSERT_TRUE(prof.Make("Quarix/ZelSoft"));
    QProcess peer;
    peer.setProcessEnvironment(prof.Env());
    peer.start(peerCmd[0], {});
    ASSERT_TRUE(peer.waitForStarted(10000)) << peerCmd[0].toStdString();
    QByteArray peerOut;
    while (!peerOut.contains("ready\n") && peer.waitForReadyRead(10000)) peerOut += peer.readAllStandardOutput();
    ASSERT_TRUE(peerOut.contains("ready\n")) << peerOut.constData() << peer.readAllStandardError().constData();
    // The bus it printed first, where the README's example stands.
    const QString bus = QString::fromUtf8(peerOut.left(peerOut.indexOf('\n'))).trimmed();
    ASSERT_TRUE(bus.startsWith(QLatin1String("virtualcan:tcp://127.0.0.1:"))) << peerOut.constData();

    QProcess ka;
    ka.setProcessEnvironment(prof.Env());
    // The README's arguments with the bus the peer printed where its example stands.
    QStringList args = progCmd.mid(1);
    for (QString& a : args)
        if (a.startsWith(QLatin1String("--bus="))) a = "--bus=" + bus;
    ka.start(progCmd[0], args + QStringList{"--run-ms=2500", "--quit-save"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(testenv::FinishProgram(ka, out, 90000)) << out.constData();
    peer.kill();
    peer.waitForFinished(5000);
    EXPECT_EQ(ka.exitCode(), 0);
    const Output o(out);
    EXPECT_EQ(o["startup"], "done") << out.constData();
    EXPECT_GT(o["records"].toInt(), 20) << out.constData();
    auto r = Output::Fields(o["last_result"]);
    EXPECT_NEAR(r["f_MHz"], 2450.0, 1e-3) << out.constData();
    EXPECT_NEAR(r["mag"], 0.3, 1e-3) << out.constData();
    EXPECT_NEAR(r["pinc_W"], 1000.0, 0.5) << out.constData();
    // The display window of a new setup (a Mag display) drew the device's magnitude.
    const QString disp = o.Values("display").filter(QRegularExpression("^0 type=0 ")).value(0);
    ASSERT_FALSE(disp.isEmpty()) << out.constData();
    EXPECT_GT(disp.section("points=", 1).section(' ', 0, 0).toInt(), 0) << disp.toStdString();
    EXPECT_NEAR(disp.section("last_y=", 1).toDouble(), 0.3, 1e-3) << disp.toStdString();
    EXPECT_EQ(o["close"], "Saved") << out.constData();

    // The setup keeps its own adapter mapping; the device's own motor period was saved.
    TIniFile back(prof.UserFile("Ka_can.ini"));
    EXPECT_EQ(back.ReadString("CanBus", "PcanPlugin", ""), "socketcan");
    EXPECT_EQ(back.ReadInteger("ZmKaStp1", "MotRefreshMs", -1), 1000);
}
#endif

TEST_F(CanProgram, KaCanFindsThreeDevicesMeasuresSwitchesAndPublishes)
{
    WriteSetup("Ka_can.ini", true);
    const QString client = prof.Dir.filePath("ZmDdeClient");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZM_DDE_CLIENT_EXE), client));
    {
        TIniFile set(prof.Dir.filePath("ZmDde.ini"));
        set.WriteString("ZmDde", "cbServer.Text", "Ka_can");
        set.WriteInteger("ZmDde", "rgConnectMode.ItemIndex", 1);
        set.WriteInteger("ZmDde", "rgDelim.ItemIndex", 0);
        ASSERT_TRUE(set.UpdateFile());
    }
    QProcess ka, mon;
    ka.setProcessEnvironment(prof.Env());
    mon.setProcessEnvironment(prof.Env());
    ka.start(QStringLiteral(KA_CAN_EXE),
             {"--wait-dde-client=20000", "--run-ms=1500", "--switch-to=2", "--quit-save"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out, monOut;
    bool monStarted = false;
    const bool ended = testenv::FinishProgram(ka, out, 90000, [&] {
        if (!monStarted && out.contains("dde_server=open")) {
            monStarted = true;
            mon.start(client, {"--open-link", "--quit-after=1"});
        }
        if (monStarted) monOut += mon.readAllStandardOutput();
    });
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_EQ(ka.exitCode(), 0);
    const Output o(out);
    EXPECT_EQ(o["startup"], "done") << out.constData();
    EXPECT_EQ(o["devices"], "3 selected=1 addr=1") << out.constData();
    EXPECT_EQ(o["selected"], "2 addr=2") << out.constData();

    // The first run shows device 1, the second device 2: records of the selected device only.
    const QStringList results = o.Values("last_result");
    ASSERT_EQ(results.size(), 2) << out.constData();
    EXPECT_NEAR(Output::Fields(results[0])["f_MHz"], 2450.0, 1e-3) << out.constData();
    EXPECT_NEAR(Output::Fields(results[1])["f_MHz"], 2451.0, 1e-3) << out.constData();
    for (const QString& r : results) {
        auto f = Output::Fields(r);
        EXPECT_NEAR(f["mag"], 0.3, 1e-3);
        EXPECT_NEAR(f["pha"], -45.0, 0.05);
        EXPECT_NEAR(f["pinc_W"], 1000.0, 0.5);
    }
    const QStringList records = o.Values("records");
    ASSERT_EQ(records.size(), 2);
    EXPECT_GT(records[0].toInt(), 20) << out.constData();
    EXPECT_GT(records[1].toInt(), 20) << out.constData();
    // The Mag display's trace holds the device's magnitude.
    bool display = false;
    for (const QString& d : o.Values("display"))
        if (d.startsWith("0 type=0")) {
            display = true;
            EXPECT_NEAR(d.section("last_y=", 1).toDouble(), 0.3, 1e-3) << d.toStdString();
        }
    EXPECT_TRUE(display) << out.constData();
    EXPECT_EQ(o["close"], "Saved");

    // The monitor received the published values of the selected device.
    ASSERT_TRUE(monStarted) << out.constData();
    ASSERT_TRUE(testenv::FinishProgram(mon, monOut, 30000)) << monOut.constData();
    const Output m(monOut);
    EXPECT_NEAR(m["lbMag"].toDouble(), 0.3, 1e-3) << monOut.constData();

    // The close saved the CAN keys, the selection and the list window's section.
    TIniFile back(UserFile("Ka_can.ini"));
    EXPECT_EQ(back.ReadInteger("ZeltoForm", "ZmIndex", -1), 2);
    EXPECT_EQ(back.ReadInteger("ZeltoForm", "CanSpeed", -1), 5);
    EXPECT_TRUE(back.ReadBool("ZeltoForm", "OpenVerudAveForm", false));
    EXPECT_EQ(back.ReadString("CanBus", "PcanInterface", ""), url);
    EXPECT_GE(back.ReadInteger("VerudAveForm", "Top", -1), 0);
    // The device left by the switch and the one selected at the close have their setups.
    QStringList sections;
    back.ReadSections(sections);
    EXPECT_TRUE(sections.contains("ZmKaStp1")) << sections.join(' ').toStdString();
    EXPECT_TRUE(sections.contains("ZmKaStp2")) << sections.join(' ').toStdString();
}

// The start-up asks the motor data period (65535 asks, any other value sets it)
// and keeps the device's answer: the peer's own 1000 ms, shown and saved.
TEST_F(CanProgram, ToolCanAsksTheMotorPeriodAndSavesTheDevicesOwn)
{
    const QString logPath = prof.Dir.filePath("peer.log");
    StartPeer("1", {"--log", logPath});
    WriteSetup("KaTool_can.ini", false, "1");
    QProcess tool;
    tool.setProcessEnvironment(prof.Env());
    tool.start(QStringLiteral(TOOL_CAN_EXE), {"--idle-ms=100", "--quit-save"});
    ASSERT_TRUE(tool.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(testenv::FinishProgram(tool, out, 90000)) << out.constData();
    EXPECT_EQ(Output(out)["startup"], "done") << out.constData();
    // Every command 76 of the program: the data after the identifier.
    QStringList periods;
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> w = line.trimmed().split(' ');
        if (w.size() == 4 && w[1] == "76") periods << QString::fromLatin1(w[2] + ' ' + w[3]);
    }
    ASSERT_FALSE(periods.isEmpty());
    EXPECT_EQ(periods.first(), "255 255") << "the start-up's question";
    // The setup sent afterwards sets the period it learned: 1000 ms.
    EXPECT_FALSE(periods.contains("0 128")) << periods.join(", ").toStdString();
    for (const QString& p : periods.mid(1)) EXPECT_EQ(p, "232 3");
    TIniFile back(UserFile("KaTool_can.ini"));
    EXPECT_EQ(back.ReadInteger("ZmKaStp1", "MotRefreshMs", -1), 1000);
}

TEST_F(CanProgram, ToolCanStartsOnTheBusWithTheListWindowOnAnXServer)
{
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x);
    WriteSetup("KaTool_can.ini", true);
    // Three devices started on an X server: a sanitized build on a loaded machine
    // takes several times the half minute it takes alone.
    const testenv::ProgramShot shot = x.Shoot(prof, QStringLiteral(TOOL_CAN_EXE), {"--run-ms=500"},
                                              QStringLiteral(ZEL_ARTEFACT_DIR) + "/tool_can_xvfb.png", 240000);
    const QByteArray& out = shot.Out;
    ASSERT_TRUE(shot.Ended) << out.constData();
    const Output o(out);
    EXPECT_EQ(o["devices"], "3 selected=1 addr=1") << out.constData();
    EXPECT_EQ(o["screenshot"], "saved") << out.constData();
    EXPECT_FALSE(shot.Image.isNull());
    EXPECT_GT(o["records"].toInt(), 0) << out.constData();
    EXPECT_EQ(o["close"], "Saved");
    EXPECT_TRUE(QFile::exists(UserFile("KaTool_can.ini")));
}

// A window the program has drawn: more than a few colours (text, a bar), and no
// column left black, as a part the program has not painted stays on Xvfb.
static bool Painted(const QImage& Shot)
{
    if (testenv::DistinctColours(Shot) <= 4) return false;
    for (int x = 0; x < Shot.width(); ++x) {
        bool drawn = false;
        for (int y = 0; y < Shot.height() && !drawn; ++y) drawn = (Shot.pixel(x, y) & 0xFFFFFF) != 0;
        if (!drawn) return false;
    }
    return true;
}

// The start-up's wait windows on a real X server: the first listed device is
// absent (its 2 s stop test shows "Establishing communication (...)..."), then the
// CAN bus dialog comes and is closed, the next two are found, the last listed one
// is absent again ("Checking ZELTO #4 of 4..."). While each long wait runs, the
// server holds a painted window, not a black or empty one.
TEST_F(CanProgram, KaCanStartUpWaitWindowsArePaintedOnAnXServer)
{
    ZEL_NEEDS(testenv::CanGrabXWindows(), "built without the X client library");
    StartPeer("2,3");
    WriteSetup("Ka_can.ini", false, "1 2 3 4");
    // Xvfb servers of other test processes on this machine come and go; a program
    // that could not reach its server at all is started again on a new one.
    std::unique_ptr<testenv::XvfbServer> x;
    QString display;
    QProcess ka;
    for (int attempt = 0; attempt < 3; ++attempt) {
        x = std::make_unique<testenv::XvfbServer>();
        ZEL_START_XVFB_OR_SKIP(*x);
        display = x->Env(QProcessEnvironment()).value("DISPLAY");
        ka.setProcessEnvironment(x->Env(prof.Env("xcb")));
        ka.start(QStringLiteral(KA_CAN_EXE), {"--quit-save"});
        ASSERT_TRUE(ka.waitForStarted(10000));
        if (!ka.waitForFinished(700) || !ka.readAllStandardError().contains("could not connect to display")) break;
    }

    const QString establishing = "Establishing communication (ZELTO #1, Addr=1)...";
    const QString checking = "Checking ZELTO #4 of 4...";
    std::map<QString, int> grabs, painted, lapsed;   // by the message shown
    QString shown;
    QByteArray out;
    bool dialogClosed = false;
    const QString artefacts = QStringLiteral(ZEL_ARTEFACT_DIR);
    QDir().mkpath(artefacts);
    QElapsedTimer every, sinceClose, unpainted;
    every.start();
    sinceClose.start();
    // A window just shown, or uncovered by the dialog that closed, is blank until
    // its next paint, which a loaded machine may take a while to deliver: a lapse
    // is a window of the same showing that was painted and then stays blank for
    // LapseMs, while the wait it stands for runs on.
    constexpr qint64 LapseMs = 1000;
    int paintedShowing = -1;   // the showing (its count of "wait_window=" lines) last seen painted
    bool lapseCounted = false;
    auto showings = [&out] { return int(out.count("wait_window=")); };
    const bool ended = testenv::FinishProgram(ka, out, 120000, [&] {
        if (every.elapsed() < 40) return;
        every.restart();
        const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        for (const QString& l : lines)
            if (l.startsWith("wait_window=")) shown = l.mid(12).trimmed();
        const int showing = showings();
        const testenv::XWindowShot w = testenv::GrabXWindow(display, "Wait please...");
        out += ka.readAllStandardOutput();
        // A window shown while it was grabbed may be the next one: not counted.
        if (w.Found && !shown.isEmpty() && showings() == showing) {
            ++grabs[shown];
            if (Painted(w.Image)) {
                if (painted[shown]++ == 0)
                    w.Image.save(artefacts + (shown == checking ? "/wait_checking.png" : "/wait_establishing.png"));
                paintedShowing = showing;
                unpainted.invalidate();
                lapseCounted = false;
            } else if (paintedShowing == showing) {
                if (!unpainted.isValid()) unpainted.start();
                if (unpainted.elapsed() >= LapseMs && !lapseCounted) {
                    ++lapsed[shown];   // painted once, then no longer
                    lapseCounted = true;
                }
            }
        }
        // The dialog the failed first device opens: closed by its close box (asked
        // again while it stays, as a close sent while it maps may go unheard).
        if ((!dialogClosed || sinceClose.elapsed() > 1000) && testenv::CloseXWindow(display, "CAN Bus Setting")) {
            dialogClosed = true;
            sinceClose.restart();
        }
    });
    ASSERT_TRUE(ended) << out.constData();
    const Output o(out);
    ASSERT_EQ(o.Values("wait_window").value(0), establishing)
        << "exit " << ka.exitCode() << " " << out.constData() << ka.readAllStandardError().constData();
    EXPECT_TRUE(o.Values("wait_window").contains(checking)) << out.constData();
    EXPECT_TRUE(dialogClosed);
    EXPECT_EQ(o["devices"], "2 selected=1 addr=2") << out.constData();
    EXPECT_GT(grabs[establishing], 0) << out.constData();
    EXPECT_GT(painted[establishing], 0) << "grabbed " << grabs[establishing] << " times, never painted";
    EXPECT_GT(grabs[checking], 0) << out.constData();
    EXPECT_GT(painted[checking], 0) << "grabbed " << grabs[checking] << " times, never painted";
    EXPECT_EQ(lapsed[establishing], 0);
    EXPECT_EQ(lapsed[checking], 0);
    EXPECT_EQ(o["close"], "Saved");
}

// The bus's server goes away during a run (the peer that hosts Qt's virtual bus
// ends) and comes back: the user is told once, and after Pause and Run the
// records come again, without the CAN bus dialog.
TEST_F(CanProgram, KaCanTellsALostAdapterOnceAndRunsAgainAfterItCameBack)
{
    StartPeer("1");
    WriteSetup("Ka_can.ini", false, "1");
    QProcess ka;
    ka.setProcessEnvironment(prof.Env());
    // A run, then the same device selected again and a second run.
    ka.start(QStringLiteral(KA_CAN_EXE), {"--run-ms=5000", "--switch-to=1", "--quit-save"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer since;
    enum { Starting, Running, Gone, Back } stage = Starting;
    const bool ended = testenv::FinishProgram(ka, out, 120000, [&] {
        switch (stage) {
        case Starting:
            if (out.contains("startup=done")) {
                stage = Running;
                since.start();
            }
            break;
        case Running:
            if (since.elapsed() > 1500) {
                peer.kill();
                peer.waitForFinished(5000);
                stage = Gone;
                since.restart();
            }
            break;
        case Gone:
            if (since.elapsed() > 1000) {
                StartPeer("1");
                stage = Back;
            }
            break;
        case Back: break;
        }
    });
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_EQ(stage, Back) << out.constData();
    const Output o(out);
    EXPECT_EQ(o["devices"], "1 selected=1 addr=1") << out.constData();
    int told = 0;
    for (const QString& m : o.Values("message"))
        if (m.contains("COMMUNICATION FAIL")) ++told;
    EXPECT_EQ(told, 1) << out.constData();
    const QStringList records = o.Values("records");
    ASSERT_EQ(records.size(), 2) << out.constData();
    EXPECT_GT(records[0].toInt(), 20) << out.constData();
    EXPECT_GT(records[1].toInt(), 100) << "no records after Run again: " << out.constData();
    EXPECT_EQ(o["close"], "Saved");
}

#ifdef ZEL_X_MOUSE
// During a run the windows' commands go out between records and get their
// answers: the user clicks, on the real windows under Xvfb, "T1" (a single tune),
// "Fetch", "Read Stubs" and, last, "Stop Zelto", which ends the run with the
// device stopped. (The stub buttons are disabled during a run in the CAN build.)
TEST_F(CanProgram, KaCanCommandsDuringARunReachTheDeviceAndStopEndsIt)
{
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x, 1600, 1200);
    const QProcessEnvironment env = x.Env(prof.Env("xcb"));
    XMouse mouse;
    ASSERT_TRUE(mouse.Open(env.value("DISPLAY"))) << mouse.Error().toStdString();
    const QString logPath = prof.Dir.filePath("peer.log");
    StartPeer("1", {"--log", logPath});
    WriteSetup("Ka_can.ini", false, "1");
    {
        TIniFile set(UserFile("Ka_can.ini"));
        PlaceWindowsSideBySide(set);
        ASSERT_TRUE(set.UpdateFile());
    }
    // The frames of the PC that reached node 1, as "identifier bytes...".
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QList<QList<int>> frames;
    QByteArray partial;
    auto readLog = [&] {
        partial += log.readAll();
        int nl;
        while ((nl = int(partial.indexOf('\n'))) >= 0) {
            QList<int> f;
            for (const QByteArray& n : partial.left(nl).split(' ')) f << n.toInt();
            frames << f;
            partial.remove(0, nl + 1);
        }
    };
    auto is = [](const QList<int>& F, int Id, int Cmd) { return F.size() >= 2 && F[0] == Id && F[1] == Cmd; };
    // What each click must bring to the device, in turn: function 17 code 2 (one
    // tuning step), 16/39 (fetch), 22/74 (read the stubs), 10/18 (stop).
    struct Step { const char* Control; int Id, Cmd; };
    const std::vector<Step> steps = {
        {"sbTune1", 17, 2}, {"bFetch", 16, 39}, {"bReadStubs", 22, 74}, {"sbZmStop", 10, 18}};
    QStringList names;
    for (const Step& st : steps) names << st.Control;

    QProcess ka;
    ka.setProcessEnvironment(env);
    ka.start(QStringLiteral(KA_CAN_EXE), {"--run-ms=60000", "--show-during-run=" + names.join(','), "--quit-save"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    XClickSteps clicks(mouse, names);
    const bool ended = testenv::FinishProgram(ka, out, 120000, [&] {
        readLog();
        clicks.Look(out, size_t(frames.size()), [&](size_t Step, size_t Entry) {
            return is(frames[int(Entry)], steps[Step].Id, steps[Step].Cmd);
        });
    });
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_EQ(ka.exitCode(), 0);
    ASSERT_TRUE(clicks.Missing().isEmpty()) << clicks.Missing().toStdString() << " cannot be clicked\n"
                                            << out.constData();
    // Each click's command reached the device, in the order clicked, while it streamed.
    ASSERT_EQ(clicks.Reached().size(), steps.size())
        << "the device got the commands up to " << (clicks.Next() < steps.size() ? steps[clicks.Next()].Control : "")
        << "\n" << out.constData();
    const Output o(out);
    // ... and got its answer.
    const QStringList status = o.Values("trg_status");
    EXPECT_TRUE(status.contains("\"Fetch\" OK")) << out.constData();
    EXPECT_TRUE(status.contains("\"Read Stubs\" OK")) << out.constData();
    EXPECT_TRUE(o.Values("notice").contains("ZELTO Stop OK")) << out.constData();
    EXPECT_FALSE(out.contains("command fail")) << out.constData();
    EXPECT_FALSE(out.contains("Start measurement first")) << out.constData();
    // Stop ended the run long before its 60 s, and nothing started the device again.
    EXPECT_LT(clicks.RunTime().elapsed(), 50000) << out.constData();
    readLog();
    for (int i = int(clicks.Reached().back()); i < int(frames.size()); ++i)
        EXPECT_FALSE(is(frames[i], 16, 12) || is(frames[i], 16, 17)) << "a start after the stop, frame " << i;
    EXPECT_GT(o["records"].toInt(), 20) << out.constData();
    EXPECT_EQ(o["close"], "Saved") << out.constData();
}
#endif

#if defined(ZEL_X_MOUSE) && defined(ZEL_HAVE_XCB)
namespace {

// The key is acted on at the nodes' record time-out in a run (their motor
// time-out, 1.5 s); a program that holds it back acts only at the next X event,
// which does not come before this deadline: generous, so that a loaded machine
// cannot make a heeded key look unheeded.
constexpr int HeedDeadlineMs = 60000;

// The frames of the PC that reached the peer, as its log has them ("identifier
// bytes...", one line each).
class PeerLog {
public:
    explicit PeerLog(const QString& Path) : file_(Path) {}
    bool Open() { return file_.open(QIODevice::ReadOnly); }
    int Size()
    {
        Read();
        return int(frames_.size());
    }
    // Whether node 1 got a start (function 16, code 12 or 17) from frame From on.
    bool StartSince(int From)
    {
        Read();
        for (int i = From; i < int(frames_.size()); ++i)
            if (frames_[i].size() >= 2 && frames_[i][0] == 16 && (frames_[i][1] == 12 || frames_[i][1] == 17)) return true;
        return false;
    }

private:
    void Read()
    {
        partial_ += file_.readAll();
        for (int nl; (nl = int(partial_.indexOf('\n'))) >= 0; partial_.remove(0, nl + 1)) {
            QList<int> f;
            for (const QByteArray& n : partial_.left(nl).split(' ')) f << n.toInt();
            frames_ << f;
        }
    }
    QFile file_;
    QByteArray partial_;
    QList<QList<int>> frames_;
};

// How the node goes during a run.
enum class NodeFault {
    None,         // it keeps streaming: the key is acted on as always
    Silent,       // it stops answering and sending
    PowerCycled,  // it is off for a second and comes back stopped
    LostBus,      // the bus's server goes away (the adapter is lost)
};

class CanProgramSilence : public CanProgram, public ::testing::WithParamInterface<NodeFault> {};

} // namespace

// During a run the node falls silent, or the bus is lost and the program's
// warning about it acknowledged, and while the program sits in a record wait the
// user presses F9: the run ends within a record time-out, with no X event after
// the key. Once the node is back, a second F9 starts it again. With a node that
// keeps streaming the same key shows the case's own steps work.
TEST_P(CanProgramSilence, RunPauseKeyDuringARecordWaitEndsTheRunWithinARecordTimeOut)
{
    const NodeFault fault = GetParam();
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    const QString logPath = prof.Dir.filePath("peer.log");
    StartPeer("1", {"--log", logPath});
    WriteSetup("Ka_can.ini", false, "1");
    QProcess ka;
    ka.setProcessEnvironment(x.Env(prof.Env("xcb")));
    ka.start(QStringLiteral(KA_CAN_EXE), {"--run-ms=120000", "--show-during-run=sbZmStop"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    // Once 20 records are in, the program tells where its controls are.
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 120000, [&] { return out.contains("widget=sbZmStop"); }))
        << out.constData();
    const QString title = x.FocusMainWindow(ka, out, "ZelSoft for ZELTO", 20000);
    ASSERT_FALSE(title.isEmpty()) << out.constData();
    auto runEnded = [&] { return out.contains("records="); };
    ASSERT_FALSE(runEnded()) << out.constData();

    switch (fault) {
    case NodeFault::None: break;
    case NodeFault::Silent: peer.write("silent 1\n"); break;
    case NodeFault::PowerCycled:
        peer.write("silent 1\n");
        testenv::LetRun(ka, out, 1000);
        peer.write("restart 1\n");
        break;
    case NodeFault::LostBus:
        peer.kill();
        peer.waitForFinished(5000);
        break;
    }
    // A record time-out has passed (the lost bus told, and the warning answered):
    // the key comes in the middle of the next record wait.
    const char* const told = fault == NodeFault::LostBus ? "COMMUNICATION FAIL" : "panel0=COM Timeout";
    if (fault != NodeFault::None) {
        ASSERT_TRUE(testenv::AwaitOutput(ka, out, 30000, [&] { return out.contains(told); })) << out.constData();
    }
    testenv::LetRun(ka, out, fault == NodeFault::LostBus ? 1000 : 300);
    ASSERT_FALSE(runEnded()) << out.constData();
    ASSERT_TRUE(x.Input.Type("F9"));
    const QString unheeded = x.Unheeded(ka, out, HeedDeadlineMs, runEnded);
    EXPECT_TRUE(unheeded.isEmpty()) << unheeded.toStdString() << "\n" << out.constData();
    EXPECT_LE(Output(out).Count("records"), 1u) << out.constData();

    if (unheeded.isEmpty()) {
        // The node is back (its bus too), and Run starts it again.
        QString backLog = logPath;
        if (fault == NodeFault::Silent) peer.write("talk 1\n");
        if (fault == NodeFault::LostBus) {
            backLog = prof.Dir.filePath("peer_back.log");
            StartPeer("1", {"--log", backLog});
        }
        PeerLog log(backLog);
        ASSERT_TRUE(log.Open());
        testenv::LetRun(ka, out, 1000);
        const int atRun = log.Size();
        ASSERT_TRUE(x.Input.Type("F9"));
        EXPECT_TRUE(testenv::AwaitOutput(ka, out, 20000, [&] { return log.StartSince(atRun); }))
            << "no start of the node after Run\n" << out.constData();
    }
    if (ka.state() != QProcess::NotRunning) {
        // The window manager's close ends the program, its question answered by default.
        EXPECT_TRUE(x.CloseMainWindow("ZelSoft for ZELTO"));
        EXPECT_TRUE(testenv::FinishProgram(ka, out, 30000)) << out.constData();
    }
    EXPECT_EQ(ka.exitCode(), 0) << out.constData();
    EXPECT_TRUE(Output(out).Lines.contains("message=Terminate ZelSoft?")) << out.constData();
}

static std::string NodeFaultName(const ::testing::TestParamInfo<NodeFault>& I)
{
    static const char* const names[] = {"Streaming", "Silent", "PowerCycled", "LostBus"};
    return names[int(I.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryFault, CanProgramSilence,
                         ::testing::Values(NodeFault::None, NodeFault::Silent, NodeFault::PowerCycled,
                                           NodeFault::LostBus),
                         NodeFaultName);

// F9 and, a moment later, F9 again, both while the run sits in a record wait of a
// silent node: the run pauses, and the second key, which came while that pause
// was still to come, starts it again after it.
TEST_F(CanProgram, RunPauseTwiceDuringARecordWaitPausesThenRunsAgain)
{
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    const QString logPath = prof.Dir.filePath("peer.log");
    StartPeer("1", {"--log", logPath});
    WriteSetup("Ka_can.ini", false, "1");
    QProcess ka;
    ka.setProcessEnvironment(x.Env(prof.Env("xcb")));
    ka.start(QStringLiteral(KA_CAN_EXE), {"--run-ms=120000", "--show-during-run=sbZmStop"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 120000, [&] { return out.contains("widget=sbZmStop"); }))
        << out.constData();
    ASSERT_FALSE(x.FocusMainWindow(ka, out, "ZelSoft for ZELTO", 20000).isEmpty()) << out.constData();
    peer.write("silent 1\n");
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 30000, [&] { return out.contains("panel0=COM Timeout"); }))
        << out.constData();
    testenv::LetRun(ka, out, 300);
    PeerLog log(logPath);
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(x.Input.Type("F9"));
    testenv::LetRun(ka, out, 300);
    ASSERT_TRUE(x.Input.Type("F9"));
    const int atKeys = log.Size();
    peer.write("talk 1\n");
    auto runEnded = [&] { return out.contains("records="); };
    const QString unheeded = x.Unheeded(ka, out, 30000, [&] { return runEnded() && log.StartSince(atKeys); });
    EXPECT_TRUE(unheeded.isEmpty()) << "paused: " << runEnded() << "; the second F9 did not start the run again: "
                                    << unheeded.toStdString() << "\n" << out.constData();
    EXPECT_EQ(Output(out).Count("records"), 1u) << "paused once" << out.constData();
    EXPECT_TRUE(x.CloseMainWindow("ZelSoft for ZELTO"));
    EXPECT_TRUE(testenv::FinishProgram(ka, out, 60000)) << out.constData();
    EXPECT_TRUE(Output(out).Lines.contains("message=Terminate ZelSoft?")) << out.constData();
}

// Alt+X typed while the start-up still talks to three devices that are slow to
// answer: the close question comes once the start-up's waits end, although no X
// event follows the key. The program runs as a user starts it, without test
// switches: the question is its own box, answered by Return.
TEST_F(CanProgram, KaCanKeyTypedDuringTheStartUpIsActedOnWhenTheStartUpEnds)
{
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    const QString logPath = prof.Dir.filePath("peer.log");
    StartPeer("1,2,3", {"--late-ms", "20", "--log", logPath});
    WriteSetup("Ka_can.ini", false);
    {
        TIniFile set(UserFile("Ka_can.ini"));
        PlaceMainWindowApart(set);
        ASSERT_TRUE(set.UpdateFile());
    }
    PeerLog log(logPath);
    ASSERT_TRUE(log.Open());
    QProcess ka;
    ka.setProcessEnvironment(x.Env(prof.Env("xcb")));
    ka.start(QStringLiteral(KA_CAN_EXE), QStringList());
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    int framesAtKey = -1;
    auto starting = [&] {
        framesAtKey = log.Size();
        return true;
    };
    QElapsedTimer every;
    auto asked = [&] {
        if (every.isValid() && every.elapsed() < 50) return false;
        every.start();
        return !testenv::XWindowTitleStartingWith(x.Display, "Confirm").isEmpty();
    };
    // The start-up with these devices takes about 15 s alone.
    const QString unheeded = x.TypeDuringStartUp(ka, out, "ZelSoft for ZELTO", "Alt+x", 90000, starting, asked);
    // The key came while the start-up still talked to the devices.
    EXPECT_GT(log.Size(), framesAtKey);
    ASSERT_TRUE(unheeded.isEmpty()) << unheeded.toStdString() << "\n" << out.constData();
    // Its default answer closes the program: asked once.
    ASSERT_TRUE(testenv::FocusXWindow(x.Display, "Confirm"));
    testenv::LetRun(ka, out, 300);
    ASSERT_TRUE(x.Input.Type("Return"));
    EXPECT_TRUE(testenv::FinishProgram(ka, out, 30000)) << out.constData();
    EXPECT_EQ(ka.exitCode(), 0);
}

// Under a window manager, which gives the keyboard to each window that maps:
// Alt+X typed into the main window while the start-up's "Wait please..." window
// is shown (device 4 of the list is looked for and not found). The wait window
// takes no keyboard, so the key reaches the main window, which acts on it when
// the start-up's waits end: the close question comes, once.
TEST_F(CanProgram, KaCanKeyTypedWhileAWaitWindowIsShownReachesTheMainWindow)
{
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ZEL_START_WM_OR_SKIP(x.Server);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    StartPeer("1,2,3", {"--late-ms", "20"});
    WriteSetup("Ka_can.ini", false, "1 2 3 4");
    {
        TIniFile set(UserFile("Ka_can.ini"));
        PlaceMainWindowApart(set);
        ASSERT_TRUE(set.UpdateFile());
    }
    QProcess ka;
    ka.setProcessEnvironment(x.Env(prof.Env("xcb")));
    // A switch that leaves the program as it is, but prints the wait windows and
    // the questions (answered by their defaults).
    ka.start(QStringLiteral(KA_CAN_EXE), {"--idle-ms=1"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    // The user is in the main window when a wait window of the start-up comes up.
    ASSERT_FALSE(x.FocusMainWindow(ka, out, "ZelSoft for ZELTO", 120000).isEmpty()) << out.constData();
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 120000, [&] { return out.contains("wait_window=Checking ZELTO #4"); }))
        << out.constData();
    testenv::LetRun(ka, out, 300);
    ASSERT_FALSE(out.contains("startup=done")) << "the start-up ended before the key could come";
    ASSERT_TRUE(x.Input.Type("Alt+x"));
    auto asked = [&] { return out.contains("message=Terminate ZelSoft?"); };
    const QString unheeded = x.Unheeded(ka, out, 90000, asked);
    EXPECT_TRUE(unheeded.isEmpty()) << "no close question: " << unheeded.toStdString() << "\n" << out.constData();
    if (unheeded.isEmpty()) {
        EXPECT_TRUE(testenv::FinishProgram(ka, out, 30000)) << out.constData();
        EXPECT_EQ(ka.exitCode(), 0);
    }
    EXPECT_LE(out.count("message=Terminate"), 1) << out.constData();
}
#endif

#endif

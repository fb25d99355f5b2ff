// End to end: the real simulator program, started as a process in a temporary
// profile, runs sweeps against its model into two display windows while the
// real monitor program subscribes to its DDE server; the close saves the setup.
// A second case runs it on an X server of its own and keeps a screenshot.
#include "platform/dde/dde_client_conv.h"
#include "platform/dde/dde_client_item.h"
#include "platform/ini_file.h"
#include "support/program_run.h"
#include "support/qstring_printer.h"
#include "support/xvfb_server.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

#if defined(ZESIM_EXE) && defined(ZM_DDE_CLIENT_EXE)

namespace {

using Lines = testenv::ProgramOutput;

class ZeSimProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prof.Make("Quarix/ZeSim"));
        data = prof.Data;
        ini = prof.UserFile("ZeSim.ini");
    }
    QProcessEnvironment Env(const QString& Platform) const { return prof.Env(Platform); }
    // A setup with a Mag and a Z-Smith display and the DDE server on.
    void WriteSetup()
    {
        TIniFile set(ini);
        set.WriteBool("ZeltoForm", "miDdeOn", true);
        set.WriteInteger("ZeltoForm", "DdeWait_ms", 0);
        set.WriteInteger("DForm_0", "DsplTyp", 0);
        set.WriteInteger("DForm_0", "Left", 0);
        set.WriteInteger("DForm_0", "Top", 0);
        set.WriteInteger("DForm_0", "Width", 500);
        set.WriteInteger("DForm_0", "Height", 380);
        set.WriteInteger("DForm_1", "DsplTyp", 5);
        ASSERT_TRUE(set.UpdateFile());
    }
    static bool Finish(QProcess& P, QByteArray& Out, int Ms, const std::function<void()>& Tick = {})
    {
        return testenv::FinishProgram(P, Out, Ms, Tick);
    }

    testenv::ProgramProfile prof;
    QTemporaryDir& dir = prof.Dir;
    QString data, ini;
};

TEST_F(ZeSimProgram, SweepsFillTheDisplaysFeedTheMonitorAndTheCloseSaves)
{
    WriteSetup();
    // The monitor runs from a copy, so its settings file beside it is this test's.
    const QString client = dir.filePath("ZmDdeClient");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZM_DDE_CLIENT_EXE), client));
    {
        TIniFile set(dir.filePath("ZmDde.ini"));
        set.WriteString("ZmDde", "cbServer.Text", "ZeSim");
        set.WriteInteger("ZmDde", "rgConnectMode.ItemIndex", 1);
        set.WriteInteger("ZmDde", "rgDelim.ItemIndex", 0);
        ASSERT_TRUE(set.UpdateFile());
    }

    QProcess sim, mon;
    sim.setProcessEnvironment(Env("offscreen"));
    mon.setProcessEnvironment(Env("offscreen"));
    sim.start(QStringLiteral(ZESIM_EXE), {"--wait-dde-client=20000", "--run-sweeps=2", "--quit-save"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    QByteArray simOut, monOut;
    bool monStarted = false;
    const bool ended = Finish(sim, simOut, 60000, [&] {
        // The monitor subscribes once the server is there; the run waits for
        // the subscription, and the close for the newest text to be sent.
        if (!monStarted && simOut.contains("dde_server=open")) {
            monStarted = true;
            mon.start(client, {"--open-link", "--quit-after=2"});
        }
        if (monStarted) monOut += mon.readAllStandardOutput();
    });
    ASSERT_TRUE(ended) << simOut.constData();
    EXPECT_EQ(sim.exitCode(), 0);
    ASSERT_TRUE(monStarted) << simOut.constData();
    ASSERT_TRUE(Finish(mon, monOut, 30000)) << monOut.constData();

    const Lines s(simOut);
    const QStringList& all = s.Lines;
    EXPECT_EQ(s["dde_clients"], "1");
    EXPECT_EQ(s["dde_sent"], "all") << "the monitor had the newest text before the close";
    const int perSweep = s["points_per_sweep"].toInt();
    ASSERT_GT(perSweep, 1);
    EXPECT_EQ(s["stored"].toInt(), 2 * perSweep) << "two whole sweeps";
    const QString expectDisplays[] = {QString("display=0 type=0 points=%1").arg(perSweep),
                                      QString("display=1 type=5 points=%1").arg(perSweep)};
    for (const QString& d : expectDisplays)
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const QString& l) { return l.startsWith(d + ' ') || l == d; }))
            << d.toStdString() << "\n" << simOut.constData();
    EXPECT_EQ(s["close"], "Saved");

    // The monitor saw the simulator's results: the model's frequency in MHz and
    // the fifteen fields it shows.
    const Lines m(monOut);
    // A monitor that reads slower than the run publishes gets only the newest text.
    EXPECT_GE(m["n_events"].toInt(), 1) << monOut.constData();
    EXPECT_EQ(m.Count("message"), 0u) << m["message"].toStdString();
    bool ok = false;
    const double mhz = m["lbFreq"].toDouble(&ok);
    EXPECT_TRUE(ok && mhz > 0) << m["lbFreq"].toStdString();
    EXPECT_FALSE(m["lbMag"].isEmpty());

    // The setup written at the close: both displays with their types and the
    // stored size, the model's section, and the model window's flag.
    TIniFile back(ini);
    EXPECT_EQ(back.ReadInteger("DForm_0", "DsplTyp", -1), 0);
    EXPECT_EQ(back.ReadInteger("DForm_1", "DsplTyp", -1), 5);
    EXPECT_EQ(back.ReadInteger("DForm_0", "Width", -1), 500);
    // A new display's frame: its 350 pixels wide client area and the frame's two edges.
    const int width = back.ReadInteger("DForm_1", "Width", -1);
    EXPECT_GT(width, 350);
    EXPECT_LE(width, 350 + 2 * 10);
    EXPECT_TRUE(back.SectionExists("Model"));
    EXPECT_TRUE(back.ReadBool("ZeltoForm", "OpenZeMdlForm", false));
    EXPECT_TRUE(back.ReadBool("ZeltoForm", "miDdeOn", false));
    EXPECT_EQ(back.ReadInteger("ZeltoForm", "DdeWait_ms", -1), 0);
    EXPECT_FALSE(QFileInfo::exists(data + "/Quarix/ZeSim/ZeSim.tmpini")) << "the undo copy is gone";
}

// "E&xit", and while its question is open the window system's close of the main
// window, idle and during a run: the question stays the only decision, its
// answer ("&Yes", the default) saves, and the program ends once its window is
// gone, the run stopped and the undo copy removed.
TEST_F(ZeSimProgram, ASecondCloseWhileTheQuestionIsOpenLeavesTheDecisionToTheAnswer)
{
    struct Case { const char* Name; QStringList Args; };
    const Case cases[] = {
        {"idle", {"--close-twice"}},
        {"during a run", {"--run-ms=1500", "--close-twice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TIniFile set(ini);
            set.WriteInteger("ZeltoForm", "PreTrig", 5);
            set.WriteInteger("Stray", "K", 1);
            ASSERT_TRUE(set.UpdateFile());
        }
        QProcess sim;
        sim.setProcessEnvironment(Env("offscreen"));
        sim.start(QStringLiteral(ZESIM_EXE), c.Args);
        ASSERT_TRUE(sim.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(Finish(sim, out, 60000)) << "the program must end by itself\n" << out.constData();
        EXPECT_EQ(sim.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(out).count("message=Terminate ZeSim?"), 1) << out.constData();
        if (c.Args.size() > 1) {
            EXPECT_GT(Lines(out)["records"].toInt(), 0) << out.constData();
        }
        TIniFile back(ini);
        EXPECT_FALSE(back.SectionExists("Stray")) << "the answer saved\n" << out.constData();
        EXPECT_EQ(back.ReadInteger("ZeltoForm", "PreTrig", -1), 5);
        EXPECT_TRUE(back.ValueExists("ZeltoForm", "Width"));
        EXPECT_FALSE(QFileInfo::exists(data + "/Quarix/ZeSim/ZeSim.tmpini")) << "the undo copy is gone";
    }
}

// A file-size limit (ulimit -f) below what the close writes: the save fails as
// on a full disk, with the system's reason, the old setup stays, and the
// program ends by itself instead of being killed by SIGXFSZ. The limit lies
// above the setup's own size, so the undo copy made at start still fits.
TEST_F(ZeSimProgram, AFileSizeLimitFailsTheSaveLikeAFullDisk)
{
    {
        TIniFile set(ini);
        set.WriteInteger("ZeltoForm", "PreTrig", 5);
        ASSERT_TRUE(set.UpdateFile());
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    QProcess sim;
    sim.setProcessEnvironment(Env("offscreen"));
    testenv::LimitFileSize(sim, before.size() + 64);
    sim.start(QStringLiteral(ZESIM_EXE), {"--quit-save"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(Finish(sim, out, 60000)) << out.constData();
    ASSERT_EQ(sim.exitStatus(), QProcess::NormalExit) << "killed by signal " << sim.exitCode() << "\n" << out.constData();
    EXPECT_EQ(sim.exitCode(), 0);
    const Lines s(out);
    EXPECT_EQ(s["close"], "SaveFailed") << out.constData();
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QStringList messages = s.Values("message");
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [&](const QString& m) { return m.contains(reason); }), 1)
        << "one box for the one failed save, with the system's reason\n" << out.constData();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the old setup stays";
}

// The real program on a setup of 5,000 display sections, the first of them
// 46,000 pixels wide and high: it makes the bound of windows, says once that
// the rest is left out, keeps the first window within the screen, and its
// close saves a setup that the next start reads whole, without a message.
TEST_F(ZeSimProgram, ASetupOfThousandsOfHugeDisplaysStartsBounded)
{
    {
        QByteArray text = "[DForm_0]\r\nTop=0\r\nLeft=0\r\nWidth=46000\r\nHeight=46000\r\n";
        int n = 1;
        for (char16_t a = u'\u4e00'; n < 5000; ++a)
            for (char16_t b = u'\u4e00'; b < u'\u4e00' + 100 && n < 5000; ++b, ++n)
                text += "[DForm_" + (QString(QChar(a)) + QChar(b)).toUtf8() + "]\r\nDsplTyp=1\r\n";
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QString bound = QStringLiteral("Max display count has been reached (100)");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the 5,000 sections" : "the setup it saved");
        QProcess sim;
        sim.setProcessEnvironment(Env("offscreen"));
        sim.start(QStringLiteral(ZESIM_EXE), {"--quit-save", "--screenshot=" + dir.filePath("shot.png")});
        ASSERT_TRUE(sim.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(Finish(sim, out, 240000)) << out.constData();
        const Lines s(out);
        EXPECT_EQ(s["close"], "Saved") << out.constData();
        const QStringList messages = s.Values("message");
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [&](const QString& m) { return m.contains(bound); }),
                  run == 0 ? 1 : 0)
            << out.constData();
        int displays = 0;
        QRect first;
        for (const QString& c : s.Values("child")) {
            const QStringList p = c.split(QLatin1Char(' '));
            if (p.size() < 4 || p.mid(3).join(QLatin1Char(' ')).startsWith("Zelto Model")) continue;
            const QStringList r = p[1].split(QLatin1Char(','));
            if (displays++ == 0 && r.size() == 4) first = QRect(0, 0, r[2].toInt(), r[3].toInt());
        }
        EXPECT_EQ(displays, 100) << out.constData();
        EXPECT_LE(first.width(), 1600);
        EXPECT_LE(first.height(), 1000);
        EXPECT_LT(QFileInfo(ini).size(), qint64(2) << 20);
    }
}

// A monitor that connects at once but subscribes only later (here: once the
// program would have closed, or after a while): the run waits for the
// subscription, not for the connection alone, and what it publishes arrives.
TEST_F(ZeSimProgram, RunWaitsForTheSubscriptionNotForTheConnection)
{
    WriteSetup();
    struct RuntimeHere {
        QByteArray old = qgetenv("XDG_RUNTIME_DIR");
        bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        explicit RuntimeHere(const QString& Run) { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Run)); }
        ~RuntimeHere() { had ? void(qputenv("XDG_RUNTIME_DIR", old)) : void(qunsetenv("XDG_RUNTIME_DIR")); }
    } runtime(prof.Run);
    TDdeClientConv conv;
    conv.SetConnectMode(ddeManual);
    TDdeClientItem item;
    QStringList texts;
    QObject::connect(&item, &TDdeClientItem::onChange, &item, [&texts](const QString& T) { texts << T; });

    QProcess sim;
    sim.setProcessEnvironment(Env("offscreen"));
    sim.start(QStringLiteral(ZESIM_EXE), {"--wait-dde-client=20000", "--run-sweeps=2", "--quit-save"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    QByteArray simOut;
    QElapsedTimer sinceConnect;
    const bool ended = Finish(sim, simOut, 60000, [&] {
        if (!sinceConnect.isValid() && simOut.contains("dde_server=open")) {
            sinceConnect.start();   // one try
            ASSERT_TRUE(conv.SetLink("ZeSim", "ZeltoDdeTopic"));
            ASSERT_TRUE(conv.OpenLink()) << conv.ErrorString().toStdString();
        }
        if (sinceConnect.isValid() && !item.DdeConv() && (simOut.contains("close=") || sinceConnect.elapsed() > 3000)) {
            item.SetDdeConv(&conv);
            item.SetDdeItem("ZeltoDdeItem");
        }
    });
    ASSERT_TRUE(ended) << simOut.constData();
    EXPECT_EQ(sim.exitCode(), 0);
    const Lines s(simOut);
    EXPECT_EQ(s["dde_clients"], "1");
    EXPECT_EQ(s["dde_sent"], "all");
    EXPECT_EQ(s["close"], "Saved");
    // The newest text holds the last record's fifteen fields, one per line.
    ASSERT_FALSE(texts.isEmpty()) << simOut.constData();
    EXPECT_EQ(item.Lines().filter(QRegularExpression("\\S")).size(), 15) << texts.last().toStdString();
}


// Share of pixels inside R (clipped to the picture) that are pure black.
double BlackShare(const QImage& Img, QRect R)
{
    R = R.intersected(Img.rect());
    if (R.isEmpty()) return 1.0;
    int64_t black = 0;
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x)
            black += (Img.pixel(x, y) & 0xFFFFFF) == 0;
    return double(black) / double(int64_t(R.width()) * R.height());
}

TEST_F(ZeSimProgram, ScreenshotOnAnXServer)
{
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x);

    WriteSetup();
    const testenv::ProgramShot shot = x.Shoot(prof, QStringLiteral(ZESIM_EXE), {"--run-sweeps=1"},
                                              QStringLiteral(ZEL_ARTEFACT_DIR) + "/zesim_xvfb.png", 60000);
    const QByteArray& out = shot.Out;
    ASSERT_TRUE(shot.Ended) << out.constData();
    const Lines s(out);
    ASSERT_EQ(s["screenshot"], "saved") << out.constData();
    const QImage& img = shot.Image;
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(1280, 1024));
    // Every window painted itself: no black where a window stands.
    const QRect main = Lines::Rect(s["main_window"]), model = Lines::Rect(s["model_window"]);
    ASSERT_FALSE(main.isEmpty()) << out.constData();
    ASSERT_FALSE(model.isEmpty()) << out.constData();
    EXPECT_LT(BlackShare(img, main), 0.05);
    EXPECT_LT(BlackShare(img, model), 0.05);
    EXPECT_NEAR(main.width(), 1280 / 2, 16) << "half the screen wide at the first start";
    EXPECT_TRUE(main.contains(model)) << "the model window is a child of the main window";
}

// The first start (no setup file) on screens of three sizes: the pictures are
// kept as artefacts; the model window stands in the main window where its
// section's defaults put it (140 from the top, 280 from the left of the client
// area, each clamped to 0 .. the screen's size - 500), and what of it lies
// beyond the main window's edges is reached by the client area's scroll bars.
TEST_F(ZeSimProgram, FirstStartScreenshotsOnThreeScreenSizes)
{
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768), QSize(800, 800)}) {
        SCOPED_TRACE(::testing::Message() << screen.width() << "x" << screen.height());
        testenv::ProgramProfile fresh;
        ASSERT_TRUE(fresh.Make("Quarix/ZeSim"));
        testenv::XvfbServer x;
        ZEL_START_XVFB_OR_SKIP(x, screen.width(), screen.height());
        const testenv::ProgramShot shot =
            x.Shoot(fresh, QStringLiteral(ZESIM_EXE), {},
                    QStringLiteral(ZEL_ARTEFACT_DIR) +
                        QStringLiteral("/zesim_first_start_%1x%2.png").arg(screen.width()).arg(screen.height()),
                    60000);
        const QByteArray& out = shot.Out;
        ASSERT_TRUE(shot.Ended) << out.constData();
        const Lines s(out);
        ASSERT_EQ(s["screenshot"], "saved") << out.constData();
        const QImage& img = shot.Image;
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), screen);
        const QRect main = Lines::Rect(s["main_window"]), model = Lines::Rect(s["model_window"]);
        ASSERT_FALSE(model.isEmpty()) << out.constData();
        EXPECT_TRUE(main.contains(model.topLeft())) << "the model window is a child of the main window";
        EXPECT_LT(BlackShare(img, main), 0.05);
        const QPoint want(std::clamp(280, 0, screen.width() - 500), std::clamp(140, 0, screen.height() - 500));
        EXPECT_EQ(s["model_place"], QString("%1,%2").arg(want.x()).arg(want.y())) << out.constData();
    }
}

} // namespace

#endif

// End to end: the real serial programs, started as processes in a temporary
// profile, against a device streaming records over a pseudo-terminal. The device
// lives in this process and runs on its event loop while the program runs.
#include "platform/ini_file.h"
#include "support/program_run.h"
#include "process_cpu.h"
#include "streaming_device.h"
#include "support/xvfb_server.h"
#ifdef ZEL_X_MOUSE
#include "x_mouse.h"
#include "x_program_input.h"
#endif
#if defined(ZEL_X_MOUSE) && defined(ZEL_HAVE_XCB)
#include "x_window_grab.h"
#endif
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>

#if defined(KA_RS_EXE) && defined(TOOL_RS_EXE) && defined(ZM_DDE_CLIENT_EXE)

namespace {

using Output = testenv::ProgramOutput;

class SerialProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prof.Make("Quarix/ZelSoft"));
        ASSERT_TRUE(dev.Ok());
        data = prof.Data;
        // The device's measurement: what the windows and the monitor must show.
        dev.Values.RhoDevice = {0.5, 30.0};
        dev.Values.RhoLoad = {0.25, -60.0};
        dev.Values.PincW = 100.0;
        dev.Values.FreqHz = 2450e6;
        dev.Values.TempC = 25.0;
    }
    QProcessEnvironment Env() const { return prof.Env(); }
    QString Ini(const QString& Name) const { return data + "/Quarix/ZelSoft/" + Name; }
    // Lets the device and Tick run until the process ends or Ms pass.
    static bool Finish(QProcess& P, QByteArray& Out, int Ms, const std::function<void()>& Tick = {})
    {
        return testenv::FinishProgram(P, Out, Ms, Tick);
    }

    testenv::ProgramProfile prof;
    QTemporaryDir& dir = prof.Dir;
    QString data;
    peer::StreamingDevice dev{200};
};

TEST_F(SerialProgram, KaRsMeasuresShowsAndPublishesThroughSilenceAndDamagedRecords)
{
    {
        TIniFile set(Ini("Ka_rs.ini"));
        set.WriteBool("ZeltoForm", "miDdeOn", true);
        set.WriteInteger("ZeltoForm", "DdeWait_ms", 0);
        set.WriteInteger("DForm_0", "DsplTyp", 0);  // Mag
        ASSERT_TRUE(set.UpdateFile());
    }
    const QString client = dir.filePath("ZmDdeClient");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZM_DDE_CLIENT_EXE), client));
    {
        TIniFile set(dir.filePath("ZmDde.ini"));
        set.WriteString("ZmDde", "cbServer.Text", "Ka_rs");
        set.WriteInteger("ZmDde", "rgConnectMode.ItemIndex", 1);
        set.WriteInteger("ZmDde", "rgDelim.ItemIndex", 0);
        ASSERT_TRUE(set.UpdateFile());
    }

    // Once the stream runs: good records, then silence long enough for the
    // standard time-out, then records again, some of them damaged.
    QElapsedTimer sinceStart;
    int phase = 0;
    int64_t sentBeforeSpoil = 0;
    dev.OnStreaming = [&](bool On) {
        if (On && phase == 0) {
            phase = 1;
            sinceStart.start();
        }
    };
    QProcess ka, mon;
    ka.setProcessEnvironment(Env());
    mon.setProcessEnvironment(Env());
    // The device falls silent again before the run ends, and the count is taken
    // once the program has read everything on the line: a slow program then
    // cannot leave records unread at the stop.
    int64_t sentAtEnd = -1;
    bool drained = false;
    ka.start(QStringLiteral(KA_RS_EXE), {"--extra-port=" + dev.SlavePath(), "--wait-dde-client=20000",
                                          "--run-ms=8000", "--quit-save"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out, monOut;
    bool monStarted = false;
    const bool ended = Finish(ka, out, 60000, [&] {
        if (!monStarted && out.contains("dde_server=open")) {
            monStarted = true;
            mon.start(client, {"--open-link", "--quit-after=20"});
        }
        if (monStarted) monOut += mon.readAllStandardOutput();
        if (phase == 1 && sinceStart.elapsed() > 1000) {
            dev.SetSilent(true);
            phase = 2;
        } else if (phase == 2 && sinceStart.elapsed() > 3500) {
            dev.SetSilent(false);
            phase = 3;
        } else if (phase == 3 && sinceStart.elapsed() > 4000) {
            sentBeforeSpoil = dev.RecordsSent();
            dev.SpoilNext(40);
            phase = 4;
        } else if (phase == 4 && sinceStart.elapsed() > 4600 && dev.SpoilLeft() == 0) {
            dev.SetSilent(true);
            sentAtEnd = dev.RecordsSent();
            phase = 5;
        } else if (phase == 5 && dev.Line().PendingToPc() == 0) {
            drained = true;
            phase = 6;
        }
    });
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_EQ(ka.exitCode(), 0);
    ASSERT_TRUE(monStarted) << out.constData();
    ASSERT_TRUE(Finish(mon, monOut, 30000)) << monOut.constData();
    ASSERT_EQ(phase, 6) << out.constData();
    EXPECT_TRUE(drained);
    EXPECT_EQ(dev.RecordsSent(), sentAtEnd) << "nothing after the silence";

    const Output o(out);
    EXPECT_EQ(o["startup"], "done") << out.constData();
    EXPECT_EQ(o["extra_port"], "COM1");
    // Every good record arrived and was decoded; the damaged ones were skipped.
    const int records = o["records"].toInt();
    EXPECT_GT(sentBeforeSpoil, 100);
    EXPECT_LE(records, sentAtEnd - 40) << out.constData();
    EXPECT_GE(records, sentAtEnd - 40) << out.constData();
    EXPECT_GT(records, sentBeforeSpoil) << "good records after the damaged ones still count";
    // The device's values in the result and in the Mag display's trace.
    auto r = Output::Fields(o["last_result"]);
    EXPECT_NEAR(r["f_MHz"], 2450.0, 1e-3) << out.constData();
    EXPECT_NEAR(r["mag"], 0.5, 1e-3);
    EXPECT_NEAR(r["pha"], 30.0, 0.05);
    EXPECT_NEAR(r["pinc_W"], 100.0, 0.01);
    EXPECT_NEAR(r["temp_C"], 25.0, 0.05);
    const int disp = int(std::find_if(o.Lines.begin(), o.Lines.end(),
                                      [](const QString& l) { return l.startsWith("display=0 type=0 points="); }) -
                         o.Lines.begin());
    ASSERT_LT(disp, o.Lines.size()) << out.constData();
    const QString lastY = o.Lines[disp].section("last_y=", 1);
    EXPECT_NEAR(lastY.toDouble(), 0.5, 1e-3) << o.Lines[disp].toStdString();
    // The silence showed "COM Timeout", and the next good record cleared it.
    const int tout = o.IndexOf("panel0=COM Timeout");
    ASSERT_GE(tout, 0) << out.constData();
    EXPECT_GE(o.IndexOf("panel0=", tout), 0) << out.constData();
    EXPECT_GE(o["timeouts"].toInt(), 1);
    EXPECT_EQ(o["close"], "Saved");

    // The monitor received the device's values.
    const Output m(monOut);
    EXPECT_GE(m["n_events"].toInt(), 2) << monOut.constData();
    EXPECT_NEAR(m["lbFreq"].toDouble(), 2450.0, 0.01) << monOut.constData();
    EXPECT_NEAR(m["lbMag"].toDouble(), 0.5, 1e-3) << monOut.constData();

    // The close saved the port and the display.
    TIniFile back(Ini("Ka_rs.ini"));
    EXPECT_EQ(back.ReadInteger("RS232", "PortNum", -1), 0);
    EXPECT_EQ(back.ReadInteger("RS232", "BaudRate", -1), 115200);
    EXPECT_EQ(back.ReadInteger("DForm_0", "DsplTyp", -1), 0);
    EXPECT_FALSE(QFile::exists(Ini("Ka_rs.tmpini"))) << "the undo copy is gone";
}

TEST_F(SerialProgram, KaRsSurvivesAHungUpLineAndClosesCleanly)
{
    QElapsedTimer sinceStart;
    bool streaming = false, hungUp = false;
    double cpuAtHangUp = 0;
    qint64 msAtHangUp = 0;
    double cpuShare = -1;
    dev.OnStreaming = [&](bool On) {
        if (On && !streaming) {
            streaming = true;
            sinceStart.start();
        }
    };
    QProcess ka;
    ka.setProcessEnvironment(Env());
    ka.start(QStringLiteral(KA_RS_EXE), {"--extra-port=" + dev.SlavePath(), "--run-ms=4000", "--quit-save"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    const bool ended = Finish(ka, out, 90000, [&] {
        if (streaming && !hungUp && sinceStart.elapsed() > 700) {
            dev.HangUp();
            hungUp = true;
            cpuAtHangUp = peer::ProcessCpuSeconds(ka.processId());
            msAtHangUp = sinceStart.elapsed();
        } else if (hungUp && cpuShare < 0 && sinceStart.elapsed() > msAtHangUp + 2000) {
            cpuShare = (peer::ProcessCpuSeconds(ka.processId()) - cpuAtHangUp) / ((sinceStart.elapsed() - msAtHangUp) / 1000.0);
        }
    });
    ASSERT_TRUE(ended) << "the program must close by itself\n" << out.constData();
    EXPECT_EQ(ka.exitCode(), 0);
    ASSERT_TRUE(hungUp) << out.constData();
    const Output o(out);
    EXPECT_GT(o["records"].toInt(), 50) << out.constData();
    EXPECT_GE(o.IndexOf("panel0=COM Timeout"), 0) << out.constData();
    // A failed line is read at the pace of its time-out, not as fast as a core goes.
    ASSERT_GE(cpuShare, 0);
    EXPECT_LT(cpuShare, 0.5) << "CPU share of one core while the line was hung up";
    EXPECT_EQ(o["close"], "Saved") << out.constData();
}

#ifdef ZEL_X_MOUSE
// During a run the windows' commands go out between records and get their
// answers: the user clicks, on the real windows under Xvfb, "T1" (a single tune),
// "Fetch", "Read Stubs", a stub step and, last, "Stop Zelto", which ends the run
// with the device stopped.
TEST_F(SerialProgram, KaRsCommandsDuringARunReachTheDeviceAndStopEndsIt)
{
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x, 1600, 1200);
    const QProcessEnvironment env = x.Env(Env());
    XMouse mouse;
    ASSERT_TRUE(mouse.Open(env.value("DISPLAY"))) << mouse.Error().toStdString();
    {
        TIniFile set(Ini("Ka_rs.ini"));
        PlaceWindowsSideBySide(set);
        ASSERT_TRUE(set.UpdateFile());
    }
    dev.TunedStubs = std::array<int16_t, 3>{300, 400, 500};
    bool streamed = false;
    dev.OnStreaming = [&](bool On) {
        if (On) streamed = true;
    };
    // What each click must bring to the device, in turn.
    using Is = std::function<bool(const peer::Message&)>;
    struct Step { const char* Control; Is Sent; };
    const std::vector<Step> steps = {
        {"sbTune1", [](const peer::Message& m) {
             const auto w = peer::TextWords(m.Data);
             return m.IsFrame && m.Code == 72 && w.size() >= 2 && w[1] == "S";
         }},
        {"bFetch", [](const peer::Message& m) { return !m.IsFrame && m.Code == 39; }},
        {"bReadStubs", [](const peer::Message& m) { return !m.IsFrame && m.Code == 74; }},
        {"sbDn1", [](const peer::Message& m) { return m.IsFrame && m.Code == 71; }},
        {"sbZmStop", [](const peer::Message& m) { return !m.IsFrame && m.Code == 18; }},
    };
    QStringList names;
    for (const Step& st : steps) names << st.Control;

    QProcess ka;
    ka.setProcessEnvironment(env);
    ka.start(QStringLiteral(KA_RS_EXE), {"--extra-port=" + dev.SlavePath(), "--run-ms=60000",
                                          "--show-during-run=" + names.join(','), "--quit-save"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    XClickSteps clicks(mouse, names);
    const bool ended = Finish(ka, out, 120000, [&] {
        if (!streamed) return;
        const auto& msgs = dev.Line().Messages();
        clicks.Look(out, msgs.size(), [&](size_t Step, size_t Entry) { return steps[Step].Sent(msgs[Entry]); });
    });
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_EQ(ka.exitCode(), 0);
    ASSERT_TRUE(clicks.Missing().isEmpty()) << clicks.Missing().toStdString() << " cannot be clicked\n"
                                            << out.constData();
    ASSERT_TRUE(streamed) << out.constData();
    // Each click's command reached the device, in the order clicked, while it streamed.
    ASSERT_EQ(clicks.Reached().size(), steps.size())
        << "the device got the commands up to " << (clicks.Next() < steps.size() ? steps[clicks.Next()].Control : "")
        << "\n" << out.constData();
    const Output o(out);
    // ... and got its answer.
    EXPECT_GE(o.IndexOf("trg_status=\"Fetch\" OK"), 0) << out.constData();
    EXPECT_GE(o.IndexOf("trg_status=\"Read Stubs\" OK"), 0) << out.constData();
    EXPECT_GE(o.IndexOf("notice=ZELTO Stop OK"), 0) << out.constData();
    EXPECT_FALSE(out.contains("command fail")) << out.constData();
    EXPECT_FALSE(out.contains("Start measurement first")) << out.constData();
    EXPECT_EQ(dev.Stubs[1], 400) << "the single tune set the stubs";
    EXPECT_EQ(dev.Stubs[2], 500);
    EXPECT_GT(dev.Stubs[0], 300) << "and the step moved stub 1 on from there";
    // Stop ended the run long before its 60 s, with the device stopped.
    EXPECT_LT(clicks.RunTime().elapsed(), 50000) << out.constData();
    EXPECT_EQ(dev.Script.Run, 0);
    EXPECT_FALSE(dev.Streaming());
    EXPECT_GT(o["records"].toInt(), 20) << out.constData();
    EXPECT_EQ(o["close"], "Saved") << out.constData();
}
#endif

#if defined(ZEL_X_MOUSE) && defined(ZEL_HAVE_XCB)
// A control is acted on at the device's record time-out in a run (its motor
// time-out, 1.5 s), while a program that does not heed the user during the
// silence acts, if ever, when the device talks again or another X event comes:
// no X event comes before this deadline, which is generous, so that a loaded
// machine cannot make a heeded control look unheeded.
constexpr int HeedDeadlineMs = 60000;

// How the device goes during a run.
enum class DeviceFault {
    None,         // it keeps streaming: the input is acted on as always
    Slow,         // one record every 2 s, longer than a record time-out
    Mute,         // it stops sending and answering
    PowerCycled,  // it is off for a second and comes back stopped
    HungUp,       // its line hangs up (an adapter pulled out)
    Replugged,    // the same, and the adapter comes back under the name the program was given
};
// What the user does during the silence.
enum class UserControl {
    RunPauseKey,   // F9
    StopClick,     // the tool bar's Stop
    CloseBox,      // the window manager's close
};

bool IsStart(const peer::Message& M)
{
    if (M.Code == 12) return !M.IsFrame;
    if (M.Code != 17) return false;
    return !M.IsFrame || (M.Data.size() >= 7 && M.Data[4] == '1');
}

bool IsStop(const peer::Message& M) { return !M.IsFrame && M.Code == 18; }

class SerialProgramSilence : public SerialProgram,
                             public ::testing::WithParamInterface<std::tuple<UserControl, DeviceFault>> {
protected:
    // Whether a message since From of the device's log passes Is.
    bool SentSince(size_t From, bool (*Is)(const peer::Message&))
    {
        const auto& m = dev.Line().Messages();
        for (size_t i = From; i < m.size(); ++i)
            if (Is(m[i])) return true;
        return false;
    }
};

// During a run the device falls silent or slow, and while the program sits in a record
// wait the user presses F9, clicks Stop or closes the window: within a record
// time-out the run ends (Stop's command reaching the device), or the close
// question comes and the program ends, with no X event after the input. After
// F9 the device comes back, where it can, and a second F9 starts it again. With
// a device that keeps streaming the same input shows the case's own steps work.
TEST_P(SerialProgramSilence, ControlDuringARecordWaitTakesEffectWithinARecordTimeOut)
{
    const auto [control, fault] = GetParam();
    const bool lineGoes = fault == DeviceFault::HungUp || fault == DeviceFault::Replugged;
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    // A pseudo-terminal cannot come back under its old name: the adapter that is
    // plugged in again is reached through a name of its own (as a udev rule gives
    // one), which the new line takes over.
    const QString port = fault == DeviceFault::Replugged ? dir.filePath("ttyZelto") : dev.SlavePath();
    if (fault == DeviceFault::Replugged) {
        ASSERT_TRUE(QFile::link(dev.SlavePath(), port));
    }
    QProcess ka;
    ka.setProcessEnvironment(x.Env(Env()));
    ka.start(QStringLiteral(KA_RS_EXE), {"--extra-port=" + port, "--run-ms=120000",
                                          "--show-during-run=sbZmStop"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    // Once 20 records are in, the program tells where Stop is.
    const QRegularExpression stopAt("^widget=sbZmStop (\\d+) (\\d+)\\s*$", QRegularExpression::MultilineOption);
    QRegularExpressionMatch stop;
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 120000, [&] {
        stop = stopAt.match(QString::fromUtf8(out));
        return stop.hasMatch();
    })) << out.constData();
    const QString title = x.FocusMainWindow(ka, out, "ZelSoft for ZELTO", 20000);
    ASSERT_FALSE(title.isEmpty()) << out.constData();
    auto runEnded = [&] { return out.contains("records="); };
    ASSERT_FALSE(runEnded()) << out.constData();
    ASSERT_TRUE(dev.Streaming());

    QElapsedTimer sinceFault;
    sinceFault.start();
    switch (fault) {
    case DeviceFault::None: break;
    case DeviceFault::Slow: dev.SetRate(0.5); break;
    case DeviceFault::Mute: dev.SetSilent(true); break;
    case DeviceFault::PowerCycled:
        dev.SetSilent(true);
        testenv::LetRun(ka, out, 1000);
        dev.Script.Run = dev.Script.Send = 0;
        dev.SetSilent(false);
        break;
    case DeviceFault::HungUp:
    case DeviceFault::Replugged: dev.HangUp(); break;
    }
    // A record time-out has passed: the input comes in the middle of the next record wait.
    if (fault != DeviceFault::None) {
        ASSERT_TRUE(testenv::AwaitOutput(ka, out, 30000, [&] { return out.contains("panel0=COM Timeout"); }))
            << out.constData();
    }
    testenv::LetRun(ka, out, 300);
    // Pause and Run come 7 s after the device went off, as a user who sees it
    // back on would press them.
    if (control == UserControl::RunPauseKey && fault == DeviceFault::PowerCycled)
        testenv::LetRun(ka, out, int(std::max<qint64>(0, 7000 - sinceFault.elapsed())));
    ASSERT_FALSE(runEnded()) << out.constData();
    const size_t logAtInput = dev.Line().Messages().size();
    QElapsedTimer sincePause;
    sincePause.start();
    std::function<bool()> done;
    switch (control) {
    case UserControl::RunPauseKey:
        ASSERT_TRUE(x.Input.Type("F9"));
        done = runEnded;
        break;
    case UserControl::StopClick:
        x.Input.Click(stop.captured(1).toInt(), stop.captured(2).toInt());
        // A hung-up line carries nothing to the device.
        done = [&] { return runEnded() && (lineGoes || SentSince(logAtInput, IsStop)); };
        break;
    case UserControl::CloseBox:
        ASSERT_TRUE(x.CloseMainWindow("ZelSoft for ZELTO"));
        done = [&] { return out.contains("message=Terminate ZelSoft?") && ka.state() == QProcess::NotRunning; };
        break;
    }
    const QString unheeded = x.Unheeded(ka, out, HeedDeadlineMs, done);
    EXPECT_TRUE(unheeded.isEmpty()) << unheeded.toStdString() << "\n" << out.constData();
    // Acted on once.
    EXPECT_LE(Output(out).Count("records"), 1u) << out.constData();
    EXPECT_LE(out.count("message=Terminate"), 1) << out.constData();

    if (control == UserControl::RunPauseKey && unheeded.isEmpty() && fault != DeviceFault::HungUp) {
        // The device is back (a mute one talks again, its stream resuming; a
        // pulled adapter is plugged in again), and Run starts it: it sends records again.
        dev.SetSilent(false);
        if (fault == DeviceFault::Replugged) {
            ASSERT_TRUE(dev.PlugIn());
            const QString next = port + ".new";
            ASSERT_TRUE(QFile::link(dev.SlavePath(), next));
            ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(port).constData()), 0);
        }
        testenv::LetRun(ka, out, 500);
        const size_t logAtRun = dev.Line().Messages().size();
        QElapsedTimer sinceRun;
        sinceRun.start();
        ASSERT_TRUE(x.Input.Type("F9"));
        EXPECT_TRUE(testenv::AwaitOutput(ka, out, 20000, [&] { return SentSince(logAtRun, IsStart) && dev.Streaming(); }))
            << "no start of the device after Run (" << dev.Line().Messages().size() - logAtRun
            << " messages since, the line on " << QFileInfo(port).canonicalFilePath().toStdString() << ")\n"
            << out.constData();
        // How long it took, for a reader who runs this by hand (never judged here:
        // the deadline above only tells a start from none).
        if (dev.Streaming()) {
            RecordProperty("pause_to_streaming_ms", int(sincePause.elapsed()));
            RecordProperty("run_to_streaming_ms", int(sinceRun.elapsed()));
        }
    }
    if (ka.state() != QProcess::NotRunning) {
        // The window manager's close ends the program, its question answered by default.
        EXPECT_TRUE(x.CloseMainWindow("ZelSoft for ZELTO"));
        EXPECT_TRUE(Finish(ka, out, 30000)) << out.constData();
    }
    EXPECT_EQ(ka.exitCode(), 0) << out.constData();
    EXPECT_TRUE(Output(out).Lines.contains("message=Terminate ZelSoft?")) << out.constData();
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<UserControl, DeviceFault>>& I)
{
    static const char* const controls[] = {"RunPauseKey", "StopClick", "CloseBox"};
    static const char* const faults[] = {"Streaming", "Slow", "Mute", "PowerCycled", "HungUp", "Replugged"};
    return std::string(controls[int(std::get<0>(I.param))]) + "_" + faults[int(std::get<1>(I.param))];
}

INSTANTIATE_TEST_SUITE_P(
    EveryControlAndFault, SerialProgramSilence,
    ::testing::Combine(::testing::Values(UserControl::RunPauseKey, UserControl::StopClick, UserControl::CloseBox),
                       ::testing::Values(DeviceFault::None, DeviceFault::Slow, DeviceFault::Mute,
                                         DeviceFault::PowerCycled, DeviceFault::HungUp)),
    CaseName);
// Re-plugged only matters to Run after the pause.
INSTANTIATE_TEST_SUITE_P(ALinePluggedInAgain, SerialProgramSilence,
                         ::testing::Combine(::testing::Values(UserControl::RunPauseKey),
                                            ::testing::Values(DeviceFault::Replugged)),
                         CaseName);

// F9 and, a moment later, F9 again, both while the run sits in a record wait of a
// muted device: the first pauses the run, and the second, which came while that
// pause was still to come, is kept for after it and starts the run again (the
// device talks again meanwhile).
TEST_F(SerialProgram, RunPauseTwiceDuringARecordWaitPausesThenRunsAgain)
{
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    QProcess ka;
    ka.setProcessEnvironment(x.Env(Env()));
    ka.start(QStringLiteral(KA_RS_EXE), {"--extra-port=" + dev.SlavePath(), "--run-ms=120000",
                                          "--show-during-run=sbZmStop"});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 120000, [&] { return out.contains("widget=sbZmStop"); }))
        << out.constData();
    ASSERT_FALSE(x.FocusMainWindow(ka, out, "ZelSoft for ZELTO", 20000).isEmpty()) << out.constData();
    dev.SetSilent(true);
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 30000, [&] { return out.contains("panel0=COM Timeout"); }))
        << out.constData();
    testenv::LetRun(ka, out, 300);
    const auto& log = dev.Line().Messages();
    QElapsedTimer sinceKeys;
    sinceKeys.start();
    auto runEnded = [&] { return out.contains("records="); };
    qint64 pausedAt = -1;
    auto notePause = [&] {
        if (pausedAt < 0 && runEnded()) pausedAt = sinceKeys.elapsed();
    };
    ASSERT_TRUE(x.Input.Type("F9"));
    testenv::AwaitOutput(ka, out, 300, [&] {
        notePause();
        return false;
    });
    ASSERT_TRUE(x.Input.Type("F9"));
    const size_t atKeys = log.size();
    dev.SetSilent(false);
    auto startedAgain = [&] {
        if (!runEnded()) return false;
        for (size_t i = atKeys; i < log.size(); ++i)
            if (IsStart(log[i])) return dev.Streaming();
        return false;
    };
    const QString unheeded = x.Unheeded(ka, out, 30000, [&] {
        notePause();
        return startedAgain();
    });
    EXPECT_TRUE(unheeded.isEmpty()) << "paused: " << runEnded() << "; the second F9 did not start the run again: "
                                    << unheeded.toStdString() << "\n" << out.constData();
    // For a reader who runs this by hand: how long the first key took to the
    // pause, and the keys to a streaming device.
    RecordProperty("key_to_pause_ms", int(pausedAt));
    RecordProperty("keys_to_streaming_ms", int(sinceKeys.elapsed()));
    EXPECT_EQ(Output(out).Count("records"), 1u) << "paused once" << out.constData();
    EXPECT_TRUE(x.CloseMainWindow("ZelSoft for ZELTO"));
    EXPECT_TRUE(Finish(ka, out, 60000)) << out.constData();
    EXPECT_TRUE(Output(out).Lines.contains("message=Terminate ZelSoft?")) << out.constData();
}

// Alt+X typed while the start-up waits on the answers of a slow device: once
// the start-up's waits end, the close question comes, once, although no X
// event follows the key.
TEST_F(SerialProgram, KaRsKeyTypedDuringTheStartUpIsActedOnWhenTheStartUpEnds)
{
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    dev.AnswerDelayMs = 100;
    {
        TIniFile set(Ini("Ka_rs.ini"));
        PlaceMainWindowApart(set);
        ASSERT_TRUE(set.UpdateFile());
    }
    QProcess ka;
    ka.setProcessEnvironment(x.Env(Env()));
    ka.start(QStringLiteral(KA_RS_EXE), {"--extra-port=" + dev.SlavePath()});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    auto asked = [&] { return out.contains("message=Terminate ZelSoft?"); };
    auto starting = [&] { return !out.contains("startup=done"); };
    // The start-up with this device takes about 15 s alone.
    const QString unheeded = x.TypeDuringStartUp(ka, out, "ZelSoft for ZELTO", "Alt+x", 120000, starting, asked);
    EXPECT_TRUE(unheeded.isEmpty()) << unheeded.toStdString() << "\n" << out.constData();
    // The question's default closes the program.
    if (unheeded.isEmpty()) {
        EXPECT_TRUE(Finish(ka, out, 30000)) << out.constData();
    }
    // Once: the start-up pumps messages while it waits on the device, so the
    // question may come before it has ended, and the program then ends there.
    EXPECT_LE(out.count("message=Terminate"), 1) << out.constData();
}

// What the user gives during the answer wait of "St&op Zelto" that ends in the
// command's failure box.
enum class InputInWait {
    CloseBox,   // the window manager's close of the main window
    ExitKey,    // Alt+X, "E&xit"
    RunKey,     // F9, "&Run-Pause": a second device command
};

class SerialProgramBox : public SerialProgram, public ::testing::WithParamInterface<InputInWait> {};

// The program as a user starts it (its own boxes), the device
// muted after the start-up: "St&op Zelto" waits for an answer that does not come,
// and during the wait the user closes the window, types Alt+X or F9. The wait ends
// in the command's failure box, answered by its default ("COM Setup"); only
// then is the input handled: the close question comes, once, or the run starts.
// Nothing reaches the device while the box is open.
TEST_P(SerialProgramBox, InputDuringAnAnswerWaitIsHandledAfterTheFailureBox)
{
    const InputInWait input = GetParam();
    testenv::XDesk x;
    ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
    ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
    {
        TIniFile set(Ini("Ka_rs.ini"));
        PlaceMainWindowApart(set);
        ASSERT_TRUE(set.UpdateFile());
    }
    QProcess ka;
    ka.setProcessEnvironment(x.Env(Env()));
    ka.start(QStringLiteral(KA_RS_EXE), {"--port=" + dev.SlavePath()});
    ASSERT_TRUE(ka.waitForStarted(10000));
    QByteArray out;
    auto closed = [&] {
        if (ka.state() == QProcess::Running) {
            ka.kill();   // our own child, by its pid
            ka.waitForFinished(5000);
        }
    };
    // The start-up has ended when the main window is there and the device has
    // heard nothing for a while.
    const auto& log = dev.Line().Messages();
    QElapsedTimer quiet;
    size_t seen = 0;
    quiet.start();
    const bool started = testenv::AwaitOutput(ka, out, 120000, [&] {
        if (log.size() != seen) {
            seen = log.size();
            quiet.start();
        }
        return seen > 0 && quiet.elapsed() > 2000
               && !testenv::XWindowTitleStartingWith(x.Display, "ZelSoft for ZELTO").isEmpty()
               && testenv::XWindowTitleStartingWith(x.Display, "Wait").isEmpty();
    });
    ASSERT_TRUE(started) << out.constData();
    ASSERT_FALSE(x.FocusMainWindow(ka, out, "ZelSoft for ZELTO", 20000).isEmpty()) << out.constData();
    dev.SetSilent(true);
    const size_t atStop = log.size();
    // "&Zelto" opens on its first item; the next one is "St&op Zelto".
    ASSERT_TRUE(x.Input.Type("Alt+z"));
    testenv::LetRun(ka, out, 500);
    ASSERT_TRUE(x.Input.Type("Down"));
    testenv::LetRun(ka, out, 300);
    ASSERT_TRUE(x.Input.Type("Return"));
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 20000, [&] { return log.size() > atStop; }))
        << "St&op Zelto sent nothing\n" << out.constData();
    testenv::LetRun(ka, out, 500);
    switch (input) {
    case InputInWait::CloseBox: ASSERT_TRUE(x.CloseMainWindow("ZelSoft for ZELTO")); break;
    case InputInWait::ExitKey: ASSERT_TRUE(x.Input.Type("Alt+x")); break;
    case InputInWait::RunKey: ASSERT_TRUE(x.Input.Type("F9")); break;
    }
    // The stop is not answered: its failure box comes.
    QElapsedTimer every;
    auto titled = [&](const char* Title) {
        return [&, Title] {
            if (every.isValid() && every.elapsed() < 50) return false;
            every.start();
            return !testenv::XWindowTitleStartingWith(x.Display, Title).isEmpty();
        };
    };
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 30000, titled("Error"))) << "no failure box\n" << out.constData();
    const size_t atBox = log.size();
    testenv::LetRun(ka, out, 1500);
    EXPECT_EQ(log.size(), atBox) << "a command reached the device while the failure box was open";
    EXPECT_TRUE(testenv::XWindowTitleStartingWith(x.Display, "Confirm").isEmpty())
        << "the close question came before the box was answered";
    ASSERT_TRUE(testenv::FocusXWindow(x.Display, testenv::XWindowTitleStartingWith(x.Display, "Error")));
    testenv::LetRun(ka, out, 300);
    dev.SetSilent(false);
    const size_t atAnswer = log.size();
    ASSERT_TRUE(x.Input.Type("Return"));
    if (input == InputInWait::RunKey) {
        // The run starts once the box and the stop command have ended.
        auto running = [&] {
            for (size_t i = atAnswer; i < log.size(); ++i)
                if (IsStart(log[i])) return dev.Streaming();
            return false;
        };
        std::string heard;
        const bool ran = testenv::AwaitOutput(ka, out, 20000, running);
        for (size_t i = atAnswer; i < log.size(); ++i)
            heard += std::to_string(log[i].Code) + (log[i].IsFrame ? "f " : " ");
        EXPECT_TRUE(ran) << "F9 did not start the run after the box; the device heard: " << heard << "\n"
                         << out.constData();
        closed();
        return;
    }
    const QString unheeded = x.Unheeded(ka, out, 20000, titled("Confirm"));
    EXPECT_TRUE(unheeded.isEmpty()) << "no close question after the box: " << unheeded.toStdString() << "\n"
                                    << out.constData();
    if (unheeded.isEmpty()) {
        // Asked once: its default closes the program.
        ASSERT_TRUE(testenv::FocusXWindow(x.Display, testenv::XWindowTitleStartingWith(x.Display, "Confirm")));
        testenv::LetRun(ka, out, 300);
        ASSERT_TRUE(x.Input.Type("Return"));
        EXPECT_TRUE(Finish(ka, out, 30000)) << out.constData();
        EXPECT_EQ(ka.exitCode(), 0);
    }
    closed();
}

std::string InputName(const ::testing::TestParamInfo<InputInWait>& I)
{
    static const char* const names[] = {"CloseBox", "ExitKey", "RunKey"};
    return names[int(I.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryInput, SerialProgramBox,
                         ::testing::Values(InputInWait::CloseBox, InputInWait::ExitKey, InputInWait::RunKey),
                         InputName);

// A program started against the device and through its start-up, its main
// window holding the keyboard, for the cases that type while a wait holds input back.
class SerialProgramIdle : public SerialProgram {
protected:
    void SetUp() override
    {
        SerialProgram::SetUp();
        if (HasFatalFailure()) return;
        ZEL_START_XVFB_OR_SKIP(x.Server, 1600, 1200);
        ASSERT_TRUE(x.OpenInput()) << x.Input.Error().toStdString();
        {
            TIniFile set(Ini("Ka_rs.ini"));
            PlaceMainWindowApart(set);
            ASSERT_TRUE(set.UpdateFile());
        }
        ka.setProcessEnvironment(x.Env(Env()));
        ka.start(QStringLiteral(KA_RS_EXE), {"--extra-port=" + dev.SlavePath()});
        ASSERT_TRUE(ka.waitForStarted(10000));
        ASSERT_TRUE(testenv::AwaitOutput(ka, out, 120000, [&] { return out.contains("startup=done"); }))
            << out.constData();
        ASSERT_FALSE(x.FocusMainWindow(ka, out, "ZelSoft for ZELTO", 20000).isEmpty()) << out.constData();
        // Every byte the device sends, timed: the end of a wait on it.
        dev.Line().Tee = [this](const uint8_t*, size_t) { lastSent.start(); };
    }
    void TearDown() override
    {
        if (ka.state() != QProcess::NotRunning) {
            ka.kill();   // our own child, by its pid
            ka.waitForFinished(5000);
        }
    }
    // "Co&mmun", "&COM Port...", the dialog given the keyboard: the start of
    // its title, or empty when it did not come.
    QString OpenComPortDialog()
    {
        const QString dialog = QStringLiteral("COM Port Setting");
        if (!x.Input.Type("Alt+m") || !x.Input.Type("c")) return QString();
        QString title;
        if (!testenv::AwaitOutput(ka, out, 20000, [&] {
                title = testenv::XWindowTitleStartingWith(x.Display, dialog);
                return !title.isEmpty();
            }) || !testenv::FocusXWindow(x.Display, title))
            return QString();
        testenv::LetRun(ka, out, 300);
        return dialog;
    }

    testenv::XDesk x;
    QProcess ka;
    QByteArray out;
    QElapsedTimer lastSent;
};

// A key typed while the COM-port dialog's "&Connect" waits for the answer of a
// slow device to its one test command: "&Return" (Alt+R) closes the dialog
// when the answer is in, with no X event after the key, once.
TEST_F(SerialProgramIdle, AKeyTypedDuringACommandsAnswerWaitIsActedOnWhenTheAnswerIsIn)
{
    const QString dialog = OpenComPortDialog();
    ASSERT_FALSE(dialog.isEmpty()) << "no COM-port dialog\n" << out.constData();
    dev.AnswerDelayMs = 700;
    const size_t logAtConnect = dev.Line().Messages().size();
    ASSERT_TRUE(x.Input.Type("Alt+c"));
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 20000, [&] { return dev.Line().Messages().size() > logAtConnect; }))
        << "Connect sent nothing\n" << out.constData();
    lastSent.invalidate();
    ASSERT_TRUE(x.Input.Type("Alt+r"));
    auto closed = [&] { return testenv::XWindowTitleStartingWith(x.Display, dialog).isEmpty(); };
    const QString unheeded = x.Unheeded(ka, out, 30000, closed);
    EXPECT_TRUE(unheeded.isEmpty()) << unheeded.toStdString() << "\n" << out.constData();
    // The key came before the answer: it was held back during the wait, and
    // handled only after it (for a reader who runs this by hand: how long after).
    ASSERT_TRUE(lastSent.isValid()) << "the dialog closed before the device answered\n" << out.constData();
    RecordProperty("answer_to_close_ms", int(lastSent.elapsed()));
    // Once: the one test command went out, nothing else came of the key, and
    // the main window goes on as before.
    testenv::LetRun(ka, out, 1000);
    EXPECT_EQ(dev.Line().Messages().size(), logAtConnect + 1);
    EXPECT_FALSE(out.contains("message=")) << out.constData();
    EXPECT_EQ(ka.state(), QProcess::Running);
}

// Esc typed in the COM-port dialog while its rate search waits on a rate the
// device does not answer at: it is taken when that wait ends, with no X event
// after the key, and the search ends after the test it then starts (one more
// rate, not the last one, which would answer); the dialog stays open.
TEST_F(SerialProgramIdle, EscTypedDuringTheComPortSearchStopsItWhenTheWaitEnds)
{
    // The device has been set to another rate: the search tries the rates from
    // the top, and only the last one it tries would answer.
    dev.Script.OnlyAtBaud = 9600;
    std::vector<int> bauds;   // the PC's rate at each message the device heard
    dev.Line().Heard = [&](const peer::Message&) { bauds.push_back(dev.Line().Baud()); };
    const QString dialog = OpenComPortDialog();
    ASSERT_FALSE(dialog.isEmpty()) << "no COM-port dialog\n" << out.constData();
    ASSERT_TRUE(x.Input.Type("Alt+a"));
    // The second rate's test is out: Esc comes while its answer is waited for.
    ASSERT_TRUE(testenv::AwaitOutput(ka, out, 30000, [&] { return !bauds.empty() && bauds.back() == 57600; }))
        << "the search did not reach its second rate\n" << out.constData();
    const size_t heardAtKey = bauds.size();
    ASSERT_TRUE(x.Input.Type("Escape"));
    // Stopped, the search puts the port back to its old rate.
    auto stopped = [&] { return dev.Line().Baud() == 115200; };
    const QString unheeded = x.Unheeded(ka, out, 30000, stopped);
    EXPECT_TRUE(unheeded.isEmpty()) << unheeded.toStdString() << "\n" << out.constData();
    testenv::LetRun(ka, out, 1500);
    for (size_t i = heardAtKey; i < bauds.size(); ++i)
        EXPECT_TRUE(bauds[i] == 57600 || bauds[i] == 38400) << "rate " << bauds[i] << " tried after Esc";
    EXPECT_TRUE(stopped()) << "the search went on";
    EXPECT_FALSE(testenv::XWindowTitleStartingWith(x.Display, dialog).isEmpty()) << "Esc closed the dialog too";
}
#endif

TEST_F(SerialProgram, ToolRsStartsUpAndClosesWithItsOwnSetup)
{
    QProcess tool;
    tool.setProcessEnvironment(Env());
    tool.start(QStringLiteral(TOOL_RS_EXE), {"--extra-port=" + dev.SlavePath(), "--quit-save"});
    ASSERT_TRUE(tool.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(Finish(tool, out, 60000)) << out.constData();
    EXPECT_EQ(tool.exitCode(), 0);
    const Output o(out);
    EXPECT_EQ(o["startup"], "done") << out.constData();
    EXPECT_EQ(o["close"], "Saved") << out.constData();
    EXPECT_TRUE(dev.Unanswered().empty()) << "the device answered everything the start-up asked";
    TIniFile back(Ini("KaTool_rs.ini"));
    EXPECT_EQ(back.ReadInteger("RS232", "PortNum", -1), 0);
    EXPECT_TRUE(back.SectionExists("ZmKaStp1")) << "the device's setup section";
}

} // namespace

#endif

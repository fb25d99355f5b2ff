// End to end: this process publishes through the main window's DDE server and
// the real monitor program, started offscreen as a second process, subscribes
// to it. The monitor runs from a copy in a temporary folder, so its settings
// file beside the executable is the test's own.
#include "app/dde_publisher.h"
#include "platform/ini_file.h"
#include "support/machine_needs.h"
#include "support/program_run.h"
#include "support/qstring_printer.h"
#include "support/test_env.h"
#include "support/unique_service.h"
#include "support/unprivileged.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifdef ZM_DDE_CLIENT_EXE

namespace {

TZresults Result(double mhz, double mag, double temp)
{
    TZresults r;
    r.FreD = mhz * 1e6;
    r.Mag_m = mag;
    r.Mag_z = mag / 2;
    r.Pha_m = 45.0;
    r.Pha_z = -90.0;
    r.Pinc = 100.0;
    r.Prfl = 6.25;
    r.Temp = temp;
    return r;
}

TDdeMotorData Motors()
{
    TDdeMotorData m;
    m.StubPos = {0, 400, 800, 1200};
    m.MmPerStep = 0.01;
    m.MS1 = 3;
    m.MS2 = 64;
    return m;
}

class MonitorProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        exe = dir.filePath("ZmDdeClient");
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZM_DDE_CLIENT_EXE), exe));
        ini = dir.filePath("ZmDde.ini");
    }
    void Start(const QStringList& args, long long FileSizeLimit = -1, const QString& ConfigHome = QString())
    {
        if (FileSizeLimit >= 0) testenv::LimitFileSize(proc, FileSizeLimit);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!ConfigHome.isEmpty()) env.insert("XDG_CONFIG_HOME", ConfigHome);
        proc.setProcessEnvironment(env);
        proc.start(exe, args);
        ASSERT_TRUE(proc.waitForStarted(10000));
    }
    // Pumps this process's events (the server answers from them) until the
    // monitor has ended; Tick runs at every turn.
    bool RunUntilFinished(const std::function<void()>& tick = {})
    {
        QElapsedTimer t;
        t.start();
        while (proc.state() != QProcess::NotRunning) {
            if (t.elapsed() > 30000) {
                proc.kill();
                proc.waitForFinished(5000);
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (tick) tick();
            proc.waitForFinished(5);
        }
        return true;
    }
    std::map<QString, QString> Printed()
    {
        std::map<QString, QString> m;
        Collect();
        const QString out = QString::fromUtf8(output);
        output.clear();
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            const int eq = line.indexOf('=');
            if (eq > 0) m[line.left(eq)] = line.mid(eq + 1);
        }
        return m;
    }

    void Collect() { output += proc.readAllStandardOutput(); }

    QTemporaryDir dir;
    QString exe, ini;
    QProcess proc;
    QByteArray output;
};

const char* const LabelNames[] = {"lbStatB", "lbErrB", "lbFreq", "lbMag", "lbArg", "lbMagD", "lbArgD", "lbPinc",
                                  "lbPrefl", "lbTemp", "lbM1",   "lbM2",   "lbM3",  "lbMst1", "lbMst2"};

} // namespace

TEST_F(MonitorProgram, SubscribesAndShowsThePublishedFields)
{
    const QString service = UniqueService();
    TDdePublisher pub(service);
    ASSERT_TRUE(pub.Open()) << pub.ErrorString().toStdString();
    pub.SetDdeDelim(1);   // Tab
    pub.SetDdeWait_ms(0);
    pub.SetDdeOn(true);
    ASSERT_TRUE(pub.PublishRecord(32, Result(915, 0.5, 20.0), Motors()));

    {
        TIniFile set(ini);
        set.WriteString("Leftover", "key", "value");
        set.WriteString("ZmDde", "cbServer.Text", service);
        set.WriteInteger("ZmDde", "rgConnectMode.ItemIndex", 1);
        set.WriteInteger("ZmDde", "rgDelim.ItemIndex", 1);
        ASSERT_TRUE(set.UpdateFile());
    }
    Start({"--open-link", "--quit-after=2"});
    // The first update is the text held at subscription; from then on every
    // turn publishes the second record, so the last one shown is that one.
    QElapsedTimer pace;
    pace.start();
    const bool ended = RunUntilFinished([&] {
        if (pub.ZeltoDdeTopic.ClientCount() > 0 && pace.elapsed() > 30) {
            pub.PublishRecord(33, Result(2450, 0.125, 21.5), Motors());
            pace.restart();
        }
    });
    ASSERT_TRUE(ended) << "the monitor did not end";
    EXPECT_EQ(proc.exitCode(), 0);
    auto shown = Printed();
    EXPECT_EQ(shown["n_events"], "2");
    EXPECT_EQ(shown.count("message"), 0u) << shown["message"].toStdString();
    const QStringList expect = BuildDdeText(33, Result(2450, 0.125, 21.5), Motors(), 1).split('\t', Qt::SkipEmptyParts);
    ASSERT_EQ(expect.size(), 15);
    EXPECT_EQ(expect[2], "2450.000");
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(shown[LabelNames[i]], expect[i]) << LabelNames[i];

    // On exit the monitor rewrote its settings with its own section alone.
    TIniFile back(ini);
    QStringList sections;
    back.ReadSections(sections);
    EXPECT_EQ(sections, QStringList{"ZmDde"});
    EXPECT_EQ(back.ReadString("ZmDde", "cbServer.Text", ""), service);
    EXPECT_EQ(back.ReadInteger("ZmDde", "rgConnectMode.ItemIndex", -1), 1);
    EXPECT_EQ(back.ReadInteger("ZmDde", "rgDelim.ItemIndex", -1), 1);
}

// A stream faster than the monitor reads: the server's window of texts under
// way is full whenever the monitor reads, and the run still ends after exactly
// the updates asked for (not after the texts read with the last of them).
TEST_F(MonitorProgram, AnUnattendedRunEndsAfterExactlyTheUpdatesAskedForUnderAFastStream)
{
    const QString service = UniqueService();
    TDdePublisher pub(service);
    ASSERT_TRUE(pub.Open()) << pub.ErrorString().toStdString();
    pub.SetDdeWait_ms(0);
    pub.SetDdeOn(true);
    {
        TIniFile set(ini);
        set.WriteString("ZmDde", "cbServer.Text", service);   // manual mode, CR LF: the defaults
        ASSERT_TRUE(set.UpdateFile());
    }
    for (const int n : {1, 5}) {
        SCOPED_TRACE(n);
        int published = 0;
        ASSERT_TRUE(pub.PublishRecord(0, Result(1000, 0.5, 20.0), Motors()));
        Start({"--open-link", QStringLiteral("--quit-after=%1").arg(n)});
        ASSERT_TRUE(RunUntilFinished([&] {
            if (pub.ZeltoDdeTopic.ClientCount() == 0) return;
            for (int i = 0; i < 40; ++i) {
                ++published;
                pub.PublishRecord(Byte(published), Result(1000 + published, 0.5, 20.0), Motors());
            }
        })) << "the monitor did not end";
        EXPECT_EQ(proc.exitCode(), 0);
        Collect();
        EXPECT_EQ(output.count("update="), n) << output.constData();
        const auto shown = Printed();
        EXPECT_EQ(shown.at("n_events").toStdString(), std::to_string(n));
        EXPECT_EQ(shown.count("message"), 0u);
    }
}

TEST_F(MonitorProgram, ServerGoingAwayOrMissingEndsTheUnattendedRun)
{
    const QString service = UniqueService();
    {
        TIniFile set(ini);
        set.WriteString("ZmDde", "cbServer.Text", service);   // manual mode, CR LF: the defaults
        ASSERT_TRUE(set.UpdateFile());
    }
    {
        TDdePublisher pub(service);
        ASSERT_TRUE(pub.Open());
        pub.SetDdeOn(true);
        pub.PublishRecord(0, Result(100, 0.0, 30.0), Motors());
        Start({"--open-link", "--quit-after=5"});
        bool closed = false;
        ASSERT_TRUE(RunUntilFinished([&] {
            // Once the monitor has shown the first text, the server leaves.
            Collect();
            if (!closed && output.contains("update=1")) {
                pub.Close();
                closed = true;
            }
        }));
    }
    auto shown = Printed();
    EXPECT_EQ(shown["lbFreq"], "100.000");
    EXPECT_EQ(shown["n_events"], "1");

    // No server at all: the failure is reported and the run ends.
    Start({"--open-link", "--quit-after=1"});
    ASSERT_TRUE(RunUntilFinished());
    shown = Printed();
    EXPECT_EQ(shown["message"], "Error occured while opening link with " + service + " DdeServer");
    EXPECT_EQ(shown["n_events"], "0");
}

// Under a file-size limit below what the close writes, the monitor still ends
// by itself (not killed by SIGXFSZ) and its old settings stay as they were.
TEST_F(MonitorProgram, AFileSizeLimitLeavesTheSettingsAndTheProgramEnds)
{
    {
        TIniFile set(ini);
        set.WriteString("ZmDde", "cbServer.Text", UniqueService());
        ASSERT_TRUE(set.UpdateFile());
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    Start({"--open-link", "--quit-after=1"}, before.size() + 8);
    ASSERT_TRUE(RunUntilFinished());
    ASSERT_EQ(proc.exitStatus(), QProcess::NormalExit) << "killed by signal " << proc.exitCode();
    EXPECT_EQ(proc.exitCode(), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Started from a folder that everyone may write (as /tmp is), holding another
// user's link "ZmDde.ini" to the user's own setup: the monitor keeps its
// settings in the user's configuration folder instead, and the link and the
// file it leads to stay as they were.
TEST_F(MonitorProgram, InAFolderOthersMayWriteThePlantedSettingsLinkIsLeftAlone)
{
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    QTemporaryDir config, users;
    const QString setup = users.filePath("ZeSim.ini");
    const QByteArray setupText = "[ZeltoForm]\r\nTop=40\r\n[DForm_0]\r\nDsplTyp=1\r\n";
    ASSERT_TRUE(testenv::writeFile(setup, setupText));
    const testenv::Unprivileged stranger;
    const auto planted = stranger.Run([&] { return QFile::link(setup, ini); });
    if (planted == testenv::Unprivileged::Outcome::NotArranged) ZEL_MISSING(stranger.Why().toStdString());
    ASSERT_EQ(planted, testenv::Unprivileged::Outcome::Passed);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(ini).constData(), &st), 0);
    ZEL_NEEDS(st.st_uid != ::geteuid(), "no other user to plant the link");
    const QString own = config.path() + "/Quarix/ZmDde.ini";
    ASSERT_TRUE(QDir().mkpath(config.path() + "/Quarix"));
    {
        TIniFile set(own);
        set.WriteString("ZmDde", "cbServer.Text", UniqueService());
        ASSERT_TRUE(set.UpdateFile());
    }
    Start({"--open-link", "--quit-after=1"}, -1, config.path());
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_EQ(testenv::readFile(setup), setupText);
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    EXPECT_TRUE(TIniFile(own).ValueExists("ZmDde", "Top")) << "the close saved its settings in the user's folder";
}

#endif

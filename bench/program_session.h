#pragma once
// One run of a main program (Ka_rs, Ka_can) as a user has it, measured window by
// window: the program starts in a profile of its own, with "DDE Server" on and a
// monitor in a process of its own when one is asked for (the program waits for
// it before its run, --wait-dde-client), runs its loop (--run-ms) and ends
// saving its setup (--quit-save). The windows begin SettleMs after the run's
// start line; at each edge the sampler marks what the program, its GUI thread,
// the monitor and the processes beside it (the bare readers) have used.
// Sampler.Use is [program, GUI thread, monitor, Beside...].
#include "dde_bench_clients.h"
#include "window_sampler.h"
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <map>

enum class MonitorKind { None, Acknowledging, Reading };

struct SessionPlan {
    QString Exe;                        // the program
    QStringList Args;                   // besides --run-ms, --quit-save and --wait-dde-client
    QProcessEnvironment Env;            // its platform (xcb on a display, or offscreen)
    QString ProgramName;                // "Ka_rs": its setup file and DDE service
    QByteArray SetupExtra;              // more of its setup file (CAN bus settings)
    std::map<QString, QByteArray> UserFiles;   // more files of the user folder
    MonitorKind Monitor = MonitorKind::None;
    QString StartLine = QStringLiteral("run=start");   // the line that starts the phase
    QString PhaseArg = QStringLiteral("--run-ms=");    // the switch that sets its length
    int SettleMs = 1000, Windows = 12, WindowMs = 4000;
    std::vector<std::function<ThreadUses()>> Beside;
    std::vector<std::function<int64_t()>> Counts;
    // Called this many ms after the phase's start (a device that goes away).
    std::vector<std::pair<int, std::function<void()>>> During;
};

struct SessionResult {
    QString Error;
    WindowSampler Sampler;
    std::map<QString, QString> Out;   // the program's "key=value" lines, first of each
    double StartupS = 0;              // start of the program to the end of its start-up
    double PhaseS = 0;                // the phase's start line to the program's count of records
};

inline SessionResult RunSession(SessionPlan Plan)
{
    SessionResult r;
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data")), run = dir.filePath(QStringLiteral("run"));
    const QString user = data + QStringLiteral("/Quarix/ZelSoft");
    QDir().mkpath(user);
    QDir().mkpath(run);
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const bool monitor = Plan.Monitor != MonitorKind::None;
    {
        QFile ini(user + QLatin1Char('/') + Plan.ProgramName + QStringLiteral(".ini"));
        // Every record published, no wait between texts.
        const QByteArray dde = monitor ? QByteArray("[ZeltoForm]\r\nmiDdeOn=1\r\nDdeWait_ms=0\r\n") : QByteArray();
        bool ok = ini.open(QIODevice::WriteOnly) && ini.write(dde + Plan.SetupExtra) == dde.size() + Plan.SetupExtra.size();
        for (const auto& [name, text] : Plan.UserFiles) {
            QFile f(user + QLatin1Char('/') + name);
            ok = ok && f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        }
        if (!ok) {
            r.Error = QStringLiteral("cannot write the setup");
            return r;
        }
    }
    QProcessEnvironment env = Plan.Env;
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    QProcessEnvironment clientEnv = QProcessEnvironment::systemEnvironment();
    clientEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);   // where the monitor finds the service

    const int phaseMs = Plan.SettleMs + Plan.Windows * Plan.WindowMs + 1000;
    QStringList args = Plan.Args;
    args << Plan.PhaseArg + QString::number(phaseMs) << QStringLiteral("--quit-save");
    if (monitor) args << QStringLiteral("--wait-dde-client=20000");

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    TBenchClients clients;
    QEventLoop loop;
    QElapsedTimer since;
    QByteArray pending;
    bool started = false;
    const auto pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
    const auto fail = [&](const QString& Why) {
        if (r.Error.isEmpty()) r.Error = Why;
        p.kill();   // our own child, by its pid
    };
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop, [&] {
        pending += p.readAllStandardOutput();
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            const qsizetype eq = line.indexOf('=');
            if (eq <= 0) continue;
            const QString key = line.left(eq);
            r.Out.emplace(key, line.mid(eq + 1));
            if (key == QLatin1String("startup")) r.StartupS = double(since.elapsed()) / 1000;
            if (key == QLatin1String("dde_server") && monitor) {
                if (line != QLatin1String("dde_server=open")) return fail(QStringLiteral("the DDE server is not on"));
                // Its start turns the event loop: not inside this handler.
                QTimer::singleShot(0, &loop, [&] {
                    if (!clients.Start(1, Plan.ProgramName, QStringLiteral("ZeltoDdeTopic"),
                                       QStringLiteral("ZeltoDdeItem"), 0, pump, clientEnv,
                                       Plan.Monitor == MonitorKind::Reading))
                        fail(QStringLiteral("the monitor did not link"));
                });
            }
            if (line == Plan.StartLine && !started) {
                started = true;
                for (int w = 0; w <= Plan.Windows; ++w)
                    QTimer::singleShot(Plan.SettleMs + w * Plan.WindowMs, Qt::PreciseTimer, &loop, [&, w] {
                        if (w == 0) r.Sampler.Start();
                        r.Sampler.Mark();
                    });
                for (const auto& [ms, call] : Plan.During) QTimer::singleShot(ms, &loop, call);
                r.PhaseS = -double(since.elapsed()) / 1000;
            }
            if ((key == QLatin1String("records") || line == QLatin1String("idle=done")) && started && r.PhaseS < 0)
                r.PhaseS += double(since.elapsed()) / 1000;
        }
    });
    r.Sampler.Use = {[&] { return ThreadsOf(p.processId()); }, [&] { return MainThreadOf(p.processId()); },
                     [&] { return monitor ? ThreadsOf(clients.ProcessId(0)) : ThreadUses{{0, peer::TaskUse{0, 0}}}; }};
    for (const auto& b : Plan.Beside) r.Sampler.Use.push_back(b);
    r.Sampler.Counts = Plan.Counts;
    r.Sampler.Counts.push_back([&] { return monitor ? int64_t(clients.Deliveries()) : 0; });

    since.start();
    p.start(Plan.Exe, args);
    if (!p.waitForStarted(10000)) {
        r.Error = Plan.ProgramName + QStringLiteral(" did not start: ") + p.errorString();
        return r;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { fail(QStringLiteral("the program did not end in time")); });
    deadline.start(60000 + phaseMs);
    if (p.state() != QProcess::NotRunning) loop.exec();
    p.waitForFinished(5000);
    clients.Stop();
    // What the probes read goes with this run.
    r.Sampler.Use.clear();
    r.Sampler.Counts.clear();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().right(300);
    if (!r.Error.isEmpty()) return r;
    if (r.Out[QStringLiteral("startup")] != QLatin1String("done"))
        r.Error = QStringLiteral("the start-up did not finish: ") + r.Out[QStringLiteral("message")] + QLatin1Char(' ') + err;
    else if (!started) r.Error = QStringLiteral("no ") + Plan.StartLine + QStringLiteral(" line");
    else if (r.Sampler.Windows() != Plan.Windows) r.Error = QStringLiteral("the phase ended before its windows");
    else if (!r.Sampler.Readable()) r.Error = QStringLiteral("cannot read what the programs used");
    else if (r.Out[QStringLiteral("close")] != QLatin1String("Saved"))
        r.Error = QStringLiteral("the program did not close with its setup saved");
    return r;
}

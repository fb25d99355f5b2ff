// links: device starters simulator scripted_prompts
// Large outside files read in bounded memory and time: a 109 MB scenario of
// 3.2 million rows on one page (goal: below 1 s and 20 MB), scenarios of
// one-row pages, 200,000 of them (8 MB) and 109 MB of them (goal: each below
// 5 s and 200 MB), a random file of 100 MB, a device list of 100 MB, and
// setup and S-parameter files, which are read whole: of 100 MB and 78 MB
// (goal: refused at once, or read in below 2 s and 100 MB) and of the largest
// size they are read at; the same for the model's results file and the
// tuner description text, at 100 MB and just below their limits. Each read runs in a child process of its
// own, so that the peak memory (peak_MB, the child's maximum resident set; base_MB
// what it held when it began) and the processor time (cpu_ms) are those of the
// read alone.
//
// The same for what the programs make of files: the scenario maker's memo
// with a reflection list at its size limit (645,277 short lines; one line of
// 8 MB), where the load's time is the time the window cannot answer; and the
// real simulator started and closed on a setup of 5,000 display sections and
// on one whose display is stored 46,000 pixels wide and high (goals: 15 s and
// 400 MB; 200 MB).
#include "app/starters/can_starter.h"
#include "bench_main.h"
#include "device/scenario_file.h"
#include "device/spar_file.h"
#include "platform/file_reading.h"
#include "platform/ini_file.h"
#include "simulator/results_file.h"
#include "simulator/make_sce_form.h"
#include "simulator/model_window.h"
#include "simulator/tuner_setup_text.h"
#include "scripted_prompts.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <spawn.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes Size bytes made by Next (which appends to its buffer) in steps of up
// to 1 MB; the last of what Next adds may go past Size.
void WriteFile(const QString& Path, qint64 Size, const std::function<void(QByteArray&)>& Next)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QByteArray buf;
    qint64 written = 0;
    while (written < Size) {
        buf.clear();
        while (buf.size() < std::min<qint64>(1 << 20, Size - written)) Next(buf);
        f.write(buf);
        written += buf.size();
    }
}

// The scenario maker's rows, all on one page: about 34 bytes a row.
QString ScenarioFile(const QTemporaryDir& Dir)
{
    const QString path = Dir.filePath("large.sce");
    if (QFile::exists(path)) return path;
    int row = 0;
    bool head = true;
    WriteFile(path, 109LL << 20, [&](QByteArray& b) {
        if (head) {
            b += "[Scenario Info]\r\nSceInfo = large\r\n[Page1]\r\n";
            head = false;
        }
        char line[96];
        ++row;
        const int n = std::snprintf(line, sizeof line, "%d\t=\t%.3f\t%.3f\t%.3f\t%d\r\n", row, (row % 997) * 0.013,
                                    (row % 89) * 0.11, (row % 13) * 1.7, 500);
        b.append(line, n);
    });
    return path;
}

// Pages of one row each, as many as Size bytes hold: about 40 bytes a page.
QString OneRowPagesFile(const QTemporaryDir& Dir, qint64 Size)
{
    const QString path = Dir.filePath(QStringLiteral("pages%1.sce").arg(Size));
    if (QFile::exists(path)) return path;
    int page = 0;
    WriteFile(path, Size, [&](QByteArray& b) {
        char line[96];
        ++page;
        const int n = std::snprintf(line, sizeof line, "[Page%d]\r\n1\t=\t%.3f\t%.3f\t%.3f\t%d\r\n", page,
                                    (page % 997) * 0.013, (page % 89) * 0.11, (page % 13) * 1.7, 500);
        b.append(line, n);
    });
    return path;
}

// A setup file of Size bytes or a little more: sections of twenty keys.
QString SetupFile(const QTemporaryDir& Dir, qint64 Size)
{
    const QString path = Dir.filePath(QStringLiteral("setup%1.ini").arg(Size));
    if (QFile::exists(path)) return path;
    int section = 0;
    WriteFile(path, Size, [&](QByteArray& b) {
        b += "[DForm_" + QByteArray::number(++section) + "]\r\n";
        for (int k = 0; k < 20; ++k) b += "Key" + QByteArray::number(k) + "=" + QByteArray::number(section * 31 + k) + "\r\n";
    });
    return path;
}

// An S-parameter file of about Size bytes of rows, closed by END.
QString SParFile(const QTemporaryDir& Dir, qint64 Size)
{
    const QString path = Dir.filePath(QStringLiteral("spar%1.txt").arg(Size));
    if (QFile::exists(path)) return path;
    int row = 0;
    bool head = true;
    WriteFile(path, Size, [&](QByteArray& b) {
        if (head) {
            b += "# HZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\r\n";
            head = false;
        }
        char line[96];
        ++row;
        const int n = std::snprintf(line, sizeof line, "%d 0.%04d 0.0100 0.9800 -0.0200 0.%04d 0.0300\r\n", 1000 + row,
                                    row % 9973, row % 7919);
        b.append(line, n);
    });
    QFile f(path);
    if (f.open(QIODevice::Append)) f.write("END\r\n");
    return path;
}

// A results file of about Size bytes: the header and rows of a sweep.
QString ResultsFile(const QTemporaryDir& Dir, qint64 Size)
{
    const QString path = Dir.filePath(QStringLiteral("results%1.txt").arg(Size));
    if (QFile::exists(path)) return path;
    int row = 0;
    bool head = true;
    WriteFile(path, Size, [&](QByteArray& b) {
        if (head) {
            b += "No\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2\r\n";
            head = false;
        }
        char line[160];
        ++row;
        const int n = std::snprintf(line, sizeof line,
                                    "%d\t2450.000\t0.%04d\t%.2f\t1.000\t0.250\t30.0\t0\t0.1000\t0.00\t%.3f\t2.000\t3.000\t0\t0\r\n",
                                    row, row % 9973, (row % 3600) * 0.1 - 180, (row % 997) * 0.013);
        b.append(line, n);
    });
    return path;
}

QString RandomFile(const QTemporaryDir& Dir)
{
    const QString path = Dir.filePath("random.sce");
    if (QFile::exists(path)) return path;
    uint64_t x = 88172645463325252ull;
    WriteFile(path, 100LL << 20, [&](QByteArray& b) {
        for (int i = 0; i < 4096; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            b += char(x);
        }
    });
    return path;
}

QString DeviceList(const QTemporaryDir& Dir)
{
    const QString path = Dir.filePath("ZeltoList.cfg");
    if (QFile::exists(path)) return path;
    bool head = true;
    WriteFile(path, 100LL << 20, [&](QByteArray& b) {
        if (head) {
            b += "[ZeltoList]\r\nZELTO_LIST=";
            head = false;
        }
        b += "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ";
    });
    return path;
}

double MaxRssMB(const rusage& R) { return double(R.ru_maxrss) / 1024.0; }

// Runs Read in a child process; the wall time of the whole child and its peak.
void RunInChild(benchmark::State& State, const std::function<bool()>& Read)
{
    double peak = 0, base = 0, cpu = 0;
    bool ok = true;
    for (auto _ : State) {
        const auto t0 = std::chrono::steady_clock::now();
        int fds[2];
        if (::pipe(fds) != 0) {
            State.SkipWithError("pipe");
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            rusage r {};
            ::getrusage(RUSAGE_SELF, &r);
            const double b = MaxRssMB(r);
            const bool good = Read();
            (void)!::write(fds[1], &b, sizeof b);
            ::_exit(good ? 0 : 1);
        }
        ::close(fds[1]);
        int status = 0;
        rusage r {};
        ::wait4(pid, &status, 0, &r);
        double b = 0;
        (void)!::read(fds[0], &b, sizeof b);
        ::close(fds[0]);
        const auto t1 = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        peak = std::max(peak, MaxRssMB(r));
        cpu = std::max(cpu, 1e3 * (double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                                   1e-6 * double(r.ru_utime.tv_usec + r.ru_stime.tv_usec)));
        base = b;
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    State.counters["peak_MB"] = peak;
    State.counters["base_MB"] = base;
    // The child's own processor time, the slowest of the runs: on a loaded
    // machine the wall time says more about the others.
    State.counters["cpu_ms"] = cpu;
    if (!ok) State.SkipWithError("the read gave another result than expected");
}

QTemporaryDir& Dir()
{
    static QTemporaryDir d;
    return d;
}

void BM_LargeScenarioOnePage(benchmark::State& State)
{
    const QString path = ScenarioFile(Dir());
    RunInChild(State, [&] {
        TSceFile sce;
        QStringList errors;
        const bool ok = ReadSceFile(path, true, sce, errors) && ReadSceFile(path, false, sce, errors);
        return ok && sce.Pages.size() == 1 && sce.Pages[0].Rows.size() == size_t(SceMaxRows);
    });
}
BENCHMARK(BM_LargeScenarioOnePage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Arg: the file's size in bytes. Validated and read, as the scenario window does.
void BM_OneRowPagesScenario(benchmark::State& State)
{
    const QString path = OneRowPagesFile(Dir(), State.range(0));
    RunInChild(State, [&] {
        TSceFile sce;
        QStringList errors;
        const bool ok = ReadSceFile(path, true, sce, errors) && ReadSceFile(path, false, sce, errors);
        return ok && sce.Pages.size() == size_t(SceMaxPages) && errors == QStringList{ScePageLimitText()};
    });
}
// 200,000 pages of about 41 bytes; 109 MB.
BENCHMARK(BM_OneRowPagesScenario)->Arg(8LL << 20)->Arg(109LL << 20)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RandomScenarioFile(benchmark::State& State)
{
    const QString path = RandomFile(Dir());
    RunInChild(State, [&] {
        TSceFile sce;
        QStringList errors;
        const bool ok = ReadSceFile(path, true, sce, errors);
        return !ok && errors.size() == 1;
    });
}
BENCHMARK(BM_RandomScenarioFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Arg: the file's size. Past the limit the file is refused with its reason.
void BM_SetupFile(benchmark::State& State)
{
    const qint64 size = State.range(0);
    const QString path = SetupFile(Dir(), size);
    RunInChild(State, [&] {
        TIniFile ini(path);
        if (QFileInfo(path).size() > IniMaxFileBytes) return ini.ReadFailed() && ini.ReadError() == TooLargeText(IniMaxFileBytes);
        return !ini.ReadFailed() && ini.ReadInteger("DForm_1", "Key19", -1) == 31 + 19;
    });
}
// 100 MB; just below the limit (a section of the writer is some 250 bytes).
BENCHMARK(BM_SetupFile)->Arg(100LL << 20)->Arg(IniMaxFileBytes - 1024)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SParFile(benchmark::State& State)
{
    const qint64 size = State.range(0);
    const QString path = SParFile(Dir(), size);
    RunInChild(State, [&] {
        const TSParFile f = ReadSParamFile(path);
        if (QFileInfo(path).size() > SParMaxFileBytes) return !f.Loaded && f.ErrorText.endsWith(TooLargeText(SParMaxFileBytes));
        return f.Loaded && f.ff.size() > 50000;
    });
}
// 78 MB; just below the limit.
BENCHMARK(BM_SParFile)->Arg(78LL << 20)->Arg(SParMaxFileBytes - 1024)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ResultsFile(benchmark::State& State)
{
    const qint64 size = State.range(0);
    const QString path = ResultsFile(Dir(), size);
    RunInChild(State, [&] {
        std::vector<TFileResults> rows;
        QString err;
        const bool read = ReadResultsFile(path, rows, err);
        if (QFileInfo(path).size() > ResultsFileMaxBytes) return !read && err.endsWith(TooLargeText(ResultsFileMaxBytes));
        return read && rows.size() > 50000;
    });
}
// 100 MB; just below the limit.
BENCHMARK(BM_ResultsFile)->Arg(100LL << 20)->Arg(ResultsFileMaxBytes - 1024)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The rescan of the setup file for the tuner's keys (a tuner text is read the same way).
void BM_TunerText(benchmark::State& State)
{
    const qint64 size = State.range(0);
    const QString path = SetupFile(Dir(), size);
    RunInChild(State, [&] {
        TTunerDescr d = TTunerDescr::Defaults();
        QString why;
        const bool read = ScanTunerText(d, path, false, &why);
        if (QFileInfo(path).size() > IniMaxFileBytes) return !read && why == TooLargeText(IniMaxFileBytes);
        return read;
    });
}
// 100 MB; just below the limit.
BENCHMARK(BM_TunerText)->Arg(100LL << 20)->Arg(IniMaxFileBytes - 1024)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LargeDeviceList(benchmark::State& State)
{
    const QString path = DeviceList(Dir());
    RunInChild(State, [&] {
        TZmCanAddrArray list{};
        int count = 0;
        return ReadZeltoList(path, list, count) && count == 20;
    });
}
BENCHMARK(BM_LargeDeviceList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Arg 0: a list of short rows up to the limit; 1: one line of the limit's size.
void BM_MakerLoadsAListAtItsLimit(benchmark::State& State)
{
    const bool oneLine = State.range(0) == 1;
    const QString path = Dir().filePath(oneLine ? "rho_one_line.txt" : "rho_rows.txt");
    if (!QFile::exists(path)) {
        bool head = true;
        int row = 0;
        WriteFile(path, RhoListMaxFileBytes - 64, [&](QByteArray& b) {
            if (head) b += "# No\tMHz\tRfl_Re\tRfl_Im\n";
            head = false;
            if (oneLine) b += "1 2450 0.1 0.1 xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
            else b += QByteArray::number(++row % 1000) + "\t2450\n";
        });
    }
    RunInChild(State, [&] {
        ScriptedPrompts prompts;
        ScopedPrompts guard(&prompts);
        TMakeSceForm maker(nullptr);
        maker.show();
        prompts.QueueOpenFile(path);
        const auto t0 = std::chrono::steady_clock::now();
        maker.bLoadClick();
        QCoreApplication::processEvents();   // the memo laid out and painted
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "maker load: %.0f ms\n", ms);
        return !maker.meIn->toPlainText().isEmpty() && prompts.MessageTexts().isEmpty();
    });
}
BENCHMARK(BM_MakerLoadsAListAtItsLimit)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

#ifdef ZESIM_EXE
// The simulator in a profile of its own, started on Setup and closed with its
// save; its wall time and peak as the measure.
void RunZeSim(benchmark::State& State, const QByteArray& Setup)
{
    QTemporaryDir home;
    const QString data = home.filePath("data"), run = home.filePath("run");
    QDir().mkpath(data + "/Quarix/ZeSim");
    QDir().mkpath(run);
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString ini = data + "/Quarix/ZeSim/ZeSim.ini";
    const QByteArray env[] = {"QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=" + QFile::encodeName(data),
                              "XDG_RUNTIME_DIR=" + QFile::encodeName(run), "HOME=" + QFile::encodeName(home.path())};
    double peak = 0;
    bool ok = true;
    for (auto _ : State) {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return State.SkipWithError("setup");
        f.write(Setup);
        f.close();
        const auto t0 = std::chrono::steady_clock::now();
        char* argv[] = {const_cast<char*>(ZESIM_EXE), const_cast<char*>("--quit-save"), nullptr};
        char* envp[] = {const_cast<char*>(env[0].constData()), const_cast<char*>(env[1].constData()),
                        const_cast<char*>(env[2].constData()), const_cast<char*>(env[3].constData()), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, ZESIM_EXE, &fa, nullptr, argv, envp) != 0) return State.SkipWithError("spawn");
        posix_spawn_file_actions_destroy(&fa);
        int status = 0;
        rusage r {};
        ::wait4(pid, &status, 0, &r);
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        peak = std::max(peak, MaxRssMB(r));
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 && QFileInfo(ini).size() < IniMaxFileBytes;
    }
    State.counters["peak_MB"] = peak;
    if (!ok) State.SkipWithError("the program failed or saved more than it reads");
}

void BM_ZeSimOnManyDisplaySections(benchmark::State& State)
{
    QByteArray text;
    int n = 0;
    for (char16_t a = u'\u4e00'; n < 5000; ++a)
        for (char16_t b = u'\u4e00'; b < u'\u4e00' + 100 && n < 5000; ++b, ++n)
            text += "[DForm_" + (QString(QChar(a)) + QChar(b)).toUtf8() + "]\r\nDsplTyp=1\r\n";
    RunZeSim(State, text);
}
BENCHMARK(BM_ZeSimOnManyDisplaySections)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ZeSimOnAHugeStoredDisplay(benchmark::State& State)
{
    RunZeSim(State, "[DForm_0]\r\nTop=0\r\nLeft=0\r\nWidth=46000\r\nHeight=46000\r\n");
}
BENCHMARK(BM_ZeSimOnAHugeStoredDisplay)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv, true); }

// links: device
// The whole-setup save writes thousands of keys into one INI object and then
// the file; this measures that and the reading of such a file at start-up, and
// the reading of large files: a scenario with a 40,000-row page (goal: below
// 0.2 s) and an INI file of 200,000 sections.
#include "device/scenario_file.h"
#include "platform/ini_file.h"
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A setup of the usual shape: some tens of sections of some tens of keys.
void FillSetup(TIniFile& ini, int sections, int keys)
{
    for (int s = 0; s < sections; ++s)
        for (int k = 0; k < keys; ++k)
            ini.WriteInteger(QString("Section%1").arg(s), QString("Key%1").arg(k), s * 1000 + k);
}

void BM_IniWriteSetup(benchmark::State& state)
{
    QTemporaryDir dir;
    const int sections = int(state.range(0)), keys = 50;
    for (auto _ : state) {
        TIniFile ini(dir.filePath("setup.ini"));
        for (int s = 0; s < sections; ++s)
            ini.EraseSection(QString("Section%1").arg(s));
        FillSetup(ini, sections, keys);
        benchmark::DoNotOptimize(ini.UpdateFile());
    }
    state.SetItemsProcessed(state.iterations() * sections * keys);
}
BENCHMARK(BM_IniWriteSetup)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_IniReadSetup(benchmark::State& state)
{
    QTemporaryDir dir;
    const int sections = int(state.range(0)), keys = 50;
    {
        TIniFile ini(dir.filePath("setup.ini"));
        FillSetup(ini, sections, keys);
        ini.UpdateFile();
    }
    for (auto _ : state) {
        TIniFile ini(dir.filePath("setup.ini"));
        int64_t sum = 0;
        for (int s = 0; s < sections; ++s)
            for (int k = 0; k < keys; ++k)
                sum += ini.ReadInteger(QString("section%1").arg(s), QString("KEY%1").arg(k), 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * sections * keys);
}
BENCHMARK(BM_IniReadSetup)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// A scenario page of Rows rows as the scenario maker writes them (aux fields
// included), each row different.
QString WriteLongScenario(const QTemporaryDir& dir, int Rows)
{
    const QString path = dir.filePath("long.sce");
    QByteArray text = "[Scenario Info]\r\nSceInfo=long\r\n\r\n" + SceMakerHeader(1).toUtf8() + "\r\n";
    for (int r = 1; r <= Rows; ++r) {
        const double s = (r % 997) * 0.013;
        text += SceMakerLine(r, s, 2 * s, 3 * s, r % 1000, 0.5, r % 360, "2450", 0.1, -0.2).toUtf8() + "\r\n";
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void BM_ScenarioLongPageRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteLongScenario(dir, int(state.range(0)));
    for (auto _ : state) {
        TSceFile sce;
        QStringList errors;
        benchmark::DoNotOptimize(ReadSceFile(path, false, sce, errors));
        if (sce.Pages.empty() || sce.Pages[0].Rows.size() != size_t(SceMaxRows)) state.SkipWithError("page not read");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScenarioLongPageRead)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_IniLongSectionValues(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteLongScenario(dir, int(state.range(0)));
    for (auto _ : state) {
        TIniFile ini(path);
        QStringList keys, values;
        ini.ReadSection("Page1", keys);
        ini.ReadSectionValues("Page1", values);
        benchmark::DoNotOptimize(values.size() + keys.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IniLongSectionValues)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_IniManySections(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("many.ini");
    QByteArray text;
    for (int s = 0; s < state.range(0); ++s)
        text += "[Sec" + QByteArray::number(s) + "]\r\nValue=" + QByteArray::number(s * 31) + "\r\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    for (auto _ : state) {
        TIniFile ini(path);
        QStringList sections;
        ini.ReadSections(sections);
        int64_t sum = 0;
        for (const QString& s : sections) sum += ini.ReadInteger(s, "value", 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IniManySections)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
